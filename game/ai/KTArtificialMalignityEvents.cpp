// The soldiers' events in the calm states: the dispatch of every event to its handler, the
// progress of the calm substates (timers, arrivals, actions done), the setbacks (a goal out of
// reach, an impossible action, a sleeper fit again, the queue held back by a script) and the
// reactions to what a soldier sees and hears: enemies, noises, bodies, a friend in trouble, a
// broken aquarium, a grenade; and the choice of a target among the enemies in sight.

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <memory>

#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/app/KTCodes.h"
#include "game/data/KTCharacterProfile.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTDetectable.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementObject.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
using namespace KTAISubstate;

// The character record's skill value that soldiers read as their reaction value.
constexpr KTSkill kReactionSkill = KTSkill::Charisma;
// The reaction time: the draw that must reach this, the ticks without it, the near enemy that
// halves it, and the difficulty's factors.
constexpr int32_t kReactionSum = 20;
// Serves two waits: the base of ReactionTicks, and the wait after footsteps for a soldier whose
// reaction value is 39 or less.
constexpr uint32_t kReactionTicks = 20;
// Compared with the weighted distance to the enemy, not with the largest-axis distance that the
// body limits below use.
constexpr float kNearEnemy = 70.0f;
constexpr float kEasyFactor = 3.0f, kHardFactor = 0.5f;
constexpr int32_t kEasy = 0, kHard = 2;
// What GetHeldWeaponClass answers for a gun and a club.
constexpr int32_t kShowsGun = 2, kShowsClub = 4;
// The remarks the calm states play.
constexpr int32_t kRemarkWhoGoesThere = 0, kRemarkGrenade = 4, kRemarkUhOh = 6;
constexpr int32_t kRemarkWhatsHeDoing = 11, kRemarkWakeUp = 12, kRemarkDead = 13;
constexpr int32_t kRemarkNeverMind = 14, kRemarkAquarium = 17;
// The timers of the calm substates.
constexpr uint32_t kWatchTicks = 50, kLookTicks = 30, kCorniceTicks = 100, kBodyTicks = 80;
constexpr uint32_t kRetryTicks = 10, kDeadBodyTicks = 50, kSleeperTicks = 200;
constexpr uint32_t kFriendTicks = 10, kFitAgainTicks = 100, kCorniceWaitTicks = 20;
// Footsteps heard: the reaction value above this is halved for the wait.
constexpr int32_t kSlowStepsValue = 39;
// Looking round turns by this many of the 16 directions.
constexpr int32_t kLookTurn = 5;
// The searches the calm reactions start.
constexpr float kNoiseRadius = 300.0f, kFriendRadius = 600.0f, kAroundRadius = 300.0f;
constexpr uint32_t kNoiseSearchFlags = 514, kFriendSearchFlags = 2;
constexpr uint32_t kBodyNearFlag = 2;
// A body this near (largest axis) is where the soldier stands; a body this near is examined by
// every attitude.
constexpr float kBodyHere = 60.0f, kBodyNear = 80.0f;
constexpr float kBodyApproach = 30.0f, kCorniceApproach = 60.0f, kAquariumApproach = 30.0f;
constexpr uint16_t kBodyMoveFlags = 1;
constexpr uint16_t kAroundLookThereRadius = 100;
// Posture 3 on the return to its route: the soldier's post action then makes it stand up.
constexpr int32_t kStandUpAction = 422;
// The scores of PickTarget.
constexpr float kHandsUpPenalty = 1000.0f, kCountPenalty = 100.0f, kCountPenaltyHigh = 10000.0f;
constexpr int32_t kHandsUpStance = KTStance::HandsUp;
// The element that a request for a reaction sends in the detection list.
constexpr int32_t kSeenAgain = 1;
// The return to duty after a goal out of reach.
constexpr uint16_t kUnreachableDuty = 2;
// The entry of the attack's choice taken after a goal out of reach.
constexpr int32_t kDecideAfterUnreachable = 1;
// A grenade called out is answered within this many ticks.
constexpr uint32_t kGrenadeReactionSpread = 20;

// Null when no human has this id, so callers test the result before use.
KTElementActorHuman* Human(int32_t id) { return KTElementActorHuman::FindHuman(id); }

// The substates whose progress events go to the shared duty handler instead of the switch of
// HandleProgressEvent.
bool IsDutySubstate(int32_t s)
{
    return (s >= DefaultGoToPost && s <= DefaultOnPost) || s == DefaultEnRoute ||
           (s >= DefaultInMacro && s <= DefaultInMacro + 2);
}

// These three are range tests on the state's number, so they depend on the order of KTAIState. The
// lower bound is Default here and Sleeping in the two below, and IsCalmNotSeeking stops at
// Wondering, which lets a soldier already searching go on undisturbed.
bool IsCalm(int32_t state) { return state >= KTAIState::Default && state <= KTAIState::Seeking; }
bool IsAwakeOrCalm(int32_t state) { return state >= KTAIState::Sleeping && state <= KTAIState::Seeking; }
bool IsCalmNotSeeking(int32_t state) { return state >= KTAIState::Sleeping && state <= KTAIState::Wondering; }
}  // namespace

