/*
 * Checks the placement of a game element, whose position is kept as a map, a world and a screen
 * point, with flags telling which of them are valid. A setter stores one form and marks it, and
 * Update then derives the others, taking the height from the projection area's plane if one is
 * set. Further tests build on that position: turning through 16 directions, the heading towards a
 * target point, the arrival decision, the decaying push and the file round trip. Several tests
 * compile a level grid first and keep it in a local for as long as placements use it.
 */
#include <gtest/gtest.h>

#include "PlacementTestSetup.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFTriangle.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTSector.h"
#include "game/level/KTSightObstacle.h"
#include "support/TestSupport.h"
#include "tools/LevelGridBuilder.h"

using leveltest::StandInElement;
using leveltest::StandInPlacementWorld;
using testsupport::CollectWarnings;

namespace {

// A slope whose height over the map is Z = 0·X + 0.5·Y + 10.
struct Slope {
    // Material 7 differs from the 10 that a placement has without a level, so a test can tell
    // where its material came from. Placements keep pointers to area and to its topPlane, so a
    // Slope has to live as long as a placement set on it is used.
    Slope()
    {
        area.topPlane.a = 0.0f;
        area.topPlane.b = 0.5f;
        area.topPlane.c = 10.0f;
        area.groundMaterial = 7;
    }
    KTSightObstacle area;
};

}  // namespace

// Pins the values a new placement has before any setter runs. Other tests lean on them: the
// delayed turn starts from turnDelay 2, and the empty flags mean that no form of the position
// counts as valid yet.
TEST(Placement, StartsAsTheTableSays)
{
    KTPositionInterface none(12);
    EXPECT_EQ(none.material, 10);  // no level loaded
    EXPECT_EQ(none.placementFlags, 0u);
    EXPECT_EQ(none.layer, 0xFFFF);
    EXPECT_EQ(none.posture, 1);
    EXPECT_EQ(none.sizeClass, -1);
    EXPECT_EQ(none.turnDelay, 2);
    EXPECT_EQ(none.anticollisionEnabled, 1);
    EXPECT_FLOAT_EQ(none.nominalRadius, 10.0f);
    EXPECT_FALSE(none.footprintBox.IsValid());
    EXPECT_EQ(none.targetElement, -1);

    fixtures::LevelGridBuilder builder(4, 4, 1);
    auto grid = builder.Compile();
    // The placement below is not handed the grid, yet it takes its material from it. The grid must
    // therefore exist, with its default already set, when the constructor runs.
    grid->defaultGroundMaterial = 3;
    KTPositionInterface onLevel(0);
    EXPECT_EQ(onLevel.material, 3);
}

// Follows one point from map to world and back, then takes the plane away and gives it back.
// Update acts on whichever forms the flags call valid, so each stage first arranges the flags, by
// a setter or by hand.
TEST(Placement, HeightComesFromThePlane)
{
    Slope slope;
    KTPositionInterface p(12);
    p.SetProjectionArea(&slope.area);
    EXPECT_EQ(p.plane, &slope.area.topPlane);
    p.SetMapPoint(QFGeoPoint2D(10, 50));
    p.Update();
    EXPECT_EQ(p.placementFlags, 7u);
    EXPECT_FLOAT_EQ(p.worldPosition.x, 10.0f);
    // The plane holds at the world y, not at the map y: 0.5 x 120 + 10 = 70, and the world y is
    // the map y plus that height, 50 + 70 = 120. Putting the map y into the plane would give only
    // 35.
    EXPECT_FLOAT_EQ(p.worldPosition.z, 70.0f);
    EXPECT_FLOAT_EQ(p.worldPosition.y, 120.0f);

    // And back: the world position as the source gives the map point again.
    p.mapPosition = QFGeoPoint2D(0, 0);
    // With the world flag alone, Update has to rebuild the map point as y = 120 - 70 = 50. The
    // zeroed mapPosition shows that the result is computed and not left over.
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    EXPECT_EQ(p.mapPosition, QFGeoPoint2D(10, 50));

    // Leaving the slope keeps the map point and drops the height on the next update.
    p.ChangeProjectionArea(nullptr);
    EXPECT_EQ(p.plane, nullptr);
    // Only the derived world form becomes invalid when the area changes. The map point stays the
    // source, so the next Update gives height 0 and a world y equal to the map y, 50.
    EXPECT_EQ(p.placementFlags & KTPlacementValid::World, 0u);
    p.Update();
    EXPECT_EQ(p.mapPosition, QFGeoPoint2D(10, 50));
    EXPECT_FLOAT_EQ(p.worldPosition.y, 50.0f);
    EXPECT_FLOAT_EQ(p.worldPosition.z, 0.0f);
    // The material follows the area at once, without an Update: 10 when there is no area and no
    // level, 7 again as soon as the slope is back.
    EXPECT_EQ(p.material, 10);
    p.ChangeProjectionArea(&slope.area);
    EXPECT_EQ(p.material, 7);
}

