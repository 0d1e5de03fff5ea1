// One path search over the corner graph of one area: seeded from the start, A* to the first
// corner from which the goal is reachable, rebuilt backwards through the corners' quadrants,
// then smoothed. All geometry is in f32.

#include <algorithm>
#include <cmath>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/navigation/KTPathFinder.h"

namespace {

constexpr float kNoCost = 1e10f;
constexpr float kNoTotal = 2e10f;
constexpr float kSeedMargin = 400.0f;
constexpr float kSmoothShrink = 0.00005f;
constexpr uint8_t kQuadrants[4] = {1, 2, 4, 8};

float Cross(float ax, float ay, float bx, float by) { return ax * by - ay * bx; }

// A cell coordinate: truncated toward zero, then divided by the cell size with the sign kept
// (an arithmetic shift). Values beyond any grid come back as such, never as overflow.
int64_t CellCoordinate(float v)
{
    if (!(v > -1e9f)) return -1;
    if (!(v < 1e9f)) return int64_t{1} << 40;
    return static_cast<int64_t>(static_cast<int32_t>(v)) >> 6;
}

bool IsDiagonal(uint8_t m) { return m == 5 || m == 10; }

// std::fmin and std::fmax as the sweep uses them (a NaN gives the other value), inlined: they
// are called for every row a sweep crosses.
float Min(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : (b < a ? b : a)); }
float Max(float a, float b) { return std::isnan(a) ? b : (std::isnan(b) ? a : (a < b ? b : a)); }

// The sweep's two side segments with what every test against them reuses. The tests are
// QFGeoSegment2D::Crosses and QFGeoBoundingBox2D::IntersectsSegment written out with the same
// arithmetic (the build contracts no float expressions), so they give the same answers at the
// cost of a few compares: a sweep runs them for every line and cell it meets, and a goal that
// is unreachable is swept from every corner of its area.
struct SweepSide {
    float x0, y0, x1, y1;      // the ends
    float bx0, by0, bx1, by1;  // their box, as Extend builds it
    float dx, dy;

    explicit SweepSide(const QFGeoSegment2D& s)
        : x0(s.start.x),
          y0(s.start.y),
          x1(s.end.x),
          y1(s.end.y),
          bx0(x0),
          by0(y0),
          bx1(x0),
          by1(y0),
          dx(x1 - x0),
          dy(y1 - y0)
    {
        if (bx0 > x1) bx0 = x1;
        if (x1 > bx1) bx1 = x1;
        if (by0 > y1) by0 = y1;
        if (y1 > by1) by1 = y1;
    }

    static bool Apart(float p, float q) { return (p > 0 && q > 0) || (p < 0 && q < 0); }

    // line.Crosses(side): the line's box against the side's, then the ends' sides both ways.
    bool CrossedBy(const QFGeoSegment2D& line) const
    {
        const float ax = line.start.x, ay = line.start.y, ex = line.end.x, ey = line.end.y;
        float lx0 = ax, lx1 = ax, ly0 = ay, ly1 = ay;
        if (lx0 > ex) lx0 = ex;
        if (ex > lx1) lx1 = ex;
        if (ly0 > ey) ly0 = ey;
        if (ey > ly1) ly1 = ey;
        if ((bx0 < lx0 && bx1 < lx0) || (bx0 > lx1 && bx1 > lx1) || (by0 < ly0 && by1 < ly0) ||
            (by0 > ly1 && by1 > ly1))
            return false;
        const float lx = ex - ax, ly = ey - ay;
        if (Apart(lx * (y0 - ay) - ly * (x0 - ax), lx * (y1 - ay) - ly * (x1 - ax))) return false;
        return !Apart(dx * (ay - y0) - dy * (ax - x0), dx * (ey - y0) - dy * (ex - x0));
    }