// ---- Dispatch ----

bool KTArtificialMalignity::DispatchEvent(KTStimulus& stimulus)
{
    // Three groups: progress, setbacks and perception. True can only come back from the shared
    // duty handler or from a CALL-ALERT that starts a search; the other paths answer false.
    switch (stimulus.event) {
        case KTAIEvent::ReachPoint:
        case KTAIEvent::Done:
        case KTAIEvent::Timer:
            return HandleProgressEvent(stimulus);
        case KTAIEvent::OutOfView:
        case KTAIEvent::CouldntReachPoint:
        case KTAIEvent::Impossible:
        case KTAIEvent::FitAgain:
        case KTAIEvent::AfterScriptGoOn:
            return HandleSetbackEvent(stimulus);
        case KTAIEvent::ReturnToDuty:
            ResumeDuty(0);
            return false;
        case KTAIEvent::Panic:
        case KTAIEvent::EscortStart:
        case KTAIEvent::EscortEnd:
        case KTAIEvent::Handcuffed:
            return false;
        default:
            if (stimulus.event >= KTAIEvent::Count) return false;
            return HandlePerceptionEvent(stimulus);
    }
}

bool KTArtificialMalignity::HandlePerceptionEvent(const KTStimulus& stimulus)
{
    const int32_t seen = stimulus.element3;
    switch (stimulus.event) {
        case KTAIEvent::View: {
            const KTElementActorHuman* human = Human(seen);
            if (human) {
                const int32_t shown = human->GetHeldWeaponClass(*owner);
                // Raised before the reaction below and kept afterwards: PickTarget makes a
                // Vengeful soldier pass over an enemy whose hostility is 0. ReactToSeenEnemy
                // counts any nonzero class as a weapon shown, but only a gun or a club leaves this
                // lasting mark.
                if (shown == kShowsGun || shown == kShowsClub) RaiseHostility(seen, 1);
            }
            if (state == KTAIState::Attacking)
                HandleFightPerception(stimulus);
            else if (IsCalm(state))
                ReactToSeenEnemy(seen);
            break;
        }
        case KTAIEvent::EnemyRisesWeapon:
            // Has to come before the reaction, because a Vengeful soldier with no other reason to
            // act tests the hostility there.
            RaiseHostility(seen, 1);
            if (IsCalm(state)) ReactToSeenEnemy(seen);
            break;
        case KTAIEvent::Hear:
            // A soldier on its way round to the enemy is not drawn off by noises. The reaction
            // leads to Seeking or Wondering, so it cannot make the test for Attacking below come
            // true.
            if (IsAwakeOrCalm(state) && substate != SeekingSurroundingEnemy) ReactToNoise(stimulus);
            if (state == KTAIState::Attacking) HandleFightPerception(stimulus);
            break;
        case KTAIEvent::LostLife:
        case KTAIEvent::GotHit:
            if (state == KTAIState::Attacking) HandleFightPerception(stimulus);
            // An event that names no element (-1) gives nothing to turn to, so a calm soldier
            // carries on as it was.
            if (!IsCalm(state) || seen < 0) break;
            StopMoving();
            TurnTowardsElement(seen, false);
            SetState(KTAIState::Wondering, WonderingWatching);
            LaunchTimer(kWatchTicks);
            break;
        case KTAIEvent::SeesBody:
            if (IsAwakeOrCalm(state)) ReactToBody(seen);
            break;
        case KTAIEvent::SeesObject:
            ReactToObject(stimulus.element5);
            break;
        case KTAIEvent::SeesFriendInTrouble:
            if (IsCalmNotSeeking(state)) ReactToFriendInTrouble(stimulus.element7, stimulus.position7);
            break;
        case KTAIEvent::CallAlert:
            // The one perception whose result is passed on: true when ReactToLookThere starts a
            // search.
            if (IsCalmNotSeeking(state)) return ReactToLookThere(stimulus);
            break;
        case KTAIEvent::CallLookThere:
            WatchPoint(stimulus.position4);
            break;
        // No test of the state here, so this also takes a soldier out of a fight. When the 100
        // ticks are over, the WonderingHesitatingCornice row looks for a target again and either
        // approaches it or returns to duty.
        case KTAIEvent::CorniceProximityAlert:
            StopMoving();
            SetState(KTAIState::Wondering, WonderingHesitatingCornice);
            LaunchTimer(kCorniceTicks);
            break;
        case KTAIEvent::ViewCivilianToKill:
            if (state == KTAIState::Attacking) HandleFightPerception(stimulus);
            if (!IsCalm(state)) break;
            StopMoving();
            PlayRemark(kRemarkWhoGoesThere, 0, -1);
            targetElement = seen;
            TurnTowardsElement(targetElement, false);
            SetState(KTAIState::Attacking, AttackingReactionTimeCivilianToKill);
            // A third of the usual reaction time, in whole ticks: 20 gives 6. The timer then ends
            // in HandleFightProgress, since the switch of the calm substates has no row for this
            // one.
            LaunchTimer(ReactionTicks() / 3);
            break;
        case KTAIEvent::SeesBrokenAquarium:
            if (IsCalmNotSeeking(state)) ReactToBrokenAquarium(stimulus.element11);
            break;
        case KTAIEvent::CallGrenade:
            // In any state: the grenade comes first.
            SetState(KTAIState::Attacking, AttackingGrenadeAlertReactionTime);
            auxElement = stimulus.element5;
            TurnTowardsPoint(GetElementMapPosition(auxElement), false);
            // A wait of 0 to 19 ticks, drawn by each soldier for itself, so that those warned by
            // the same call do not all move at the same moment.
            LaunchTimer(static_cast<uint32_t>(QFRandom() % kGrenadeReactionSpread));
            break;
        default:
            break;
    }
    return false;
}

