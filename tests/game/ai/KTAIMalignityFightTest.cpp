// The soldiers' fight: the decision by attitude, what the enemy shows and the cornice; the weapon
// chosen; the bursts; waiting for a line of fire; the alarm a shot gives friends; cover taken and
// left; the club's charge or guard; the grenade alarm and the throw-back; enemies lost from view;
// the menace and the arrest; the run for a weapon.

#include <algorithm>
#include <set>

#include "MalignityFixture.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/elements/KTDetectable.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTWaypointSpot.h"
#include "game/world/KTPerception.h"

namespace aitest {
namespace {

using namespace KTAISubstate;

// Drives single soldiers' minds by hand through a small world: a test places a soldier and an
// enemy, sets the mind's fields, calls one decision method or delivers one event, then reads back
// the substate, the last timer, the log and the sequences sent. Nothing here advances the world by
// itself, so positions, postures and events have to be given in the order play would bring them.
// Table tests share one world across their cases and take the actors out at the end of each, so
// that a case does not meet the last one's soldier. Level lists and a static flag are shared more
// widely and are put back by the destructor.
class FightTest : public MalignityTest {
protected:
    FightTest()
    {
        gun.range = 400.0f;
        // The copy comes after the range is set, so both weapons reach 400 and differ in the
        // sub-kind alone. A change to gun made inside a test does not reach machineGun.
        machineGun = gun;
        machineGun.subtype = KTObjectSubtype::MachineGun;
    }
    ~FightTest() override
    {
        // The cover points, waypoint spots and soldierFlag are reached through static members and
        // would outlive the test. A cover or a flag left over would change the decisions of the
        // next one.
        KTLevelAI::ClearForLevel();
        Area().hasLooseCornerLines = 0;
        KTArtificialIntelligenceBase::soldierFlag = 0;
    }
    KTSectorMotionArea& Area() { return dynamic_cast<KTSectorMotionArea&>(*world.level.Area()); }
    // The soldier sees the enemy: a seen record of its watch list.
    static void Sees(Soldier& soldier, KTElementActorHuman& enemy)
    {
        // The record has to be added before it is looked up, because the result of the lookup is
        // used without a null check.
        soldier.AddDetectable(enemy.Id(), KTElementActorHuman::WatchList);
        soldier.FindDetectable(enemy.Id(), KTElementActorHuman::WatchList)->seen = 1;
    }
    // The object carried and taken in hand.
    KTElementObject& InHand(KTElementActorHuman& human, const KTObjectProfile& profile, int32_t loaded = 6)
    {
        KTElementObject& object = Carry(human, profile);
        // Set after Carry, so the cartridge count asked for here is the one that stands. For a
        // club the callers pass 1.
        object.count = loaded;
        human.heldObjectId = object.Id();
        return object;
    }
    static bool Said(const RecordingMalignity& mind, int32_t remark)
    {
        // Searches all remarks logged so far, not just the latest, so a negative check means that
        // the remark has not been made up to that point.
        const std::vector<int32_t> said = mind.Logged(KTAILogKind::Speak);
        return std::find(said.begin(), said.end(), remark) != said.end();
    }
    static KTStimulus Event(int32_t code, int32_t element = -1)
    {
        KTStimulus s;
        s.event = code;
        s.element3 = element;
        return s;
    }
    // The cast is unchecked: call it only when the last element sent is known to be a generic one,
    // such as the throw of a grenade.
    KTSequenceElementGeneric& LastGeneric() { return static_cast<KTSequenceElementGeneric&>(LastElement()); }

