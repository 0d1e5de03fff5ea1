/*
 * Drives a civilian as a state machine: an event arrives in DispatchEvent, is sorted into
 * perception, control or progress, and moves the state and substate, which decide what the next
 * event means. Perception starts a reaction, such as fleeing or a reporter's photograph; the
 * reaction launches a timer, a walk or a sequence, and the matching Timer, ReachPoint or Done
 * event takes the next step. Reactions end in hiding, surrender or ResumeDuty, which hands over to
 * the escort or to the base class's duty. Start sets up the first duty, and Update adds the small
 * movements between events.
 */
#include "game/ai/KTArtificialBonhomie.h"

#include <algorithm>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/ai/KTAIRecordIO.h"
#include "game/ai/KTAIScriptFilter.h"
#include "game/app/KTArchive.h"
#include "game/app/KTArchiveVersions.h"
#include "game/data/KTCharacterProfile.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTWayPoint.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTartificialbonhomie";
constexpr KTAIRecordIO kRecord(kSource);

namespace Sub {
// The numbers matter beyond being distinct: IsDutySubstate tests them by range, and ReactToNoise
// treats 33 to 35 as one run of photographing steps. A new substate must not land inside those
// ranges by accident.
constexpr int32_t GoToPost = 8;
constexpr int32_t GoToRoute = 10;
constexpr int32_t OnPost = 12;
constexpr int32_t EnRoute = 14;
constexpr int32_t ApproachingNoise = 30;
constexpr int32_t Observing = 31;
constexpr int32_t ApproachingBody = 32;
constexpr int32_t PhotographingCombat = 33;
constexpr int32_t PhotographingBodyFar = 34;
constexpr int32_t PhotographingBodyNear = 35;
constexpr int32_t Horrified = 100;
constexpr int32_t HandsUp = 111;
}  // namespace Sub

// The civilians' side: a soldier of another side threatens them.
constexpr int32_t kCivilianSide = 1;
// What a character shows in its hand.
constexpr int32_t kShowsGun = 2;
constexpr int32_t kShowsClub = 4;
// Timers, in ticks.
constexpr uint32_t kObservingTicks = 100;
constexpr uint32_t kNearBodyTicks = 50;
constexpr uint32_t kStopTicks = 100;
constexpr uint32_t kHidingHearTicks = 100;
// The wait at the post is the base plus a random remainder of the range: 20 + 0 to 20 + 39, so 20
// to 59 ticks.
constexpr uint32_t kStartWaitBase = 20;
constexpr uint32_t kStartWaitRange = 40;
// The reporter's approaches.
constexpr float kApproachDistance = 100.0f;
constexpr uint16_t kApproachNoiseFlags = KTMoveFlag::Run;
// A reporter's pose in front of a body: the action state and its value, and the idle.
constexpr uint16_t kPoseActionState = 15;
constexpr int32_t kIdle = 600;
// The photograph's two commands and the field of its wait.
constexpr int32_t kPhotographPose = 26;
constexpr int32_t kPhotographWaitField = 9;
constexpr int32_t kPhotographShot = 76;
// The panic a PANIC event starts.
constexpr uint8_t kPanicLevel = 8;
constexpr int32_t kPanicAlert = 2;
// An object this near (weighted, largest difference) is picked up at the start.
constexpr float kPickUpReach = 5.0f;
// Every fourth update checks a walk that may have stalled; the third check in a row sends it
// again.
// The script code of a state change is this plus the state.
constexpr int32_t kStateScriptBase = 100;

// The element a stimulus names, by its source kind.
int32_t StimulusElement(const KTStimulus& stimulus)
{
    // Each source kind keeps its element in a different field, so the kind must be checked before
    // a field is read. Kinds that carry no element, such as Position2, give -1, the id that means
    // none.
    switch (stimulus.sourceKind) {
        case KTStimulusSource::Perception:
            return stimulus.noise.sourceId;
        case KTStimulusSource::Element:
            return stimulus.element3;
        case KTStimulusSource::PositionValue:
            return stimulus.element4;
        case KTStimulusSource::Value:
            return stimulus.element5;
        case KTStimulusSource::ElementPair:
            return stimulus.elementA6;
        case KTStimulusSource::PositionElement:
            return stimulus.element7;
        case KTStimulusSource::PositionValues:
            return stimulus.element8;
        case KTStimulusSource::Value11:
            return stimulus.element11;
        default:
            return -1;
    }
}

