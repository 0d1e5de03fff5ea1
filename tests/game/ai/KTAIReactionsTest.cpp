// The shared reactions: the surrender to a threat, the run to the hiding place, the call for
// help, and the AI's distances and random values.

#include <algorithm>
#include <cmath>

#include "AIFixture.h"
#include "game/data/KTProfileManager.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTWayPoint.h"
#include "game/sequences/KTSequenceElement.h"
#include "tools/ProfileTables.h"

namespace aitest {
namespace {

// Drives an NPC's reactions to danger directly and checks the decision each one leaves behind. The
// tests place NPCs and player characters on a map, set what a reaction reads (detection records,
// weapon, facing, current command), call it, and then look at the mind's state, target and log.
// The shelter tests must load a grenade profile before asking for a shelter, because the danger
// distance follows from its blast radius. Cover points and the search counter are shared beyond a
// single mind, so the tests that depend on them set them up themselves.
class ReactionTest : public AITest {};

TEST_F(ReactionTest, TheRunToTheHidePointPanicsWithoutOneOrAtIt)
{
    // A hide point of (0, 0) stands for none. (158, 142) is only 8 off the owner at (150, 150) on
    // both axes and counts as already reached, so both rows panic at level 9. (300, 150) is worth
    // a run, which leaves the panic level at 0.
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
    // The farther character heads the list, so the nearer one can only be chosen by comparing
    // distances, not by taking the first record.
    Npc(mind).detections[0] = {KTDetectable(far.Id()), KTDetectable(near.Id())};
    for (KTDetectable& record : Npc(mind).detections[0]) record.seen = 1;
    mind.SurrenderIfThreatened();
    EXPECT_EQ(mind.state, KTAIState::Surrendering);
    EXPECT_EQ(mind.substate, 111);
    EXPECT_EQ(mind.targetElement, near.Id());
    EXPECT_TRUE(mind.eventTimerOn);

    // A soldier surrenders to no unarmed one.
    TestMind& soldier = Add();
    // This is the character the civilian just gave in to. It is unarmed, which is enough for the
    // civilian but not for the soldier.
    Npc(soldier).detections[0] = {KTDetectable(near.Id())};
    Npc(soldier).detections[0][0].seen = 1;
    EXPECT_FALSE(soldier.IsAimedAtBy(near));
    soldier.SurrenderIfThreatened();
    EXPECT_EQ(soldier.state, KTAIState::Default);
    EXPECT_EQ(soldier.targetElement, -1);
}

TEST_F(ReactionTest, AnArmedCharacterAimsByTheWayItFacesOrByItsAction)
{
    TestMind& soldier = Add();
    TestMind& civilian = Add(KTElementKind::Civilian);
    humantest::TestHuman& pc = world.AddHuman(KTElementKind::PlayerCharacter);
    QFGeoVector2D toOwner;
    toOwner.x = Npc(soldier).MapPosition().x - pc.MapPosition().x;
    toOwner.y = Npc(soldier).MapPosition().y - pc.MapPosition().y;
    const int32_t towards = KTArtificialIntelligenceBase::DirectionOf(toOwner);
    EXPECT_FALSE(soldier.IsAimedAtBy(pc));  // unarmed, facing whatever
    Arm(pc, KTObjectType::Club);
    pc.PlaceAt(pc.Placement().worldPosition, towards);
    EXPECT_FALSE(soldier.IsAimedAtBy(pc));
    Arm(pc);
    // d: how far the facing turns past the direction towards the owner.
    const struct {
        // A soldier is aimed at within 3 steps either side of the direct line (13 to 15 and 0 to
        // 3), a civilian within 5 (11 to 15 and 0 to 5).
        int32_t d;
        bool soldier, civilian;
    } table[] = {
        {0, true, true},   {1, true, true},   {2, true, true},    {3, true, true},
        {4, false, true},  {5, false, true},  {6, false, false},  {7, false, false},
        {8, false, false}, {9, false, false}, {10, false, false}, {11, false, true},
        {12, false, true}, {13, true, true},  {14, true, true},   {15, true, true},
    };
    for (const auto& row : table) {
        SCOPED_TRACE(row.d);
        // Masking with 15 wraps the sum around the 16 directions: with towards = 14 and d = 5, 19
        // & 15 gives 3.
        pc.PlaceAt(pc.Placement().worldPosition, (towards + row.d) & 15);
        EXPECT_EQ(soldier.IsAimedAtBy(pc), row.soldier);
        EXPECT_EQ(civilian.IsAimedAtBy(pc), row.civilian);
    }
    // Aiming and shooting aim whichever way the character faces.
    pc.PlaceAt(pc.Placement().worldPosition, (towards + 8) & 15);
    // The facing is 8 steps off, where the table has false for both, so a true result can come
    // only from the action: 35 and 39 count as aiming, 34 and 40 do not.
    for (int32_t action : {35, 39, 34, 40}) {
        SCOPED_TRACE(action);
        KTSequenceElement command(1, action, pc.Id());
        pc.currentCommand = &command;
        EXPECT_EQ(soldier.IsAimedAtBy(pc), action == 35 || action == 39);
        // The command is local to this iteration, so the pointer must be cleared before the
        // iteration ends.
        pc.currentCommand = nullptr;
    }
}

TEST_F(ReactionTest, ASoldierSurrendersToTheNearestArmedOneThatAims)
{
    TestMind& soldier = Add();
    humantest::TestHuman& aiming = world.AddHuman(KTElementKind::PlayerCharacter);
    humantest::TestHuman& nearer = world.AddHuman(KTElementKind::PlayerCharacter);
    aiming.PlaceAt(QFVector3(300, 150, 0), 8);
    nearer.PlaceAt(QFVector3(170, 150, 0), 0);
    Arm(aiming);
    Arm(nearer);
    // The nearer one faces away: only the one that aims counts.
    KTSequenceElement aim(1, 35, aiming.Id());
    // Action 35 counts as aiming whatever the facing, so this character qualifies from x 300. The
    // one at x 170 is armed too, but faces direction 0 without such a command.
    aiming.currentCommand = &aim;
    Npc(soldier).detections[0] = {KTDetectable(nearer.Id()), KTDetectable(aiming.Id())};
    for (KTDetectable& record : Npc(soldier).detections[0]) record.seen = 1;
    soldier.SurrenderIfThreatened();
    aiming.currentCommand = nullptr;
    EXPECT_EQ(soldier.substate, 111);
    EXPECT_EQ(soldier.targetElement, aiming.Id());
}

TEST_F(ReactionTest, ACallForHelpIsTakenBySoldiersInReachTheFirstWithFlagsTwo)
{
    TestMind& caller = Add(KTElementKind::Civilian);
    TestMind& first = AddGuard(QFGeoPoint2D(250, 150));
    TestMind& second = AddGuard(QFGeoPoint2D(150, 250));
    TestMind& far = AddGuard(QFGeoPoint2D(700, 150));
    TestMind& busy = AddGuard(QFGeoPoint2D(200, 200));
    // Closer to the caller than the first two, but already attacking. It and the far one also
    // record calls, so a call to either would show up.
    busy.state = KTAIState::Attacking;
    std::vector<std::pair<int32_t, int16_t>> calls;
    for (TestMind* mind : {&first, &second, &far, &busy}) {
        mind->takesEvents = true;
        mind->onEvent = [&calls](TestMind& self, KTStimulus& stimulus) {
            if (stimulus.event == KTAIEvent::CallAlert) calls.push_back({self.owner->Id(), stimulus.value4});
        };
    }
    caller.lookPoint = KTMapPosition(400, 300, 0, world.level.Area());
    EXPECT_TRUE(caller.CallForHelp());
    // The value is 2 until a soldier has taken the call: the first takes it, so the second gets 1.
    // When both decline further down, the second is still offered 2.
    const std::vector<std::pair<int32_t, int16_t>> expected{{first.owner->Id(), 2}, {second.owner->Id(), 1}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(Logged(caller, KTAILogKind::Speak), std::vector<int32_t>{25});

    // A soldier that does not take it is not counted: no remark, false.
    calls.clear();
    first.takesEvents = second.takesEvents = false;
    EXPECT_FALSE(caller.CallForHelp());
    EXPECT_EQ(calls.size(), 2u);
    EXPECT_EQ(calls[1].second, 2);
    EXPECT_EQ(Logged(caller, KTAILogKind::Speak).size(), 1u);
}

// The grenade shelter, with the profile "GREN" of a given blast radius.
class ShelterTest : public ReactionTest {
protected:
    // Column 8 of the GREN row receives the radius. The ASSERT leaves only this helper when the
    // read fails; the calling test is marked as failed but carries on.
    void SetRadius(int radius)
    {
        fixtures::ProfileTable objects = fixtures::ProfileTable::Objects();
        fixtures::AddObjectRow(objects, {"GREN", "throwable", "grenade", "", 0, 0, 0, 0, 0});
        objects.Set(8, std::to_string(radius));
        testsupport::WriteFile(dir.Path() / "objects.csv", objects.Text());
        ASSERT_TRUE(profiles->ReadObjectTable((dir.Path() / "objects.csv").string()));
    }
    // The list owns the point through a unique_ptr, so the returned reference stays valid while
    // later points are added.
    KTCoverPoint& AddCover(float x, float y, KTSector* sector)
    {
        auto cover = std::make_unique<KTCoverPoint>();
        cover->x = x;
        cover->y = y;
        cover->layer = 0;
        cover->sector = sector;
        cover->eyePoint = QFVector3(x, y + KTCoverPoint::EyeHeight, KTCoverPoint::EyeHeight);
        KTLevelAI::CoverPoints().push_back(std::move(cover));
        return *KTLevelAI::CoverPoints().back();
    }
    // The cover points belong to the level, not to the fixture, so without this they would still
    // be there for the next test.
    ~ShelterTest() override { KTLevelAI::ClearForLevel(); }
    testsupport::ScratchDir dir;
    std::unique_ptr<KTProfileManager> profiles = std::make_unique<KTProfileManager>();
};

TEST_F(ShelterTest, ACoverPointOfTheAreaNearTheOwnerAndOutOfTheBlastComesFirst)
{
    SetRadius(100);  // danger within 80
    TestMind& mind = Add();
    const QFVector3 grenade(150, 150, 0);
    KTSectorMotionArea elsewhere;
    AddCover(150, 300, &elsewhere);                               // another area
    // 200.5 * 0.819152 is about 164.2 in map y. Dividing by the same factor, to undo the map's
    // foreshortening, gives 200.5, which is too far to be taken.
    AddCover(150, 150 + 200.5f * 0.819152f, world.level.Area());  // 200 away on the map's scale
    AddCover(180, 150, world.level.Area());                       // inside the blast
    // 120 away in y from the owner and the grenade, which share a spot, so it is outside the
    // danger of 80. The point at (160, 270) qualifies too, but comes later in the list and lies
    // slightly farther off.
    KTCoverPoint& taken = AddCover(150, 270, world.level.Area());
    AddCover(160, 270, world.level.Area());
    KTMapPosition out;
    EXPECT_TRUE(mind.FindGrenadeShelter(grenade, out));
    EXPECT_EQ(out.x, taken.x);
    EXPECT_EQ(out.y, taken.y);
    EXPECT_EQ(out.sector, world.level.Area());
}

TEST_F(ShelterTest, WithoutCoverTheOwnerRunsAwayFromTheGrenadeAsFarAsTheWallsLet)
{
    SetRadius(100);
    TestMind& mind = Add();
    KTMapPosition out;
    // Open ground away from the grenade: 200 straight on.
    ASSERT_TRUE(mind.FindGrenadeShelter(QFVector3(100, 150, 0), out));
    EXPECT_NEAR(out.x, 350.0f, 0.01f);
    EXPECT_NEAR(out.y, 150.0f, 0.01f);
    EXPECT_EQ(out.sector, world.level.Area());

    // A wall ahead (the block from x 400): the furthest free step before it.
    Npc(mind).SetMapPoint(QFGeoPoint2D(250, 350));
    ASSERT_TRUE(mind.FindGrenadeShelter(QFVector3(200, 350, 0), out));
    EXPECT_LT(out.x, 400.0f);
    EXPECT_GT(out.x, 250.0f);
    // The way is tried in steps of 25 from x 250, so 375 is the largest possible result below 400.
    // Multiples of 25 are exact in float, which allows the comparison with 0.
    EXPECT_EQ(std::fmod(out.x - 250.0f, 25.0f), 0.0f);
    EXPECT_NEAR(out.y, 350.0f, 0.01f);
}

TEST_F(ShelterTest, WhenEveryDirectionIsBlockedTheOwnersOwnSpotIsTested)
{
    TestMind& mind = Add();
    // Against the block's west face, the grenade 50 behind: every way east runs into the block.
    Npc(mind).SetMapPoint(QFGeoPoint2D(385, 350));
    const QFVector3 grenade(335, 350, 0);
    KTMapPosition out;
    SetRadius(100);  // the spot lies inside the danger: no shelter
    EXPECT_FALSE(mind.FindGrenadeShelter(grenade, out));
    // Danger reaches 0.8 of the radius: 80 for radius 100, which covers the owner 50 away, but 40
    // for radius 50, which does not. A new manager starts without the earlier GREN row.
    profiles = std::make_unique<KTProfileManager>();
    SetRadius(50);  // now outside it
    ASSERT_TRUE(mind.FindGrenadeShelter(grenade, out));
    EXPECT_EQ(out.x, 385.0f);
    EXPECT_EQ(out.y, 350.0f);
}

TEST_F(ReactionTest, ACallForHelpWithNobodyInReachSaysNothing)
{
    TestMind& mind = Add(KTElementKind::Civilian);
    // Any value but 0 would do here; it lets the last check show that the counter is reset even
    // though nobody answers.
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
    // The other NPC heads for way[1], its current way point, in the first six substates but not in
    // 12 and 15. The walker's route is blocked exactly while that holds.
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
    // The y difference is stretched by kVerticalScale first, and both distances use the stretched
    // value, the squared sum as well as the largest single axis.
    const float x = b.x - a.x, y = (b.y - a.y) * KTArtificialIntelligenceBase::kVerticalScale, z = b.z - a.z;
    EXPECT_FLOAT_EQ(mind.WeightedDistanceSquaredTo(other.Id()), x * x + y * y + z * z);
    EXPECT_FLOAT_EQ(mind.ChebyshevDistanceTo(other.Id()),
                    std::max({std::fabs(x), std::fabs(y), std::fabs(z)}));

    for (int i = 0; i < 500; ++i) {
        const uint16_t wait = KTArtificialIntelligenceBase::RandomPostWait();
        ASSERT_GE(wait, 70);
        ASSERT_LE(wait, 139);
    }
    // Peek draws a value and keeps it, so the second Peek and the Take return the same one. Take
    // then sets the cache to 0, which lies outside the range of 1 to 100 and so can mark it as
    // empty.
    const uint8_t peeked = mind.PeekRandomPercent();
    EXPECT_GE(peeked, 1);
    EXPECT_LE(peeked, 100);
    EXPECT_EQ(mind.PeekRandomPercent(), peeked);
    EXPECT_EQ(mind.TakeRandomPercent(), peeked);
    EXPECT_EQ(mind.percentCached, 0);
}

}  // namespace
}  // namespace aitest