// ---- Progress ----

bool KTArtificialMalignity::HandleProgressEvent(const KTStimulus& stimulus)
{
    const int32_t event = stimulus.event;
    const bool reached = event == KTAIEvent::ReachPoint, done = event == KTAIEvent::Done;
    const bool timer = event == KTAIEvent::Timer;
    // The duty substates leave before the switch, and this is the only way the method returns
    // anything but false.
    if (IsDutySubstate(substate)) return HandleDefaultEvent(stimulus);
    switch (substate) {
        case SleepingAwakening:
            // Reached by the Done of the GetUp action or by the 100-tick timer that FitAgain
            // started, whichever is first. The later one finds another substate and does no harm
            // to this step: Looking1 ignores a Done.
            if (!done && !timer) break;
            // The flag lets the change of route happen once. It comes before the look-around, so
            // that the ResumeDuty which ends it finds the alert route already in place.
            if (!alertRouteTaken && alertRouteWayId != -1) {
                alertRouteTaken = 1;
                route.SetWay(alertRouteWayId);
                onRoute = 1;
            }
            if (GoTakeWantedObject()) break;
            SetState(KTAIState::Wondering, WonderingLooking1);
            LaunchTimer(kLookTicks);
            break;
        case DefaultShowingOrHidingFirearm:
            // The timer comes from the Impossible row of HandleSetbackEvent, which waits 10 ticks
            // when the gun could not be shown or put away.
            if (done || timer) ResumeDuty(0);
            break;
        case DefaultTakingObject:
        case SeekingTakingObject:
            // Three steps share this row. On arrival the object is picked up if it is still in the
            // world and nobody holds it, else duty resumes. The Done of the pick-up comes back
            // here and sends the soldier to the next wanted object. With none left, a soldier on
            // duty returns to it, and a seeking one searches within 600 of lookPoint.
            if (reached) {
                KTEngine* world = KTEngine::Current();
                const auto* object =
                    world ? dynamic_cast<const KTElementObject*>(world->FindById(auxElement)) : nullptr;
                if (object && object->InWorld() && object->holderId < 0) {
                    auto command = std::make_unique<KTSequenceElementGeneric>(
                        1, static_cast<int32_t>(ActorCommand::PickUp), owner->Id());
                    command->AddField(1, auxElement);
                    if (KTSequenceManager* manager = KTSequenceManager::Current())
                        manager->CreateSequence(std::move(command));
                } else {
                    ResumeDuty(0);
                }
            } else if (done && !GoTakeWantedObject()) {
                if (substate == DefaultTakingObject)
                    ResumeDuty(0);
                else
                    SearchPosition(lookPoint, kFriendRadius, kFriendSearchFlags, NoDirection);
            }
            break;
        case WonderingHeardStepsReactionTime:
            if (!timer) break;
            // The turn comes only now, after the reaction time; ReactToNoise kept the place of the
            // steps in lookPoint for it.
            TurnTowards(lookPoint, -1.0f, false);
            SetState(KTAIState::Wondering, WonderingWatching);
            LaunchTimer(kWatchTicks);
            break;
        case WonderingWatching:
        case SeekingJustWatching:
        case SeekingBrokenAquariumWatching:
            if (timer) ResumeDuty(0);
            break;
        case WonderingLooking1:
        case WonderingLooking2:
            if (!timer) break;
            // Relies on Looking1, Looking2 and Looking3 being consecutive numbers (26, 27, 28).
            SetState(KTAIState::Wondering, substate + 1);
            // The modulo keeps the direction within 0 to 15. A soldier facing 14 turns to (14 + 5)
            // % 16 = 3 and, if that turn has ended by the next timer, then to 8.
            TurnToDirection((owner->Placement().direction + kLookTurn) % 16, false);
            LaunchTimer(kLookTicks + static_cast<uint32_t>(QFRandom() & 7));
            break;
        case WonderingLooking3:
            // The last look ends with the Done of its turn; the timer launched with that turn is
            // ignored here.
            if (done) ResumeDuty(0);
            break;
        case WonderingHesitatingCornice:
            if (!timer) break;
            // PickTarget only reads enemiesInSight, so the list must be rebuilt first or the
            // choice would be made among enemies seen earlier.
            CollectVisibleEnemies();
            targetElement = PickTarget(0);
            if (targetElement < 0) {
                ResumeDuty(0);
                break;
            }
            SetState(KTAIState::Attacking, AttackingApproachingCornice);
            GoNear(GetElementMapPosition(targetElement), kCorniceApproach, 0);
            break;
        case SeekingHeardNoiseReactionTime:
            if (!timer) break;
            // The order of these tests decides: fleeing goes before running for help, and both
            // before looking for an enemy. RunForHelp answers false the second time or without a
            // hide point, and the search is then the fallback. Only a soldier that attacks
            // searches the place of the noise; another returns to duty.
            if (HasCapability(KTSoldierCapability::Flees)) {
                FleeToHidePoint();
            } else if (HasCapability(KTSoldierCapability::RunsForHelp)) {
                if (!RunForHelp(lookPoint))
                    SearchPosition(lookPoint, kNoiseRadius, kNoiseSearchFlags, NoDirection);
            } else if (!AttackNearestVisible()) {
                if (HasCapability(KTSoldierCapability::Attacks))
                    SearchPosition(lookPoint, kNoiseRadius, kNoiseSearchFlags, NoDirection);
                else
                    ResumeDuty(0);
            }
            break;
        case SeekingSeekPoint:
            if (reached) LookAroundAtSearchPoint();
            break;
        case SeekingSeekPointWatching:
            if (timer) LookAtNextDirection();
            break;
        case SeekingBodyReactionTime: {
            if (!timer) break;
            const KTWorldElement* body =
                KTEngine::Current() ? KTEngine::Current()->FindById(objectElement) : nullptr;
            // When the body is a soldier, an enemy in sight is attacked before the body gets any
            // attention. For a body of any other kind this test is skipped.
            if (body && body->Kind() == KTElementKind::Soldier && AttackNearestVisible()) break;
            if (HasCapability(KTSoldierCapability::Flees)) {
                FleeToHidePoint();
            } else if (HasCapability(KTSoldierCapability::RunsForHelp)) {
                // Read again, because the body may have been moved during the reaction time.
                lookPoint = GetElementMapPosition(objectElement);
                if (!RunForHelp(lookPoint)) ExamineBody(objectElement);
            } else if (HasCapability(KTSoldierCapability::Fights) ||
                       ChebyshevDistanceTo(objectElement) < kBodyNear) {
                ExamineBody(objectElement);
            } else if (pendingRemark == kRemarkWhatsHeDoing) {
                LaunchTimer(kRetryTicks);
            } else {
                PlayRemark(kRemarkNeverMind, 0, -1);
                ResumeDuty(0);
            }
            break;
        }
        case SeekingBody:
            if (reached) {
                ArriveAtBody();
            } else if (timer) {
                // A timer that fires on the way checks whether the walk still makes sense. A body
                // that is alive, awake and within the owner's reach needs no examination;
                // otherwise the question is asked again 10 ticks later.
                KTElementActorHuman* body = Human(objectElement);
                if (body && !body->IsDead() && !body->IsUnconscious() && owner->CanHitElement(*body))
                    ResumeDuty(0);
                else
                    LaunchTimer(kRetryTicks);
            }
            break;
        case SeekingBodyLookingDeadBody:
            if (!timer) break;
            // ReactToBody clears the flag when a new examination begins, so a queue of several
            // dead bodies brings a single remark.
            if (!bodyRemarkDone) {
                bodyRemarkDone = 1;
                PlayRemark(kRemarkDead, 0, -1);
            }
            if (!ExamineNextBody() && Attitude() != KTSoldierAttitude::Vengeful) SearchAroundSelf();
            break;
        case SeekingBodyAwakeningSleeper:
            // The 200-tick timer bounds the wait if the Revive action never reports its end.
            // Queued bodies come before the return to duty.
            if ((done || timer) && !ExamineNextBody()) ResumeDuty(0);
            break;
        case SeekingAlertReactionTime:
            if (timer) SearchSector();
            break;
        case SeekingFriendInTroubleReactionTime:
            if (!timer) break;
            if (HasCapability(KTSoldierCapability::Flees)) {
                FleeToHidePoint();
            } else if (!HasCapability(KTSoldierCapability::RunsForHelp) || !RunForHelp(lookPoint)) {
                SearchPosition(lookPoint, kFriendRadius, kFriendSearchFlags, NoDirection);
            }
            break;
        case SeekingRunningToFarEndOfCornice:
        case SeekingRunningToNearEndOfCornice:
            if (!reached && !timer) break;
            // Repeated every 20 ticks while the enemy stays near on the cornice, which is why a
            // timer is accepted here as well as the arrival. Once it is no longer near, the
            // soldier goes on to lookPoint.
            if (IsEnemyNearOnCornice()) {
                LaunchTimer(kCorniceWaitTicks);
            } else {
                SetState(KTAIState::Seeking, SeekingInterceptingOnCornice);
                GoTo(lookPoint, 0, 1.0f);
            }
            break;
        case SeekingInterceptingOnCornice:
            if (reached) ResumeDuty(0);
            break;
        case SeekingBrokenAquariumReactionTime:
            if (!timer) break;
            SetState(KTAIState::Seeking, SeekingBrokenAquarium);
            GoNear(lookPoint, kAquariumApproach, 0);
            break;
        case SeekingBrokenAquarium:
            if (!reached) break;
            SetState(KTAIState::Seeking, SeekingBrokenAquariumWatching);
            PlayRemark(kRemarkAquarium, 0, -1);
            LaunchTimer(kWatchTicks);
            break;
        case SeekingSurroundingEnemy:
            if (reached) SearchPosition(lookPoint, kFriendRadius, kFriendSearchFlags, NoDirection);
            break;
        default:
            // The remaining substates belong to the fight. Its answer false, for a row that is not
            // its own, is dropped, so such an event ends here without effect.
            HandleFightProgress(stimulus);
            break;
    }
    return false;
}

