// The grid's collectors: a coarse pass over the cells a box or segment covers, then for most a
// precise pass over what this call appended.

#include "QFLibNG/QFErrorReporter.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelMobile.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTMapPoint.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSightObstacle.h"

namespace {

// All bits of mask must be set: mask 6 accepts kind 7 and refuses kind 4, and mask 0 accepts any
// active object. The two overloads below must stand before CollectFrom, whose call finds the
// versions of Passes declared above it; for their types a plain function is preferred to the
// template.
template <class T>
bool Passes(const T* object, uint32_t mask)
{
    return object->active && (object->kind & mask) == mask;
}
bool Passes(const KTGridLine* line, uint32_t mask) { return line->IsActive() && (line->kind & mask) == mask; }
// Sight obstacles carry the bits that mask selects by in flags, not in kind.
bool Passes(const KTSightObstacle* obstacle, uint32_t mask)
{
    return obstacle->active && (obstacle->flags & mask) == mask;
}

template <class T>
void CollectFrom(const KTCompiledList<T>& from, KTGridList<T>& to, uint32_t mask)
{
    for (uint32_t i = 0; i < from.count; ++i) {
        T* object = from.items[i];
        // An object reaching over several cells can be listed in each of them, so a walk over a
        // box may meet it repeatedly. AppendUnique keeps it once, also against what the caller's
        // list already held.
        if (Passes(object, mask)) to.AppendUnique(object);
    }
}

// The mobile elements of the running mission on a floor.
template <class Visit>
void ForMobilesOn(uint16_t floor, Visit visit)
{
    // Mobile elements are read from the world at each call, as their place and floor can change.
    // Without a current world there are none to visit.
    KTLevelWorld* world = KTLevelWorld::Current();
    const uint32_t n = world ? world->MobileCount() : 0;
    for (uint32_t i = 0; i < n; ++i) {
        KTLevelMobile* mobile = world->Mobile(i);
        if (mobile && mobile->Floor() == floor) visit(*mobile);
    }
}

// A mobile element's sight obstacles whose box the segment meets, when its own box does.
void AppendMobileObstaclesAlong(KTLevelMobile& mobile, const QFGeoSegment2D& segment,
                                KTGridList<KTSightObstacle>& list)
{
    // The element's own box is tested first to spare the look at its obstacles. Neither an
    // obstacle's active state nor its flags are asked here; the callers decide by flags & 3
    // whether mobile elements take part at all.
    if (!mobile.Bounds().IntersectsSegment(segment)) return;
    for (uint32_t i = 0; i < mobile.SightObstacleCount(); ++i) {
        KTSightObstacle* o = mobile.SightObstacle(i);
        if (o && o->mapBox.IntersectsSegment(segment)) list.AppendUnique(o);
    }
}

// Of the list from first on, the obstacles whose box the segment meets.
void KeepAlong(KTGridList<KTSightObstacle>& list, uint32_t first, const QFGeoSegment2D& segment)
{
    // KeepFrom leaves the entries before first alone, so what the caller had gathered earlier
    // survives the filter.
    list.KeepFrom(first, [&segment](KTSightObstacle* o) { return o->mapBox.IntersectsSegment(segment); });
}

bool BoxContainsSegment(const QFGeoBoundingBox2D& box, const QFGeoSegment2D& segment)
{
    // A box is convex, so with both ends inside the whole segment is.
    return box.Contains(segment.start) && box.Contains(segment.end);
}

}  // namespace

