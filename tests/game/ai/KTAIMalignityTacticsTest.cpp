// The soldiers' tactics: hostility toward player characters and others (a sixth player
// character included), the look-there call and its answers, cover, the line of fire, grenades
// thrown, taken and called out, an enemy near on a cornice, hostages, rated positions, wanted
// objects and the closing in through an area's entrances.

#include <algorithm>
#include <memory>
#include <string>

#include "MalignityFixture.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTWaypointSpot.h"

namespace aitest {
namespace {

// Checks the soldiers' choices by setting up a small world, calling one decision method on a
// soldier's mind and reading what it leaves behind. The results show in the mind's state,
// substate, look point and recorded stimuli, in the marks on covers, and in the sequence elements
// sent. Sight lists, targets and busy substates are mostly written by hand, so that a refusal can
// be laid to a single cause. Covers and spots go into static KTLevelAI lists and the search
// counter is static too, so these outlive a single soldier and need resetting.
class TacticsTest : public MalignityTest {
protected:
    // Covers and spots added by a test hold pointers to this world's area, so the lists are
    // cleared here, before the base fixture tears itself down.
    ~TacticsTest() override
    {
        KTLevelAI::ClearForLevel();
        // The cornice test switches this flag on. An area of another type gives a null cast and is
        // left alone.
        if (auto* area = dynamic_cast<KTSectorMotionArea*>(world.level.Area())) area->hasLooseCornerLines = 0;
    }
    // Looks through the whole record, not just its end, so a match says that the event came at
    // some time and not that it came last.
    static bool Got(const RecordingMalignity& mind, int32_t event)
    {
        return std::any_of(mind.received.begin(), mind.received.end(),
                           [event](const KTStimulus& s) { return s.event == event; });
    }
    // The list owns the cover. Because each one sits behind its own unique_ptr, the returned
    // reference stays good when later covers make the vector grow.
    KTCoverPoint& AddCover(float x, float y, bool protects)
    {
        auto& covers = KTLevelAI::CoverPoints();
        covers.push_back(std::make_unique<KTCoverPoint>());
        KTCoverPoint& cover = *covers.back();
        cover.x = x;
        cover.y = y;
        cover.sector = world.level.Area();
        // Only the ground sees out of a protecting cover: its eye lies under the floor.
        cover.eyePoint = QFVector3(x, y + (protects ? -50.0f : 50.0f), protects ? -50.0f : 50.0f);
        // Both kinds get the same ground point, so the eye alone tells them apart. For y = 200 a
        // protecting cover has its eye at y 150, z -50, an open one at y 250, z 50.
        cover.groundPoint = QFVector3(x, y + 5.0f, 5.0f);
        return cover;
    }
    // The cast is unchecked, so this is for use after a command known to send a generic element,
    // such as a throw or a pick-up.
    KTSequenceElementGeneric& LastGeneric() { return static_cast<KTSequenceElementGeneric&>(LastElement()); }
};

TEST_F(TacticsTest, HostilityIsPerPlayerCharacterAndOneForEveryOtherEnemy)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(150, 150, 0)).Mind();
    Soldier& friendly = AddSoldier(QFVector3(200, 150, 0), 0);
    Soldier& cop = AddSoldier(QFVector3(250, 150, 0), 1);
    // The world holds a player character already: with six more the last two find no slot.
    std::vector<int32_t> pcs;
    for (int i = 0; i < 6; ++i) pcs.push_back(AddPc(QFVector3(300.0f + 20.0f * i, 300, 0), 1).Id());
    mind.InitHostility();
    // A value other than 0 shows that a friend's 0 comes from its side and not from an untouched
    // common value.
    mind.otherHostility = 5;
    EXPECT_EQ(mind.GetHostility(friendly.Id()), 0);
    EXPECT_EQ(mind.GetHostility(cop.Id()), 5);
    // Naming a friend still lifts the common value from 5 to 7, though the friend itself goes on
    // reading 0.
    mind.RaiseHostility(friendly.Id(), 7);
    EXPECT_EQ(mind.otherHostility, 7);
    EXPECT_EQ(mind.GetHostility(friendly.Id()), 0);
    // Raising keeps the larger number: 2 against 7 leaves 7.
    mind.RaiseHostility(cop.Id(), 2);
    EXPECT_EQ(mind.otherHostility, 7);

