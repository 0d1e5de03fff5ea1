#include "QFLibNG/QFTextLayout.h"

#include <cmath>

#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFTextTokenizer.h"

namespace {

// The longest last word of a paragraph that is not left standing alone on a line.
constexpr size_t kShortWord = 5;

bool IsLineFeed(const std::vector<std::u16string>& separators, size_t word)
{
    return word < separators.size() && separators[word] == u"\n";
}

// The line's words with one space between each two.
int64_t NaturalWidth(const std::vector<int32_t>& widths, const QFTextLayout::Line& line, int32_t space)
{
    int64_t width = 0;
    for (size_t i = line.first; i <= line.last; ++i) width += widths[i] + (i < line.last ? space : 0);
    return width;
}

}  // namespace

QFTextLayout::Line QFTextLayout::FitLine(const std::vector<std::u16string>& words,
                                         const std::vector<std::u16string>& separators,
                                         const std::vector<int32_t>& widths, size_t first, int32_t available,
                                         int32_t space)
{
    Line line{first, first, 0, false};
    const size_t lastOfText = words.size() - 1;
    // How much of the line's last word the used width counted: an overflowing word is not.
    int32_t lastCounted = 0;
    size_t placed = 0;
    bool overflowLast = false;  // the last word of the text did not fit behind the others
    for (size_t j = first; j <= lastOfText; ++j) {
        const int32_t w = widths[j];
        if (j == first && w > available) {
            // Too wide for any line: it stands alone.
            line.last = j;
            line.used = w;
            line.lineFeed = IsLineFeed(separators, j);
            return line;
        }
        if (line.used + w <= available) {
            line.last = j;
            line.used += w;
            lastCounted = w;
            ++placed;
            if (j == lastOfText) break;
            if (IsLineFeed(separators, j)) {
                line.lineFeed = true;
                break;
            }
            line.used += space;
            continue;
        }
        if (w <= available || j == lastOfText) {
            // Left for the next line; the space after the word before it goes too.
            line.used -= space;
            overflowLast = j == lastOfText;
            break;
        }
        // Wider than any line, behind other words: it overflows this one, uncounted.
        line.last = j;
        lastCounted = 0;
        line.lineFeed = IsLineFeed(separators, j);
        break;
    }
    // A short last word of a paragraph takes the word before it along to the next line.
    const size_t next = line.last + 1;
    const bool shortFollows = next <= lastOfText && words[next].size() <= kShortWord &&
                              (next == lastOfText || IsLineFeed(separators, next));
    const size_t onLine = line.last - first + 1;
    if (!line.lineFeed && shortFollows && onLine > 1 && (!overflowLast || placed >= 2)) {
        line.used -= lastCounted;
        --line.last;
    }
    return line;
}

uint16_t QFTextLayout::Wrap(QFFont& font, std::u16string_view text, const QFGeoBoundingBox2D& box,
                            uint32_t flags, uint16_t overlap)
{
    const QFTextTokenizer tokens(text, Separators);
    const std::vector<std::u16string>& words = tokens.Words();
    const std::vector<std::u16string>& separators = tokens.Separators();
    m_restText.clear();
    m_charsDrawn = 0;
    m_extent = QFGeoBoundingBox2D(box.min, box.min);

    QFGeoBoundingBox2D inner = box;
    const float margin = static_cast<float>(m_margin);
    if (box.max.x - box.min.x > 2 * margin) {
        inner.min.x += margin;
        inner.max.x -= margin;
    }
    const auto available = static_cast<int32_t>(inner.max.x - inner.min.x);
    const int32_t space = font.TextExtent(u" ");
    const int32_t height = font.Height();
    const float advance = static_cast<float>(height - overlap);
    const bool measureOnly = m_measureOnly != 0;

    std::vector<int32_t> widths(words.size());
    for (size_t i = 0; i < words.size(); ++i) widths[i] = font.TextExtent(words[i]);
    const int32_t fitWidth = (flags & SingleLine) ? font.TextExtent(text) : available;

    QFGeoPoint2D pen = inner.min;
    uint16_t lines = 0;
    for (size_t word = 0; word < words.size();) {
        if ((flags & SingleLine) && static_cast<float>(height) < inner.max.y - inner.min.y)
            pen.y += (inner.max.y - inner.min.y - static_cast<float>(font.Ascent())) / 2;
        const Line line = FitLine(words, separators, widths, word, fitWidth, space);
        const size_t count = line.last - line.first + 1;
        const int32_t slack = available - line.used;
        const bool lastOfText = line.last + 1 == words.size();
        // The gap after each word but the last; justified lines spread the slack over them.
        int32_t gap = space, extraGaps = 0;
        bool flushRight = false;
        if (flags & Centred)
            pen.x = inner.min.x + static_cast<float>(slack / 2);
        else if (flags & Right)
            pen.x = inner.min.x + static_cast<float>(slack);
        else if ((flags & Justified) && count >= 2 && !lastOfText && !line.lineFeed &&
                 NaturalWidth(widths, line, space) <= available) {
            // A line wider than the box (it ends with an overflowing word) is drawn left aligned:
            // spreading it would push that word back over the others.
            gap = space + slack / static_cast<int32_t>(count);
            extraGaps = slack % static_cast<int32_t>(count);
            flushRight = true;
        }
        for (size_t i = line.first; i <= line.last; ++i) {
            if (i == line.last && flushRight) pen.x = inner.max.x - static_cast<float>(widths[i]);
            m_charsDrawn += static_cast<int32_t>(font.DrawString(words[i], pen, box, measureOnly));
            if (i == line.last) break;
            const size_t gapIndex = i - line.first;
            pen.x += static_cast<float>(gap + (static_cast<int32_t>(gapIndex) < extraGaps ? 1 : 0));
        }
        if (pen.x + margin > m_extent.max.x) m_extent.max.x = pen.x + margin;
        m_extent.max.y += advance;
        pen.x = inner.min.x;
        pen.y += advance;
        ++lines;
        word = line.last + 1;
        if (word < words.size() && inner.max.y - pen.y < static_cast<float>(height)) {
            for (size_t i = word; i < words.size(); ++i) {
                m_restText += words[i];
                if (i < separators.size() && i + 1 < words.size()) m_restText += separators[i];
            }
            break;
        }
    }
    return lines;
}

bool QFTextLayout::Layout(QFFont& font, std::u16string_view text, const QFGeoPoint2D& point, uint32_t flags)
{
    const auto w = static_cast<float>(font.TextExtent(text));
    const auto h = static_cast<float>(font.Height());
    const float m = static_cast<float>(m_margin);
    QFGeoBoundingBox2D box(point.x, point.y, point.x, point.y + h);
    if (flags & Left) {
        box.max.x = point.x + w + 2 * m;
    } else if (flags & (Centred | Justified)) {
        box.min.x = point.x - std::trunc(w / 2) - m;
        box.max.x = box.min.x + w + 2 * m;
        flags = Left;
    } else if (flags & Right) {
        box.min.x = point.x - w - 2 * m;
    }
    return Wrap(font, text, box, flags, 0) > 0;
}