// Calls visit on each cell of the inclusive range of columns and rows, row by row, whether or not
// the cell holds anything. An object in such a cell may still lie outside the box, so callers that
// need precision filter afterwards.
template <class Visit>
void KTFastFindGrid::ForCellsOfBox(uint16_t floor, const QFGeoBoundingBox2D& box, Visit visit) const
{
    // Floor m_floorCount itself is accepted: the layers of cells run from 0 up to and including
    // it.
    if (!m_compiledCells || floor > m_floorCount || !box.IsValid()) return;
    const CellRange r = RangeOf(box.min.x, box.min.y, box.max.x, box.max.y);
    if (r.c1 < r.c0 || r.r1 < r.r0) return;  // a box with its corners the wrong way round
    // The test above has to come first, because the subtraction is unsigned: columns 5 to 3 would
    // give 3 - 5 + 1, which wraps to 4294967295.
    const uint32_t width = r.c1 - r.c0 + 1;
    uint32_t index = CellIndex(floor, r.r0, r.c0);
    for (uint32_t row = r.r0; row <= r.r1; ++row) {
        for (uint32_t i = 0; i < width; ++i) visit(m_compiledCells[index + i]);
        // The cells of a row lie side by side and the next row follows m_columns further on. With
        // 40 columns and a box over columns 3 to 5, the indices are i to i + 2, then i + 40 to i +
        // 42.
        index += m_columns;
    }
}

// Visits the cells of the range whose bit is set in held, which has one bit per cell, m_rowWords
// words per row and m_rows rows per floor. Neither the floor nor the compiled state is tested, so
// callers must have settled both. The order is by row, then by rising column.
template <class Visit>
void KTFastFindGrid::ForHeldCells(uint16_t floor, const CellRange& r, const std::vector<uint64_t>& held,
                                  Visit visit) const
{
    // The bits of the columns c0 to c1 in the first and the last word of a row, the same for
    // every row.
    const uint32_t w0 = r.c0 / 64, w1 = r.c1 / 64;
    // For columns 70 to 75 both words are word 1: firstBits clears bits 0 to 5, lastBits keeps
    // bits 0 to 11, and together they leave bits 6 to 11. The shifts stay between 0 and 63, since
    // shifting a 64-bit value by 64 is undefined.
    const uint64_t firstBits = ~uint64_t{0} << (r.c0 % 64), lastBits = ~uint64_t{0} >> (63 - r.c1 % 64);
    const size_t rowWords = m_rowWords;
    const uint64_t* words = held.data() + (static_cast<size_t>(floor) * m_rows + r.r0) * rowWords;
    for (uint32_t row = r.r0; row <= r.r1; ++row, words += rowWords) {
        for (uint32_t w = w0; w <= w1; ++w) {
            uint64_t bits = words[w];
            if (w == w0) bits &= firstBits;
            if (w == w1) bits &= lastBits;
            // The builtin gives the place of the lowest set bit, and bits & (bits - 1) then drops
            // that bit: 20 yields places 2 and 4. The loop must end at zero, for which the builtin
            // has no defined result.
            for (; bits; bits &= bits - 1) visit(w * 64 + static_cast<uint32_t>(__builtin_ctzll(bits)), row);
        }
    }
}

// Takes the cells of the segment's bounding box, drops those without a bit in held, then those the
// segment does not touch; a diagonal across 10 by 10 cells thus collects from a small part of the
// 100. A cell with objects but no bit in held would go unseen, so held must match the compiled
// cells.
template <class Collect>
void KTFastFindGrid::ForCellsOfSegment(uint16_t floor, const QFGeoSegment2D& segment,
                                       const std::vector<uint64_t>& held, Collect collect) const
{
    if (!m_compiledCells || floor > m_floorCount) return;
    QFGeoBoundingBox2D box;
    box.Extend(segment.start);
    box.Extend(segment.end);
    ForHeldCells(floor, RangeOf(box.min.x, box.min.y, box.max.x, box.max.y), held,
                 [&](uint32_t col, uint32_t row) {
                     if (CellBox(col, row).IntersectsSegment(segment))
                         collect(m_compiledCells[CellIndex(floor, row, col)]);
                 });
}

