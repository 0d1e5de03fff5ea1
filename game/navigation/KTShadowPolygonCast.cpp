// The casting from the eye: each corner of a cast polygon throws its shadow onto the clip plane
// along the ray from the eye; the shadow outline goes into the edge table in raster
// coordinates. Where a corner's shadow falls out of reach the outline is cut where it leaves the
// target's surroundings and closed along the window's top side, so that every shadow reaches
// the raster closed.
#include "QFLibNG/QFGeoLine2D.h"
#include "QFLibNG/QFTriangle.h"
#include "game/navigation/KTShadowPolygon.h"

namespace {

// How far beyond the target's map box an exit point lies, how far sideways a vertical exit may
// run before it turns to the side, and the tolerance of the border comparisons.
constexpr float ExitMargin = 100.0f;
constexpr float SidewaysTolerance = 1000.0f;
constexpr float BorderTolerance = 0.001f;

}  // namespace

// A similar-triangles cast along the ray from the eye: out receives map coordinates, and the
// returned code tells CastFrom how far to trust them. At AtEyeLevel, and at BeyondEye without
// project, out is left untouched. fromAbove tells which side of the plane the eye and the casting
// corners are on; heights are negative below it.
uint8_t KTShadowPolygon::ProjectPoint(const QFVector3& corner, QFGeoPoint2D& out, bool project,
                                      bool fromAbove) const
{
    const float h = eyeHeight;
    auto projected = [&] {
        // With the eye 60 above the plane and a corner at 20, k is 60 / 40 = 1.5, so a corner 100
        // to the right of the eye casts 150 to the right. A corner at 80 gives k = -3, which
        // mirrors the point to the opposite side of the eye.
        const float k = h / (h - corner.z);
        return QFGeoPoint2D(eyePoint.x + (corner.x - eye.x) * k, eyePoint.y + (corner.y - eye.y) * k);
    };
    auto farCode = [&] {
        // Reach is measured in x alone, from the eye's map point; RayExitPoint places its sideways
        // exits at the same limit.
        const float dx = out.x - eyePoint.x;
        return dx > DistanceLimit || dx < -DistanceLimit ? ProjectedFar : Projected;
    };
    // This must precede the eye-level test: a corner lying on the plane is its own shadow even
    // when the eye is within EyeBand of the plane.
    if (corner.z == 0.0f) {
        out = QFGeoPoint2D(corner.x, corner.y);
        return Projected;
    }
    // Keeps the divisor h - corner.z at least half a unit from zero, so k stays finite in the
    // casts below.
    if (corner.z - h > -EyeBand && corner.z - h < EyeBand) return AtEyeLevel;
    // A corner on the far side of the plane from the eye is not cast; it keeps its own map
    // position.
    if (fromAbove ? corner.z <= 0.0f : corner.z >= 0.0f) {
        out = QFGeoPoint2D(corner.x, corner.y);
        return Projected;
    }
    if (fromAbove ? corner.z > h : corner.z < h) {
        if (project) out = projected();
        return BeyondEye;
    }
    out = projected();
    return farCode();
}

// Only an exactly vertical direction gives up or down; the slightest sideways part picks right or
// left, so (1, -50) is SideRight. The zero vector gives SideUp.
uint8_t KTShadowPolygon::DirectionSide(const QFGeoVector2D& v)
{
    if (v.x == 0.0f) return v.y > 0.0f ? SideDown : SideUp;
    return v.x > 0.0f ? SideRight : SideLeft;
}

// Picks the side by the larger component; ties go to the vertical one, so (5, 5) is SideDown.
uint8_t KTShadowPolygon::DominantSide(const QFGeoVector2D& v)
{
    if (v.x > 0.0f) {
        if (v.y > 0.0f) return v.x > v.y ? SideRight : SideDown;
        return -v.y < v.x ? SideRight : SideUp;
    }
    if (v.y > 0.0f) return -v.x > v.y ? SideLeft : SideDown;
    return v.x < v.y ? SideLeft : SideUp;
}