void KTArtificialMalignity::ArriveAtBody()
{
    KTElementActorHuman* body = Human(objectElement);
    if (!body) {
        ResumeDuty(0);
        return;
    }
    const QFVector3& a = body->Placement().worldPosition;
    const QFVector3& b = owner->Placement().worldPosition;
    // The third axis counts like the others: a body 10 away on x and y but 75 on z is at distance
    // 75, above the limit of 60, and so not where the soldier stands.
    const float far = std::max({std::fabs(a.x - b.x), std::fabs(a.y - b.y), std::fabs(a.z - b.z)});
    if (far > kBodyHere) {
        // The walk ended, but away from the body. Another queued body is tried first; only without
        // one does the soldier search around its own place.
        if (ExamineNextBody()) return;
        if (body->IsUnconscious() || body->IsDead()) owner->RequestReaction(body->Id(), kSeenAgain);
        // Keeps the flags of the last search and adds bit 2: 512 becomes 514, while 514 already
        // has it and stays the same.
        SearchPosition(GetElementMapPosition(owner->Id()), kAroundRadius, searchFlags | kBodyNearFlag,
                       NoDirection);
        return;
    }
    if (body->IsDead()) {
        SetState(KTAIState::Seeking, SeekingBodyLookingDeadBody);
        examinedBodies.push_back(body->Id());
        LaunchTimer(kDeadBodyTicks);
        return;
    }
    const auto* npc = dynamic_cast<const KTElementActorNPC*>(body);
    // -1 for a body without an AI of its own, which matches no substate, so only the Tied posture
    // can then lead to the revival.
    const int32_t bodySubstate = npc ? npc->AI().substate : -1;
    if (body->GetPosture() == KTHumanPosture::Tied || bodySubstate == SleepingUnconscious ||
        bodySubstate == SleepingUnconsciousFromStart) {
        PlayRemark(kRemarkWakeUp, 0, -1);
        // The substate is entered before the command is created, so that the Done of the Revive
        // finds the row that waits for it.
        SetState(KTAIState::Seeking, SeekingBodyAwakeningSleeper);
        StopMoving();
        auto command = std::make_unique<KTSequenceElementDerived>(
            1, static_cast<int32_t>(ActorCommand::Revive), owner->Id(), body->Id());
        if (KTSequenceManager* manager = KTSequenceManager::Current())
            manager->CreateSequence(std::move(command));
        LaunchTimer(kSleeperTicks);
        return;
    }
    // The body is neither dead, tied nor unconscious any more, so there is nothing to examine.
    ResumeDuty(0);
}

