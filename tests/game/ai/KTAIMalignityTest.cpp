// The soldiers' AI object: capabilities by attitude and event priorities, the start at the
// level's begin (the route that crosses an obstacle, the soldier stuck in one, the wish list),
// the state changes (the alert route once, the alert level, the cover let go, the woken
// soldier), the gun at the post, and the soldier's record.

#include <algorithm>
#include <iterator>
#include <string>

#include "MalignityFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTCodes.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSeekPoint.h"
#include "support/TestSupport.h"

namespace aitest {
namespace {

// Adds the file round trip to the soldier fixture. The seek and cover points that a test puts into
// KTLevelAI are level-wide and not members of the fixture, so the destructor clears them and the
// next test starts with empty lists.
class MalignityObjectTest : public MalignityTest {
protected:
    ~MalignityObjectTest() override { KTLevelAI::ClearForLevel(); }
    // Gives the bytes of the mind's own record. The static_cast needs the mind to really be a
    // RecordingMalignity, as the soldiers of this fixture have.
    std::string Write(KTArtificialIntelligenceBase& mind)
    {
        const std::string path = dir / "out";
        {
            // The inner scope destroys the file object before the path is read back, so the
            // returned bytes do not come from a file still open for writing.
            QFFile file;
            EXPECT_EQ(file.Open(path, QFFile::ModeWrite), 0);
            file.SetVersion(KTArchiveVersion::Written);
            EXPECT_TRUE(static_cast<RecordingMalignity&>(mind).SerializeDerived(file));
        }
        return testsupport::ReadFile(path);
    }
    // Feeds the bytes to the record's reader and hands on its result, so a test can also pass a
    // shortened record and look at the failure. The version is set by hand to the one Write uses;
    // with two different versions the same bytes could be laid out differently.
    bool Read(KTArtificialIntelligenceBase& mind, const std::string& bytes)
    {
        const std::string path = dir / "in";
        testsupport::WriteFile(path, bytes);
        QFFile file;
        EXPECT_EQ(file.Open(path, QFFile::ModeRead), 0);
        file.SetVersion(KTArchiveVersion::Written);
        return static_cast<RecordingMalignity&>(mind).SerializeDerived(file);
    }
    testsupport::ScratchDir dir;
};

TEST_F(MalignityObjectTest, CapabilitiesFollowTheAttitude)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(150, 150, 0)).Mind();
    // Attitudes 0 to 5 for capabilities 0 to 9 (5: no enemy lost; 7: the event's priority
    // reaches the reaction's).
    const char* granted[] = {
        "0010000101",  // 0 passive
        "0010000111",  // 1 guard
        "1110010111",  // 2 aggressive
        "0011000101",  // 3 alarmist
        "0010100101",  // 4 coward
        "1010000101",  // 5 vengeful
    };
    // The row is the attitude and the character's index in it the capability. Attitude 2 with
    // capability 5 reads '1', attitude 5 with the same capability reads '0'. Capabilities 2, 7 and
    // 9 are granted in all six rows and 6 in none, so the attitudes differ only in the other six
    // columns.
    for (uint32_t attitude = 0; attitude < 6; ++attitude) {
        mind.SetAttitude(static_cast<int32_t>(attitude));
        for (uint32_t capability = 0; capability < 10; ++capability)
            EXPECT_EQ(mind.HasCapability(capability), granted[attitude][capability] == '1')
                << "attitude " << attitude << " capability " << capability;
    }

    // A vengeful soldier chases an enemy it lost only when it hates it.
    Pc& pc = AddPc(QFVector3(300, 150, 0), 1);
    mind.SetAttitude(KTSoldierAttitude::Vengeful);
    mind.InitHostility();
    // The lost enemy alone is not enough: the first check runs before any hostility is raised. A
    // single point against that same id turns the answer, so the threshold lies between 0 and 1.
    mind.lastLostEnemy = pc.Id();
    EXPECT_FALSE(mind.HasCapability(KTSoldierCapability::ChasesLostEnemy));
    mind.RaiseHostility(pc.Id(), 1);
    EXPECT_TRUE(mind.HasCapability(KTSoldierCapability::ChasesLostEnemy));

