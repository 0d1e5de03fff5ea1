// The grid's segment test and ray casts against the sight obstacles and the ground plane.

#include <cmath>
#include <limits>
#include <vector>

#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTRayHit.h"
#include "game/level/KTSightObstacle.h"

namespace {

// The plane is read at points outside the outline too. The tests below rely on that when an end of
// the segment lies beside the obstacle.
float TopAt(const KTSightObstacle& o, const QFGeoPoint2D& p) { return o.topPlane.HeightAt(p.x, p.y); }
// An obstacle standing on the ground has the ground plane itself for underside.
float BottomAt(const KTSightObstacle& o, const QFGeoPoint2D& p)
{
    return o.grounded ? 0.0f : o.basePlane.HeightAt(p.x, p.y);
}
bool Covers(const KTSightObstacle& o, const QFGeoPoint2D& p)
{
    // The box is asked first, so the outline is tested only for points that could lie in it.
    return o.mapBox.Contains(p) && o.outline.ContainsPoint(p);
}

// The edge of the outline that ends at vertex k.
QFGeoSegment2D Edge(const KTSightObstacle& o, uint32_t k)
{
    const uint32_t n = o.outline.PointCount();
    // The outline is closed: with four points, k 0 gives the edge from point 3 to point 0.
    return QFGeoSegment2D(o.outline.Point(k == 0 ? n - 1 : k - 1), o.outline.Point(k));
}

// Where S and an edge meet: 0 not at all, 1 in a single point (into point), 2 along a stretch.
int Meet(const QFGeoSegment2D& s, const QFGeoSegment2D& edge, QFGeoPoint2D& point)
{
    // The result point is written only when the answer is 1, so callers must not read it for 0 or
    // 2. A pair that passes Crosses can still end as 0 if Intersect finds nothing.
    if (!s.Crosses(edge)) return 0;
    const QFGeoIntersection x = s.Intersect(edge);
    if (const QFGeoPoint2D* p = x.GetPoint()) {
        point = *p;
        return 1;
    }
    return x.Kind() == QFGeoIntersection::None ? 0 : 2;
}

// The segment's height over the points of its 2-D part, worked out on first use. A segment
// standing upright has no height function: it spans its two heights over its one point.
class SegmentHeight {
public:
    SegmentHeight(const QFVector3& a, const QFVector3& b) : m_a(a), m_b(b) {}
    bool Upright() const { return m_a.x == m_b.x && m_a.y == m_b.y; }
    // Whether the segment, over a point of its 2-D part, passes between low and high.
    bool PassesBetween(const QFGeoPoint2D& p, float low, float high)
    {
        if (Upright()) {
            const float lo = m_a.z < m_b.z ? m_a.z : m_b.z, hi = m_a.z < m_b.z ? m_b.z : m_a.z;
            // Two ranges overlap when each begins no later than the other ends: a segment from 10
            // to 50 misses 60 to 80, because 50 is below 60. Touching counts.
            return lo <= high && hi >= low;
        }
        const float z = At(p);
        return low <= z && z <= high;
    }
    float At(const QFGeoPoint2D& p)
    {
        if (!m_ready) {
            // One object serves a whole list of obstacles, so the slope is worked out at most once
            // per segment, and not at all if no height is asked for.
            m_byX = KTFastFindGrid::LineHeightParameters(m_a, m_b, m_slope, m_offset);
            m_ready = true;
        }
        return m_slope * (m_byX ? p.x : p.y) + m_offset;
    }

private:
    // These are references, so the two ends must outlive the object.
    const QFVector3& m_a;
    const QFVector3& m_b;
    bool m_ready = false;
    bool m_byX = true;
    float m_slope = 0, m_offset = 0;
};

QFGeoPoint2D Along(const QFGeoPoint2D& a, const QFGeoPoint2D& b, float t) { return a + t * (b - a); }

// S is the 2-D part of A to B. The heights of segment and plane both change evenly along S, and so
// does their difference: with both ends above the top, the whole segment is above it, and likewise
// for below the base.
bool ObstacleBlocks(const KTSightObstacle& o, const QFVector3& A, const QFVector3& B, const QFGeoSegment2D& S,
                    SegmentHeight& height)
{
    if (!o.mapBox.IntersectsSegment(S)) return false;
    const QFGeoPoint2D& A2 = S.start;
    const QFGeoPoint2D& B2 = S.end;
    const float hA = A.z - TopAt(o, A2), hB = B.z - TopAt(o, B2);
    const bool aboveA = hA > 0, aboveB = hB > 0;
    const uint32_t n = o.outline.PointCount();
    constexpr float kNoFloor = -std::numeric_limits<float>::infinity();

    if (o.grounded) {
        if (aboveA && aboveB) return false;
        for (uint32_t k = 0; k < n; ++k) {
            QFGeoPoint2D H;
            const int meet = Meet(S, Edge(o, k), H);
            if (meet == 0) continue;
            // With neither end above the top the whole segment is at or under it, so meeting the
            // outline anywhere is enough, even along a stretch.
            if (!aboveA && !aboveB) return true;
            // One end is above the top here, so the height at the edge decides. A grounded
            // obstacle sets no lower limit.
            if (meet == 1 && height.PassesBetween(H, kNoFloor, TopAt(o, H))) return true;
        }
        if (aboveA != aboveB) {
            // The segment passes the top plane where the difference reaches zero: 30 above at A
            // and 10 below at B give 30 / 40, three quarters of the way. The divisor cannot be
            // zero, as just one of the two is positive. The passage blocks only if it lies over
            // the outline.
            if (Covers(o, Along(A2, B2, hA / (hA - hB)))) return true;
        }
        return false;
    }

    const float gA = A.z - o.basePlane.HeightAt(A2.x, A2.y), gB = B.z - o.basePlane.HeightAt(B2.x, B2.y);
    const bool belowA = gA < 0, belowB = gB < 0;
    if ((aboveA && aboveB) || (belowA && belowB)) return false;
    for (uint32_t k = 0; k < n; ++k) {
        QFGeoPoint2D H;
        const int meet = Meet(S, Edge(o, k), H);
        if (meet == 0) continue;
        // Both ends lie between base and top, and so does all between them; any contact with an
        // edge blocks.
        if (!aboveA && !aboveB && !belowA && !belowB) return true;
        if (meet == 1 && height.PassesBetween(H, o.basePlane.HeightAt(H.x, H.y), TopAt(o, H))) return true;
    }
    if (aboveA != aboveB && Covers(o, Along(A2, B2, hA / (hA - hB)))) return true;
    // The same sum for the underside: 20 below at A and 20 above at B give -20 / -40, the middle.
    if (belowA != belowB && Covers(o, Along(A2, B2, gA / (gA - gB)))) return true;
    return false;
}

// One cast's candidates grouped by overlapping boxes, so that the walk along the ray can stop
// at the first group that gives a hit.
struct Cluster {
    QFGeoBoundingBox2D box;
    std::vector<KTSightObstacle*> members;
};
struct Hit {
    QFVector3 point;
    KTSightObstacle* obstacle;
    // The index of the outline edge that was hit, or one of the KTRayHit face values for top,
    // underside and ground. A ground hit has a null obstacle.
    int face;
};

// Scratch lists of the casts, kept per thread so that a cast allocates nothing once warm.
struct CastScratch {
    KTGridList<KTSightObstacle> candidates;
    std::vector<Cluster> clusters;
    uint32_t clusterCount = 0;
    std::vector<Hit> hits;
};
// TestSegment, TestSegmentWithin and CastRayEx share candidates and clear it first, so its content
// lasts until the next of them on the same thread. CastRayThrough receives that list as its
// argument and must leave it alone while it fills clusters and hits.
CastScratch& Scratch()
{
    thread_local CastScratch scratch;
    return scratch;
}
// The upright casts use this list of their own, so a column is good until the next such cast on
// the thread.
KTGridList<KTSightObstacle>& CellScratch()
{
    thread_local KTGridList<KTSightObstacle> list;
    return list;
}

// The sight obstacles of the cell under the point, in the shared scratch list; null, with the
// hit set on the ground there, when the point lies off the grid.
KTGridList<KTSightObstacle>* ColumnObstacles(const KTFastFindGrid& grid, const QFVector3& A, QFVector3& hit,
                                             int flags)
{
    constexpr uint32_t cell = KTFastFindGrid::CellSize;
    // Truncating counts a coordinate between -1 and 0 as 0, hence inside the grid. NaN fails the
    // negated test below and is treated as off the grid.
    const float x = std::trunc(A.x), y = std::trunc(A.y);
    if (!(x >= 0.0f && x < static_cast<float>(grid.Columns() * cell) && y >= 0.0f &&
          y < static_cast<float>(grid.Rows() * cell))) {
        hit.Set(A.x, A.y, 0.0f);
        return nullptr;
    }
    KTGridList<KTSightObstacle>& list = CellScratch();
    list.Clear();
    grid.CollectSightObstaclesInCell(
        list, grid.CellIndex(0, static_cast<uint32_t>(y) / cell, static_cast<uint32_t>(x) / cell),
        static_cast<uint32_t>(flags));
    return &list;
}

// Where the ray's height is 0. A ray of constant height has no such point: it asks only while
// lying below the ground, and is then under the ground from its start.
QFVector3 GroundPoint(const QFVector3& A, const QFGeoSegment2D& S, bool byX, float slope, float offset)
{
    if (slope != 0.0f) {
        // Solves slope * at + offset = 0: slope -0.5 and offset 50 give 100. The line through S
        // then supplies the other coordinate.
        const float at = -offset / slope;
        const QFGeoLine2D line(S.start, S.end);
        const QFVector3 p = byX ? QFVector3(at, line.YAt(at), 0.0f) : QFVector3(line.XAt(at), at, 0.0f);
        // A nearly level ray can put the point beyond the range of float; the start's own place is
        // used then.
        if (std::isfinite(p.x) && std::isfinite(p.y)) return p;
    }
    return QFVector3(A.x, A.y, 0.0f);
}

float DistanceSquared(const QFVector3& a, const QFVector3& b)
{
    // Left squared, since the hits are only compared with each other.
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    return dx * dx + dy * dy + dz * dz;
}

}  // namespace

