// The soldiers' fight: the decision at the end of a reaction time, the attack's step that every
// attack substate comes back to, the weapon chosen, bursts, clubs, cover and better positions,
// the alarm to friends; the attack substates' events, the grenade alarm and the throw-back, the
// enemy lost from view with the interception on a cornice; menacing, fleeing and surrender.

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTCoverPoint.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTWaypointSpot.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTPerception.h"

namespace {
using namespace KTAISubstate;
namespace Mode = KTWeaponMode;
namespace Decision = KTSoldierDecision;

// What GetHeldWeaponClass answers for a gun in hand.
constexpr int32_t kShowsGun = 2;
// The remarks of the fight.
constexpr int32_t kRemarkOpenFire = 1, kRemarkHandsUp = 8, kRemarkHandsDown = 9, kRemarkLost = 10;
// The timers of the fight's substates.
constexpr uint32_t kWaitTicks = 20, kPauseTicks = 10, kRiseTicks = 50, kCorniceTicks = 50;
constexpr uint32_t kMenaceTicks = 40, kArrestTicks = 10, kChargeTicks = 10, kHitPauseTicks = 20;
constexpr uint32_t kImpossibleTicks = 5, kAlertTicks = 10, kLookingTicks = 10;
constexpr uint32_t kShelterTicks = 300, kLeaveShelterTicks = 100, kBlastTicks = 30;
constexpr uint32_t kLostWatchTicks = 50;
// The reaction time after the decision: quick near the enemy, never while it plays this
// animation.
constexpr uint32_t kQuickDecisionTicks = 1, kDecisionTicks = 10;
// The test against this is strict and uses a weighted distance: 29 gives the 1 tick delay, while
// 30 gives the full 10.
constexpr float kQuickDecisionReach = 30.0f;
// Checked before the distance, so an enemy in this animation gets the 10 tick delay even at close
// range.
constexpr uint32_t kEnemyAnimationSlow = 23;
// Approaches: along a cornice, and to a share of the gun's range (or this without a gun).
constexpr float kCorniceApproach = 60.0f, kRangeShare = 0.7f, kUnarmedApproach = 200.0f;
constexpr uint16_t kApproachFlags = 1;
// The club: hit within 30, a guard waits beyond 70, the charge stops at 20.
constexpr float kClubHit2 = 900.0f, kGuardWait2 = 4900.0f, kChargeNear = 20.0f;
// The bursts: sub-kinds firing one shot, and the machine gun's 5 to 7.
constexpr int32_t kBurstBase = 5, kBurstSpread = 3;
// A lost enemy within this weighted distance is only watched.
constexpr float kLostNear = 50.0f;
// The search after a lost enemy, after an alarm, and the far end's move flags.
constexpr float kLostRadius = 300.0f, kAlertRadius = 600.0f;
constexpr uint32_t kLostSearchFlags = 258, kAlertSearchFlags = 0;
constexpr uint16_t kFarEndFlags = 0x4001;
// Start value for a minimum over squared distances, so it must stay above any square that can
// occur on a map. Finding it unchanged after the loop means that no end was measured.
constexpr float kNoNearest = 4294967296.0f;
// The panic with no grenade shelter.
constexpr uint8_t kGrenadePanic = 8;
constexpr int32_t kGrenadePanicAlert = 2;
// The player characters' side that waits after a weapon is raised.
constexpr int32_t kSlowPcSide = 1;
// The enemy keeps its hands up: its action state, or its current action.
constexpr int32_t kHandsUpState = 6;
constexpr int32_t kHandsUpAction = static_cast<int32_t>(ActorCommand::RaiseHands);

KTEngine* World() { return KTEngine::Current(); }
KTElementActorHuman* Human(int32_t id) { return KTElementActorHuman::FindHuman(id); }
// The cast turns an id that belongs to another kind of element into null, the same answer as for
// an unknown id or a missing engine, so callers need one null test.
KTElementActorNPC* Npc(int32_t id)
{
    KTEngine* world = World();
    return world ? dynamic_cast<KTElementActorNPC*>(world->FindById(id)) : nullptr;
}
// Null answers false, so the result of Human(id) can be passed straight in without a check of its
// own.
bool IsCivilian(const KTElementActorHuman* human)
{
    return human && KTElementKind::IsCivilian(human->Kind());
}
bool IsPc(const KTElementActorHuman* human)
{
    return human && KTElementKind::IsPlayerCharacter(human->Kind());
}
int32_t Type(KTObjectType type) { return static_cast<int32_t>(type); }

// One element of a sequence of its own for the actor.
void RunCommand(std::unique_ptr<KTSequenceElement> command)
{
    // The sequence takes ownership of the command. With no manager the command is simply destroyed
    // when this function ends, and nothing is started.
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        manager->CreateSequence(std::move(command));
}
std::unique_ptr<KTSequenceElementGeneric> Command(ActorCommand code, int32_t actor)
{
    return std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(code), actor);
}
void RunPlain(ActorCommand code, int32_t actor)
{
    RunCommand(std::make_unique<KTSequenceElement>(1, static_cast<int32_t>(code), actor));
}
void RunWithObject(ActorCommand code, int32_t actor, int32_t field, int32_t object)
{
    auto command = Command(code, actor);
    command->AddField(field, object);
    RunCommand(std::move(command));
}
}  // namespace

// ---- The decision ----

