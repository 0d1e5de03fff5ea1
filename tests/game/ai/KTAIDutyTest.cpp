// The duty: the macro a way point's behaviour chooses, each macro command, a way of one point,
// the return to the post or the route, the first duty from the level data and the scripts'
// changes of duty; and the damaged behaviour blocks that end a macro with a warning.

#include <set>

#include "DutyFixture.h"
#include "game/data/KTStateHuman.h"
#include "game/sequences/KTSequenceElementMovement.h"

namespace aitest {
namespace {

using testsupport::ExpectFatal;

// Three points along a line; the middle one carries the behaviour.
std::vector<std::vector<WayPointText>> Line(const std::string& middle)
{
    // Way 0 has points 0, 1 and 2 at x 300, 400 and 500, and the behaviour sits on point 1, where
    // most of the macro tests place the walker. Way 1 exists for the commands and scripts that
    // change ways. With two ways, 2 is the first index that is out of range.
    return {{{300, 300, ""}, {400, 300, middle}, {500, 300, ""}}, {{200, 200, ""}, {250, 200, ""}}};
}

// The percent is compared with the running sum of the weights. With choices 30 and 70 a draw of 30
// takes the first and 31 the second; with 10 and 20 the sum ends at 30, so 31 takes neither and
// the walk goes on. An entry for the other direction is passed over, and the search continues with
// the entry behind it.
TEST_F(DutyTest, TheMacroIsChosenByWeightForTheDirectionOfTravel)
{
    const struct {
        const char* name;
        const char* behaviour;
        uint8_t forward;
        uint8_t percent;
        int32_t wait;  // the macro's wait, 0: no macro, the walk goes on
    } cases[] = {
        {"30 takes the first", "entry both\nchoice 30\nwait 11\nchoice 70\nwait 22", 1, 30, 11},
        {"31 takes the second", "entry both\nchoice 30\nwait 11\nchoice 70\nwait 22", 1, 31, 22},
        {"weights below the percent", "entry both\nchoice 10\nwait 11\nchoice 20\nwait 22", 1, 31, 0},
        {"the other direction's entry", "entry backward\nchoice 100\nwait 11", 1, 50, 0},
        {"the second entry's direction",
         "entry backward\nchoice 100\nwait 11\nentry forward\nchoice 100\nwait 33", 1, 50, 33},
        {"no choices", "entry both", 1, 50, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetWays(Line(c.behaviour));
        DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
        OnWay(mind, 0, 1);
        mind.route.forward = c.forward;
        Draw(mind, c.percent);
        mind.SendEvent(KTAIEvent::ReachPoint);
        if (c.wait) {
            EXPECT_EQ(mind.substate, KTAISubstate::DefaultInMacro);
            EXPECT_TRUE(mind.macroTimerOn);
            // The three waits 11, 22 and 33 differ, so the end of the macro timer tells which
            // choice was taken. The route index stays at 1 while the macro runs, and moves on when
            // there is none.
            EXPECT_EQ(mind.macroTimerEnd, Now() + static_cast<uint32_t>(c.wait));
            EXPECT_EQ(mind.route.current, 1u);
        } else {
            EXPECT_EQ(mind.substate, 14);
            EXPECT_FALSE(mind.macroTimerOn);
            EXPECT_EQ(mind.route.current, 2u);
            EXPECT_EQ(mind.moveGoal.x, 500.0f);
        }
    }
}

// Sends one ReachPoint at the middle point for each command and compares what it may change. Where
// the command itself would let the walk go on, a wait 500 follows to hold the macro at the point,
// as after reverse or run on. After end and byte 21 the same wait must not be reached, so no macro
// timer runs and the walker heads for point 2.
TEST_F(DutyTest, EachMacroCommandActsAndWaitsAsItsCodeSays)
{
    const struct {
        const char* macro;
        int32_t substate;
        uint32_t current;
        uint8_t forward;
        int32_t command;  // of the last sequence sent; 0: none sent
        int32_t field;    // its field and value, when field is not 0
        int32_t value;
        uint16_t moveFlags;
        bool macroTimer;
    } cases[] = {
        {"reverse\nwait 500", 16, 1, 0, 0, 0, 0, 0x2000, true},
        {"pass", 14, 1, 0, KTAICommand::GoTo, 0, 0, 0x2000, false},
        {"goto 0", 14, 0, 1, KTAICommand::GoTo, 0, 0, 0x2000, false},
        {"turn 4", 17, 1, 1, KTAICommand::Turn, KTAICommand::DirectionField, 4, 0x2000, false},
        {"wait 60", 16, 1, 1, 0, 0, 0, 0x2000, true},
        {"way 1", 10, 1, 1, KTAICommand::GoTo, 0, 0, 0x2000, false},
        {"run on\nwait 500", 16, 1, 1, 0, 0, 0, 0x2001, true},
        {"run on\nrun off\nwait 500", 16, 1, 1, 0, 0, 0, 0x2000, true},
        {"act 77", 17, 1, 1, 20, 26, 77, 0x2000, false},
        {"queue\nwait 500", 16, 1, 1, 0, 0, 0, 0x2000, true},
        {"end\nwait 500", 14, 2, 1, KTAICommand::GoTo, 0, 0, 0x2000, false},
        {"stance", 17, 1, 1, 74, 0, 0, 0x2000, false},
        {"upright off\nwait 500", 16, 1, 1, 0, 0, 0, 0x0000, true},
        {"upright off\nupright on\nwait 500", 16, 1, 1, 0, 0, 0, 0x2000, true},
        {"byte 21\nwait 500", 14, 2, 1, KTAICommand::GoTo, 0, 0, 0x2000, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro);
        // Loading the new ways also takes the soldiers of the earlier cases off their routes. They
        // still stand in the world, and the queue case needs the way ahead to be free of them.
        SetWays(Line(std::string("entry both\nchoice 100\n") + c.macro));
        DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
        OnWay(mind, 0, 1);
        const uint32_t before = Sent();
        mind.SendEvent(KTAIEvent::ReachPoint);
        EXPECT_EQ(mind.state, KTAIState::Default);
        EXPECT_EQ(mind.substate, c.substate);
        // For way 1 this is an index on the other way: from 400, 300 its point at 250, 200 is
        // nearer (about 180 units) than the one at 200, 200 (about 224), so the walker joins at 1.
        EXPECT_EQ(mind.route.current, c.current);
        EXPECT_EQ(mind.route.forward, c.forward);
        EXPECT_EQ(mind.defaultMoveFlags, c.moveFlags);
        EXPECT_EQ(mind.macroTimerOn != 0, c.macroTimer);
        if (c.command == 0) {
            EXPECT_EQ(Sent(), before);
            continue;
        }
        ASSERT_GT(Sent(), before);
        EXPECT_EQ(LastElement().type, c.command);
        if (c.field) {
            EXPECT_EQ(LastElement().FieldOr(c.field, -1), c.value);
        }
    }
}

TEST_F(DutyTest, TheRetiredCommandsAndAJumpToTheSamePointAreFatal)
{
    const struct {
        const char* macro;
        const char* text;
    } cases[] = {
        {"checkfor", "Macro command CheckFor no more supported!"},
        {"checkfor2", "Macro command CheckFor no more supported!"},
        {"lookleft", "Macro command LookLeft no more supported!"},
        {"lookright", "Macro command LookRight no more supported!"},
        {"patroldirection", "Macro command PatrolDirection no more supported!"},
        {"patrolstart", "Macro command PatrolStart no more supported!"},
        {"goto 1",
         "It's a crusade of the Good against the Evil ! : NPC going from a waypoint to the same waypoint !"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.macro);
        SetWays(Line(std::string("entry both\nchoice 100\n") + c.macro));
        DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
        OnWay(mind, 0, 1);
        ExpectFatal([&] { mind.SendEvent(KTAIEvent::ReachPoint); }, c.text);
        // The fatal error leaves SendEvent() before its normal end, so the nesting count may stay
        // raised. It is shared by the minds and not kept in each, and the next case must start at
        // 0.
        KTArtificialIntelligenceBase::eventDepth = 0;
    }
}

TEST_F(DutyTest, TheWaitForTheRouteTimesOutAtOnceAndPausesWhileTheNextPointIsTaken)
{
    SetWays(Line("entry both\nchoice 100\nqueue\nturn 4"));
    DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
    OnWay(mind, 0, 1);
    mind.SendEvent(KTAIEvent::ReachPoint);
    // The timer came at once and the route was free: the macro went on to its turn.
    EXPECT_EQ(mind.dispatched, (std::vector<int32_t>{KTAIEvent::ReachPoint, KTAIEvent::Timer}));
    EXPECT_EQ(mind.substate, 17);

    DutyMind& walker = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
    OnWay(walker, 0, 1);
    DutyMind& other = AddMind(KTElementKind::Soldier, QFGeoPoint2D(480, 300));
    OnWay(other, 0, 2);
    // Each pause is a sum of some of 2, 16 and 32, with 0 for none and 50 for all three. The eight
    // passes sample the draw; a pass need not meet a new value.
    const std::set<int32_t> waits = {0, 2, 16, 18, 32, 34, 48, 50};
    for (int i = 0; i < 8; ++i) {
        // Back to walking between points, so ReachPoint counts as an arrival again; in 18 it would
        // meet a mind already waiting. The log is emptied for a like reason: the pause is read
        // from this pass's own entry.
        walker.substate = 14;
        walker.log.clear();
        walker.SendEvent(KTAIEvent::ReachPoint);
        EXPECT_EQ(walker.substate, 18);
        std::vector<int32_t> timers;
        for (const KTAILogEntry& entry : walker.log)
            if (entry.kind == KTAILogKind::TimerLaunched) timers.push_back(entry.value);
        ASSERT_EQ(timers.size(), 1u);
        EXPECT_EQ(waits.count(timers[0]), 1u) << timers[0];
        EXPECT_TRUE(walker.eventTimerOn);
    }
}

// On a way with one point there is no next point to walk to. Without behaviour the soldier gives
// up the route, and its present place, 420, 310 and not the point's 400, 300, becomes the post.
// With behaviour the macro is chosen and run again at the same point.
TEST_F(DutyTest, AWayOfOnePointIsAPostOrRerunsItsMacro)
{
    SetWays({{{400, 300, ""}}});
    DutyMind& plain = AddMind(KTElementKind::Soldier, QFGeoPoint2D(420, 310));
    OnWay(plain, 0, 0);
    plain.SendEvent(KTAIEvent::ReachPoint);
    EXPECT_FALSE(plain.onRoute);
    EXPECT_EQ(plain.owner->postPosition.x, 420.0f);
    EXPECT_EQ(plain.owner->postPosition.y, 310.0f);
    EXPECT_EQ(plain.state, KTAIState::Default);

    SetWays({{{400, 300, "entry both\nchoice 100\nturn 4"}}});
    DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
    OnWay(mind, 0, 0);
    mind.SendEvent(KTAIEvent::ReachPoint);
    ASSERT_EQ(mind.substate, 17);
    // The turn is done: the macro runs again after a pause, with its restart used up.
    mind.SendEvent(KTAIEvent::Done);
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultInMacro);
    EXPECT_TRUE(mind.macroTimerOn);
    EXPECT_EQ(mind.macroTimerEnd, Now() + 100);
    EXPECT_FALSE(mind.macroRestart);
    const uint32_t before = Sent();
    MacroTimerEnds(mind);
    // A new choice at the same point: the turn again.
    EXPECT_EQ(mind.substate, 17);
    EXPECT_TRUE(mind.macroRestart);
    ASSERT_EQ(Sent(), before + 1);
    EXPECT_EQ(LastElement().type, KTAICommand::Turn);

    // A wait uses the restart up: the next choice follows the wait at once.
    SetWays({{{400, 300, "entry both\nchoice 100\nwait 7"}}});
    DutyMind& waiter = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
    OnWay(waiter, 0, 0);
    waiter.SendEvent(KTAIEvent::ReachPoint);
    MacroTimerEnds(waiter);
    EXPECT_EQ(waiter.dispatched, (std::vector<int32_t>{KTAIEvent::ReachPoint, KTAIEvent::ReachPoint}));
    // Seven and not 100: the macro's own wait serves as the pause, so a second ReachPoint follows
    // as soon as it ends and the new choice starts its wait at once.
    EXPECT_EQ(waiter.macroTimerEnd, Now() + 7);
}

// In place means the right posture as well as the right spot: a resting soldier 2.5 units off
// stays, at 4 units it walks, and a soldier standing exactly on a resting post walks too. The walk
// to a resting post carries flag 0x20, that to a plain one does not.
TEST_F(DutyTest, APostNpcInPlaceStaysAndOneFartherWalksBack)
{
    const struct {
        const char* name;
        int32_t postAction;
        uint16_t posture;
        float away;
        bool walks;
        uint16_t flags;
    } cases[] = {
        {"resting in place", 422, KTHumanPosture::Resting, 2.5f, false, 0},
        {"resting a little away", 422, KTHumanPosture::Resting, 4.0f, true, 0x20},
        {"standing at a resting post", 422, KTHumanPosture::Standing, 0.0f, true, 0x20},
        {"leaning in place", 425, 15, 1.0f, false, 0},
        {"crouched in place", 7, KTHumanPosture::Crouched, 1.0f, false, 0},
        {"a plain post", 4, KTHumanPosture::Standing, 50.0f, true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400.0f + c.away, 300));
        mind.owner->postPosition = At(400, 300);
        mind.owner->SetPosture(c.posture);
        mind.postAction = c.postAction;
        // A leftover object, to show that ResumeDuty() sets it back to -1 whether the soldier
        // walks or stays.
        mind.objectElement = 7;
        const uint32_t before = Sent();
        mind.ResumeDuty(0);
        EXPECT_EQ(mind.objectElement, -1);
        EXPECT_EQ(mind.state, KTAIState::Default);
        if (!c.walks) {
            EXPECT_EQ(mind.substate, KTAISubstate::DefaultOnPost);
            EXPECT_TRUE(mind.eventTimerOn);
            EXPECT_EQ(Sent(), before);
            continue;
        }
        EXPECT_EQ(mind.substate, 8);
        EXPECT_EQ(mind.moveGoal.x, 400.0f);
        EXPECT_EQ(mind.moveGoalFlags, c.flags);
    }
}

// The mind starts each case at index 0, so the result comes from the position alone. At 305 the
// first point is nearest and already behind, so the second is taken; at 200 it is still ahead and
// is taken itself. At 700 the last point is nearest and behind too, yet the index stays at 2,
// since there is nothing after it.
TEST_F(DutyTest, TheRouteResumesFromItsNearestPointButNeverAdvancesFromTheLast)
{
    SetWays({{{300, 300, ""}, {400, 300, ""}, {500, 300, ""}}});
    const struct {
        const char* name;
        QFGeoPoint2D at;
        uint32_t current;
    } cases[] = {
        {"near the first: on to the second", {305, 300}, 1},
        {"before the first: to it", {200, 300}, 0},
        {"past the first, heading on: the second", {350, 340}, 1},
        {"beyond the last, far: the last", {700, 300}, 2},
        {"at the last: the last", {500, 302}, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        DutyMind& mind = AddMind(KTElementKind::Soldier, c.at);
        OnWay(mind, 0, 0, 12);
        mind.ResumeDuty(0);
        EXPECT_EQ(mind.substate, 10);
        EXPECT_EQ(mind.route.current, c.current);
        EXPECT_EQ(mind.moveGoal.x, 300.0f + 100.0f * static_cast<float>(c.current));
        // None of the points stops the walker.
        EXPECT_EQ(mind.moveGoalFlags, 0x2000 | 0x200);
    }
}

TEST_F(DutyTest, TheRouteWalkTurnsAtAPointWithBehaviourAndGoesOnFromPointToPoint)
{
    SetWays(Line("entry both\nchoice 100\nwait 9"));
    DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
    // Substate 10 is the walk that joins the route, unlike the 14 of the walk from point to point.
    // Arriving from it, the soldier first turns (11) and starts the macro when the turn is done.
    OnWay(mind, 0, 1, 10);
    const uint32_t before = Sent();
    mind.SendEvent(KTAIEvent::ReachPoint);
    // Facing on along the way, from the point before towards the walker.
    EXPECT_EQ(mind.substate, 11);
    ASSERT_EQ(Sent(), before + 1);
    EXPECT_EQ(LastElement().type, KTAICommand::Turn);
    // The way runs along x, from the point before at 300 to the soldier at 400, and that heading
    // is direction 4 of 16.
    EXPECT_EQ(LastElement().FieldOr(KTAICommand::DirectionField, -1), 4);
    mind.SendEvent(KTAIEvent::Done);
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultInMacro);
    MacroTimerEnds(mind);
    EXPECT_EQ(mind.substate, 14);
    EXPECT_EQ(mind.route.current, 2u);
    EXPECT_EQ(mind.moveGoal.x, 500.0f);

    // A point without behaviour: the walker goes on, straight while it was on its way.
    mind.SendEvent(KTAIEvent::ReachPoint);
    EXPECT_EQ(mind.route.current, 1u);
    EXPECT_EQ(mind.moveGoal.x, 400.0f);
    EXPECT_EQ(mind.moveGoalFlags, 0x2000 | KTMoveFlag::Straight);
}

TEST_F(DutyTest, ThePostSubstatesTurnToTheHomeDirectionAndWait)
{
    DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
    mind.owner->postDirection.FromDirection16(12, 1.0f);
    mind.SetState(KTAIState::Default, 8);
    const uint32_t before = Sent();
    mind.SendEvent(KTAIEvent::ReachPoint);
    EXPECT_EQ(mind.substate, 9);
    ASSERT_EQ(Sent(), before + 1);
    EXPECT_EQ(LastElement().FieldOr(KTAICommand::DirectionField, -1), 12);
    mind.SendEvent(KTAIEvent::Done);
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultOnPost);
    EXPECT_TRUE(mind.eventTimerOn);
    const uint32_t end = mind.eventTimerEnd;
    EXPECT_GE(end, Now() + 70);
    EXPECT_LT(end, Now() + 140);
    mind.stopsAfterMacro = true;
    // The flag is lowered by hand, as when the timer runs out, so a flag raised after the event
    // would be a new timer. With stopsAfterMacro set in DutyMind none may be launched.
    mind.eventTimerOn = 0;
    mind.SendEvent(KTAIEvent::Timer);
    EXPECT_FALSE(mind.eventTimerOn);
}