// ---- Setbacks ----

bool KTArtificialMalignity::HandleSetbackEvent(const KTStimulus& stimulus)
{
    switch (stimulus.event) {
        case KTAIEvent::OutOfView:
            if (state == KTAIState::Attacking) HandleFightSetback(stimulus);
            break;
        case KTAIEvent::CouldntReachPoint:
            // What is given up depends on the goal: a search point is skipped for the next one, a
            // body for the next queued body or a search on the spot. Goals of other substates are
            // answered by the state in HandleUnreachable, except panic, which the shared handler
            // answers.
            if (substate == SeekingSeekPoint) {
                GoToNextSearchPoint();
            } else if (substate == SeekingBody) {
                if (!ExamineNextBody())
                    SearchPosition(GetElementMapPosition(owner->Id()), kAroundRadius, 0, NoDirection);
            } else if (substate == FleeingPanic) {
                HandleDefaultEvent(stimulus);
            } else {
                HandleUnreachable();
            }
            break;
        case KTAIEvent::Impossible:
            if (substate == DefaultShowingOrHidingFirearm) {
                // The timer comes back to the progress row of the same substate, which resumes
                // duty 10 ticks later instead of at once.
                LaunchTimer(kRetryTicks);
            } else if (substate == AttackingPause || state == KTAIState::Attacking) {
                HandleFightSetback(stimulus);
            } else {
                // Treated as if the action had ended, so that a substate waiting for it can go on.
                // When a sleeper cannot be revived, the SeekingBodyAwakeningSleeper row gets its
                // Done and passes to the next body without waiting out the 200 ticks.
                SendEvent(KTAIEvent::Done);
            }
            break;
        case KTAIEvent::FitAgain: {
            if (substate != SleepingUnconscious && substate != SleepingUnconsciousFromStart) break;
            owner->RemoveFromAllNPCs();
            // Entered before the GetUp command, because its Done and the timer below are both
            // answered by the SleepingAwakening row.
            SetState(KTAIState::Sleeping, SleepingAwakening);
            auto command = std::make_unique<KTSequenceElementGeneric>(
                1, static_cast<int32_t>(ActorCommand::GetUp), owner->Id());
            if (KTSequenceManager* manager = KTSequenceManager::Current())
                manager->CreateSequence(std::move(command));
            LaunchTimer(kFitAgainTicks);
            break;
        }
        case KTAIEvent::AfterScriptGoOn:
            while (!queuedStimuli.empty()) {
                // Tested again before each event, since handling the previous one may have set
                // either. The events not yet handled then stay queued in their order, and the
                // route is not resumed.
                if (moveResultFlags != 0 || locked) return false;
                // Copied and removed before it is handled: a reference to the front would not
                // survive the removal, and a handler that touches the queue does not meet the same
                // event again.
                KTStimulus queued = queuedStimuli.front();
                PopQueuedStimulus();
                // A queued AfterScriptGoOn is dropped, because handling it would enter this same
                // loop again.
                if (queued.event != KTAIEvent::AfterScriptGoOn) HandleEvent(queued);
            }
            // One of the queued events may have drawn the soldier into another state; its new task
            // then goes before the route.
            if (state != KTAIState::Default) break;
            if (route.way && route.GetPointCount() > 0) {
                route.Advance();
                SetState(KTAIState::Default, DefaultEnRoute);
                // Advance may leave the index past the last point, so it is checked before it is
                // used to read the way.
                if (route.current < route.way->size())
                    GoToWalking(*(*route.way)[route.current], defaultMoveFlags);
            } else {
                if (owner->GetPosture() == KTHumanPosture::Resting) postAction = kStandUpAction;
                ResumeDuty(0);
            }
            break;
        default:
            break;
    }
    return false;
}