void KTArtificialMalignity::ComputeDecision()
{
    // Turns attitude, the weapon the enemy shows and the soldier's own sector into a decision, but
    // starts no movement or attack. Besides the stored decision it changes just the alert level
    // and the engaged mark; ApplyDecision acts on the result when the reaction timer fires. For
    // example, an Alarmist runs for help from an enemy without a gun; facing a gun he approaches
    // if his own sector has the corner flag, and otherwise raises his hands.
    const KTElementActorHuman* enemy = Human(targetElement);
    const int32_t shown = enemy ? enemy->GetHeldWeaponClass(*owner) : 0;
    const bool gun = shown == kShowsGun;
    const bool cornice = HasCornerFlag(owner->Placement().sector);
    // An attitude not listed below keeps None. ApplyDecision takes None as a request to compute
    // again, and does nothing if the answer is still None.
    int32_t chosen = Decision::None;
    switch (Attitude()) {
        case KTSoldierAttitude::Passive:
            // An attacked comrade outweighs the gun: the soldier then attacks even an enemy who is
            // holding him at gunpoint.
            chosen = comradeAttacked ? Decision::Attack : gun ? Decision::HandsUp : Decision::Ignore;
            break;
        case KTSoldierAttitude::Guard:
        case KTSoldierAttitude::Aggressive:
            // The order of the tests matters. The cornice comes first, whatever the enemy holds;
            // then a visible gun makes a soldier with empty hands give up. Holding any object at
            // all, not necessarily a gun, is enough to choose the attack instead.
            chosen = cornice                          ? Decision::ApproachCornice
                     : gun && owner->heldObjectId < 0 ? Decision::HandsUp
                                                      : Decision::Attack;
            break;
        case KTSoldierAttitude::Alarmist:
            chosen = !gun ? Decision::RunForHelp : cornice ? Decision::ApproachCornice : Decision::HandsUp;
            break;
        case KTSoldierAttitude::Coward:
            chosen = !gun ? Decision::Flee : cornice ? Decision::ApproachCornice : Decision::HandsUp;
            break;
        case KTSoldierAttitude::Vengeful:
            if (comradeAttacked || GetHostility(targetElement) != 0)
                chosen = cornice ? Decision::ApproachCornice : Decision::Attack;
            else
                chosen = Decision::Ignore;
            break;
        default:
            break;
    }
    if (chosen == Decision::Attack && (owner->FindInventoryObject(Type(KTObjectType::Gun), 0, 0) >= 0 ||
                                       owner->FindInventoryObject(Type(KTObjectType::Club), 0, 0) >= 0))
        engaged = 1;
    // Attack sets level 2, and the cornice approach and the run for help set 1. HandsUp, Ignore
    // and Flee set 0, while None leaves the level as it was.
    switch (chosen) {
        case Decision::Attack:
            SetAlertLevel(2, 0);
            break;
        case Decision::ApproachCornice:
        case Decision::RunForHelp:
            SetAlertLevel(1, 0);
            break;
        case Decision::None:
            break;
        default:
            SetAlertLevel(0, 0);
            break;
    }
    decision = chosen;
}

// Carries out the stored decision, computing it first if there is none. It runs when the timer of
// AttackingReactionTime fires, so the choice may rest on what the enemy held a few ticks earlier;
// the positions and targets used below are read afresh.
void KTArtificialMalignity::ApplyDecision()
{
    if (decision == Decision::None) ComputeDecision();
    switch (decision) {
        case Decision::ApproachCornice:
            engaged = 0;
            SetState(KTAIState::Attacking, AttackingApproachingCornice);
            GoNear(GetElementMapPosition(targetElement), kCorniceApproach, 0);
            break;
        case Decision::RunForHelp:
            engaged = 0;
            // Must be set before the run starts: once the alarm has been given, the
            // FleeingAlerting substate searches around lookPoint.
            lookPoint = GetElementMapPosition(targetElement);
            if (RunForHelp(lookPoint)) {
                SignalFriendsInTrouble(targetElement, false);
                break;
            }
            // RunForHelp returned false, so the soldier fights instead. The stored decision is
            // changed as well, so that it agrees with what he does.
            decision = Decision::Attack;
            [[fallthrough]];
        case Decision::Attack:
            engaged = 1;
            SignalFriendsInTrouble(targetElement, false);
            DecideAttack();
            break;
        case Decision::HandsUp:
            engaged = 0;
            SignalFriendsInTrouble(targetElement, false);
            ReactToThreat();
            break;
        case Decision::Ignore:
            ResumeDuty(0);
            break;
        case Decision::Flee:
            engaged = 0;
            FleeToHidePoint();
            break;
        default:
            break;
    }
}

// The entry value is ignored: whichever caller asks, the same attack step runs.
void KTArtificialMalignity::Decide(int32_t /*entry*/) { DecideAttack(); }