// Selects by active state and kind alone; whether a sector really contains the point is left to
// the caller, as in CollectSectorsAt and GetMaterialAt.
void KTFastFindGrid::CollectInCell(KTGridList<KTSector>& list, uint32_t cell, uint32_t mask) const
{
    const KTCompiledCell* c = CompiledCell(cell);
    if (!c) return;
    for (uint32_t i = 0; i < c->sectors.count; ++i) {
        KTSector* s = c->sectors.items[i];
        if (s->active && (s->kind & mask) == mask) list.AppendUnique(s);
    }
}

void KTFastFindGrid::CollectSectorsAt(KTGridList<KTSector>& list, int16_t floor, const QFGeoPoint2D& point,
                                      uint32_t mask) const
{
    if (floor < 0 || floor > m_floorCount || !IsCompiled()) return;
    // Written as a negated test so that a NaN coordinate, for which the comparisons are false, is
    // turned away too. The far sides are excluded, as x at m_columns * CellSize would fall one
    // column past the last.
    if (!(point.x >= 0.0f && point.x < static_cast<float>(m_columns * CellSize) && point.y >= 0.0f &&
          point.y < static_cast<float>(m_rows * CellSize))) {
        return;
    }
    const uint32_t first = list.Count();
    CollectInCell(
        list, CellIndex(static_cast<uint16_t>(floor), CellOf(point.y, m_rows), CellOf(point.x, m_columns)),
        mask);
    // Sharing a cell only means being near; the outline decides. A sector that the caller's list
    // already held is neither added again nor tested.
    list.KeepFrom(first, [&point](KTSector* s) { return s->outline.ContainsPoint(point); });
}

// This and the three collectors after it go by cell and mask alone, with no test of place, and add
// nothing where CompiledCell gives null.
void KTFastFindGrid::CollectPointsInCell(KTGridList<KTMapPoint>& list, uint32_t cell, uint32_t mask) const
{
    if (const KTCompiledCell* c = CompiledCell(cell)) CollectFrom(c->points, list, mask);
}

void KTFastFindGrid::CollectLinesInCell(KTGridList<KTGridLine>& list, uint32_t cell, uint32_t mask) const
{
    if (const KTCompiledCell* c = CompiledCell(cell)) CollectFrom(c->lines, list, mask);
}

void KTFastFindGrid::CollectMasksInCell(KTGridList<CKTMask>& list, uint32_t cell, uint32_t mask) const
{
    if (const KTCompiledCell* c = CompiledCell(cell)) CollectFrom(c->masks, list, mask);
}

void KTFastFindGrid::CollectSightObstaclesInCell(KTGridList<KTSightObstacle>& list, uint32_t cell,
                                                 uint32_t mask) const
{
    if (const KTCompiledCell* c = CompiledCell(cell)) CollectFrom(c->obstacles, list, mask);
}

// Coarse pass only: a sector of a covered cell is taken even when its outline lies clear of the
// box.
void KTFastFindGrid::CollectInRect(KTGridList<KTSector>& list, uint16_t floor, const QFGeoBoundingBox2D& box,
                                   uint32_t mask) const
{
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.sectors, list, mask); });
}

// The two lists follow different rules. Points come from the covered cells and may lie outside the
// box; lines come from mobile elements, are asked for by bit 2 of mask, and lie wholly inside it.
void KTFastFindGrid::GatherPointsInRect(KTGridList<KTMapPoint>& points, KTGridList<KTGridLine>& lines,
                                        uint16_t floor, const QFGeoBoundingBox2D& box, uint32_t mask) const
{
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.points, points, mask); });
    if (mask & 2) CollectElementPartsInRect(lines, floor, box);
}

// A line needs both ends in the box, whereas CollectMobileLinesInRect also takes one that merely
// crosses it.
void KTFastFindGrid::CollectElementPartsInRect(KTGridList<KTGridLine>& lines, uint16_t floor,
                                               const QFGeoBoundingBox2D& box) const
{
    ForMobilesOn(floor, [&](KTLevelMobile& mobile) {
        if (!mobile.Bounds().Intersects(box)) return;
        for (uint32_t i = 0; i < mobile.ObstacleLineCount(); ++i) {
            KTGridLine* line = mobile.ObstacleLine(i);
            if (line && BoxContainsSegment(box, line->segment)) lines.AppendUnique(line);
        }
    });
}