// ---- Reactions ----

int32_t KTArtificialMalignity::ReactionValue() const
{
    // An owner without a character record counts as 0, for which ReactionTicks gives its base of
    // 20 ticks before the difficulty.
    return owner->character ? owner->character->GetSkillValue(kReactionSkill) : 0;
}

uint32_t KTArtificialMalignity::ReactionTicks() const
{
    const uint32_t v = static_cast<uint32_t>(ReactionValue());
    uint32_t ticks = kReactionTicks;
    // A high value means a slow soldier. Up to 10 the sum cannot reach 20, so the base of 20 ticks
    // stands; from 20 up the result is the value plus 0 to 9. Between them chance decides: with
    // 15, a draw of 4 keeps 20 ticks, while a draw of 7 followed by one of 3 gives 18.
    if (v + static_cast<uint32_t>(QFRandom() % 10) >= static_cast<uint32_t>(kReactionSum))
        ticks = v + static_cast<uint32_t>(QFRandom() % 10);
    const int32_t difficulty = KTDifficulty::GetCurrent();
    // The easy level turns 20 ticks into 60, the hard one into 10; fractions are cut off, so 25
    // becomes 12 on hard.
    if (difficulty == kEasy) ticks = static_cast<uint32_t>(static_cast<float>(ticks) * kEasyFactor);
    if (difficulty == kHard) ticks = static_cast<uint32_t>(static_cast<float>(ticks) * kHardFactor);
    return ticks;
}

void KTArtificialMalignity::ReactToSeenEnemy(int32_t enemyId)
{
    const KTElementActorHuman* enemy = Human(enemyId);
    if (!enemy || enemy->IsDead() || enemy->IsUnconscious() ||
        !HasCapability(KTSoldierCapability::TakesEvent))
        return;
    priorityThreshold = eventPriority;
    // Drawn before the attitude is tested, so an enemy that is then left alone also uses up one or
    // two random numbers. Moving the call would shift every later draw.
    uint32_t ticks = ReactionTicks();
    const int32_t attitude = Attitude();
    const bool showsWeapon = enemy->GetHeldWeaponClass(*owner) != 0;
    using namespace KTSoldierAttitude;
    // Guard to Coward answer any enemy. A Passive soldier needs an attacked comrade or a weapon
    // shown, and reacts without a remark; a Vengeful one also accepts a hostility raised earlier.
    if (attitude == Passive) {
        if (!comradeAttacked && !showsWeapon) return;
    } else if (attitude >= Guard && attitude <= Coward) {
        PlayRemark(kRemarkWhoGoesThere, 0, -1);
    } else if (attitude == Vengeful) {
        if (!comradeAttacked && !showsWeapon && GetHostility(enemyId) == 0) return;
        PlayRemark(kRemarkWhoGoesThere, 0, -1);
    } else {
        return;
    }
    StopMoving();
    // The target and the state are set before ComputeDecision, which judges what the enemy shows.
    // The timer only delays acting on that decision.
    targetElement = enemyId;
    TurnTowardsElement(enemyId, false);
    SetState(KTAIState::Attacking, AttackingReactionTime);
    ComputeDecision();
    // Applies to Guard through Coward only: under a weighted distance of 70 a wait of 20 ticks
    // becomes 10.
    if (attitude >= Guard && attitude <= Coward && WeightedDistanceTo(enemyId) < kNearEnemy) ticks >>= 1;
    LaunchTimer(ticks);
}

