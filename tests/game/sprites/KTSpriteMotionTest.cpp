/*
 * These tests drive a sprite tick by tick on small hand-built levels and check the result code,
 * position and frame that each call leaves behind. Most build a walker from a table of per-frame
 * steps, put orders into a movement element and pass those orders to the motion call, which moves
 * the actor's placement. The jump tests work in two stages: the preparation fixes destination and
 * step count, and the play calls then use up those steps. Sprite, actor placement and order carry
 * state from one tick to the next, so the tests build new ones for each case and keep them for all
 * its ticks.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "SpriteTableSetup.h"
#include "game/app/IDisplayable.h"
#include "game/app/KTCodes.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTSector.h"
#include "game/sequences/KTOrder.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "support/TestSupport.h"
#include "tools/LevelGridBuilder.h"

using namespace testsupport;
using spritetest::kWalk;
using spritetest::RowSpec;
using spritetest::Walker;

namespace {

// Carries nothing but a fixed serial number, for the jump call, which takes a request where the
// walk takes an order.
struct Request : KTAnimationRequest {
    int32_t serial;
    explicit Request(int32_t s) : serial(s) {}
    int32_t SerialNumber() const override { return serial; }
};

// An order of the actor's movement to the target.
KTOrder& AddOrder(KTSequenceElementMovement& movement, QFGeoPoint2D target, uint32_t animation = kWalk)
{
    auto order = std::make_unique<KTOrder>();
    order->animation = animation;
    order->target = target;
    // The element owns the order after the move, so the returned reference is good only until that
    // order is removed from the element.
    return *movement.AddOrder(std::move(order));
}

}  // namespace

TEST(SpriteMotion, OneTickOfWalkingOnAFlatLevel)
{
    struct Case {
        const char* what;
        RowSpec spec;
        uint32_t kind;
        float factor;
        int32_t direction;  // the walk heads for +x, direction 4
        QFGeoPoint2D target;
        std::vector<uint32_t> results;  // one per tick
        std::vector<float> xs;          // the map x after each tick
        std::vector<uint32_t> frames;
    };
    // 200 units ahead of the start, while the longest case covers 26, so no case using it ends
    // early by arriving. Its y equals the start's, which is why y must stay at 100.
    const QFGeoPoint2D far(300, 100);
    // The turning cases work out as 10 x 0.6 = 6, then 1 x 0.6 = 0.6 raised to 0.7. Kind 6 adds 2
    // x 10 = 20, then 2 x 3 = 6, and its extra frame takes it from frame 1 past the last one back
    // to 0. Kind 3 uses up steps 2 and 5 in one tick: 2 x (5 + 2 x 2) = 18; its second tick falls
    // on the two zero steps.
    const Case cases[] = {
        {"an order at (0, 0) plays in place",
         {{5, 5}},
         0,
         1.0f,
         4,
         QFGeoPoint2D(0, 0),
         {1, 2},
         {100, 100},
         {0, 0}},
        {"a new order at the current point is done at once",
         {{5, 5}},
         0,
         1.0f,
         4,
         QFGeoPoint2D(100, 100),
         {3},
         {100},
         {0}},
        {"a frame of step 0 moves nothing, the next its step times the factor (at the end mark)",
         {{0, 6, 0}},
         0,
         1.5f,
         4,
         far,
         {1, 0},
         {100, 109},
         {0, 1}},
        {"while turning an ordinary move covers 0.6", {{10, 10}}, 0, 1.0f, 0, far, {1}, {106}, {0}},
        {"and at least 0.7", {{1, 1}}, 0, 1.0f, 0, far, {1}, {100.7f}, {0}},
        {"kind 6 while turning: twice the step and one frame more",
         {{10, 3, 3}},
         6,
         1.0f,
         0,
         far,
         {1, 2},
         {120, 126},
         {1, 0}},
        {"kind 6 facing its way is an ordinary move", {{10, 3, 3}}, 6, 1.0f, 4, far, {1}, {110}, {0}},
        {"kind 3: two frames a tick, 2 x (s2 + 2 x s1)",
         {{2, 5, 0, 0}},
         3,
         1.0f,
         4,
         far,
         {1, 2},
         {118, 118},
         {1, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Walker w(c.spec, QFGeoPoint2D(100, 100), c.direction);
        KTSequenceElementMovement movement(1);
        KTOrder& order = AddOrder(movement, c.target);
        // The number of results sets the number of ticks, so xs and frames need at least as many
        // entries.
        for (size_t t = 0; t < c.results.size(); ++t) {
            SCOPED_TRACE("tick " + std::to_string(t));
            // The same order goes in at every tick. Another order would count as a new start, and
            // the later results of a case depend on the walk going on.
            EXPECT_EQ(w.sprite.PlayMotion(order, nullptr, kWalk, c.kind, c.factor, PlayMode::Loop, false),
                      c.results[t]);
            EXPECT_NEAR(w.actor.placement.mapPosition.x, c.xs[t], 1e-4);
            EXPECT_FLOAT_EQ(w.actor.placement.mapPosition.y, 100.0f);
            EXPECT_EQ(w.sprite.frame, c.frames[t]);
        }
    }
}

TEST(SpriteMotion, KindsSevenAndEightNeverCallTheAnticollisionStep)
{
    fixtures::LevelGridBuilder b(10, 8, 1);
    b.Wall(0, QFGeoPoint2D(100, 300), QFGeoPoint2D(500, 300));
    auto grid = b.Compile();
    for (uint32_t kind : {0u, 7u, 8u}) {
        Walker w({{4, 4}});
        leveltest::StandInElement other(2, 3, QFGeoPoint2D(140, 140));
        w.world.elements.push_back(&other);
        KTSequenceElementMovement movement(1);
        KTOrder& order = AddOrder(movement, QFGeoPoint2D(300, 100));
        for (int t = 0; t < 3; ++t)
            w.sprite.PlayMotion(order, nullptr, kWalk, kind, 1.0f, PlayMode::Loop, false);
        // One comparison checks both directions: kind 0 has to consult the other element, kinds 7
        // and 8 must not.
        EXPECT_EQ(other.collectCalls > 0, kind == 0) << "kind " << kind;
        EXPECT_FLOAT_EQ(w.actor.placement.mapPosition.x, 112.0f) << "kind " << kind;
    }
}

TEST(SpriteMotion, TheFiftyFirstBlockedStepGivesUpWithTheMapPoint)
{
    fixtures::LevelGridBuilder b(10, 8, 1);
    b.Room(0, 64, 64, 256, 0, 0);
    auto grid = b.Compile();
    Walker w({{2}}, QFGeoPoint2D(300, 84));
    leveltest::StandInElement object(2, 3, QFGeoPoint2D(260, 110));
    w.world.elements.push_back(&object);
    KTSequenceElementMovement movement(1);
    KTOrder& order = AddOrder(movement, QFGeoPoint2D(400, 0));
    CollectWarnings warnings;
    uint32_t result = 0;
    int ticks = 0, firstBlocked = 0;
    // The limit of 300 ends the loop if the walk never gives up; the assertion after it then stops
    // the test before the tick arithmetic.
    for (; ticks < 300 && result != KTSprite::MotionBlocked; ++ticks) {
        result = w.sprite.PlayMotion(order, nullptr, kWalk, 0, 1.0f, PlayMode::Loop, false);
        // Zero stands for no block yet, so only the first tick with a blocked step is recorded.
        if (firstBlocked == 0 && w.actor.placement.blockedSteps > 0) firstBlocked = ticks;
    }
    ASSERT_EQ(result, KTSprite::MotionBlocked);
    // The loop still increments ticks after the call that gives up, so the difference counts both
    // the first blocked tick and the last. With a first block at tick 10, the walk gives up in
    // tick 60 and ticks ends at 61.
    EXPECT_EQ(ticks - firstBlocked, 51);
    char text[128];
    // The expected text is built from the position after the last call, so it matches only if the
    // actor stays where it was when the warning was written.
    std::snprintf(text, sizeof text, "CARAMBA ! Anticollision error : Blocked (%f,%f) !",
                  static_cast<double>(w.actor.placement.mapPosition.x),
                  static_cast<double>(w.actor.placement.mapPosition.y));
    EXPECT_EQ(warnings.Count(text), 1u);
}

TEST(SpriteMotion, AnUnknownAnimationIsFatal)
{
    Walker w({{2}});
    KTSequenceElementMovement movement(1);
    KTOrder& order = AddOrder(movement, QFGeoPoint2D(300, 100));
    // Turns a fatal report into an exception while it is in scope, which lets the test go on after
    // the call.
    FatalThrows fatal;
    EXPECT_THROW(w.sprite.PlayMotion(order, nullptr, 77, 0, 1.0f, PlayMode::Loop, false), FatalReport);
}

// A walk along a way (kind 5): two orders of the walk, then one of another animation. At each
// cycle end the walk hands the next animation to a copy of its order; the element takes the
// next order whenever the sprite answers 3.
TEST(SpriteMotion, AWalkAlongAChainOfOrdersOnAWay)
{
    // The second list holds extra ticks per frame. Frame 1 has one, so it shows as "1 0" and "1 1"
    // in the trace, and its step of 4 is applied only on the first of the two.
    Walker w({{6, 4, 6}, {0, 1, 0}});
    w.index[11] = 0;  // a second animation on the same rows
    KTSequenceElementMovement movement(1);
    AddOrder(movement, QFGeoPoint2D(112, 100));
    AddOrder(movement, QFGeoPoint2D(150, 100));
    AddOrder(movement, QFGeoPoint2D(170, 100), 11);
    std::string trace;
    for (int t = 0; t < 24 && movement.OrderCount() > 0; ++t) {
        // Both orders are looked up again on every tick, because the motion call can itself insert
        // or drop orders and the loop removes the finished one.
        KTOrder& order = movement.OrderAt(0);
        KTOrder* next = movement.OrderCount() > 1 ? &movement.OrderAt(1) : nullptr;
        const uint32_t result =
            w.sprite.PlayMotion(order, next, order.animation, KTSprite::WayKind, 1.0f, PlayMode::Loop, false);
        char line[96];
        // The order count is taken after the motion call and before the removal below, so it shows
        // what the call did to the list: 2 becomes 3 at tick 7, and 2 becomes 1 at tick 11.
        std::snprintf(line, sizeof line, "%d: %u %u (%.1f, %.1f) %u %u\n", t, w.sprite.frame, w.sprite.tick,
                      static_cast<double>(w.actor.placement.mapPosition.x),
                      static_cast<double>(w.actor.placement.mapPosition.y), result, movement.OrderCount());
        trace += line;
        if (result == PlayResult::CycleEnd) movement.RemoveOrderAt(0);
    }
    // tick: frame tick (map point) result orders
    const char* const golden =
        "0: 0 0 (106.0, 100.0) 1 3\n"  // a new order: started, its first frame moves
        "1: 1 0 (110.0, 100.0) 0 3\n"  // the end mark (1, 0)
        "2: 1 1 (110.0, 100.0) 2 3\n"
        "3: 2 0 (112.0, 100.0) 3 3\n"  // past the target: set on it, the next order plays the same walk
        "4: 0 0 (118.0, 100.0) 1 2\n"
        "5: 1 0 (122.0, 100.0) 0 2\n"
        "6: 1 1 (122.0, 100.0) 2 2\n"
        "7: 2 0 (128.0, 100.0) 3 3\n"  // a cycle end: a copy playing 11 goes before the order of 11
        "8: 0 0 (134.0, 100.0) 1 2\n"
        "9: 1 0 (138.0, 100.0) 0 2\n"
        "10: 1 1 (138.0, 100.0) 2 2\n"
        // a cycle end with nothing else to play: the rest is dropped
        "11: 2 0 (144.0, 100.0) 3 1\n";
    EXPECT_EQ(trace, golden);
}

TEST(SpriteJump, ABlockedFullOffsetLandsAtThreeQuartersWhenThatIsFree)
{
    fixtures::LevelGridBuilder b(10, 8, 1);
    b.Wall(0, QFGeoPoint2D(190, 0), QFGeoPoint2D(190, 400));
    auto grid = b.Compile();
    Walker w({{0, 0, 0}, {1, 2, 0}});
    // The sprite gets a plain pointer; the grid is declared before the walker and so outlives it.
    w.sprite.grid = grid.get();
    KTSector sector;
    for (QFGeoPoint2D p :
         {QFGeoPoint2D(0, 0), QFGeoPoint2D(400, 0), QFGeoPoint2D(400, 400), QFGeoPoint2D(0, 400)})
        sector.outline.Add(p);
    sector.bounds = QFGeoBoundingBox2D(0, 0, 400, 400);
    const KTMapPosition target(100, 100, 0, &sector);
    const QFGeoVector2D offset(100, 0);
    w.sprite.PrepareJump(kWalk, target, &offset, QFGeoBoundingBox2D(-5, -5, 5, 5), 0);
    // The full offset would end at x 200, beyond the wall at 190. Three quarters give 100 + 75 =
    // 175, where the box reaches only to 180.
    EXPECT_EQ(w.actor.placement.destination, QFVector3(175, 100, 0));
    // Steps: 1 + (1 + 1) + (2 + 1), the last frame left out.
    EXPECT_EQ(w.actor.placement.worldMotionVector, QFVector3(75.0f / 6, 0, 0));
    EXPECT_EQ(w.actor.placement.destinationSector, &sector);

    // Outside the target's sector the probe is not taken.
    sector.bounds = QFGeoBoundingBox2D(0, 0, 150, 400);
    w.sprite.PrepareJump(kWalk, target, &offset, QFGeoBoundingBox2D(-5, -5, 5, 5), 0);
    EXPECT_EQ(w.actor.placement.destination, QFVector3(100, 100, 0));
}

TEST(SpriteJump, FallsCountFourHeightUnitsAStep)
{
    struct Case {
        float from;
        int32_t steps;
    };
    // The height is divided by 4: 17 gives 4.25 and so 4 steps, 8.5 gives 2.125 and so 2, while 2
    // gives 0.5 and still takes one step.
    for (const Case c : {Case{17.0f, 4}, Case{2.0f, 1}, Case{4.0f, 1}, Case{8.5f, 2}}) {
        SCOPED_TRACE(c.from);
        Walker w({{0, 0, 0, 0, 0, 0}});
        // World y is raised by the same amount as z, and the landing has to bring both down, to y
        // 100 and z 0.
        w.actor.placement.worldPosition = QFVector3(100, 100 + c.from, c.from);
        w.actor.placement.placementFlags = KTPlacementValid::World;
        w.actor.placement.Update();
        const KTMapPosition target(100, 100, 2, nullptr);
        w.sprite.PrepareJump(kWalk, target, nullptr, QFGeoBoundingBox2D(-5, -5, 5, 5), 1);
        EXPECT_EQ(w.sprite.jumpSteps, c.steps);
        // One request serves the whole fall, so its serial stays the same from tick to tick.
        const Request request(KTOrder::NextSerial() + 100);
        int32_t ticks = 0;
        uint32_t r = 0;
        do {
            r = w.sprite.PlayJump(&request, kWalk, PlayMode::Loop, true, false);
            ++ticks;
            // A fall of one step lands within the first tick and has anticollision on again by
            // then, so only longer falls can be checked in the air.
            if (ticks == 1 && c.steps > 1) {
                EXPECT_EQ(w.actor.placement.anticollisionEnabled, 0) << "in the air";
            }
        } while (r != PlayResult::CycleEnd && ticks < 20);
        EXPECT_EQ(ticks, c.steps);
        EXPECT_EQ(w.actor.placement.worldPosition, QFVector3(100, 100, 0));
        EXPECT_EQ(w.actor.placement.layer, 2);
        EXPECT_EQ(w.actor.placement.anticollisionEnabled, 1) << "on the ground again";
    }
}

TEST(SpriteMotionTargets, OneTargetOfThreeStepsMovesThreeThirdsThenLands)
{
    Walker w({{0, 0}});
    KTPositionInterface& p = w.actor.placement;
    p.worldPosition = QFVector3(0, 0, 0);
    p.placementFlags = KTPlacementValid::World;
    p.Update();
    // The values are x, y, z, the number of steps and the sound value.
    p.motionTargets.push_back({30, 60, 9, 3, 7});
    for (int i = 1; i <= 3; ++i) {
        // Reaching the point at the third step still answers Running; landing takes a fourth call.
        EXPECT_EQ(w.sprite.FollowMotionTargets(kWalk, KTNoAnimation, PlayMode::Loop, false),
                  PlayResult::Running);
        EXPECT_NEAR(p.worldPosition.x, 10.0f * i, 1e-4) << i;
        EXPECT_NEAR(p.worldPosition.y, 20.0f * i, 1e-4) << i;
        EXPECT_NEAR(p.worldPosition.z, 3.0f * i, 1e-4) << i;
        EXPECT_EQ(w.sprite.depth, p.worldPosition.y);
    }
    EXPECT_EQ(w.sprite.FollowMotionTargets(kWalk, KTNoAnimation, PlayMode::Loop, false),
              PlayResult::CycleEnd);
    // Landing leaves z 0.001 above the target's 9, takes over the sound value and removes the
    // target.
    EXPECT_EQ(p.worldPosition, QFVector3(30, 60, 9.001f));
    EXPECT_EQ(p.material, 7) << "the target's sound value";
    EXPECT_TRUE(p.motionTargets.empty());
    // With no targets left the call reports the end at once, so calling it again after landing is
    // allowed.
    EXPECT_EQ(w.sprite.FollowMotionTargets(kWalk, KTNoAnimation, PlayMode::Loop, false),
              PlayResult::CycleEnd);
}

TEST(SpriteMotion, DepthFollowsTheReference)
{
    struct Shown : IDisplayable {
        void Display() override {}
        float GetDepth() override { return 50.0f; }
    } reference;
    Walker w({{0}});
    // The flag picks the side of the reference: true gives a depth 0.001 below its 50, false 0.001
    // above.
    w.sprite.SetDepth(&reference, true);
    EXPECT_FLOAT_EQ(w.sprite.depth, 49.999f);
    w.sprite.SetDepth(&reference, false);
    EXPECT_FLOAT_EQ(w.sprite.depth, 50.001f);
    // Without a reference the depth comes from the actor's own world y again.
    w.sprite.SetDepth();
    EXPECT_FLOAT_EQ(w.sprite.depth, w.actor.placement.worldPosition.y);
}