// Follows the line through from until it is out of reach and writes that map point. Needs
// currentTarget to be set, which CastFrom checks before it gets here.
uint8_t KTShadowPolygon::RayExitPoint(QFGeoPoint2D& out, const QFGeoPoint2D& from,
                                      const QFGeoVector2D& direction) const
{
    const QFGeoLine2D line(from, from + direction);
    const QFGeoBoundingBox2D& box = currentTarget->mapBox;
    uint8_t side = DirectionSide(direction);
    for (;;) {
        if (side == SideUp || side == SideDown) {
            const float y = side == SideUp ? box.min.y - ExitMargin : box.max.y + ExitMargin;
            const float x = line.XAt(y);
            out = QFGeoPoint2D(x, y);
            // Too far sideways for a vertical exit: the second pass takes the side branch, which
            // always returns, so the loop runs at most twice.
            if (x > box.max.x + SidewaysTolerance) {
                side = SideRight;
                continue;
            }
            if (x < box.min.x - SidewaysTolerance) {
                side = SideLeft;
                continue;
            }
            return side;
        }
        const float x = side == SideRight ? eyePoint.x + DistanceLimit : eyePoint.x - DistanceLimit;
        out = QFGeoPoint2D(x, line.YAt(x));
        return side;
    }
}

// Walks clockwise on screen from the exit to the entry (up, right, down, left) and adds only the
// part of the walk along the top; the other sides add no edge. Points are in raster coordinates,
// and a fromSide of NoSide adds nothing.
void KTShadowPolygon::CloseAlongWindow(const QFGeoPoint2D& from, uint8_t fromSide, const QFGeoPoint2D& to,
                                       uint8_t toSide, uint8_t upper)
{
    const QFGeoBoundingBox2D& w = currentTarget->windowBox;
    const QFGeoPoint2D topLeft(w.min.x, w.min.y), topRight(w.max.x, w.min.y);
    auto alongTop = [&] { AddEdge(topLeft, topRight, upper); };
    switch (fromSide) {
        case SideUp:
            if (toSide == SideUp) {
                // Clockwise along the top means rising x. From x 100 to 300 is one direct edge;
                // from 300 to 100 the walk goes all the way round, giving one edge to the right
                // corner and one from the left corner. The tolerance keeps a nearly equal pair
                // from counting as a full lap.
                if (to.x + BorderTolerance >= from.x) {
                    AddEdge(from, to, upper);
                } else {
                    AddEdge(from, topRight, upper);
                    AddEdge(topLeft, to, upper);
                }
            } else if (toSide == SideRight || toSide == SideDown || toSide == SideLeft) {
                AddEdge(from, topRight, upper);
            }
            break;
        case SideRight:
            if (toSide == SideUp) AddEdge(topLeft, to, upper);
            // Clockwise runs down the right side, so an entry higher than the exit is reached only
            // after a lap that covers the whole top. The down and left cases apply the same test
            // to their own direction.
            if (toSide == SideRight && from.y - BorderTolerance > to.y) alongTop();
            break;
        case SideDown:
            if (toSide == SideUp) AddEdge(topLeft, to, upper);
            if (toSide == SideRight) alongTop();
            if (toSide == SideDown && to.x > from.x + BorderTolerance) alongTop();
            break;
        case SideLeft:
            if (toSide == SideUp) AddEdge(topLeft, to, upper);
            if (toSide == SideRight || toSide == SideDown) alongTop();
            if (toSide == SideLeft && to.y > from.y + BorderTolerance) alongTop();
            break;
        default:
            break;
    }
}

void KTShadowPolygon::ToScreen(QFGeoPoint2D& out, const QFGeoPoint2D& point, const QFTriangle* plane) const
{
    out.x = point.x - viewBox.min.x;
    // A point at map y 700 where the plane is 40 high, in a view starting at y 300, lands on row
    // 360.
    out.y = plane ? point.y - plane->HeightAt(point.x, point.y) - viewBox.min.y : point.y - viewBox.min.y;
}

bool KTShadowPolygon::PolygonMeetsTarget(KTShadowCastPolygon& polygon) const
{
    QFGeoBoundingBox2D box;
    const uint32_t n = polygon.Count();
    for (uint32_t i = 0; i < n; ++i) {
        const QFVector3& p = polygon.At(static_cast<int32_t>(i));
        box.Extend(QFGeoPoint2D(p.x, p.y));
    }
    // An empty polygon never extends the box; CastFrom relies on it being rejected here, since it
    // reads the first or last point straight away.
    return box.IsValid() && currentTarget && currentTarget->mapBox.Intersects(box);
}

bool KTShadowPolygon::CastPolygons(KTShadowObstacleItem& item, const QFTriangle* plane, uint8_t upper)
{
    CastFrom(item, plane, upper, true);
    return true;
}

bool KTShadowPolygon::CastPolygonsFromBelow(KTShadowObstacleItem& item, const QFTriangle* plane)
{
    CastFrom(item, plane, 1, false);
    return true;
}

