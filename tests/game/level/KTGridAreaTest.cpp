#include <gtest/gtest.h>

#include "GridTestSetup.h"
#include "LevelTestSetup.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSectorZone.h"
#include "tools/LevelGridBuilder.h"

using fixtures::LevelGridBuilder;
using leveltest::RecordingElement;
using leveltest::StandInMobile;
using leveltest::StandInWorld;

namespace {

using Box = QFGeoBoundingBox2D;
using P = QFGeoPoint2D;

std::string Show(const Box& b)
{
    return testing::PrintToString(std::vector<float>{b.min.x, b.min.y, b.max.x, b.max.y});
}

}  // namespace

// The room of the builder: 64..320 on both axes, walls facing inwards, a door gap in the right
// wall at y 160..224, on floors 0 and 1; floor 2 is the empty extra floor.
TEST(GridAreaFree, WallsAndTheLevelEdge)
{
    auto grid = fixtures::LevelGridBuilder::RoomWithDoor();
    struct Case {
        const char* name;
        Box box;
        uint16_t floor;
        bool free;
    };
    // Contact counts as blocked: the box ending at x 64 just meets the left wall and is refused.
    // Being outside the room is no obstacle, but being off the level is, with no wall near. The
    // last row repeats the top wall's box on floor 2, so walls must be looked up by floor.
    const Case cases[] = {
        {"inside the room", {100, 100, 120, 120}, 0, true},
        {"across the top wall", {100, 50, 120, 70}, 0, false},
        {"touching the left wall from behind", {50, 100, 64, 120}, 1, false},
        {"outside the room", {10, 10, 40, 40}, 0, true},
        {"in the door gap", {315, 170, 330, 210}, 0, true},
        {"wholly outside the level", {700, 10, 720, 30}, 0, false},
        {"across a wall on the empty floor", {100, 50, 120, 70}, 2, true},
    };
    for (const Case& c : cases) EXPECT_EQ(grid->IsAreaFree(c.box, c.floor), c.free) << c.name;
}

