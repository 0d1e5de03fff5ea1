/*
 * Draws list rows as two columns cut from one text at its first bar. DrawTwoColumnRow takes the
 * row's place from the line cursor, picks the font by flags, wraps each part in its own column and
 * moves the cursor on, so rows have to be drawn from top to bottom.
 */
#include "game/ui/KTUIRendererTwoColumnList.h"

#include "QFLibNG/QFTextLayout.h"

namespace {

// Where each font of a set is stored.
enum : size_t { First, Third, Second };

}  // namespace

KTUIRendererTwoColumnList::~KTUIRendererTwoColumnList() = default;

// "Jump|Space|X" gives "Jump : " and "Space|X"; without a bar the right part is empty. left must
// not be the same string as text, which is read again after left is written.
void KTUIRendererTwoColumnList::SplitRow(const std::u16string& text, std::u16string& left,
                                         std::u16string& right)
{
    const size_t bar = text.find(u'|');
    left = bar == std::u16string::npos ? text : text.substr(0, bar);
    right = bar == std::u16string::npos ? std::u16string() : text.substr(bar + 1);
    left += u" : ";
}

QFFont* KTUIRendererTwoColumnList::RowFont(uint32_t flags) const
{
    QFFont* const* set = (flags & Alternate) ? m_alternateFonts : m_mainFonts;
    switch (flags & StyleMask) {
        case StyleSecond:
            return set[Third];
        case StyleSecondToo:
            return set[Second];
        default:
            return set[First];
    }
}

bool KTUIRendererTwoColumnList::DrawTwoColumnRow(const std::u16string& text, uint32_t lines, uint32_t flags)
{
    const QFGeoBoundingBox2D row = ItemBox(m_lineCursor, lines, flags);
    const float split = row.min.x + (row.max.x - row.min.x) * kLeftShare;
    std::u16string left, right;
    SplitRow(text, left, right);
    if (QFFont* font = RowFont(flags)) {
        // Columns are clipped to the list's box, and one lying wholly outside is skipped.
        const QFGeoBoundingBox2D leftColumn = m_box.Intersection({row.min.x, row.min.y, split, row.max.y});
        const QFGeoBoundingBox2D rightColumn = m_box.Intersection({split, row.min.y, row.max.x, row.max.y});
        if (leftColumn.IsValid()) QFTextLayout().Wrap(*font, left, leftColumn, QFTextLayout::Left, 0);
        if (rightColumn.IsValid() && !right.empty())
            QFTextLayout().Wrap(*font, right, rightColumn, QFTextLayout::Centred, 0);
    }
    // The cursor moves on even when no font was found or nothing was visible, so later rows keep
    // their places.
    m_lineCursor = static_cast<uint16_t>(m_lineCursor + lines);
    const QFGeoBoundingBox2D next = ItemBox(m_lineCursor, 1, flags);
    return m_box.Intersection(next) == next;
}