// m_staticPoints and m_staticPointFloors run in step, entry i of the second being the floor of
// entry i of the first, so they must change together. The list receives pointers into
// m_staticPoints, which hold only while its storage stays put.
bool KTFastFindGrid::GatherRepulsivePoints(KTGridList<KTRepulsivePoint>& list, uint16_t floor,
                                           const QFGeoBoundingBox2D& box, uint32_t elementKind)
{
    for (size_t i = 0; i < m_staticPoints.size(); ++i) {
        KTRepulsivePoint& point = m_staticPoints[i];
        if (m_staticPointFloors[i] != floor) continue;
        // Kinds are compared whole, not bit by bit, so a kind other than 12, 20 or 4 gathers
        // nothing. The answer is true in that case as well: what was found shows in the list
        // alone.
        const bool acts = (elementKind == 12 && point.actsOnPCs) ||
                          (elementKind == 20 && point.actsOnSoldiers) ||
                          (elementKind == 4 && point.actsOnCivilians);
        if (acts && box.Contains(point)) list.Append(&point);
    }
    return true;
}

void KTFastFindGrid::GatherLinesInRect(KTGridList<KTGridLine>& list, uint16_t floor,
                                       const QFGeoBoundingBox2D& box, uint32_t mask) const
{
    const uint32_t first = list.Count();
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.lines, list, mask); });
    list.KeepFrom(first, [&box](KTGridLine* line) { return box.IntersectsSegment(line->segment); });
}

// Cells without lines are left out by m_cellsWithLines. The final filter asks for a real crossing
// with the segment, not just a shared cell.
void KTFastFindGrid::GatherLinesAlongSegment(KTGridList<KTGridLine>& list, uint16_t floor,
                                             const QFGeoSegment2D& segment, uint32_t mask) const
{
    const uint32_t first = list.Count();
    ForCellsOfSegment(floor, segment, m_cellsWithLines,
                      [&](const KTCompiledCell& c) { CollectFrom(c.lines, list, mask); });
    list.KeepFrom(first, [&segment](KTGridLine* line) { return line->segment.Crosses(segment); });
}

// The first test uses ZoneBounds, where the other collectors of mobile elements use Bounds. Lines
// are taken whether active or not.
void KTFastFindGrid::CollectMobileLinesInRect(KTGridList<KTGridLine>& list, uint16_t floor,
                                              const QFGeoBoundingBox2D& box) const
{
    ForMobilesOn(floor, [&](KTLevelMobile& mobile) {
        if (!mobile.ZoneBounds().Intersects(box)) return;
        for (uint32_t i = 0; i < mobile.ObstacleLineCount(); ++i) {
            KTGridLine* line = mobile.ObstacleLine(i);
            if (line && box.IntersectsSegment(line->segment)) list.AppendUnique(line);
        }
    });
}

// An element is added once if at least one of its lines meets the box or one of its points lies in
// it, and the answer tells whether there was such an element. Plain Append is used, so gathering
// twice into the same lists can repeat entries.
bool KTFastFindGrid::GatherCompoundObjectsInRect(KTGridList<KTLevelMobile>& elements,
                                                 KTGridList<KTMapPoint>& points,
                                                 KTGridList<KTGridLine>& lines, uint16_t floor,
                                                 const QFGeoBoundingBox2D& box) const
{
    bool any = false;
    ForMobilesOn(floor, [&](KTLevelMobile& mobile) {
        if (!mobile.Bounds().Intersects(box)) return;
        bool taken = false;
        for (uint32_t i = 0; i < mobile.ObstacleLineCount(); ++i) {
            KTGridLine* line = mobile.ObstacleLine(i);
            if (line && box.IntersectsSegment(line->segment)) {
                lines.Append(line);
                taken = true;
            }
        }
        for (uint32_t i = 0; i < mobile.ObstaclePointCount(); ++i) {
            KTMapPoint* point = mobile.ObstaclePoint(i);
            if (point && box.Contains(*point)) {
                points.Append(point);
                taken = true;
            }
        }
        if (taken) {
            elements.Append(&mobile);
            any = true;
        }
    });
    return any;
}