// Writes the height as slope * coordinate + offset along the axis with the larger extent, so the
// divisor is the larger one; true means x, false y, and equal extents go by y. From (0, 0, 10) to
// (100, 20, 60) it is x, with slope 0.5 and offset 10.
bool KTFastFindGrid::LineHeightParameters(const QFVector3& a, const QFVector3& b, float& slope, float& offset)
{
    const float dx = b.x - a.x, dy = b.y - a.y, dz = b.z - a.z;
    if (std::fabs(dx) > std::fabs(dy)) {
        slope = dz / dx;
        offset = a.z - slope * a.x;
        return true;
    }
    // No extent in x and y: no slope to give (dz / 0); the height is the start's.
    slope = dy != 0.0f ? dz / dy : 0.0f;
    offset = a.z - slope * a.y;
    return false;
}

bool KTFastFindGrid::TestSegment(const QFVector3& a, const QFVector3& b, int flags) const
{
    // Ends on opposite sides of ground height 0 are blocked without a look at the obstacles. An
    // end at exactly 0 counts as neither side.
    if ((a.z > 0 && b.z < 0) || (a.z < 0 && b.z > 0)) return false;
    KTGridList<KTSightObstacle>& list = Scratch().candidates;
    list.Clear();
    GatherSightObstaclesAlongSegment(list, 0, QFGeoSegment2D(QFGeoPoint2D(a.x, a.y), QFGeoPoint2D(b.x, b.y)),
                                     static_cast<uint32_t>(flags));
    return list.Count() == 0 || TestSegmentObstacles(a, b, list);
}