    mind.RaiseHostility(pcs[0], 4);
    // A player character's own slot follows the same rule, so 3 after 4 leaves 4.
    mind.RaiseHostility(pcs[0], 3);
    EXPECT_EQ(mind.GetHostility(pcs[0]), 4);
    // The character already present and pcs[0] to pcs[3] fill the slots. A raise for one beyond
    // them is dropped: it reads 0, and the 9 does not spill into the common value, which stays at
    // 7 below.
    for (int32_t beyond : {pcs[4], pcs[5]}) {
        mind.RaiseHostility(beyond, 9);
        EXPECT_EQ(mind.GetHostility(beyond), 0);
    }
    EXPECT_EQ(mind.hostility.back().pc, pcs[3]);
    EXPECT_EQ(mind.otherHostility, 7);
}

// The last three cases stand well inside the radius, at about 71, 28 and 28, so only their state
// or substate can keep the call from them. The third is calm and fails by distance alone, which
// makes the limit exclusive.
TEST_F(TacticsTest, ALookThereCallReachesTheCalmSoldiersInsideItsRadius)
{
    Soldier& caller = AddSoldier(QFVector3(200, 200, 0));
    struct Case {
        const char* name;
        QFVector3 at;
        // The state alone does not decide: of the two seeking soldiers the one just watching hears
        // the call and the one at a body does not.
        int32_t state, substate;
        bool reached;
    } cases[] = {
        {"on duty inside", {250, 200, 0}, KTAIState::Default, 12, true},
        {"wondering inside", {200, 260, 0}, KTAIState::Wondering, 25, true},
        {"exactly at the radius", {300, 200, 0}, KTAIState::Default, 12, false},
        {"just watching", {150, 200, 0}, KTAIState::Seeking, KTAISubstate::SeekingJustWatching, true},
        {"at a body", {150, 250, 0}, KTAIState::Seeking, KTAISubstate::SeekingBody, false},
        {"fighting", {220, 220, 0}, KTAIState::Attacking, 62, false},
        {"asleep", {180, 180, 0}, KTAIState::Sleeping, 2, false},
    };
    std::vector<RecordingMalignity*> minds;
    for (const Case& c : cases) {
        RecordingMalignity& mind = AddSoldier(c.at).Mind();
        mind.state = c.state;
        mind.substate = c.substate;
        minds.push_back(&mind);
    }
    const KTMapPosition point(400, 400, 0, world.level.Area());
    // The radius of 100 runs round the caller, not round the point. The soldier at (250, 200) is
    // 50 from the caller but 250 from the point, and is reached.
    caller.Mind().CallLookThere(point, 100);
    // The caller does not hear its own look-there call, unlike the grenade warning further down.
    EXPECT_TRUE(caller.Mind().received.empty());
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_EQ(Got(*minds[i], KTAIEvent::CallLookThere), cases[i].reached) << cases[i].name;
        // A soldier that was not reached may have an empty record, on which back() would be
        // undefined.
        if (!cases[i].reached) continue;
        const KTStimulus& call = minds[i]->received.back();
        EXPECT_EQ(call.sourceKind, KTStimulusSource::PositionValue);
        EXPECT_EQ(call.element4, caller.Id());
        EXPECT_EQ(call.position4.x, 400.0f);
    }

    // Watching the point: its look point, a timer of 100.
    RecordingMalignity& watcher = *minds[0];
    // This mind began on duty, in Default with substate 12, so the wondering state read next comes
    // from this call.
    watcher.WatchPoint(point);
    EXPECT_EQ(watcher.state, KTAIState::Wondering);
    EXPECT_EQ(watcher.substate, KTAISubstate::WonderingWatching);
    EXPECT_EQ(watcher.lookPoint.x, 400.0f);
    // The timer holds the moment it ends, not the time left, hence the sum with the present time.
    EXPECT_EQ(watcher.eventTimerEnd, Now() + 100);
}