// Takes one step of the fight from the current situation: refresh who is in sight, settle the
// target, try a grenade, choose a weapon, then choose a position, and start one action. The
// action's substate waits for its event in HandleFightProgress, which calls back here. Several
// early returns hand the step to another method, so code added lower down does not run for every
// call.
void KTArtificialMalignity::DecideAttack()
{
    CollectVisibleFriends();
    CollectVisibleEnemies();
    KTElementActorHuman* target = Human(targetElement);
    // A civilian target in view is attacked directly through AttackWith, which skips the grenade
    // and the search for positions. If he can no longer be attacked and no enemy is visible, the
    // soldier looks around; with enemies in sight the step goes on and picks one of them.
    if (IsCivilian(target)) {
        engaged = 1;
        if (!target->IsOutOfAction() && owner->CanSeeElement(*target)) {
            AttackWith(targetElement);
            return;
        }
        if (enemiesInSight.empty()) {
            SetState(KTAIState::Wondering, WonderingLooking1);
            LaunchTimer(kLookingTicks);
            return;
        }
    } else if (AttackNearestVisible()) {
        return;
    }
    const KTEngine* world = World();
    // Being seen raises the hostility of a player character with 1. ChooseWeapon stops menacing at
    // a hostility of 2, which is the value passed when an arrested enemy lowers his hands.
    for (int32_t id : enemiesInSight) {
        const KTWorldElement* enemy = world ? world->FindById(id) : nullptr;
        if (enemy && KTElementKind::IsPlayerCharacter(enemy->Kind())) RaiseHostility(id, 1);
    }
    targetElement = PickTarget(0);
    target = Human(targetElement);
    if (!target) {
        ResumeDuty(0);
        return;
    }
    engaged = 1;
    // The weapon is still on its way to the hand. Going on would reach ApplyWeaponChange, which
    // accepts the repeated draw without starting a command or a timer, so this timer provides the
    // next wake-up.
    if ((substate == AttackingRisingFirearm || substate == AttackingRisingClub) && owner->heldObjectId < 0) {
        LaunchTimer(kRiseTicks);
        return;
    }
    StopMoving();
    if (TryThrowGrenade()) return;

    int32_t object = -1;
    int32_t mode = ChooseWeapon(object);
    KTCoverPoint* cover = nullptr;
    KTMapPosition better;
    // Position matters just when the weapon is ready to shoot. Behind cover, a non-zero rating
    // against the target's aim point sends the soldier out. In the open he runs to cover only
    // while a friend in sight is shooting, and not straight after reaching a better position. If
    // those conditions fail, or no cover point is found, a better position is tried.
    if (mode == Mode::Shoot) {
        if (coverPoint) {
            QFVector3 aim;
            target->GetTargetPoint3D(aim);
            if (coverPoint->RateAgainst(aim, World()->Grid()) != 0) mode = Mode::LeaveCover;
        } else if (substate != AttackingRunningToBetterPositionTurn && IsFriendShooting() &&
                   (cover = FindCoverPoint()) != nullptr) {
            mode = Mode::RunToCover;
        } else if (FindBetterPosition(better)) {
            mode = Mode::BetterPosition;
        }
    }
    // Drawing, loading and clubbing are completed by this call, so the switch below needs no cases
    // for them.
    if (ApplyWeaponChange(mode, object, targetElement)) return;
    switch (mode) {
        case Mode::Shoot:
            // There are three outcomes. With a clear shot the burst starts; if the target can be
            // aimed at but the shot is not clear, the soldier waits 20 ticks and decides again; if
            // he cannot aim, he walks closer.
            if (owner->CanAimAtElement(*target)) {
                if (HasClearShot(targetElement)) {
                    Shoot(targetElement);
                    break;
                }
            } else {
                const KTObjectProfile* held = owner->HeldProfile();
                // Stopping at 70 percent leaves a margin in which the target may step back and
                // still be within range. A range of 255 gives 178.5, cut to 178.
                const float reach = held ? held->range * kRangeShare : kUnarmedApproach;
                SetState(KTAIState::Attacking, AttackingApproaching);
                GoNear(GetElementMapPosition(targetElement), std::trunc(reach), kApproachFlags);
                // With pendingReached set there is no walk to wait for. The flag is consumed here
                // and the soldier falls through to the 20 tick wait, which keeps him from
                // repeating the same approach at once.
                if (!pendingReached) break;
                pendingReached = 0;
            }
            SetState(KTAIState::Attacking, AttackingWaitingFriendInLineOfFire);
            TurnTowardsElement(targetElement, false);
            LaunchTimer(kWaitTicks);
            break;
        // Raises the weapon instead of firing. After 40 ticks MenacingArrestingEnemy hands over to
        // MenacingArrestedEnemy, which checks at intervals whether the hands stay up.
        case Mode::Menace: {
            FaceInstantly(targetElement, false);
            RunWithObject(ActorCommand::RaiseWeapon, owner->Id(), KTCommandField::Object,
                          owner->heldObjectId);
            const KTEngine* engine = World();
            // This command goes to the target and not to this soldier: with the engine's arrest
            // flag set, a player character raises his hands without further input.
            if (IsPc(target) && engine && engine->arrestFlag)
                RunPlain(ActorCommand::RaiseHands, targetElement);
            PlayRemark(kRemarkHandsUp, 0, -1);
            SetState(KTAIState::Menacing, MenacingArrestingEnemy);
            LaunchTimer(kMenaceTicks);
            break;
        }
        // Tries first to fetch a wanted object directly, then to run to a place where one can be
        // found, and flees when both fail. On arrival at such a place FleeingRunToGetNewWeapons
        // tries to take the object again.
        case Mode::NoWeapon: {
            if (GoTakeWantedObject()) break;
            engaged = 0;
            if (KTWaypointSpot* place = FindPlaceOfWantedObject()) {
                SetState(KTAIState::Fleeing, FleeingRunToGetNewWeapons);
                GoTo(*place, KTMoveFlag::Run, 1.0f);
                // Without a target the soldier's own position is used, so that lookPoint still
                // holds a usable place.
                lookPoint = GetElementMapPosition(targetElement >= 0 ? targetElement : owner->Id());
            } else {
                FleeToHidePoint();
            }
            break;
        }
        case Mode::RunToCover:
            // The cover point is set before the run. Once the soldier has arrived and crouched,
            // DecideAttack finds it and rates it, and Shoot uses it to select the substates for
            // firing from cover.
            SetCoverPoint(cover);
            SetState(KTAIState::Attacking, AttackingRunningToCover);
            GoTo(*cover, KTMoveFlag::Run, 1.0f);
            break;
        case Mode::LeaveCover:
            // Cleared before standing up, so that the DecideAttack following the Done event treats
            // the soldier as being in the open.
            SetCoverPoint(nullptr);
            SetState(KTAIState::Attacking, AttackingLeavingCover);
            RunPlain(ActorCommand::StandUp, owner->Id());
            break;
        case Mode::BetterPosition:
            SetState(KTAIState::Attacking, AttackingRunningToBetterPosition);
            GoTo(better, KTMoveFlag::Run, 1.0f);
            break;
        default:
            break;
    }
}

// Performs the modes that need a weapon in hand or a reload. True means the step is finished and
// the caller must return; false leaves the mode to the caller. The object is the inventory id that
// ChooseWeapon found.
bool KTArtificialMalignity::ApplyWeaponChange(int32_t mode, int32_t object, int32_t element)
{
    switch (mode) {
        case Mode::DrawGun:
            // The draw is already running, so a second TakeInHand must not be started. True still
            // tells the caller that the step is handled.
            if (substate == AttackingRisingFirearm) return true;
            RunWithObject(ActorCommand::TakeInHand, owner->Id(), KTCommandField::Object, object);
            SetState(KTAIState::Attacking, AttackingRisingFirearm);
            return true;
        case Mode::DrawClub:
            if (substate == AttackingRisingClub) return true;
            RunWithObject(ActorCommand::TakeInHand, owner->Id(), KTCommandField::Object, object);
            SetState(KTAIState::Attacking, AttackingRisingClub);
            return true;
        case Mode::Load: {
            auto command = Command(ActorCommand::Reload, owner->Id());
            command->AddField(KTCommandField::Object, object);
            command->AddField(KTCommandField::Ammunition, owner->heldObjectId);
            RunCommand(std::move(command));
            SetState(KTAIState::Attacking, AttackingLoading);
            return true;
        }
        case Mode::UseClub:
            ClubAttack(element);
            return true;
        default:
            return false;
    }
}