bool KTFastFindGrid::TestSegmentWithin(const ObstacleCells& near, const QFVector3& a, const QFVector3& b,
                                       int flags) const
{
    const QFGeoPoint2D start(a.x, a.y), end(b.x, b.y);
    // The box is convex, so two ends inside mean that the whole segment is, as the gathered cells
    // require. Any other segment takes the full search.
    if (!near.box.Contains(start) || !near.box.Contains(end)) return TestSegment(a, b, flags);
    if ((a.z > 0 && b.z < 0) || (a.z < 0 && b.z > 0)) return false;
    // Nothing about the box that could stand in the way.
    if (near.cells.empty() && (near.mobiles.empty() || !(flags & 3))) return true;
    KTGridList<KTSightObstacle>& list = Scratch().candidates;
    list.Clear();
    GatherSightObstaclesAlongSegment(list, near, QFGeoSegment2D(start, end), static_cast<uint32_t>(flags));
    return list.Count() == 0 || TestSegmentObstacles(a, b, list);
}

bool KTFastFindGrid::TestSegmentObstacles(const QFVector3& a, const QFVector3& b,
                                          const KTGridList<KTSightObstacle>& list)
{
    const QFGeoSegment2D S(QFGeoPoint2D(a.x, a.y), QFGeoPoint2D(b.x, b.y));
    SegmentHeight height(a, b);
    for (KTSightObstacle* o : list) {
        // The first obstacle in the way settles the answer; which one it was is not reported.
        if (o && ObstacleBlocks(*o, a, b, S, height)) return false;
    }
    return true;
}

