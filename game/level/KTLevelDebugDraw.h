#pragma once
// The debug overlay's drawing, as the sectors use it to show their outline, the travellers'
// way check to show a leg it found blocked, and the world's developer views their circles, arcs
// and filled boxes. The overlay installs itself; with none installed nothing is drawn.

#include <cstdint>
#include <memory>
#include <vector>

class KTWayPoint;
class QFGeoBoundingBox2D;
class QFGeoPoint2D;
class QFGeoVector2D;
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
    // Circles and arcs go to the target's pixels, which must be locked around them; false when
    // the target cannot be locked now.
    virtual bool LockTarget() { return true; }
    virtual void UnlockTarget() {}
    // Points, radii and boxes are in map coordinates, clipped to the target's box; the colours
    // of circles and arcs as DrawPolygon's.
    virtual void DrawCircle(const QFGeoPoint2D& /*centre*/, float /*radius*/, uint32_t /*colour*/) {}
    // The arc turns from the direction from to the direction to, by increasing angle; equal
    // directions give the whole circle.
    virtual void DrawArc(const QFGeoPoint2D& /*centre*/, float /*radius*/, const QFGeoVector2D& /*from*/,
                         const QFGeoVector2D& /*to*/, uint32_t /*colour*/)
    {
    }
    // A box filled in a 16-bit colour of the screen.
    virtual void FillRect(const QFGeoBoundingBox2D& /*box*/, uint16_t /*colour*/) {}

    static KTLevelDebugDraw* Current();
    static void SetCurrent(KTLevelDebugDraw* overlay);
};