// Prefers a gun that can fire, then a club. A gun in hand with rounds is used at once; an empty
// one is reloaded if matching ammunition is carried, then exchanged for a loaded gun, then for a
// club. The object is filled for Load, DrawGun and DrawClub and is negative for the other modes.
// Since targetElement is read here, it must be set before the call.
int32_t KTArtificialMalignity::ChooseWeapon(int32_t& object)
{
    object = -1;
    const KTElement* held = owner->HeldObject();
    const KTObjectProfile* profile = owner->HeldProfile();
    const int32_t heldType = profile ? static_cast<int32_t>(profile->type) : 0;
    // Writes the caller's object even when the search fails, so after several attempts it holds
    // the result of the last one.
    const auto find = [&](KTObjectType type, int32_t subtype, uint32_t loaded) {
        object = owner->FindInventoryObject(Type(type), subtype, loaded);
        return object >= 0;
    };
    if (held && heldType == Type(KTObjectType::Gun)) {
        if (held->GetObjectCount() <= 0) {
            // The ammunition is looked up by the subtype of the gun in hand, so rounds for a
            // different gun do not count.
            if (find(KTObjectType::Ammo, static_cast<int32_t>(profile->subtype), 0)) return Mode::Load;
            if (find(KTObjectType::Gun, 0, 1)) return Mode::DrawGun;
            if (find(KTObjectType::Club, 0, 0)) return Mode::DrawClub;
            return Mode::NoWeapon;
        }
        // The hostility of the current target decides between menacing and firing. Once it is 2,
        // the same gun and the same soldier give Shoot.
        if (owner->HasCharacterType2() && GetHostility(targetElement) != 2) return Mode::Menace;
        return Mode::Shoot;
    }
    // A club gives way to a loaded gun as soon as the inventory has one, even in the middle of a
    // club fight, if DecideAttack runs again.
    if (held && heldType == Type(KTObjectType::Club))
        return find(KTObjectType::Gun, 0, 1) ? Mode::DrawGun : Mode::UseClub;
    if (find(KTObjectType::Gun, 0, 1)) return Mode::DrawGun;
    if (find(KTObjectType::Club, 0, 0)) return Mode::DrawClub;
    AddLogEntry(KTAILogKind::Custom, 0);
    return Mode::NoWeapon;
}

// A shorter form of DecideAttack for a target already chosen: it does not pick again, look for
// cover, try a grenade or check for friends in the line of fire. The target is stored before
// ChooseWeapon because that method reads its hostility.
void KTArtificialMalignity::AttackWith(int32_t element)
{
    targetElement = element;
    KTElementActorHuman* target = Human(element);
    int32_t object = -1;
    const int32_t mode = ChooseWeapon(object);
    if (ApplyWeaponChange(mode, object, element)) return;
    switch (mode) {
        case Mode::Shoot:
            if (target && owner->CanAimAtElement(*target)) {
                Shoot(element);
            } else {
                // The target cannot be aimed at from here. The soldier turns and waits 20 ticks,
                // and the timer leads to DecideAttack, which can move him closer.
                SetState(KTAIState::Attacking, AttackingWaitingFriendInLineOfFire);
                TurnTowardsElement(element, false);
                LaunchTimer(kWaitTicks);
            }
            break;
        default:
            break;
    }
}

// Gives the number of Fire commands in one burst, cut to the rounds loaded. If the machine gun
// draws 7, then 7 % 3 is 1 and the burst is 6 shots; with 4 rounds left it is 4. Other subtypes
// fire once. Zero rounds would give an empty burst, which ChooseWeapon prevents by choosing Shoot
// only above zero.
int32_t KTArtificialMalignity::BurstLength(int32_t subtype, int32_t loaded)
{
    int32_t shots = 1;
    switch (static_cast<KTObjectSubtype>(subtype)) {
        case KTObjectSubtype::Revolver:
            // The revolver draws a number it does not use, as the other guns' bursts draw theirs.
            static_cast<void>(QFRandom());
            break;
        case KTObjectSubtype::MachineGun:
            shots = kBurstBase + static_cast<int32_t>(QFRandom() % kBurstSpread);
            break;
        default:
            break;
    }
    if (shots >= loaded) shots = loaded;
    return shots;
}

// Starts one burst as a single sequence of Fire elements. The shooting substate waits for Done,
// pauses 10 ticks and returns to DecideAttack, so the target and the weapon are judged anew
// between bursts.
void KTArtificialMalignity::Shoot(int32_t element)
{
    const KTElement* held = owner->HeldObject();
    const KTObjectProfile* profile = owner->HeldProfile();
    if (!held || !profile) {
        DecideAttack();
        return;
    }
    targetElement = element;
    // Must come before SetState, which replaces the substate. The remark is thus spoken only when
    // firing follows directly on the reaction time, and not with later bursts.
    if (substate == AttackingReactionTime) PlayRemark(kRemarkOpenFire, 0, -1);
    SetState(KTAIState::Attacking, coverPoint ? AttackingShootingFromCover : AttackingShooting);
    // Friends are told again with each burst, this time those who can see the shooter. Firing at a
    // civilian calls nobody.
    if (!IsCivilian(Human(element))) SignalFriendsInTrouble(element, true);
    const int32_t shots = BurstLength(static_cast<int32_t>(profile->subtype), held->GetObjectCount());
    auto burst = std::make_unique<KTSequence>();
    for (int32_t order = 1; order <= shots; ++order) {
        // The elements are numbered from 1 upwards within the same sequence, so a burst of three
        // has the orders 1, 2 and 3.
        auto shot = std::make_unique<KTSequenceElementGeneric>(
            order, static_cast<int32_t>(ActorCommand::Fire), owner->Id());
        shot->AddField(KTCommandField::TargetElement, element);
        burst->AddElement(std::move(shot));
    }
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        manager->RegisterSequence(std::move(burst));
}