    KTObjectProfile machineGun;
};

// Each row is one soldier against the same enemy. Rows that differ little show what tips the
// choice: attitude 1 with a gun shown decides 10 on a cornice but 12 off it, and attitude 0 facing
// a gun goes from 12 to 11 once it stands on a cornice with a comrade attacked.
TEST_F(FightTest, TheDecisionFollowsTheAttitudeWhatTheEnemyShowsAndTheCornice)
{
    // shown: 0 nothing, 2 a gun, 4 a club. hands: 0 nothing carried, 1 a gun carried, 2 in hand.
    struct Case {
        uint32_t attitude;
        int32_t shown;
        bool cornice, comrade;
        int32_t hostility, hands;
        int32_t decision, alert;
        bool armed;
    } cases[] = {
        {0, 0, false, false, 0, 2, 14, 0, false}, {0, 4, false, false, 0, 2, 14, 0, false},
        {0, 2, false, false, 0, 2, 12, 0, false}, {0, 2, true, true, 0, 2, 11, 2, true},
        {1, 2, true, false, 0, 0, 10, 1, false},  {1, 0, true, false, 0, 2, 10, 1, false},
        {2, 4, true, false, 0, 2, 10, 1, false},  {1, 2, false, false, 0, 1, 12, 0, false},
        {2, 2, false, false, 0, 2, 11, 2, true},  {2, 4, false, false, 0, 1, 11, 2, true},
        {2, 0, false, false, 0, 0, 11, 2, false}, {3, 0, false, false, 0, 2, 13, 1, false},
        {3, 4, true, false, 0, 2, 13, 1, false},  {3, 2, true, false, 0, 2, 10, 1, false},
        {3, 2, false, false, 0, 2, 12, 0, false}, {4, 0, true, false, 0, 2, 15, 0, false},
        {4, 2, true, false, 0, 2, 10, 1, false},  {4, 2, false, false, 0, 2, 12, 0, false},
        {5, 0, false, false, 0, 2, 14, 0, false}, {5, 2, false, false, 1, 2, 11, 2, true},
        {5, 0, true, true, 0, 2, 10, 1, false},   {6, 2, false, true, 1, 2, 0, 3, false},
    };
    Pc& enemy = AddPc(QFVector3(400, 300, 0), 1);
    const int32_t enemyGun = Carry(enemy, gun).Id(), enemyClub = Carry(enemy, club).Id();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attitude << " " << c.shown << " " << c.cornice << c.comrade
                                        << " " << c.hostility << " " << c.hands);
        Area().hasLooseCornerLines = c.cornice ? 1 : 0;
        Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), 0, c.attitude);
        // Carrying and holding are kept apart: with 1 the gun is on the soldier but heldObjectId
        // is left alone, with 2 the same gun is also in hand.
        if (c.hands > 0) {
            KTElementObject& own = Carry(soldier, gun);
            if (c.hands == 2) soldier.heldObjectId = own.Id();
        }
        RecordingMalignity& mind = soldier.Mind();
        // The enemy carries both weapons in every case. What it shows is decided by the held
        // object alone, and -1 shows nothing although gun and club are still on it.
        enemy.heldObjectId = c.shown == 2 ? enemyGun : c.shown == 4 ? enemyClub : -1;
        mind.InitHostility();
        // Raised after InitHostility, so that the table's value is added to a fresh start. A row
        // with 0 leaves the initial hostility as it is.
        mind.RaiseHostility(enemy.Id(), c.hostility);
        mind.comradeAttacked = c.comrade;
        mind.targetElement = enemy.Id();
        // A level no table sets: a decision of none leaves it.
        mind.alertLevel = 3;
        mind.ComputeDecision();
        EXPECT_EQ(mind.decision, c.decision);
        // The level goes with the decision throughout the table: 12, 14 and 15 give 0, 10 and 13
        // give 1, and 11 gives 2.
        EXPECT_EQ(mind.alertLevel, c.alert);
        // Engaged needs decision 11 and a gun, and a carried one is enough. Attitude 2 facing a
        // club with hands 1 is engaged; attitude 2 with hands 0 gets the same 11 and level 2 but
        // is not.
        EXPECT_EQ(mind.engaged != 0, c.armed);
        soldier.SetInWorld(false);
    }
}

TEST_F(FightTest, RunningForHelpOnceOrWithoutAHidePointBecomesAnAttack)
{
    Pc& enemy = AddPc(QFVector3(300, 300, 0), 1);
    struct Case {
        const char* name;
        bool hidePoint, ranBefore;
        int32_t decision, substate;
    } cases[] = {
        {"a hide point", true, false, 13, FleeingRunForHelp},
        {"ran for help before", true, true, 11, AttackingShooting},
        {"a hide point of (0, 0)", false, false, 11, AttackingShooting},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), 0, KTSoldierAttitude::Alarmist, 4);
        InHand(soldier, gun);
        Sees(soldier, enemy);
        RecordingMalignity& mind = soldier.Mind();
        // Left out, the hide point stays at its initial (0, 0), which counts as having none. A
        // real hide point must therefore not lie at that spot.
        if (c.hidePoint) mind.hidePoint = KTMapPosition(100, 500, 0, world.level.Area());
        mind.ranForHelp = c.ranBefore;
        mind.targetElement = enemy.Id();
        mind.SetState(KTAIState::Attacking, AttackingReactionTime);
        mind.ComputeDecision();
        // All three cases must first arrive at 13. The change to an attack is made by
        // ApplyDecision, which also rewrites the decision field, so checking ComputeDecision alone
        // would miss it.
        ASSERT_EQ(mind.decision, 13);
        mind.ApplyDecision();
        EXPECT_EQ(mind.decision, c.decision);
        EXPECT_EQ(mind.substate, c.substate);
        soldier.SetInWorld(false);
    }
}

