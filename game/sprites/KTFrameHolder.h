#pragma once
// The owner of every sprite frame of the run. It reads the sprite bank's index once, keeps one
// record per frame and one dictionary per distinct colour table (shared by CRC-32), fetches a
// bank frame's data on first use and releases it again, makes further frames from picture
// resources and extra dictionaries from palette files, and draws frames into locked viewports
// in five modes.
//
// Frame data is either a packed stream of 565 pixels (no dictionary) or, per row,
// ceil(width / 4) codes into a dictionary whose entries are four pixels each. The index and the
// bank are outside input: every read is length-checked, and a group number, an offset or a
// frame's data that does not fit is a fatal report naming the file and the frame.

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFViewport.h"
#include "game/level/KTLevelSprite.h"
#include "game/sprites/KTColourCycleSet.h"
#include "game/sprites/KTFrameDictionary.h"
#include "game/sprites/KTFramePool.h"

class QFPointList2D;
class QFResourceManager;
class QFSurfaceHost;

struct KTBankFrame {
    uint16_t width = 0;
    uint16_t height = 0;
    uint32_t size = 0;                 // bytes of frame data
    std::unique_ptr<uint16_t[]> data;  // null while not in memory
    bool hasSource = false;            // false for frames made from resources
    uint32_t offset = 0;               // of the data in the bank
    uint8_t bankFrame = 0;             // 1: fetched on demand, releasable, shadows still 31
    uint16_t dictionary = 0xFFFF;
};

// 0 unpageable frames (in memory, no bank source), 1 paged frames (not in memory), 2 non-paged
// frames (in memory), 3 bytes of the paged, 4 bytes of the non-paged; 5 to 21 the pool's used
// entries per size class, 22 to 38 its free entries per class.
struct KTFrameStatistics {
    std::array<uint32_t, 39> values{};
};

class KTFrameHolder : public KTLevelFrames {
public:
    static constexpr uint16_t NoDictionary = 0xFFFF;
    static constexpr uint16_t ShadowAlpha = 40;
    static constexpr const char* BankName = "Data\\Drybarrel.bks";
    static constexpr const char* IndexName = "Data\\Drybarrel.dic";
    // Palette files beyond this many entries cannot be numbered by a 16-bit count.
    static constexpr uint32_t MaxPaletteEntries = 65535;

    enum class BankAccess { MapWhenPossible, ReadThroughFile };

    // Publishes the holder as the instance.
    KTFrameHolder();
    ~KTFrameHolder() override;
    KTFrameHolder(const KTFrameHolder&) = delete;
    KTFrameHolder& operator=(const KTFrameHolder&) = delete;

    static KTFrameHolder* Instance();

    // The screen's surfaces: locks, bit depth and colour packing. Set before Load; without one
    // the screen counts as 5-6-5 and nothing can be locked.
    void SetSurfaceHost(QFSurfaceHost* host) { m_host = host; }
    uint16_t BitDepth() const;
    uint16_t PackRGB(uint8_t red, uint8_t green, uint8_t blue) const;

    // Reads Data\Drybarrel.dic and opens Data\Drybarrel.bks (mapped read-only when the system
    // allows it, else read through the file).
    bool Load(BankAccess access = BankAccess::MapWhenPossible);

    uint32_t FrameCount() const { return static_cast<uint32_t>(m_frames.size()); }
    uint16_t GetFrameWidth(uint32_t frame) const { return m_frames[frame].width; }
    uint16_t GetFrameHeight(uint32_t frame) const { return m_frames[frame].height; }
    uint16_t GetFramePalette(uint32_t frame) const { return m_frames[frame].dictionary; }
    uint8_t GetFrameFlag(uint32_t frame) const { return m_frames[frame].bankFrame; }
    KTFrameDictionary* GetColourTable(uint32_t frame);
    const KTBankFrame& Frame(uint32_t frame) const { return m_frames[frame]; }
    uint32_t DictionaryCount() const { return static_cast<uint32_t>(m_dictionaries.size()); }
    KTFrameDictionary& Dictionary(uint16_t number) { return *m_dictionaries[number]; }
    uint32_t BankStamp() const { return m_bankStamp; }
    uint8_t BankReadMode() const { return m_bankReadMode; }
    uint32_t FetchCount() const { return m_fetchCount; }
    uint32_t HitCount() const { return m_hitCount; }
    KTFramePool& Pool() { return m_pool; }

    // The frame's data, fetched first when it is a bank frame out of memory (one fetch), else
    // one hit.
    const uint16_t* GetFramePixels(uint32_t frame);
    bool FetchFrame(uint32_t frame);
    // Fetched and kept for the rest of the run.
    bool PreloadFrame(uint32_t frame);
    // Frees a bank frame's data; frames kept for the run stay.
    bool ReleaseFrame(uint32_t frame);
    void ReleaseAllFrames();

    // One table of count entries read from an open file (fileName for reports); its dictionary
    // number, NoDictionary for a count of 0.
    uint16_t LoadGroup(uint16_t count, QFFile& file, const std::string& fileName);
    // The dictionary of a palette file: cached by name; NoDictionary when the file cannot be
    // opened or its size is no whole number of entries.
    uint16_t LoadGroupFile(const std::string& fileName);
    // Whether the next u32 of the file is the bank stamp.
    bool CheckIndexHeader(QFFile& file);

