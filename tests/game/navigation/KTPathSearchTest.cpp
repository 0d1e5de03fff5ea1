// The path search over the builder's graphs: goals it refuses, the straight move, the path's
// shape, corners and passages it must not use, doors, and random searches checked leg by leg
// against a sampled sweep and against the plain sorted open list.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "PathTestSetup.h"

using pathtest::PathLevel;

namespace {

constexpr int16_t kRoom = 0;  // the first area's sector id

// Whether the box of half extents (ex, ey), moved from a to b in steps of half a unit, always
// stays strictly inside the room and clear of the blocks' insides.
bool SampledSweepFree(const fixtures::PathRoom& room, const QFGeoPoint2D& a, const QFGeoPoint2D& b, float ex,
                      float ey)
{
    const float length = std::hypot(b.x - a.x, b.y - a.y);
    const int steps = std::max(1, static_cast<int>(std::ceil(length / 0.5f)));
    for (int i = 0; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        const float x = a.x + (b.x - a.x) * t, y = a.y + (b.y - a.y) * t;
        const fixtures::PathRect& r = room.room;
        if (x - ex <= r.x0 || x + ex >= r.x1 || y - ey <= r.y0 || y + ey >= r.y1) return false;
        for (const fixtures::PathZone& z : room.zones) {
            if (x + ex > z.box.x0 && x - ex < z.box.x1 && y + ey > z.box.y0 && y - ey < z.box.y1)
                return false;
        }
    }
    return true;
}

TEST(PathSearch, GoalsOffTheGridOrOnALineGiveNoPoints)
{
    PathLevel level(pathtest::BlocksPlan());
    const QFGeoPoint2D start(100, 100);
    const QFGeoPoint2D goals[] = {
        {5, 100},    // the shrunk box leaves the grid on the left
        {100, 765},  // and at the bottom
        {400, 350},  // a block's edge runs through it
        {40, 200},   // the room's wall
    };
    for (const QFGeoPoint2D& goal : goals) {
        EXPECT_FALSE(level.finder.Search(0, kRoom, 0, start, goal, true)) << goal.x << "," << goal.y;
        EXPECT_TRUE(level.finder.ResultPoints().empty());
    }
}

// A sweep first tries where the sweep before it was blocked: its answer must be the one it has
// right after Prepare, whatever was swept before (from the same start, as a search's sweeps are,
// or from elsewhere), for short, long, axis-parallel and grazing moves.
TEST(PathSearch, SweepsAnswerAsAfterPrepareWhateverWasSweptBefore)
{
    PathLevel level(pathtest::BlocksPlan());
    KTPathFinder& f = level.finder;
    std::mt19937 random(4143);
    std::uniform_real_distribution<float> x(0, 1024), y(0, 736), step(-90, 90);
    int blocked = 0, freeAfterBlocked = 0;
    for (int i = 0; i < 3000; ++i) {
        const QFGeoPoint2D a(x(random), y(random));
        QFGeoPoint2D b =
            i % 3 ? QFGeoPoint2D(a.x + step(random), a.y + step(random)) : QFGeoPoint2D(x(random), y(random));
        if (i % 7 == 0) b.x = a.x;
        if (i % 11 == 0) b.y = 300;  // along a block's edge
        ASSERT_TRUE(f.Prepare(0, 0, static_cast<int16_t>(i % 2)));
        const bool expected = f.IsSweepFree(a, b);
        ASSERT_TRUE(f.Prepare(0, 0, static_cast<int16_t>(i % 2)));
        const QFGeoPoint2D from = i % 2 ? a : QFGeoPoint2D(x(random), y(random));
        bool before = true;
        for (int k = 0; k < 3 && before; ++k)
            before = f.IsSweepFree(from, QFGeoPoint2D(x(random), y(random)));
        ASSERT_EQ(f.IsSweepFree(a, b), expected) << "sweep " << i;
        blocked += expected ? 0 : 1;
        freeAfterBlocked += expected && !before ? 1 : 0;
    }
    EXPECT_GT(blocked, 300);
    EXPECT_GT(freeAfterBlocked, 300);
}

// Start and goal both in the strips of quadrant 1 of the block's corner (400, 300).
const QFGeoPoint2D kBesideStart(300, 350), kBesideGoal(450, 200);

TEST(PathSearch, OnlyAMovedStartGetsTheStraightMoveAndThreePointsStayUnsmoothed)
{
    PathLevel level(pathtest::BlocksPlan());
    ASSERT_TRUE(level.finder.Search(0, kRoom, 0, kBesideStart, kBesideGoal, true));
    ASSERT_EQ(level.finder.ResultPoints().size(), 1u);
    EXPECT_EQ(level.finder.ResultPoints()[0], kBesideGoal);

    // The straight move is free, yet an unmoved start goes by the corner, and the three points
    // are kept as they are.
    ASSERT_TRUE(level.finder.Search(0, kRoom, 0, kBesideStart, kBesideGoal, false));
    const auto& points = level.finder.ResultPoints();
    ASSERT_EQ(points.size(), 3u);
    EXPECT_EQ(points[0], kBesideStart);
    EXPECT_EQ(points[1], QFGeoPoint2D(388, 290));
    EXPECT_EQ(points[2], kBesideGoal);
    EXPECT_EQ(level.finder.ResultCorner()->point, QFGeoPoint2D(400, 300));
}

TEST(PathSearch, UnknownSectorFailsTheSearch)
{
    PathLevel level(pathtest::BlocksPlan());
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(level.finder.Search(0, 3, 0, kBesideStart, kBesideGoal, true));
    EXPECT_TRUE(warnings.Saw("ConvertSector failed (sector 3)"));
    EXPECT_FALSE(level.finder.Search(0, kRoom, 2, kBesideStart, kBesideGoal, true));  // no such size class
    EXPECT_FALSE(level.finder.Search(1, kRoom, 0, kBesideStart, kBesideGoal, true));  // no such floor
}

KTPathCorner* CornerAt(KTPathFinder& f, const QFGeoPoint2D& p)
{
    for (KTPathCorner* c : f.CornersInFileOrder(0, 0)) {
        if (c->point == p) return c;
    }
    return nullptr;
}

TEST(PathSearch, CornersWithoutFreeQuadrantsAreNeverOnAPath)
{
    // The corner (400, 300) is corner 0 of group 0; as a level holds it, no passage of its size
    // class leads to it. Seeding passes it by.
    PathLevel level(pathtest::BlocksPlan(), [](KTPathGraphRecord& g) {
        g.layers[0].areas[0].groups[0].corners[0].freeQuadrants[0] = 0;
        for (auto& e : g.edges) {
            const auto& t = e.target;
            if (t.layer == 0 && t.area == 0 && t.group == 0 && t.position == 0) e.passages[0] = 0;
        }
    });
    ASSERT_TRUE(level.finder.Search(0, kRoom, 0, kBesideStart, kBesideGoal, false));
    EXPECT_NE(level.finder.ResultCorner()->point, QFGeoPoint2D(400, 300));
    EXPECT_EQ(level.finder.SearchState(*CornerAt(level.finder, QFGeoPoint2D(400, 300))), 0);
}

TEST(PathSearch, DiagonalFreeQuadrantsAreSeededButNeitherExpandedNorAccepted)
{
    for (uint8_t diagonal : {uint8_t{5}, uint8_t{10}}) {
        SCOPED_TRACE(int(diagonal));
        PathLevel level(pathtest::BlocksPlan(), [diagonal](KTPathGraphRecord& g) {
            g.layers[0].areas[0].groups[0].corners[0].freeQuadrants[0] = diagonal | 1;
        });
        // 5 | 1 is 5; 10 | 1 is 11, a plain corner: the control.
        const bool isDiagonal = (diagonal | 1) == 5;
        KTPathCorner* corner = CornerAt(level.finder, QFGeoPoint2D(400, 300));
        const bool found = level.finder.Search(0, kRoom, 0, kBesideStart, kBesideGoal, false);
        EXPECT_EQ(level.finder.SearchState(*corner), 1);  // seeded
        if (!isDiagonal) {
            EXPECT_EQ(level.finder.ResultCorner(), corner);
            continue;
        }
        if (found) {
            EXPECT_NE(level.finder.ResultCorner(), corner);
        }
        for (KTPathCorner* c : level.finder.CornersInFileOrder(0, 0)) {
            if (const KTPathEdge* e = level.finder.ParentEdge(*c)) {
                EXPECT_NE(e->owner, corner);
            }
        }
    }
}

TEST(PathSearch, NoPassageIsNeverTaken)
{
    // Every edge without a passage for size class 0 (passage 0 has kind 0xFF).
    PathLevel level(pathtest::BlocksPlan(), [](KTPathGraphRecord& g) {
        for (auto& e : g.edges) e.passages[0] = 0;
    });
    std::mt19937 random(7);
    std::uniform_real_distribution<float> x(60, 960), y(60, 680);
    int found = 0;
    for (int i = 0; i < 60; ++i) {
        if (!level.finder.Search(0, kRoom, 0, {x(random), y(random)}, {x(random), y(random)}, false))
            continue;
        ++found;
        EXPECT_EQ(level.finder.ParentEdge(*level.finder.ResultCorner()), nullptr);
    }
    EXPECT_GT(found, 0);
}

TEST(PathSearch, ClosedDoorFailsTheSearchAndOpenDoorSucceeds)
{
    PathLevel level(pathtest::DoorPlan());
    const QFGeoPoint2D start(300, 200), goal(700, 200);
    EXPECT_FALSE(level.finder.Search(0, kRoom, 0, start, goal, false));
    KTMotionArea activated;
    level.finder.SetSectorMask(
        0, 0, (KTPathFinder::InitialSectorMask & ~pathtest::kDoorClosed) | pathtest::kDoorOpen, activated);
    ASSERT_TRUE(level.finder.Search(0, kRoom, 0, start, goal, false));
    const auto& points = level.finder.ResultPoints();
    EXPECT_EQ(points.front(), start);
    EXPECT_EQ(points.back(), goal);
    const fixtures::PathRoom open{{32, 32, 992, 704}, {{{480, 32, 540, 300}, 0}, {{480, 400, 540, 704}, 0}}};
    for (size_t i = 1; i < points.size(); ++i)
        EXPECT_TRUE(SampledSweepFree(open, points[i - 1], points[i], 10, 8));
    // Closed again: no way through.
    level.finder.SetSectorMask(0, 0, KTPathFinder::InitialSectorMask, activated);
    EXPECT_FALSE(level.finder.Search(0, kRoom, 0, start, goal, false));
}

// Random free starts and goals among the blocks, both size classes, moved and unmoved starts.
TEST(PathSearch, RandomPathsAreSweptFreeAndMatchTheSortedList)
{
    const fixtures::PathLevelPlan plan = pathtest::BlocksPlan();
    const fixtures::PathRoom& room = plan.floors[0][0];
    PathLevel heap(plan), sorted(plan);
    sorted.finder.UseSortedListOpenList(true);
    std::mt19937 random(4141);
    std::uniform_real_distribution<float> x(40, 984), y(40, 696);
    int found = 0, viaCorners = 0;
    for (int i = 0; i < 300; ++i) {
        const int16_t sizeClass = static_cast<int16_t>(i % 2);
        const QFGeoVector2D& h = heap.finder.SizeClassExtents(sizeClass);
        QFGeoPoint2D start(x(random), y(random)), goal(x(random), y(random));
        if (!SampledSweepFree(room, start, start, h.x, h.y) || !SampledSweepFree(room, goal, goal, h.x, h.y))
            continue;
        const bool moved = (i % 3) == 0;
        const bool ok = heap.finder.Search(0, kRoom, sizeClass, start, goal, moved);
        ASSERT_EQ(sorted.finder.Search(0, kRoom, sizeClass, start, goal, moved), ok);
        const auto& points = heap.finder.ResultPoints();
        ASSERT_EQ(points.size(), sorted.finder.ResultPoints().size());
        for (size_t k = 0; k < points.size(); ++k) ASSERT_EQ(points[k], sorted.finder.ResultPoints()[k]);
        if (!ok) continue;
        ++found;
        ASSERT_EQ(points.back(), goal);
        if (points.size() == 1) continue;
        ++viaCorners;
        ASSERT_EQ(points.front(), start);
        for (size_t k = 1; k < points.size(); ++k) {
            ASSERT_TRUE(SampledSweepFree(room, points[k - 1], points[k], h.x - 2, h.y - 2))
                << "leg " << k << " of search " << i;
        }
    }
    EXPECT_GT(found, 40);
    EXPECT_GT(viaCorners, 20);
}

// Goals anywhere, inside blocks too (a box that touches no line there, so every corner is tried
// and the whole graph expanded before the search fails), while the door opens and closes between
// searches: the heap and the plain sorted list give the same answers and the same points.
TEST(PathSearch, GoalsAnywhereWithTheDoorSwitchingMatchTheSortedList)
{
    const fixtures::PathLevelPlan plan = pathtest::DoorPlan();
    PathLevel heap(plan), sorted(plan);
    sorted.finder.UseSortedListOpenList(true);
    std::mt19937 random(4142);
    std::uniform_real_distribution<float> x(40, 984), y(40, 696);
    const uint32_t open = (KTPathFinder::InitialSectorMask & ~pathtest::kDoorClosed) | pathtest::kDoorOpen;
    int found = 0, failedInsideWall = 0;
    for (int i = 0; i < 200; ++i) {
        if (i % 10 == 0) {
            const uint32_t mask = (i / 10) % 2 ? open : KTPathFinder::InitialSectorMask;
            KTMotionArea activatedHeap, activatedSorted;
            heap.finder.SetSectorMask(0, 0, mask, activatedHeap);
            sorted.finder.SetSectorMask(0, 0, mask, activatedSorted);
        }
        QFGeoPoint2D start(x(random), y(random));
        while (start.x > 460 && start.x < 560) start = QFGeoPoint2D(x(random), y(random));
        // Every fourth goal inside the wall, clear of its lines by more than the box.
        const QFGeoPoint2D goal = i % 4 == 0 ? QFGeoPoint2D(510, 100 + static_cast<float>(i % 7) * 25)
                                             : QFGeoPoint2D(x(random), y(random));
        const bool ok = heap.finder.Search(0, kRoom, 0, start, goal, false);
        ASSERT_EQ(sorted.finder.Search(0, kRoom, 0, start, goal, false), ok) << "search " << i;
        const auto& points = heap.finder.ResultPoints();
        ASSERT_EQ(points, sorted.finder.ResultPoints()) << "search " << i;
        if (i % 4 == 0) {
            EXPECT_FALSE(ok) << "search " << i;
            ++failedInsideWall;
        }
        found += ok ? 1 : 0;
    }
    EXPECT_GT(found, 40);
    EXPECT_EQ(failedInsideWall, 50);
}

}  // namespace