// The position a stimulus names, by its source kind.
KTMapPosition StimulusPosition(const KTStimulus& stimulus)
{
    // Kinds without a position give a default-constructed one, which the caller can't tell apart
    // from a real position.
    switch (stimulus.sourceKind) {
        case KTStimulusSource::Perception:
            return stimulus.noise.position;
        case KTStimulusSource::Position2:
            return stimulus.position2;
        case KTStimulusSource::PositionValue:
            return stimulus.position4;
        case KTStimulusSource::PositionElement:
            return stimulus.position7;
        case KTStimulusSource::PositionValues:
            return stimulus.position8;
        default:
            return {};
    }
}

// Substates whose progress events go to the base class's HandleDefaultEvent. 100 and 111
// (Horrified and HandsUp) fall just outside the last range because HandleProgressEvent has its own
// cases for them; 13 and 15 are left out too.
bool IsDutySubstate(int32_t substate)
{
    return (substate >= 8 && substate <= 12) || substate == 14 || (substate >= 16 && substate <= 18) ||
           (substate >= 101 && substate <= 104);
}
}  // namespace

KTArtificialBonhomie::KTArtificialBonhomie(KTElementActorNPC& npc) : KTArtificialIntelligenceBase(npc)
{
    state = KTAIState::Default;
}

KTElementActorCivilian* KTArtificialBonhomie::Civilian() const
{
    return dynamic_cast<KTElementActorCivilian*>(owner);
}

// Answers false when the owner is not a civilian or has no profile yet, so callers need no check
// of their own.
bool KTArtificialBonhomie::IsReporter() const
{
    const KTElementActorCivilian* civilian = Civilian();
    return civilian && civilian->Profile() && civilian->Profile()->characterType == KTCharacterType::Reporter;
}

int32_t KTArtificialBonhomie::GetEscort() const { return owner->GetEscort(); }

bool KTArtificialBonhomie::IsCalm() const
{
    return state == KTAIState::Default || state == KTAIState::Wondering || state == KTAIState::Seeking;
}

// The flag changes even when there is no current world; only the list update is skipped then. The
// search keeps an id in the list at most once, so setting or clearing twice does no harm.
void KTArtificialBonhomie::SetHostage(bool on)
{
    hostage = on ? 1 : 0;
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    std::vector<int32_t>& hostages = world->Hostages();
    const auto at = std::find(hostages.begin(), hostages.end(), owner->Id());
    if (on && at == hostages.end()) hostages.push_back(owner->Id());
    if (!on && at != hostages.end()) hostages.erase(at);
}

// ---- Events ----

bool KTArtificialBonhomie::DispatchEvent(KTStimulus& stimulus)
{
    // An event not listed here is dropped without effect. ReturnToDuty is the request ResumeDuty
    // sends itself while the owner is busy, and it comes back with argument 0 whatever the first
    // call was given.
    switch (stimulus.event) {
        case KTAIEvent::View:
        case KTAIEvent::Hear:
        case KTAIEvent::LostLife:
        case KTAIEvent::SeesBody:
        case KTAIEvent::SeesObject:
        case KTAIEvent::SeesFriendInTrouble:
        case KTAIEvent::GotHit:
        case KTAIEvent::LoseConsciousness:
        case KTAIEvent::Panic:
        case KTAIEvent::Stop:
        case KTAIEvent::EnemyRisesWeapon:
            return HandlePerceptionEvent(stimulus);
        case KTAIEvent::OutOfView:
        case KTAIEvent::CouldntReachPoint:
        case KTAIEvent::FitAgain:
        case KTAIEvent::AfterScriptGoOn:
        case KTAIEvent::EscortStart:
        case KTAIEvent::EscortEnd:
            return HandleControlEvent(stimulus);
        case KTAIEvent::ReachPoint:
        case KTAIEvent::Done:
        case KTAIEvent::Timer:
            return HandleProgressEvent(stimulus);
        case KTAIEvent::ReturnToDuty:
            ResumeDuty(0);
            return false;
        default:
            return false;
    }
}

