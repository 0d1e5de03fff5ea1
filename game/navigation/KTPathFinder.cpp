// The pathfinder's graph: built from the level's record, switched by the areas' masks, drawn
// for debugging. The search is in KTPathFinderSearch.cpp.

#include "game/navigation/KTPathFinder.h"

#include <algorithm>
#include <cstddef>

#include "QFLibNG/QFErrorReporter.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTPathGraphRecord.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorZone.h"

namespace {

// With an area mask of 0x55555555, an own mask of 0 or 0x4 passes, while 0x2 and 0x6 fail because
// bit 1 is missing. A thing with own mask 0 is therefore active under any area mask.
bool Passes(uint32_t mask, uint32_t own) { return (mask & own) == own; }

// Moves every entry of from that the test takes to the end of to, keeping the order of both.
template <class T, class Test>
void MoveWhere(std::vector<T>& from, std::vector<T>& to, Test test)
{
    // The write position never overtakes the read position, so the vector is compacted in place.
    // The two vectors must be different ones: {a, b, c, d} with b and d taken leaves {a, c} and
    // appends b, d.
    size_t kept = 0;
    for (size_t i = 0; i < from.size(); ++i) {
        if (test(from[i]))
            to.push_back(from[i]);
        else
            from[kept++] = from[i];
    }
    from.resize(kept);
}

// The same walking from the last entry to the first: what moves reaches to in reverse order.
template <class T, class Test>
void MoveWhereBackward(std::vector<T>& from, std::vector<T>& to, Test test)
{
    // Kept entries are packed against the end: {a, b, c, d} with b and d taken becomes {a, b, a,
    // c} with kept at 2, and the other vector receives d, b.
    size_t kept = from.size();
    for (size_t i = from.size(); i-- > 0;) {
        if (test(from[i]))
            to.push_back(from[i]);
        else
            from[--kept] = from[i];
    }
    // What is kept lies from kept onward, so the stale head is cut off. When nothing moved, kept
    // is 0 and the erased range is empty.
    from.erase(from.begin(), from.begin() + static_cast<std::ptrdiff_t>(kept));
}

// Reports with the fatal flag set, so LoadGraph has no error path after its calls; ConvertSector's
// report passes false and only warns. The two numbers are the figures that disagree, or an index
// and 0.
void Refuse(const char* what, uint32_t a, uint32_t b)
{
    ReportError(true, "KTpathfinder", __LINE__, "VERBOTEN : MOVE : %s (%u, %u) !", what, a, b);
}

}  // namespace

KTPathFinder::KTPathFinder(KTFastFindGrid& grid) : m_grid(grid) {}

KTPathFinder::~KTPathFinder() { StopThread(); }

void KTPathFinder::Clear()
{
    // The lists, the corner table, the seeds and the arcs refer by raw pointer or index to the
    // corner arrays, edges and passages, so all are emptied together. Queued requests and the
    // thread are left alone.
    m_activeCorners.clear();
    m_inactiveCorners.clear();
    m_fileCorners.clear();
    m_cornerArrays.clear();
    m_edges.clear();
    m_arcPool.clear();
    m_cornerTable.clear();
    m_records.clear();
    m_seeds.clear();
    m_passages.clear();
    m_sectorMasks.clear();
    m_sectorIdTable.clear();
    m_sizeClassExtents.clear();
    m_heap.clear();
    m_sorted.clear();
    m_resultPoints.clear();
    m_resultCorner = nullptr;
    m_currentArea = nullptr;
    m_activeAreas = nullptr;
    m_inactiveAreas = nullptr;
}

