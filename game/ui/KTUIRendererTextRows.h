#pragma once
// The caption renderer of the text areas, laying the text out in two regions: a first one that
// keeps a rectangle free at the box's top right (the dialogue page's picture sits there) and a
// full-width one below it. What fits in neither is kept as the overflow, so that a popup can show
// a long message page by page. A reserved size of (0, 0) draws as the caption renderer does.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFUIRenderer.h"

class KTUIRendererTextRows : public QFUIRendererFrame {
public:
    KTUIRendererTextRows() = default;
    ~KTUIRendererTextRows() override;

    // The size of the rectangle kept free at the top right, in pixels.
    void SetSize(uint32_t width, uint32_t height)
    {
        m_reserved = QFGeoPoint2D(static_cast<float>(width), static_cast<float>(height));
    }
    const QFGeoPoint2D& Reserved() const { return m_reserved; }
    // The text that did not fit into the last drawing (drawn as the caption renderer does, what
    // did not fit its box).
    const std::u16string& GetOverflow() const
    {
        return m_reserved.x == 0 && m_reserved.y == 0 ? m_overflowText : m_overflow;
    }

    // States 0 to 3 take their own fonts, any other the font of state 1; 255 draws nothing
    // (false). False too for a box without width.
    bool Render(int32_t state);

    // The two regions for a font of the line height; both empty when no line fits.
    void Regions(int32_t fontHeight, QFGeoBoundingBox2D& first, QFGeoBoundingBox2D& second) const;

private:
    QFGeoPoint2D m_reserved{0, 0};
    std::u16string m_overflow;
};