bool KTArtificialBonhomie::HandlePerceptionEvent(const KTStimulus& stimulus)
{
    const int32_t element = StimulusElement(stimulus);
    switch (stimulus.event) {
        case KTAIEvent::View:
            // A calm civilian judges what the other one holds. One already in hiding goes straight
            // to ReactToThreat, whatever is in the hands of the character seen, unless it is a
            // hostage or never surrenders.
            if (IsCalm()) {
                ReactToArmedCharacter(element);
            } else if (state == KTAIState::Fleeing &&
                       (substate == KTAISubstate::FleeingHiding ||
                        substate == KTAISubstate::FleeingHidingOnFleePoint) &&
                       !neverSurrender && !hostage) {
                ReactToThreat();
            }
            break;
        case KTAIEvent::EnemyRisesWeapon:
            if (IsCalm() ||
                (state == KTAIState::Fleeing && substate == KTAISubstate::FleeingHidingOnFleePoint))
                ReactToArmedCharacter(element);
            break;
        case KTAIEvent::Hear:
            // The test relies on the numeric order of the states, with Sleeping the lowest and
            // Seeking the highest of those that react to a noise.
            if (state >= KTAIState::Sleeping && state <= KTAIState::Seeking) {
                ReactToNoise(stimulus);
            } else if (state == KTAIState::Fleeing) {
                if (substate == Sub::Horrified) {
                    TurnTowards(stimulus.noise.position, -1.0f, false);
                } else if (substate == KTAISubstate::FleeingHiding) {
                    // A noise heard in hiding restarts the wait at 100 ticks, so repeated noises
                    // keep the civilian hidden longer.
                    TurnTowards(stimulus.noise.position, -1.0f, false);
                    LaunchTimer(kHidingHearTicks);
                }
            }
            break;
        case KTAIEvent::SeesBody:
            if (IsCalm()) ReactToBody(element);
            break;
        case KTAIEvent::LostLife:
            // Losing life breaks the escort first. Otherwise a later ResumeDuty would find the
            // escort still set and go back to following it.
            if (GetEscort() >= 0) owner->SetEscort(-1);
            lookPoint = GetElementMapPosition(owner->Id());
            if (!neverSurrender) FleeToHidePoint();
            break;
        case KTAIEvent::Panic:
            dangerPoint = StimulusPosition(stimulus);
            PanicAt(dangerPoint, kPanicLevel, kPanicAlert);
            break;
        case KTAIEvent::Stop:
            if (state == KTAIState::Sleeping) break;
            StopMoving();
            LaunchTimer(kStopTicks);
            break;
        default:
            break;
    }
    return false;
}

bool KTArtificialBonhomie::HandleProgressEvent(const KTStimulus& stimulus)
{
    const int32_t event = stimulus.event;
    const bool reached = event == KTAIEvent::ReachPoint, done = event == KTAIEvent::Done;
    const bool timer = event == KTAIEvent::Timer;
    // The substate is chosen first and the event second, so an event that the current step doesn't
    // wait for is ignored. A late Timer from an earlier step, for instance, does nothing while a
    // walk waits for ReachPoint.
    switch (substate) {
        case Sub::ApproachingNoise:
            if (!reached) break;
            SetState(KTAIState::Wondering, Sub::Observing);
            LaunchTimer(kObservingTicks);
            break;
        case Sub::Observing:
            if (timer) ResumeDuty(0);
            break;
        // A reporter's way with a body: the far photograph (34) ends with Done, the walk (32) ends
        // with ReachPoint, and the pose beside it (35) lasts 50 ticks before the reporter runs to
        // hide.
        case Sub::ApproachingBody:
            if (!reached) break;
            SetState(KTAIState::Wondering, Sub::PhotographingBodyNear);
            owner->SetActionState(kPoseActionState, 0);
            owner->StartIdleAction(kIdle);
            LaunchTimer(kNearBodyTicks);
            break;
        case Sub::PhotographingCombat:
            if (!done) break;
            SetState(KTAIState::Wondering, Sub::Observing);
            LaunchTimer(kObservingTicks);
            break;
        case Sub::PhotographingBodyFar:
            if (!done) break;
            SetState(KTAIState::Wondering, Sub::ApproachingBody);
            GoNear(lookPoint, kApproachDistance, 0);
            break;
        case Sub::PhotographingBodyNear:
            if (!timer || neverSurrender) break;
            lookPoint = GetElementMapPosition(owner->Id());
            FleeToHidePoint();
            break;
        case Sub::Horrified:
            if (!timer) break;
            // A hostage that still sees an enemy soldier goes back to duty instead of running.
            // Once no such soldier is in sight, it runs to hide like any other civilian.
            if (hostage && IsThreatened()) {
                ResumeDuty(0);
                break;
            }
            lookPoint = GetElementMapPosition(owner->Id());
            FleeToHidePoint();
            break;
        case KTAISubstate::FleeingPanic:
            // The panic word is cleared only when the panic level has run down to zero, and before
            // the base class handles the event.
            if (panicLevel == 0) panicWord = 0;
            HandleDefaultEvent(stimulus);
            break;
        case Sub::HandsUp:
            if (timer) SurrenderIfThreatened();
            break;
        default:
            if (IsDutySubstate(substate)) HandleDefaultEvent(stimulus);
            break;
    }
    return false;
}

