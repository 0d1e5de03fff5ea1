// Per target: the silhouette runs of every occluder clipped against the plane of the target's
// floor, or against the plane one storey above it, with heights measured from that plane, and
// handed to the casting from the eye.
#include <functional>

#include "QFLibNG/QFTriangle.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"

namespace {

// A run's reference read as a corner: its height, and the height of the other corner of the
// same outline point (its partner).
struct Corner {
    float x, y, z, partner;
    // 1 marks the top of the outline point and 0 its base, the same coding that ClipRuns uses for
    // partnerLevel.
    uint8_t level;
};

// Resolves the reference through the obstacle's point list. For a point with base 20 and top 120,
// level 1 gives z 120 and partner 20, level 0 gives z 20 and partner 120.
Corner CornerOf(const KTSightObstacle& obstacle, const KTShadowVertexRef& ref)
{
    const KTSightObstaclePoint& p = obstacle.points.At(ref.pointIndex);
    if (ref.level) return Corner{p.x, p.y, p.top, p.base, 1};
    return Corner{p.x, p.y, p.base, p.top, 0};
}

// The point where the segment from a to b crosses the clip height, on the plane (height 0).
QFVector3 Crossing(const Corner& a, const Corner& b, float aOver, float bOver)
{
    // Both arguments are heights over the clip height and must not lie on the same side of it,
    // which keeps the divisor away from zero. With 30 at a and -10 at b, s is 30 / 40 = 0.75,
    // three quarters of the way to b; with 0 at a, s is 0 and the result is a's own position.
    const float s = aOver / (aOver - bOver);
    return QFVector3(a.x + s * (b.x - a.x), a.y + s * (b.y - a.y), 0.0f);
}

// How one clipper keeps corners: above the clip height (z >= g), or below it, strictly (z < g)
// or not (z <= g). The partner level is the base when the kept side is above, the top when
// below.
enum class Keep { Above, Below, BelowOrOn };

// Walks each run as a closed loop, beginning with the pair of last and first corner. The heights
// it writes are relative to the clip height at that same corner, so a sloping plane comes out
// level. A run that is empty or leaves no corner still adds an empty polygon: starting from an
// empty castPolygons, the polygon at index r belongs to run r.
void ClipRuns(KTShadowObstacleItem& item, Keep keep, const std::function<float(float, float)>& clipHeight)
{
    const bool below = keep != Keep::Above;
    const uint8_t partnerLevel = below ? 1 : 0;
    auto kept = [keep](float z, float g) {
        return keep == Keep::Above ? z >= g : keep == Keep::Below ? z < g : z <= g;
    };
    // Equality passes in both directions, also for Keep::Below, so a wall whose partner just
    // touches the plane still leaves its foot there.
    auto partnerKept = [below](float e, float g) { return below ? e <= g : e >= g; };
    const KTSightObstacle& obstacle = *item.obstacle;
    const uint32_t runs = item.runs.Count();
    for (uint32_t r = 0; r < runs; ++r) {
        KTShadowRun& run = *item.runs.At(static_cast<int32_t>(r));
        auto* polygon = new KTShadowCastPolygon;
        const uint32_t n = run.Count();
        if (n > 0) {
            Corner prev = CornerOf(obstacle, run.At(static_cast<int32_t>(n - 1)));
            float pg = clipHeight(prev.x, prev.y);
            bool prevIn = kept(prev.z, pg);
            for (uint32_t i = 0; i < n; ++i) {
                const Corner cur = CornerOf(obstacle, run.At(static_cast<int32_t>(i)));
                const float cg = clipHeight(cur.x, cur.y);
                const bool curIn = kept(cur.z, cg);
                if (curIn) {
                    // The crossing goes in before the corner, because the polygon keeps the order
                    // of the run. Where the level changes between two corners there is no crossing
                    // to compute; the foot added in the other branch marks the cut instead.
                    if (!prevIn && cur.level == prev.level)
                        polygon->Append(Crossing(prev, cur, prev.z - pg, cur.z - cg));
                    polygon->Append(QFVector3(cur.x, cur.y, cur.z - cg));
                } else {
                    if (prevIn && cur.level == prev.level)
                        polygon->Append(Crossing(prev, cur, prev.z - pg, cur.z - cg));
                    // With Keep::Above, a plane at 50 and a wall from 0 to 120, the base corner is
                    // 50 too low, but its partner at 120 reaches the plane, so the polygon gets
                    // (x, y, 0). A dropped corner of the other level adds nothing here.
                    if (cur.level == partnerLevel) {
                        // The clip plane cuts the wall between this corner and its partner: the
                        // foot of the wall on the plane stands in for the corner.
                        const float e = cur.partner, f = prev.partner;
                        const bool partnerCrosses = prev.level == partnerLevel;
                        if (partnerKept(e, cg)) {
                            // The previous wall lies wholly on the cut side and this one reaches
                            // the plane, so the edge joining the partners passes through it in
                            // between. With Keep::Above, f - pg = -20 and e - cg = 60 give s =
                            // 0.25. This point has to come before the foot.
                            if (partnerCrosses && (below ? f > pg : f < pg))
                                polygon->Append(Crossing(prev, cur, f - pg, e - cg));
                            polygon->Append(QFVector3(cur.x, cur.y, 0.0f));
                        } else if (partnerCrosses && (below ? f < pg : f > pg)) {
                            // The reverse case: the partner edge leaves the kept side before this
                            // corner, so the outline on the plane ends at the crossing and the
                            // corner itself leaves no foot.
                            polygon->Append(Crossing(prev, cur, f - pg, e - cg));
                        }
                    }
                }
                prev = cur;
                pg = cg;
                prevIn = curIn;
            }
        }
        item.castPolygons.Append(polygon);
    }
}

// Stops at the first point that passes. An obstacle without points gives false, whatever the test.
template <class Test>
bool AnyPoint(const KTSightObstacle& obstacle, Test test)
{
    const uint32_t n = obstacle.points.Count();
    for (uint32_t i = 0; i < n; ++i)
        if (test(obstacle.points.At(i))) return true;
    return false;
}

// The item owns the polygons that ClipRuns and CopyRunsFlat allocate. Both append, so the list has
// to be emptied here before the same item is clipped to another plane.
void FreeCastPolygons(KTShadowObstacleItem& item)
{
    const uint32_t n = item.castPolygons.Count();
    for (uint32_t i = 0; i < n; ++i) delete item.castPolygons.At(static_cast<int32_t>(i));
    item.castPolygons.Clear();
}

constexpr float Storey = KTShadowPolygon::StoreyHeight;

}  // namespace