// Chooses between striking, charging and waiting by the squared distance to the target. At 25 the
// square is 625, so the soldier strikes. At 50 it is 2500 and he charges, a Guard included. At 80
// it is 6400: a Guard waits facing the target, while others charge. It is called again after a
// strike, an arrival or a wait, which keeps the club fight going.
void KTArtificialMalignity::ClubAttack(int32_t element)
{
    if (!owner->HeldObject()) {
        DecideAttack();
        return;
    }
    // A grenade that can be thrown takes precedence over the club, as it does over the gun in
    // DecideAttack.
    if (TryThrowGrenade()) return;
    targetElement = element;
    // Also serves as a record of where the target stood when the charge began;
    // AttackingChargingClub compares it with the current position.
    lookPoint = GetElementMapPosition(element);
    KTElementActorHuman* target = Human(element);
    if (!target || target->IsOutOfAction()) {
        Decide(0);
        return;
    }
    if (substate == AttackingReactionTime) PlayRemark(kRemarkOpenFire, 0, -1);
    const QFGeoVector2D apart = lookPoint - owner->MapPosition();
    const float d2 = apart.x * apart.x + apart.y * apart.y;
    if (d2 > kClubHit2) {
        if (Attitude() == KTSoldierAttitude::Guard && d2 > kGuardWait2) {
            TurnTowardsElement(element, false);
            SetState(KTAIState::Attacking, AttackingGuardWaitingClub);
            LaunchTimer(kWaitTicks);
            return;
        }
        SetState(KTAIState::Attacking, AttackingChargingClub);
        KTElementActorHuman::ExitPlacement exit;
        target->GetExitPlacement(exit);
        // Stopping at 20 lies within the striking distance of 30, so that arriving beside a target
        // who has stayed put leads to a blow and not to another charge.
        GoNear(KTMapPosition(exit.point.x, exit.point.y, exit.layer, exit.area), kChargeNear, kApproachFlags);
        // The timer runs alongside the walk. If it fires first, HandleFightProgress checks whether
        // the target has moved.
        LaunchTimer(kChargeTicks);
        return;
    }
    SetState(KTAIState::Attacking, AttackingHittingClub);
    RunCommand(std::make_unique<KTSequenceElementDerived>(1, static_cast<int32_t>(ActorCommand::Strike),
                                                          owner->Id(), element));
}

// ---- Friends ----

void KTArtificialMalignity::SignalFriendsInTrouble(int32_t target, bool bySight)
{
    // Delivers the call directly to the other soldiers' AI, so their reactions run before this
    // method returns. The stimulus names the caller as its element but carries the position of his
    // enemy, which is where the trouble is.
    KTEngine* world = World();
    if (!world || target < 0) return;
    KTStimulus call;
    call.event = KTAIEvent::SeesFriendInTrouble;
    call.sourceKind = KTStimulusSource::PositionElement;
    call.element7 = owner->Id();
    call.position7 = GetElementMapPosition(target);
    const int32_t side = owner->GetSide();
    // Taken as a copy, because a soldier's reaction runs inside the loop and could change the
    // engine's list while it is being walked.
    const std::vector<int32_t> soldiers = world->Soldiers();
    for (int32_t id : soldiers) {
        KTElementActorNPC* soldier = id == owner->Id() ? nullptr : Npc(id);
        if (!soldier || !soldier->IsOffGuard() || soldier->GetSide() != side) continue;
        // Both tests are made from the friend towards the caller: by sight he must see him,
        // otherwise CanHitElement must hold.
        if (bySight ? !soldier->CanSeeElement(*owner) : !soldier->CanHitElement(*owner)) continue;
        // A fresh copy for each soldier, so that nothing one handler writes into its stimulus can
        // reach the next.
        KTStimulus delivered = call;
        soldier->AI().HandleEvent(delivered);
    }
}

// Rebuilds the list from nothing, so friends who have left sight or can no longer fight drop out.
// IsFriendShooting reads this list and is only as current as the last call here.
void KTArtificialMalignity::CollectVisibleFriends()
{
    friendsInSight.clear();
    const KTEngine* world = World();
    if (!world) return;
    const int32_t side = owner->GetSide();
    for (int32_t id : world->Npcs()) {
        KTElementActorNPC* npc = Npc(id);
        if (!npc || !KTElementKind::IsSoldier(npc->Kind()) || npc->GetSide() != side ||
            !npc->IsReadyToFight() || !owner->CanSeeElement(*npc))
            continue;
        if (std::find(friendsInSight.begin(), friendsInSight.end(), id) == friendsInSight.end())
            friendsInSight.push_back(id);
    }
}

// Looks at the substates of the friends last collected. The pauses between bursts count as
// shooting; without them the answer would change with every burst and a run to cover would depend
// on the exact tick.
bool KTArtificialMalignity::IsFriendShooting() const
{
    for (int32_t id : friendsInSight) {
        const KTElementActorNPC* npc = id == owner->Id() ? nullptr : Npc(id);
        if (!npc) continue;
        const int32_t s = npc->AI().substate;
        if (s == AttackingShooting || s == AttackingShootingPause || s == AttackingShootingFromCover ||
            s == AttackingShootingFromCoverPause)
            return true;
    }
    return false;
}

// Picks a new target and reacts by attitude: an Alarmist runs for help, a Coward hides and the
// rest attack. Without a target the soldier returns to duty.
void KTArtificialMalignity::RefreshGoalPoint()
{
    CollectVisibleEnemies();
    targetElement = PickTarget(0);
    if (targetElement < 0) {
        ResumeDuty(0);
        return;
    }
    switch (Attitude()) {
        case KTSoldierAttitude::Alarmist:
            // A point that already has a sector is kept, so that the search after the alarm goes
            // to the place noted earlier and not to the enemy's present one.
            if (!lookPoint.sector) lookPoint = GetElementMapPosition(targetElement);
            if (!RunForHelp(GetElementMapPosition(targetElement))) DecideAttack();
            break;
        case KTSoldierAttitude::Coward:
            FleeToHidePoint();
            break;
        default:
            DecideAttack();
            break;
    }
}

// ---- The fight's events ----