bool KTArtificialBonhomie::HandleControlEvent(const KTStimulus& stimulus)
{
    switch (stimulus.event) {
        case KTAIEvent::CouldntReachPoint:
            // A failed walk while escorted is ignored, so the civilian stays in the escorted
            // substate. Elsewhere, except in panic, a point that can't be reached ends the current
            // plan and duty starts afresh.
            if (substate == KTAISubstate::DefaultEscorted) break;
            if (substate == KTAISubstate::FleeingPanic) {
                if (panicLevel == 0) panicWord = 0;
                HandleDefaultEvent(stimulus);
                break;
            }
            ResumeDuty(0);
            break;
        case KTAIEvent::FitAgain:
            owner->RemoveFromAllNPCs();
            ResumeDuty(0);
            break;
        case KTAIEvent::AfterScriptGoOn: {
            // Replays the events held back during the script, in order of arrival. The conditions
            // are tested again on each pass because a replayed event may itself lock the AI or set
            // move flags, and the rest must then stay queued.
            while (!queuedStimuli.empty() && moveResultFlags == 0 && !locked) {
                // Copied before the pop, since the reference to the front would dangle afterwards.
                // A queued AfterScriptGoOn is dropped, which keeps this loop from being entered
                // again from inside itself.
                KTStimulus queued = queuedStimuli.front();
                PopQueuedStimulus();
                if (queued.event != KTAIEvent::AfterScriptGoOn) HandleEvent(queued);
            }
            // Leftover events or a state other than Default mean that something else now directs
            // the civilian, so the route must not be resumed over it.
            if (!queuedStimuli.empty() || state != KTAIState::Default) break;
            if (route.way && route.GetPointCount() > 0) {
                route.Advance();
                SetState(KTAIState::Default, Sub::EnRoute);
                // The index is checked after Advance because it may have moved past the last way
                // point; in that case no walk is started here.
                if (route.current < route.way->size())
                    GoToWalking(*(*route.way)[route.current], defaultMoveFlags);
            } else {
                ResumeDuty(0);
            }
            break;
        }
        case KTAIEvent::EscortStart:
            SetState(KTAIState::Default, KTAISubstate::DefaultEscorted);
            break;
        case KTAIEvent::EscortEnd:
            // The path is dropped before duty resumes, so that ResumeDuty doesn't start from the
            // way assigned during the escort.
            AssignPath(NoWay);
            ResumeDuty(0);
            break;
        default:
            break;
    }
    return false;
}

// ---- Reactions ----

void KTArtificialBonhomie::ReactToArmedCharacter(int32_t seen)
{
    // Civilians under escort, hostages and reporters don't react to weapons at all. For the rest,
    // a gun counts whichever side its bearer is on, while a club frightens only when held by
    // someone of another side.
    if (IsEscorted() || hostage || IsReporter()) return;
    const KTElementActorHuman* character = KTElementActorHuman::FindHuman(seen);
    if (!character) return;
    const int32_t shown = character->GetHeldWeaponClass(*owner);
    if (shown == kShowsGun) {
        // Set before the reaction, because SetState passes this element to the actor's script for
        // states beyond Seeking.
        targetElement = seen;
        if (!neverSurrender) ReactToThreat();
    } else if (shown == kShowsClub && character->GetSide() != kCivilianSide) {
        targetElement = seen;
        Flee(character->MapPosition(), 50, 10);
    }
}