bool KTFastFindGrid::CastRay(const QFVector3& a, const QFVector3& b, QFVector3& hit,
                             KTSightObstacle*& obstacle, int flags) const
{
    QFVector3 normal(0, 0, 1);
    int kind = 0;
    return CastRayEx(a, b, hit, normal, kind, obstacle, flags);
}

// True means a free ray, with hit, normal and hitKind left as the caller had them; false means
// blocked, with hit and hitKind set.
bool KTFastFindGrid::CastRayEx(const QFVector3& A, const QFVector3& B, QFVector3& hit, QFVector3& normal,
                               int& hitKind, KTSightObstacle*& obstacle, int flags) const
{
    // An upright ray has no slope over x or y, and CastRayThrough would divide by zero, so it goes
    // to the casts that search a single cell. Equal heights end up in CastRayUp, which answers
    // true at once.
    if (A.x == B.x && A.y == B.y) {
        const bool free =
            A.z > B.z ? CastRayDown(A, B.z, hit, obstacle, flags) : CastRayUp(A, B.z, hit, obstacle, flags);
        if (!free) {
            normal = obstacle ? obstacle->topPlane.GetNormal() : QFVector3(0, 0, 1);
            hitKind = KTRayHit::Ground;
        }
        return free;
    }

    KTGridList<KTSightObstacle>& candidates = Scratch().candidates;
    candidates.Clear();
    GatherSightObstaclesAlongSegment(candidates, 0,
                                     QFGeoSegment2D(QFGeoPoint2D(A.x, A.y), QFGeoPoint2D(B.x, B.y)),
                                     static_cast<uint32_t>(flags));
    return CastRayThrough(A, B, candidates, hit, normal, hitKind, obstacle);
}