void KTArtificialMalignity::ReactToNoise(const KTStimulus& stimulus)
{
    if (!HasCapability(KTSoldierCapability::TakesEvent)) return;
    priorityThreshold = eventPriority;
    auxElement3 = -1;
    const KTPerception& noise = stimulus.noise;
    const bool passive = Attitude() == KTSoldierAttitude::Passive;
    switch (noise.kind) {
        // Shots and explosions stir even a Passive soldier; the kinds below do not. The place is
        // kept in lookPoint because the SeekingHeardNoiseReactionTime row searches there 50 ticks
        // later.
        case KTStimulusKind::Shot:
        case KTStimulusKind::Explosion:
            StopMoving();
            lookPoint = noise.position;
            TurnTowards(lookPoint, noise.height, false);
            SetState(KTAIState::Seeking, SeekingHeardNoiseReactionTime);
            LaunchTimer(kWatchTicks);
            break;
        case KTStimulusKind::Footsteps: {
            if (passive) break;
            StopMoving();
            lookPoint = noise.position;
            SetState(KTAIState::Wondering, WonderingHeardStepsReactionTime);
            const int32_t value = ReactionValue();
            // The halving starts where it meets the fixed wait: 39 gives 20 ticks, 40 gives 20 and
            // 60 gives 30, so no soldier waits less than 20.
            LaunchTimer(value > kSlowStepsValue ? static_cast<uint32_t>(value / 2) : kReactionTicks);
            break;
        }
        case KTStimulusKind::Cry:
        case KTStimulusKind::LandingObject:
            if (passive) break;
            StopMoving();
            // The place is not stored in lookPoint: the soldier only watches and then resumes
            // duty, so nothing later needs it.
            TurnTowards(noise.position, noise.height, false);
            SetState(KTAIState::Wondering, WonderingWatching);
            LaunchTimer(kWatchTicks);
            break;
        default:
            break;
    }
}

void KTArtificialMalignity::ReactToBody(int32_t body)
{
    if (!HasCapability(KTSoldierCapability::TakesEvent)) return;
    priorityThreshold = eventPriority;
    auxElement3 = -1;
    // During an examination a further body is queued and the one in hand is ignored, so the
    // current walk is not broken off. ExamineNextBody takes the queue up later. The range depends
    // on the four body substates being numbered 42 to 45 in a row.
    if (substate >= SeekingBodyReactionTime && substate <= SeekingBodyAwakeningSleeper) {
        if (body != objectElement) pendingBodies.push_back(body);
        return;
    }
    PlayRemark(kRemarkWhatsHeDoing, 0, -1);
    const KTMapPosition where = GetElementMapPosition(body);
    CallLookThere(where, kAroundLookThereRadius);
    bodyRemarkDone = 0;
    StopMoving();
    lookPoint = where;
    // The body's id stays here through all the body substates; their rows look the body up by it
    // each time, since it may be gone or awake by then.
    objectElement = body;
    SetState(KTAIState::Seeking, SeekingBodyReactionTime);
    TurnTowards(lookPoint, -1.0f, false);
    LaunchHalfTimer(kBodyTicks);
}

void KTArtificialMalignity::ReactToFriendInTrouble(int32_t comrade, const KTMapPosition& position)
{
    if (HasCapability(KTSoldierCapability::Never) || !HasCapability(KTSoldierCapability::TakesEvent)) return;
    const KTElementActorHuman* human = Human(comrade);
    if (const auto* npc = dynamic_cast<const KTElementActorNPC*>(human))
        if (npc->AI().state == KTAIState::Attacking && npc->AI().substate != AttackingReactionTime)
            comradeAttacked = 1;
    owner->ClearDetectionFlags();
    priorityThreshold = eventPriority;
    StopMoving();
    TurnTowards(position, -1.0f, false);
    lookPoint = position;
    SetState(KTAIState::Seeking, SeekingFriendInTroubleReactionTime);
    LaunchTimer(kFriendTicks);
}

void KTArtificialMalignity::ReactToBrokenAquarium(int32_t aquarium)
{
    StopMoving();
    lookPoint = GetElementMapPosition(aquarium);
    SetState(KTAIState::Seeking, SeekingBrokenAquariumReactionTime);
    TurnTowards(lookPoint, -1.0f, false);
    LaunchHalfTimer(kBodyTicks);
}

void KTArtificialMalignity::ReactToObject(int32_t objectId)
{
    KTEngine* world = KTEngine::Current();
    const auto* object = world ? dynamic_cast<const KTElementObject*>(world->FindById(objectId)) : nullptr;
    const KTObjectProfile* profile = object ? object->GetObjectProfile() : nullptr;
    // Only a grenade thrown by somebody else gets past here. No state is set for this soldier,
    // because the warning it spreads reaches it too and the CallGrenade row does the rest.
    if (!profile || profile->subtype != KTObjectSubtype::Grenade || object->throwerId == owner->Id()) return;
    PlayRemark(kRemarkGrenade, 0, -1);
    SpreadGrenadeWarning(objectId);
}