TEST_F(FightTest, TheWeaponIsChosenByWhatIsInHandAndCarried)
{
    KTObjectProfile shotgunAmmo = ammo;
    // The same ammunition but for its sub-kind, so it does not fit the gun. It stands first in the
    // lists it is in, which makes an expected index of 1 prove that the fit was checked and not
    // simply the first object taken.
    shotgunAmmo.subtype = KTObjectSubtype::Shotgun;
    // hand: the object in hand (-1 none), loaded: its cartridges; then what else is carried.
    enum Held { None, EmptyGun, LoadedGun, Club };
    // The modes expected are 1 draw a gun, 2 draw a club, 3 shoot, 4 menace, 5 load, 6 use the
    // club in hand and 7 no weapon.
    struct Case {
        const char* name;
        Held hand;
        bool cop;
        int32_t hostility;
        std::vector<const KTObjectProfile*> carried;
        int32_t mode;
        int32_t object;  // index into carried, -1 none
    } cases[] = {
        {"an empty gun with fitting ammunition loads", EmptyGun, false, 0, {&shotgunAmmo, &ammo, &gun}, 5, 1},
        {"an empty gun with no fitting ammunition draws a second loaded gun",
         EmptyGun,
         false,
         0,
         {&shotgunAmmo, &gun},
         1,
         1},
        {"an empty gun and a club draw the club", EmptyGun, false, 0, {&club}, 2, 0},
        {"an empty gun alone has no weapon", EmptyGun, false, 0, {}, 7, -1},
        {"a cop's loaded gun menaces an enemy not hostile", LoadedGun, true, 1, {}, 4, -1},
        {"a cop's loaded gun shoots a hostile enemy", LoadedGun, true, 2, {}, 3, -1},
        {"a gangster's loaded gun shoots", LoadedGun, false, 0, {}, 3, -1},
        {"a club in hand with a loaded gun carried draws the gun", Club, false, 0, {&gun}, 1, 0},
        {"a club in hand is used", Club, false, 0, {}, 6, -1},
        {"empty hands draw a loaded gun", None, false, 0, {&club, &gun}, 1, 1},
        {"empty hands draw a club", None, false, 0, {&club}, 2, 0},
        {"empty hands and nothing carried", None, false, 0, {}, 7, -1},
    };
    Pc& enemy = AddPc(QFVector3(400, 300, 0), 1);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), c.cop ? 1 : 0);
        RecordingMalignity& mind = soldier.Mind();
        if (c.hand == EmptyGun) InHand(soldier, gun, 0);
        if (c.hand == LoadedGun) InHand(soldier, gun, 6);
        if (c.hand == Club) InHand(soldier, club, 1);
        // Kept in the order of the carried list, so that the table can name the expected object by
        // its index before any id exists.
        std::vector<int32_t> ids;
        for (const KTObjectProfile* profile : c.carried) ids.push_back(Carry(soldier, *profile).Id());
        mind.InitHostility();
        // Hostility matters here for the cop with a loaded gun: at 1 it menaces, at 2 it shoots. A
        // gangster shoots already at 0.
        mind.RaiseHostility(enemy.Id(), c.hostility);
        mind.targetElement = enemy.Id();
        // A start value that is neither an index of the table nor the -1 used for no object. It is
        // compared only in rows that expect an object, so the other modes are free to leave it or
        // set it.
        int32_t object = -2;
        EXPECT_EQ(mind.ChooseWeapon(object), c.mode);
        if (c.object >= 0) {
            EXPECT_EQ(object, ids[static_cast<size_t>(c.object)]);
        }
        // Mode 7 is reached in two ways and just one of them logs a custom entry. Empty hands with
        // nothing carried write one, while an empty gun with nothing else ends in 7 without it.
        EXPECT_EQ(mind.Logged(KTAILogKind::Custom).size(), c.hand == None && c.mode == 7 ? 1u : 0u);
        soldier.SetInWorld(false);
    }
}

TEST_F(FightTest, ABurstFollowsTheSubKindAndIsCutToTheCartridgesLoaded)
{
    // The length of a machine gun's burst is drawn at random. The fixed seed makes the draws
    // repeatable, which the check for more than one length at the end relies on.
    QFSeedRandom(11);
    Pc& enemy = AddPc(QFVector3(300, 300, 0), 1);
    KTObjectProfile shotgun = gun, rifle = gun, odd = gun;
    shotgun.subtype = KTObjectSubtype::Shotgun;
    rifle.subtype = KTObjectSubtype::Rifle;
    odd.subtype = KTObjectSubtype::Test;
    struct Case {
        const KTObjectProfile* weapon;
        int32_t loaded, fewest, most;
    } cases[] = {
        {&gun, 6, 1, 1}, {&shotgun, 6, 1, 1},     {&rifle, 6, 1, 1},
        {&odd, 6, 1, 1}, {&machineGun, 30, 5, 7}, {&machineGun, 3, 3, 3},
    };
    std::set<uint32_t> machineBursts;
    for (const Case& c : cases) {
        // The weapon is recognised by the address of its profile, so the rows must point at
        // machineGun itself and not at a copy. Both machine gun rows are drawn 12 times, the
        // others once, since their length is fixed at one shot.
        for (int draw = 0; draw < (c.weapon == &machineGun ? 12 : 1); ++draw) {
            SCOPED_TRACE(testing::Message() << static_cast<int32_t>(c.weapon->subtype) << " " << c.loaded);
            Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), 0, KTSoldierAttitude::Aggressive, 4);
            InHand(soldier, *c.weapon, c.loaded);
            RecordingMalignity& mind = soldier.Mind();
            const uint32_t sent = Sent();
            mind.Shoot(enemy.Id());
            EXPECT_EQ(mind.substate, AttackingShooting);
            ASSERT_EQ(Sent(), sent + 1);
            KTSequence& burst = Last();
            // The bounds hold after the cut to the magazine: 30 cartridges leave the full burst of
            // 5 to 7, while 3 cartridges shorten any such draw to exactly 3.
            EXPECT_GE(burst.ElementCount(), static_cast<uint32_t>(c.fewest));
            EXPECT_LE(burst.ElementCount(), static_cast<uint32_t>(c.most));
            for (uint32_t i = 0; i < burst.ElementCount(); ++i) {
                const auto& shot = static_cast<KTSequenceElementGeneric&>(burst.ElementAt(i));
                EXPECT_EQ(shot.type, static_cast<int32_t>(ActorCommand::Fire));
                // Groups count from 1 and each shot has its own, so a burst of 5 carries the
                // groups 1 to 5 in order, all for the same shooter and the same target.
                EXPECT_EQ(shot.group, static_cast<int32_t>(i + 1));
                EXPECT_EQ(shot.FindField(KTCommandField::TargetElement), enemy.Id());
                EXPECT_EQ(shot.ActorId(), soldier.Id());
            }
            // The row with 3 loaded is left out: its bursts are always cut to 3 and would add a
            // length that says nothing about the random draw.
            if (c.weapon == &machineGun && c.loaded == 30) machineBursts.insert(burst.ElementCount());
            soldier.SetInWorld(false);
        }
    }
    EXPECT_GT(machineBursts.size(), 1u);
    // Without anything in hand the soldier decides again instead.
    RecordingMalignity& unarmed = AddSoldier(QFVector3(200, 400, 0)).Mind();
    unarmed.Shoot(enemy.Id());
    EXPECT_EQ(unarmed.state, KTAIState::Default);
}

