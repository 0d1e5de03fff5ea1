#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "GridTestSetup.h"
#include "QFLibNG/QFRandom.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTRayHit.h"
#include "game/level/KTSightObstacle.h"
#include "tools/LevelGridBuilder.h"

using fixtures::LevelGridBuilder;

namespace {

using V = QFVector3;

std::string Show(const V& v) { return testing::PrintToString(std::vector<float>{v.x, v.y, v.z}); }

// A 640 x 512 level: a box standing on the ground (100..200 square, top 50), an overhang
// (300..400 by 100..200, underside 20, top 40), two overlapping boxes (450..520 with top 30 and
// 500..560 with top 60, y 100..200) and a box over the level's left edge (-10..50 by 0..60, top
// 30). Every outline runs clockwise on the map, so wall normals point out.
struct Level {
    // The builder is gone once the constructor returns, while the tests go on reading and changing
    // the obstacles, so the pointers below rely on the obstacles living as long as the grid.
    std::unique_ptr<KTFastFindGrid> grid;
    KTSightObstacle* box = nullptr;
    KTSightObstacle* overhang = nullptr;
    KTSightObstacle* low = nullptr;
    KTSightObstacle* high = nullptr;
    KTSightObstacle* edge = nullptr;

    Level()
    {
        LevelGridBuilder b(10, 8, 1);
        box = b.SightBox(100, 100, 200, 200, 0, 50);
        overhang = b.SightBox(300, 100, 400, 200, 20, 40);
        low = b.SightBox(450, 100, 520, 200, 0, 30);
        high = b.SightBox(500, 100, 560, 200, 0, 60);
        edge = b.SightBox(-10, 0, 50, 60, 0, 30);
        grid = b.Compile();
    }
};

}  // namespace