bool KTArtificialMalignity::RunForHelp(const KTMapPosition& /*position*/)
{
    // Tested before anything is changed, so on false the soldier is as it was and the caller can
    // choose a search or an examination instead.
    if (ranForHelp || (hidePoint.x == 0.0f && hidePoint.y == 0.0f)) return false;
    PlayRemark(kRemarkUhOh, 0, -1);
    ranForHelp = 1;
    SetState(KTAIState::Fleeing, FleeingRunForHelp);
    GoTo(hidePoint, 1, 1.0f);
    return true;
}

void KTArtificialMalignity::ExamineBody(int32_t body)
{
    objectElement = body;
    lookPoint = GetElementMapPosition(body);
    SetState(KTAIState::Seeking, SeekingBody);
    // The approach of 30 lies well inside the 60 within which ArriveAtBody accepts that the
    // soldier is at the body.
    GoNear(lookPoint, kBodyApproach, kBodyMoveFlags);
}

bool KTArtificialMalignity::ExamineNextBody()
{
    // Bodies back on their feet or no longer found are dropped from the front. With 5 awake again,
    // 7 dead and 9 behind them, 5 is dropped, 7 is examined and 9 stays queued.
    while (!pendingBodies.empty()) {
        const KTElementActorHuman* body = Human(pendingBodies.front());
        if (body && body->IsOutOfAction()) break;
        pendingBodies.erase(pendingBodies.begin());
    }
    if (pendingBodies.empty()) return false;
    const int32_t body = pendingBodies.front();
    pendingBodies.erase(pendingBodies.begin());
    ExamineBody(body);
    return true;
}

void KTArtificialMalignity::HandleUnreachable()
{
    // A busy owner does not answer yet: the result is noted and the event sent again. The nonzero
    // flags also stop the draining of the queue after a script.
    if (owner->IsBusy()) {
        SetMoveResultFlags(2);
        SendEvent(KTAIEvent::CouldntReachPoint);
        return;
    }
    switch (state) {
        case KTAIState::Sleeping:
        case KTAIState::Default:
        case KTAIState::Wondering:
        case KTAIState::Menacing:
        case KTAIState::Fleeing:
            ResumeDuty(kUnreachableDuty);
            break;
        case KTAIState::Seeking:
            SearchPosition(GetElementMapPosition(owner->Id()), kAroundRadius, 0, NoDirection);
            break;
        case KTAIState::Attacking:
            Decide(kDecideAfterUnreachable);
            break;
        default:
            break;
    }
}

void KTArtificialMalignity::CollectVisibleEnemies()
{
    enemiesInSight.clear();
    for (const KTDetectable& record : owner->detections[KTElementActorHuman::WatchList]) {
        if (!record.seen) continue;
        const KTElementActorHuman* human = Human(record.elementId);
        // Only the dead are left out here; an unconscious enemy stays in the list until PickTarget
        // passes over those out of action.
        if (!human || human->IsDead()) continue;
        // The watch list may name an element in more than one record; it is entered here once.
        if (std::find(enemiesInSight.begin(), enemiesInSight.end(), record.elementId) == enemiesInSight.end())
            enemiesInSight.push_back(record.elementId);
    }
}

int32_t KTArtificialMalignity::PickTarget(uint16_t flags)
{
    float best = FLT_MAX;
    int32_t chosen = -1;
    const bool vengeful = Attitude() == KTSoldierAttitude::Vengeful;
    for (int32_t id : enemiesInSight) {
        const KTElementActorHuman* candidate = Human(id);
        // Saves scoring a candidate already farther on its largest axis than the best score. This
        // leaves the choice unchanged only as long as the weighted distance is not below the
        // largest-axis one and the penalties only add to it.
        if (!candidate || candidate->IsOutOfAction() || ChebyshevDistanceTo(id) > best) continue;
        float score = WeightedDistanceTo(id);
        if (vengeful && GetHostility(id) == 0 && state != KTAIState::Menacing) {
            // FLT_MAX never passes the strict comparison below, so a Vengeful soldier does not
            // pick an enemy it bears no hostility, unless it is menacing.
            score = FLT_MAX;
        } else if (candidate->stance == kHandsUpStance) {
            score += kHandsUpPenalty;
        } else if (flags & 1) {
            // Only one penalty applies: hands up goes before the counters, and flag 1 before flag
            // 2. With flag 1, an enemy at 150 with a counter of 2 scores 350 and loses to one at
            // 300 with a counter of 0.
            score += kCountPenalty * candidate->hitReactionCounter;
        } else if (flags & 2) {
            score += kCountPenaltyHigh * candidate->hitReactionCounter;
        }
        // Strictly smaller, so of two equal scores the enemy earlier in the list is kept.
        if (score < best) {
            best = score;
            chosen = id;
        }
    }
    return chosen;
}