    // Below the reaction's priority: never while wondering or seeking, elsewhere only without
    // the reserved count.
    mind.priorityThreshold = 8;
    // 3 lies below the threshold of 8, so the branch on which the table above granted capability 7
    // is closed, and the answer now hangs on the state and the reserved count alone. With equal or
    // higher priority the cases below would prove nothing.
    mind.eventPriority = 3;
    struct Case {
        int32_t state;
        uint16_t counter;
        bool takes;
    } cases[] = {{KTAIState::Default, 0, true},
                 {KTAIState::Default, 1, false},
                 {KTAIState::Wondering, 0, false},
                 {KTAIState::Seeking, 0, false},
                 {KTAIState::Attacking, 0, true}};
    for (const Case& c : cases) {
        mind.state = c.state;
        mind.reservedCounter = c.counter;
        EXPECT_EQ(mind.HasCapability(KTSoldierCapability::TakesEvent), c.takes)
            << c.state << " " << c.counter;
    }
}

TEST_F(MalignityObjectTest, EventPrioritiesPutAGrenadeAboveAll)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(150, 150, 0)).Mind();
    // The grenade has to stay the last row: the check after the loop expects its 666 to be still
    // in place when the timer event arrives.
    const std::pair<int32_t, uint16_t> table[] = {
        {KTAIEvent::View, 10},
        {KTAIEvent::LostLife, 10},
        {KTAIEvent::GotHit, 10},
        {KTAIEvent::Handcuffed, 10},
        {KTAIEvent::Hear, 2},
        {KTAIEvent::SeesBody, 6},
        {KTAIEvent::SeesObject, 2},
        {KTAIEvent::SeesBrokenAquarium, 2},
        {KTAIEvent::SeesFriendInTrouble, 7},
        {KTAIEvent::Panic, 8},
        {KTAIEvent::CallAlert, 8},
        {KTAIEvent::CallLookThere, 3},
        {KTAIEvent::CallGrenade, 666},
    };
    // Gathers the highest priority of the other events, which comes to 10. The grenade's own row
    // is left out, or the strict comparison below would set 666 against itself.
    uint16_t highest = 0;
    for (const auto& [event, priority] : table) {
        KTStimulus stimulus;
        stimulus.event = event;
        mind.SetEventPriority(stimulus);
        EXPECT_EQ(mind.eventPriority, priority) << event;
        if (event != KTAIEvent::CallGrenade) highest = std::max(highest, priority);
    }
    // Asks the static lookup instead of the mind's field, so the order is checked without
    // depending on which event was set last.
    EXPECT_GT(KTArtificialMalignity::EventPriorityOf(KTAIEvent::CallGrenade), highest);
    // An event without a priority leaves the one before.
    KTStimulus timer;
    timer.event = KTAIEvent::Timer;
    mind.SetEventPriority(timer);
    EXPECT_EQ(mind.eventPriority, 666);
}