// Each code from the level data gives a posture, a post action and a state; 0, 1 and 4 are the
// plain standing start. An unknown code, 600, is treated like them but with a warning. 373 and 374
// start the soldier unconscious or dead, with no timer.
TEST_F(DutyTest, TheInitialActionSetsTheFirstDuty)
{
    const struct {
        int32_t code;
        int32_t state, substate;
        uint16_t posture;
        int32_t postAction;
        bool result;
        bool timer;
    } cases[] = {
        {0, 1, 12, KTHumanPosture::Standing, 4, true, true},
        {1, 1, 12, KTHumanPosture::Standing, 4, true, true},
        {4, 1, 12, KTHumanPosture::Standing, 4, true, true},
        {7, 1, 12, KTHumanPosture::Crouched, 7, false, false},
        {373, 0, 3, KTHumanPosture::Unconscious, 4, false, false},
        {374, 0, 1, KTHumanPosture::Dead, 4, false, false},
        {422, 1, 12, KTHumanPosture::Resting, 422, false, true},
        {425, 1, 12, 15, 425, false, false},
        {600, 1, 12, KTHumanPosture::Standing, 4, true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        DutyMind& mind = AddMind();
        mind.owner->levelIdleAction = c.code;
        mind.routeStartPending = 1;
        world.warnings.Clear();
        EXPECT_EQ(mind.InitialAction(false), c.result);
        EXPECT_EQ(mind.state, c.state);
        EXPECT_EQ(mind.substate, c.substate);
        EXPECT_EQ(mind.owner->Posture(), c.posture);
        EXPECT_EQ(mind.postAction, c.postAction);
        EXPECT_EQ(mind.eventTimerOn != 0, c.timer);
        EXPECT_FALSE(mind.routeStartPending);
        EXPECT_EQ(world.warnings.Saw("Initial action 600 not supported by AI."), c.code == 600);
        if (c.code == 374) {
            EXPECT_EQ(mind.owner->character->GetLifePoints(), 0);
            EXPECT_TRUE(mind.owner->IsDead());
        }
    }
}

TEST_F(DutyTest, AssignPathTakesAWayOrMakesThePresentPlaceThePost)
{
    SetWays(Line(""));
    DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(420, 310));
    mind.owner->Placement().direction = 4;
    mind.inMacro = 1;
    EXPECT_TRUE(mind.AssignPath(1));
    EXPECT_FALSE(mind.inMacro);
    EXPECT_TRUE(mind.onRoute);
    EXPECT_EQ(mind.route.wayIndex, 1);
    EXPECT_EQ(mind.dispatched, std::vector<int32_t>{KTAIEvent::ReturnToDuty});
    EXPECT_EQ(mind.substate, 10);

    for (uint16_t none : {KTArtificialIntelligenceBase::NoWay, KTArtificialIntelligenceBase::NoWayResting}) {
        SCOPED_TRACE(none);
        mind.dispatched.clear();
        EXPECT_TRUE(mind.AssignPath(none));
        EXPECT_FALSE(mind.onRoute);
        EXPECT_EQ(mind.route.way, nullptr);
        EXPECT_EQ(mind.owner->postPosition.x, 420.0f);
        EXPECT_EQ(KTArtificialIntelligenceBase::DirectionOf(mind.owner->postDirection, 1.0f), 4);
        // NoWay leaves a plain standing post, action 4, and NoWayResting one to rest at, 422. The
        // post itself is the soldier's present place and facing in both cases.
        EXPECT_EQ(mind.postAction, none == KTArtificialIntelligenceBase::NoWay ? 4 : 422);
        ASSERT_FALSE(mind.dispatched.empty());
        EXPECT_EQ(mind.dispatched.front(), KTAIEvent::ReturnToDuty);
    }
    // Held by a script or busy elsewhere: no return to duty.
    mind.dispatched.clear();
    // In Fleeing no ReturnToDuty is sent, so a newly assigned way does not break off the flight.
    mind.state = KTAIState::Fleeing;
    mind.AssignPath(0);
    EXPECT_TRUE(mind.dispatched.empty());

    // Line() makes ways 0 and 1, so 2 is the first illegal index. The text expected is the
    // message's format with its %f unfilled, not the printed coordinates.
    ExpectFatal([&] { mind.AssignPath(2); }, "Assigned illegal path on point (%f,%f) !");
}