    // square.IntersectsSegment(side) for the valid square (mx0, my0) - (mx1, my1).
    bool Meets(float mx0, float my0, float mx1, float my1) const
    {
        if ((x0 < mx0 && x1 < mx0) || (x0 > mx1 && x1 > mx1) || (y0 < my0 && y1 < my0) ||
            (y0 > my1 && y1 > my1))
            return false;
        if ((mx0 <= x0 && x0 <= mx1 && my0 <= y0 && y0 <= my1) ||
            (mx0 <= x1 && x1 <= mx1 && my0 <= y1 && y1 <= my1))
            return true;
        if ((x0 == x1 && (x0 < mx0 || x0 > mx1)) || (y0 == y1 && (y0 < my0 || y0 > my1))) return false;
        auto side = [this](float x, float y) { return dx * (y - y0) - dy * (x - x0); };
        const float first = side(mx0, my0);
        if (first == 0) return true;
        const float others[] = {side(mx1, my0), side(mx1, my1), side(mx0, my1)};
        for (float o : others) {
            if (first > 0 ? o <= 0 : o >= 0) return true;
        }
        return false;
    }
};
}  // namespace

uint8_t KTPathFinder::NextQuadrant(uint8_t q, bool clockwise)
{
    switch (q) {
        case 1:
            return clockwise ? 2 : 8;
        case 2:
            return clockwise ? 4 : 1;
        case 4:
            return clockwise ? 8 : 2;
        case 8:
            return clockwise ? 1 : 4;
        default:
            return 0;
    }
}

uint8_t KTPathFinder::CountBits(uint8_t m)
{
    if (m >= 16) return 0;
    return static_cast<uint8_t>((m & 1) + ((m >> 1) & 1) + ((m >> 2) & 1) + ((m >> 3) & 1));
}

QFGeoPoint2D KTPathFinder::GetCornerApproachPoint(const KTPathCorner& c, uint8_t q, const QFGeoVector2D& h)
{
    switch (q) {
        case 1:
            return QFGeoPoint2D(c.point.x - h.x, c.point.y - h.y);
        case 2:
            return QFGeoPoint2D(c.point.x + h.x, c.point.y - h.y);
        case 4:
            return QFGeoPoint2D(c.point.x + h.x, c.point.y + h.y);
        case 8:
            return QFGeoPoint2D(c.point.x - h.x, c.point.y + h.y);
        default:
            return c.point;
    }
}

float KTPathFinder::Distance(const KTPathCorner& c, const QFGeoPoint2D& p)
{
    const float dx = c.point.x - p.x, dy = c.point.y - p.y;
    return std::sqrt(dx * dx + dy * dy);
}

namespace {
// Either form of the turn test at the approach point a of quadrant q.
inline bool TurnsAt(const QFGeoPoint2D& p, const QFGeoPoint2D& a, uint8_t q)
{
    const float vx = p.x - a.x, vy = p.y - a.y;
    switch (q) {
        case 1:
            return (vy > 0 && vx <= 0) || (vy <= 0 && vx > 0);
        case 2:
            return (vx < 0 && vy <= 0) || (vx >= 0 && vy > 0);
        case 4:
            return (vy < 0 && vx >= 0) || (vy >= 0 && vx < 0);
        case 8:
            return (vx > 0 && vy >= 0) || (vx <= 0 && vy < 0);
        default:
            return false;
    }
}
}  // namespace

bool KTPathFinder::CanTurnAtCorner(const QFGeoPoint2D& p, const KTPathCorner& c, uint8_t q,
                                   const QFGeoVector2D& extents, bool incoming)
{
    const QFGeoPoint2D a = GetCornerApproachPoint(c, q, extents);
    const float vx = p.x - a.x, vy = p.y - a.y;
    switch (q) {
        case 1:
            return incoming ? (vy > 0 && vx <= 0) : (vy <= 0 && vx > 0);
        case 2:
            return incoming ? (vx < 0 && vy <= 0) : (vx >= 0 && vy > 0);
        case 4:
            return incoming ? (vy < 0 && vx >= 0) : (vy >= 0 && vx < 0);
        case 8:
            return incoming ? (vx > 0 && vy >= 0) : (vx <= 0 && vy < 0);
        default:
            return false;
    }
}

bool KTPathFinder::IsCornerVisible(const QFGeoPoint2D& p, const KTPathCorner& c) const
{
    const float hx = m_halfExtents.x, hy = m_halfExtents.y;
    const float corners[4][2] = {
        {p.x - hx, p.y - hy}, {p.x + hx, p.y - hy}, {p.x + hx, p.y + hy}, {p.x - hx, p.y + hy}};
    for (const auto& b : corners) {
        const float vx = b[0] - c.point.x, vy = b[1] - c.point.y;
        if (Cross(c.sideA.x, c.sideA.y, vx, vy) > 0.0f || Cross(c.sideB.x, c.sideB.y, vx, vy) > 0.0f)
            return true;
    }
    return false;
}