TEST(GridClampArea, BackIntoTheLevelThenOutOfTheWalls)
{
    auto grid = fixtures::LevelGridBuilder::RoomWithDoor();
    struct Case {
        const char* name;
        Box box;
        bool ok;
        Box after;
    };
    // The box is shifted whole and keeps its size. The level is 640 by 512, and the far edges stop
    // one unit short: 700..720 becomes 619..639. The box at y 60..80 crosses the wall at 64 with
    // its centre at 70, in front of it, and moves by 5 to 65..85. With its centre at 58 it stays
    // put and the answer is false.
    const Case cases[] = {
        {"left of the level", {-50, 100, -30, 120}, true, {0, 100, 20, 120}},
        {"beyond the right edge", {700, 10, 720, 30}, true, {619, 10, 639, 30}},
        {"beyond both", {-40, 900, -20, 920}, true, {0, 491, 20, 511}},
        // Pushed 1.0 in front of the top wall.
        {"across the top wall", {100, 60, 120, 80}, true, {100, 65, 120, 85}},
        // Its centre lies behind the wall, so the wall never pushes it.
        {"centre behind the wall", {100, 50, 120, 66}, false, {100, 50, 120, 66}},
        {"in a corner", {60, 60, 80, 80}, true, {65, 65, 85, 85}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Box box = c.box;
        EXPECT_EQ(grid->ClampAreaIntoLevel(box, 0), c.ok);
        EXPECT_EQ(Show(box), Show(c.after));
    }
}

TEST(GridPushArea, PullsBackToTheReferencesSideOfAWall)
{
    auto grid = fixtures::LevelGridBuilder::RoomWithDoor();
    // Above the room, clear of the top wall; the reference point is inside the room.
    Box box(100, 40, 120, 60);
    // The box does not touch the wall at y 64 and its centre, y 50, is behind it, yet it moves by
    // 25 to 65..85: the reference point decides which side counts, not the box's own centre.
    EXPECT_TRUE(grid->PushAreaFree(box, P(110, 100), 0));
    EXPECT_EQ(Show(box), Show(Box(100, 65, 120, 85)));
    Box ex(100, 40, 120, 60);
    EXPECT_TRUE(grid->PushAreaFreeEx(ex, P(110, 100), 0));
    EXPECT_EQ(Show(ex), Show(Box(100, 65, 120, 85)));
    // Nothing between: untouched.
    Box clear(100, 100, 120, 120);
    EXPECT_TRUE(grid->PushAreaFree(clear, P(150, 150), 0));
    EXPECT_EQ(Show(clear), Show(Box(100, 100, 120, 120)));

    // A rectangle wider than a corridor cannot get free: 50 passes, then false.
    LevelGridBuilder b(10, 8, 1);
    // The walls are 10 apart and the box is 20 high, so with its centre between them it meets at
    // least one wherever it is pushed.
    b.Wall(0, P(400, 100), P(100, 100));  // faces +y
    b.Wall(0, P(100, 110), P(400, 110));  // faces -y
    auto corridor = b.Compile();
    Box wide(200, 95, 220, 115);
    EXPECT_FALSE(corridor->ClampAreaIntoLevel(wide, 0));
    Box wideEx(200, 95, 220, 115);
    EXPECT_FALSE(corridor->PushAreaFreeEx(wideEx, P(210, 105), 0));
}

TEST(GridSweep, TheSweptShapeForEachSignOfTheMotion)
{
    // The swept box is one unit smaller each way than the half size handed in, hence 4 and 3.
    const P F(100, 100), H(5, 4);  // hx = 4, hy = 3
    struct Case {
        float dx, dy;
        P r0, r1, q0, q1, e0, e1;
    };
    auto at = [](P p, float x, float y) { return P(p.x + x, p.y + y); };
    std::vector<Case> cases;
    auto add = [&](float dx, float dy, P r0, P r1, P q0, P q1, P e0, P e1) {
        cases.push_back({dx, dy, r0, r1, q0, q1, e0, e1});
    };
    const float hx = 4, hy = 3;
    auto T = [&](float dx, float dy) { return P(F.x + dx, F.y + dy); };
    // For the motion (0, 10) the first side runs from (104, 97) to (104, 113) and the second back
    // from (96, 113) to (96, 97), so the four points go once around the swept area.
    add(0, 10, at(F, hx, -hy), at(T(0, 10), hx, hy), at(T(0, 10), -hx, hy), at(F, -hx, -hy), at(F, -hx, -hy),
        at(T(0, 10), hx, hy));
    add(0, -10, at(F, -hx, hy), at(T(0, -10), -hx, -hy), at(T(0, -10), hx, -hy), at(F, hx, hy), at(F, hx, hy),
        at(T(0, -10), -hx, -hy));
    // On a diagonal the corners pointing straight ahead and behind lie outside the band between
    // the two sides, so the search box is taken from them: (96, 97) to (114, 113).
    add(10, 10, at(F, hx, -hy), at(T(10, 10), hx, -hy), at(T(10, 10), -hx, hy), at(F, -hx, hy),
        at(F, -hx, -hy), at(T(10, 10), hx, hy));
    add(10, -10, at(F, -hx, -hy), at(T(10, -10), -hx, -hy), at(T(10, -10), hx, hy), at(F, hx, hy),
        at(F, -hx, hy), at(T(10, -10), hx, -hy));
    add(10, 0, at(F, -hx - 1, -hy), at(T(10, 0), hx - 1, -hy), at(T(10, 0), hx - 1, hy), at(F, -hx - 1, hy),
        at(F, -hx - 1, -hy), at(T(10, 0), hx - 1, hy));
    add(-10, -10, at(T(-10, -10), hx, -hy), at(F, hx, -hy), at(F, -hx, hy), at(T(-10, -10), -hx, hy),
        at(T(-10, -10), -hx, -hy), at(F, hx, hy));
    add(-10, 10, at(T(-10, 10), -hx, -hy), at(F, -hx, -hy), at(F, hx, hy), at(T(-10, 10), hx, hy),
        at(T(-10, 10), -hx, hy), at(F, hx, -hy));
    add(-10, 0, at(T(-10, 0), -hx - 1, -hy), at(F, hx - 1, -hy), at(F, hx - 1, hy),
        at(T(-10, 0), -hx - 1, hy), at(T(-10, 0), -hx - 1, -hy), at(F, hx - 1, hy));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.dx << "," << c.dy);
        QFGeoSegment2D R, Q;
        Box search;
        ASSERT_TRUE(KTFastFindGrid::SweepShape(F, T(c.dx, c.dy), H, R, Q, search));
        EXPECT_EQ(R.start, c.r0);
        EXPECT_EQ(R.end, c.r1);
        EXPECT_EQ(Q.start, c.q0);
        EXPECT_EQ(Q.end, c.q1);
        Box expected;
        expected.Extend(c.e0);
        expected.Extend(c.e1);
        EXPECT_EQ(Show(search), Show(expected));
    }
    QFGeoSegment2D R, Q;
    Box search;
    EXPECT_FALSE(KTFastFindGrid::SweepShape(F, F, H, R, Q, search));
    // Along x alone the shape lies one unit further towards -x at both ends.
    KTFastFindGrid::SweepShape(F, T(10, 0), H, R, Q, search);
    EXPECT_EQ(search.min.x, 100 - 4 - 1);
    EXPECT_EQ(search.max.x, 110 + 4 - 1);
}