void KTFastFindGrid::SetSectorLinesActive(uint8_t active, uint16_t floor, const KTSector* sector)
{
    const KTCompiledFloor* f = CompiledFloor(floor);
    // Leaving before the readers are stopped means that a call for a floor without compiled data
    // holds no search up.
    if (!f) return;
    // The pathfinder's search reads these bytes: it is held outside its pass while they change.
    KTGridReadersStopped stopped(m_readers);
    for (uint32_t i = 0; i < f->lines.count; ++i) {
        KTGridLine* line = f->lines.items[i];
        if (!(line->kind & KTLineKind::Obstacle)) continue;
        // A sector line keeps its sector apart from the owner, which it leaves empty.
        const KTSector* of = line->AsSectorLine() ? line->AsSectorLine()->sector : line->owner;
        // With a null sector, the obstacle lines that have none are the ones that match. Lines
        // already in the wanted state are left alone, so SetActive runs for real changes only.
        if (of == sector && line->active.load(std::memory_order_relaxed) != active) line->SetActive(active);
    }
}

// Bit 1 picks the masks for this hit test; the two GatherMasksInRectEx ask for bit 2 and for
// opacity at the point instead. Bounds are compared first, so the test at the point runs only for
// masks that meet the box.
void KTFastFindGrid::GatherMasksInRect(KTGridList<CKTMask>& list, uint16_t floor,
                                       const QFGeoBoundingBox2D& box, const QFGeoPoint2D& point) const
{
    const uint32_t first = list.Count();
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.masks, list, 1u); });
    list.KeepFrom(first, [&](CKTMask* m) { return m->bounds.Intersects(box) && m->HitTest(point); });
}

void KTFastFindGrid::GatherMasksInRectEx(KTGridList<CKTMask>& list, uint16_t floor,
                                         const QFGeoBoundingBox2D& box, const QFGeoPoint2D& point,
                                         bool flag) const
{
    const uint32_t first = list.Count();
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.masks, list, 2u); });
    list.KeepFrom(first, [&](CKTMask* m) { return m->bounds.Intersects(box) && m->IsOpaqueAt(point, flag); });
}

void KTFastFindGrid::GatherMasksInRectEx(KTGridList<CKTMask>& list, uint16_t floor,
                                         const QFGeoBoundingBox2D& box, const QFVector3& point,
                                         bool flag) const
{
    const uint32_t first = list.Count();
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.masks, list, 2u); });
    list.KeepFrom(first, [&](CKTMask* m) { return m->bounds.Intersects(box) && m->IsOpaqueAt(point, flag); });
}

void KTFastFindGrid::GatherMasksWithin(KTGridList<CKTMask>& list, uint16_t floor,
                                       const QFGeoBoundingBox2D& box) const
{
    const uint32_t first = list.Count();
    // Mask 0 lets active masks of any kind through; being wholly inside the box is the sole
    // further condition.
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.masks, list, 0u); });
    list.KeepFrom(first, [&box](CKTMask* m) { return box.ContainsValidBox(m->bounds); });
}