bool KTPathFinder::Prepare(int16_t layer, uint16_t area, int16_t sizeClass)
{
    m_currentArea = nullptr;
    if (layer < 0 || static_cast<size_t>(layer) >= m_activeCorners.size()) return false;
    if (area >= m_activeCorners[layer].size() || !m_activeAreas) return false;
    if (sizeClass < 0 || static_cast<size_t>(sizeClass) >= m_sizeClassExtents.size()) return false;
    m_currentLayer = static_cast<uint16_t>(layer);
    m_currentAreaIndex = area;
    for (SweepHint& hint : m_sweepHints) hint.valid = false;
    m_currentArea = (*m_activeAreas)[layer][area].get();
    m_currentSizeClass = static_cast<uint16_t>(sizeClass);
    m_halfExtents = m_sizeClassExtents[sizeClass];
    return true;
}

void KTPathFinder::CollectLines(uint32_t column, uint32_t row)
{
    m_grid.CollectLinesInCell(m_lines, m_grid.CellIndex(m_currentLayer, row, column), KTLineKind::Obstacle);
}

bool KTPathFinder::IsGoalFree(const QFGeoPoint2D& goal)
{
    const float ex = m_halfExtents.x - 1.0f, ey = m_halfExtents.y - 1.0f;
    const QFGeoBoundingBox2D box(goal.x - ex, goal.y - ey, goal.x + ex, goal.y + ey);
    const int64_t c0 = CellCoordinate(box.min.x), r0 = CellCoordinate(box.min.y);
    const int64_t c1 = CellCoordinate(box.max.x), r1 = CellCoordinate(box.max.y);
    if (c0 < 0 || r0 < 0 || c1 >= m_grid.Columns() || r1 >= m_grid.Rows()) return false;
    m_lines.Clear();
    for (int64_t r = r0; r <= r1; ++r) {
        for (int64_t c = c0; c <= c1; ++c) CollectLines(static_cast<uint32_t>(c), static_cast<uint32_t>(r));
    }
    for (KTGridLine* line : m_lines) {
        if (box.IntersectsSegment(line->segment)) return false;
    }
    return true;
}

bool KTPathFinder::StaysInSector(const QFGeoPoint2D& a, const QFGeoPoint2D& b) const
{
    if (!m_currentArea) return false;
    const QFGeoSegment2D move(a, b);
    for (uint32_t i = 0; i < m_currentArea->outline.Count(); ++i) {
        if (move.Crosses(m_currentArea->outline.At(i))) return false;
    }
    return true;
}