TEST_F(DutyTest, TheScriptsChangeTheDuty)
{
    SetWays(Line(""));
    DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(420, 310));
    mind.owner->SetPosture(KTHumanPosture::Resting);
    mind.postAction = 422;
    OnWay(mind, 0, 1);
    // None: the duty the return resumes still rests in place, and only then is the post plain.
    mind.ScriptSetPatrolPath(-1);
    EXPECT_FALSE(mind.onRoute);
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultOnPost);
    EXPECT_EQ(mind.postAction, 4);
    EXPECT_EQ(mind.owner->postPosition.x, 420.0f);

    mind.ScriptSetPatrolPath(1);
    EXPECT_TRUE(mind.onRoute);
    EXPECT_EQ(mind.route.wayIndex, 1);
    EXPECT_EQ(mind.substate, 10);
    world.warnings.Clear();
    // An index out of range from a script gives a warning and leaves way 1 in force, where
    // AssignPath() in the test above ends in a fatal error.
    mind.ScriptSetPatrolPath(9);
    EXPECT_TRUE(world.warnings.Saw("Script error: SetPatrolPath"));
    EXPECT_EQ(mind.route.wayIndex, 1);

    mind.ScriptSetPost(At(600, 320), 8);
    EXPECT_FALSE(mind.onRoute);
    EXPECT_EQ(mind.route.way, nullptr);
    EXPECT_EQ(mind.owner->postPosition.x, 600.0f);
    EXPECT_EQ(KTArtificialIntelligenceBase::DirectionOf(mind.owner->postDirection, 1.0f), 8);
    EXPECT_EQ(mind.substate, 8);
    EXPECT_EQ(mind.moveGoal.x, 600.0f);

    mind.ScriptSetState(KTAIState::Seeking);
    ASSERT_EQ(mind.searches.size(), 1u);
    EXPECT_EQ(mind.searches[0], (std::vector<float>{420.0f, 310.0f, 300.0f, 0.0f, 666.0f}));
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);
    mind.ScriptSetState(KTAIState::Fleeing);
    EXPECT_EQ(mind.state, KTAIState::Fleeing);
    EXPECT_EQ(mind.lookPoint.x, 420.0f);
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);
    mind.dispatched.clear();
    mind.ScriptSetState(KTAIState::Default);
    EXPECT_EQ(mind.dispatched, std::vector<int32_t>{KTAIEvent::ReturnToDuty});
    EXPECT_EQ(mind.state, KTAIState::Default);
}

