// The grid's area and placement queries: is a rectangle free of walls, can it slide from one
// place to another, and moving a rectangle out of the walls it overlaps.

#include <cmath>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelElement.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTSectorLine.h"

namespace {

// Answers whether a rectangle or a segment meets obstacle lines, and pushes rectangles clear of
// them. The wall queries empty the shared m_scratchLines, gather candidates from the grid and then
// judge them, so a query started inside a loop over that list would replace what the loop is
// reading. The pushing queries repeat gathering and PushOut for up to PushPasses rounds, since
// leaving one wall can mean entering another. Sweeps take their geometry from SweepShape, and the
// placement methods at the end run the first player's footprint through the pushing queries.
constexpr uint32_t kWalls = KTLineKind::Obstacle;
constexpr float kTouch = 0.1f;
constexpr float kClearance = 1.0f;

// A wall's free side: a sector line keeps its unit normal; any other line takes the one a
// sector line of the same end points would have.
QFGeoVector2D NormalOf(const KTGridLine& line)
{
    if (const KTSectorLine* sectorLine = line.AsSectorLine()) return sectorLine->normal;
    const QFGeoVector2D along = line.P2() - line.P1();
    const float length = along.Length(1.0f);
    // A line whose end points coincide gets a zero normal, which fails the side test in PushOut,
    // so it moves nothing.
    if (!(length > 0.0f)) return QFGeoVector2D(0.0f, 0.0f);
    // The direction turned by a quarter: P1 (0, 0) and P2 (10, 0) give (0, -1). Swapping the end
    // points therefore flips the free side.
    return QFGeoVector2D(along.y / length, -along.x / length);
}

float Cross(const QFGeoVector2D& a, const QFGeoVector2D& b) { return a.x * b.y - a.y * b.x; }

}  // namespace

// Uses only P1 and the normal, so the wall acts as an endless line; the caller has to pass lines
// already gathered near the area.
void KTFastFindGrid::PushOut(QFGeoBoundingBox2D& area, const KTGridLine& line, const QFGeoPoint2D& side)
{
    const QFGeoVector2D n = NormalOf(line);
    const QFGeoPoint2D& p0 = line.P1();
    // A wall pushes only when the side point lies strictly on its free side; walls seen from
    // behind are ignored.
    if (!(n.Dot(side - p0) > 0.0f)) return;
    // Each corner is read from the area as earlier corners have left it, so the moves add up
    // instead of being computed from the starting place.
    for (int corner = 0; corner < 4; ++corner) {
        QFGeoPoint2D c;
        switch (corner) {
            case 0:
                c = area.min;
                break;
            case 1:
                c = area.max;
                break;
            case 2:
                c = QFGeoPoint2D(area.max.x, area.min.y);
                break;
            default:
                c = QFGeoPoint2D(area.min.x, area.max.y);
                break;
        }
        // d is how far the corner lies behind the wall, negative in front of it. With n = (0, -1),
        // a wall at y = 100 and a corner at y = 103, d is 3 and the area moves by 4, which puts
        // the corner at y = 99.
        const float d = n.Dot(p0 - c);
        if (d > -kTouch) area.Translate(n * (d + kClearance));
    }
}

bool KTFastFindGrid::IsAreaFree(const QFGeoBoundingBox2D& area, uint16_t floor)
{
    // An area wholly outside the level meets no walls, yet must not count as free.
    if (!area.Intersects(m_bounds)) return false;
    m_scratchLines.Clear();
    GatherLinesInRect(m_scratchLines, floor, area, kWalls);
    return m_scratchLines.IsEmpty();
}