// A fence in the area's outline that no obstacle line follows: the sweeps across it are free,
// so only the outline keeps the corner a path reaches the goal from, and those it is seeded
// from, on the goal's and the start's side.
TEST(PathSearch, TheOutlineAloneKeepsTheFirstAndLastCornersOnTheirSide)
{
    constexpr float kFence = 600.0f;
    const fixtures::PathLevelPlan plan = pathtest::BlocksPlan();
    PathLevel level(plan);
    level.loaded.level->activeAreas[0][0]->outline.Add(
        QFGeoSegment2D(QFGeoPoint2D(kFence, 32.0f), QFGeoPoint2D(kFence, 704.0f)));
    const fixtures::PathRoom& room = plan.floors[0][0];
    std::mt19937 random(4144);
    std::uniform_real_distribution<float> x(40, 984), y(40, 696);
    const auto side = [](float v) { return v < kFence; };
    int checked = 0;
    for (int i = 0; i < 300; ++i) {
        QFGeoPoint2D start(x(random), y(random)), goal(x(random), y(random));
        if (!SampledSweepFree(room, start, start, 12, 10) || !SampledSweepFree(room, goal, goal, 12, 10))
            continue;
        if (!level.finder.Search(0, kRoom, 0, start, goal, false) || !level.finder.ResultCorner()) continue;
        const KTPathCorner& last = *level.finder.ResultCorner();
        ASSERT_EQ(side(last.point.x), side(goal.x)) << "search " << i;
        const KTPathCorner* first = &last;
        while (const KTPathEdge* e = level.finder.ParentEdge(*first)) first = e->owner;
        ASSERT_EQ(side(first->point.x), side(start.x)) << "search " << i;
        if (side(start.x) != side(goal.x)) ++checked;
    }
    EXPECT_GT(checked, 20);
}