    // The shadow colour of the running mission's world (31, the marker itself, without one).
    uint16_t ShadowColour() const;
    // The world's shadow colour into every dictionary.
    void ApplyShadowColour();

    KTColourCycleSet& ColourCycles() { return m_colourCycles; }

    // ---- Drawing into a locked viewport at its top-left pixel; each returns 0. ----
    // A dictionary override of NoDictionary means the frame's own; an override with fewer
    // entries than the frame's own table is not used.
    // Mode 4: shadows in the shadow colour.
    int32_t BlitFrame(const QFViewport& viewport, uint32_t frame, float brightness, uint16_t override);
    // Mode 0: shadows left out.
    int32_t BlitFrameNoShadow(const QFViewport& viewport, uint32_t frame, float brightness,
                              uint16_t override);
    // Mode 1: a one-colour silhouette of a stream frame; coded frames draw nothing.
    int32_t BlitFrameSilhouette(const QFViewport& viewport, uint32_t frame, uint16_t colour, float unused,
                                int32_t unusedValue);
    // Modes 2 (the colour's tint) and 3 (red).
    int32_t BlitFrameTinted(int32_t mode, const QFViewport& viewport, uint32_t frame, uint16_t override,
                            uint16_t colour);

    // The coded-frame writers: ceil(width / 4) codes per row, four pixels each; skip is in bytes
    // past the row's width rounded up to four pixels.
    void BlitCodes(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                   KTFrameDictionary& dictionary, float brightness);
    // Written pixels equal to the dictionary's shadow value become the replacement.
    void BlitCodesNoShadow(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width,
                           uint16_t height, KTFrameDictionary& dictionary, float brightness,
                           uint16_t replacement);
    void BlitCodesTinted(int32_t mode, const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width,
                         uint16_t height, KTFrameDictionary& dictionary, uint16_t colour);

    // In-place conversions of a rectangle, every value but the one to leave alone.
    static void ConvertTo555(uint16_t* pixels, uint16_t width, uint16_t height, int32_t pitch,
                             uint16_t leave);
    static void ConvertTo565(uint16_t* pixels, uint16_t width, uint16_t height, int32_t pitch,
                             uint16_t leave);
    static void ConvertStreamTo555(uint16_t* stream, uint32_t bytes);

    // ---- Frames from picture resources ----
    // The first frame of the resource's states (made once, appended for the run), their number
    // and each one's offset inside its picture.
    uint32_t GetSurfaceFromResource(QFResourceManager& resources, uint32_t resource, uint32_t& count,
                                    QFPointList2D& offsets);
    // Through the process's resource manager.
    uint32_t GetSurfaceFromResource(uint32_t resource, uint32_t& count, QFPointList2D& offsets) override;
    uint16_t GetColourKey() const override;
    // The surface's opaque box packed as a 565 stream (size in bytes); null when the surface
    // cannot be locked. A surface of key pixels only packs to 0 x 0.
    std::unique_ptr<uint16_t[]> PackSurface(int32_t surface, uint32_t& size, uint16_t& width,
                                            uint16_t& height, uint16_t& x, uint16_t& y);
    // Shadow pixels (31) of a stream become s, pixels already s become s + 1.
    static void ApplyShadowToStream(uint16_t* stream, uint32_t bytes, uint16_t s);

    // ---- Statistics and dump ----
    bool ComputeStatistics(KTFrameStatistics& statistics) const;
    // One line "paged frames;paged bytes;non-paged frames;non-paged bytes".
    bool WriteStatistics(QFFile& file) const;
    // The current table of dictionary 0 into dump.txt, 16 values a line.
    void DumpDictionary();

private:
    // The dictionary a draw uses: the override when it can stand for the frame's own table.
    KTFrameDictionary* DrawDictionary(const KTBankFrame& frame, uint16_t override);
    bool Fits(const QFViewport& viewport, const KTBankFrame& frame) const;
    void CheckFrameData(uint32_t number, const KTBankFrame& frame, const uint16_t* data) const;
    uint16_t AddDictionary(std::vector<uint16_t> table, uint32_t checksum);
    void DrawStream(const QFViewport& viewport, uint32_t number, const uint16_t* data);

    QFSurfaceHost* m_host = nullptr;
    KTColourCycleSet m_colourCycles;
    std::vector<KTBankFrame> m_frames;
    std::vector<std::unique_ptr<KTFrameDictionary>> m_dictionaries;
    std::map<uint32_t, uint32_t> m_resourceFrames;
    QFFile m_bank;
    const uint8_t* m_bankBase = nullptr;
    uint64_t m_bankSize = 0;
    uint32_t m_bankStamp = 0;
    uint32_t m_fetchCount = 0;
    uint32_t m_hitCount = 0;
    KTFramePool m_pool;
    std::map<std::string, uint16_t> m_paletteFiles;
    uint8_t m_bankReadMode = 0;
};
