// The pathfinder's graph: loading the builder's graph, sector ids, the checks between the two
// halves of MOVE, and switching by masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "PathTestSetup.h"
#include "game/level/KTSectorMotionArea.h"

using pathtest::PathLevel;
using testsupport::CollectWarnings;
using testsupport::FatalReport;
using testsupport::FatalThrows;

namespace {

std::set<const KTPathCorner*> Flatten(const KTPathFinder::AreaGroups& groups)
{
    std::set<const KTPathCorner*> all;
    for (const auto& g : groups) all.insert(g.begin(), g.end());
    return all;
}

template <class T>
std::set<T> AsSet(const std::vector<T>& v)
{
    return {v.begin(), v.end()};
}

// The builder keeps a wall corner's quadrant that lies in a door leaf closed, whatever the
// door, so that no path leads into a closed leaf.
TEST(PathGraph, BuilderClosesAWallCornersQuadrantInsideADoorLeaf)
{
    fixtures::PathLevelPlan plan;
    plan.sizeClasses = {{10, 10}};
    // A wall block, and a door leaf against its right side at the top.
    plan.floors = {
        {{{0, 0, 400, 400}, {{{100, 100, 200, 200}, 0}, {{200, 100, 240, 140}, pathtest::kDoorClosed}}}}};
    const KTPathGraphRecord graph = fixtures::BuildPathGraph(plan);
    const auto& corners = graph.layers.at(0).areas.at(0).groups.at(0).corners;
    const auto topRight =
        std::find_if(corners.begin(), corners.end(),
                     [](const KTPathGraphRecord::Corner& c) { return c.x == 200 && c.y == 100; });
    ASSERT_NE(topRight, corners.end());
    // Up-left and up-right stay free; down-left is the wall, down-right the leaf.
    EXPECT_EQ(topRight->freeQuadrants.at(0), 1 | 2);
}

TEST(PathGraph, BuilderGraphLoadsWithSectorIdsInFileOrder)
{
    fixtures::PathLevelPlan plan = pathtest::BlocksPlan();
    // Floor 0: the blocks' room (1 + 4 ids), a room with one zone (2 ids); floor 1: a room.
    plan.floors[0].push_back({{32, 32, 300, 300}, {{{100, 100, 150, 150}, 0}}});
    plan.floors.push_back({{{32, 32, 300, 300}, {}}});
    PathLevel level(plan);
    KTPathFinder& finder = level.finder;
    ASSERT_EQ(finder.LayerCount(), 2);
    EXPECT_EQ(finder.AreaCount(0), 2);
    EXPECT_EQ(finder.SizeClassCount(), 2);
    EXPECT_EQ(finder.SizeClassExtents(1).x, 20.0f);
    // Every block corner is a node, in its zone's group.
    const auto& groups = finder.ActiveCorners(0, 0);
    ASSERT_EQ(groups.size(), 4u);
    EXPECT_EQ(groups[0].size(), 4u);
    EXPECT_EQ(groups[0][0]->point, QFGeoPoint2D(400, 300));
    EXPECT_EQ(groups[0][0]->freeQuadrants[0], 1 | 2 | 8);
    EXPECT_FALSE(groups[0][0]->activeEdges.empty());

    EXPECT_EQ(finder.ConvertSector(0), 0);
    EXPECT_EQ(finder.ConvertSector(5), 1);
    EXPECT_EQ(finder.ConvertSector(7), 0);  // floor 1's first area
    {
        CollectWarnings warnings;
        // An id counted for a zone starts no area.
        EXPECT_EQ(finder.ConvertSector(6), KTPathFinder::NoArea);
        EXPECT_TRUE(warnings.Saw("ConvertSector failed (sector 6)"));
    }
    const auto& areas = level.loaded.level->activeAreas;
    EXPECT_EQ(areas[0][1]->mainSector->pathAreaIndex, 1);
    EXPECT_EQ(areas[1][0]->mainSector->pathAreaIndex, 0);
    EXPECT_EQ(finder.SectorMask(0, 1), KTPathFinder::InitialSectorMask);
}

TEST(PathGraph, RecordsTheHalvesDisagreeOnAreRefused)
{
    const struct {
        const char* name;
        void (*edit)(KTPathGraphRecord&);
    } cases[] = {
        {"short free quadrants",
         [](KTPathGraphRecord& g) { g.layers[0].areas[0].groups[1].corners[2].freeQuadrants.pop_back(); }},
        {"short passages", [](KTPathGraphRecord& g) { g.edges[3].passages.pop_back(); }},
        {"extra floor", [](KTPathGraphRecord& g) { g.layers.emplace_back(); }},
        {"missing area", [](KTPathGraphRecord& g) { g.layers[0].areas.clear(); }},
        {"negative cost", [](KTPathGraphRecord& g) { g.edges[0].cost = -1.0f; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FatalThrows fatal;
        try {
            PathLevel level(pathtest::BlocksPlan(), c.edit);
            ADD_FAILURE() << "loaded";
        } catch (const FatalReport& report) {
            EXPECT_NE(report.format.find("MOVE"), std::string::npos) << report.format;
        }
    }
}

TEST(PathGraph, CornerNeedsAllItsBitsAndKeepsItsEdgesWhileInactive)
{
    PathLevel level(pathtest::DoorPlan());
    KTPathFinder& f = level.finder;
    // The door leaf's corners: active while its closed bit is in the mask.
    const KTPathFinder::Group& leaf = f.ActiveCorners(0, 0)[2];
    ASSERT_EQ(leaf.size(), 4u);
    KTPathCorner* corner = leaf[0];
    EXPECT_EQ(corner->conditionMask, pathtest::kDoorClosed);
    const std::vector<KTPathEdge*> edges = corner->activeEdges;
    ASSERT_FALSE(edges.empty());

    KTMotionArea activated;
    // Closed bit gone: the corner leaves the active lists; its edges stay as they were.
    EXPECT_TRUE(f.SetSectorMask(0, 0, KTPathFinder::InitialSectorMask & ~pathtest::kDoorClosed, activated));
    EXPECT_EQ(Flatten(f.ActiveCorners(0, 0)).count(corner), 0u);
    EXPECT_EQ(Flatten(f.InactiveCorners(0, 0)).count(corner), 1u);
    EXPECT_EQ(corner->activeEdges, edges);
    // The stored mask again changes nothing.
    EXPECT_FALSE(f.SetSectorMask(0, 0, KTPathFinder::InitialSectorMask & ~pathtest::kDoorClosed, activated));
    EXPECT_EQ(activated.zones.Count(), 0u);
    // The bit back: the corner and its zone return, the zone reported.
    EXPECT_TRUE(f.SetSectorMask(0, 0, KTPathFinder::InitialSectorMask, activated));
    EXPECT_EQ(Flatten(f.ActiveCorners(0, 0)).count(corner), 1u);
    ASSERT_EQ(activated.zones.Count(), 1u);
    EXPECT_EQ(activated.zones.At(0)->levelValue, pathtest::kDoorClosed);
    EXPECT_EQ(f.SectorMask(0, 0), KTPathFinder::InitialSectorMask);
}

TEST(PathGraph, UnknownSectorIdChangesNothing)
{
    PathLevel level(pathtest::DoorPlan());
    KTMotionArea activated;
    CollectWarnings warnings;
    EXPECT_FALSE(level.finder.SetSectorMaskById(0, 2, 0, activated));
    EXPECT_TRUE(warnings.Saw("ConvertSector failed (sector 2)"));
    EXPECT_EQ(level.finder.SectorMask(0, 0), KTPathFinder::InitialSectorMask);
    EXPECT_EQ(level.loaded.level->activeAreas[0][0]->zones.Count(), 3u);
    // Sector 0 is the room.
    EXPECT_TRUE(level.finder.SetSectorMaskById(0, 0, 0, activated));
    EXPECT_EQ(level.loaded.level->activeAreas[0][0]->zones.Count(), 2u);
}

// After any sequence of masks, every list holds what a recomputation from the masks says, zones
// and their grid lines included; inactive corners keep the edge lists they left with.
TEST(PathGraph, RandomMaskSequencesMatchRecomputation)
{
    PathLevel level(pathtest::DoorPlan());
    KTPathFinder& f = level.finder;
    const std::vector<KTPathCorner*> corners = f.CornersInFileOrder(0, 0);
    std::map<const KTPathCorner*, std::vector<KTPathEdge*>> allEdges, frozen;
    for (KTPathCorner* c : corners) {
        allEdges[c] = c->activeEdges;
        allEdges[c].insert(allEdges[c].end(), c->inactiveEdges.begin(), c->inactiveEdges.end());
    }
    std::vector<KTSectorZone*> zones;
    for (uint32_t i = 0; i < level.loaded.level->activeAreas[0][0]->zones.Count(); ++i)
        zones.push_back(level.loaded.level->activeAreas[0][0]->zones.At(static_cast<int32_t>(i)));
    ASSERT_EQ(zones.size(), 3u);

    std::mt19937 random(41);
    const uint32_t bits[] = {0x1, 0x4, 0x8, 0x10};
    uint32_t previous = KTPathFinder::InitialSectorMask;
    for (int round = 0; round < 200; ++round) {
        uint32_t mask = 0;
        for (uint32_t b : bits)
            if (random() & 1) mask |= b;
        for (KTPathCorner* c : corners) {
            if ((previous & c->conditionMask) == c->conditionMask) frozen[c] = c->activeEdges;
        }
        KTMotionArea activated;
        const bool changed = f.SetSectorMask(0, 0, mask, activated);
        auto passes = [mask](uint32_t own) { return (mask & own) == own; };

        const auto active = Flatten(f.ActiveCorners(0, 0)), inactive = Flatten(f.InactiveCorners(0, 0));
        bool zoneChanged = false;
        uint32_t switchedOn = 0;
        for (KTPathCorner* c : corners) {
            const bool on = passes(c->conditionMask);
            ASSERT_EQ(active.count(c), on ? 1u : 0u);
            ASSERT_EQ(inactive.count(c), on ? 0u : 1u);
            std::set<KTPathEdge*> wantActive, wantInactive;
            for (KTPathEdge* e : allEdges[c])
                (passes(e->conditionMask) ? wantActive : wantInactive).insert(e);
            ASSERT_EQ(c->activeEdges.size() + c->inactiveEdges.size(), allEdges[c].size());
            if (on) {
                ASSERT_EQ(AsSet(c->activeEdges), wantActive);
                ASSERT_EQ(AsSet(c->inactiveEdges), wantInactive);
            } else {
                ASSERT_EQ(c->activeEdges, frozen[c]);
            }
        }
        for (KTSectorZone* z : zones) {
            const bool on = passes(z->levelValue);
            ASSERT_EQ(z->active, on ? 1 : 0);
            ASSERT_EQ(level.LineOf(z)->IsActive(), on);
            const bool wasOn = (previous & z->levelValue) == z->levelValue;
            zoneChanged = zoneChanged || wasOn != on;
            if (on && !wasOn) ++switchedOn;
        }
        ASSERT_EQ(changed, zoneChanged);
        ASSERT_EQ(activated.zones.Count(), switchedOn);
        previous = mask;
    }
}

}  // namespace