// A damaged behaviour must end like one without a macro: two warnings, one naming the damage and
// one the point, and then the walk on to point 2. In the last case of the table the length still
// counts the two bytes cut from the end.
TEST_F(DutyTest, ADamagedMacroEndsWithAWarningAndTheWalkGoesOn)
{
    const struct {
        const char* name;
        std::string behaviour;  // assembled, then damaged by cut bytes at the end
        size_t cut;
        const char* warning;
    } cases[] = {
        {"an operand missing", "entry both\nchoice 100\nbyte 3", 0, "a command lacks its operand"},
        {"a way point the way lacks", "entry both\nchoice 100\ngoto 9", 0,
         "names a way point the way does not have"},
        {"a length past the block", "entry both\nchoice 100\nwait 5\nend", 2, "its length runs past"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetWays(Line("entry both"));
        KTWayPoint& point = *(*World().Ways().WayAt(0))[1];
        point.commandData.assign(0, 0);
        const std::string bytes = fixtures::AssembleBehaviour(c.behaviour);
        point.commandData.assign(bytes.begin(), bytes.end() - static_cast<std::ptrdiff_t>(c.cut));
        // The stored length is brought in line with the cut block, so the damage lies in the
        // lengths inside the behaviour and not in a mismatch between the two.
        point.dataLength = static_cast<uint16_t>(point.commandData.size());
        DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
        OnWay(mind, 0, 1);
        world.warnings.Clear();
        mind.SendEvent(KTAIEvent::ReachPoint);
        EXPECT_TRUE(world.warnings.Saw(c.warning));
        EXPECT_TRUE(
            world.warnings.Saw("AI error: macro of way point 1 of way 0 at (400.000000, 300.000000)"));
        EXPECT_EQ(mind.substate, 14);
        EXPECT_EQ(mind.route.current, 2u);
        EXPECT_EQ(mind.moveGoal.x, 500.0f);
    }
    // A cursor that a damaged savegame put past the block's end.
    SetWays(Line("entry both\nchoice 100\nwait 5"));
    DutyMind& mind = AddMind(KTElementKind::Soldier, QFGeoPoint2D(400, 300));
    OnWay(mind, 0, 1, 16);
    const KTWayPoint& point = *(*World().Ways().WayAt(0))[1];
    mind.macroCursor = point.commandData.data() + point.commandData.size();
    // The cursor is at the end of the block while three bytes are said to be left, so reading even
    // the first command would run past the data. RunMacro() has to notice this from the block's
    // own bounds, not from the count.
    mind.macroBytesLeft = 3;
    world.warnings.Clear();
    mind.RunMacro(false);
    EXPECT_TRUE(world.warnings.Saw("its commands run past the behaviour block"));
    EXPECT_EQ(mind.substate, 14);
}

}  // namespace
}  // namespace aitest