TEST(Placement, ScreenIsFlooredAndFramesComeFromTheValidOne)
{
    KTPositionInterface p(12);
    p.anchor = QFGeoVector2D(0.5f, 0.5f);
    p.SetMapPoint(QFGeoPoint2D(10.9f, 20.2f));
    p.Update();
    // The anchor is taken off before flooring: 10.9 - 0.5 = 10.4 gives 10, and 20.2 - 0.5 = 19.7
    // gives 19. Flooring first would give 20 - 0.5 for y instead.
    EXPECT_EQ(p.screenPosition, QFGeoPoint2D(10, 19));

    // The screen as the only source: map = screen + anchor.
    p.SetScreenPoint(QFGeoPoint2D(30.7f, 40.2f));
    // SetScreenPoint drops the map and world flags, which the Update before it had made valid. It
    // also floors at once, so the fraction .7 is lost before the map point is derived.
    EXPECT_EQ(p.placementFlags, 4u);
    EXPECT_EQ(p.screenPosition, QFGeoPoint2D(30, 40));
    p.Update();
    EXPECT_EQ(p.mapPosition, QFGeoPoint2D(30.5f, 40.5f));

    // With world and screen both valid, Update takes the world and ApplyMapPosition the screen.
    struct Case {
        const char* name;
        bool viaUpdate;
        QFGeoPoint2D map;
    };
    const Case cases[] = {{"Update", true, {1, 2}}, {"ApplyMapPosition", false, {5.5f, 6.5f}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTPositionInterface q(12);
        q.anchor = QFGeoVector2D(0.5f, 0.5f);
        // The fields are written directly because SetScreenPoint would leave its own flag alone.
        // World and screen disagree on purpose: the world gives (1, 2 - 0), the screen gives (5 +
        // 0.5, 6 + 0.5), so the result tells which source was used.
        q.worldPosition.Set(1, 2, 0);
        q.screenPosition = QFGeoPoint2D(5, 6);
        q.placementFlags = KTPlacementValid::World | KTPlacementValid::Screen;
        if (c.viaUpdate)
            q.Update();
        else
            q.ApplyMapPosition();
        EXPECT_EQ(q.mapPosition, c.map);
        EXPECT_NE(q.placementFlags & KTPlacementValid::Map, 0u);
    }
}

// The map box is the footprint box shifted by the map point and has to follow each change of it.
// With the footprint -4..4 by -2..2 and the point (10, 10), the box runs from (6, 8) to (14, 12).
TEST(Placement, EverySetterOfTheMapPointMovesTheMapBox)
{
    KTPositionInterface p(12);
    p.footprintBox = QFGeoBoundingBox2D(-4, -2, 4, 2);
    p.SetMapPoint(QFGeoPoint2D(10, 10));
    EXPECT_EQ(p.GetMapBox(), QFGeoBoundingBox2D(6, 8, 14, 12));
    p.MoveBy(QFGeoVector2D(1, -1));
    EXPECT_EQ(p.GetMapBox(), QFGeoBoundingBox2D(7, 7, 15, 11));
    KTSector sector;
    // A full map position sets layer and sector together with the point, and leaves the map flag
    // (2) as the only valid one. GetMapPosition has to hand all three parts back.
    p.SetMapPosition(KTMapPosition(100, 200, 1, &sector));
    EXPECT_EQ(p.placementFlags, 2u);
    EXPECT_EQ(p.layer, 1);
    EXPECT_EQ(p.sector, &sector);
    EXPECT_EQ(p.GetMapBox(), QFGeoBoundingBox2D(96, 198, 104, 202));
    KTMapPosition out;
    p.GetMapPosition(out);
    EXPECT_EQ(out, QFGeoPoint2D(100, 200));
    EXPECT_EQ(out.layer, 1);
    EXPECT_EQ(out.sector, &sector);
}

// Directions run from 0 to 15 and wrap round. The difference (to - from) modulo 16 picks the side:
// 1 to 7 turns upwards, 8 to 15 turns downwards, so an exact about-face such as 4 to 12 goes down
// to 3. The fast form takes two steps but stops at the target when only one is left, as from 0 to
// 1.
TEST(PlacementTurning, PlainFastAndDelayedTables)
{
    struct Case {
        int32_t from, to;
        int32_t plain, fast;
    };
    const Case cases[] = {
        {0, 8, 15, 14}, {0, 7, 1, 2},  {0, 9, 15, 14}, {0, 15, 15, 15}, {0, 3, 1, 2},
        {0, 1, 1, 1},   {15, 1, 0, 1}, {1, 15, 0, 15}, {4, 12, 3, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " towards " << c.to);
        KTPositionInterface p(12);
        p.direction = c.from;
        p.targetDirection = c.to;
        EXPECT_TRUE(p.TurnTowardsTarget());
        EXPECT_EQ(p.direction, c.plain);
        // The plain turn has already moved the direction, so it is put back for the fast turn to
        // start from the same place.
        p.direction = c.from;
        EXPECT_TRUE(p.TurnTowardsTargetFast());
        EXPECT_EQ(p.direction, c.fast);
    }
    KTPositionInterface facing(12);
    facing.direction = facing.targetDirection = 5;
    // False means that there is nothing left to turn.
    EXPECT_FALSE(facing.TurnTowardsTarget());
    EXPECT_FALSE(facing.TurnTowardsTargetFast());

    // The delayed turn counts its delay down first, then turns and starts the new delay.
    KTPositionInterface d(12);
    d.targetDirection = 4;
    // A new placement has turnDelay 2, so two calls only count down and the third turns. The calls
    // that merely wait return true as well, because the target is not yet faced. The argument 3
    // takes effect only after that first turn.
    EXPECT_TRUE(d.TurnTowardsTargetDelayed(3));
    EXPECT_TRUE(d.TurnTowardsTargetDelayed(3));
    EXPECT_EQ(d.direction, 0);
    EXPECT_TRUE(d.TurnTowardsTargetDelayed(3));
    EXPECT_EQ(d.direction, 1);
    EXPECT_EQ(d.turnDelay, 3);
}

// While detouring, a turn needs repeated calls towards the same side, so a target that flickers
// from side to side does not make the element jitter. Once the count is reached, each further call
// to that side turns one step.
TEST(PlacementTurning, SmoothTurnWhileDetouring)
{
    KTPositionInterface p(12);
    p.detour = 1;
    p.targetDirection = 3;
    EXPECT_TRUE(p.TurnTowardsTarget());
    EXPECT_TRUE(p.TurnTowardsTarget());
    EXPECT_EQ(p.direction, 0);
    EXPECT_TRUE(p.TurnTowardsTarget());  // the third call towards the same side turns
    EXPECT_EQ(p.direction, 1);
    EXPECT_TRUE(p.TurnTowardsTarget());
    EXPECT_EQ(p.direction, 2);
    // The other side: the hysteresis goes back to 0, then two calls before turning that way.
    p.targetDirection = 14;
    EXPECT_TRUE(p.TurnTowardsTarget());
    // From 2 towards 14 the difference is 12, so the way is downwards. The count built up for the
    // other side has to be cleared first, which costs one call; a change of side thus turns on the
    // fourth call and not on the third.
    EXPECT_EQ(p.turnHysteresis, 0);
    EXPECT_EQ(p.direction, 2);
    EXPECT_TRUE(p.TurnTowardsTarget());
    EXPECT_TRUE(p.TurnTowardsTarget());
    EXPECT_EQ(p.direction, 2);
    EXPECT_TRUE(p.TurnTowardsTarget());
    EXPECT_EQ(p.direction, 1);
    p.targetDirection = 1;
    // Direction and target are both 1 now, so the call reports no turn, whatever the count has
    // reached.
    EXPECT_FALSE(p.TurnTowardsTarget());
}

// Map y grows downwards, so direction 0 points to smaller y and the numbers run clockwise in
// quarter turns of 4. The offset is added modulo 16: right is 4, and 4 + 14 = 18 becomes 2.
TEST(PlacementHeading, FromTheTargetPointWithTheOffset)
{
    struct Case {
        const char* name;
        QFGeoPoint2D target;
        int32_t offset;
        int32_t direction;
    };
    const Case cases[] = {
        {"up", {100, 0}, 0, 0},
        {"right", {200, 100}, 0, 4},
        {"down", {100, 200}, 0, 8},
        {"left", {0, 100}, 0, 12},
        {"right, offset 14", {200, 100}, 14, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTPositionInterface p(12);
        p.SetMapPoint(QFGeoPoint2D(100, 100));
        p.targetPoint = c.target;
        p.directionOffset = c.offset;
        p.UpdateHeading(true);
        EXPECT_EQ(p.motionFlags, 7u);
        EXPECT_FLOAT_EQ(p.mapMotionVector.Length(1.0f), 1.0f);
        EXPECT_EQ(p.targetDirection, c.direction);
    }

    // Near the target (within 1.0 on both axes) the vectors change, the facing does not.
    KTPositionInterface near(12);
    near.targetDirection = 9;
    near.SetMapPoint(QFGeoPoint2D(10, 10));
    near.targetPoint = QFGeoPoint2D(10.5f, 10);
    near.UpdateHeading(true);
    // The step of 0.5 is still stretched to a unit vector. That vector points right, which would
    // be direction 4, so the 9 below shows that the facing was left alone.
    EXPECT_EQ(near.mapMotionVector, QFGeoVector2D(1, 0));
    EXPECT_EQ(near.targetDirection, 9);

    // On the target there is no heading: a zero map vector and the old world vector.
    KTPositionInterface on(12);
    // A recognisable old world vector is needed here, since a zero one could not show whether it
    // was kept or overwritten.
    on.worldMotionVector.Set(0, -1, 0);
    on.SetMapPoint(QFGeoPoint2D(10, 10));
    on.targetPoint = QFGeoPoint2D(10, 10);
    on.UpdateHeading(true);
    EXPECT_EQ(on.mapMotionVector, QFGeoVector2D(0, 0));
    EXPECT_EQ(on.worldMotionVector, QFVector3(0, -1, 0));

    // A zero world vector has no direction: the target direction stays.
    KTPositionInterface still(12);
    still.targetDirection = 6;
    still.ApplyWorldMotionVector();
    EXPECT_EQ(still.targetDirection, 6);

    // On a slope the world heading climbs with the plane.
    Slope slope;
    KTPositionInterface up(12);
    up.SetProjectionArea(&slope.area);
    up.SetMapPoint(QFGeoPoint2D(0, 0));
    up.targetPoint = QFGeoPoint2D(0, 10);
    up.UpdateHeading(false);
    // The map heading is (0, 1). On the plane that takes a world y of 2 and a rise of 0.5 x 2 = 1,
    // because map y is world y minus height, 2 - 1 = 1. The world vector is therefore longer than
    // 1.
    EXPECT_FLOAT_EQ(up.worldMotionVector.z, 1.0f);
    EXPECT_FLOAT_EQ(up.worldMotionVector.y, 2.0f);
    up.SetMotionVector(3.0f, 2);
    // The step is the world vector times 3.0 / 2 = 1.5, giving y = 2 x 1.5 and z = 1 x 1.5.
    EXPECT_FLOAT_EQ(up.stepVector.y, 3.0f);
    EXPECT_FLOAT_EQ(up.stepVector.z, 1.5f);
}

// The heading is computed once, from (0, 0) towards (0, 10), and stays (0, 1) while the cases move
// the point. That is why a point past the target can be told from one before it and counts as
// reached. The threshold itself is included: 5 away with threshold 5 has arrived.
TEST(PlacementArrival, PlainGroundMeasureAndDetourForms)
{
    KTPositionInterface p(12);
    p.SetMapPoint(QFGeoPoint2D(0, 0));
    p.targetPoint = QFGeoPoint2D(0, 10);
    p.UpdateHeading(false);
    struct Case {
        const char* name;
        QFGeoPoint2D at;
        float threshold;
        uint8_t ground;
        bool reached;
    };
    const Case cases[] = {
        {"still ahead", {0, 0}, 5, 0, false},
        {"within the threshold", {0, 5}, 5, 0, true},
        {"behind", {0, 11}, 0, 0, true},
        {"ground measure stretches y", {0, 5.5f}, 5, 1, false},
        {"ground measure, nearer", {0, 6}, 5, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        p.mapPosition = c.at;
        p.arrivalThreshold = c.threshold;
        // With the ground measure, a y distance of 4.5 exceeds the threshold 5 while one of 4 does
        // not, so y is stretched by more than 1.11 and at most 1.25.
        p.groundMeasure = c.ground;
        EXPECT_EQ(p.HasReachedTarget(), c.reached);
    }

    // Detouring and blocked: within 10 on both axes, or the radii plus 10 of a target element.
    StandInPlacementWorld world;
    StandInElement target(5, 12, QFGeoPoint2D(0, 10));
    target.placement.currentRadius = 4.0f;
    world.elements.push_back(&target);
    p.detour = 1;
    p.blockedSteps = 3;
    // The threshold is still 5 from the last case. At y = -5 the target is 15 away and fails both
    // rules; at y = 0.5 it is 9.5 away, too far for the threshold but within 10, so only the
    // detour rule can accept it.
    p.groundMeasure = 0;
    p.mapPosition = QFGeoPoint2D(0, -5);
    EXPECT_FALSE(p.HasReachedTarget());
    p.mapPosition = QFGeoPoint2D(0, 0.5f);
    EXPECT_TRUE(p.HasReachedTarget());
    p.targetElement = 5;
    p.mapPosition = QFGeoPoint2D(0, -13);  // 23 away; 4 + 10 + 10 = 24
    EXPECT_TRUE(p.HasReachedTarget());

    // Detouring with a sweep goal: reached once the way to the goal is clear of walls.
    fixtures::LevelGridBuilder b(10, 8, 1);
    b.Wall(0, QFGeoPoint2D(100, 200), QFGeoPoint2D(500, 200));
    auto grid = b.Compile();
    KTPositionInterface s(12);
    s.footprintBox = QFGeoBoundingBox2D(-5, -5, 5, 5);
    s.layer = 0;
    s.detour = 1;
    s.sweepArrival = 1;
    s.SetMapPoint(QFGeoPoint2D(300, 150));
    s.sweepGoal = QFGeoPoint2D(300, 260);
    // The straight way from (300, 150) to (300, 260) crosses the wall at y = 200. The second goal
    // keeps the way between y 120 and 150, and the 5 unit footprint does not touch the wall, so it
    // counts as reached although it is still 150 units away in x.
    EXPECT_FALSE(s.HasReachedTarget());
    s.sweepGoal = QFGeoPoint2D(450, 120);
    EXPECT_TRUE(s.HasReachedTarget());
}

// The push points from the given point to the placement, here along +x. TakePushStep returns a
// tenth of it and keeps the rest: 1 handed out, 9 left.
TEST(PlacementPush, DecaysTenPercentAPull)
{
    KTPositionInterface p(12);
    p.SetMapPoint(QFGeoPoint2D(20, 5));
    p.SetPushFrom(QFGeoPoint2D(10, 5));
    EXPECT_EQ(p.TakePushStep(), QFGeoVector2D(1, 0));
    EXPECT_EQ(p.pushVector, QFGeoVector2D(9, 0));
    p.mapMotionVector = QFGeoVector2D(0, 1);
    // AddPush adds along the map heading, 2 x (0, 1), and leaves the part already there untouched.
    p.AddPush(2.0f);
    EXPECT_EQ(p.pushVector, QFGeoVector2D(9, 2));
    EXPECT_EQ(DivideVector3D(QFVector3(2, 4, 8), 4.0f), QFVector3(0.5f, 1, 2));
}

// Fills a placement with values unlike the defaults, writes it, reads it into a fresh one and
// compares. The sector and the projection area must come back as the very same pointers, so both
// are put into the grid's tables first.
TEST(PlacementSerialize, RoundTripsAndRefusesShortFiles)
{
    auto grid = fixtures::LevelGridBuilder::RoomWithDoor();
    auto* zone = new KTSector;
    grid->Sectors().Add(zone);
    Slope slope;
    grid->ProjectionAreas().Add(new KTSightObstacle);  // entry 0, the grid's own
    grid->ProjectionAreas().Add(&slope.area);

    KTPositionInterface out(12);
    out.footprintBox = QFGeoBoundingBox2D(-3, -3, 3, 3);
    out.layer = 1;
    out.sector = grid->Sectors().At(grid->Sectors().Count() - 1);
    out.SetProjectionArea(&slope.area);
    out.SetMapPoint(QFGeoPoint2D(100.25f, 120.5f));
    out.Update();
    out.targetPoint = QFGeoPoint2D(200, 100);
    out.UpdateHeading(true);
    out.direction = 3;
    out.turnHysteresis = -1;
    out.targetElement = 42;
    // This has to stand before RecordProgress, which sets the count back to 0; the check after
    // loading expects that 0.
    out.blockedSteps = 7;
    out.currentRadius = 8.4f;
    out.detour = 1;
    out.RecordProgress(QFGeoPoint2D(100, 120));
    out.pushVector = QFGeoVector2D(1.5f, -2);
    KTTrajectoryRecord record;
    record.x = 1;
    record.ticks = 4;
    record.impact = 1;
    record.result = 10;
    // Two records, with the second one checked after loading, show that reading advances correctly
    // from one record to the next.
    out.trajectory = {record, record};

    testsupport::ScratchDir dir;
    const std::string path = dir / "placement.bin";
    {
        // The block ends the writing file object before the same path is opened for reading.
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(out.Serialize(file));
    }
    KTPositionInterface in(0);
    {
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        ASSERT_TRUE(in.Serialize(file));
    }
    EXPECT_EQ(in.placementFlags, out.placementFlags);
    EXPECT_EQ(in.mapPosition, out.mapPosition);
    EXPECT_EQ(in.worldPosition, out.worldPosition);
    EXPECT_EQ(in.screenPosition, out.screenPosition);
    EXPECT_EQ(in.mapBox, out.mapBox);
    EXPECT_EQ(in.progressBox, out.progressBox);
    EXPECT_EQ(in.mapMotionVector, out.mapMotionVector);
    EXPECT_EQ(in.worldMotionVector, out.worldMotionVector);
    EXPECT_EQ(in.targetPoint, out.targetPoint);
    EXPECT_EQ(in.pushVector, out.pushVector);
    EXPECT_EQ(in.direction, 3);
    EXPECT_EQ(in.targetDirection, out.targetDirection);
    EXPECT_EQ(in.turnHysteresis, -1);
    EXPECT_EQ(in.layer, 1);
    EXPECT_EQ(in.sector, out.sector);
    EXPECT_EQ(in.projectionArea, &slope.area);
    EXPECT_EQ(in.plane, &slope.area.topPlane);
    EXPECT_EQ(in.targetElement, 42);
    EXPECT_EQ(in.detour, 1);
    EXPECT_EQ(in.blockedSteps, 0);  // the progress call made it 0
    // The 8.4 set before saving is not restored: the loaded placement has radius 10.
    EXPECT_FLOAT_EQ(in.currentRadius, 10.0f);
    ASSERT_EQ(in.trajectory.size(), 2u);
    EXPECT_EQ(in.trajectory[1].ticks, 4);
    EXPECT_EQ(in.trajectory[1].result, 10);

    // Cut short inside the raw fields: a warning and false.
    const std::string bytes = testsupport::ReadFile(path);
    struct Cut {
        const char* name;
        size_t keep;
        const char* text;
    };
    // The second cut removes 10 bytes from the last trajectory record, so the count and all the
    // fields before it are intact and only the record data runs out.
    const Cut cuts[] = {
        {"inside the fields", 16 + 10, "Serialize failed reason is"},
        {"inside the trajectory", bytes.size() - 10, "Serialize failed reason is"},
    };
    for (const Cut& c : cuts) {
        SCOPED_TRACE(c.name);
        const std::string cutPath = dir / "cut.bin";
        testsupport::WriteFile(cutPath, bytes.substr(0, c.keep));
        QFFile file;
        ASSERT_EQ(file.Open(cutPath, QFFile::ModeRead), 0);
        // Collected anew for each cut, so that a warning from the first cannot satisfy the check
        // of the second.
        CollectWarnings warnings;
        KTPositionInterface p(0);
        EXPECT_FALSE(p.Serialize(file));
        EXPECT_TRUE(warnings.Saw(c.text));
    }

    // A record count far beyond the file is refused before anything is allocated.
    std::string huge = bytes.substr(0, bytes.size() - 4 - 48);
    huge += std::string("\xFF\xFF\xFF\x0F", 4);
    const std::string hugePath = dir / "huge.bin";
    testsupport::WriteFile(hugePath, huge);
    QFFile file;
    ASSERT_EQ(file.Open(hugePath, QFFile::ModeRead), 0);
    CollectWarnings warnings;
    KTPositionInterface p(0);
    EXPECT_FALSE(p.Serialize(file));
    EXPECT_TRUE(warnings.Saw("trajectory longer than the file"));
    // A refused count must leave the list empty, not sized for records that were never read.
    EXPECT_TRUE(p.trajectory.empty());
}