TEST_F(MalignityObjectTest, ARouteAcrossAnObstacleIsDroppedAndThePostKept)
{
    // Way 0 runs through the block at 400..500 x 300..400, way 1 above it.
    SetWays({{{300, 350, ""}, {600, 350, ""}}, {{300, 200, ""}, {600, 200, ""}}});
    // Each soldier stands on the first point of its way, so only the stretch to the second point
    // decides. At y 350 the line from x 300 to 600 passes through the block, at y 200 it runs
    // clear of it.
    Soldier& blocked = AddSoldier(QFVector3(300, 350, 0));
    blocked.levelIdleAction = 0;
    blocked.Mind().routeWayId = 0;
    blocked.Mind().Start();
    EXPECT_FALSE(blocked.Mind().onRoute);
    // The route is emptied as a whole and not cut at the obstacle. The soldier then counts as
    // standing on its post, which is the place it was set down.
    EXPECT_EQ(blocked.Mind().route.GetPointCount(), 0u);
    EXPECT_EQ(blocked.Mind().substate, KTAISubstate::DefaultOnPost);
    EXPECT_EQ(blocked.postPosition.x, 300.0f);
    EXPECT_EQ(blocked.postPosition.y, 350.0f);

    Soldier& walker = AddSoldier(QFVector3(300, 200, 0));
    walker.levelIdleAction = 0;
    walker.Mind().routeWayId = 1;
    walker.Mind().Start();
    EXPECT_TRUE(walker.Mind().onRoute);
    EXPECT_EQ(walker.Mind().route.GetPointCount(), 2u);
    EXPECT_EQ(walker.Mind().startValue, 50);
}

TEST_F(MalignityObjectTest, ASoldierStuckInAnObstacleIsWarnedAboutAndStays)
{
    // The plain case comes first because the warnings gather in one list for the world: both
    // checks for an empty list must run before the stuck soldier adds its line.
    Soldier& free = AddSoldier(QFVector3(200, 200, 0));
    free.levelIdleAction = 0;
    free.Mind().Start();
    EXPECT_TRUE(world.warnings.Texts().empty());

    // Overlapping a block's edge: pushed out beside it.
    Soldier& touching = AddSoldier(QFVector3(395, 350, 0));
    touching.levelIdleAction = 0;
    touching.Mind().Start();
    EXPECT_TRUE(world.warnings.Texts().empty());
    // The block's west edge is at 400, so 388 leaves at least 12 between the soldier's centre and
    // the block.
    EXPECT_LE(touching.MapPosition().x, 388.0f);
    // The post is taken after the push. If it kept the old x of 395, the soldier's post would
    // still overlap the block.
    EXPECT_EQ(touching.postPosition.x, touching.MapPosition().x);

    // Wider than the gap between the room's west wall (32) and the block at 180: no push frees
    // it.
    Soldier& stuck = AddSoldier(QFVector3(106.4f, 519.6f, 0));
    // The box is 200 wide, from -100 to 100, while the gap from 32 to 180 measures only 148, so
    // there is no x at which it fits.
    stuck.Where().footprintBox = QFGeoBoundingBox2D(-100.0f, -40.0f, 100.0f, 40.0f);
    stuck.SetPosture(KTHumanPosture::Standing);
    stuck.levelIdleAction = 0;
    stuck.Mind().Start();
    // The position is printed rounded: 106.4 gives 106 and 519.6 gives 520. Cutting the decimals
    // off would print 519 and fail here. The whole list is compared, so a second warning for the
    // same soldier would fail too.
    EXPECT_EQ(world.warnings.Texts(),
              (std::vector<std::string>{
                  "NPC at position (106, 520) stuck in obstacle, unable to find a good position for him."}));
    // A failed search leaves the exact starting position, with no half-finished push left behind.
    EXPECT_EQ(stuck.MapPosition().x, 106.4f);
    EXPECT_EQ(stuck.MapPosition().y, 519.6f);
}