// The call is built by hand and given straight to the mind, so neither distance nor the caller's
// own rules play a part. The return value says whether the soldier goes searching, which is true
// here for the aggressive attitude alone.
TEST_F(TacticsTest, TheAnswerToACallForHelpFollowsTheAttitude)
{
    Soldier& caller = AddSoldier(QFVector3(400, 200, 0));
    KTStimulus call;
    call.event = KTAIEvent::CallAlert;
    call.sourceKind = KTStimulusSource::PositionValue;
    call.position4 = KTMapPosition(600, 500, 0, world.level.Area());
    call.element4 = caller.Id();
    // The soldier that goes searching takes this number over as its search flags, checked below.
    call.value4 = 2;
    struct Case {
        uint32_t attitude;
        bool searches;
        // A substate of -1 means that it is not checked, as for the coward, where the fleeing
        // state is enough.
        int32_t state, substate;
        bool lookPointTaken;
    } cases[] = {
        {KTSoldierAttitude::Passive, false, KTAIState::Default, 12, false},
        {KTSoldierAttitude::Guard, false, KTAIState::Default, 12, false},
        {KTSoldierAttitude::Aggressive, true, KTAIState::Seeking, KTAISubstate::SeekingAlertReactionTime,
         true},
        {KTSoldierAttitude::Alarmist, false, KTAIState::Wondering, KTAISubstate::WonderingWatching, false},
        {KTSoldierAttitude::Coward, false, KTAIState::Fleeing, -1, false},
        {KTSoldierAttitude::Vengeful, false, KTAIState::Default, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.attitude);
        // A new soldier for each attitude keeps one answer from colouring the next.
        RecordingMalignity& mind = AddSoldier(QFVector3(200, 200, 0), 0, c.attitude, 8).Mind();
        mind.state = KTAIState::Default;
        mind.substate = 12;
        // A mark far from the call's point: an x still at 10 shows that the look point was left
        // alone, 600 that it was taken. The alarmist starts watching and yet keeps its old one.
        mind.lookPoint = KTMapPosition(10, 10, 0, nullptr);
        // Counted after the soldier is set up, so that a higher number later stems from the
        // reaction.
        const uint32_t sent = Sent();
        EXPECT_EQ(mind.ReactToLookThere(call), c.searches);
        EXPECT_EQ(mind.state, c.state);
        if (c.substate >= 0) {
            EXPECT_EQ(mind.substate, c.substate);
        }
        EXPECT_EQ(mind.lookPoint.x, c.lookPointTaken ? 600.0f : 10.0f);
        if (c.searches) {
            EXPECT_EQ(mind.searchFlags, 2);
        }
        // The aggressive and the alarmist turn to the caller.
        const bool turns =
            c.attitude == KTSoldierAttitude::Aggressive || c.attitude == KTSoldierAttitude::Alarmist;
        if (turns) {
            EXPECT_GT(Sent(), sent);
        }
    }
}

// Covers that must be refused are mixed with good ones, and the unwanted ones nearer than the
// winner each fail for one reason.
TEST_F(TacticsTest, TheNearestFreeProtectingCoverOnTheSoldiersSideIsTaken)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(200, 200, 0)).Mind();
    Pc& target = AddPc(QFVector3(400, 200, 0), 1);
    EXPECT_EQ(mind.FindCoverPoint(), nullptr);  // no target
    mind.targetElement = target.Id();
    AddCover(200, 405, true);   // 205 away
    AddCover(600, 200, true);   // behind the target
    AddCover(150, 200, false);  // seen from the target
    KTCoverPoint& taken = AddCover(220, 200, true);
    // At 20 away this cover is the nearest of all, so its mark as occupied is what rules it out.
    taken.occupied = 1;
    KTCoverPoint& best = AddCover(160, 220, true);   // 40 away
    // The 40 is the larger of the two axis offsets: (160, 220) is off by 40 and 20, (240, 240) by
    // 40 and 40.
    KTCoverPoint& equal = AddCover(240, 240, true);  // as far: the first stays
    AddCover(100, 200, true);                        // 100 away
    EXPECT_EQ(mind.FindCoverPoint(), &best);
    mind.SetCoverPoint(&best);
    EXPECT_EQ(best.occupied, 1);
    // The soldier's own cover now counts as occupied too, so a new search passes it over and gives
    // the second one.
    EXPECT_EQ(mind.FindCoverPoint(), &equal);
    // Changing covers must free the old one along with marking the new, or the first would stay
    // blocked for everyone.
    mind.SetCoverPoint(&equal);
    EXPECT_EQ(best.occupied, 0);
    EXPECT_EQ(equal.occupied, 1);
    // Null is the way to give up a cover: the mark is lifted and the mind forgets it.
    mind.SetCoverPoint(nullptr);
    EXPECT_EQ(equal.occupied, 0);
    EXPECT_EQ(mind.coverPoint, nullptr);
}