TEST(GridSegmentTest, GroundBoxAndOverhang)
{
    Level level;
    struct Case {
        const char* name;
        V a, b;
        bool free;
    };
    // Height 0 is still free of the ground, -1 is not. Meeting a box at its corner (100, 100)
    // counts as blocked, while staying inside without passing a face is free. The segment along
    // the wall at x 100 falls from 60 at y 150 to 40 at y 400; where the wall ends, at y 200, it
    // is still at 56, above the top at 50, so nothing stops it.
    const Case cases[] = {
        {"through the ground", {0, 300, 10}, {100, 300, -1}, false},
        {"down to the ground", {0, 300, 10}, {100, 300, 0}, true},
        {"both ends above the top, over the footprint", {50, 150, 60}, {250, 150, 60}, true},
        {"from above the top to the foot beside, through the wall", {150, 150, 60}, {250, 150, 0}, false},
        {"from above the top into the footprint", {150, 150, 80}, {160, 150, 10}, false},
        {"both ends inside the box", {120, 150, 10}, {180, 150, 20}, true},
        {"touching a corner only", {50, 150, 10}, {150, 50, 10}, false},
        {"along a wall, one end above, leaving past its end", {100, 150, 60}, {100, 400, 40}, true},
        {"beside the box", {60, 70, 10}, {250, 70, 10}, true},
        {"under the overhang", {250, 150, 10}, {440, 170, 10}, true},
        {"through the overhang's wall", {250, 150, 30}, {350, 150, 30}, false},
        {"up through the underside", {350, 150, 10}, {360, 150, 30}, false},
        {"inside the overhang", {320, 150, 25}, {380, 150, 35}, true},
        {"over the overhang", {250, 150, 45}, {420, 150, 41}, true},
        // A segment standing upright has no slope; it spans its two heights over one point.
        {"upright, through the top", {150, 150, 100}, {150, 150, 10}, false},
        {"upright, inside", {150, 150, 10}, {150, 150, 40}, true},
        {"upright, above", {150, 150, 80}, {150, 150, 60}, true},
        {"upright, on a wall", {100, 150, 10}, {100, 150, 30}, false},
        {"upright, under the overhang", {350, 150, 5}, {350, 150, 15}, true},
        {"upright, into the underside", {350, 150, 5}, {350, 150, 25}, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(level.grid->TestSegment(c.a, c.b, 1), c.free) << c.name;
    }
}

TEST(GridSegmentTest, FlagsSelectTheObstacles)
{
    Level level;
    // Flags and the active mark are changed after the grid is compiled and must take effect at
    // once, so a query has to read them from the obstacle each time.
    level.box->flags = 2;
    EXPECT_TRUE(level.grid->TestSegment(V(50, 150, 10), V(150, 150, 10), 1));
    EXPECT_FALSE(level.grid->TestSegment(V(50, 150, 10), V(150, 150, 10), 2));
    level.box->active = 0;
    EXPECT_TRUE(level.grid->TestSegment(V(50, 150, 10), V(150, 150, 10), 2));
}

// The tests of many segments from the cells a box gathered once answer as the plain test: for
// segments in the box and for those that leave it, over the level's obstacles and a mobile
// element's, with every flag.
TEST(GridSegmentTest, SegmentsTestedWithinAGatheredBoxAnswerAsAlone)
{
    Level level;
    // The crate is not part of the level: the carts alone carry it, by pointer. The test owns it
    // and declares it first, so that it outlives them.
    const std::unique_ptr<KTSightObstacle> crate(LevelGridBuilder::NewSightBox(220, 300, 260, 340, 0, 40));
    leveltest::StandInMobile cart;
    cart.bounds = QFGeoBoundingBox2D(215, 295, 265, 345);
    cart.obstacles = {crate.get()};
    // A copy that shares the crate, but on floor 1 and with bounds over the entire level, so that
    // its bounds cannot rule it out and its floor is what tells it from the first cart.
    leveltest::StandInMobile upstairs = cart;
    upstairs.floor = 1;
    upstairs.bounds = QFGeoBoundingBox2D(0, 0, 640, 512);
    leveltest::StandInWorld world;
    world.mobiles = {&upstairs, &cart};

    QFSeedRandom(7071);
    auto unit = [] { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); };
    const int flagsOf[] = {1, 2, 0, 3};
    int blocked = 0, free = 0, leaving = 0;
    // One object serves all 300 boxes, so gathering has to replace what the previous box left in
    // it.
    KTFastFindGrid::ObstacleCells near;
    for (int b = 0; b < 300; ++b) {
        const V a(unit() * 740 - 50, unit() * 610 - 50, unit() * 80);
        const float r = 20 + unit() * 250;
        level.grid->GatherObstacleCells(QFGeoBoundingBox2D(a.x - r, a.y - r, a.x + r, a.y + r), near);
        for (int k = 0; k < 20; ++k) {
            // Ends lie up to 1.2 times the box's half size from the start on each axis, so nearly
            // a third fall outside it: 1 - 1 / 1.44 is about 0.31. Heights from -10 to 90 bring
            // the ground into play.
            const V e(a.x + (unit() * 2.4f - 1.2f) * r, a.y + (unit() * 2.4f - 1.2f) * r, unit() * 100 - 10);
            const int flags = flagsOf[k % 4];
            const bool alone = level.grid->TestSegment(a, e, flags);
            ASSERT_EQ(level.grid->TestSegmentWithin(near, a, e, flags), alone)
                << "box " << b << " from " << Show(a) << " to " << Show(e) << " flags " << flags;
            (alone ? free : blocked) += 1;
            leaving += std::fabs(e.x - a.x) > r || std::fabs(e.y - a.y) > r;
        }
    }
    // Agreement would prove little if the segments all came out alike, so of the 6000 tested, more
    // than 500 have to be blocked, more than 500 free, and more than 500 have to leave the box.
    EXPECT_GT(blocked, 500);
    EXPECT_GT(free, 500);
    EXPECT_GT(leaving, 500);
    // Cells never gathered hold no box: every segment is tested alone.
    const KTFastFindGrid::ObstacleCells none;
    EXPECT_FALSE(level.grid->TestSegmentWithin(none, V(50, 150, 10), V(150, 150, 10), 1));
    EXPECT_TRUE(level.grid->TestSegmentWithin(none, V(50, 150, 60), V(250, 150, 60), 1));
}