TEST_F(MalignityObjectTest, StartWantsAmmunitionThenAGunForACarriedGun)
{
    Soldier& soldier = AddSoldier(QFVector3(200, 200, 0));
    soldier.levelIdleAction = 0;
    Carry(soldier, stuff);
    Carry(soldier, gun);
    Carry(soldier, club);
    // The life is lowered before Start so that startHealth can be told from a full value: it must
    // hold the life points at the moment of the call, and lastHealth begins equal to it.
    soldier.character->AddLifePoints(-30);
    RecordingMalignity& mind = soldier.Mind();
    mind.Start();
    using Kind = KTArtificialMalignity::WantedKind;
    // Comparing whole vectors pins the order of the wishes as well as their content; a wish added
    // elsewhere in the list would fail as much as a missing one.
    EXPECT_EQ(mind.wishList, (std::vector<Kind>{{3, 2}, {2, 2}, {4, 9}}));
    EXPECT_EQ(mind.hasGrenade, 0);
    EXPECT_EQ(mind.startHealth, soldier.character->GetLifePoints());
    EXPECT_EQ(mind.lastHealth, mind.startHealth);

    // Start looks at the carried things anew on each call, so the grenade added in between turns
    // hasGrenade from 0 to 1 and puts its wish at the end of the list.
    Carry(soldier, grenade);
    mind.Start();
    EXPECT_EQ(mind.wishList.back(), (Kind{6, 7}));
    EXPECT_EQ(mind.hasGrenade, 1);
}

TEST_F(MalignityObjectTest, OnlyTheFirstLeaveOfDefaultTakesTheAlertRoute)
{
    SetWays({{{300, 200, ""}, {600, 200, ""}}, {{300, 500, ""}, {600, 500, ""}}});
    RecordingMalignity& mind = AddSoldier(QFVector3(300, 200, 0)).Mind();
    mind.route.SetWay(0);
    mind.alertRouteWayId = 1;
    // A change that stays within Default must not use up the alert route, so way 0 is still
    // expected after it.
    mind.SetState(KTAIState::Default, KTAISubstate::DefaultOnPost);
    EXPECT_EQ(mind.route.wayIndex, 0);
    mind.SetState(KTAIState::Wondering, KTAISubstate::WonderingWatching);
    EXPECT_EQ(mind.route.wayIndex, 1);
    EXPECT_TRUE(mind.onRoute);
    EXPECT_TRUE(mind.alertRouteTaken);
    // Way 0 is put back by hand so that a second switch would show. The next change, from
    // Wondering to Seeking, must leave it alone although alertRouteWayId still names way 1.
    mind.route.SetWay(0);
    mind.SetState(KTAIState::Seeking, KTAISubstate::SeekingJustWatching);
    EXPECT_EQ(mind.route.wayIndex, 0);
}

TEST_F(MalignityObjectTest, StateChangesSetTheAlertLevelButTheReactionTimeKeepsIt)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(300, 200, 0)).Mind();
    // The rows run on one mind and each builds on the one before, so their order matters. Substate
    // 60 comes up three times and expects 1, 2 and 0, in each case the level left by the previous
    // row. Substate 62 raises it to 2 and fleeing brings it back to 0.
    struct Case {
        int32_t state, substate, level;
    } cases[] = {
        {KTAIState::Seeking, 40, 1},   {KTAIState::Attacking, 60, 1},     {KTAIState::Attacking, 62, 2},
        {KTAIState::Attacking, 60, 2}, {KTAIState::Menacing, 96, 2},      {KTAIState::Fleeing, 101, 0},
        {KTAIState::Attacking, 60, 0}, {KTAIState::Surrendering, 111, 0}, {KTAIState::Wondering, 25, 0},
    };
    for (const Case& c : cases) {
        mind.SetState(c.state, c.substate);
        EXPECT_EQ(mind.alertLevel, c.level) << c.state << "/" << c.substate;
        EXPECT_EQ(mind.substate, c.substate);
    }
    // Each of the nine calls must leave exactly one log entry, also where only the substate
    // changes, as from 60 to 62 within Attacking.
    const auto changes = std::count_if(mind.log.begin(), mind.log.end(), [](const KTAILogEntry& entry) {
        return entry.kind == KTAILogKind::StateChange;
    });
    EXPECT_EQ(static_cast<size_t>(changes), std::size(cases));
}