bool KTPathFinder::IsSweepFree(const QFGeoPoint2D& from, const QFGeoPoint2D& to)
{
    QFGeoSegment2D s1, s2;
    QFGeoBoundingBox2D d;
    if (!KTFastFindGrid::SweepShape(from, to, m_halfExtents, s1, s2, d)) return true;
    if (m_grid.Columns() == 0 || m_grid.Rows() == 0) return true;
    // Cells beyond the grid hold no lines: the range is clamped to it.
    auto clamp = [](int64_t v, uint32_t count) {
        return static_cast<uint32_t>(v < 0 ? 0 : (v >= count ? count - 1 : v));
    };
    auto cellOf = [](float v) {
        if (!(v > -1e9f)) return int64_t{-1};
        if (!(v < 1e9f)) return int64_t{1} << 40;
        return static_cast<int64_t>(v / 64.0f);
    };
    const uint32_t c0 = clamp(cellOf(d.min.x), m_grid.Columns()),
                   c1 = clamp(cellOf(d.max.x), m_grid.Columns());
    const uint32_t r0 = clamp(cellOf(d.min.y), m_grid.Rows()), r1 = clamp(cellOf(d.max.y), m_grid.Rows());
    // Per row, only the columns near where S1 and S2 cross the row are tried against the
    // cells' squares; a line blocks the move as soon as it is met. The cells' lists are read in
    // place: a line in several cells is only tested again, with the same answer. Rows and columns are
    // walked from the start's side: a blocked move is most often blocked near where it starts
    // (a goal among obstacles is tested from every corner), and the answer does not depend on
    // the order.
    const SweepSide side1(s1), side2(s2);
    // Moves of one heading are mostly stopped by the same lines: each keeps its own hint.
    const float hx = to.x - from.x, hy = to.y - from.y;
    SweepHint& hint = m_sweepHints[(hx > 0 ? 2 : (hx < 0 ? 0 : 1)) * 3 + (hy > 0 ? 2 : (hy < 0 ? 0 : 1))];
    auto blocks = [&](const KTGridLine& line) {
        if (side1.CrossedBy(line.segment) || side2.CrossedBy(line.segment)) return true;
        const QFGeoPoint2D& p = line.P1();
        return Cross(s1.end.x - s1.start.x, s1.end.y - s1.start.y, p.x - s1.start.x, p.y - s1.start.y) >
                   0.0f &&
               Cross(s2.end.x - s2.start.x, s2.end.y - s2.start.y, p.x - s2.start.x, p.y - s2.start.y) >
                   0.0f &&
               Cross(s2.start.x - s1.end.x, s2.start.y - s1.end.y, p.x - s1.end.x, p.y - s1.end.y) > 0.0f &&
               Cross(s1.start.x - s2.end.x, s1.start.y - s2.end.y, p.x - s2.end.x, p.y - s2.end.y) > 0.0f;
    };
    // The columns a segment may touch within rows y0 to y1, one more on each side for rounding.
    auto columns = [](const QFGeoSegment2D& s, float y0, float y1, int64_t& lo, int64_t& hi) {
        float t0 = 0.0f, t1 = 1.0f;
        const float dy = s.end.y - s.start.y;
        if (dy == 0.0f) {
            if (s.start.y < y0 || s.start.y > y1) return false;
        } else {
            float u0 = (y0 - s.start.y) / dy, u1 = (y1 - s.start.y) / dy;
            if (u0 > u1) std::swap(u0, u1);
            t0 = Max(t0, u0);
            t1 = Min(t1, u1);
            if (!(t0 <= t1)) return false;
        }
        const float xa = s.start.x + (s.end.x - s.start.x) * t0, xb = s.start.x + (s.end.x - s.start.x) * t1;
        const float xl = Min(xa, xb), xh = Max(xa, xb);
        if (!(xl > -1e9f) || !(xh < 1e9f)) return false;
        lo = static_cast<int64_t>(std::floor(xl / 64.0f)) - 1;
        hi = static_cast<int64_t>(std::floor(xh / 64.0f)) + 1;
        return true;
    };
    if (r1 < r0) return true;
    // The columns the walk tries in row r, clamped to the sweep's box; false when none.
    auto rowColumns = [&](uint32_t r, int64_t& lo, int64_t& hi) {
        const float y = static_cast<float>(r) * 64.0f;
        int64_t lo1 = 0, hi1 = -1, lo2 = 0, hi2 = -1;
        const bool on1 = columns(s1, y, y + 64.0f, lo1, hi1), on2 = columns(s2, y, y + 64.0f, lo2, hi2);
        if (!on1 && !on2) return false;
        lo = on1 ? lo1 : lo2, hi = on1 ? hi1 : hi2;
        if (on1 && on2) lo = std::min(lo1, lo2), hi = std::max(hi1, hi2);
        lo = std::max<int64_t>(lo, c0);
        hi = std::min<int64_t>(hi, c1);
        return true;
    };
    // The cell's lines, from the first: the walk's tests of one cell.
    auto cellBlocks = [&](const KTCompiledCell& cell, uint32_t r, uint32_t c, uint32_t first) {
        const float x = static_cast<float>(c) * 64.0f, y = static_cast<float>(r) * 64.0f;
        if (!side1.Meets(x, y, x + 64.0f, y + 64.0f) && !side2.Meets(x, y, x + 64.0f, y + 64.0f))
            return false;
        for (uint32_t i = first; i < cell.lines.count; ++i) {
            const KTGridLine& line = *cell.lines.items[i];
            if (line.IsActive() && (line.kind & KTLineKind::Obstacle) == KTLineKind::Obstacle &&
                blocks(line)) {
                hint = {true, r, c, i};
                return true;
            }
        }
        return false;
    };
    // The cell where the last blocked sweep met its line is tried first, from that line on, if
    // the walk tries it too: the sweeps of one search mostly start at its start or its goal, and
    // those from a goal that cannot be reached are all stopped by the same few lines. Any line
    // of a cell the walk tries decides as it does there, so the answer is the walk's.
    if (hint.valid) {
        const uint32_t r = hint.row, c = hint.column;
        int64_t lo = 0, hi = -1;
        if (r >= r0 && r <= r1 && rowColumns(r, lo, hi) && c >= lo && c <= hi) {
            const KTCompiledCell* cell = m_grid.CompiledCell(m_grid.CellIndex(m_currentLayer, r, c));
            if (cell && cellBlocks(*cell, r, c, hint.item)) return false;
        }
    }
    const bool rowsDown = from.y > to.y, columnsDown = from.x > to.x;
    for (uint32_t k = 0; k <= r1 - r0; ++k) {
        const uint32_t r = rowsDown ? r1 - k : r0 + k;
        int64_t lo = 0, hi = -1;
        if (!rowColumns(r, lo, hi)) continue;
        for (int64_t j = 0; j <= hi - lo; ++j) {
            const int64_t c = columnsDown ? hi - j : lo + j;
            const KTCompiledCell* cell =
                m_grid.CompiledCell(m_grid.CellIndex(m_currentLayer, r, static_cast<uint32_t>(c)));
            if (!cell || cell->lines.count == 0) continue;
            if (cellBlocks(*cell, r, static_cast<uint32_t>(c), 0)) return false;
        }
    }
    return true;
}