bool KTArtificialMalignity::HandleFightProgress(const KTStimulus& stimulus)
{
    // Moves the fight on from one substate to the next when the event it waits for arrives. Other
    // events are ignored but still answered with true; false means that the substate itself is not
    // handled here. A new substate needs a case that accepts the event its action ends with.
    const int32_t event = stimulus.event;
    const bool reached = event == KTAIEvent::ReachPoint, done = event == KTAIEvent::Done;
    const bool timer = event == KTAIEvent::Timer;
    KTElementActorHuman* target = Human(targetElement);
    switch (substate) {
        case AttackingReactionTimeTurning:
            if (!done && !timer) break;
            SetState(KTAIState::Attacking, AttackingReactionTime);
            // The decision is taken when the turn ends, but acted on only when the next timer
            // fires. That delay is the reaction time.
            ComputeDecision();
            if (target && target->Sprite().animation == kEnemyAnimationSlow)
                LaunchTimer(kDecisionTicks);
            else
                LaunchTimer(WeightedDistanceTo(targetElement) < kQuickDecisionReach ? kQuickDecisionTicks
                                                                                    : kDecisionTicks);
            break;
        case AttackingReactionTime:
            if (timer) ApplyDecision();
            break;
        case AttackingReactionTimeRunning:
            if (!reached && !timer) break;
            StopMoving();
            SignalFriendsInTrouble(targetElement, false);
            DecideAttack();
            break;
        case AttackingShooting:
            if (!done) break;
            SetState(KTAIState::Attacking, AttackingShootingPause);
            LaunchTimer(kPauseTicks);
            break;
        case AttackingShootingPause:
        case AttackingShootingFromCoverPause:
        case AttackingWaitingFriendInLineOfFire:
        case AttackingPause:
            if (timer) DecideAttack();
            break;
        case AttackingLoading:
        case AttackingRisingFirearm:
            // Against a player character on this side, Done starts a further 50 ticks, and it is
            // the following timer that leads to DecideAttack. For other targets Done is enough.
            if (done && IsPc(target) && target->GetSide() == kSlowPcSide)
                LaunchTimer(kRiseTicks);
            else if (done || timer)
                DecideAttack();
            break;
        case AttackingRisingClub:
            if (done || timer) DecideAttack();
            break;
        case AttackingChargingClub:
            if (reached) {
                ClubAttack(targetElement);
            } else if (timer) {
                const KTMapPosition now = GetElementMapPosition(targetElement);
                // A target that has moved makes ClubAttack measure again and set a new course. One
                // that stands still leaves the walk undisturbed, and the check is repeated after
                // 10 ticks. The exact comparison works because lookPoint was filled by the same
                // position call.
                if (now.x != lookPoint.x || now.y != lookPoint.y || now.layer != lookPoint.layer ||
                    now.sector != lookPoint.sector)
                    ClubAttack(targetElement);
                else
                    LaunchTimer(kChargeTicks);
            }
            break;
        case AttackingGuardWaitingClub:
            if (timer) ClubAttack(targetElement);
            break;
        case AttackingHittingClub:
            if (done) ClubAttack(targetElement);
            break;
        case AttackingHittingFirearm:
        case AttackingCovering:
        case AttackingLeavingCover:
        case AttackingGrenadeAlertLeavingCoverTurn:
        case AttackingGrenadeAlertThrowing:
        case AttackingRunningToBetterPositionTurn:
            if (done) DecideAttack();
            break;
        case AttackingRunningToCover:
            if (!reached) break;
            SetState(KTAIState::Attacking, AttackingCovering);
            // Faces the enemy before crouching; the Done of the crouch then brings DecideAttack
            // with the soldier already turned the right way.
            FaceInstantly(targetElement, false);
            RunPlain(ActorCommand::Crouch, owner->Id());
            break;
        case AttackingShootingFromCover:
            if (!done) break;
            SetState(KTAIState::Attacking, AttackingShootingFromCoverPause);
            LaunchTimer(kPauseTicks);
            break;
        case AttackingLaunchingGrenade:
            if (!done) break;
            // Read again from the inventory, since the grenade just thrown may have been the last
            // one. This must precede DecideAttack, which tries a grenade before any weapon.
            hasGrenade = owner->FindInventoryObject(Type(KTObjectType::Throwable),
                                                    static_cast<int32_t>(KTObjectSubtype::Grenade), 0) >= 0;
            DecideAttack();
            break;
        case AttackingApproachingCornice:
            if (!reached) break;
            SetState(KTAIState::Attacking, AttackingWaitingCornice);
            LaunchTimer(kCorniceTicks);
            break;
        case AttackingWaitingCornice:
            if (reached) LaunchTimer(kCorniceTicks);
            break;
        case AttackingApproaching:
            if (reached) DecideAttack();
            break;
        case AttackingGrenadeAlertReactionTime: {
            // Taking the grenade to throw it back comes first. If that fails the soldier runs to a
            // shelter, and with no shelter he panics at the grenade's position. The id of the
            // grenade stays in auxElement throughout.
            if (!timer || TryTakeGrenade(auxElement)) break;
            KTEngine* world = World();
            const auto* grenade =
                world ? dynamic_cast<const KTElement*>(world->FindById(auxElement)) : nullptr;
            // The grenade may have vanished during the reaction time, in which case the fight
            // simply goes on.
            if (!grenade) {
                DecideAttack();
                break;
            }
            KTMapPosition shelter;
            if (FindGrenadeShelter(grenade->Placement().worldPosition, shelter)) {
                SetState(KTAIState::Attacking, AttackingGrenadeAlertRunning);
                GoTo(shelter, KTMoveFlag::Run, 1.0f);
            } else {
                PanicAt(grenade->MapPosition(), kGrenadePanic, kGrenadePanicAlert);
            }
            break;
        }
        case AttackingGrenadeAlertRunning:
            if (!reached) break;
            SetState(KTAIState::Attacking, AttackingGrenadeAlertCovering);
            RunPlain(ActorCommand::Crouch, owner->Id());
            LaunchTimer(kShelterTicks);
            break;
        case AttackingGrenadeAlertCovering:
            if (!timer) break;
            SetState(KTAIState::Attacking, AttackingGrenadeAlertLeavingCover);
            RunPlain(ActorCommand::StandUp, owner->Id());
            LaunchTimer(kLeaveShelterTicks);
            break;
        case AttackingGrenadeAlertLeavingCover:
            if (!done) break;
            SetState(KTAIState::Attacking, AttackingGrenadeAlertLeavingCoverTurn);
            // Directions run from 0 to 15, so flipping the bit worth 8 turns the soldier half a
            // circle: 3 becomes 11, and 13 becomes 5.
            TurnToDirection(owner->Placement().direction ^ 8, false);
            break;
        case AttackingGrenadeAlertTaking:
            if (done) ThrowGrenadeBack();
            break;
        case AttackingReactionTimeCivilianToKill:
            if (timer) AttackWith(targetElement);
            break;
        case AttackingRunningToBetterPosition:
            if (!reached) break;
            SetState(KTAIState::Attacking, AttackingRunningToBetterPositionTurn);
            TurnTowardsElement(targetElement, false);
            break;
        case AttackingTakingObject: {
            // The pickup has two stages in one substate: ReachPoint starts the PickUp command, and
            // its Done turns the soldier back to his target before the next decision.
            if (reached) {
                KTEngine* world = World();
                const auto* object =
                    world ? dynamic_cast<const KTElementObject*>(world->FindById(auxElement)) : nullptr;
                // Checked on arrival because the object may have been taken during the walk. It
                // must still lie in the world with neither holder nor owner.
                if (object && object->InWorld() && object->holderId < 0 && object->ownerId < 0)
                    RunWithObject(ActorCommand::PickUp, owner->Id(), KTCommandField::Item, auxElement);
                else
                    DecideAttack();
            } else if (done) {
                if (target) {
                    SetState(KTAIState::Attacking, AttackingRunningToBetterPositionTurn);
                    TurnTowardsElement(targetElement, false);
                } else {
                    DecideAttack();
                }
            }
            break;
        }
        case AttackingDummyBehaviour:
            // Turns three sixteenths of a circle at each Done, wrapping round: 14 becomes 17 % 16,
            // which is 1. As 3 and 16 share no factor, he faces all sixteen directions before one
            // repeats.
            if (done) TurnToDirection((owner->Placement().direction + 3) % 16, false);
            break;
        case MenacingArrestingEnemy:
            if (!timer) break;
            SetState(KTAIState::Menacing, MenacingArrestedEnemy);
            FaceInstantly(targetElement, false);
            LaunchTimer(kArrestTicks);
            break;
        case MenacingArrestedEnemy: {
            if (!timer) break;
            CollectVisibleEnemies();
            targetElement = PickTarget(0);
            const KTElementActorHuman* enemy = Human(targetElement);
            if (!enemy) {
                DecideAttack();
            } else if (enemy->stance == kHandsUpState || enemy->GetActionType() == kHandsUpAction) {
                LaunchTimer(kArrestTicks);
            } else {
                PlayRemark(kRemarkHandsDown, 0, -1);
                // Must come before DecideAttack: ChooseWeapon goes on menacing until the hostility
                // is 2, and then picks Shoot.
                RaiseHostility(targetElement, 2);
                DecideAttack();
            }
            break;
        }
        case FleeingRunToHide:
        case FleeingRunToDoor:
        case FleeingHiding:
        case FleeingHidingOnFleePoint:
            HandleDefaultEvent(stimulus);
            break;
        case FleeingPanic:
            if (reached && panicLevel == 0) reservedWord = 0;
            if (reached || done || timer) HandleDefaultEvent(stimulus);
            break;
        case FleeingRunForHelp:
            if (!reached) break;
            // The substate and its timer are in place before friends are called. When the timer
            // fires, the soldier searches around lookPoint, where the enemy was noted before the
            // run.
            SetState(KTAIState::Fleeing, FleeingAlerting);
            LaunchTimer(kAlertTicks);
            CallForHelp();
            break;
        case FleeingAlerting:
            if (timer) SearchPosition(lookPoint, kAlertRadius, kAlertSearchFlags, NoDirection);
            break;
        case FleeingRunToGetNewWeapons:
            if (reached && !GoTakeWantedObject()) FleeToHidePoint();
            break;
        case SurrenderingHandsUp:
            if (timer) SurrenderIfThreatened();
            break;
        default:
            return false;
    }
    return true;
}

