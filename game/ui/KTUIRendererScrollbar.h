#pragma once
// The card pages' vertical scroll bar: a top and a bottom cap and a thumb of a top, a repeated
// middle and a bottom picture, sized to the visible share of the list. The track between the caps
// is not drawn. Picture states: 0 top cap, 2 bottom cap, 3 thumb top, 4 thumb middle, 5 thumb
// bottom.

#include <cstdint>

#include "QFLibNG/QFUIRenderer.h"

class KTUIRendererScrollbar : public QFUIRenderer {
public:
    enum Piece : int32_t { TopCap = 0, BottomCap = 2, ThumbTop = 3, ThumbMiddle = 4, ThumbBottom = 5 };

    KTUIRendererScrollbar();
    ~KTUIRendererScrollbar() override;

    // The bar's box: the point, the resource's width, the length. The thumb fills the track.
    bool Create(const QFGeoPoint2D& topLeft, uint32_t length, int32_t resource);
    // The pixels the thumb moves for one step of position (0 when everything is visible).
    float SetRange(uint32_t total, uint32_t position, uint32_t visible);
    bool SetPictureResource(int32_t resource)
    {
        m_resourceId = resource;
        return true;
    }
    // Relative to the bar's top-left corner.
    const QFGeoBoundingBox2D& ThumbBox() const { return m_thumb; }
    int32_t GetDrawnSurface() const { return Drawn(m_frameNumber); }
    // On the target, through the shadowing blit. Always true.
    bool Draw(int32_t state);

private:
    float PieceHeight(int32_t piece) const;
    void FillTrack();

    QFGeoBoundingBox2D m_thumb;
    uint16_t m_shadowColour = 31;
    uint16_t m_shadowStrength = 50;
};