TEST_F(MalignityObjectTest, TheCoverIsLetGoExceptIntoTheCoverSubstates)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(300, 200, 0)).Mind();
    KTCoverPoint cover;
    // The cover is taken again before each change, so each substate is tested with a cover in
    // hand. After 71 to 73 it is still held when it is set again, and occupied must stay at 1 and
    // not count up.
    for (int32_t substate = 60; substate <= 93; ++substate) {
        mind.SetCoverPoint(&cover);
        mind.SetState(KTAIState::Attacking, substate);
        const bool kept = (substate >= 71 && substate <= 74) || substate == 76;
        EXPECT_EQ(mind.coverPoint == &cover, kept) << substate;
        EXPECT_EQ(cover.occupied, kept ? 1 : 0) << substate;
    }
    // The cover is a local of this test while the soldier belongs to the fixture, so no pointer to
    // it may remain when the test ends.
    mind.SetCoverPoint(nullptr);
}

TEST_F(MalignityObjectTest, ASleeperThatLeavesSleepIsAwake)
{
    Soldier& soldier = AddSoldier(QFVector3(300, 200, 0));
    RecordingMalignity& mind = soldier.Mind();
    mind.SetState(KTAIState::Sleeping, KTAISubstate::SleepingUnconscious);
    // Set by hand after falling asleep, so that the checks show who writes it: a change within
    // Sleeping, even to the awakening, keeps 0, and only leaving the state gives 1.
    soldier.aware = 0;
    mind.SetState(KTAIState::Sleeping, KTAISubstate::SleepingAwakening);
    EXPECT_EQ(soldier.aware, 0u);
    mind.SetState(KTAIState::Default, KTAISubstate::DefaultOnPost);
    EXPECT_EQ(soldier.aware, 1u);
}

TEST_F(MalignityObjectTest, TheGunAtThePostFollowsTheAttitudeAndThePostAction)
{
    // A passive soldier with nothing in hand never draws; with a gun in hand it puts it away.
    Soldier& passive = AddSoldier(QFVector3(300, 200, 0), 0, KTSoldierAttitude::Passive);
    KTElementObject& passiveGun = Carry(passive, gun);
    passive.Mind().postAction = 4;
    // False tells the caller that there is nothing to do with the gun, so that it can go on with
    // the duty. True means that a command was sent and the soldier is busy with it in its own
    // substate.
    EXPECT_FALSE(passive.Mind().ShowOrHideFirearm());
    passive.heldObjectId = passiveGun.Id();
    const uint32_t before = Sent();
    EXPECT_TRUE(passive.Mind().ShowOrHideFirearm());
    // An assertion, because LastElement would otherwise show an element of some earlier sequence
    // and the checks below would judge the wrong command.
    ASSERT_EQ(Sent(), before + 1);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::PutAway));
    EXPECT_EQ(static_cast<KTSequenceElementGeneric&>(LastElement()).FindField(2), passiveGun.Id());
    EXPECT_EQ(passive.Mind().substate, KTAISubstate::DefaultShowingOrHidingFirearm);

    // A guard or an aggressive soldier on a plain or crouched post draws a loaded gun.
    const std::pair<uint32_t, int32_t> posts[] = {{KTSoldierAttitude::Guard, 4},
                                                  {KTSoldierAttitude::Aggressive, 7}};
    // A fresh soldier is made for each pair, since the first one is already in the gun substate
    // after its turn.
    for (const auto& [attitude, action] : posts) {
        Soldier& guard = AddSoldier(QFVector3(300, 260, 0), 0, attitude);
        KTElementObject& loaded = Carry(guard, gun);
        guard.Mind().postAction = action;
        // Both marks are set so that ResumeDuty can be seen clearing them. It does so even though
        // it ends in drawing the gun and not in the walk back.
        guard.Mind().engaged = 1;
        guard.Mind().comradeAttacked = 1;
        const uint32_t sent = Sent();
        guard.Mind().ResumeDuty(0);
        EXPECT_EQ(guard.Mind().engaged, 0);
        EXPECT_EQ(guard.Mind().comradeAttacked, 0);
        ASSERT_EQ(Sent(), sent + 1) << action;
        EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::TakeInHand));
        EXPECT_EQ(static_cast<KTSequenceElementGeneric&>(LastElement()).FindField(2), loaded.Id());
        EXPECT_EQ(guard.Mind().substate, KTAISubstate::DefaultShowingOrHidingFirearm);
    }

    // Without a gun an aggressive soldier goes back to duty as any other.
    Soldier& unarmed = AddSoldier(QFVector3(300, 320, 0), 0, KTSoldierAttitude::Aggressive);
    unarmed.Mind().postAction = 4;
    const uint32_t sentBefore = Sent();
    unarmed.Mind().ResumeDuty(0);
    EXPECT_EQ(unarmed.Mind().state, KTAIState::Default);
    // It stands on its post already: the walk there ends at once.
    EXPECT_EQ(unarmed.Mind().substate, KTAISubstate::DefaultOnPost);
    // ResumeDuty is free to send something else here; only drawing a gun is ruled out.
    EXPECT_TRUE(Sent() == sentBefore || LastElement().type != static_cast<int32_t>(ActorCommand::TakeInHand));
}

