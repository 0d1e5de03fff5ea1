#pragma once
// Where the world's developer views draw their own lines, frames and texts: the draw manager and
// the titbits' text drawer, unless another canvas is installed in their place. Circles, arcs and
// filled boxes go through the debug drawing (KTLevelDebugDraw); the grid's objects draw
// themselves.

#include <cstdint>
#include <string>

class QFGeoBoundingBox2D;
class QFGeoPoint2D;

class KTWorldOverlayCanvas {
public:
    virtual ~KTWorldOverlayCanvas() = default;
    // Points and boxes of the surface, in pixels; colours in the screen's 16 bits.
    virtual void DrawLine(int32_t surface, const QFGeoPoint2D& from, const QFGeoPoint2D& to,
                          uint16_t colour) = 0;
    virtual void DrawFrame(int32_t surface, const QFGeoBoundingBox2D& box, uint16_t colour) = 0;
    // The draw manager's formatted text at a point of the back buffer.
    virtual void DrawText(const QFGeoPoint2D& at, const std::string& text) = 0;
    // The titbits' text, laid out by the style, in a box of the screen.
    virtual void DrawTitbitText(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t style) = 0;
};

// The canvas of the running game: the draw manager's and the running mission's titbits'.
class KTDrawManagerOverlayCanvas final : public KTWorldOverlayCanvas {
public:
    void DrawLine(int32_t surface, const QFGeoPoint2D& from, const QFGeoPoint2D& to,
                  uint16_t colour) override;
    void DrawFrame(int32_t surface, const QFGeoBoundingBox2D& box, uint16_t colour) override;
    // A point off the 16-bit range of the draw manager's text draws nothing.
    void DrawText(const QFGeoPoint2D& at, const std::string& text) override;
    void DrawTitbitText(const std::string& text, const QFGeoBoundingBox2D& box, uint32_t style) override;
};
