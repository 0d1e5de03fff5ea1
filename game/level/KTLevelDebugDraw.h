#pragma once
// The debug overlay's drawing, as the sectors use it to show their outline and the travellers'
// way check to show a leg it found blocked. The overlay installs itself; with none installed
// nothing is drawn.

#include <cstdint>
#include <memory>
#include <vector>

class KTWayPoint;
class QFGeoBoundingBox2D;
class QFGeoVectorPolygon2D;

class KTLevelDebugDraw {
public:
    virtual ~KTLevelDebugDraw() = default;
    // colour: red in bits 16 to 23, green 8 to 15, blue 0 to 7; opacity out of 256.
    virtual void DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t colour, uint32_t opacity) = 0;
    // Where the frame's drawing goes: the target surface, and the view box it is clipped to.
    virtual void SetTarget(int32_t /*surface*/, const QFGeoBoundingBox2D& /*clip*/) {}
    // The leg of the way from point leg to point leg + 1 (the world's path drawing).
    virtual void DrawPath(const std::vector<std::unique_ptr<KTWayPoint>>& /*way*/, uint32_t /*leg*/) {}

    static KTLevelDebugDraw* Current();
    static void SetCurrent(KTLevelDebugDraw* overlay);
};