void KTPathFinder::ResetSearch()
{
    m_resultCorner = nullptr;
    m_heap.clear();
    m_sorted.clear();
    m_order = 0;
    m_bestCost = kNoTotal;
    if (++m_stamp == 0) {
        for (SearchRecord& r : m_records) r.stamp = 0;
        for (KTPathCorner* c : m_cornerTable) c->goalStamp = 0;
        m_stamp = 1;
    }
}

KTPathFinder::SearchRecord& KTPathFinder::Touch(uint32_t number)
{
    SearchRecord& r = m_records[number];
    if (r.stamp != m_stamp) Fresh(r);
    return r;
}

void KTPathFinder::Fresh(SearchRecord& r) const
{
    r.costFromStart = kNoCost;
    r.costToGoal = SearchRecord::NoEstimate;
    r.totalCost = kNoTotal;
    r.stamp = m_stamp;
    r.heapSlot = SearchRecord::NoHeapSlot;
    r.parentEdge = SearchRecord::NoEdge;
}

const KTPathEdge* KTPathFinder::ParentEdge(const KTPathCorner& corner) const
{
    const uint32_t e = m_records.at(corner.number).parentEdge;
    return e == SearchRecord::NoEdge ? nullptr : &m_edges[e];
}

// The heap pops by lowest total cost, the later insertion first among equal ones: the order of
// a list sorted by cost where each corner goes ahead of the entries of equal cost. A corner
// inserted again while it waits takes its place in the heap anew (its cost only falls, its
// insertion is the newest); the entry it leaves behind would come out later, retest the same
// goal and improve nothing. Four children a node: fewer levels to walk at every pop.
namespace {
constexpr uint32_t kHeapArity = 4;
bool Before(float ak, uint32_t ao, float bk, uint32_t bo) { return ak < bk || (ak == bk && ao > bo); }
}  // namespace

void KTPathFinder::SiftUp(size_t i, OpenEntry entry)
{
    while (i > 0) {
        const size_t parent = (i - 1) / kHeapArity;
        const OpenEntry& above = m_heap[parent];
        if (!Before(entry.key, entry.order, above.key, above.order)) break;
        m_heap[i] = above;
        m_records[above.corner].heapSlot = static_cast<uint32_t>(i);
        i = parent;
    }
    m_heap[i] = entry;
    m_records[entry.corner].heapSlot = static_cast<uint32_t>(i);
}

void KTPathFinder::InsertOpen(uint32_t number)
{
    const float key = m_records[number].totalCost;
    if (m_sortedList) {
        size_t i = 0;
        while (i < m_sorted.size() && key > m_records[m_sorted[i]].totalCost) ++i;
        if (i < m_sorted.size() && m_sorted[i] == number) return;
        m_sorted.insert(m_sorted.begin() + static_cast<std::ptrdiff_t>(i), number);
        return;
    }
    const OpenEntry entry{key, ++m_order, number};
    const uint32_t slot = m_records[number].heapSlot;
    if (slot != SearchRecord::NoHeapSlot) {
        SiftUp(slot, entry);
        return;
    }
    m_heap.push_back(entry);
    SiftUp(m_heap.size() - 1, entry);
}