bool KTShadowPolygon::AnyTopAboveGround(const KTSightObstacle& obstacle)
{
    return AnyPoint(obstacle, [](const KTSightObstaclePoint& p) { return p.top >= 0.0f; });
}

bool KTShadowPolygon::AnyTopAboveUpperFlat(const KTSightObstacle& obstacle)
{
    return AnyPoint(obstacle, [](const KTSightObstaclePoint& p) { return p.top >= Storey; });
}

// A base exactly at Storey counts, in step with ClipRunsBelowUpperFlat, which keeps such a corner
// at height 0.
bool KTShadowPolygon::AnyBaseBelowUpperFlat(const KTSightObstacle& obstacle)
{
    return AnyPoint(obstacle, [](const KTSightObstaclePoint& p) { return p.base <= Storey; });
}

bool KTShadowPolygon::AnyTopAbovePlane(const KTSightObstacle& obstacle, const QFTriangle& plane)
{
    // The plane may slope, so its height is taken afresh at each outline point; one point reaching
    // it is enough.
    return AnyPoint(obstacle,
                    [&plane](const KTSightObstaclePoint& p) { return plane.HeightAt(p.x, p.y) <= p.top; });
}

bool KTShadowPolygon::AnyTopAboveUpperPlane(const KTSightObstacle& obstacle, const QFTriangle& plane)
{
    return AnyPoint(obstacle, [&plane](const KTSightObstaclePoint& p) {
        return plane.HeightAt(p.x, p.y) + Storey <= p.top;
    });
}

bool KTShadowPolygon::AnyBaseBelowUpperPlane(const KTSightObstacle& obstacle, const QFTriangle& plane)
{
    return AnyPoint(obstacle, [&plane](const KTSightObstaclePoint& p) {
        return plane.HeightAt(p.x, p.y) + Storey >= p.base;
    });
}