// Builds in dependency order: corners, then passages, then edges that point to both, then each
// corner's edge list, arcs and seeds, and the sector ids last. Everything starts active; masks
// take effect only through SetSectorMask and its callers.
void KTPathFinder::LoadGraph(const KTPathGraphRecord& record, AreaTable& activeAreas,
                             AreaTable& inactiveAreas)
{
    Clear();
    const size_t classes = record.sizeClasses.size();
    // The halves must describe the same floors and areas: the search takes its area's outline
    // and zones from the first half by the indexes of the second.
    if (record.layers.size() != activeAreas.size() || inactiveAreas.size() != activeAreas.size())
        Refuse("the graph's floors do not match the motion areas' floors",
               static_cast<uint32_t>(record.layers.size()), static_cast<uint32_t>(activeAreas.size()));
    for (size_t l = 0; l < record.layers.size(); ++l) {
        if (record.layers[l].areas.size() != activeAreas[l].size() ||
            inactiveAreas[l].size() != activeAreas[l].size())
            Refuse("the graph's areas do not match the motion areas of a floor",
                   static_cast<uint32_t>(record.layers[l].areas.size()),
                   static_cast<uint32_t>(activeAreas[l].size()));
    }
    // Only the addresses are kept, and SetSectorMask later moves zones through them, so both
    // tables must stay in place until the graph is cleared or loaded again.
    m_activeAreas = &activeAreas;
    m_inactiveAreas = &inactiveAreas;

    // The grid's copy of the size classes is filled by the level's reader of the chunk.
    for (const KTPathGraphRecord::HalfExtent& e : record.sizeClasses)
        m_sizeClassExtents.emplace_back(e.x, e.y);

    // Corners: the groups of an area side by side in one array, so that a search walks them
    // in memory order.
    m_activeCorners.resize(record.layers.size());
    m_inactiveCorners.resize(record.layers.size());
    m_fileCorners.resize(record.layers.size());
    m_sectorMasks.resize(record.layers.size());
    for (size_t l = 0; l < record.layers.size(); ++l) {
        const auto& areas = record.layers[l].areas;
        m_activeCorners[l].resize(areas.size());
        m_inactiveCorners[l].resize(areas.size());
        m_fileCorners[l].resize(areas.size());
        m_sectorMasks[l].assign(areas.size(), 0u);
        for (size_t a = 0; a < areas.size(); ++a) {
            const auto& groups = areas[a].groups;
            // Counted beforehand because the array cannot grow: pointers to its corners are handed
            // out while it is being filled. Groups of 3 and 4 corners give one array of 7, with
            // next running from 0 to 6.
            size_t total = 0;
            for (const auto& group : groups) total += group.corners.size();
            auto array = std::make_unique<KTPathCorner[]>(total);
            size_t next = 0;
            m_activeCorners[l][a].resize(groups.size());
            m_inactiveCorners[l][a].resize(groups.size());
            m_fileCorners[l][a].resize(groups.size());
            for (size_t g = 0; g < groups.size(); ++g) {
                for (const KTPathGraphRecord::Corner& from : groups[g].corners) {
                    if (from.freeQuadrants.size() < classes)
                        Refuse("a corner has fewer free quadrants than size classes",
                               static_cast<uint32_t>(from.freeQuadrants.size()),
                               static_cast<uint32_t>(classes));
                    KTPathCorner& c = array[next++];
                    c.point = QFGeoPoint2D(from.x, from.y);
                    // Numbers run on across all floors and areas and equal the corner's index in
                    // m_cornerTable. m_records uses the same index, and an arc names its target by
                    // it.
                    c.number = static_cast<uint32_t>(m_cornerTable.size());
                    m_cornerTable.push_back(&c);
                    c.sideA = QFGeoVector2D(from.sideAx, from.sideAy);
                    c.sideB = QFGeoVector2D(from.sideBx, from.sideBy);
                    c.conditionMask = from.conditionMask;
                    c.freeQuadrants = from.freeQuadrants;
                    // Classes from 8 up are read from the vector instead, and with fewer than 8
                    // classes the remaining inline entries stay 0.
                    for (uint16_t k = 0; k < KTPathCorner::InlineClasses && k < classes; ++k)
                        c.inlineFreeQuadrants[k] = c.freeQuadrants[k];
                    m_activeCorners[l][a][g].push_back(&c);
                }
                // This copy is never reordered. Edge references give a position within a group,
                // which the active list stops matching once SetSectorMask has moved corners.
                m_fileCorners[l][a][g] = m_activeCorners[l][a][g];
            }
            // Moving the owner pointer leaves the corners where they are, so the pointers already
            // stored in the lists stay valid.
            m_cornerArrays.push_back(std::move(array));
        }
    }

    m_records.assign(m_cornerTable.size(), SearchRecord{});
    for (size_t i = 0; i < m_cornerTable.size(); ++i) m_records[i].point = m_cornerTable[i]->point;

    // Passages, then edges (their corners and passages as pointers), then the corners' edges.
    m_passages.resize(record.passages.size());
    for (size_t i = 0; i < record.passages.size(); ++i) {
        const KTPathGraphRecord::Passage& from = record.passages[i];
        KTPathPassage& p = m_passages[i];
        p.kind = from.kind;
        p.targetQuadrants = from.targetQuadrants;
        p.ownerQuadrantList = from.ownerQuadrants;
        p.targetQuadrantList = from.targetQuadrantList;
        // The pairs are read side by side: a list longer than the other adds nothing.
        const size_t pairs = std::min(p.ownerQuadrantList.size(), p.targetQuadrantList.size());
        // DrawEdges counts by the owner list alone and indexes the target list with it, which
        // relies on this cut. Lists of 3 and 2 entries both end with 2.
        p.ownerQuadrantList.resize(pairs);
        p.targetQuadrantList.resize(pairs);
    }
    // Each at() throws when its index is out of range, so a bad reference cannot yield a stray
    // pointer.
    auto cornerAt = [this](const KTPathGraphRecord::CornerRef& r) {
        return m_fileCorners.at(r.layer).at(r.area).at(r.group).at(r.position);
    };
    // Sized once, since the corners keep pointers to these elements and RebuildArcs works out an
    // edge's index from its address.
    m_edges.resize(record.edges.size());
    for (size_t i = 0; i < record.edges.size(); ++i) {
        const KTPathGraphRecord::Edge& from = record.edges[i];
        if (from.passages.size() < classes)
            Refuse("an edge has fewer passages than size classes",
                   static_cast<uint32_t>(from.passages.size()), static_cast<uint32_t>(classes));
        // A cost below zero would let the search improve a corner for ever.
        if (!(from.cost >= 0.0f)) Refuse("an edge's cost is not a distance", static_cast<uint32_t>(i), 0);
        KTPathEdge& e = m_edges[i];
        e.target = cornerAt(from.target);
        e.owner = cornerAt(from.owner);
        e.cost = from.cost;
        e.conditionMask = from.conditionMask;
        for (uint16_t p : from.passages) {
            KTPathPassage& passage = m_passages.at(p);
            const bool none = passage.kind == KTPathGraphRecord::NoPassage;
            // The bit number is the list's length before the push, which is the size class.
            // Passage, none, passage gives bits 0 and 2, so 5. Classes from 32 up have no bit and
            // are tested by pointer.
            if (!none && e.passages.size() < 32) e.passableClasses |= 1u << e.passages.size();
            e.passages.push_back(none ? nullptr : &passage);
        }
    }
    size_t arcTotal = 0;
    for (size_t l = 0; l < record.layers.size(); ++l) {
        for (size_t a = 0; a < record.layers[l].areas.size(); ++a) {
            for (size_t g = 0; g < record.layers[l].areas[a].groups.size(); ++g) {
                const auto& corners = record.layers[l].areas[a].groups[g].corners;
                for (size_t i = 0; i < corners.size(); ++i) {
                    KTPathCorner& c = *m_fileCorners[l][a][g][i];
                    for (uint16_t e : corners[i].edges) c.activeEdges.push_back(&m_edges.at(e));
                    arcTotal += c.activeEdges.size();
                }
            }
        }
    }
    // Edges only move between a corner's two lists, so its slice of the pool always holds them.
    m_arcPool.assign(arcTotal, KTPathArc{});
    // Slices follow one another: corners with 3, 0 and 2 edges begin at offsets 0, 3 and 3. The
    // pool already has its full size, because growing it would invalidate the arcs pointers.
    size_t arcNext = 0;
    for (auto& layer : m_fileCorners) {
        for (auto& area : layer) {
            for (Group& group : area) {
                for (KTPathCorner* c : group) {
                    c->arcs = m_arcPool.data() + arcNext;
                    // Nothing has been switched off yet, so activeEdges still holds every edge of
                    // the corner and its size is the slice's full room.
                    arcNext += c->activeEdges.size();
                    RebuildArcs(*c);
                }
            }
        }
    }

    m_seeds.resize(m_activeCorners.size());
    for (size_t l = 0; l < m_activeCorners.size(); ++l) {
        m_seeds[l].resize(m_activeCorners[l].size());
        for (size_t a = 0; a < m_activeCorners[l].size(); ++a)
            RebuildSeeds(static_cast<uint16_t>(l), static_cast<uint16_t>(a));
    }

    // Sector ids: each area takes one id for itself and one for each of its zones.
    uint32_t running = 0;
    // Areas with 2, 0 and 1 zones get the ids 0, 3 and 4, and the next area gets 5. Ids run on
    // across floors while the area index restarts on each. Only zones in the active twins count,
    // so one already moved to its inactive twin would shift the ids after it.
    for (auto& layer : activeAreas) {
        for (size_t a = 0; a < layer.size(); ++a) {
            m_sectorIdTable.push_back({static_cast<uint16_t>(running), static_cast<uint16_t>(a)});
            running += 1 + layer[a]->zones.Count();
        }
    }
    for (auto& layer : activeAreas) {
        for (auto& area : layer) {
            // Done in a second pass because ConvertSector searches the finished table. An area
            // without a main sector is skipped.
            if (area->mainSector)
                area->mainSector->pathAreaIndex = ConvertSector(static_cast<uint16_t>(area->mainSector->id));
        }
    }
}