TEST_F(FightTest, ASoldierWaitsWhileABystanderIsInTheLineOfFireThenShoots)
{
    // Crouched, the line of fire runs at the height of a standing bystander's body.
    Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), 0, KTSoldierAttitude::Aggressive, 4);
    Pc& enemy = AddPc(QFVector3(400, 300, 0), 1);
    soldier.SetPosture(KTHumanPosture::Crouched);
    enemy.SetPosture(KTHumanPosture::Crouched);
    InHand(soldier, gun);
    Sees(soldier, enemy);
    Civilian& bystander = AddCivilian(QFVector3(300, 300, 0));
    RecordingMalignity& mind = soldier.Mind();
    mind.targetElement = enemy.Id();
    // The second pass shows that deciding anew while waiting ends in the same wait and starts the
    // 20 ticks again. A Done event does not end the wait either; it takes the timer together with
    // a clear line.
    for (int check = 0; check < 2; ++check) {
        mind.DecideAttack();
        EXPECT_EQ(mind.substate, AttackingWaitingFriendInLineOfFire);
        EXPECT_EQ(mind.LastTimer(), 20);
        mind.HandleProgressEvent(Event(KTAIEvent::Done));
        EXPECT_EQ(mind.substate, AttackingWaitingFriendInLineOfFire);
    }
    // Soldier, bystander and enemy all stood at y 300. Moved to y 600 the bystander is off the
    // line, and the next timer finds it free.
    MoveTo(bystander, QFVector3(300, 600, 0));
    mind.HandleProgressEvent(Event(KTAIEvent::Timer));
    EXPECT_EQ(mind.substate, AttackingShooting);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::Fire));
    // Shots are heard by the friends that see the shooter.
    EXPECT_EQ(mind.targetElement, enemy.Id());
}

TEST_F(FightTest, AShotAlarmsTheFriendsOffGuardThatSeeTheShooter)
{
    Soldier& shooter = AddSoldier(QFVector3(200, 300, 0), 0, KTSoldierAttitude::Aggressive, 4);
    InHand(shooter, gun);
    Pc& enemy = AddPc(QFVector3(450, 300, 0), 1);
    // Each row that is not alarmed fails for one reason. From the shooter at (200, 300) the far
    // friend is about 316 away, just over 300, while the fighting friend at 150 and the soldier of
    // the other side at about 124 are well within it.
    struct Case {
        const char* name;
        QFVector3 at;
        int32_t side, direction, state;
        bool alarmed;
    } cases[] = {
        {"a friend facing the shooter", {320, 330, 0}, 0, 12, KTAIState::Default, true},
        {"a friend beyond the sight's 300", {510, 360, 0}, 0, 12, KTAIState::Default, false},
        {"a friend already fighting", {320, 390, 0}, 0, 12, KTAIState::Attacking, false},
        {"a soldier of the other side", {320, 270, 0}, 1, 12, KTAIState::Default, false},
    };
    std::vector<Soldier*> others;
    for (const Case& c : cases) {
        // Direction 12 looks towards smaller x, back at the shooter, just as the shooter's 4 looks
        // towards larger x. With another direction the first row could fail for want of sight.
        Soldier& other = AddSoldier(c.at, c.side, KTSoldierAttitude::Passive, c.direction);
        other.Mind().state = c.state;
        others.push_back(&other);
    }
    shooter.Mind().Shoot(enemy.Id());
    for (size_t i = 0; i < std::size(cases); ++i) {
        const std::vector<KTStimulus>& got = others[i]->Mind().received;
        // Looks for this one event instead of expecting an empty list, so other stimuli that reach
        // the soldier do not disturb the result.
        const auto alarm = std::find_if(got.begin(), got.end(), [](const KTStimulus& s) {
            return s.event == KTAIEvent::SeesFriendInTrouble;
        });
        EXPECT_EQ(alarm != got.end(), cases[i].alarmed) << cases[i].name;
        if (alarm != got.end()) {
            EXPECT_EQ(alarm->element7, shooter.Id());
            // The alarm names the shooter as the element, but its position is the enemy's: x 450,
            // not the shooter's 200.
            EXPECT_EQ(alarm->position7.x, 450.0f);
        }
    }
}