KTPathCorner* KTPathFinder::PopOpen()
{
    if (m_sortedList) {
        const uint32_t first = m_sorted.front();
        m_sorted.erase(m_sorted.begin());
        return m_cornerTable[first];
    }
    KTPathCorner* top = m_cornerTable[m_heap.front().corner];
    m_records[m_heap.front().corner].heapSlot = SearchRecord::NoHeapSlot;
    const OpenEntry last = m_heap.back();
    m_heap.pop_back();
    const size_t n = m_heap.size();
    if (n == 0) return top;
    size_t i = 0;
    for (;;) {
        const size_t first = kHeapArity * i + 1;
        if (first >= n) break;
        const size_t end = std::min(first + kHeapArity, n);
        size_t best = first;
        for (size_t child = first + 1; child < end; ++child) {
            if (Before(m_heap[child].key, m_heap[child].order, m_heap[best].key, m_heap[best].order))
                best = child;
        }
        if (!Before(m_heap[best].key, m_heap[best].order, last.key, last.order)) break;
        m_heap[i] = m_heap[best];
        m_records[m_heap[i].corner].heapSlot = static_cast<uint32_t>(i);
        i = best;
    }
    m_heap[i] = last;
    m_records[last.corner].heapSlot = static_cast<uint32_t>(i);
    return top;
}

void KTPathFinder::SeedOpenList(const QFGeoPoint2D& start, const QFGeoPoint2D& goal)
{
    const QFGeoBoundingBox2D seedBox(
        std::fmin(start.x, goal.x) - kSeedMargin, std::fmin(start.y, goal.y) - kSeedMargin,
        std::fmax(start.x, goal.x) + kSeedMargin, std::fmax(start.y, goal.y) + kSeedMargin);
    const uint16_t sizeClass = m_currentSizeClass;
    for (const SeedEntry& seed : m_seeds[m_currentLayer][m_currentAreaIndex]) {
        const uint8_t m = sizeClass < KTPathCorner::InlineClasses ? seed.freeQuadrants[sizeClass]
                                                                  : seed.corner->FreeQuadrants(sizeClass);
        if (m == 0 || !seedBox.Contains(seed.point)) continue;
        KTPathCorner* c = seed.corner;
        if (!IsCornerVisible(start, *c) || !StaysInSector(start, c->point)) continue;
        uint8_t found = 0;
        for (uint8_t q : kQuadrants) {
            if (!(m & q)) continue;
            if (!CanTurnAtCorner(start, *c, q, m_halfExtents, true) &&
                !CanTurnAtCorner(start, *c, q, m_halfExtents, false))
                continue;
            if (IsSweepFree(start, GetCornerApproachPoint(*c, q, m_halfExtents))) found |= q;
        }
        if (!found) continue;
        SearchRecord& r = Touch(c->number);
        c->startQuadrants = found;
        const float dx = c->point.x - start.x, dy = c->point.y - start.y;
        r.costFromStart = std::sqrt(dx * dx + dy * dy);
        r.costToGoal = Distance(*c, goal);
        r.totalCost = r.costFromStart + r.costToGoal;
        r.parentEdge = SearchRecord::NoEdge;
        InsertOpen(c->number);
    }
}