// A and B must differ in x or y, because the slope is divided by the larger extent. The candidates
// are grouped, the groups put in order along the ray, and the first group with hits, together with
// the ground, supplies the nearest one.
bool KTFastFindGrid::CastRayThrough(const QFVector3& A, const QFVector3& B,
                                    const KTGridList<KTSightObstacle>& candidates, QFVector3& hit,
                                    QFVector3& normal, int& hitKind, KTSightObstacle*& obstacle)
{
    CastScratch& scratch = Scratch();
    const QFGeoSegment2D S(QFGeoPoint2D(A.x, A.y), QFGeoPoint2D(B.x, B.y));
    if (candidates.IsEmpty() && A.z >= 0 && B.z >= 0) return true;

    const float dx = B.x - A.x, dy = B.y - A.y;
    const bool byX = std::fabs(dx) > std::fabs(dy);
    const bool forward = byX ? dx > 0 : dy > 0;
    const float slope = (B.z - A.z) / (byX ? dx : dy);
    const float offset = A.z - slope * (byX ? A.x : A.y);
    auto heightOver = [&](const QFGeoPoint2D& p) { return slope * (byX ? p.x : p.y) + offset; };

    // With no candidates, an end below 0 is the only way to get here, so the answer is a ground
    // hit.
    if (candidates.IsEmpty()) {
        hit = GroundPoint(A, S, byX, slope, offset);
        obstacle = nullptr;
        hitKind = KTRayHit::Ground;
        return false;
    }

    // Clusters, in gathered order; each candidate joins the first whose box meets its own.
    std::vector<Cluster>& clusters = scratch.clusters;
    uint32_t count = 0;
    for (KTSightObstacle* o : candidates) {
        // The list comes from the caller, so an obstacle the ray passes by is dropped before it
        // can widen a group's box.
        if (!o->mapBox.IntersectsSegment(S)) continue;
        uint32_t c = 0;
        while (c < count && !clusters[c].box.Intersects(o->mapBox)) ++c;
        if (c == count) {
            // Groups from earlier casts are reused: only the first count entries belong to this
            // cast, and clearing members keeps their memory.
            if (clusters.size() <= count) clusters.emplace_back();
            clusters[c].members.clear();
            clusters[c].box = o->mapBox;
            ++count;
        } else {
            clusters[c].box.Extend(o->mapBox.min);
            clusters[c].box.Extend(o->mapBox.max);
        }
        clusters[c].members.push_back(o);
    }

    // Along the ray, by a bubble sort on the boxes' near and far sides.
    auto after = [&](const Cluster& k, const Cluster& next) {
        if (byX) return forward ? k.box.min.x > next.box.max.x : k.box.min.x < next.box.max.x;
        return forward ? k.box.min.y > next.box.max.y : k.box.min.y < next.box.max.y;
    };
    // Count is tested first because count - 1 would wrap for zero. Each pass is one shorter than
    // the last, so the sort ends whatever the comparison says.
    for (uint32_t n = count > 0 ? count - 1 : 0; n > 0; --n) {
        bool swapped = false;
        for (uint32_t k = 0; k < n; ++k) {
            if (after(clusters[k], clusters[k + 1])) {
                std::swap(clusters[k], clusters[k + 1]);
                swapped = true;
            }
        }
        if (!swapped) break;
    }

    std::vector<Hit>& hits = scratch.hits;
    hits.clear();
    const QFGeoPoint2D& A2 = S.start;
    const QFGeoPoint2D& B2 = S.end;
    const QFGeoVector2D d = B2 - A2;
    // The members of a group overlap and have no order among themselves, so a group is finished
    // before hits is looked at; later groups are then skipped.
    for (uint32_t c = 0; c < count && hits.empty(); ++c) {
        for (KTSightObstacle* o : clusters[c].members) {
            const float hA = A.z - TopAt(*o, A2), hB = B.z - TopAt(*o, B2);
            const float gA = A.z - BottomAt(*o, A2), gB = B.z - BottomAt(*o, B2);
            const bool aboveA = hA > 0, aboveB = hB > 0, belowA = gA < 0, belowB = gB < 0;
            if ((aboveA && aboveB) || (belowA && belowB)) continue;
            const uint32_t n = o->outline.PointCount();
            for (uint32_t k = 0; k < n; ++k) {
                const QFGeoSegment2D edge = Edge(*o, k);
                const QFGeoVector2D e = edge.end - edge.start;
                // Passes on only edges the ray crosses in one sense, so one side of the outline is
                // tried and parallel edges drop out. For d (5, 0), edge (0, -10) gives 50 and is
                // tried, edge (0, 10) gives -50 and is not.
                if (!(e.x * d.y - e.y * d.x > 0)) continue;
                QFGeoPoint2D H;
                if (Meet(S, edge, H) != 1) continue;
                const float z = heightOver(H);
                // The wall reaches from underside to top, both included; a ray crossing the edge
                // higher or lower goes past it.
                if (BottomAt(*o, H) <= z && z <= TopAt(*o, H))
                    hits.push_back({QFVector3(H.x, H.y, z), o, int(k)});
            }
            // The top is hit only from above, and the underside below only from beneath. A
            // grounded obstacle has no underside to hit.
            if (aboveA && !aboveB) {
                const QFGeoPoint2D H = Along(A2, B2, hA / (hA - hB));
                if (Covers(*o, H)) hits.push_back({QFVector3(H.x, H.y, TopAt(*o, H)), o, KTRayHit::TopFace});
            }
            if (!o->grounded && belowA && !belowB) {
                const QFGeoPoint2D H = Along(A2, B2, gA / (gA - gB));
                if (Covers(*o, H)) {
                    hits.push_back(
                        {QFVector3(H.x, H.y, o->basePlane.HeightAt(H.x, H.y)), o, KTRayHit::UndersideFace});
                }
            }
        }
    }
    // The ground competes with the obstacles by distance. An end at exactly 0 counts as above, so
    // a ray coming down to 0 does not hit the ground, which ProjectOnFloor relies on.
    if ((A.z >= 0 && B.z < 0) || (A.z < 0 && B.z >= 0)) {
        hits.push_back({GroundPoint(A, S, byX, slope, offset), nullptr, KTRayHit::GroundFace});
    }
    if (hits.empty()) return true;

    // The nearest hit; the earlier one wins ties. Every blocked answer names a hit.
    const Hit* chosen = &hits[0];
    float best = DistanceSquared(A, hits[0].point);
    for (size_t i = 1; i < hits.size(); ++i) {
        const float dist = DistanceSquared(A, hits[i].point);
        if (dist < best) {
            best = dist;
            chosen = &hits[i];
        }
    }
    hit = chosen->point;
    obstacle = chosen->obstacle;
    if (!obstacle) {
        hitKind = KTRayHit::Ground;
    } else if (chosen->face == KTRayHit::UndersideFace) {
        normal = obstacle->basePlane.GetNormal();
        hitKind = KTRayHit::Underside;
    } else if (chosen->face == KTRayHit::TopFace) {
        normal = obstacle->topPlane.GetNormal();
        hitKind = KTRayHit::Top;
    } else {
        const QFGeoSegment2D edge = Edge(*obstacle, static_cast<uint32_t>(chosen->face));
        // The normal is the edge turned by a right angle, (e.y, -e.x). Edges pass the test above
        // only if e.x * d.y - e.y * d.x is positive, so this normal points against the ray: edge
        // (0, -10) gives (-1, 0) for a ray along (5, 0).
        const float nx = edge.end.y - edge.start.y, ny = edge.start.x - edge.end.x;
        const float length = std::sqrt(nx * nx + ny * ny);
        normal.x = nx / length;
        normal.y = ny / length;
        hitKind = KTRayHit::Wall;
    }
    return false;
}