void KTFastFindGrid::GatherSightObstaclesInRect(KTGridList<KTSightObstacle>& list, uint16_t floor,
                                                const QFGeoBoundingBox2D& box, uint32_t flags) const
{
    const uint32_t first = list.Count();
    ForCellsOfBox(floor, box, [&](const KTCompiledCell& c) { CollectFrom(c.obstacles, list, flags); });
    // Flags 1, 2 or 3 bring the mobile elements in, flags 4 does not. Their obstacles are then
    // added without being compared with flags.
    if (flags & 3) {
        ForMobilesOn(floor, [&](KTLevelMobile& mobile) {
            if (!mobile.Bounds().Intersects(box)) return;
            for (uint32_t i = 0; i < mobile.SightObstacleCount(); ++i) {
                KTSightObstacle* o = mobile.SightObstacle(i);
                if (o && o->mapBox.Intersects(box)) list.AppendUnique(o);
            }
        });
    }
    list.KeepFrom(first, [&box](KTSightObstacle* o) { return o->mapBox.Intersects(box); });
}

void KTFastFindGrid::GatherSightObstaclesAlongSegment(KTGridList<KTSightObstacle>& list, uint16_t floor,
                                                      const QFGeoSegment2D& segment, uint32_t flags) const
{
    const uint32_t first = list.Count();
    ForCellsOfSegment(floor, segment, m_cellsWithObstacles,
                      [&](const KTCompiledCell& c) { CollectFrom(c.obstacles, list, flags); });
    if (flags & 3)
        ForMobilesOn(floor,
                     [&](KTLevelMobile& mobile) { AppendMobileObstaclesAlong(mobile, segment, list); });
    KeepAlong(list, first, segment);
}

// Prepares many segment tests inside one box on floor 0: the cells with obstacles and the mobile
// elements near the box are looked up once, then reused by the overload below and by
// TestSegmentWithin. The mobile elements are noted where they stand now, so gather again after one
// has moved or gone.
void KTFastFindGrid::GatherObstacleCells(const QFGeoBoundingBox2D& box, ObstacleCells& out) const
{
    out.box = box;
    out.cells.clear();
    out.mobiles.clear();
    // A mobile element whose box meets a segment lying in the box meets the box.
    ForMobilesOn(0, [&](KTLevelMobile& mobile) {
        if (mobile.Bounds().Intersects(box)) out.mobiles.push_back(&mobile);
    });
    // The mobile elements are gathered before this exit, so they are in out even when there are no
    // compiled cells.
    if (!m_compiledCells || !box.IsValid()) return;
    const CellRange r = RangeOf(box.min.x, box.min.y, box.max.x, box.max.y);
    if (r.c1 < r.c0 || r.r1 < r.r0) return;  // a box with its corners the wrong way round
    ForHeldCells(0, r, m_cellsWithObstacles,
                 [&out](uint32_t col, uint32_t row) { out.cells.emplace_back(col, row); });
}

// Both ends of the segment must lie in near.box, which TestSegmentWithin checks. For a segment
// reaching further, the cells beyond the box would be missing from near and their obstacles
// overlooked.
void KTFastFindGrid::GatherSightObstaclesAlongSegment(KTGridList<KTSightObstacle>& list,
                                                      const ObstacleCells& near,
                                                      const QFGeoSegment2D& segment, uint32_t flags) const
{
    // The cells ForCellsOfSegment visits, in its order: the segment lies in the box, so its
    // range of cells lies in the box's.
    QFGeoBoundingBox2D box;
    box.Extend(segment.start);
    box.Extend(segment.end);
    const CellRange r = RangeOf(box.min.x, box.min.y, box.max.x, box.max.y);
    const uint32_t first = list.Count();
    for (const auto& [col, row] : near.cells) {
        // Near covers the whole box, so cells outside this segment's own range are dropped by
        // comparing numbers before the geometric test.
        if (col < r.c0 || col > r.c1 || row < r.r0 || row > r.r1) continue;
        if (CellBox(col, row).IntersectsSegment(segment))
            CollectFrom(m_compiledCells[CellIndex(0, row, col)].obstacles, list, flags);
    }
    if (flags & 3)
        for (KTLevelMobile* mobile : near.mobiles) AppendMobileObstaclesAlong(*mobile, segment, list);
    KeepAlong(list, first, segment);
}