TEST(GridSegmentTest, HeightParameters)
{
    float slope = -1, offset = -1;
    // The larger step on the map picks the axis, and true means x. Here x grows by 20 and the
    // height by 10, so the slope is 0.5 and the offset, the height at x 0, is 5 - 0.5 * 10 = 0.
    EXPECT_TRUE(KTFastFindGrid::LineHeightParameters(V(10, 0, 5), V(30, 5, 15), slope, offset));
    EXPECT_FLOAT_EQ(slope, 0.5f);
    EXPECT_FLOAT_EQ(offset, 0.0f);
    // |dx| = |dy| goes by y.
    EXPECT_FALSE(KTFastFindGrid::LineHeightParameters(V(0, 10, 0), V(10, 20, 10), slope, offset));
    // Taken along y, the height grows by 10 over 10, and 0 - 1 * 10 gives the offset.
    EXPECT_FLOAT_EQ(slope, 1.0f);
    EXPECT_FLOAT_EQ(offset, -10.0f);
    // Upright: no division by zero.
    EXPECT_FALSE(KTFastFindGrid::LineHeightParameters(V(3, 4, 2), V(3, 4, 9), slope, offset));
    // Without a step on the map the offset is the height of the first point.
    EXPECT_EQ(slope, 0.0f);
    EXPECT_EQ(offset, 2.0f);
}