bool KTFastFindGrid::CastRayDown(const QFVector3& A, float zEnd, QFVector3& hit, KTSightObstacle*& obstacle,
                                 int flags) const
{
    if (A.z == zEnd) return true;
    obstacle = nullptr;
    // An end on the wrong side of the start counts as blocked right there, with no obstacle named;
    // CastRayUp does the same.
    if (A.z < zEnd) {
        hit.Set(A.x, A.y, zEnd);
        return false;
    }
    const KTGridList<KTSightObstacle>* column = ColumnObstacles(*this, A, hit, flags);
    // The point lies off the grid, and ColumnObstacles has already set hit on the ground.
    if (!column) return false;
    const KTGridList<KTSightObstacle>& list = *column;
    const QFGeoPoint2D p(A.x, A.y);
    float best = 0.0f;
    KTSightObstacle* found = nullptr;
    for (KTSightObstacle* o : list) {
        if (!Covers(*o, p)) continue;
        const float t = TopAt(*o, p);
        // The highest top between zEnd and the start wins: from 100 down to 0, tops at 30, 70 and
        // 120 give 70. Because best starts at 0, a top at or below the ground gives way to the
        // ground.
        if (t > best && t >= zEnd && t <= A.z) {
            best = t;
            found = o;
        }
    }
    if (best != 0.0f) {
        hit.Set(A.x, A.y, best);
        obstacle = found;
        return false;
    }
    // No surface was found. A ray ending above the ground is free; one that reaches 0 or lower
    // stops on the ground.
    if (zEnd > 0) return true;
    hit.Set(A.x, A.y, 0.0f);
    return false;
}

bool KTFastFindGrid::CastRayUp(const QFVector3& A, float zEnd, QFVector3& hit, KTSightObstacle*& obstacle,
                               int flags) const
{
    if (A.z == zEnd) return true;
    obstacle = nullptr;
    if (A.z > zEnd) {
        hit.Set(A.x, A.y, zEnd);
        return false;
    }
    const KTGridList<KTSightObstacle>* column = ColumnObstacles(*this, A, hit, flags);
    if (!column) return false;
    const KTGridList<KTSightObstacle>& list = *column;
    if (list.IsEmpty()) return true;
    const QFGeoPoint2D p(A.x, A.y);
    constexpr float kNone = 1e15f;
    float best = kNone;
    KTSightObstacle* found = nullptr;
    for (KTSightObstacle* o : list) {
        if (!Covers(*o, p)) continue;
        const float b = BottomAt(*o, p);
        // The lowest underside between the start and zEnd wins: from 10 up to 100, undersides at
        // 40 and 60 give 40, while a grounded obstacle, with its underside at 0, lies beneath the
        // start and is passed over.
        if (b < best && b <= zEnd && b >= A.z) {
            best = b;
            found = o;
        }
    }
    if (best == kNone) {
        if (zEnd > 0) return true;
        hit.Set(A.x, A.y, 0.0f);
        return false;
    }
    hit.Set(A.x, A.y, best);
    obstacle = found;
    return false;
}