TEST(GridSweep, WallsInsideAcrossAndAtTheFrontOfTheSweep)
{
    // A half size of 10 reaches 9 each way, and motion along x shifts the shape by -1. The sweep
    // from x 150 to 250 at y 200 thus covers x 140..258 and y 191..209; the wall at 200..202 meets
    // neither long side and has to be found by lying inside.
    LevelGridBuilder b(10, 8, 1);
    b.Wall(0, P(200, 200), P(202, 200));  // wholly inside the sweep below
    b.Wall(0, P(150, 400), P(160, 400));  // crosses the front edge (x 158) from inside
    b.Wall(0, P(160, 500), P(150, 500));  // the same, its first point outside
    b.Wall(0, P(120, 300), P(120, 320));  // across the path
    auto grid = b.Compile();
    const P H(10, 10);
    struct Case {
        const char* name;
        P from, to;
        bool free;
    };
    // For a wall that crosses the front edge alone, its first point decides. At y 400 it starts at
    // x 150, short of the front at 158, and blocks; at y 500 it starts at 160 and does not.
    const Case cases[] = {
        {"open floor", {100, 100}, {250, 100}, true},
        {"a wall wholly inside", {150, 200}, {250, 200}, false},
        {"a wall across the front edge, first point inside", {100, 400}, {150, 400}, false},
        {"the same wall reversed", {100, 500}, {150, 500}, true},
        {"a wall across the sides", {100, 310}, {150, 310}, false},
        {"no motion on a wall", {120, 310}, {120, 310}, true},
    };
    for (const Case& c : cases) EXPECT_EQ(grid->SweepArea(c.from, c.to, 0, H), c.free) << c.name;

    auto room = fixtures::LevelGridBuilder::RoomWithDoor();
    // The gap is y 160..224. A half size of 5 sweeps y 188..196 and passes; 40 sweeps y 153..231
    // and meets the wall on both sides of the gap.
    EXPECT_TRUE(room->SweepArea(P(300, 192), P(340, 192), 0, P(5, 5)));     // through the door
    EXPECT_FALSE(room->SweepArea(P(300, 100), P(340, 100), 0, P(5, 5)));    // through the wall
    EXPECT_FALSE(room->SweepArea(P(300, 192), P(340, 192), 0, P(40, 40)));  // too wide for it

    // A mobile element's line blocks only the sweep that looks at mobile elements.
    KTGridLine cartSide;
    // The cart and its line are held by pointer, and the world is not handed to the grid: having
    // it alive is enough for SweepAreaEx to see the cart. Declared in this order, the world goes
    // away first.
    cartSide.Set(P(200, 90), P(200, 110), nullptr);
    StandInMobile cart;
    cart.zoneBounds = Box(190, 80, 210, 120);
    cart.lines = {&cartSide};
    StandInWorld world;
    world.mobiles = {&cart};
    EXPECT_TRUE(grid->SweepArea(P(100, 100), P(250, 100), 0, H));
    EXPECT_FALSE(grid->SweepAreaEx(P(100, 100), P(250, 100), 0, H));
}

