// The shared reactions: the surrender to a threat, the run to the hiding place, the call for
// help, and the AI's distances and random values.

#include <algorithm>
#include <cmath>

#include "AIFixture.h"
#include "game/level/KTWayPoint.h"

namespace aitest {
namespace {

class ReactionTest : public AITest {};

TEST_F(ReactionTest, TheRunToTheHidePointPanicsWithoutOneOrAtIt)
{
    const struct {
        float x, y;
        int32_t substate;
        uint8_t panicLevel;
    } cases[] = {
        {0.0f, 0.0f, KTAISubstate::FleeingPanic, 9},
        {158.0f, 142.0f, KTAISubstate::FleeingPanic, 9},
        {300.0f, 150.0f, KTAISubstate::FleeingRunToHide, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.x);
        TestMind& mind = Add(KTElementKind::Civilian);
        mind.hidePoint = KTMapPosition(c.x, c.y, 0, world.level.Area());
        mind.FleeToHidePoint();
        EXPECT_EQ(mind.substate, c.substate);
        EXPECT_EQ(mind.panicLevel, c.panicLevel);
        EXPECT_EQ(Logged(mind, KTAILogKind::Speak).front(), 22);
        if (c.substate == KTAISubstate::FleeingRunToHide) {
            EXPECT_EQ(mind.moveGoalFlags, 0x0801);
            EXPECT_EQ(mind.moveGoal.x, 300.0f);
        }
    }
}

TEST_F(ReactionTest, ACivilianSurrendersToTheNearestDetectedOneInAction)
{
    TestMind& mind = Add(KTElementKind::Civilian);
    humantest::TestHuman& near = world.AddHuman(KTElementKind::PlayerCharacter);
    humantest::TestHuman& far = world.AddHuman(KTElementKind::PlayerCharacter);
    far.PlaceAt(QFVector3(400, 150, 0));
    Npc(mind).detections[0] = {KTDetectable(far.Id()), KTDetectable(near.Id())};
    for (KTDetectable& record : Npc(mind).detections[0]) record.seen = 1;
    mind.SurrenderIfThreatened();
    EXPECT_EQ(mind.state, KTAIState::Surrendering);
    EXPECT_EQ(mind.substate, 111);
    EXPECT_EQ(mind.targetElement, near.Id());
    EXPECT_TRUE(mind.eventTimerOn);

    // A soldier surrenders to no unarmed one.
    TestMind& soldier = Add();
    Npc(soldier).detections[0] = {KTDetectable(near.Id())};
    Npc(soldier).detections[0][0].seen = 1;
    EXPECT_FALSE(soldier.IsAimedAtBy(near));
    soldier.SurrenderIfThreatened();
    EXPECT_EQ(soldier.state, KTAIState::Default);
    EXPECT_EQ(soldier.targetElement, -1);
}

TEST_F(ReactionTest, ACallForHelpWithNobodyInReachSaysNothing)
{
    TestMind& mind = Add(KTElementKind::Civilian);
    KTArtificialIntelligenceBase::searchCounter = 4;
    EXPECT_FALSE(mind.CallForHelp());
    EXPECT_TRUE(Logged(mind, KTAILogKind::Speak).empty());
    EXPECT_EQ(KTArtificialIntelligenceBase::searchCounter, 0);
}

TEST_F(ReactionTest, ARouteIsBlockedByAnNpcHeadingForItsNextWayPoint)
{
    KTHikingGuide::Way way;
    for (int i = 0; i < 3; ++i) way.push_back(std::make_unique<KTWayPoint>());
    TestMind& walker = Add();
    TestMind& other = Add();
    walker.route.way = &way;
    other.route.way = &way;
    other.route.current = 1;
    for (int32_t substate : {10, 11, 14, 16, 17, 18, 12, 15}) {
        other.substate = substate;
        const bool heading = substate != 12 && substate != 15;
        EXPECT_EQ(other.IsHeadingForWayPoint(way[1].get()), heading) << substate;
        EXPECT_FALSE(other.IsHeadingForWayPoint(way[0].get()));
        EXPECT_EQ(walker.IsRouteBlocked(), heading) << substate;
    }
    walker.route.way = nullptr;
    EXPECT_FALSE(walker.IsRouteBlocked());
}

TEST_F(ReactionTest, DistancesAndRandomValues)
{
    TestMind& mind = Add();
    humantest::TestHuman& other = world.AddHuman(KTElementKind::PlayerCharacter);
    const QFVector3 a = Npc(mind).Placement().worldPosition;
    const QFVector3 b = other.Placement().worldPosition;
    const float x = b.x - a.x, y = (b.y - a.y) * KTArtificialIntelligenceBase::kVerticalScale, z = b.z - a.z;
    EXPECT_FLOAT_EQ(mind.WeightedDistanceSquaredTo(other.Id()), x * x + y * y + z * z);
    EXPECT_FLOAT_EQ(mind.ChebyshevDistanceTo(other.Id()),
                    std::max({std::fabs(x), std::fabs(y), std::fabs(z)}));

    for (int i = 0; i < 500; ++i) {
        const uint16_t wait = KTArtificialIntelligenceBase::RandomPostWait();
        ASSERT_GE(wait, 70);
        ASSERT_LE(wait, 139);
    }
    const uint8_t peeked = mind.PeekRandomPercent();
    EXPECT_GE(peeked, 1);
    EXPECT_LE(peeked, 100);
    EXPECT_EQ(mind.PeekRandomPercent(), peeked);
    EXPECT_EQ(mind.TakeRandomPercent(), peeked);
    EXPECT_EQ(mind.percentCached, 0);
}

}  // namespace
}  // namespace aitest
