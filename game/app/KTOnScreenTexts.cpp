/*
 * Keeps the short texts a mission shows and the history of its lines. Show renders a text once and
 * puts its surface at the front of the list; each Draw then walks from newest to oldest, stacking
 * upwards and counting frames down. The list owns the surfaces, so each leaves through the
 * renderer's Delete, either in Draw or in the destructor. The history is independent of that list
 * and has no time limit.
 */
#include "game/app/KTOnScreenTexts.h"

#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTToolbox.h"

KTOnScreenTexts::~KTOnScreenTexts()
{
    for (const Entry& entry : m_entries) m_renderer.Delete(entry.surface);
}

void KTOnScreenTexts::Show(const std::u16string& text, int32_t frames, uint16_t screenWidth,
                           uint16_t screenHeight)
{
    Entry entry;
    entry.text = text;
    entry.framesLeft = frames;
    m_renderer.Render(text, screenWidth, screenHeight, entry.height, entry.surface);
    m_entries.push_front(std::move(entry));
}

void KTOnScreenTexts::Draw(uint16_t screenWidth, uint16_t screenHeight)
{
    // On a screen 600 high the stack starts at 570; a newest text 20 high is drawn at 545, and one
    // 15 high above it at 525.
    float y = float(screenHeight) - 30.0f;
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        // Tested before y moves, so an expired text leaves no gap. A text given 2 frames is
        // handled by two calls and removed by the third.
        if (it->framesLeft == 0) {
            m_renderer.Delete(it->surface);
            it = m_entries.erase(it);
            continue;
        }
        const float width = it->surface.width, height = it->surface.height;
        y -= it->height + 5.0f;
        const float x = (float(screenWidth) - width) * 0.5f;
        // A text without a surface or not wholly on the screen is not drawn, yet it keeps its
        // place in the stack and still ages.
        if (it->surface.id >= 0 && x >= 0 && y >= 0 && x + width <= screenWidth && y + height <= screenHeight)
            m_renderer.Blit(it->surface, x, y);
        --it->framesLeft;
        ++it;
    }
}

void KTMessageHistory::AddSpeakerLine(const std::u16string& lineFormat, const std::u16string& speaker,
                                      const std::u16string& text)
{
    Add(FormatWide(lineFormat, {speaker, text}));
}

bool KTMessageHistory::Serialize(QFFile& file, std::string& reason)
{
    if (!file.IsReading()) {
        uint32_t count = uint32_t(m_lines.size());
        if (file.ReadWriteValue(count) != 0) return reason = file.ErrorText(), false;
        for (std::u16string& line : m_lines)
            if (!SerializeWideString(file, line)) return reason = file.ErrorText(), false;
        return true;
    }
    uint32_t count = 0;
    if (file.ReadWriteValue(count) != 0) return reason = file.ErrorText(), false;
    std::vector<std::u16string> lines;
    // Nothing is reserved from the stored count, so one that is too large fails at the first line
    // that cannot be read.
    for (uint32_t i = 0; i < count; ++i) {
        std::u16string line;
        if (!SerializeWideString(file, line))
            return reason = "the history's line " + std::to_string(i) + " is cut short", false;
        lines.push_back(std::move(line));
    }
    m_lines = std::move(lines);
    return true;
}