// Matches only the id an area starts with: with areas at 0, 3 and 4, the zone id 1 yields NoArea.
// The index returned counts within a floor, so the caller must know which floor the sector is on.
uint16_t KTPathFinder::ConvertSector(uint16_t sectorId) const
{
    for (const SectorIdEntry& e : m_sectorIdTable) {
        if (e.sectorId == sectorId) return e.area;
    }
    ReportError(false, "KTpathfinder", __LINE__, "ConvertSector failed (sector %d)", sectorId);
    return NoArea;
}

// A floor that does not exist counts 0 areas, whereas the corner accessors below throw for it.
uint16_t KTPathFinder::AreaCount(uint16_t layer) const
{
    return layer < m_activeCorners.size() ? static_cast<uint16_t>(m_activeCorners[layer].size()) : 0;
}

const KTPathFinder::AreaGroups& KTPathFinder::ActiveCorners(uint16_t layer, uint16_t area) const
{
    return m_activeCorners.at(layer).at(area);
}

const KTPathFinder::AreaGroups& KTPathFinder::InactiveCorners(uint16_t layer, uint16_t area) const
{
    return m_inactiveCorners.at(layer).at(area);
}

std::vector<KTPathCorner*> KTPathFinder::CornersInFileOrder(uint16_t layer, uint16_t area) const
{
    std::vector<KTPathCorner*> all;
    for (const Group& g : m_fileCorners.at(layer).at(area)) all.insert(all.end(), g.begin(), g.end());
    return all;
}