void KTArtificialBonhomie::ReactToNoise(const KTStimulus& stimulus)
{
    const uint32_t kind = stimulus.noise.kind;
    if (IsEscorted() || (kind != KTStimulusKind::Shot && kind != KTStimulusKind::Explosion)) return;
    const KTMapPosition& where = stimulus.noise.position;
    if (!IsReporter()) {
        // Horrified for 80 + 0 to 39 ticks, longer than for a club (50 to 59) or a body (10 to
        // 19).
        Flee(where, 80, 40);
        return;
    }
    // A reporter already taking photographs finishes that first; a burst of shots would otherwise
    // stop and restart it each time.
    if (substate >= Sub::PhotographingCombat && substate <= Sub::PhotographingBodyNear) return;
    KTEngine* world = KTEngine::Current();
    KTWorldElement* source =
        world && stimulus.noise.sourceId >= 0 ? world->FindById(stimulus.noise.sourceId) : nullptr;
    StopMoving();
    // A human source in plain sight is photographed from where the reporter stands. If the source
    // is unknown, not human or hidden, the reporter runs towards the noise and observes from
    // there.
    if (source && KTElementKind::IsHuman(source->Kind()) && owner->CanSeeElement(*source)) {
        TakePhotograph(stimulus.noise.sourceId);
        SetState(KTAIState::Wondering, Sub::PhotographingCombat);
        return;
    }
    SetState(KTAIState::Wondering, Sub::ApproachingNoise);
    GoNear(where, kApproachDistance, kApproachNoiseFlags);
}

void KTArtificialBonhomie::ReactToBody(int32_t body)
{
    if (GetEscort() >= 0) return;
    const KTMapPosition where = GetElementMapPosition(body);
    if (!IsReporter()) {
        Flee(where, 10, 10);
        return;
    }
    StopMoving();
    // Kept for the next step: when the far photograph is done, HandleProgressEvent walks towards
    // this point.
    lookPoint = where;
    SetState(KTAIState::Wondering, Sub::PhotographingBodyFar);
    TakePhotograph(body);
}

void KTArtificialBonhomie::Flee(const KTMapPosition& from, uint16_t minimum, uint16_t range)
{
    if (neverSurrender) return;
    StopMoving();
    TurnTowards(from, -1.0f, false);
    SetState(KTAIState::Fleeing, Sub::Horrified);
    // A range of 0 gives no spread and avoids a division by zero. The cast to unsigned comes
    // before the remainder, so the spread can't be negative: with 50 and 10 the timer runs 50 to
    // 59 ticks.
    const uint32_t spread = range ? static_cast<uint32_t>(QFRandom()) % range : 0;
    LaunchTimer(minimum + spread);
}

bool KTArtificialBonhomie::IsThreatened() const
{
    KTEngine* world = KTEngine::Current();
    if (!world) return false;
    for (int32_t id : world->Soldiers()) {
        // An id that no longer resolves to a human gives null and is skipped. The sight test
        // stands last, so it runs only for enemies still in action.
        auto* soldier = dynamic_cast<KTElementActorHuman*>(world->FindById(id));
        if (soldier && soldier->GetSide() != kCivilianSide && !soldier->IsOutOfAction() &&
            owner->CanSeeElement(*soldier))
            return true;
    }
    return false;
}

void KTArtificialBonhomie::TakePhotograph(int32_t subject)
{
    if (!IsReporter()) return;
    // Two elements in order: the pose, with a wait that varies by a random remainder of ten, then
    // the shot at the subject. The photographing substates move on only with a Done event.
    auto pose = std::make_unique<KTSequenceElementGeneric>(1, kPhotographPose, owner->Id());
    pose->AddField(kPhotographWaitField, static_cast<int32_t>(QFRandom() % 10));
    auto sequence = std::make_unique<KTSequence>();
    sequence->AddElement(std::move(pose));
    sequence->AddElement(
        std::make_unique<KTSequenceElementDerived>(2, kPhotographShot, owner->Id(), subject));
    // Without a manager the sequence is simply destroyed here, as the unique pointer still owns
    // it.
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        manager->RegisterSequence(std::move(sequence));
}

// ---- The AI's operations ----

void KTArtificialBonhomie::SetState(int32_t newState, int32_t newSubstate)
{
    AddLogEntry(KTAILogKind::StateChange, newSubstate);
    // States named in neither branch leave the alert level as it was.
    if (newState == KTAIState::Sleeping || newState == KTAIState::Default ||
        newState == KTAIState::Wondering || newState == KTAIState::Surrendering)
        SetAlertLevel(0, 0);
    else if (newState == KTAIState::Seeking || newState == KTAIState::Fleeing)
        SetAlertLevel(1, 0);
    // The script hears of the change before the fields below take it, so its handler still finds
    // the old state and substate. Its answer is not used, so it can't refuse the change. The
    // current element is put back afterwards because this call may come from within another
    // script's run.
    if (owner->HasScriptClass() && KTScriptable::ScriptsOn()) {
        const int32_t previous = KTScriptable::CurrentElement();
        KTScriptable::SetCurrentElement(owner->Id());
        const int32_t about = newState <= KTAIState::Seeking ? owner->Id() : targetElement;
        KTAIScriptFilter::Get().FilterAIEvent(*owner, about, kStateScriptBase + newState);
        KTScriptable::SetCurrentElement(previous);
    }
    state = newState;
    substate = newSubstate;
}

