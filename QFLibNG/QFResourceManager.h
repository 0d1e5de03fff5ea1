#pragma once
// Every resource of the attached resource files (".res") by 32-bit id: pictures turned into
// surfaces (single pictures, picture lists, a control's state pictures, animated cursors),
// UTF-16 text tables and sound-name tables. Picture resources may be released and are read
// again from their file when next asked for.

#include <cstdint>
#include <list>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFSurfaceHost.h"

class QFFile;

// Where a resource's body lies, for reading it again.
struct QFResourceChunk {
    QFFile* file = nullptr;
    int32_t bodyPosition = 0;
    uint32_t tag = 0;
};

struct QFCursorEntry {
    QFGeoPoint2D hotSpot;
    uint16_t style = 0;
    uint16_t delay = 0;  // steps of 25 ms
};

class QFResourceManager {
public:
    static constexpr uint32_t kNoResource = 0xFFFFFFFF;
    static constexpr uint32_t kMenuTexts = 1000000;
    static constexpr uint32_t kVersion = 256;
    static constexpr uint16_t kMaxStringLength = 4096;
    // Attached by the application at start-up, in this order.
    static constexpr const char* kStartupFiles[3] = {
        "Data\\Interface\\Default.res",
        "Data\\Text\\Level.res",
        "Data\\Sounds\\Exclamations\\actors.res",
    };

    // Surfaces come from the process-wide draw manager (which must exist); the manager registers
    // itself as the process-wide instance.
    QFResourceManager();
    // The same over any surface host (tests and tools use surfaces in plain memory).
    explicit QFResourceManager(QFSurfaceHost& host);
    virtual ~QFResourceManager();
    QFResourceManager(const QFResourceManager&) = delete;
    QFResourceManager& operator=(const QFResourceManager&) = delete;

    static QFResourceManager* GetInstance();

    bool AddResourceFile(const std::string& fileName);
    void Release(uint32_t id);
    bool Recover(uint32_t id);

    uint32_t GetStateCount(uint32_t id);
    bool GetStateSurface(uint32_t id, uint32_t index, int32_t& surface);
    bool GetStateSurfaceUnchecked(uint32_t id, uint32_t index, int32_t& surface);
    bool GetResourceSize(uint32_t id, QFGeoPoint2D& size);
    QFGeoPoint2D GetPoint(uint32_t id);
    uint16_t GetCursorStyle(uint32_t id);
    uint16_t GetCursorDelay(uint32_t id);
    bool GetText(uint32_t id, uint32_t index, std::u16string& text);
    bool GetSoundName(uint32_t id, uint32_t index, std::string& name);
    bool ResourceExists(uint32_t id);

private:
    // First: read from ReadChunks; Recovery: read again by Recover; Skip: a repeated id, read past.
    enum class Pass { First, Recovery, Skip };

    bool ReadChunks(QFFile& file, const std::string& fileName);
    // False with a reason when the body is bad; unknown tags are ReadChunks' concern.
    bool ReadBody(QFFile& file, uint32_t tag, uint32_t id, Pass pass, std::string& reason);
    bool ReadPictures(QFFile& file, uint32_t tag, uint32_t id, Pass pass, std::string& reason);
    bool ReadStrings(QFFile& file, uint32_t tag, uint32_t id, Pass pass, std::string& reason);
    bool ReadPicture(QFFile& file, bool makeSurface, uint32_t placement, int32_t& surface,
                     std::string& reason);
    void FreeSurfaces(const std::vector<int32_t>& surfaces);
    void ForgetPictures(uint32_t id);
    template <class Map>
    typename Map::mapped_type* Lookup(Map& map, uint32_t id);

    std::unique_ptr<QFSurfaceHost> m_ownHost;
    QFSurfaceHost& m_host;
    uint32_t m_currentId = 0;
    // The input thread reads cursors while the main thread changes the tables.
    mutable std::recursive_mutex m_lock;
    std::list<std::unique_ptr<QFFile>> m_files;
    // Files whose reading stopped part way: their resources stay recoverable.
    std::list<std::unique_ptr<QFFile>> m_partFiles;
    std::set<uint32_t> m_knownIds;
    std::map<uint32_t, std::vector<int32_t>> m_pictures;
    std::map<uint32_t, QFResourceChunk> m_chunks;
    std::map<uint32_t, QFCursorEntry> m_cursors;
    std::map<uint32_t, std::vector<std::u16string>> m_texts;
    std::map<uint32_t, std::vector<std::string>> m_sounds;
};
