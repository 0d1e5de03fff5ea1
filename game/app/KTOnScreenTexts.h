#pragma once
// The short texts a running mission shows at the bottom of the screen, each for some frames,
// the newest lowest and the older ones stacked above it; and the history of the lines shown
// and spoken, which the diary lists and the savegames carry.

#include <cstdint>
#include <list>
#include <string>
#include <vector>

class QFFile;

// A rendered text: the draw-manager surface holding it and the surface's size.
struct KTTextSurface {
    int32_t id = -1;
    uint16_t width = 0;
    uint16_t height = 0;
};

// Lays a text out wrapped in the screen's width and renders it once into a key-coloured
// surface one pixel larger than its box, with a shadow; blits and deletes those surfaces.
class KTTextRenderer {
public:
    virtual ~KTTextRenderer() = default;
    // False when nothing could be made; height is the wrapped text's height in pixels.
    virtual bool Render(const std::u16string& text, uint16_t screenWidth, uint16_t screenHeight,
                        float& height, KTTextSurface& surface) = 0;
    virtual void Blit(const KTTextSurface& surface, float x, float y) = 0;
    virtual void Delete(const KTTextSurface& surface) = 0;
};

class KTOnScreenTexts {
public:
    struct Entry {
        std::u16string text;
        int32_t framesLeft = 0;
        float height = 0;
        KTTextSurface surface;
    };

    explicit KTOnScreenTexts(KTTextRenderer& renderer) : m_renderer(renderer) {}
    ~KTOnScreenTexts();  // deletes the surfaces still shown
    KTOnScreenTexts(const KTOnScreenTexts&) = delete;
    KTOnScreenTexts& operator=(const KTOnScreenTexts&) = delete;

    void Show(const std::u16string& text, int32_t frames, uint16_t screenWidth, uint16_t screenHeight);
    // One frame: draws each text that fits on the screen and ages it; those at 0 go.
    void Draw(uint16_t screenWidth, uint16_t screenHeight);
    const std::list<Entry>& Entries() const { return m_entries; }

private:
    KTTextRenderer& m_renderer;
    std::list<Entry> m_entries;  // newest first
};

class KTMessageHistory {
public:
    void Add(const std::u16string& text) { m_lines.push_back(text); }
    // A speaker's line through the history's line format (two fields: speaker, text).
    void AddSpeakerLine(const std::u16string& lineFormat, const std::u16string& speaker,
                        const std::u16string& text);
    const std::vector<std::u16string>& Lines() const { return m_lines; }
    void Clear() { m_lines.clear(); }

    // Count (u32) and the lines as wide strings. A read goes into a temporary first: a
    // damaged savegame leaves the history as it was. False with reason on a failure.
    bool Serialize(QFFile& file, std::string& reason);

private:
    std::vector<std::u16string> m_lines;  // oldest first
};