void KTArtificialBonhomie::ResumeDuty(uint16_t argument)
{
    panicWord = 0;
    if (owner->IsBusy()) {
        // The request comes back once the action that keeps the civilian busy has ended.
        SetMoveResultFlags(BusyFlag);
        SendEvent(KTAIEvent::ReturnToDuty);
        return;
    }
    // The escort comes before the shared duty, so an escorted civilian doesn't return to its post
    // or route.
    if (GetEscort() >= 0) {
        SetState(KTAIState::Default, KTAISubstate::DefaultEscorted);
        return;
    }
    KTArtificialIntelligenceBase::ResumeDuty(argument);
}

void KTArtificialBonhomie::Start()
{
    // The mask keeps the facing within the 16 directions, 0 to 15, in which the post's direction
    // is stored.
    owner->postDirectionIndex = static_cast<uint32_t>(owner->Placement().direction & 15);
    owner->postDirection.FromDirection16(owner->postDirectionIndex, 1.0f);
    owner->ResetPatrolBand();
    // InitialAction stands first so that it runs even when the AI is locked. The result is kept
    // because the route and the objects are still set up when the civilian may not start yet.
    const bool startsNow = InitialAction(false) && !locked && moveResultFlags == 0;
    route.SetWay(routeWayId);
    startPending = 0;
    owner->SetPostHere();
    if (KTEngine* world = KTEngine::Current()) {
        // The ids are gathered first and collected afterwards, so that picking up an object can't
        // disturb the element list while it is being walked. Objects that already have an owner
        // are left alone.
        std::vector<int32_t> lying;
        for (KTWorldElement* element : world->Elements()) {
            if (!element || KTElementKind::CategoryOf(element->Kind()) != KTElementCategory::Object) continue;
            if (owner->ObjectOwner(element->Id()) >= 0) continue;
            if (ChebyshevDistanceTo(element->Id()) < kPickUpReach) lying.push_back(element->Id());
        }
        for (int32_t id : lying) owner->CollectObject(id);
    }
    // The move flags are read again here, since the steps above may have changed them. With flags
    // set or an empty route, the civilian counts as standing at its post.
    if (moveResultFlags == 0 && route.GetPointCount() > 0) {
        route.CheckObstacles(owner->Placement());
        onRoute = 1;
        timerSubstate = substate;
        if (startsNow) ResumeDuty(0);
        return;
    }
    onRoute = 0;
    if (startsNow) {
        LaunchTimer(static_cast<uint32_t>(QFRandom()) % kStartWaitRange + kStartWaitBase);
        SetState(KTAIState::Default, Sub::OnPost);
        // Copied after SetState, so the timer's substate is OnPost and not the one before it.
        timerSubstate = substate;
    }
}

void KTArtificialBonhomie::Update(uint32_t phase)
{
    if (substate == Sub::Horrified)
        TurnToDirection((owner->Placement().direction + 15 + static_cast<int32_t>(QFRandom() % 3)) % 16,
                        false);
    const bool walking = substate == Sub::GoToPost || substate == Sub::GoToRoute || substate == Sub::EnRoute;
    RetryStalledWalk(phase, walking);
}

void KTArtificialBonhomie::RefreshGoalPoint()
{
    // Each call to FleeToHidePoint in this class is preceded by setting the look point to the
    // civilian's own position; keep the two together.
    lookPoint = GetElementMapPosition(owner->Id());
    FleeToHidePoint();
}

// ---- The savegame ----

bool KTArtificialBonhomie::SerializeDerived(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    // Archives older than this version have no hostage field, so the flag keeps its present value.
    // The order of the fields is the record's layout: moving one, or adding one without a version
    // check, would make existing savegames read wrongly.
    if (file.Version() >= KTArchiveVersion::BonhomieHostage && !kRecord.Fields(file, hostage)) return false;
    if (!kRecord.Fields(file, panicWord, reservedWord, startPending)) return false;
    if (!SerializeElementRef(file, reservedElement)) return false;
    return kRecord.Fields(file, notQuiet);
}