// The clear shot is tested first with nobody between, then with one bystander at a time, so each
// answer depends on that bystander's kind and place.
TEST_F(TacticsTest, CiviliansAndFriendsOnTheLineOfFireSpoilTheShotEnemiesDoNot)
{
    // Crouched, the line of fire runs at the height of a standing bystander's body.
    Soldier& shooter = AddSoldier(QFVector3(200, 200, 0), 0, 0, 4);
    Pc& target = AddPc(QFVector3(400, 200, 0), 1);
    shooter.SetPosture(KTHumanPosture::Crouched);
    target.SetPosture(KTHumanPosture::Crouched);
    EXPECT_TRUE(shooter.Mind().HasClearShot(target.Id()));
    struct Case {
        const char* name;
        QFVector3 at;
        // Sides are compared with the shooter's, which is 0 here: side 0 spoils the shot, sides 1
        // and 2 do not.
        int32_t side;  // -1: a civilian
        bool clear;
    } cases[] = {
        {"a civilian on the line", {300, 205, 0}, -1, false},
        {"a civilian well off the line", {300, 260, 0}, -1, true},
        {"a friend on the line", {300, 200, 0}, 0, false},
        {"a civilian just behind the target", {405, 200, 0}, -1, false},
        {"an enemy soldier on the line", {300, 200, 0}, 1, true},
        {"a hallick on the line", {300, 200, 0}, 2, true},
    };
    for (const Case& c : cases) {
        // The cast gives both branches a common base type; without it the conditional would have
        // to join a civilian and a soldier.
        KTElementActorHuman& bystander =
            c.side < 0 ? static_cast<KTElementActorHuman&>(AddCivilian(c.at)) : AddSoldier(c.at, c.side);
        EXPECT_EQ(shooter.Mind().HasClearShot(target.Id()), c.clear) << c.name;
        // Several cases use the same spot, so a bystander left in the world would spoil the
        // following ones.
        bystander.SetInWorld(false);
    }
    // A hallick's own kind spoils its shot.
    Soldier& hallick = AddSoldier(QFVector3(200, 250, 0), 2, 0, 4);
    Pc& other = AddPc(QFVector3(400, 250, 0), 1);
    hallick.SetPosture(KTHumanPosture::Crouched);
    other.SetPosture(KTHumanPosture::Crouched);
    AddSoldier(QFVector3(300, 250, 0), 2);
    EXPECT_FALSE(hallick.Mind().HasClearShot(other.Id()));
}

TEST_F(TacticsTest, AGrenadeIsThrownAtTwoEnemiesWithNoFriendOrCivilianInReach)
{
    // The aim strays by chance, so a fixed seed gives the same throw on each run.
    QFSeedRandom(7);
    // A grenade heavy enough to come to rest where it is aimed.
    grenade.range = 200.0f;
    grenade.weight = 30;
    Soldier& thrower = AddSoldier(QFVector3(200, 200, 0), 0, KTSoldierAttitude::Aggressive, 4);
    KTElementObject& bomb = Carry(thrower, grenade);
    RecordingMalignity& mind = thrower.Mind();
    mind.hasGrenade = 1;
    Pc& first = AddPc(QFVector3(400, 200, 0), 1);
    mind.targetElement = first.Id();
    mind.enemiesInSight = {first.Id()};
    // The target is set and the grenade is carried, so the number of enemies in sight is what
    // holds the throw back.
    EXPECT_FALSE(mind.TryThrowGrenade());  // one enemy

    Pc& second = AddPc(QFVector3(410, 210, 0), 1);
    mind.enemiesInSight = {first.Id(), second.Id()};
    // A civilian inside the outer reach keeps the grenade in hand.
    Civilian& civilian = AddCivilian(QFVector3(400, 290, 0));
    EXPECT_FALSE(mind.TryThrowGrenade());
    // Moved 500 away rather than removed, which shows that it was the civilian's place that
    // mattered.
    MoveTo(civilian, QFVector3(700, 600, 0));
    // A friend in reach but under the floor, out of the blast's line, does not.
    Soldier& below = AddSoldier(QFVector3(420, 200, -60), 0);
    (void)below;
    // Counted after the refused tries, so the one new element can only come from the throw that
    // succeeds.
    const uint32_t sent = Sent();
    ASSERT_TRUE(mind.TryThrowGrenade());
    EXPECT_EQ(mind.state, KTAIState::Attacking);
    EXPECT_EQ(mind.substate, KTAISubstate::AttackingLaunchingGrenade);
    ASSERT_EQ(Sent(), sent + 1);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::Throw));
    // Field 1 names the very grenade that was carried, and field 5 read below holds the point
    // aimed at.
    EXPECT_EQ(LastGeneric().FindField(1), bomb.Id());
    EXPECT_EQ(LastGeneric().FindField(0), 0);
    const QFVector3 aim = LastGeneric().GetField<QFVector3>(5);
    // The first enemy stands at x = 400, and the aim may fall up to 25 to either side of it.
    EXPECT_GE(aim.x, 375.0f);
    EXPECT_LT(aim.x, 425.0f);

    // Without a grenade left the soldier stops trying.
    Soldier& emptyHanded = AddSoldier(QFVector3(200, 300, 0), 0, KTSoldierAttitude::Aggressive, 4);
    // The flag claims a grenade that the soldier does not carry. With the same two enemies in
    // sight, only the missing object can stop the throw, and the failed try puts the flag back to
    // 0.
    emptyHanded.Mind().hasGrenade = 1;
    emptyHanded.Mind().targetElement = first.Id();
    emptyHanded.Mind().enemiesInSight = {first.Id(), second.Id()};
    EXPECT_FALSE(emptyHanded.Mind().TryThrowGrenade());
    EXPECT_EQ(emptyHanded.Mind().hasGrenade, 0);
}