TEST_F(MalignityObjectTest, TheUpdateFacesTheTargetAtTheReactionTimeAndWarnsOfACornice)
{
    Soldier& soldier = AddSoldier(QFVector3(300, 200, 0), 0, 0, 0);
    RecordingMalignity& mind = soldier.Mind();
    // The enemy stands 30 away straight along the x axis, which is direction 4 in the turn
    // command.
    Pc& enemy = AddPc(QFVector3(330, 200, 0), 1);
    mind.targetElement = enemy.Id();
    mind.SetState(KTAIState::Attacking, KTAISubstate::AttackingReactionTime);
    // Two updates, because the turn is sent again with each one and not only on entering the
    // substate. A command without a direction would read as -1 and fail.
    for (int i = 0; i < 2; ++i) {
        const uint32_t sent = Sent();
        mind.Update(16);
        ASSERT_EQ(Sent(), sent + 1);
        EXPECT_EQ(LastElement().FieldOr(KTAICommand::DirectionField, -1), 4);
    }
    // The enemy is just as near here, so closeness alone must not raise the cornice event. The
    // area's mark and the walking animation set below are what is still lacking.
    EXPECT_FALSE(std::any_of(mind.received.begin(), mind.received.end(), [](const KTStimulus& s) {
        return s.event == KTAIEvent::CorniceProximityAlert;
    }));

    // Walking a cornice with an enemy on it close by.
    auto* area = dynamic_cast<KTSectorMotionArea*>(world.level.Area());
    ASSERT_NE(area, nullptr);
    area->hasLooseCornerLines = 1;
    soldier.Sprite().animation = 453;
    mind.Update(16);
    // The mark sits on the level's area, not on the soldier, so it is taken back right after the
    // one update that needs it.
    area->hasLooseCornerLines = 0;
    EXPECT_TRUE(std::any_of(mind.received.begin(), mind.received.end(),
                            [](const KTStimulus& s) { return s.event == KTAIEvent::CorniceProximityAlert; }));
}