// Follows the Done of picking up the grenade named by auxElement. The target is the floor point
// for throwStart, the place the grenade was thrown from, and not the present position of the
// thrower.
void KTArtificialMalignity::ThrowGrenadeBack()
{
    KTEngine* world = World();
    const auto* grenade = world ? dynamic_cast<const KTElementObject*>(world->FindById(auxElement)) : nullptr;
    if (!grenade) {
        DecideAttack();
        return;
    }
    const QFVector3 aim = world->Grid().GetPointOnFloor(grenade->throwStart);
    const QFVector3& from = owner->Placement().worldPosition;
    const QFGeoVector2D towards(aim.x - from.x, aim.y - from.y);
    const auto direction = static_cast<int32_t>(towards.Sector16(1.0f));
    // Both directions are set at once, so no turn is left to carry out before the throw. The value
    // is one of 16 sectors.
    owner->Placement().direction = owner->Placement().targetDirection = direction;
    SetState(KTAIState::Attacking, AttackingGrenadeAlertThrowing);
    auto throwing = Command(ActorCommand::Throw, owner->Id());
    throwing->AddField(KTCommandField::TargetLocation, aim);
    throwing->AddField(KTCommandField::ThrowTarget, 0);
    throwing->AddField(KTCommandField::Item, auxElement);
    RunCommand(std::move(throwing));
}

// Handles what the soldier perceives while an action is running. A newly seen enemy is only noted,
// without a change of target; an explosion, an injury or a civilian to kill can alter the
// substate.
void KTArtificialMalignity::HandleFightPerception(const KTStimulus& stimulus)
{
    const int32_t seen = stimulus.element3;
    switch (stimulus.event) {
        case KTAIEvent::View:
            if (seen >= 0 &&
                std::find(enemiesInSight.begin(), enemiesInSight.end(), seen) == enemiesInSight.end())
                enemiesInSight.push_back(seen);
            break;
        case KTAIEvent::Hear:
            // The blast that a sheltering soldier waits for. If he is still reacting or running he
            // crouches where he is; in both cases the 30 ticks replace the long wait of 300.
            if (stimulus.noise.kind != KTStimulusKind::Explosion) break;
            if (substate == AttackingGrenadeAlertReactionTime || substate == AttackingGrenadeAlertRunning) {
                SetState(KTAIState::Attacking, AttackingGrenadeAlertCovering);
                RunPlain(ActorCommand::Crouch, owner->Id());
                LaunchTimer(kBlastTicks);
            } else if (substate == AttackingGrenadeAlertCovering) {
                LaunchTimer(kBlastTicks);
            }
            break;
        case KTAIEvent::LostLife:
        case KTAIEvent::GotHit:
            // An injury interrupts only a burst in the open or a club stroke. The pause of 20
            // ticks then leads to DecideAttack, while runs, draws and firing from cover carry on.
            if (substate != AttackingShooting && substate != AttackingHittingClub) break;
            StopMoving();
            SetState(KTAIState::Attacking, AttackingPause);
            LaunchTimer(kHitPauseTicks);
            break;
        case KTAIEvent::ViewCivilianToKill:
            // A soldier already after a civilian is not diverted to another one.
            if (IsCivilian(Human(targetElement))) break;
            targetElement = seen;
            AttackWith(targetElement);
            break;
        default:
            break;
    }
}