template <class GoalTest>
KTPathCorner* KTPathFinder::RunLoop(const QFGeoPoint2D& estimateTo, GoalTest goalTest)
{
    uint16_t hitsLeft = m_goalHitsWanted;
    KTPathCorner* result = nullptr;
    const uint16_t sizeClass = m_currentSizeClass;
    const uint32_t classBit = sizeClass < KTPathArc::FastClasses ? 1u << sizeClass : 0u;
    while (!OpenEmpty()) {
        if (m_abortFlag.load(std::memory_order_relaxed)) return nullptr;
        KTPathCorner* n = PopOpen();
        // The corner's arcs and the next corner to pop are fetched while the goal test runs.
        __builtin_prefetch(n->arcs);
        if (n->arcCount > 1) __builtin_prefetch(n->arcs + (n->arcCount - 1));
        if (!m_sortedList && !m_heap.empty()) __builtin_prefetch(m_cornerTable[m_heap.front().corner]);
        const uint8_t m = n->FreeQuadrants(sizeClass);
        uint8_t found = n->goalFound;
        if (n->goalStamp != m_stamp) {
            found = goalTest(*n, m);
            n->goalFound = found;
            n->goalStamp = m_stamp;
        }
        const SearchRecord& nr = m_records[n->number];
        if (found && m_bestCost > nr.totalCost) {
            m_bestCost = nr.totalCost;
            n->goalQuadrants = found;
            result = n;
            if (--hitsLeft == 0) break;
        }
        if (IsDiagonal(m)) continue;
        // A target reached is read and written in the records alone: its corner is read only
        // when it is taken from the open list.
        const float base = nr.costFromStart;
        for (const KTPathArc *arc = n->arcs, *end = arc + n->arcCount; arc != end; ++arc) {
            if (classBit ? !(arc->passableClasses & classBit) : !m_edges[arc->edge].Passable(sizeClass))
                continue;
            const float g = base + arc->cost;
            SearchRecord& r = m_records[arc->target];
            if (r.stamp != m_stamp) Fresh(r);
            if (!(g < r.costFromStart && g < m_bestCost)) continue;
            r.costFromStart = g;
            r.parentEdge = arc->edge;
            if (r.costToGoal == SearchRecord::NoEstimate) {
                const float dx = r.point.x - estimateTo.x, dy = r.point.y - estimateTo.y;
                r.costToGoal = std::sqrt(dx * dx + dy * dy);
            }
            r.totalCost = g + r.costToGoal;
            InsertOpen(arc->target);
        }
    }
    return result;
}

KTPathCorner* KTPathFinder::RunAStar(const QFGeoPoint2D& goal)
{
    // The turn tests first: they are arithmetic, and a corner none of whose quadrants turns
    // toward the goal needs neither a sweep nor the sector's outline. The outline comes last:
    // the answer is all three together, and a goal that cannot be reached is refused by the
    // sweeps at every corner of the area, most often by the same few lines round the goal.
    const QFGeoVector2D h = m_halfExtents;
    return RunLoop(goal, [this, &goal, h](const KTPathCorner& n, uint8_t m) -> uint8_t {
        if (IsDiagonal(m)) return 0;
        uint8_t found = 0;
        for (uint8_t q : kQuadrants) {
            if (!(m & q)) continue;
            const QFGeoPoint2D a = GetCornerApproachPoint(n, q, h);
            if (TurnsAt(goal, a, q) && IsSweepFree(goal, a)) found |= q;
        }
        return found && StaysInSector(goal, n.point) ? found : 0;
    });
}

const KTPathCorner* KTPathFinder::SearchBetweenCorners(uint16_t layer, uint16_t area, uint16_t sizeClass,
                                                       KTPathCorner* from, KTPathCorner* to)
{
    if (!Prepare(static_cast<int16_t>(layer), area, static_cast<int16_t>(sizeClass)) || !from || !to)
        return nullptr;
    ResetSearch();
    SearchRecord& r = Touch(from->number);
    r.costFromStart = 0.0f;
    r.costToGoal = Distance(*from, to->point);
    r.totalCost = r.costToGoal;
    InsertOpen(from->number);
    return RunLoop(to->point, [to](const KTPathCorner& n, uint8_t) -> uint8_t { return &n == to ? 1 : 0; });
}

