/*
 * Turns a plan of rectangular rooms and zones into motion groups and a path graph over the zones'
 * corners. For each room it first finds the corners a walker's box can stand at, per size class
 * and quadrant, then sweeps the box between pairs of corners to see which can be joined. Zones
 * without a mask block a sweep, while those with one may become conditions on the edge. Corners,
 * edges and passages refer to each other by 16-bit index, so the order in which they are appended
 * matters. Floors and graph come from the same plan, which keeps their indices in step.
 */
#include "tools/PathGraphBuilder.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <stdexcept>
#include <tuple>

namespace fixtures {

namespace {

// One bit for each side of a corner on which the box can stand: 1 is lesser x and y, 2 greater x
// and lesser y, 4 greater x and y, 8 lesser x and greater y.
constexpr uint8_t kQuadrants[4] = {1, 2, 4, 8};

// A kept corner during building. The free list has one quadrant mask per size class, in the plan's
// order, and the reference says where the corner's record sits in the graph.
struct PlannedCorner {
    float x, y;
    int zone;  // index in the room's zones
    uint32_t mask;
    KTPathGraphRecord::CornerRef ref;
    std::vector<uint8_t> free;
};

// Gives the centre of a box that stands in the quadrant with its own corner on the planned one.
// For corner (100, 50), half extents (10, 6) and quadrant 2 this is (110, 44).
void Approach(const PlannedCorner& c, uint8_t q, const KTPathGraphRecord::HalfExtent& h, float& x, float& y)
{
    x = c.x + ((q == 2 || q == 4) ? h.x : -h.x);
    y = c.y + ((q == 4 || q == 8) ? h.y : -h.y);
}

// The box of half extents (ex, ey) at (x, y) touches the closed rectangle.
bool BoxTouches(float x, float y, float ex, float ey, const PathRect& r)
{
    return x + ex >= r.x0 && x - ex <= r.x1 && y + ey >= r.y0 && y - ey <= r.y1;
}

// The box stands strictly inside the room, touching none of its walls.
bool BoxInside(float x, float y, float ex, float ey, const PathRect& r)
{
    return x - ex > r.x0 && x + ex < r.x1 && y - ey > r.y0 && y + ey < r.y1;
}

// Stops the build with an exception where a narrowing cast would wrap and make an index point at
// the wrong record.
uint16_t Count16(size_t n, const char* what)
{
    if (n > 0xFFFF) throw std::runtime_error(std::string("path graph: too many ") + what);
    return static_cast<uint16_t>(n);
}

}  // namespace

// Growing the rectangle by the half extents reduces the moving box to a moving point. From x 0 to
// 100 with half extent 10, a rectangle from 40 to 60 grows to 30 to 70 and is met for t between
// 0.3 and 0.7. The sweep touches if the intervals of both axes overlap within 0 to 1; merely
// touching an edge counts.
bool SweptBoxTouches(float ax, float ay, float bx, float by, float ex, float ey, const PathRect& rect)
{
    // The segment against the rectangle grown by the box (slab test, closed).
    const float lo[2] = {rect.x0 - ex, rect.y0 - ey}, hi[2] = {rect.x1 + ex, rect.y1 + ey};
    const float p[2] = {ax, ay}, d[2] = {bx - ax, by - ay};
    float t0 = 0.0f, t1 = 1.0f;
    for (int k = 0; k < 2; ++k) {
        // Without movement on this axis the division below is impossible: the point is either
        // within the slab all the way or never.
        if (d[k] == 0.0f) {
            if (p[k] < lo[k] || p[k] > hi[k]) return false;
            continue;
        }
        float u0 = (lo[k] - p[k]) / d[k], u1 = (hi[k] - p[k]) / d[k];
        // Moving towards lesser coordinates meets the high side first, so the two times are put in
        // order.
        if (u0 > u1) std::swap(u0, u1);
        t0 = std::max(t0, u0);
        t1 = std::min(t1, u1);
        if (t0 > t1) return false;
    }
    return true;
}

MotionGroupRecord MotionGroupOf(const PathRoom& room)
{
    MotionGroupRecord group;
    group.lift = room.lift;
    group.level = room.level;
    const PathRect& r = room.room;
    group.outline = BoxOutline(r.x0, r.y0, r.x1, r.y1);
    // Each outline point is joined to the next, and the modulo joins the last to the first,
    // closing the wall.
    for (size_t i = 0; i < group.outline.size(); ++i) {
        const auto& a = group.outline[i];
        const auto& b = group.outline[(i + 1) % group.outline.size()];
        group.segments.push_back({a.first, a.second, b.first, b.second});
    }
    for (const PathZone& z : room.zones)
        group.zones.push_back({z.mask, BoxOutline(z.box.x0, z.box.y0, z.box.x1, z.box.y1)});
    return group;
}

// Works room by room, so no edge leaves its room. Passages and edges are shared lists for the
// whole graph, whose indices run on across rooms and floors. Throws when one of the 16-bit counts
// overflows.
KTPathGraphRecord BuildPathGraph(const PathLevelPlan& plan)
{
    KTPathGraphRecord graph;
    graph.sizeClasses = plan.sizeClasses;
    const size_t classes = plan.sizeClasses.size();
    // Passage 0 stands for every size class that cannot take an edge.
    graph.passages.push_back(KTPathGraphRecord::Passage{});
    std::map<std::tuple<uint8_t, std::vector<uint8_t>, std::vector<uint8_t>>, uint16_t> passageIndex;
    graph.layers.resize(plan.floors.size());
    for (size_t f = 0; f < plan.floors.size(); ++f) {
        graph.layers[f].areas.resize(plan.floors[f].size());
        for (size_t a = 0; a < plan.floors[f].size(); ++a) {
            const PathRoom& room = plan.floors[f][a];
            KTPathGraphRecord::Area& area = graph.layers[f].areas[a];
            // Each zone gets a group even if none of its corners is kept, so that group and zone
            // indices stay equal.
            area.groups.resize(room.zones.size());

            // Corners: each zone's four, with the direction of the zone's inside at each.
            std::vector<PlannedCorner> corners;
            for (size_t z = 0; z < room.zones.size(); ++z) {
                const PathZone& zone = room.zones[z];
                const PathRect& b = zone.box;
                // The last two numbers point from the corner into the zone: (x0, y0) has (1, 1),
                // (x1, y1) has (-1, -1).
                const std::array<std::array<int16_t, 4>, 4> at = {
                    {{b.x0, b.y0, 1, 1}, {b.x1, b.y0, -1, 1}, {b.x1, b.y1, -1, -1}, {b.x0, b.y1, 1, -1}}};
                for (const auto& [x, y, dx, dy] : at) {
                    PlannedCorner c{float(x), float(y), int(z), zone.mask, {}, {}};
                    bool any = false;
                    for (const auto& h : plan.sizeClasses) {
                        uint8_t free = 0;
                        for (uint8_t q : kQuadrants) {
                            float px, py;
                            Approach(c, q, h, px, py);
                            // The box is tested one unit smaller because it stands exactly against
                            // the corner and the touch test is closed; at full size its own zone
                            // would rule out every quadrant. At corner (x0, y0) of a zone standing
                            // alone, quadrants 1, 2 and 8 are free, giving 11, and 4 lies inside
                            // the zone.
                            const float ex = h.x - 1.0f, ey = h.y - 1.0f;
                            // Every zone blocks, a door leaf too whatever its door: the graph's
                            // quadrants are fixed, and a path must not lead into a closed leaf.
                            bool ok = BoxInside(px, py, ex, ey, room.room);
                            for (size_t k = 0; ok && k < room.zones.size(); ++k)
                                ok = !BoxTouches(px, py, ex, ey, room.zones[k].box);
                            if (ok) free |= q;
                        }
                        any = any || free != 0;
                        c.free.push_back(free);
                    }
                    // A corner no size class can stand at is dropped. Positions count kept corners
                    // only, so they may differ from the corner's place round the zone.
                    if (!any) continue;
                    KTPathGraphRecord::Group& group = area.groups[z];
                    c.ref = {uint16_t(f), uint16_t(a), uint16_t(z), Count16(group.corners.size(), "corners")};
                    KTPathGraphRecord::Corner record;
                    record.freeQuadrants = c.free;
                    record.x = x, record.y = y;
                    // A point sees the corner unless it lies behind both sides, inside the zone.
                    record.sideAx = 0, record.sideAy = dx;
                    // For corner (x0, y0), with direction (1, 1), the sides are (0, 1) and (-1,
                    // 0).
                    record.sideBx = static_cast<int16_t>(-dy), record.sideBy = 0;
                    record.conditionMask = zone.mask;
                    group.corners.push_back(record);
                    corners.push_back(c);
                }
            }

            // Edges between every ordered pair of corners (close enough).
            float reach[2] = {0.0f, 0.0f};
            for (const auto& h : plan.sizeClasses)
                reach[0] = std::max(reach[0], h.x), reach[1] = std::max(reach[1], h.y);
            std::vector<size_t> near;
            for (const PlannedCorner& from : corners) {
                for (const PlannedCorner& to : corners) {
                    if (&from == &to) continue;
                    const float distance = std::hypot(to.x - from.x, to.y - from.y);
                    // A maximum of zero or less means no limit.
                    if (plan.maxEdgeLength > 0.0f && distance > plan.maxEdgeLength) continue;
                    // The zones a sweep between the two can meet.
                    near.clear();
                    // The box centre lies up to one half extent from the corner and the box
                    // reaches another beyond it, hence twice the largest. This only thins out the
                    // candidates; the exact sweep follows.
                    const float x0 = std::min(from.x, to.x) - 2 * reach[0],
                                x1 = std::max(from.x, to.x) + 2 * reach[0];
                    const float y0 = std::min(from.y, to.y) - 2 * reach[1],
                                y1 = std::max(from.y, to.y) + 2 * reach[1];
                    for (size_t k = 0; k < room.zones.size(); ++k) {
                        const PathRect& b = room.zones[k].box;
                        if (b.x1 >= x0 && b.x0 <= x1 && b.y1 >= y0 && b.y0 <= y1) near.push_back(k);
                    }
                    struct Pair {
                        // One way to travel the edge: the quadrant at each end and the condition
                        // bits of the doors crossed, 0 if there are none.
                        uint8_t owner, target;
                        uint32_t needs;
                    };
                    std::vector<std::vector<Pair>> pairs(classes);
                    bool anyFree = false;
                    uint32_t doorBits = 0;
                    for (size_t s = 0; s < classes; ++s) {
                        const auto& h = plan.sizeClasses[s];
                        const float ex = h.x - 1.0f, ey = h.y - 1.0f;
                        for (uint8_t qa : kQuadrants) {
                            if (!(from.free[s] & qa)) continue;
                            for (uint8_t qb : kQuadrants) {
                                if (!(to.free[s] & qb)) continue;
                                float ax, ay, bx, by;
                                Approach(from, qa, h, ax, ay);
                                Approach(to, qb, h, bx, by);
                                bool blocked = false;
                                uint32_t needs = 0;
                                for (size_t n = 0; n < near.size() && !blocked; ++n) {
                                    const size_t k = near[n];
                                    const PathZone& zone = room.zones[k];
                                    if (!SweptBoxTouches(ax, ay, bx, by, ex, ey, zone.box)) continue;
                                    // A zone without a mask blocks, and so do the zones of both
                                    // corners even if they have one. Another masked zone is
                                    // crossed on a condition, its mask moved up one bit: mask 1
                                    // adds 2.
                                    if (zone.mask == 0 || int(k) == from.zone || int(k) == to.zone)
                                        blocked = true;
                                    else
                                        needs |= zone.mask << 1;
                                }
                                if (blocked) continue;
                                pairs[s].push_back({qa, qb, needs});
                                anyFree = anyFree || needs == 0;
                                doorBits |= needs;
                            }
                        }
                    }
                    // Pairs through no door when there are any; else the pairs through doors,
                    // the edge then needing them all open.
                    const uint32_t extra = anyFree ? 0 : doorBits;
                    KTPathGraphRecord::Edge edge;
                    edge.owner = from.ref;
                    edge.target = to.ref;
                    edge.cost = distance;
                    // The edge also carries the masks of the zones its two corners belong to,
                    // unshifted, beside the door bits.
                    edge.conditionMask = from.mask | to.mask | extra;
                    bool any = false;
                    for (size_t s = 0; s < classes; ++s) {
                        KTPathGraphRecord::Passage p;
                        p.kind = 0;
                        for (const Pair& pair : pairs[s]) {
                            // With a free pair in some size class the extra bits are 0 and pairs
                            // through doors drop out, for all classes. Otherwise the extra bits
                            // hold those of every pair, so none is dropped.
                            if ((pair.needs & ~extra) != 0) continue;
                            p.ownerQuadrants.push_back(pair.owner);
                            p.targetQuadrantList.push_back(pair.target);
                            p.targetQuadrants |= pair.target;
                        }
                        // Index 0 fills the slot, so that the edge's passage list keeps one entry
                        // per size class.
                        if (p.ownerQuadrants.empty()) {
                            edge.passages.push_back(0);
                            continue;
                        }
                        any = true;
                        // Equal passages share one record.
                        const auto key =
                            std::make_tuple(p.targetQuadrants, p.ownerQuadrants, p.targetQuadrantList);
                        auto found = passageIndex.find(key);
                        if (found == passageIndex.end()) {
                            found =
                                passageIndex.emplace(key, Count16(graph.passages.size(), "passages")).first;
                            graph.passages.push_back(p);
                        }
                        edge.passages.push_back(found->second);
                    }
                    if (!any) continue;
                    // Taken before the append, the count is the new edge's index. The edge is
                    // listed at its starting corner only; the way back is a separate edge from the
                    // reversed pair.
                    const uint16_t index = Count16(graph.edges.size(), "edges");
                    graph.edges.push_back(edge);
                    area.groups[from.ref.group].corners[from.ref.position].edges.push_back(index);
                }
            }
        }
    }
    return graph;
}

// Replaces the level's floors and graph and leaves its other fields alone. The floors are already
// replaced when the graph is built, so an exception from there leaves the new floors with the old
// graph.
void ApplyPathLevel(const PathLevelPlan& plan, ProtoLevelRecord& level)
{
    level.floors.clear();
    for (const auto& rooms : plan.floors) {
        level.floors.emplace_back();
        for (const PathRoom& room : rooms) level.floors.back().push_back(MotionGroupOf(room));
    }
    level.graph = BuildPathGraph(plan);
}

}  // namespace fixtures