TEST_F(FightTest, AFriendShootingSendsTheSoldierToCoverWhichItLeavesOnceItNoLongerProtects)
{
    Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), 0, KTSoldierAttitude::Aggressive, 4);
    InHand(soldier, gun);
    Pc& enemy = AddPc(QFVector3(450, 300, 0), 1);
    Sees(soldier, enemy);
    Soldier& mate = AddSoldier(QFVector3(260, 360, 0), 0, KTSoldierAttitude::Aggressive, 4);
    // A level-wide list that owns its points, so the reference to the cover stays good until the
    // destructor clears the list, even if the vector grows.
    auto& covers = KTLevelAI::CoverPoints();
    covers.push_back(std::make_unique<KTCoverPoint>());
    KTCoverPoint& cover = *covers.back();
    cover.x = 180;
    cover.y = 380;
    cover.sector = world.level.Area();
    // Only the ground sees out of a protecting cover: its eye lies under the floor.
    cover.eyePoint = QFVector3(180, 330, -50);
    cover.groundPoint = QFVector3(180, 385, 5);
    RecordingMalignity& mind = soldier.Mind();
    mind.targetElement = enemy.Id();

    // Without a friend shooting the soldier stands and shoots.
    mind.DecideAttack();
    EXPECT_EQ(mind.substate, AttackingShooting);
    mate.Mind().state = KTAIState::Attacking;
    // State and substate are both written directly. A mate in the pause between shots counts as
    // shooting, and this is all that changes between the two decisions, so the cover is chosen
    // because of it.
    mate.Mind().substate = AttackingShootingPause;
    mind.DecideAttack();
    EXPECT_EQ(mind.substate, AttackingRunningToCover);
    EXPECT_EQ(mind.coverPoint, &cover);
    // The cover is claimed when the run starts, not on arrival, and the claim has two sides that
    // must agree: the mind's coverPoint and the point's occupied count.
    EXPECT_EQ(cover.occupied, 1);
    EXPECT_EQ(mind.moveGoal.x, 180.0f);
    // The event does not move the soldier. It has to be put on the cover first, or the arrival
    // would be handled at the old position.
    MoveTo(soldier, QFVector3(180, 380, 0));
    mind.HandleProgressEvent(Event(KTAIEvent::ReachPoint));
    EXPECT_EQ(mind.substate, AttackingCovering);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::Crouch));
    // Seen from where the enemy now stands the cover protects no longer.
    cover.eyePoint = QFVector3(180, 430, 50);
    mind.HandleProgressEvent(Event(KTAIEvent::Done));
    EXPECT_EQ(mind.substate, AttackingLeavingCover);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::StandUp));
    // Leaving gives up both sides of the claim together. An occupied count left at 1 would keep
    // the point taken with nobody on it.
    EXPECT_EQ(mind.coverPoint, nullptr);
    EXPECT_EQ(cover.occupied, 0);
}

TEST_F(FightTest, AClubTargetFarOffKeepsAGuardWaitingAndIsChargedByOthers)
{
    // The distances bracket the limits. A guard waits at 80 but charges at 60, other attitudes
    // charge at 80 too, and at 25 the enemy is within reach. The timer of -1 there means that no
    // timer was started, as the strike itself is what the soldier waits for.
    struct Case {
        uint32_t attitude;
        float distance;
        int32_t substate, timer;
    } cases[] = {
        {KTSoldierAttitude::Guard, 80, AttackingGuardWaitingClub, 20},
        {KTSoldierAttitude::Aggressive, 80, AttackingChargingClub, 10},
        {KTSoldierAttitude::Vengeful, 80, AttackingChargingClub, 10},
        {KTSoldierAttitude::Guard, 60, AttackingChargingClub, 10},
        {KTSoldierAttitude::Guard, 25, AttackingHittingClub, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attitude << " " << c.distance);
        Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), 0, c.attitude, 4);
        InHand(soldier, club, 1);
        Pc& enemy = AddPc(QFVector3(200 + c.distance, 300, 0), 1);
        RecordingMalignity& mind = soldier.Mind();
        mind.ClubAttack(enemy.Id());
        EXPECT_EQ(mind.substate, c.substate);
        EXPECT_EQ(mind.LastTimer(), c.timer);
        if (c.substate == AttackingHittingClub) {
            EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::Strike));
            EXPECT_EQ(KTElementActorHuman::PartnerOf(LastElement()), enemy.Id());
        }
        soldier.SetInWorld(false);
        // The enemy stands at another distance in each case, so it is taken out along with the
        // soldier; otherwise the next case would have two targets.
        enemy.SetInWorld(false);
    }
}