TEST(GridRayCast, FacesOfTheBoxAndTheOverhang)
{
    Level level;
    const V up = level.box->topPlane.GetNormal();
    struct Case {
        const char* name;
        V a, b;
        int kind;  // 0: free
        V hit;
        // The field of Level that holds the expected obstacle; null where the ground is hit or
        // nothing is.
        KTSightObstacle* Level::*obstacle;
        V normal;  // x and y only for walls
    };
    const V none(0, 0, 0);
    // The nearer hit has to win. Falling from 10 at x 80 to -10 at x 180, a ray is at height 6 at
    // the wall, x 100, and would reach the ground at x 130, so the wall is reported. Rising from
    // -3 at x 40 to 7 at x 140, it meets the ground at x 70, before the wall. A wall stops a ray
    // coming from outside, while one that starts inside the box leaves freely.
    const Case cases[] = {
        {"left wall", {50, 150, 10}, {150, 150, 10}, KTRayHit::Wall, {100, 150, 10}, &Level::box, {-1, 0, 0}},
        {"right wall",
         {250, 150, 10},
         {150, 150, 10},
         KTRayHit::Wall,
         {200, 150, 10},
         &Level::box,
         {1, 0, 0}},
        {"upper wall",
         {150, 50, 10},
         {150, 150, 10},
         KTRayHit::Wall,
         {150, 100, 10},
         &Level::box,
         {0, -1, 0}},
        {"lower wall",
         {150, 250, 10},
         {150, 150, 10},
         KTRayHit::Wall,
         {150, 200, 10},
         &Level::box,
         {0, 1, 0}},
        {"top", {120, 150, 80}, {180, 150, 20}, KTRayHit::Top, {150, 150, 50}, &Level::box, up},
        {"leaving through a wall", {150, 150, 10}, {250, 150, 10}, 0, none, nullptr, none},
        {"above everything", {0, 150, 70}, {630, 150, 70}, 0, none, nullptr, none},
        {"underside",
         {320, 150, 10},
         {380, 150, 30},
         KTRayHit::Underside,
         {350, 150, 20},
         &Level::overhang,
         level.overhang->basePlane.GetNormal()},
        {"under the overhang", {250, 150, 10}, {440, 150, 10}, 0, none, nullptr, none},
        {"overhang's wall",
         {250, 150, 30},
         {350, 150, 30},
         KTRayHit::Wall,
         {300, 150, 30},
         &Level::overhang,
         {-1, 0, 0}},
        {"two boxes in one cluster: the nearer",
         {600, 150, 10},
         {440, 150, 10},
         KTRayHit::Wall,
         {560, 150, 10},
         &Level::high,
         {1, 0, 0}},
        {"the wall before the ground",
         {80, 150, 10},
         {180, 150, -10},
         KTRayHit::Wall,
         {100, 150, 6},
         &Level::box,
         {-1, 0, 0}},
        {"the ground before the wall",
         {40, 150, -3},
         {140, 150, 7},
         KTRayHit::Ground,
         {70, 150, 0},
         nullptr,
         none},
        {"down through the ground, nothing on the way",
         {600, 400, 5},
         {620, 420, -5},
         KTRayHit::Ground,
         {610, 410, 0},
         nullptr,
         none},
        {"below the ground past the box, candidates gathered",
         {50, 150, -5},
         {250, 150, -5},
         0,
         none,
         nullptr,
         none},
        // A level ray below the ground has no ground point: it is under the ground from its start.
        {"below the ground, level, nothing gathered",
         {600, 400, -5},
         {620, 420, -5},
         KTRayHit::Ground,
         {600, 400, 0},
         nullptr,
         none},
        // Vertical rays go to the vertical casts; their hits count as the ground.
        {"vertical down onto the top",
         {150, 150, 100},
         {150, 150, 0},
         KTRayHit::Ground,
         {150, 150, 50},
         &Level::box,
         up},
        {"vertical up into the underside",
         {350, 150, 5},
         {350, 150, 100},
         KTRayHit::Ground,
         {350, 150, 20},
         &Level::overhang,
         level.overhang->topPlane.GetNormal()},
        {"vertical down to the ground",
         {10, 300, 5},
         {10, 300, -5},
         KTRayHit::Ground,
         {10, 300, 0},
         nullptr,
         {0, 0, 1}},
    };
    for (const Case& c : cases) {
        // These start values show which outputs a hit writes: a normal component that still holds
        // 7 was left alone.
        V hit(-1, -1, -1), normal(7, 7, 7);
        int kind = -9;
        // Stale values the cast must overwrite on a hit.
        KTSightObstacle* obstacle = level.box;
        const bool free = level.grid->CastRayEx(c.a, c.b, hit, normal, kind, obstacle, 1);
        EXPECT_EQ(free, c.kind == 0) << c.name;
        if (c.kind == 0) continue;
        EXPECT_EQ(kind, c.kind) << c.name;
        EXPECT_NEAR(hit.x, c.hit.x, 1e-3) << c.name << " " << Show(hit);
        EXPECT_NEAR(hit.y, c.hit.y, 1e-3) << c.name << " " << Show(hit);
        EXPECT_NEAR(hit.z, c.hit.z, 1e-3) << c.name << " " << Show(hit);
        EXPECT_EQ(obstacle, c.obstacle ? level.*(c.obstacle) : nullptr) << c.name;
        if (kind == KTRayHit::Wall) {
            EXPECT_NEAR(normal.x, c.normal.x, 1e-5) << c.name;
            EXPECT_NEAR(normal.y, c.normal.y, 1e-5) << c.name;
            EXPECT_EQ(normal.z, 7) << c.name << ": a wall leaves the normal's height";
        } else if (c.obstacle || c.a.x == c.b.x) {
            // Walls are handled above, so equal x singles out the vertical rays here. Their ground
            // hit writes the normal (0, 0, 1); that of a slanting ray writes none.
            EXPECT_EQ(Show(normal), Show(c.normal)) << c.name;
        } else {
            EXPECT_EQ(Show(normal), Show(V(7, 7, 7))) << c.name << ": the ground leaves the normal";
        }
        // CastRay answers the same hit.
        V plain(-1, -1, -1);
        // Starting from the box shows that a ground hit resets the obstacle to null.
        KTSightObstacle* plainObstacle = level.box;
        EXPECT_FALSE(level.grid->CastRay(c.a, c.b, plain, plainObstacle, 1)) << c.name;
        EXPECT_EQ(Show(plain), Show(hit)) << c.name;
        EXPECT_EQ(plainObstacle, obstacle) << c.name;
    }
}