uint32_t KTPathFinder::SectorMask(uint16_t layer, uint16_t area) const
{
    return m_sectorMasks.at(layer).at(area);
}

// Edges moved out by the first pass fail the second pass's test, so they do not come straight
// back. A reactivated edge joins the end of the list, so the order can differ from the file's. The
// arcs copy that list and must be rebuilt afterwards.
void KTPathFinder::RefreshEdges(KTPathCorner& corner, uint32_t mask) const
{
    MoveWhere(corner.activeEdges, corner.inactiveEdges,
              [mask](const KTPathEdge* e) { return !Passes(mask, e->conditionMask); });
    MoveWhere(corner.inactiveEdges, corner.activeEdges,
              [mask](const KTPathEdge* e) { return Passes(mask, e->conditionMask); });
    RebuildArcs(corner);
}

void KTPathFinder::RebuildArcs(KTPathCorner& corner) const
{
    // The count restarts while the slice stays put. The target's number lets the search go
    // straight to its record, and the edge's index is its distance from the start of m_edges. The
    // class bits are cut to the low 16.
    corner.arcCount = 0;
    for (KTPathEdge* e : corner.activeEdges)
        corner.arcs[corner.arcCount++] = {e->target->number, e->cost,
                                          static_cast<uint16_t>(e->passableClasses),
                                          static_cast<uint16_t>(e - m_edges.data())};
}