// Deals with commands that fail and enemies who leave view. The substates listed under Impossible
// wait for a Done that a failed command does not bring, so they pass through AttackingPause; its 5
// ticks also keep a command that fails again from being retried in the same instant.
void KTArtificialMalignity::HandleFightSetback(const KTStimulus& stimulus)
{
    if (stimulus.event == KTAIEvent::Impossible) {
        switch (substate) {
            case AttackingShooting:
            case AttackingLoading:
            case AttackingRisingFirearm:
            case AttackingRisingClub:
            case AttackingHittingClub:
            case AttackingShootingFromCover:
            case AttackingLaunchingGrenade:
                SetState(KTAIState::Attacking, AttackingPause);
                LaunchTimer(kImpossibleTicks);
                break;
            default:
                break;
        }
        return;
    }
    if (stimulus.event != KTAIEvent::OutOfView) return;
    // In these substates the soldier is moving to a position, using cover, waiting for a clear
    // shot or fetching an object, so losing sight of the enemy does not break off the action.
    switch (substate) {
        case AttackingRunningToCover:
        case AttackingCovering:
        case AttackingShootingFromCover:
        case AttackingShootingFromCoverPause:
        case AttackingWaitingFriendInLineOfFire:
        case AttackingRunningToBetterPosition:
        case AttackingRunningToBetterPositionTurn:
        case AttackingTakingObject:
            return;
        default:
            LoseEnemy(stimulus.element3);
    }
}

// Chooses the reaction to a vanished enemy, from the mildest up: nothing if others are visible or
// the target is a civilian, a short watch if he was close, an interception if he is on a cornice,
// then a search. Soldiers without the capability to chase fall through to a new decision.
void KTArtificialMalignity::LoseEnemy(int32_t element)
{
    KTElementActorHuman* lost = Human(element);
    if (!lost) return;
    KTElementActorHuman::ExitPlacement exit;
    lost->GetExitPlacement(exit);
    lookPoint = KTMapPosition(exit.point.x, exit.point.y, exit.layer, exit.area);
    const int32_t direction = exit.direction;
    // Recorded before the early returns, so the lost enemy is remembered even when the soldier
    // goes on fighting someone else.
    lastLostEnemy = element;
    enemyLost = 1;
    CollectVisibleEnemies();
    if (!enemiesInSight.empty() || IsCivilian(Human(targetElement))) return;
    if (WeightedDistanceTo(lastLostEnemy) < kLostNear) {
        TurnTowardsElement(lastLostEnemy, false);
        SetState(KTAIState::Wondering, WonderingWatching);
        LaunchTimer(kLostWatchTicks);
        return;
    }
    KTSector* cornice = lost->Placement().sector;
    // Interception makes sense only from outside: the enemy can leave the cornice just through its
    // gates, while the soldier is free to run to one of them.
    if (HasCornerFlag(cornice) && !HasCornerFlag(owner->Placement().sector)) {
        const auto* area = dynamic_cast<const KTSectorMotionArea*>(cornice);
        const QFGeoPoint2D here = owner->MapPosition();
        float nearest = kNoNearest, farthest = 0.0f;
        KTMapPosition nearEnd, farEnd;
        // Finds the nearest and farthest exits by straight-line distance from the soldier. A
        // sector that is not a motion area runs the loop zero times, and a single gate gives the
        // same exit for both.
        for (uint32_t i = 0; area && i < area->links.Count(); ++i) {
            const KTGateBase* gate = area->links.At(i).gate;
            if (!gate) continue;
            // Of the gate's two ends, takes the one outside the cornice, where the enemy would
            // come out.
            const KTMapPosition& end = gate->endB.sector == cornice ? gate->endA : gate->endB;
            const QFGeoVector2D apart = end - here;
            const float d2 = apart.x * apart.x + apart.y * apart.y;
            if (d2 < nearest) {
                nearest = d2;
                nearEnd = end;
            }
            if (d2 > farthest) {
                farthest = d2;
                farEnd = end;
            }
        }
        // No usable exit was found, or the only one lies exactly where the soldier stands, so an
        // ordinary search replaces the interception.
        if (farthest == 0.0f || nearest == kNoNearest) {
            SearchPosition(lookPoint, kLostRadius, kLostSearchFlags, direction);
            return;
        }
        lookPoint = GetElementMapPosition(lastLostEnemy);
        bool failed = false;
        // The flag alternates the two ends between calls. If it is 1 and the far end can be
        // reached, the soldier goes there and the flag becomes 0, so the next call takes the near
        // end and sets it back to 1.
        if (soldierFlag) {
            SetState(KTAIState::Seeking, SeekingRunningToFarEndOfCornice);
            GoTo(farEnd, kFarEndFlags, 1.0f);
            // The far end proved unreachable. The failure is consumed and the flag cleared, so the
            // next block sends the soldier to the near end in the same call.
            if (pendingCouldntReach) {
                pendingCouldntReach = 0;
                soldierFlag = 0;
                failed = true;
            }
        }
        if (!soldierFlag) {
            SetState(KTAIState::Seeking, SeekingRunningToNearEndOfCornice);
            GoTo(nearEnd, KTMoveFlag::Run, 1.0f);
        }
        // Skipped after a failure, where the flag has already been cleared; toggling it again
        // would send the next call back to the far end.
        if (!failed) soldierFlag = soldierFlag ? 0 : 1;
        return;
    }
    if (IsPc(lost) && HasCapability(KTSoldierCapability::ChasesLostEnemy)) {
        PlayRemark(kRemarkLost, 0, -1);
        SearchPosition(lookPoint, kLostRadius, kLostSearchFlags, direction);
        return;
    }
    // Turns to the lost enemy at once, then takes a normal attack step, which ends in a return to
    // duty if PickTarget finds nobody.
    FaceInstantly(lastLostEnemy, true);
    Decide(0);
}