// Hits farther than the square root of 1e9 from the start still give a defined answer.
TEST(GridRayCast, FarHitIsStillReported)
{
    Level level;
    V hit(-1, -1, -1);
    KTSightObstacle* obstacle = nullptr;
    // The start is 40100 units from the wall, about 1.6e9 when squared. It also lies far off the
    // grid, and the box still has to be found.
    EXPECT_FALSE(level.grid->CastRay(V(-40000, 150, 10), V(150, 150, 10), hit, obstacle, 1));
    EXPECT_EQ(Show(hit), Show(V(100, 150, 10)));
    EXPECT_EQ(obstacle, level.box);
}

TEST(GridRayCast, VerticalCasts)
{
    Level level;
    KTFastFindGrid& g = *level.grid;
    V hit;
    KTSightObstacle* o = nullptr;
    // Down: free only above the ground; the highest top between the heights wins.
    EXPECT_TRUE(g.CastRayDown(V(600, 400, 10), 5, hit, o, 1));
    EXPECT_FALSE(g.CastRayDown(V(600, 400, 10), -5, hit, o, 1));
    EXPECT_EQ(Show(hit), Show(V(600, 400, 0)));
    EXPECT_EQ(o, nullptr);
    // The cast passes the top at 50 before the ground at 0, and the top is what it reports.
    EXPECT_FALSE(g.CastRayDown(V(150, 150, 100), 0, hit, o, 1));
    EXPECT_EQ(Show(hit), Show(V(150, 150, 50)));
    EXPECT_EQ(o, level.box);
    EXPECT_TRUE(g.CastRayDown(V(150, 150, 40), 20, hit, o, 1)) << "a top above the start is not hit";
    EXPECT_TRUE(g.CastRayDown(V(150, 150, 40), 40, hit, o, 1));
    // With the end above the start the cast is not free, and the hit is placed at the end height,
    // 60, not at the box's top. Equal heights, as in the call before, are free.
    EXPECT_FALSE(g.CastRayDown(V(150, 150, 40), 60, hit, o, 1)) << "a downward cast that rises";
    EXPECT_EQ(Show(hit), Show(V(150, 150, 60)));
    // x = -0.5 truncates to column 0; -1.5 lies off the grid.
    EXPECT_FALSE(g.CastRayDown(V(-0.5f, 30, 100), 0, hit, o, 1));
    EXPECT_EQ(Show(hit), Show(V(-0.5f, 30, 30)));
    EXPECT_EQ(o, level.edge);
    // Off the grid the answer is the ground at 0, although the cast ends at 50. The box over the
    // level's edge covers this point but is not reported.
    EXPECT_FALSE(g.CastRayDown(V(-1.5f, 30, 100), 50, hit, o, 1));
    EXPECT_EQ(Show(hit), Show(V(-1.5f, 30, 0)));
    EXPECT_EQ(o, nullptr);

    // Up: free in a cell without obstacles whatever the end; the lowest underside wins.
    EXPECT_TRUE(g.CastRayUp(V(600, 400, 5), 100, hit, o, 1));
    // This cell holds nothing to hit, so even a cast that stays below the ground is free.
    EXPECT_TRUE(g.CastRayUp(V(600, 400, -10), -5, hit, o, 1));
    EXPECT_FALSE(g.CastRayUp(V(350, 150, 5), 100, hit, o, 1));
    EXPECT_EQ(Show(hit), Show(V(350, 150, 20)));
    EXPECT_EQ(o, level.overhang);
    EXPECT_TRUE(g.CastRayUp(V(350, 150, 5), 15, hit, o, 1));
    // The cell spans x 320..384 and y 192..256. The overhang reaches into it as far as y 200, so
    // the cell has an obstacle, though not over this point; a cast that ends below the ground is
    // then stopped at height 0.
    EXPECT_FALSE(g.CastRayUp(V(380, 250, -10), -5, hit, o, 1))
        << "obstacles in the cell, none above, below ground";
    EXPECT_EQ(Show(hit), Show(V(380, 250, 0)));
    // The mirror of the rising downward cast: the hit lies at the end height, 10.
    EXPECT_FALSE(g.CastRayUp(V(350, 150, 30), 10, hit, o, 1)) << "an upward cast that falls";
    EXPECT_EQ(Show(hit), Show(V(350, 150, 10)));
}