TEST_F(FightTest, AGrenadeCalledOutReachesEveryStateAndIsShelteredFromOrThrownBack)
{
    QFSeedRandom(3);
    KTElementObject& live = AddObject(grenade, QFVector3(260, 300, 0));
    live.fuseCounter = 10;  // too short to take up
    std::set<int32_t> waits;
    const std::pair<int32_t, int32_t> states[] = {{KTAIState::Default, DefaultOnPost},
                                                  {KTAIState::Seeking, SeekingSeekPoint},
                                                  {KTAIState::Attacking, AttackingShooting},
                                                  {KTAIState::Fleeing, FleeingRunToHide},
                                                  {KTAIState::Menacing, MenacingArrestedEnemy}};
    // Six rounds over five states give 30 random waits. That is enough to see them spread, with
    // more than three different values, while the sorted set gives the shortest and longest for
    // the range 0 to 19.
    for (int round = 0; round < 6; ++round)
        for (auto [state, substate] : states) {
            Soldier& soldier = AddSoldier(QFVector3(200, 300, 0));
            RecordingMalignity& mind = soldier.Mind();
            mind.state = state;
            mind.substate = substate;
            KTStimulus call = Event(KTAIEvent::CallGrenade);
            call.element5 = live.Id();
            // The earlier state has no say: even a fleeing or menacing soldier drops what it does,
            // remembers the grenade in auxElement and starts the reaction time.
            mind.HandlePerceptionEvent(call);
            EXPECT_EQ(mind.substate, AttackingGrenadeAlertReactionTime);
            EXPECT_EQ(mind.auxElement, live.Id());
            waits.insert(mind.LastTimer());
            soldier.SetInWorld(false);
        }
    EXPECT_GE(*waits.begin(), 0);
    EXPECT_LE(*waits.rbegin(), 19);
    EXPECT_GT(waits.size(), 3u);

    // An explosion heard on the way to the shelter: cover at once, for 30 ticks.
    KTStimulus blast = Event(KTAIEvent::Hear);
    blast.noise.kind = KTStimulusKind::Explosion;
    for (int32_t substate : {AttackingGrenadeAlertReactionTime, AttackingGrenadeAlertRunning}) {
        Soldier& soldier = AddSoldier(QFVector3(200, 400, 0));
        RecordingMalignity& mind = soldier.Mind();
        mind.SetState(KTAIState::Attacking, substate);
        const uint32_t sent = Sent();
        mind.HandlePerceptionEvent(blast);
        EXPECT_EQ(mind.substate, AttackingGrenadeAlertCovering);
        EXPECT_EQ(mind.LastTimer(), 30);
        ASSERT_EQ(Sent(), sent + 1);
        EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::Crouch));
        // Another one while covering only lengthens the wait.
        mind.LaunchTimer(1);
        mind.HandlePerceptionEvent(blast);
        EXPECT_EQ(Sent(), sent + 1);
        EXPECT_EQ(mind.LastTimer(), 30);
        soldier.SetInWorld(false);
    }

    // Taken up, the grenade goes back to the floor beside its thrower, the soldier turned to it.
    Soldier& catcher = AddSoldier(QFVector3(200, 500, 0), 0, KTSoldierAttitude::Aggressive, 12);
    KTElementObject& caught = Carry(catcher, grenade);
    // The throw-back aims at where the grenade was thrown from, so this position must be set
    // before the taking is done. From (200, 500) it lies towards larger x, hence the turn from
    // direction 12 to 4.
    caught.throwStart = KTMapPosition(500, 500, 0, world.level.Area());
    RecordingMalignity& mind = catcher.Mind();
    mind.auxElement = caught.Id();
    mind.SetState(KTAIState::Attacking, AttackingGrenadeAlertTaking);
    mind.HandleProgressEvent(Event(KTAIEvent::Done));
    EXPECT_EQ(mind.substate, AttackingGrenadeAlertThrowing);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::Throw));
    EXPECT_EQ(LastGeneric().FindField(KTCommandField::Item), caught.Id());
    // No actor is targeted: the aim is given by the target location alone.
    EXPECT_EQ(LastGeneric().FindField(KTCommandField::ThrowTarget), 0);
    const QFVector3 aim = LastGeneric().GetField<QFVector3>(KTCommandField::TargetLocation);
    EXPECT_FLOAT_EQ(aim.x, 500.0f);
    EXPECT_FLOAT_EQ(aim.y, 500.0f);
    EXPECT_EQ(catcher.Placement().direction, 4);
}