uint8_t KTPathFinder::PushCornerChain(const KTPathCorner& c, uint8_t arrivals, uint8_t q)
{
    const uint8_t m = c.FreeQuadrants(m_currentSizeClass);
    const uint8_t single = static_cast<uint8_t>(q & arrivals);
    if (CountBits(single) == 1) {
        PushFront(GetCornerApproachPoint(c, single, m_halfExtents));
        return single;
    }
    // Walkers round the corner from each leaving quadrant, clockwise and anticlockwise, through
    // free quadrants to one the path can arrive in. A walker that goes round finds nothing: four
    // steps end every walk.
    uint8_t bestStart = 0, bestFinal = 0;
    bool bestClockwise = true;
    uint32_t bestCount = 5;
    const bool several = CountBits(q) > 1;
    for (uint8_t b : kQuadrants) {
        if (!(q & b)) continue;
        uint8_t walker[2] = {b, b};
        bool alive[2] = {true, true};
        uint32_t count[2] = {0, 0};
        bool done = false;
        for (int step = 0; step < 4 && !done && (alive[0] || alive[1]); ++step) {
            for (int w = 0; w < 2; ++w) {
                if (!alive[w]) continue;
                walker[w] = NextQuadrant(walker[w], w == 0);
                if (!(m & walker[w])) {
                    alive[w] = false;
                } else if (arrivals & walker[w]) {
                    alive[w] = false;
                    done = true;
                    // Alone, the anticlockwise find of a turn replaces the clockwise one; from
                    // several leaving quadrants the shorter way round is taken.
                    if (several ? count[w] < bestCount : true) {
                        bestCount = count[w];
                        bestStart = b;
                        bestFinal = walker[w];
                        bestClockwise = w == 0;
                    }
                } else {
                    ++count[w];
                }
            }
        }
        if (!several) break;
    }
    if (!bestFinal) {
        // No way round: the lowest leaving quadrant stands for the corner.
        const uint8_t lowest = static_cast<uint8_t>(q & -q);
        PushFront(GetCornerApproachPoint(c, lowest, m_halfExtents));
        return lowest;
    }
    for (uint8_t s = bestStart; s != bestFinal; s = NextQuadrant(s, bestClockwise))
        PushFront(GetCornerApproachPoint(c, s, m_halfExtents));
    PushFront(GetCornerApproachPoint(c, bestFinal, m_halfExtents));
    return bestFinal;
}

uint8_t KTPathFinder::AddCornerPoints(const KTPathEdge& e, uint8_t q)
{
    if (q == 0) return 0;
    const KTPathPassage* p = e.passages[m_currentSizeClass];
    if (!p) return 0;
    const uint8_t final = PushCornerChain(*e.target, p->targetQuadrants, q);
    uint8_t owner = 0;
    for (size_t i = 0; i < p->targetQuadrantList.size(); ++i) {
        if (p->targetQuadrantList[i] == final) owner |= p->ownerQuadrantList[i];
    }
    return owner;
}

void KTPathFinder::AddLastCornerPoints(const KTPathCorner& c, uint8_t s, uint8_t q)
{
    if (q == 0) return;
    PushCornerChain(c, s, q);
}

void KTPathFinder::Smooth()
{
    std::vector<QFGeoPoint2D>& points = m_resultPoints;
    if (points.size() <= 3) return;
    QFGeoPoint2D anchor = points[0];
    QFGeoPoint2D middle = points[1];
    for (size_t i = 2; i < points.size(); ++i) {
        const QFGeoPoint2D next = points[i];
        const QFGeoVector2D r((next.x - anchor.x) * kSmoothShrink, (next.y - anchor.y) * kSmoothShrink);
        if (IsSweepFree(anchor + r, next.Minus(r))) {
            points.erase(points.begin() + static_cast<std::ptrdiff_t>(i - 1));
            --i;
        } else {
            anchor = middle;
        }
        middle = next;
    }
}

bool KTPathFinder::Search(int16_t layer, int16_t sectorId, int16_t sizeClass, const QFGeoPoint2D& start,
                          const QFGeoPoint2D& goal, bool startMoved)
{
    m_resultPoints.clear();
    m_resultCorner = nullptr;
    const uint16_t area = ConvertSector(static_cast<uint16_t>(sectorId));
    if (area == NoArea || !Prepare(layer, area, sizeClass)) return false;
    // The lines' active bytes and the cell tables hold still while the pass runs.
    KTGridReadScope scope(m_grid.Readers());
    ResetSearch();
    if (!IsGoalFree(goal)) return false;
    if (startMoved && StaysInSector(start, goal) && IsSweepFree(start, goal)) {
        m_resultPoints.push_back(goal);
        return true;
    }
    SeedOpenList(start, goal);
    m_resultCorner = RunAStar(goal);
    if (!m_resultCorner) return false;

    // Built backwards from the goal, then turned round.
    m_reversed.clear();
    PushFront(goal);
    uint8_t q = m_resultCorner->goalQuadrants;
    const KTPathCorner* u = m_resultCorner;
    while (const KTPathEdge* e = ParentEdge(*u)) {
        q = AddCornerPoints(*e, q);
        u = e->owner;
    }
    AddLastCornerPoints(*u, u->startQuadrants, q);
    PushFront(start);
    m_resultPoints.assign(m_reversed.rbegin(), m_reversed.rend());
    Smooth();
    return true;
}