// The entries are copies, so this must run after every change to the area's active corners;
// otherwise a search would seed from corners that are switched off or miss new ones.
void KTPathFinder::RebuildSeeds(uint16_t layer, uint16_t area)
{
    std::vector<SeedEntry>& seeds = m_seeds[layer][area];
    seeds.clear();
    for (const Group& group : m_activeCorners[layer][area]) {
        for (KTPathCorner* c : group) {
            SeedEntry& e = seeds.emplace_back();
            e.point = c->point;
            e.corner = c;
            std::copy(std::begin(c->inlineFreeQuadrants), std::end(c->inlineFreeQuadrants), e.freeQuadrants);
        }
    }
}

bool KTPathFinder::SetSectorMask(uint16_t layer, uint16_t area, uint32_t mask, KTMotionArea& activated)
{
    if (layer >= m_sectorMasks.size() || area >= m_sectorMasks[layer].size()) return false;
    m_sectorMasks[layer][area] = mask;
    AreaGroups& active = m_activeCorners[layer][area];
    AreaGroups& inactive = m_inactiveCorners[layer][area];
    // Corners that stay inactive keep their edge lists as they are.
    for (size_t g = 0; g < active.size(); ++g) {
        // Going backwards both ways restores the order after a full round trip: c0, c1, c2 go
        // inactive as c2, c1, c0 and return as c0, c1, c2.
        MoveWhereBackward(active[g], inactive[g],
                          [mask](const KTPathCorner* c) { return !Passes(mask, c->conditionMask); });
        // Corners that stay active are refreshed too, since their edges carry masks of their own.
        for (KTPathCorner* c : active[g]) RefreshEdges(*c, mask);
    }
    for (size_t g = 0; g < inactive.size(); ++g) {
        // Marks where the newcomers begin. With 5 corners already active and 2 arriving, only
        // entries 5 and 6 are refreshed; the first loop has done the others. Newcomers need it
        // because their edge lists date from an earlier mask.
        const size_t before = active[g].size();
        MoveWhereBackward(inactive[g], active[g],
                          [mask](const KTPathCorner* c) { return Passes(mask, c->conditionMask); });
        for (size_t i = before; i < active[g].size(); ++i) RefreshEdges(*active[g][i], mask);
    }
    RebuildSeeds(layer, area);

    bool changed = false;
    KTMotionArea& on = *(*m_activeAreas)[layer][area];
    KTMotionArea& off = *(*m_inactiveAreas)[layer][area];
    // The index advances only past a zone that stays; after a removal the same slot is examined
    // again.
    for (uint32_t i = 0; i < on.zones.Count();) {
        KTSectorZone* zone = on.zones.At(static_cast<int32_t>(i));
        if (Passes(mask, zone->levelValue)) {
            ++i;
            continue;
        }
        // The zone's flag, its lines in the grid and its list change together, so that the grid's
        // line tests agree with the zone lists.
        zone->active = 0;
        m_grid.SetSectorLinesActive(0, layer, zone);
        off.zones.Append(zone);
        on.zones.RemoveAt(static_cast<int32_t>(i));
        changed = true;
    }
    // Zones switched off just above are now in this list as well, but they fail the same test and
    // stay here.
    for (uint32_t i = 0; i < off.zones.Count();) {
        KTSectorZone* zone = off.zones.At(static_cast<int32_t>(i));
        if (!Passes(mask, zone->levelValue)) {
            ++i;
            continue;
        }
        zone->active = 1;
        m_grid.SetSectorLinesActive(1, layer, zone);
        // Appended without clearing, so a caller can gather the zones of several calls in one
        // area. The zone is listed in the active twin too.
        activated.zones.Append(zone);
        on.zones.Append(zone);
        off.zones.RemoveAt(static_cast<int32_t>(i));
        changed = true;
    }
    // Speaks for zones only: a mask that switches just corners or edges returns false although the
    // graph has changed.
    return changed;
}