TEST_F(FightTest, AnEnemyLostFromViewIsWatchedSearchedForOrDecidedOn)
{
    struct Case {
        const char* name;
        uint32_t attitude;
        float distance;
        int32_t substate;
        int32_t state;
        bool remark, searched;
    } cases[] = {
        {"near: watched", KTSoldierAttitude::Aggressive, 40, AttackingShootingPause, KTAIState::Wondering,
         false, false},
        {"far, a chaser: searched", KTSoldierAttitude::Aggressive, 200, AttackingShootingPause,
         KTAIState::Attacking, true, true},
        {"far, a guard: a new decision", KTSoldierAttitude::Guard, 200, AttackingShootingPause,
         KTAIState::Default, false, false},
        {"under cover: kept", KTSoldierAttitude::Aggressive, 40, AttackingCovering, KTAIState::Attacking,
         false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Soldier& soldier = AddSoldier(QFVector3(200, 300, 0), 0, c.attitude, 4);
        // The direction 7 differs from the soldier's 4, so that the 7 found in the search below
        // must come from the enemy.
        Pc& enemy = AddPc(QFVector3(200 + c.distance, 300, 0), 1, 7);
        RecordingMalignity& mind = soldier.Mind();
        mind.targetElement = enemy.Id();
        mind.SetState(KTAIState::Attacking, c.substate);
        mind.HandleSetbackEvent(Event(KTAIEvent::OutOfView, enemy.Id()));
        EXPECT_EQ(mind.state, c.state);
        EXPECT_EQ(Said(mind, 10), c.remark);
        // A soldier under cover ignores the loss entirely: the enemy is neither marked as lost nor
        // remembered, and the last lost enemy stays at -1.
        const bool kept = c.substate == AttackingCovering;
        EXPECT_EQ(mind.enemyLost, kept ? 0 : 1);
        EXPECT_EQ(mind.lastLostEnemy, kept ? -1 : enemy.Id());
        if (c.state == KTAIState::Wondering) {
            EXPECT_EQ(mind.substate, WonderingWatching);
            EXPECT_EQ(mind.LastTimer(), 50);
        }
        if (c.searched) {
            // The values are the centre's x and y, the radius, the flags and the direction. For
            // the enemy 200 away this is a search round (400, 300) within 300, and 258 is 256 + 2,
            // so bit 1 is set.
            EXPECT_EQ(mind.searches, (std::vector<std::vector<float>>{{200 + c.distance, 300, 300, 258, 7}}));
        } else {
            EXPECT_TRUE(mind.searches.empty());
        }
        EXPECT_EQ(mind.decided.size(), c.attitude == KTSoldierAttitude::Guard ? 1u : 0u);
        soldier.SetInWorld(false);
        enemy.SetInWorld(false);
    }
}

TEST_F(FightTest, TwoSoldiersLosingOneEnemyOnACorniceRunToItsOppositeEnds)
{
    // The cornice joins the soldiers' area at two ends.
    KTSectorMotionArea cornice;
    cornice.hasLooseCornerLines = 1;
    KTSectorLink west, east;
    // The links run in opposite senses: west has its cornice end in endB, east in endA. The goal
    // must therefore be the end outside the cornice, whichever side of the link holds it.
    west.endA = KTMapPosition(300, 100, 0, world.level.Area());
    west.endB = KTMapPosition(300, 80, 0, &cornice);
    east.endA = KTMapPosition(700, 80, 0, &cornice);
    east.endB = KTMapPosition(700, 100, 0, world.level.Area());
    cornice.AddLink(&west, true);
    cornice.AddLink(&east, false);
    Pc& enemy = AddPc(QFVector3(500, 80, 0), 1);
    enemy.Placement().sector = &cornice;

    const struct {
        float x;
        int32_t substate;
    } expected[] = {{300, SeekingRunningToNearEndOfCornice}, {700, SeekingRunningToFarEndOfCornice}};
    for (size_t i = 0; i < std::size(expected); ++i) {
        // Both soldiers start at x 250, far nearer the west end: about 206 and 226 away, against
        // more than 490 to the east end. The second one's run to 700 thus comes from the shared
        // flag and not from distance.
        RecordingMalignity& mind = AddSoldier(QFVector3(250, 300 + 20.0f * i, 0), 0, 2, 0).Mind();
        mind.targetElement = enemy.Id();
        mind.SetState(KTAIState::Attacking, AttackingShootingPause);
        mind.HandleSetbackEvent(Event(KTAIEvent::OutOfView, enemy.Id()));
        EXPECT_EQ(mind.state, KTAIState::Seeking) << i;
        EXPECT_EQ(mind.substate, expected[i].substate) << i;
        EXPECT_EQ(mind.moveGoal.x, expected[i].x) << i;
        // The y of 100 is the link's end in the soldiers' own area; the end on the cornice lies at
        // 80.
        EXPECT_EQ(mind.moveGoal.y, 100.0f) << i;
        EXPECT_EQ(mind.lookPoint.x, 500.0f) << i;
        // The flag alternates: the first soldier takes the near end and sets it to 1, the second
        // finds it set, takes the far end and puts it back to 0. A third would start over at the
        // near end.
        EXPECT_EQ(KTArtificialIntelligenceBase::soldierFlag, i == 0 ? 1 : 0) << i;
    }
    // The cornice is a local and is gone before the fixture's world. Without this the enemy would
    // keep a pointer to a destroyed sector.
    enemy.Placement().sector = world.level.Area();
}

TEST_F(FightTest, AMenacedEnemyThatLowersItsHandsIsShotAt)
{
    Soldier& cop = AddSoldier(QFVector3(200, 300, 0), 1, KTSoldierAttitude::Aggressive, 4);
    KTElementObject& revolver = InHand(cop, gun);
    Pc& enemy = AddPc(QFVector3(350, 300, 0), 0);
    Sees(cop, enemy);
    RecordingMalignity& mind = cop.Mind();
    mind.InitHostility();
    mind.targetElement = enemy.Id();
    World().arrestFlag = 1;
    const uint32_t sent = Sent();
    mind.DecideAttack();
    EXPECT_EQ(mind.state, KTAIState::Menacing);
    EXPECT_EQ(mind.substate, MenacingArrestingEnemy);
    EXPECT_EQ(mind.LastTimer(), 40);
    EXPECT_TRUE(Said(mind, 8));
    ASSERT_EQ(Sent(), sent + 2);
    // The count taken before the decision is the index of the first new sequence. That one is the
    // cop raising its weapon; the last one is the enemy's raising of hands, sent by the cop's mind
    // but carried out by the enemy.
    KTSequenceElement& aim = world.manager.SequenceAt(sent).ElementAt(0);
    EXPECT_EQ(aim.type, static_cast<int32_t>(ActorCommand::RaiseWeapon));
    EXPECT_EQ(static_cast<KTSequenceElementGeneric&>(aim).FindField(KTCommandField::Object), revolver.Id());
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::RaiseHands));
    EXPECT_EQ(LastElement().ActorId(), enemy.Id());
    World().arrestFlag = 0;

    mind.HandleProgressEvent(Event(KTAIEvent::Timer));
    EXPECT_EQ(mind.substate, MenacingArrestedEnemy);
    EXPECT_EQ(mind.LastTimer(), 10);
    // Stance 6 stands for the raised hands here. While it lasts each timer leaves the soldier in
    // the same substate; the change to 0 is noticed at the next timer and not at once.
    enemy.stance = 6;
    mind.HandleProgressEvent(Event(KTAIEvent::Timer));
    EXPECT_EQ(mind.substate, MenacingArrestedEnemy);
    EXPECT_FALSE(Said(mind, 9));
    enemy.stance = 0;
    mind.HandleProgressEvent(Event(KTAIEvent::Timer));
    EXPECT_TRUE(Said(mind, 9));
    // Hostility 2 is what keeps the cop from menacing again: the weapon table gives shooting at 2
    // and menacing at 1, and the choice at the end confirms it.
    EXPECT_EQ(mind.GetHostility(enemy.Id()), 2);
    EXPECT_EQ(mind.substate, AttackingShooting);
    int32_t object = -1;
    EXPECT_EQ(mind.ChooseWeapon(object), KTWeaponMode::Shoot);
}

