// The AI's movement and action requests: the sequences GoTo sends and the flags they carry,
// the goals it refuses, the arrivals it answers at once, the turns and the panic.

#include <cmath>

#include "AIFixture.h"
#include "game/level/KTSector.h"
#include "game/sequences/KTSequenceElementMovement.h"

namespace aitest {
namespace {

class MoveTest : public AITest {
protected:
    MoveTest() { World().levelSize = QFGeoVector2D(960.0f, 672.0f); }
    ~MoveTest() override { KTArtificialIntelligenceBase::eventDepth = 0; }
    KTMapPosition At(float x, float y) const { return KTMapPosition(x, y, 0, world.level.Area()); }
    uint32_t Sent() { return world.manager.SequenceCount(); }
    KTSequence& Last() { return world.manager.SequenceAt(Sent() - 1); }
    // The commands of the last sequence.
    std::vector<int32_t> Commands()
    {
        std::vector<int32_t> types;
        for (uint32_t i = 0; i < Last().ElementCount(); ++i) types.push_back(Last().ElementAt(i).type);
        return types;
    }
};

TEST_F(MoveTest, GoToMapsTheMoveFlagsToOneMovementInTheOwnArea)
{
    const struct {
        uint32_t kind;
        uint16_t move;
        uint32_t sequence;
    } cases[] = {
        {KTElementKind::Soldier, 0x0001, 0x40},    {KTElementKind::Soldier, 0x0009, 0},
        {KTElementKind::Soldier, 0x0002, 0x100},   {KTElementKind::Soldier, 0x0004, 0x01},
        {KTElementKind::Soldier, 0x0200, 0x10},    {KTElementKind::Soldier, 0x0800, 0x10000},
        {KTElementKind::Soldier, 0x2000, 0x20000}, {KTElementKind::Soldier, 0x4000, 0x80000},
        {KTElementKind::Civilian, 0x0003, 0x40},   {KTElementKind::Civilian, 0x1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "move flags " << c.move);
        TestMind& mind = Add(c.kind);
        const uint32_t before = Sent();
        EXPECT_TRUE(mind.GoTo(At(400, 300), c.move, 1.5f));
        ASSERT_EQ(Sent(), before + 1);
        ASSERT_EQ(Commands(), std::vector<int32_t>{KTAICommand::GoTo});
        auto& movement = dynamic_cast<KTSequenceElementMovement&>(Last().ElementAt(0));
        EXPECT_EQ(movement.flags, c.sequence);
        EXPECT_EQ(movement.Speed(), 1.5f);
        EXPECT_EQ(movement.targetPosition.x, 400.0f);
        EXPECT_EQ(movement.group, 1);
        EXPECT_EQ(mind.moveGoalFlags, c.move);
    }
}

TEST_F(MoveTest, ABadGoalFailsAtOnceAndAnotherAreaKeepsNoStraightLine)
{
    TestMind& mind = Add();
    const struct {
        float x, y;
        bool accepted;
    } goals[] = {{0.0f, 300.0f, false}, {400.0f, 0.0f, false}, {960.0f, 300.0f, false}, {0.5f, 300.0f, true}};
    for (const auto& goal : goals) {
        SCOPED_TRACE(testing::Message() << goal.x << ", " << goal.y);
        mind.dispatched.clear();
        EXPECT_EQ(mind.GoTo(At(goal.x, goal.y), 0, 1.0f), goal.accepted);
        // Outside any handling the failure is an event at once.
        EXPECT_EQ(mind.dispatched, goal.accepted ? std::vector<int32_t>{}
                                                 : std::vector<int32_t>{KTAIEvent::CouldntReachPoint});
    }
    // Inside a handling it follows the handling.
    KTArtificialIntelligenceBase::eventDepth = 1;
    mind.dispatched.clear();
    EXPECT_FALSE(mind.GoTo(KTMapPosition(400, 300, 0, nullptr), 0, 1.0f));
    EXPECT_TRUE(mind.dispatched.empty());
    EXPECT_EQ(mind.pendingCouldntReach, 1);
    KTArtificialIntelligenceBase::eventDepth = 0;

    KTSector other(world.level.Area()->kind);
    EXPECT_TRUE(mind.GoTo(KTMapPosition(400, 300, 0, &other), 0x0004, 1.0f));
    ASSERT_EQ(Commands(), std::vector<int32_t>{KTAICommand::GoTo});
    EXPECT_EQ(Last().ElementAt(0).flags, 0u);
    EXPECT_EQ(Last().ElementAt(0).targetPosition.sector, &other);
}

TEST_F(MoveTest, TheTakenPostAddsTheTurnAndThePostsCommand)
{
    const struct {
        int32_t postAction;
        std::vector<int32_t> commands;
    } cases[] = {
        {7, {KTAICommand::GoTo, KTAICommand::Turn, KTAICommand::TakePostStand}},
        {422, {KTAICommand::GoTo, KTAICommand::Turn, KTAICommand::TakePost422}},
        {425, {KTAICommand::GoTo, KTAICommand::Turn, KTAICommand::TakePost425}},
        {4, {KTAICommand::GoTo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postAction);
        TestMind& mind = Add();
        mind.postAction = c.postAction;
        Npc(mind).postDirection = QFGeoVector2D(0.0f, 1.0f);
        ASSERT_TRUE(mind.GoTo(At(400, 300), KTMoveFlag::TakePost, 1.0f));
        EXPECT_EQ(Commands(), c.commands);
        if (c.commands.size() > 1) {
            int32_t direction = -1;
            EXPECT_TRUE(Last().ElementAt(1).FindField(KTAICommand::DirectionField, direction));
            EXPECT_EQ(direction, KTArtificialIntelligenceBase::DirectionOf(QFGeoVector2D(0.0f, 1.0f)));
        }
    }
}

TEST_F(MoveTest, GoNearShrinksWithDepthAndAnArrivalIsAnsweredByDepth)
{
    TestMind& mind = Add();
    const struct {
        uint8_t depth;
        float distance;
    } cases[] = {{0, 40.0f}, {9, 40.0f}, {50, 20.0f}, {100, 0.0f}, {110, 0.0f}};
    for (const auto& c : cases) {
        KTArtificialIntelligenceBase::eventDepth = c.depth;
        mind.GoNear(At(400, 300), 40.0f, KTMoveFlag::KeepApproach);
        EXPECT_FLOAT_EQ(mind.approachDistance, c.distance) << int(c.depth);
        EXPECT_EQ(mind.approachSet, 1);
        EXPECT_EQ(mind.approachStop, 0);
    }
    // Within the distance: reached, now at depth 0, after the handling at depth 1.
    KTArtificialIntelligenceBase::eventDepth = 0;
    const uint32_t before = Sent();
    mind.dispatched.clear();
    EXPECT_TRUE(mind.GoNear(At(170, 150), 40.0f, 0));
    EXPECT_EQ(mind.approachStop, 1);
    EXPECT_EQ(mind.dispatched, std::vector<int32_t>{KTAIEvent::ReachPoint});
    KTArtificialIntelligenceBase::eventDepth = 1;
    mind.dispatched.clear();
    EXPECT_TRUE(mind.GoNear(At(170, 150), 40.0f, 0));
    EXPECT_TRUE(mind.dispatched.empty());
    EXPECT_EQ(mind.pendingReached, 1);
    EXPECT_EQ(Sent(), before);
}

TEST_F(MoveTest, ATurnToTheFacedDirectionSendsNothingAndIsDoneAfterTheHandling)
{
    TestMind& mind = Add();
    Npc(mind).Where().direction = 5;
    for (int32_t stance : {0, 1}) {
        Npc(mind).stance = stance;
        mind.dispatched.clear();
        mind.onEvent = [](TestMind& self, KTStimulus& stimulus) {
            if (stimulus.event == KTAIEvent::Timer) self.TurnToDirection(5, false);
        };
        const uint32_t before = Sent();
        Send(mind, KTAIEvent::Timer);
        EXPECT_EQ(Sent(), before);
        EXPECT_EQ(mind.dispatched, (std::vector<int32_t>{KTAIEvent::Timer, KTAIEvent::Done}));
    }
    mind.onEvent = nullptr;
    Npc(mind).stance = 2;
    mind.TurnToDirection(5, true);
    ASSERT_EQ(Commands(), std::vector<int32_t>{KTAICommand::TurnVariant});
    int32_t direction = -1;
    EXPECT_TRUE(Last().ElementAt(0).FindField(KTAICommand::DirectionField, direction));
    EXPECT_EQ(direction, 5);
}

TEST_F(MoveTest, APanicAlreadyRunningOnlyRisesUnlessTheDangerIsAhead)
{
    TestMind& mind = Add();
    Npc(mind).SetMapPoint(QFGeoPoint2D(480, 336));
    mind.state = KTAIState::Fleeing;
    mind.substate = KTAISubstate::FleeingPanic;
    mind.panicLevel = 1;
    // Direction 0 faces along the first unit vector of the 16 steps.
    QFGeoPoint2D facing;
    facing.FromDirection16(0, KTArtificialIntelligenceBase::kDirectionFactor);
    Npc(mind).Where().direction = 0;
    const QFGeoPoint2D here = Npc(mind).MapPosition();
    const QFGeoPoint2D behind(here.x - 50.0f * facing.x, here.y - 50.0f * facing.y);
    const QFGeoPoint2D ahead(here.x + 50.0f * facing.x, here.y + 50.0f * facing.y);

    mind.PanicAt(behind, 3, 2);
    EXPECT_EQ(mind.panicLevel, 3);
    mind.PanicAt(behind, 2, 2);
    EXPECT_EQ(mind.panicLevel, 3);
    EXPECT_TRUE(mind.dispatched.empty());

    mind.PanicAt(ahead, 2, 2);
    EXPECT_EQ(mind.panicLevel, 3);
    EXPECT_EQ(mind.alertLevel, 2);
    EXPECT_EQ(Logged(mind, KTAILogKind::Speak), std::vector<int32_t>{6});
    EXPECT_EQ(mind.dispatched, std::vector<int32_t>{KTAIEvent::ReachPoint});
    // The run's first leg: away from the danger, 50 to 169 long, the level one lower.
    KTStimulus reached;
    reached.event = KTAIEvent::ReachPoint;
    EXPECT_TRUE(mind.HandlePanicEvent(reached));
    EXPECT_EQ(mind.panicLevel, 2);
    EXPECT_EQ(mind.moveGoalFlags, 0x215);
    const float dx = mind.moveGoal.x - here.x, dy = mind.moveGoal.y - here.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    EXPECT_GE(length, 49.9f);
    EXPECT_LT(length, 170.1f);
    EXPECT_LT(dx * facing.x + dy * facing.y, 0.0f);
    // At level 0 the NPC hides and waits.
    mind.panicLevel = 0;
    EXPECT_TRUE(mind.HandlePanicEvent(reached));
    EXPECT_EQ(mind.substate, KTAISubstate::FleeingHiding);
    EXPECT_TRUE(mind.eventTimerOn);
}

}  // namespace
}  // namespace aitest
