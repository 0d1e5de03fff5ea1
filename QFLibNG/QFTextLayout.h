#pragma once
// Wide texts wrapped into a box with a font: words are fitted greedily into lines, each line is
// aligned (left, centred, right or justified) and drawn through the font, or only measured, so
// that boxes are sized by the same code that draws into them. What does not fit into the box's
// height is kept as the rest text.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class QFFont;

class QFTextLayout {
public:
    // Layout flags. Centred is tested first, then right, then justified; anything else is left.
    static constexpr uint32_t Left = 0x1;
    static constexpr uint32_t Centred = 0x2;
    static constexpr uint32_t Justified = 0x4;
    static constexpr uint32_t Right = 0x8;
    // One line per paragraph, not wrapped by width, the block centred vertically.
    static constexpr uint32_t SingleLine = 0x10;
    // Space, line feed, carriage return, tab, space; a line feed ends a line.
    static constexpr std::u16string_view Separators = u" \n\r\t ";

    // The words of one line: the first and last word's indexes, the width the line uses and
    // whether it ended at a line feed.
    struct Line {
        size_t first = 0;
        size_t last = 0;
        int32_t used = 0;
        bool lineFeed = false;
    };

    QFTextLayout() = default;
    virtual ~QFTextLayout() = default;

    // 1: the font only measures and advances, nothing is drawn.
    void SetOption(uint8_t measureOnly) { m_measureOnly = measureOnly; }
    // The box is also the clip box of the drawing; the line advance is the font height less the
    // overlap. The first line is always made; the number of lines is returned.
    uint16_t Wrap(QFFont& font, std::u16string_view text, const QFGeoBoundingBox2D& box, uint32_t flags,
                  uint16_t overlap);
    // One line from a point: starting at point.x + margin (left), ending at point.x - margin
    // (right), or centred on it. True when a line was laid out.
    bool Layout(QFFont& font, std::u16string_view text, const QFGeoPoint2D& point, uint32_t flags);

    // The line that starts at word `first`, given every word's width and the separators after
    // them, in `available` pixels with spaces of `space` pixels.
    static Line FitLine(const std::vector<std::u16string>& words,
                        const std::vector<std::u16string>& separators, const std::vector<int32_t>& widths,
                        size_t first, int32_t available, int32_t space);

    const QFGeoBoundingBox2D& Box() const { return m_extent; }
    int32_t CharsDrawn() const { return m_charsDrawn; }
    uint32_t Margin() const { return m_margin; }
    // The words that did not fit into the box's height, joined again with their separators.
    const std::u16string& RestText() const { return m_restText; }

private:
    std::u16string m_restText;
    int32_t m_charsDrawn = 0;
    uint8_t m_measureOnly = 0;
    uint32_t m_margin = 2;
    QFGeoBoundingBox2D m_extent{0, 0, 0, 0};
};