TEST_F(FightTest, ASoldierWithoutWeaponsRunsForOneAndFleesWhenNothingIsLeftThere)
{
    auto& spots = KTLevelAI::WaypointSpots();
    spots.push_back(std::make_unique<KTWaypointSpot>());
    KTWaypointSpot& spot = *spots.back();
    spot.x = 700;
    spot.y = 600;
    spot.sector = world.level.Area();
    // Out of the soldier's sight, so that it cannot go for the gun at once.
    KTElementObject& lying = AddObject(gun, QFVector3(710, 600, 0));
    Soldier& soldier = AddSoldier(QFVector3(100, 100, 0), 0, KTSoldierAttitude::Aggressive);
    Pc& enemy = AddPc(QFVector3(200, 100, 0), 1);
    Sees(soldier, enemy);
    RecordingMalignity& mind = soldier.Mind();
    mind.wishList = {
        {static_cast<int32_t>(KTObjectType::Gun), static_cast<int32_t>(KTObjectSubtype::Revolver)}};
    mind.hidePoint = KTMapPosition(50, 400, 0, world.level.Area());
    mind.targetElement = enemy.Id();
    mind.DecideAttack();
    EXPECT_EQ(mind.substate, FleeingRunToGetNewWeapons);
    // The run goes to the waypoint spot at 700 and not to the gun itself at 710, while the look
    // point is the enemy at x 200.
    EXPECT_EQ(mind.moveGoal.x, 700.0f);
    EXPECT_EQ(mind.lookPoint.x, 200.0f);
    EXPECT_EQ(mind.engaged, 0);
    // Someone took it in the meantime.
    lying.SetInWorld(false);
    MoveTo(soldier, QFVector3(700, 600, 0));
    mind.HandleProgressEvent(Event(KTAIEvent::ReachPoint));
    EXPECT_EQ(mind.state, KTAIState::Fleeing);
    EXPECT_EQ(mind.substate, FleeingRunToHide);
    // The fallback is the hide point set above. It has to be a real position, as (0, 0) counts as
    // none.
    EXPECT_EQ(mind.moveGoal.x, 50.0f);
}

}  // namespace
}  // namespace aitest