bool KTFastFindGrid::ClampAreaIntoLevel(QFGeoBoundingBox2D& area, uint16_t floor)
{
    // Only an area entirely off the level is shifted here. The low edges are taken as 0: an area
    // from x = -30 to -10 moves by 30 and then spans 0 to 20.
    if (!area.Intersects(m_bounds)) {
        float dx = 0.0f, dy = 0.0f;
        if (area.max.x < 0.0f)
            dx = -area.min.x;
        else if (area.min.x > m_bounds.max.x)
            dx = -(area.max.x - m_bounds.max.x);
        if (area.max.y < 0.0f)
            dy = -area.min.y;
        else if (area.min.y > m_bounds.max.y)
            dy = -(area.max.y - m_bounds.max.y);
        area.Translate(QFGeoVector2D(dx, dy));
    }
    // Success is reported only by a pass that gathers no walls. On false the area keeps its
    // partial moves, so callers should discard it.
    for (uint32_t pass = 0; pass < PushPasses; ++pass) {
        m_scratchLines.Clear();
        GatherLinesInRect(m_scratchLines, floor, area, kWalls);
        if (m_scratchLines.IsEmpty()) return true;
        for (KTGridLine* line : m_scratchLines) PushOut(area, *line, area.Center());
    }
    return false;
}

bool KTFastFindGrid::PushAreaFree(QFGeoBoundingBox2D& area, const QFGeoPoint2D& reference, uint16_t floor)
{
    for (uint32_t pass = 0; pass < PushPasses; ++pass) {
        m_scratchLines.Clear();
        // Walls between the centre and the reference count too, so an area that overlaps nothing
        // but sits behind a wall is still pulled back to the reference's side.
        GatherLinesAlongSegment(m_scratchLines, floor, QFGeoSegment2D(area.Center(), reference), kWalls);
        GatherLinesInRect(m_scratchLines, floor, area, kWalls);
        if (m_scratchLines.IsEmpty()) return true;
        for (KTGridLine* line : m_scratchLines) PushOut(area, *line, reference);
    }
    return false;
}

bool KTFastFindGrid::PushAreaFreeEx(QFGeoBoundingBox2D& area, const QFGeoPoint2D& reference, uint16_t floor)
{
    // The first stage only brings the centre to the reference's side of the walls. Running out of
    // passes is no failure here, because the second stage, which looks at the rectangle alone,
    // gives the result.
    for (uint32_t pass = 0; pass < PushPasses; ++pass) {
        m_scratchLines.Clear();
        GatherLinesAlongSegment(m_scratchLines, floor, QFGeoSegment2D(area.Center(), reference), kWalls);
        if (m_scratchLines.IsEmpty()) break;
        for (KTGridLine* line : m_scratchLines) PushOut(area, *line, reference);
    }
    for (uint32_t pass = 0; pass < PushPasses; ++pass) {
        m_scratchLines.Clear();
        GatherLinesInRect(m_scratchLines, floor, area, kWalls);
        if (m_scratchLines.IsEmpty()) return true;
        for (KTGridLine* line : m_scratchLines) PushOut(area, *line, reference);
    }
    return false;
}