// Nothing is cut or subtracted: the ground is height 0, so the obstacle's heights are already
// measured from it, and a base below 0 is passed on as it stands.
void KTShadowPolygon::CopyRunsFlat(KTShadowObstacleItem& item)
{
    const uint32_t runs = item.runs.Count();
    for (uint32_t r = 0; r < runs; ++r) {
        KTShadowRun& run = *item.runs.At(static_cast<int32_t>(r));
        auto* polygon = new KTShadowCastPolygon;
        const uint32_t n = run.Count();
        for (uint32_t i = 0; i < n; ++i) {
            const Corner c = CornerOf(*item.obstacle, run.At(static_cast<int32_t>(i)));
            polygon->Append(QFVector3(c.x, c.y, c.z));
        }
        item.castPolygons.Append(polygon);
    }
}

void KTShadowPolygon::ClipRunsAbovePlane(KTShadowObstacleItem& item, const QFTriangle& plane)
{
    ClipRuns(item, Keep::Above, [&plane](float x, float y) { return plane.HeightAt(x, y); });
}

void KTShadowPolygon::ClipRunsAboveUpperPlane(KTShadowObstacleItem& item, const QFTriangle& plane)
{
    ClipRuns(item, Keep::Above, [&plane](float x, float y) { return plane.HeightAt(x, y) + Storey; });
}

void KTShadowPolygon::ClipRunsBelowUpperPlane(KTShadowObstacleItem& item, const QFTriangle& plane)
{
    // A corner exactly on the plane is not kept. Coming from a kept corner of the same level, the
    // crossing then has s = 1 and lands on that corner's position, so the outline still reaches
    // the plane.
    ClipRuns(item, Keep::Below, [&plane](float x, float y) { return plane.HeightAt(x, y) + Storey; });
}

void KTShadowPolygon::ClipRunsAboveUpperFlat(KTShadowObstacleItem& item)
{
    ClipRuns(item, Keep::Above, [](float, float) { return Storey; });
}

void KTShadowPolygon::ClipRunsBelowUpperFlat(KTShadowObstacleItem& item)
{
    ClipRuns(item, Keep::BelowOrOn, [](float, float) { return Storey; });
}

// Prepares the state that the edge table works with, then casts item by item. The window and the
// counters must be set before the first edge is added, because AddEdge compares with the one and
// changes the other. The first casting that fails ends the call with false and leaves the later
// items uncast.
bool KTShadowPolygon::CastTarget(KTShadowTarget& target)
{
    currentTarget = &target;
    window[0] = static_cast<int32_t>(target.windowBox.min.x);
    window[1] = static_cast<int32_t>(target.windowBox.max.x);
    window[2] = static_cast<int32_t>(target.windowBox.min.y);
    window[3] = static_cast<int32_t>(target.windowBox.max.y);

    const QFTriangle* plane = nullptr;
    if (!target.obstacle) {
        windingCounts[0] = windingCounts[1] = 1;
        eyeHeight = eye.z;
    } else {
        // ScanWith draws where a counter has come down to 0. On the ground the outline alone has
        // to take it down by one; a floor starts one higher because BuildTargetEdges also enters
        // its own sight area, in reverse.
        windingCounts[0] = windingCounts[1] = 2;
        plane = &target.obstacle->topPlane;
        eyeHeight = eye.z - plane->HeightAt(eye.x, eye.y);
    }

    auto baseBelowUpper = [plane](const KTSightObstacle& o) {
        return plane ? AnyBaseBelowUpperPlane(o, *plane) : AnyBaseBelowUpperFlat(o);
    };
    auto clipBelowUpper = [plane](KTShadowObstacleItem& item) {
        if (plane)
            ClipRunsBelowUpperPlane(item, *plane);
        else
            ClipRunsBelowUpperFlat(item);
    };

    const uint32_t n = obstacleItems.Count();
    // The eye at or below the floor sees only what hangs from the storey above.
    if (eyeHeight <= 0.0f) {
        // From here on the eye is measured from the plane one storey up, and it stays so on this
        // path. The value remains at or below 0, which is how BuildTargetEdges later recognises
        // this case.
        eyeHeight -= StoreyHeight;
        for (uint32_t i = 0; i < n; ++i) {
            KTShadowObstacleItem& item = *obstacleItems.At(static_cast<int32_t>(i));
            if (item.castsOnUpper && baseBelowUpper(*item.obstacle)) {
                clipBelowUpper(item);
                if (!CastPolygonsFromBelow(item, plane)) return false;
            }
        }
        return true;
    }

    for (uint32_t i = 0; i < n; ++i) {
        KTShadowObstacleItem& item = *obstacleItems.At(static_cast<int32_t>(i));
        // A floor's own prism throws no shadow onto that floor.
        const bool casts = !target.obstacle || item.obstacle != target.obstacle;
        if (casts && item.castsOnLevel) {
            if (plane)
                ClipRunsAbovePlane(item, *plane);
            else
                CopyRunsFlat(item);
            if (!CastPolygons(item, plane, 0)) return false;
        }
        // The second half of the round works from the upper plane. An eye half a storey above the
        // floor becomes half a storey below that plane and takes the branch from below; an eye two
        // storeys up stays one above and casts onto it.
        eyeHeight -= StoreyHeight;
        FreeCastPolygons(item);
        if (eyeHeight <= 0.0f) {
            if (casts && item.castsOnUpper && baseBelowUpper(*item.obstacle)) {
                clipBelowUpper(item);
                if (!CastPolygonsFromBelow(item, plane)) return false;
            }
        } else if (casts && item.castsOnLevel &&
                   (plane ? AnyTopAboveUpperPlane(*item.obstacle, *plane)
                          : AnyTopAboveUpperFlat(*item.obstacle))) {
            if (plane)
                ClipRunsAboveUpperPlane(item, *plane);
            else
                ClipRunsAboveUpperFlat(item);
            if (!CastPolygons(item, plane, 1)) return false;
        }
        // Undoes the lowering, as the next item's first casting measures the eye from the floor
        // again.
        eyeHeight += StoreyHeight;
    }
    return true;
}