// Walks each ring once, tracking whether the previous corner's shadow was in reach. In-reach pairs
// become plain edges, a step out or back in is cut by RayExitPoint, and steps between two
// out-of-reach corners add nothing until CloseAlongWindow bridges the gap.
void KTShadowPolygon::CastFrom(KTShadowObstacleItem& item, const QFTriangle* plane, uint8_t upper,
                               bool fromAbove)
{
    if (!currentTarget) return;
    // The last shadow point written (s) and the current one (p) carry over from polygon to
    // polygon; a corner at the eye's level writes neither.
    QFGeoPoint2D s(0.0f, 0.0f), p(0.0f, 0.0f);
    auto screen = [&](const QFGeoPoint2D& m) {
        QFGeoPoint2D q;
        ToScreen(q, m, plane);
        return q;
    };
    const uint32_t count = item.castPolygons.Count();
    for (uint32_t k = 0; k < count; ++k) {
        KTShadowCastPolygon& polygon = *item.castPolygons.At(static_cast<int32_t>(k));
        if (!PolygonMeetsTarget(polygon)) continue;
        const int32_t n = static_cast<int32_t>(polygon.Count());
        // From above the walk starts at the last point and goes forward; from below it starts
        // at the first and goes backward.
        QFVector3 c = polygon.At(fromAbove ? n - 1 : 0);
        uint8_t code = ProjectPoint(c, s, true, fromAbove);
        QFGeoPoint2D cur, lastExit, firstEntry, e;
        uint8_t exitSide = NoSide, firstEntrySide = NoSide;
        const bool startFar = code != Projected;
        if (!startFar) cur = screen(s);
        // The last step lands on the starting corner again, so the ring closes and the walk ends
        // in the state it began in.
        for (int32_t step = 0; step < n; ++step) {
            const QFVector3 d = polygon.At(fromAbove ? step : n - 1 - step);
            const uint8_t u = ProjectPoint(d, p, true, fromAbove);
            if (code == Projected) {
                if (u == Projected) {
                    const QFGeoPoint2D q = screen(p);
                    AddEdge(cur, q, upper);
                    cur = q;
                } else {
                    // A BeyondEye shadow point is mirrored behind the eye, so the outline really
                    // runs away from it: with s at x 200 and p at -300 it leaves toward +x, hence
                    // s - p. An eye-level corner has no shadow point, so the direction from the
                    // eye to the corner stands in.
                    const QFGeoVector2D towards = u == ProjectedFar ? p - s
                                                  : u == BeyondEye
                                                      ? s - p
                                                      : QFGeoVector2D(d.x - eyePoint.x, d.y - eyePoint.y);
                    exitSide = RayExitPoint(e, s, towards);
                    const QFGeoPoint2D q = screen(e);
                    AddEdge(cur, q, upper);
                    cur = q;
                    lastExit = q;
                }
            } else if (u == Projected) {
                // The outline comes back into reach.
                QFGeoVector2D w;
                // The ray is traced outward from the re-entry point p, back toward where the
                // outline came from, so the differences are those of the exit case with s and p
                // exchanged.
                if (code == ProjectedFar)
                    w = s - p;
                else if (code == BeyondEye)
                    w = p - s;
                else if (exitSide == NoSide)
                    w = fromAbove ? p - eyePoint : p - s;
                else
                    w = QFGeoVector2D(c.x - eyePoint.x, c.y - eyePoint.y);
                // No exit so far means the walk began out of reach. There is nothing to join this
                // entry to yet, so it is remembered for the closing after the loop.
                if (exitSide == NoSide) {
                    exitSide = RayExitPoint(e, p, w);
                    cur = screen(e);
                    const QFGeoPoint2D q = screen(p);
                    AddEdge(cur, q, upper);
                    firstEntry = cur;
                    firstEntrySide = exitSide;
                    cur = q;
                } else {
                    const uint8_t t = RayExitPoint(e, p, w);
                    const QFGeoPoint2D q = screen(e);
                    CloseAlongWindow(cur, exitSide, q, t, upper);
                    exitSide = t;
                    cur = screen(p);
                    AddEdge(q, cur, upper);
                }
            }
            code = u;
            // The corner itself is kept along with its shadow, because an eye-level corner gives
            // the next step only its map position to take a direction from.
            c = d;
            s = p;
        }
        // Joins the last exit to the first entry. If no corner came into reach, exitSide is still
        // NoSide and no edge is added.
        if (startFar) CloseAlongWindow(lastExit, exitSide, firstEntry, firstEntrySide, upper);
    }
}
