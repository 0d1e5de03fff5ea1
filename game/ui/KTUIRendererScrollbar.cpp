/*
 * Sizes and draws a vertical scroll bar from the piece pictures of one resource. Create fixes the
 * bar's box and lets the thumb fill the track; SetRange then derives the thumb's place from the
 * list's counts, and Draw blits whatever was last worked out. Create has to come first, because
 * SetRange measures the track from the box. The thumb is kept relative to the bar's corner, which
 * Draw adds back.
 */
#include "game/ui/KTUIRendererScrollbar.h"

#include <cmath>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFResourceManager.h"
#include "game/ui/KTUIRendererPictures.h"

KTUIRendererScrollbar::KTUIRendererScrollbar() { m_drawManager = QFDrawManager::GetInstance(); }

KTUIRendererScrollbar::~KTUIRendererScrollbar() = default;

float KTUIRendererScrollbar::PieceHeight(int32_t piece) const
{
    return ktui::PictureSize(ktui::StatePicture(m_resourceId, piece)).y;
}

// With a bar 200 high and caps of 16 each, the thumb runs from 16 to 184.
void KTUIRendererScrollbar::FillTrack()
{
    m_thumb = QFGeoBoundingBox2D(0, PieceHeight(TopCap), m_box.max.x - m_box.min.x,
                                 m_box.max.y - m_box.min.y - PieceHeight(BottomCap));
}

bool KTUIRendererScrollbar::Create(const QFGeoPoint2D& topLeft, uint32_t length, int32_t resource)
{
    m_resourceId = resource;
    QFGeoPoint2D size;
    // A failed size query falls back to a default size; the box is still made and the answer is
    // still true.
    if (!m_resources || resource < 0 || !m_resources->GetResourceSize(static_cast<uint32_t>(resource), size))
        size = QFGeoPoint2D();
    m_box =
        QFGeoBoundingBox2D(topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + static_cast<float>(length));
    FillTrack();
    return true;
}

float KTUIRendererScrollbar::SetRange(uint32_t total, uint32_t position, uint32_t visible)
{
    SetDrawn(0, -1);
    SetDrawn(1, -1);
    // Leaving here also keeps the unsigned total - visible above zero, which the divisions below
    // need; a total of 0 ends here too.
    if (total <= visible) {
        FillTrack();
        return 0;
    }
    const auto h0 = static_cast<int64_t>(PieceHeight(TopCap));
    const auto h2 = static_cast<int64_t>(PieceHeight(BottomCap));
    const auto h3 = static_cast<int64_t>(PieceHeight(ThumbTop));
    const auto h4 = static_cast<int64_t>(PieceHeight(ThumbMiddle));
    const auto h5 = static_cast<int64_t>(PieceHeight(ThumbBottom));
    const float track = (m_box.max.y - m_box.min.y) - static_cast<float>(h2) - static_cast<float>(h0);
    // Track 168, 10 of 40 visible: 42. Less two caps of 16 that leaves 10, and with a middle of 8
    // the remainder 2 is cut, so the thumb is 40.
    auto thumb = static_cast<int64_t>(track * (static_cast<float>(visible) / static_cast<float>(total)));
    if (thumb < h3 + h4 + h5) thumb = h3 + h4 + h5;
    // The middle pictures fill the thumb in whole steps. Signed, so that a thumb shorter than the
    // caps keeps its length instead of wrapping; a middle picture without height has no steps.
    const int64_t overCaps = thumb - h2 - h0;
    if (h4 > 0 && overCaps > 0) thumb -= overCaps % h4;
    const int64_t free = static_cast<int64_t>(track) - thumb;
    const float steps = static_cast<float>(total - visible);
    // With 128 pixels free and 30 steps, position 15 gives 64, plus the top cap's 16. At position
    // total - visible the thumb ends at the bottom cap.
    const float top = std::trunc(static_cast<float>(free) * (static_cast<float>(position) / steps)) +
                      static_cast<float>(h0);
    m_thumb = QFGeoBoundingBox2D(0, top, m_box.max.x - m_box.min.x, top + static_cast<float>(thumb));
    return static_cast<float>(free) / steps;
}

bool KTUIRendererScrollbar::Draw(int32_t state)
{
    m_state = state;
    CurrentDrawn() = 0;
    QFDrawManager* draw = m_drawManager;
    if (!draw) return true;
    auto blit = [&](int32_t piece, const QFGeoPoint2D& topLeft) {
        const int32_t surface = ktui::StatePicture(m_resourceId, piece);
        if (surface == 0) return;
        const QFGeoBoundingBox2D at = ktui::BoxAt(topLeft, ktui::PictureSize(surface));
        draw->BlitSoftware(surface, nullptr, m_target, &at, m_shadowColour, m_shadowStrength,
                           QFBLIT_COLORKEY);
    };
    const QFGeoVector2D bottomCap = ktui::PictureSize(ktui::StatePicture(m_resourceId, BottomCap));
    blit(TopCap, m_box.min);
    blit(BottomCap, {m_box.max.x - bottomCap.x, m_box.max.y - bottomCap.y});
    const float thumbTop = m_box.min.y + m_thumb.min.y;
    const float thumbBottom = m_box.min.y + m_thumb.max.y;
    blit(ThumbTop, {m_box.min.x, thumbTop});
    const float bottomTop = thumbBottom - PieceHeight(ThumbBottom);
    const float middle = PieceHeight(ThumbMiddle);
    // A middle without height would never advance y. For a thumb from 80 to 120 with pieces of 8,
    // middles go to 88, 96 and 104.
    if (middle > 0)
        for (float y = thumbTop + PieceHeight(ThumbTop); y < bottomTop; y += middle)
            blit(ThumbMiddle, {m_box.min.x, y});
    // Drawn last, so it covers a middle picture that runs past its upper edge.
    blit(ThumbBottom, {m_box.min.x, bottomTop});
    return true;
}