// Builds for each item a private copy of its obstacle with the part under the plane removed. The
// cut starts from item.obstacle and not from the earlier copy, so calling it with another plane
// does not add up the cuts.
void KTShadowPolygon::ClipObstaclesToPlane(const QFTriangle& plane)
{
    const uint32_t count = obstacleItems.Count();
    for (uint32_t i = 0; i < count; ++i) {
        KTShadowObstacleItem& item = *obstacleItems.At(static_cast<int32_t>(i));
        const KTSightObstacle& source = *item.obstacle;
        const uint32_t n = source.points.Count();
        auto* copy = new KTSightObstacle;
        if (n > 0) {
            KTSightObstaclePoint previous = source.points.At(n - 1);
            float previousHeight = plane.HeightAt(previous.x, previous.y);
            bool previousUnder = previousHeight > previous.top;
            if (!previousUnder)
                copy->AddVertex(QFVector3(previous.x, previous.y, previous.top),
                                previousHeight > previous.base ? previousHeight : previous.base);
            for (uint32_t j = 0; j < n; ++j) {
                const KTSightObstaclePoint& p = source.points.At(j);
                const float h = plane.HeightAt(p.x, p.y);
                const bool under = h > p.top;
                // Exactly one of the two tops is under the plane, so a and b differ and the
                // division is sound. With the top 40 over the plane at the previous point and 10
                // under it here, s is 40 / 50 = 0.8.
                if (under != previousUnder) {
                    const float a = previous.top - previousHeight, b = p.top - h;
                    const float s = a / (a - b);
                    const float x = previous.x + s * (p.x - previous.x),
                                y = previous.y + s * (p.y - previous.y);
                    const float on = plane.HeightAt(x, y);
                    // At the crossing the top meets the plane, so the wall has no height left
                    // there: top and base are both the plane's height.
                    copy->AddVertex(QFVector3(x, y, on), on);
                }
                // The base is lifted to the plane where the plane is higher. A wall from 0 to 120
                // over a plane at 50 becomes one from 50 to 120.
                if (!under) copy->AddVertex(QFVector3(p.x, p.y, p.top), h > p.base ? h : p.base);
                previous = p;
                previousHeight = h;
                previousUnder = under;
            }
        }
        // The source has been read by now, and the item owns its copy. A null copy afterwards
        // means that no corner reached the plane, or that the obstacle has no points.
        delete item.copy;
        item.copy = nullptr;
        if (copy->points.Count() > 0)
            item.copy = copy;
        else
            delete copy;
    }
}