bool KTFastFindGrid::SweepShape(const QFGeoPoint2D& F, const QFGeoPoint2D& T, const QFGeoPoint2D& H,
                                QFGeoSegment2D& R, QFGeoSegment2D& Q, QFGeoBoundingBox2D& search)
{
    // One unit is taken off each half extent so that a shape resting against a wall can slide
    // along it. The corner order below relies on half extents above 1.
    const float hx = H.x - 1.0f, hy = H.y - 1.0f;
    const QFGeoVector2D m = T - F;
    auto at = [](const QFGeoPoint2D& p, float dx, float dy) { return QFGeoPoint2D(p.x + dx, p.y + dy); };
    // Every case orders the corners so that R.start, R.end, Q.start, Q.end form a loop whose
    // inside gives positive cross products, as Sweep expects. For F (0, 0), T (0, 100) and H (10,
    // 10), R runs from (9, -9) to (9, 109) and Q from (-9, 109) to (-9, -9).
    auto set = [&](QFGeoPoint2D r0, QFGeoPoint2D r1, QFGeoPoint2D q0, QFGeoPoint2D q1, QFGeoPoint2D e0,
                   QFGeoPoint2D e1) {
        R = QFGeoSegment2D(r0, r1);
        Q = QFGeoSegment2D(q0, q1);
        search = QFGeoBoundingBox2D();
        search.Extend(e0);
        search.Extend(e1);
    };
    if (m.x == 0.0f) {
        if (m.y > 0.0f)
            set(at(F, hx, -hy), at(T, hx, hy), at(T, -hx, hy), at(F, -hx, -hy), at(F, -hx, -hy),
                at(T, hx, hy));
        else if (m.y < 0.0f)
            set(at(F, -hx, hy), at(T, -hx, -hy), at(T, hx, -hy), at(F, hx, hy), at(F, hx, hy),
                at(T, -hx, -hy));
        else
            return false;
    } else if (m.x > 0.0f) {
        // On a slanted move R and Q join the outermost corners, so the loop cuts both end
        // rectangles along a diagonal; the search box still covers them whole.
        if (m.y > 0.0f)
            set(at(F, hx, -hy), at(T, hx, -hy), at(T, -hx, hy), at(F, -hx, hy), at(F, -hx, -hy),
                at(T, hx, hy));
        else if (m.y < 0.0f)
            set(at(F, -hx, -hy), at(T, -hx, -hy), at(T, hx, hy), at(F, hx, hy), at(F, -hx, hy),
                at(T, hx, -hy));
        else
            set(at(F, -hx - 1, -hy), at(T, hx - 1, -hy), at(T, hx - 1, hy), at(F, -hx - 1, hy),
                at(F, -hx - 1, -hy), at(T, hx - 1, hy));
    } else {
        if (m.y < 0.0f)
            set(at(T, hx, -hy), at(F, hx, -hy), at(F, -hx, hy), at(T, -hx, hy), at(T, -hx, -hy),
                at(F, hx, hy));
        else if (m.y > 0.0f)
            set(at(T, -hx, -hy), at(F, -hx, -hy), at(F, hx, hy), at(T, hx, hy), at(T, -hx, hy),
                at(F, hx, -hy));
        else
            set(at(T, -hx - 1, -hy), at(F, hx - 1, -hy), at(F, hx - 1, hy), at(T, -hx - 1, hy),
                at(T, -hx - 1, -hy), at(F, hx - 1, hy));
    }
    return true;
}

bool KTFastFindGrid::Sweep(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
                           const QFGeoPoint2D& halfExtents, bool withMobiles)
{
    // Without movement the answer is true and no wall is looked at, so the place itself has to be
    // tested separately.
    if (from == to) return true;
    QFGeoSegment2D R, Q;
    QFGeoBoundingBox2D search;
    if (!SweepShape(from, to, halfExtents, R, Q, search)) return true;
    m_scratchLines.Clear();
    GatherLinesInRect(m_scratchLines, floor, search, kWalls);
    if (withMobiles) CollectMobileLinesInRect(m_scratchLines, floor, search);
    if (m_scratchLines.IsEmpty()) return true;
    for (KTGridLine* line : m_scratchLines) {
        if (line->segment.Crosses(R) || line->segment.Crosses(Q)) return false;
    }
    // A wall lying between R and Q crosses neither, so its first point is tested against all four
    // sides of the loop. Points exactly on a side do not count.
    for (KTGridLine* line : m_scratchLines) {
        const QFGeoPoint2D& P = line->P1();
        if (Cross(R.end - R.start, P - R.start) > 0.0f && Cross(Q.end - Q.start, P - Q.start) > 0.0f &&
            Cross(Q.start - R.end, P - R.end) > 0.0f && Cross(R.start - Q.end, P - Q.end) > 0.0f) {
            return false;
        }
    }
    return true;
}