TEST(GridPlacement, FreeAtSegmentsAndTheGridsExtent)
{
    auto grid = fixtures::LevelGridBuilder::RoomWithDoor();
    const Box shape(-5, -5, 5, 5);
    EXPECT_TRUE(grid->IsAreaFreeAt(P(100, 100), P(150, 150), 0, shape));
    EXPECT_FALSE(grid->IsAreaFreeAt(P(100, 100), P(100, 66), 0, shape));   // ends on the wall
    EXPECT_FALSE(grid->IsAreaFreeAt(P(300, 100), P(340, 100), 0, shape));  // the end is free, the way not
    // Unlike a sweep, which is free without motion, this also tests the box at rest.
    EXPECT_FALSE(grid->IsAreaFreeAt(P(100, 66), P(100, 66), 0, shape));    // blocked where it stands

    EXPECT_FALSE(grid->IsSegmentFree(P(300, 100), P(340, 100), 0));
    EXPECT_TRUE(grid->IsSegmentFree(P(300, 192), P(340, 192), 0));
    EXPECT_TRUE(grid->IsSegmentFree(P(300, 100), P(340, 100), 2));

    struct Case {
        float x, y;
        bool inside;
    };
    // The grid reaches down to 768, four rows of 64 more than the level's 512. At the near edge
    // -0.5 still counts as inside, while -1 does not.
    for (const Case& c : {Case{639.9f, 767.9f, true}, Case{640, 0, false}, Case{0, 768, false},
                          Case{-0.5f, 0, true}, Case{-1, 0, false}}) {
        EXPECT_EQ(grid->IsInsideGrid(P(c.x, c.y)), c.inside) << c.x << "," << c.y;
    }
}

TEST(GridPlacement, FitsTheFirstPlayersFootprintAndFindsPlacesNearObjects)
{
    auto grid = fixtures::LevelGridBuilder::RoomWithDoor();
    KTSectorZone anywhere;
    StandInWorld world;
    KTMapPosition noSector(110, 70, 0, nullptr);
    EXPECT_FALSE(grid->FitPlayerFootprintAt(noSector));
    KTMapPosition nearWall(110, 70, 0, &anywhere);
    // The box's edge ends one unit in front of the wall, at y 65, and its half height of 10 makes
    // that y 75 for the position.
    ASSERT_TRUE(grid->FitPlayerFootprintAt(nearWall));
    EXPECT_EQ(nearWall.x, 110.0f);
    EXPECT_EQ(nearWall.y, 75.0f);

    world.hasPlayer = false;
    KTMapPosition alone(110, 70, 0, &anywhere);
    EXPECT_FALSE(grid->FitPlayerFootprintAt(alone));
    EXPECT_EQ(alone.y, 70.0f);
    world.hasPlayer = true;

    // An object off every sector: pushed towards the place it keeps for itself.
    struct Object : RecordingElement {
        KTMapPosition kept;
        bool KeptMapPosition(KTMapPosition& out) const override
        {
            out = kept;
            return true;
        }
    } object;
    object.kindWord = 3;
    // With no sector of its own, the object takes layer and sector from the kept place. The push
    // still starts from its own y 50, so it ends just past the wall at 75, not at the kept y 100.
    object.position = KTMapPosition(110, 50, 0, nullptr);
    object.kept = KTMapPosition(110, 100, 1, &anywhere);
    KTMapPosition place;
    EXPECT_TRUE(grid->FindPlaceNearObject(object, place));
    EXPECT_EQ(place.x, 110.0f);
    EXPECT_EQ(place.y, 75.0f);
    EXPECT_EQ(place.layer, 1);
    EXPECT_EQ(place.sector, &anywhere);

    // Now that the position has a sector, the kept place is not used: layer 0 is the object's own.
    object.position = KTMapPosition(110, 70, 0, &anywhere);
    EXPECT_TRUE(grid->FindPlaceNearObject(object, place));
    EXPECT_EQ(place.y, 75.0f);
    EXPECT_EQ(place.layer, 0);
}
