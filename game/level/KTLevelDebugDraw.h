#pragma once
// The debug overlay's polygon drawing, as the sectors use it to show their outline. The
// overlay installs itself; with none installed nothing is drawn.

#include <cstdint>

class QFGeoVectorPolygon2D;

class KTLevelDebugDraw {
public:
    virtual ~KTLevelDebugDraw() = default;
    // colour: red in bits 16 to 23, green 8 to 15, blue 0 to 7; opacity out of 256.
    virtual void DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t colour, uint32_t opacity) = 0;

    static KTLevelDebugDraw* Current();
    static void SetCurrent(KTLevelDebugDraw* overlay);
};