bool KTFastFindGrid::SweepArea(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
                               const QFGeoPoint2D& halfExtents)
{
    return Sweep(from, to, floor, halfExtents, false);
}

bool KTFastFindGrid::SweepAreaEx(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
                                 const QFGeoPoint2D& halfExtents)
{
    return Sweep(from, to, floor, halfExtents, true);
}

bool KTFastFindGrid::IsAreaFreeAt(const QFGeoPoint2D& from, const QFGeoPoint2D& to, uint16_t floor,
                                  const QFGeoBoundingBox2D& shape)
{
    // The sweep leaves out part of the rectangle at a slanted move's end, so the destination is
    // tested whole first.
    if (!IsAreaFree(shape.Offset(QFGeoVector2D(to.x, to.y)), floor)) return false;
    // Passing shape.max as the half extents requires a shape centred on the origin, such as (-10,
    // -6) to (10, 6).
    return SweepArea(from, to, floor, shape.max);
}

bool KTFastFindGrid::IsSegmentFree(const QFGeoPoint2D& a, const QFGeoPoint2D& b, uint16_t floor)
{
    QFGeoBoundingBox2D search;
    search.Extend(a);
    search.Extend(b);
    m_scratchLines.Clear();
    GatherLinesInRect(m_scratchLines, floor, search, kWalls);
    const QFGeoSegment2D segment(a, b);
    for (KTGridLine* line : m_scratchLines) {
        // The search box also brings in walls that merely pass near a slanted segment, hence the
        // exact crossing test.
        if (line->segment.Crosses(segment)) return false;
    }
    return true;
}

bool KTFastFindGrid::IsInsideGrid(const QFGeoPoint2D& point) const
{
    // Truncation goes towards zero, so x = -0.4 counts as inside and x = -1 does not; the upper
    // limits are exclusive.
    const float x = std::trunc(point.x), y = std::trunc(point.y);
    return x >= 0.0f && x < static_cast<float>(m_columns * CellSize) && y >= 0.0f &&
           y < static_cast<float>(m_rows * CellSize);
}

bool KTFastFindGrid::FitPlayerFootprintAt(KTMapPosition& position)
{
    if (!position.sector) return false;
    KTLevelWorld* world = KTLevelWorld::Current();
    QFGeoBoundingBox2D footprint;
    if (!world || !world->FirstPlayerFootprint(footprint)) return false;
    QFGeoBoundingBox2D area = footprint.Offset(QFGeoVector2D(position.x, position.y));
    if (!ClampAreaIntoLevel(area, position.layer)) return false;
    // The position is written only after success and keeps its layer and sector. Taking the centre
    // back as the position assumes a footprint centred on the origin.
    const QFGeoPoint2D centre = area.Center();
    position.x = centre.x;
    position.y = centre.y;
    return true;
}

bool KTFastFindGrid::FindPlaceNearObject(const KTLevelElement& object, KTMapPosition& position)
{
    position = object.MapPosition();
    if (position.sector) return FitPlayerFootprintAt(position);
    // Starts as a copy, so the reference holds the object's own position wherever the call below
    // leaves it unchanged.
    KTMapPosition reference = position;
    object.KeptMapPosition(reference);
    KTLevelWorld* world = KTLevelWorld::Current();
    QFGeoBoundingBox2D footprint;
    if (!world || !world->FirstPlayerFootprint(footprint)) {
        position = reference;
        return true;
    }
    QFGeoBoundingBox2D area = footprint.Offset(QFGeoVector2D(position.x, position.y));
    // Pushing starts from the object's position but favours the reference's side of each wall. If
    // no free place is found, the reference itself is used, so this branch always returns true.
    if (PushAreaFreeEx(area, reference, reference.layer)) {
        const QFGeoPoint2D centre = area.Center();
        position = KTMapPosition(centre.x, centre.y, reference.layer, reference.sector);
    } else {
        position = reference;
    }
    return true;
}