// The area index comes from the id but the floor from the caller, so the two must belong together.
bool KTPathFinder::SetSectorMaskById(uint16_t layer, uint16_t sectorId, uint32_t mask,
                                     KTMotionArea& activated)
{
    const uint16_t area = ConvertSector(sectorId);
    if (area == NoArea) return false;
    return SetSectorMask(layer, area, mask, activated);
}

// Only stores the masks; corners, edges and zones stay as they are until ApplyAllSectorMasks runs.
void KTPathFinder::FillSectorMasks(uint32_t mask)
{
    for (auto& layer : m_sectorMasks) layer.assign(layer.size(), mask);
}

void KTPathFinder::ApplyAllSectorMasks()
{
    for (size_t l = 0; l < m_sectorMasks.size(); ++l) {
        for (size_t a = 0; a < m_sectorMasks[l].size(); ++a) {
            // The lists of zones switched on are dropped here; a caller that needs them must use
            // SetSectorMask itself.
            KTMotionArea discarded;
            SetSectorMask(static_cast<uint16_t>(l), static_cast<uint16_t>(a), m_sectorMasks[l][a], discarded);
        }
    }
}

// Own masks made only of even bits, such as 0x1 or 0x4, become active, and so does 0. One with an
// odd bit, such as 0x2, becomes or stays inactive.
void KTPathFinder::OpenAllSectors()
{
    FillSectorMasks(InitialSectorMask);
    ApplyAllSectorMasks();
}

void KTPathFinder::DrawEdges(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t sizeClass) const
{
    if (sizeClass >= m_sizeClassExtents.size()) return;
    const QFGeoVector2D& extents = m_sizeClassExtents[sizeClass];
    for (const auto& layer : m_activeCorners) {
        for (const AreaGroups& area : layer) {
            for (const Group& group : area) {
                for (const KTPathCorner* c : group) {
                    for (const KTPathEdge* e : c->activeEdges) {
                        // A null passage means this size class cannot take the edge, so nothing is
                        // drawn for it.
                        const KTPathPassage* p = e->passages[sizeClass];
                        if (!p) continue;
                        // Edges that depend on a condition get a different colour from those with
                        // mask 0, which no area mask can switch off.
                        const uint16_t colour = e->conditionMask != 0 ? 64000 : 19386;
                        for (size_t i = 0; i < p->ownerQuadrantList.size(); ++i) {
                            // One line per quadrant pair, between the approach points at both
                            // corners, so it shows the path of the box's centre and not the line
                            // from corner to corner.
                            const QFGeoSegment2D segment(
                                GetCornerApproachPoint(*c, p->ownerQuadrantList[i], extents),
                                GetCornerApproachPoint(*e->target, p->targetQuadrantList[i], extents));
                            KTGridLine::DrawClipped(draw, view, segment, colour);
                        }
                    }
                }
            }
        }
    }
}

void KTPathFinder::DrawNodes(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t sizeClass) const
{
    if (sizeClass >= m_sizeClassExtents.size()) return;
    // Each quadrant bit is paired with the direction it stands for, so a free-quadrant mask of 5
    // draws ticks toward (-10, -10) and (10, 10).
    static const struct {
        uint8_t quadrant;
        float dx, dy;
    } kTicks[] = {{1, -10, -10}, {2, 10, -10}, {8, -10, 10}, {4, 10, 10}};
    for (const auto& layer : m_activeCorners) {
        for (const AreaGroups& area : layer) {
            for (const Group& group : area) {
                for (const KTPathCorner* c : group) {
                    // The corner's own point decides, so a corner just off the view draws nothing
                    // even where a tick would reach into it.
                    if (!view.Contains(c->point)) continue;
                    for (const auto& tick : kTicks) {
                        if (!(c->freeQuadrants[sizeClass] & tick.quadrant)) continue;
                        const QFGeoSegment2D segment(c->point, c->point + QFGeoVector2D(tick.dx, tick.dy));
                        KTGridLine::DrawClipped(draw, view, segment, 0xFFFF);
                    }
                }
            }
        }
    }
}
