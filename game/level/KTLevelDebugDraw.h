#pragma once
// The debug overlay's drawing, as the sectors use it to show their outline, the travellers'
// way check to show a leg it found blocked, the world's developer views their circles, arcs
// and filled boxes, and the characters their dotted lines to a target. The developer console
// installs its kit with each mission; with none installed nothing is drawn.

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
    // Where the frame's drawing goes: the target surface, and the view box (map coordinates)
    // that everything is clipped to.
    virtual void SetTarget(int32_t surface, const QFGeoBoundingBox2D& view) = 0;
    // colour: red in bits 16 to 23, green 8 to 15, blue 0 to 7; opacity out of 256.
    virtual void DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t colour, uint32_t opacity) = 0;
    // The leg of the way from point leg to point leg + 1 (the world's path drawing).
    virtual void DrawPath(const std::vector<std::unique_ptr<KTWayPoint>>& way, uint32_t leg) = 0;
    // Circles and arcs go to the target's pixels, which must be locked around them; false when
    // the target cannot be locked now.
    virtual bool LockTarget() = 0;
    virtual void UnlockTarget() = 0;
    // Points, radii and boxes are in map coordinates; boxes and dots are cut to the view,
    // circles and arcs to the target surface. Their colours are 16-bit pixels of the screen's
    // format.
    virtual void DrawCircle(const QFGeoPoint2D& centre, float radius, uint16_t colour) = 0;
    // The arc turns from the direction from to the direction to, by increasing angle; equal
    // directions give the whole circle.
    virtual void DrawArc(const QFGeoPoint2D& centre, float radius, const QFGeoVector2D& from,
                         const QFGeoVector2D& to, uint16_t colour) = 0;
    virtual void FillRect(const QFGeoBoundingBox2D& box, uint16_t colour) = 0;
    // Squares of that half size every step from from towards to. The phase is the caller's,
    // kept from frame to frame: where the first square falls, moved on by each call so that
    // the dots run along the line.
    virtual void DrawDottedLine(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& phase, float step,
                                float halfSize, uint16_t colour) = 0;
    // One square at that distance from from towards to; a distance past to starts again at
    // from (and is set back to 0). The caller advances the distance.
    virtual void DrawTravellingDot(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& distance,
                                   float halfSize, uint16_t colour) = 0;

    static KTLevelDebugDraw* Current();
    static void SetCurrent(KTLevelDebugDraw* overlay);
};