TEST_F(TacticsTest, AGrenadeIsPickedUpNearWithFuseLeftAndByOneSoldierAtATime)
{
    Soldier& soldier = AddSoldier(QFVector3(200, 200, 0));
    KTElementObject& live = AddObject(grenade, QFVector3(230, 200, 0));
    // The grenade lies 30 away, within reach, so the fuse decides: 49 is too short and 50 is
    // enough.
    live.fuseCounter = 49;
    EXPECT_FALSE(soldier.Mind().TryTakeGrenade(live.Id()));
    live.fuseCounter = 50;
    KTElementObject& far = AddObject(grenade, QFVector3(260, 200, 0));
    // Plenty of fuse, so the refusal comes from the distance of 60.
    far.fuseCounter = 100;
    EXPECT_FALSE(soldier.Mind().TryTakeGrenade(far.Id()));
    Soldier& other = AddSoldier(QFVector3(240, 220, 0));
    // Another soldier in one of these substates is already dealing with a grenade, which blocks
    // this one although it is near and its fuse is long enough.
    for (int32_t busy : {86, 87, 88}) {
        other.Mind().substate = busy;
        EXPECT_FALSE(soldier.Mind().TryTakeGrenade(live.Id())) << busy;
    }
    // One below the blocking range, so the way is open again. This soldier is about 22 from the
    // grenade and could reach it itself, which gives the last check its meaning.
    other.Mind().substate = 85;
    const uint32_t sent = Sent();
    ASSERT_TRUE(soldier.Mind().TryTakeGrenade(live.Id()));
    EXPECT_EQ(soldier.Mind().substate, KTAISubstate::AttackingGrenadeAlertTaking);
    ASSERT_EQ(Sent(), sent + 1);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::PickUp));
    EXPECT_EQ(LastGeneric().FindField(1), live.Id());
    // The one taking it keeps the others from it.
    EXPECT_FALSE(other.Mind().TryTakeGrenade(live.Id()));
}

// The grenade lies at x = 250, so the caller and the near soldier are exactly 50 away and the far
// one 51. The limit is inclusive here, where the look-there radius is not.
TEST_F(TacticsTest, TheGrenadeWarningReachesEverySoldierInTheBlast)
{
    Soldier& caller = AddSoldier(QFVector3(200, 200, 0));
    // On another side than the caller, and warned all the same.
    Soldier& near = AddSoldier(QFVector3(300, 200, 0), 1);
    Soldier& far = AddSoldier(QFVector3(301, 200, 0));
    KTElementObject& live = AddObject(grenade, QFVector3(250, 200, 0));
    caller.Mind().SpreadGrenadeWarning(live.Id());
    EXPECT_TRUE(Got(caller.Mind(), KTAIEvent::CallGrenade));
    EXPECT_TRUE(Got(near.Mind(), KTAIEvent::CallGrenade));
    EXPECT_FALSE(Got(far.Mind(), KTAIEvent::CallGrenade));
    // The warning carries the grenade in element5, so the receiver knows which object is meant.
    EXPECT_EQ(near.Mind().received.back().element5, live.Id());
}

