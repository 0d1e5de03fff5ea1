#include "game/ui/KTUIRendererTextRows.h"

#include <algorithm>
#include <cmath>

#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFTextLayout.h"

KTUIRendererTextRows::~KTUIRendererTextRows() = default;

void KTUIRendererTextRows::Regions(int32_t fontHeight, QFGeoBoundingBox2D& first,
                                   QFGeoBoundingBox2D& second) const
{
    const auto spacing = static_cast<float>(m_lineOverlap);
    const float line = static_cast<float>(fontHeight) - spacing;
    // The first region covers the reserved height in whole lines, one more when it is not whole.
    float n = line > 0 ? m_reserved.y / line : 0;
    if (n != std::floor(n)) n = std::ceil(n + 1);
    const float width = m_box.max.x - m_box.min.x;
    const float split = m_box.min.y + n * line;
    first = QFGeoBoundingBox2D(m_box.min.x, m_box.min.y, m_box.max.x - std::min(width, m_reserved.x),
                               split + spacing);
    second = QFGeoBoundingBox2D(m_box.min.x, split, m_box.max.x, m_box.max.y);
}

bool KTUIRendererTextRows::Render(int32_t state)
{
    if (m_reserved.x == 0 && m_reserved.y == 0) return SetState(state);
    m_state = state;
    if (state == NoState) {
        CurrentDrawn() = 0;
        return false;
    }
    QFFont* font = StateFont(state);
    if (!font) {
        CurrentDrawn() = 0;
        return true;
    }
    if (!m_box.IsValid() || m_box.max.x - m_box.min.x <= 0) return false;

    QFGeoBoundingBox2D regions[2];
    Regions(font->Height(), regions[0], regions[1]);
    std::u16string rest = m_text;
    for (const QFGeoBoundingBox2D& region : regions) {
        // The layout always makes a first line: a region without room for one would swallow a
        // word unseen, so the text passes it by.
        if (rest.empty() || region.max.x - region.min.x <= 0 ||
            region.max.y - region.min.y < static_cast<float>(font->Height()))
            continue;
        QFTextLayout layout;
        layout.Wrap(*font, rest, region, static_cast<uint32_t>(m_layoutFlags), m_lineOverlap);
        rest = layout.RestText();
    }
    m_overflow = rest;
    return true;
}