TEST_F(MalignityObjectTest, TheRecordRoundTripsAndKeepsTheOwnPointsInPlace)
{
    auto& seekPoints = KTLevelAI::SeekPoints();
    for (float x : {100.0f, 200.0f, 300.0f}) {
        seekPoints.push_back(std::make_unique<KTSeekPoint>());
        seekPoints.back()->x = x;
        seekPoints.back()->sector = world.level.Area();
    }
    KTLevelAI::CoverPoints().push_back(std::make_unique<KTCoverPoint>());
    Pc& pc = AddPc(QFVector3(400, 300, 0), 1);
    Soldier& saved = AddSoldier(QFVector3(300, 200, 0), 0, KTSoldierAttitude::Vengeful);
    RecordingMalignity& mind = saved.Mind();
    mind.InitHostility();
    mind.RaiseHostility(pc.Id(), 3);
    // The id of a soldier and not of a player character: these points are expected in
    // otherHostility after loading, apart from the 3 held against the pc.
    mind.RaiseHostility(saved.Id(), 2);
    mind.ownSearchPointA = std::make_unique<KTSeekPoint>();
    mind.ownSearchPointA->x = 77.0f;
    mind.ownSearchPointA->AddDirection(5);
    // Mixes the level's points, an empty entry and the soldier's own point. The record has to tell
    // them apart: a level point must come back as the same object, the own point as the loaded
    // mind's new one.
    mind.searchPlan = {seekPoints[2].get(), nullptr, mind.ownSearchPointA.get(), seekPoints[0].get()};
    mind.currentSearchPoint = mind.ownSearchPointA.get();
    mind.lookDirections = {3, 9};
    mind.pendingBodies = {pc.Id()};
    mind.enemiesInSight = {pc.Id()};
    mind.eventPriority = 666;
    mind.decision = 12;
    mind.hasGrenade = 1;
    mind.engaged = 1;
    mind.startHealth = 80;
    const std::string bytes = Write(mind);

    // Read into another soldier, whose old own points go; the empty entry was dropped.
    Soldier& loaded = AddSoldier(QFVector3(500, 200, 0));
    RecordingMalignity& back = loaded.Mind();
    // An own point and a cover that the record does not contain. Reading must remove both; a
    // reader that only filled in what it finds would leave them standing.
    back.ownSearchPointB = std::make_unique<KTSeekPoint>();
    back.coverPoint = KTLevelAI::CoverPoints()[0].get();
    ASSERT_TRUE(Read(back, bytes));
    // Comparing the bytes covers each saved field, also those not checked one by one below. It
    // also shows that the empty entry is already dropped on writing: had it been stored and
    // skipped on reading, the second record would be shorter.
    EXPECT_EQ(Write(back), bytes);
    ASSERT_TRUE(back.ownSearchPointA);
    EXPECT_FALSE(back.ownSearchPointB);
    EXPECT_EQ(back.ownSearchPointA->x, 77.0f);
    EXPECT_EQ(back.searchPlan, (std::vector<KTSeekPoint*>{seekPoints[2].get(), back.ownSearchPointA.get(),
                                                          seekPoints[0].get()}));
    // The current point must be the very object held by ownSearchPointA, not a second copy with
    // the same values.
    EXPECT_EQ(back.currentSearchPoint, back.ownSearchPointA.get());
    EXPECT_EQ(back.coverPoint, nullptr);
    EXPECT_EQ(back.GetHostility(pc.Id()), 3);
    EXPECT_EQ(back.otherHostility, 2);
    EXPECT_EQ(back.Attitude(), KTSoldierAttitude::Vengeful);
    EXPECT_EQ(back.lookDirections, (std::vector<int32_t>{3, 9}));
    EXPECT_EQ(back.eventPriority, 666);
    EXPECT_EQ(back.engaged, 1);
    // Having no current point must survive as well and not turn into the first point of some list.
    // The mind reads its own record here, so its own search point is replaced once more.
    back.currentSearchPoint = nullptr;
    ASSERT_TRUE(Read(back, Write(back)));
    EXPECT_EQ(back.currentSearchPoint, nullptr);

    // A record cut short fails with the reason.
    world.warnings.Clear();
    // Three bytes are missing at the end, so the fields before them still read well and the
    // failure comes only at the last ones. The warnings were cleared just before, so the text
    // found belongs to this read.
    EXPECT_FALSE(Read(back, bytes.substr(0, bytes.size() - 3)));
    EXPECT_FALSE(world.warnings.Texts().empty());
}

}  // namespace
}  // namespace aitest