TEST_F(TacticsTest, AnEnemyOnACorniceIsNearWithinNineteenBehindOrAnyAhead)
{
    auto* area = dynamic_cast<KTSectorMotionArea*>(world.level.Area());
    ASSERT_NE(area, nullptr);
    area->hasLooseCornerLines = 1;
    // Facing north along the wall with the cornice walk of 453: the soldier looks east.
    Soldier& soldier = AddSoldier(QFVector3(300, 300, 0), 0, 0, 0);
    soldier.Sprite().animation = 453;
    struct Case {
        float dx;
        bool near;
    } cases[] = {{-19.0f, true}, {-20.0f, false}, {40.0f, true}, {-49.0f, false}, {60.0f, false}};
    for (const Case& c : cases) {
        Pc& pc = AddPc(QFVector3(300 + c.dx, 300, 0), 1);
        EXPECT_EQ(soldier.Mind().IsEnemyNearOnCornice(), c.near) << c.dx;
        // Taken out again, or the character at -19 would make the later cases true.
        pc.SetInWorld(false);
    }
    // Off the cornice a character counts only while it falls.
    area->hasLooseCornerLines = 0;
    // Ten ahead would be near on a cornice. The soldier's animation is unchanged, so the area's
    // flag alone turns the answer round.
    Pc& faller = AddPc(QFVector3(310, 300, 0), 1);
    EXPECT_FALSE(soldier.Mind().IsEnemyNearOnCornice());
    faller.Sprite().animation = 450;
    EXPECT_TRUE(soldier.Mind().IsEnemyNearOnCornice());
}

TEST_F(TacticsTest, TheNearestVisibleHostageIsAttackedButNotByTheLaw)
{
    Soldier& gangster = AddSoldier(QFVector3(200, 200, 0), 0, 0, 4);
    Soldier& cop = AddSoldier(QFVector3(200, 220, 0), 1, 0, 4);
    Civilian& farther = AddCivilian(QFVector3(330, 200, 0));
    Civilian& dead = AddCivilian(QFVector3(240, 200, 0));
    Civilian& nearer = AddCivilian(QFVector3(280, 210, 0));
    // The farther hostage comes first and the dead one is the nearest, so neither list order nor
    // distance alone gives the right answer.
    World().Hostages() = {farther.Id(), dead.Id(), nearer.Id()};
    dead.character->AddLifePoints(-dead.character->GetLifePoints());
    dead.SetPosture(KTHumanPosture::Dead);
    // The law soldier tries first, while the hostages are still untouched, so its refusal comes
    // from its side.
    EXPECT_FALSE(cop.Mind().AttackNearestVisible());
    EXPECT_TRUE(cop.Mind().attacked.empty());
    ASSERT_TRUE(gangster.Mind().AttackNearestVisible());
    EXPECT_EQ(gangster.Mind().attacked, (std::vector<int32_t>{nearer.Id()}));
    EXPECT_EQ(gangster.Mind().targetElement, nearer.Id());
    World().Hostages().clear();
    EXPECT_FALSE(gangster.Mind().AttackNearestVisible());
}

TEST_F(TacticsTest, CandidatePositionsStopShortOfObstacles)
{
    // West of the block at 400..500 x 300..400.
    RecordingMalignity& mind = AddSoldier(QFVector3(360, 350, 0)).Mind();
    std::vector<KTMapPosition> candidates;
    mind.CollectCandidatePositions(candidates);
    // Direction 0 runs toward smaller y at x = 360, past the block, so its eight steps are all
    // there: from y 150, which is 200 off, to y 325, which is 25 off.
    ASSERT_GE(candidates.size(), 8u);
    // Direction 0 first, farthest first.
    for (int i = 0; i < 8; ++i) {
        EXPECT_FLOAT_EQ(candidates[i].x, 360.0f);
        EXPECT_FLOAT_EQ(candidates[i].y, 350.0f - 200.0f + 25.0f * i);
    }
    // Open ground would give 16 directions of 8 steps, 128 in all; the block to the east must cost
    // some of them.
    EXPECT_LT(candidates.size(), 128u);
    for (const KTMapPosition& p : candidates) {
        // The forbidden ground is the block widened by 10 on each side, so a candidate keeps that
        // much distance.
        EXPECT_FALSE(p.x > 390.0f && p.x < 510.0f && p.y > 290.0f && p.y < 410.0f) << p.x << "," << p.y;
        EXPECT_EQ(p.sector, world.level.Area());
    }
}

TEST_F(TacticsTest, APlaceIsRatedByTheEnemiesSeenFromItAndTheFriendsAround)
{
    Soldier& soldier = AddSoldier(QFVector3(300, 200, 0));
    RecordingMalignity& mind = soldier.Mind();
    const KTMapPosition here = soldier.MapPosition();
    // Without a target a place gets this fixed low rating.
    EXPECT_EQ(mind.RatePosition(here, here), -10000);
    Pc& unarmed = AddPc(QFVector3(300, 400, 0), 1);
    mind.targetElement = unarmed.Id();
    mind.enemiesInSight = {unarmed.Id()};
    EXPECT_EQ(mind.RatePosition(here, here), 5300);
    // Farther from where the soldier stands costs twice the distance.
    KTMapPosition aside = here;
    aside.x += 40.0f;
    // 40 aside costs 80, so 5300 becomes 5220.
    EXPECT_EQ(mind.RatePosition(aside, here), 5300 - 80);

    // Alone, every other place is worse.
    KTMapPosition out;
    // A failed search still fills the result, with the soldier's own place.
    EXPECT_FALSE(mind.FindBetterPosition(out));
    EXPECT_EQ(out.x, here.x);
    EXPECT_EQ(out.y, here.y);

    // A friend standing still close by, facing the soldier's place, makes some places better.
    Soldier& buddy = AddSoldier(QFVector3(250, 200, 0), 0, 0, 4);
    mind.friendsInSight = {soldier.Id(), buddy.Id()};
    EXPECT_LT(mind.RatePosition(here, here), -50000);
    std::vector<KTMapPosition> candidates;
    mind.CollectCandidatePositions(candidates);
    // Rated anew now that the friend is there, since the old 5300 no longer holds.
    int32_t best = mind.RatePosition(here, here);
    KTMapPosition expected = here;
    for (const KTMapPosition& p : candidates) {
        const int32_t score = mind.RatePosition(p, here);
        // Strictly greater, so the first of several equal places wins. The expected place depends
        // on going through the candidates in this order.
        if (score > best) {
            best = score;
            expected = p;
        }
    }
    ASSERT_TRUE(mind.FindBetterPosition(out));
    EXPECT_EQ(out.x, expected.x);
    EXPECT_EQ(out.y, expected.y);
}

TEST_F(TacticsTest, AWantedObjectIsChosenByDistanceWithTheSurchargesOfItsKind)
{
    Soldier& soldier = AddSoldier(QFVector3(300, 200, 0), 0, 0, 4);
    RecordingMalignity& mind = soldier.Mind();
    using Kind = KTArtificialMalignity::WantedKind;
    mind.wishList = {{2, 2}, {4, 9}, {6, 7}, {3, 2}};
    // The carried ammunition is no longer wanted.
    Carry(soldier, ammo);
    // A copy is thinned out, so the mind's own wish list stays whole for the choices below.
    std::vector<Kind> wanted = mind.wishList;
    mind.RemoveCarriedFromWishList(wanted);
    EXPECT_EQ(wanted, (std::vector<Kind>{{2, 2}, {4, 9}, {6, 7}}));

    // A grenade at 20 costs 1020, a club at 150 costs 650; the sight line reaches 300.
    KTElementObject& bomb = AddObject(grenade, QFVector3(320, 200, 0));
    EXPECT_TRUE(mind.GoTakeWantedObject());
    EXPECT_EQ(mind.auxElement, bomb.Id());
    KTElementObject& bat = AddObject(club, QFVector3(450, 200, 0));
    EXPECT_TRUE(mind.GoTakeWantedObject());
    EXPECT_EQ(mind.auxElement, bat.Id());
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultTakingObject);
    // At 280 with no more than a small surcharge it beats the club's 650, although it lies
    // farthest away.
    KTElementObject& revolver = AddObject(gun, QFVector3(580, 200, 0));
    mind.state = KTAIState::Attacking;
    EXPECT_TRUE(mind.GoTakeWantedObject());
    EXPECT_EQ(mind.auxElement, revolver.Id());
    EXPECT_EQ(mind.substate, KTAISubstate::AttackingTakingObject);
    EXPECT_EQ(mind.moveGoalFlags, KTMoveFlag::Run);
    // The same revolver is still on the ground and is chosen again. Only the substate differs, as
    // it follows the state the soldier is in.
    mind.state = KTAIState::Seeking;
    EXPECT_TRUE(mind.GoTakeWantedObject());
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingTakingObject);

    // With nothing wanted the soldier stays.
    mind.wishList.clear();
    EXPECT_FALSE(mind.GoTakeWantedObject());
}

TEST_F(TacticsTest, TheSpotOfAWantedObjectIsTheNearestWithOneLyingNearIt)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 100, 0)).Mind();
    mind.wishList = {{2, 2}};
    auto& spots = KTLevelAI::WaypointSpots();
    for (float x : {150.0f, 400.0f, 800.0f}) {
        spots.push_back(std::make_unique<KTWaypointSpot>());
        spots.back()->x = x;
        spots.back()->y = 100.0f;
        spots.back()->sector = world.level.Area();
    }
    EXPECT_EQ(mind.FindPlaceOfWantedObject(), nullptr);
    // Ten from the nearest spot, so that spot would win if the kind were ignored.
    AddObject(club, QFVector3(160, 100, 0));  // not wanted
    AddObject(gun, QFVector3(950, 100, 0));   // near only the farthest spot
    EXPECT_EQ(mind.FindPlaceOfWantedObject(), spots[2].get());
    // It is 300 from the spot at 400 but 550 from the one at 150, so the nearest spot still does
    // not qualify and the middle one wins.
    AddObject(gun, QFVector3(700, 100, 0));  // within 500 of the two farther spots
    EXPECT_EQ(mind.FindPlaceOfWantedObject(), spots[1].get());
}

TEST_F(TacticsTest, SoldiersSentToAnAreaTakeItsEntrancesInTurn)
{
    // An area of four entrances: 0 and 1 join the same pair of areas.
    KTSectorMotionArea zone, north, east, south;
    // The area is handed plain pointers, so this vector owns the links and must last as long as
    // the area is searched.
    std::vector<std::unique_ptr<KTSectorLink>> links;
    // The side tells which end lies in the zone. With 1 it is endB and the outer end keeps x and
    // y; with 0 it is endA and the outer end lies one further on, hence the goal of 801 for the
    // east.
    const auto link = [&](KTSector* outside, float x, float y, uint8_t side) {
        links.push_back(std::make_unique<KTSectorLink>());
        KTSectorLink& l = *links.back();
        l.endA = KTMapPosition(x, y, 0, side ? outside : &zone);
        l.endB = KTMapPosition(x + 1.0f, y + 1.0f, 0, side ? &zone : outside);
        zone.AddLink(&l, side != 0);
    };
    link(&north, 500, 100, 1);
    link(&north, 520, 100, 1);
    link(&east, 800, 300, 0);
    link(&south, 500, 600, 1);

    Soldier& caller = AddSoldier(QFVector3(300, 300, 0));
    // The counter is shared by all soldiers, and the call for help sets it to 0 so that the first
    // one sent begins at entrance 0.
    caller.Mind().CallForHelp();
    EXPECT_EQ(KTArtificialIntelligenceBase::searchCounter, 0);
    // The goal is the end outside the area.
    const float goals[] = {500.0f, 800.0f + 1.0f, 500.0f, 500.0f, 800.0f + 1.0f};
    // The first soldier takes entrance 0 and leaves 1. Entrance 1 joins the same areas and is
    // skipped, so the second takes 2 and leaves 3. The third takes 3 and leaves 4, which wraps to
    // entrance 0 for the fourth. The fifth skips 1 again, takes 2 and leaves 7.
    const int32_t counters[] = {1, 3, 4, 5, 7};
    for (size_t i = 0; i < std::size(goals); ++i) {
        // Each soldier stands 10 further along y, so the place searched tells whose search it was.
        RecordingMalignity& mind = AddSoldier(QFVector3(300, 300 + 10.0f * i, 0)).Mind();
        mind.lookPoint = KTMapPosition(500, 300, 0, &zone);
        mind.SearchSector();
        EXPECT_EQ(mind.state, KTAIState::Seeking) << i;
        EXPECT_EQ(mind.substate, KTAISubstate::SeekingSurroundingEnemy) << i;
        EXPECT_EQ(mind.moveGoal.x, goals[i]) << i;
        EXPECT_EQ(KTArtificialIntelligenceBase::searchCounter, counters[i]) << i;
        // The zone's entrances are not the level's gates, so no route reaches the goal: the
        // walk is refused at once and the soldier searches round where it stands instead.
        ASSERT_EQ(mind.searches.size(), 1u) << i;
        EXPECT_EQ(mind.searches[0][0], 300.0f) << i;
        EXPECT_EQ(mind.searches[0][1], 300.0f + 10.0f * i) << i;
    }

    // A look point in the soldier's own area, or in one without entrances, is searched round.
    RecordingMalignity& here = AddSoldier(QFVector3(300, 500, 0)).Mind();
    here.lookPoint = KTMapPosition(320, 520, 0, world.level.Area());
    here.SearchSector();
    KTSectorMotionArea closed;
    here.lookPoint = KTMapPosition(700, 520, 0, &closed);
    here.SearchSector();
    // Both searches run round the look point itself, not round the soldier, as no walk to an
    // entrance was tried.
    EXPECT_EQ(here.searches,
              (std::vector<std::vector<float>>{{320, 520, 600, 2, 666}, {700, 520, 600, 2, 666}}));
}

}  // namespace
}  // namespace aitest
