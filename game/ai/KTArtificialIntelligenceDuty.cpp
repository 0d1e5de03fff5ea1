// The duty both AI classes share: a post to stand at or a route of way points to walk, the
// macros way points carry, the NPC's first duty from its level data and the scripts' requests
// that change the duty. Way points' behaviour blocks are level data: every count, offset,
// length and way-point index is checked before it is used, and a bad macro ends with a warning
// while the NPC goes on along its route.

#include <algorithm>
#include <cmath>
#include <memory>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFRandom.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/ai/KTWayPointBehaviour.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTWayPoint.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"

namespace {
constexpr const char* kSource = "KTartificialintelligence";

namespace Sub {
// On the way back to a post the substates run GoToPost, GoToPostTurn, OnPost; on the way back to a
// route they run GoToRoute, GoToRouteTurn and then EnRoute or InMacro. HandleDefaultEvent picks
// the next step from the current substate, so the number must be set to match the event the NPC
// waits for.
constexpr int32_t GoToPost = 8;
constexpr int32_t GoToPostTurn = 9;
constexpr int32_t GoToRoute = 10;
constexpr int32_t GoToRouteTurn = 11;
constexpr int32_t OnPost = 12;
constexpr int32_t EnRoute = 14;
constexpr int32_t ScriptDriven = 15;
constexpr int32_t InMacro = 16;
constexpr int32_t WaitingForDone = 17;
constexpr int32_t WaitingQueue = 18;
// Both ends of this range count as fleeing: HandleDefaultEvent hands 100 and 107 alike to the
// panic handler.
constexpr int32_t FirstFleeing = 100;
constexpr int32_t LastFleeing = 107;
}  // namespace Sub

// The post actions and the postures they are held in.
constexpr int32_t kPostPlain = 4;
// These values serve twice: InitialAction matches them against the idle action of the level data
// and then stores them in postAction, from which ResumeDuty finds the posture to take up again.
constexpr int32_t kPostCrouched = 7;
constexpr int32_t kPostResting = 422;
constexpr int32_t kPostLeaning = 425;
constexpr uint16_t kLeaningPosture = 15;
// Nearer than this (largest coordinate difference) the NPC stands at its post already.
constexpr float kAtPost = 3.0f;
// Nearer than this to the nearest way point the route starts from the next one.
constexpr float kNearWayPoint = 10.0f;
constexpr uint32_t kMacroRestartTicks = 100;
// rand() AND this: the pause of a macro waiting for a free route.
constexpr uint32_t kBlockedWaitMask = 0x32;
// The commands the macros send, and the field of an action.
constexpr int32_t kActCommand = 20;
constexpr int32_t kActionField = 26;
constexpr int32_t kPostStanceCommand = 74;
// The initial actions of the level data.
constexpr int32_t kIdle = 600;
constexpr int32_t kLeaningIdle = 634;
constexpr int32_t kUnconsciousFromStart = 373;
constexpr int32_t kDeadFromStart = 374;
constexpr int32_t kKnockOut = 300;
// The search round a place a script asks of a soldier.
constexpr float kScriptSearchRadius = 300.0f;
constexpr int32_t kScriptStateEvent = 29;

// The larger of the two axis distances, without a square root: from (0, 0) to (3, 4) it gives 4,
// where the straight line is 5. The thresholds above are measured this way.
float Chebyshev(const QFGeoPoint2D& a, const QFGeoPoint2D& b)
{
    return std::max(std::fabs(a.x - b.x), std::fabs(a.y - b.y));
}

// Gives null when there is no way or the index lies past its end, so callers have to test the
// result unless they have already made sure of both.
KTWayPoint* CurrentWayPoint(const KTPath& route)
{
    return route.way && route.current < route.way->size() ? (*route.way)[route.current].get() : nullptr;
}

// The flag is inverted: a walker that will stop gets no flag, one that walks through gets NoStop.
uint16_t NoStopUnless(bool stops) { return stops ? 0 : KTMoveFlag::NoStop; }
}  // namespace

// ---- Back to duty ----

void KTArtificialIntelligenceBase::ResumeDuty(uint16_t /*argument*/)
{
    // Drops what the NPC was busy with, then starts exactly one thing that brings a later event: a
    // walk to the post, a walk to the route, or the post timer if it already stands there.
    SetAlertLevel(0, 0);
    route.ClearQueue();
    objectElement = -1;
    const uint32_t count = route.GetPointCount();
    if (!onRoute || count == 0) {
        // A route without way points leaves the NPC its post.
        uint16_t posture = 0;
        if (postAction == kPostResting) posture = KTHumanPosture::Resting;
        if (postAction == kPostLeaning) posture = kLeaningPosture;
        if (postAction == kPostCrouched) posture = KTHumanPosture::Crouched;
        // Posture 0 means a plain post. It is walked to without TakePost, even if the NPC is
        // already standing on it.
        if (posture == 0) {
            SetState(KTAIState::Default, Sub::GoToPost);
            GoTo(owner->postPosition, 0, 1.0f);
            return;
        }
        // Both conditions must hold to skip the walk. An NPC near its post in another posture
        // still goes through the TakePost move below.
        if (owner->Posture() == posture && Chebyshev(owner->MapPosition(), owner->postPosition) < kAtPost) {
            SetState(KTAIState::Default, Sub::OnPost);
            LaunchTimer(RandomPostWait());
            return;
        }
        SetState(KTAIState::Default, Sub::GoToPost);
        GoTo(owner->postPosition, KTMoveFlag::TakePost, 1.0f);
        return;
    }
    const QFGeoPoint2D here = owner->MapPosition();
    uint32_t nearest = 0;
    float best = Chebyshev(here, *(*route.way)[0]);
    // The strict comparison keeps the lowest index when two way points are equally near. Index 0
    // is already in best, so the loop starts at 1.
    for (uint32_t i = 1; i < count; ++i) {
        const float d = Chebyshev(here, *(*route.way)[i]);
        if (d < best) {
            best = d;
            nearest = i;
        }
    }
    route.SetIndex(nearest);
    // When the nearest way point has the highest index it is approached as it is; the tests for
    // starting further along are skipped.
    if (nearest + 1 < count) {
        bool advance = best < kNearWayPoint;
        if (!advance) {
            const KTWayPoint& point = *(*route.way)[nearest];
            const KTWayPoint& next = *route.GetNextWayPoint();
            // The dot product of the leg to the nearest way point and the leg from there to the
            // next. A negative value means the NPC would walk back and then turn round. Standing
            // at (20, 0) with the nearest at (0, 0) and the next at (100, 0), it is -20 * 100 =
            // -2000, so the route starts from the next one.
            const float dot =
                (point.x - here.x) * (next.x - point.x) + (point.y - here.y) * (next.y - point.y);
            advance = dot < 0.0f;
        }
        if (advance) route.Advance();
    }
    SetState(KTAIState::Default, Sub::GoToRoute);
    const uint16_t flags = defaultMoveFlags | NoStopUnless(WillStopAtWayPoint());
    GoTo(*CurrentWayPoint(route), flags, 1.0f);
}

// ---- The DEFAULT substates' events ----

bool KTArtificialIntelligenceBase::HandleDefaultEvent(const KTStimulus& stimulus)
{
    // The result tells whether the current substate used the event. An event that does not fit the
    // substate changes nothing and gives false.
    const int32_t event = stimulus.event;
    const bool reached = event == KTAIEvent::ReachPoint, done = event == KTAIEvent::Done;
    const bool timer = event == KTAIEvent::Timer;
    if (substate >= Sub::FirstFleeing && substate <= Sub::LastFleeing) return HandlePanicEvent(stimulus);
    switch (substate) {
        case Sub::GoToPost:
            if (!reached && !done) return false;
            SetState(KTAIState::Default, Sub::GoToPostTurn);
            TurnToDirection(DirectionOf(owner->postDirection, 1.0f), false);
            return true;
        case Sub::GoToPostTurn:
            if (!done) return false;
            SetState(KTAIState::Default, Sub::OnPost);
            LaunchTimer(RandomPostWait());
            return true;
        case Sub::GoToRoute: {
            if (!reached) return false;
            // The substate changes before any event is sent, because the Done sent below, or the
            // one that follows the turn, has to be met by GoToRouteTurn, which then calls
            // ArriveAtWayPoint.
            SetState(KTAIState::Default, Sub::GoToRouteTurn);
            const KTWayPoint* point = CurrentWayPoint(route);
            const uint32_t count = route.GetPointCount();
            // With fewer than two way points there is none to turn away from, and a way point
            // without data has nothing to be done at it, so the turn is skipped by sending Done at
            // once.
            if (count < 2 || !point || point->dataLength == 0) {
                SendEvent(KTAIEvent::Done);
                return true;
            }
            // Facing on along the way: away from the way point the walker comes from.
            const uint32_t at = route.current;
            // The index the walker comes from depends on the walking direction. At either end
            // there is none behind, so the neighbour is used: with 4 way points, index 0 walking
            // forward gives 1, and index 3 walking backward gives 2. The count of at least two,
            // tested above, keeps these indexes within the way.
            uint32_t before = route.forward ? (at > 0 ? at - 1 : 1) : (at + 1 < count ? at + 1 : at - 1);
            const KTWayPoint& from = *(*route.way)[before];
            const QFGeoPoint2D here = owner->MapPosition();
            QFGeoVector2D vector;
            vector.x = here.x - from.x;
            vector.y = here.y - from.y;
            auto turn = std::make_unique<KTSequenceElementGeneric>(1, KTAICommand::Turn, owner->Id());
            turn->AddField(KTAICommand::DirectionField, DirectionOf(vector, 1.0f));
            auto sequence = std::make_unique<KTSequence>();
            sequence->AddElement(std::move(turn));
            if (KTSequenceManager* manager = KTSequenceManager::Current())
                manager->RegisterSequence(std::move(sequence));
            return true;
        }
        case Sub::GoToRouteTurn:
            return done && ArriveAtWayPoint();
        case Sub::EnRoute:
            return reached && ArriveAtWayPoint();
        case Sub::OnPost:
            if (!timer) return false;
            // The timer keeps the post alive: each one launches the next, unless StopsAfterMacro
            // takes over.
            if (!StopsAfterMacro()) LaunchTimer(RandomPostWait());
            return true;
        case Sub::WaitingForDone:
            if (!done) return false;
            RunMacro(false);
            return true;
        case Sub::WaitingQueue:
            if (!timer) return false;
            // A blocked route is tested again after a random pause. The mask is 50, binary 110010,
            // so the pause is one of 0, 2, 16, 18, 32, 34, 48 or 50 and not an even spread; a
            // random 31 gives 18.
            if (IsRouteBlocked())
                LaunchTimer(static_cast<uint32_t>(QFRandom()) & kBlockedWaitMask);
            else
                RunMacro(false);
            return true;
        default:
            return false;
    }
}

// Decides what happens at a way point, in this order: without data the NPC walks on, with a script
// the handler runs, otherwise a macro is drawn and started. It gives false only when there is no
// current way point; ResumeDuty has then already been called.
bool KTArtificialIntelligenceBase::ArriveAtWayPoint()
{
    const uint32_t count = route.GetPointCount();
    KTWayPoint* point = CurrentWayPoint(route);
    if (count == 0 || !point) {
        ResumeDuty(0);
        return false;
    }
    if (point->dataLength == 0) {
        // Has to be read before SetState below overwrites the substate. It decides whether the
        // next leg gets the Straight flag.
        const bool wasEnRoute = substate == Sub::EnRoute;
        route.Advance();
        if (StopsAfterMacro()) return true;
        if (count == 1) {
            // A way of one point is a post there.
            onRoute = 0;
            owner->SetPostHere();
            ResumeDuty(0);
            return true;
        }
        SetState(KTAIState::Default, Sub::EnRoute);
        uint16_t flags = defaultMoveFlags | NoStopUnless(WillStopAtWayPoint());
        if (wasEnRoute) flags |= KTMoveFlag::Straight;
        GoToWalking(*CurrentWayPoint(route), flags);
        return true;
    }
    if (point->hasScript) {
        ReachWayPoint(*point);
        return true;
    }
    KTWayPointMacro macro;
    if (!ChooseWayPointMacro(macro)) {
        ContinueRoute();
        return true;
    }
    // The narrowing keeps the value, because ChooseWayPointMacro refuses lengths above INT16_MAX.
    macroBytesLeft = static_cast<int16_t>(macro.length);
    macroCursor = macro.bytes;
    SetState(KTAIState::Default, Sub::InMacro);
    // Allows one pause at the end of the macro. On a way of one point RunMacro uses it up before
    // the macro is drawn again.
    macroRestart = 1;
    RunMacro(false);
    return true;
}

// Finds the choice table that fits the route's present state and lets a random percentage pick a
// macro from it. It gives false when there is no table, no macro, or one too long for the block or
// for macroBytesLeft; the caller then walks on.
bool KTArtificialIntelligenceBase::ChooseWayPointMacro(KTWayPointMacro& macro)
{
    const KTWayPoint* point = CurrentWayPoint(route);
    if (!point) return false;
    const KTWayPointBehaviour behaviour(*point);
    uint16_t table = 0;
    if (!behaviour.ChoiceTableFor(route, table)) return false;
    if (!behaviour.ChooseMacro(table, TakeRandomPercent(), macro)) return false;
    if (macro.truncated || macro.length > INT16_MAX) {
        BadMacro("its length runs past the behaviour block");
        return false;
    }
    return true;
}

void KTArtificialIntelligenceBase::ContinueRoute()
{
    SetState(KTAIState::Default, Sub::EnRoute);
    // A way of one point has nowhere to walk to, so only pendingReached is set in place of a move.
    if (route.GetPointCount() == 1) {
        pendingReached = 1;
        return;
    }
    route.Advance();
    const KTWayPoint* point = CurrentWayPoint(route);
    if (!point) return;
    GoToWalking(*point, defaultMoveFlags | KTMoveFlag::Straight | NoStopUnless(WillStopAtWayPoint()));
}

void KTArtificialIntelligenceBase::ReachWayPoint(KTWayPoint& point)
{
    if (!KTScriptable::ScriptsOn()) {
        route.Advance();
        return;
    }
    // The handler knows its actor as the current element, until the script host passes it.
    const int32_t previous = KTScriptable::CurrentElement();
    KTScriptable::SetCurrentElement(owner->Id());
    point.Call("ReachPoint");
    // The former element is put back, so that a handler which was already running when this one
    // was called still finds its own actor.
    KTScriptable::SetCurrentElement(previous);
    // A handler that put the NPC into ScriptDriven keeps it there; otherwise this event tells the
    // NPC to go on.
    if (substate != Sub::ScriptDriven) SendEvent(KTAIEvent::AfterScriptGoOn);
}

// ---- Macros ----

void KTArtificialIntelligenceBase::BadMacro(const char* what)
{
    // Only reports. Ending the macro or choosing to walk on is left to the caller. Without a
    // current way point the position is given as (0, 0).
    const KTWayPoint* point = CurrentWayPoint(route);
    ReportError(false, kSource, __LINE__, "AI error: macro of way point %u of way %d at (%f, %f): %s",
                static_cast<unsigned>(route.current), static_cast<int>(route.wayIndex),
                point ? static_cast<double>(point->x) : 0.0, point ? static_cast<double>(point->y) : 0.0,
                what);
}

// Tests count bytes against two limits: what is left of the macro, and the behaviour block of the
// current way point. With 1 byte left, a request for a 2-byte operand fails. The cursor must lie
// in the current way point's block, so a macro cannot be read on after the route index has moved.
bool KTArtificialIntelligenceBase::MacroBytesFit(uint32_t count) const
{
    const KTWayPoint* point = CurrentWayPoint(route);
    if (!point || !macroCursor || macroBytesLeft < static_cast<int32_t>(count)) return false;
    const KTWayPointBehaviour behaviour(*point);
    const uint8_t* begin = behaviour.Data();
    return macroCursor >= begin && macroCursor + count <= begin + behaviour.Size();
}

// Drops the remaining commands and lets RunMacro take its end-of-macro branch, which decides how
// the route goes on.
void KTArtificialIntelligenceBase::EndMacro()
{
    macroBytesLeft = 0;
    RunMacro(false);
}

// Carries out one command per call. Commands that finish at once call it again for the next; those
// that take time return, and a later event continues the macro. Each such call has used up at
// least one byte or set macroBytesLeft to 0, so the recursion ends. keepWayPoint is true only
// after GoToPoint, whose target must not be advanced past.
void KTArtificialIntelligenceBase::RunMacro(bool keepWayPoint)
{
    using namespace KTMacroCommand;
    if (state == KTAIState::Default) substate = Sub::InMacro;
    eventScratch = 0;
    const uint32_t count = route.GetPointCount();
    if (macroBytesLeft < 1) {
        if (StopsAfterMacro()) {
            StopMacro();
        } else if (count == 1) {
            // On a way of one point the macro repeats. The first time its end is reached a timer
            // of 100 ticks is started; the next time the flag is clear, and ReachPoint under
            // EnRoute leads to ArriveAtWayPoint, which draws a macro anew.
            if (macroRestart) {
                substate = Sub::InMacro;
                macroRestart = 0;
                owner->StartAITimer(kMacroRestartTicks, KTElementActorNPC::MacroTimer);
            } else {
                StopMacro();
                substate = Sub::EnRoute;
                SendEvent(KTAIEvent::ReachPoint);
            }
        } else {
            if (!keepWayPoint) route.Advance();
            substate = Sub::EnRoute;
            if (const KTWayPoint* point = CurrentWayPoint(route))
                GoToWalking(*point, defaultMoveFlags | NoStopUnless(WillStopAtWayPoint()));
            StopMacro();
        }
        return;
    }
    if (!MacroBytesFit(1)) {
        BadMacro("its commands run past the behaviour block");
        return EndMacro();
    }
    --macroBytesLeft;
    const uint8_t code = *macroCursor++;
    inMacro = 1;
    uint16_t operand = 0;
    if (HasOperand(code)) {
        if (!MacroBytesFit(2)) {
            BadMacro("a command lacks its operand");
            return EndMacro();
        }
        // The operand is stored low byte first and put together byte by byte, so alignment does
        // not matter: the bytes 0x2C 0x01 give 0x012C, which is 300.
        operand = static_cast<uint16_t>(macroCursor[0] | macroCursor[1] << 8);
        // A jump to another way point drops the rest of the macro and TakeWay stops it, so these
        // two have no need to step past their operand.
        if (code != GoToPoint && code != TakeWay) {
            macroCursor += 2;
            macroBytesLeft = static_cast<int16_t>(macroBytesLeft - 2);
        }
    }
    switch (code) {
        case Reverse:
            route.forward = !route.forward;
            return RunMacro(false);
        case PassPoint:
            // This advance comes on top of the one RunMacro makes when a macro ends, so on a way
            // of several points the next one is passed over.
            route.Advance();
            return EndMacro();
        case GoToPoint:
            if (operand == route.current) {
                ReportError(
                    true, kSource, __LINE__,
                    "It's a crusade of the Good against the Evil ! : NPC going from a waypoint to the same "
                    "waypoint !");
                return;
            }
            if (operand >= count) {
                BadMacro("it names a way point the way does not have");
                return EndMacro();
            }
            // Moves the index only; the walk starts in the end-of-macro branch. Bytes left must be
            // 0 by then, since they belong to the former way point's block.
            route.SetIndex(operand);
            macroBytesLeft = 0;
            return RunMacro(true);
        case Turn:
            // Set before the turn is asked for, so that its Done is met by WaitingForDone, which
            // runs the next command.
            substate = Sub::WaitingForDone;
            TurnToDirection(operand, false);
            return;
        case Wait:
            owner->StartAITimer(operand, KTElementActorNPC::MacroTimer);
            // A macro with a wait in it needs no further pause, so on a way of one point it starts
            // again without the extra 100 ticks.
            macroRestart = 0;
            return;
        case CheckForA:
        case CheckForB:
            ReportError(true, kSource, __LINE__, "Macro command CheckFor no more supported!");
            return;
        case TakePostHere:
            // AssignPath stops the macro and makes this spot the post, so no further command is
            // run.
            AssignPath(NoWay);
            return;
        case TakeWay:
            AssignPath(operand);
            StopMacro();
            // Called outright, so the NPC takes up its duty even where ReturnToDutyUnlessHeld sent
            // no event.
            ResumeDuty(0);
            return;
        case RunOn:
        case RunOff:
        case UprightOn:
        case UprightOff: {
            // The choice is kept in defaultMoveFlags, so it holds for later legs of the route too,
            // until another command changes it.
            const uint16_t bit = code == RunOn || code == RunOff ? KTMoveFlag::Run : KTMoveFlag::Upright;
            if (code == RunOn || code == UprightOn)
                defaultMoveFlags |= bit;
            else
                defaultMoveFlags = static_cast<uint16_t>(defaultMoveFlags & ~bit);
            // Applied after setting and clearing alike, so a civilian does not keep these flags
            // even if the macro just asked for one.
            if (KTElementKind::IsCivilian(owner->Kind()))
                defaultMoveFlags = static_cast<uint16_t>(defaultMoveFlags & ~CivilianWalkingFlags);
            return RunMacro(false);
        }
        case LookLeft:
            ReportError(true, kSource, __LINE__, "Macro command LookLeft no more supported!");
            return;
        case LookRight:
            ReportError(true, kSource, __LINE__, "Macro command LookRight no more supported!");
            return;
        case Act: {
            auto act = std::make_unique<KTSequenceElementGeneric>(1, kActCommand, owner->Id());
            act->AddField(kActionField, static_cast<int32_t>(operand));
            auto sequence = std::make_unique<KTSequence>();
            sequence->AddElement(std::move(act));
            if (KTSequenceManager* manager = KTSequenceManager::Current())
                manager->RegisterSequence(std::move(sequence));
            substate = Sub::WaitingForDone;
            return;
        }
        case WaitForRoute:
            // The Timer event is sent at once, so the WaitingQueue case tests the route without a
            // first pause: a free route runs the next command straight away, a blocked one
            // launches the random timer.
            substate = Sub::WaitingQueue;
            timerSubstate = Sub::WaitingQueue;
            SendEvent(KTAIEvent::Timer);
            return;
        case PatrolDirection:
            ReportError(true, kSource, __LINE__, "Macro command PatrolDirection no more supported!");
            return;
        case PatrolStart:
            ReportError(true, kSource, __LINE__, "Macro command PatrolStart no more supported!");
            return;
        case PostStance: {
            substate = Sub::WaitingForDone;
            auto sequence = std::make_unique<KTSequence>();
            sequence->AddElement(std::make_unique<KTSequenceElement>(1, kPostStanceCommand, owner->Id()));
            if (KTSequenceManager* manager = KTSequenceManager::Current())
                manager->RegisterSequence(std::move(sequence));
            return;
        }
        default:  // End, and every code above the table
            return EndMacro();
    }
}

// ---- The first duty ----

bool KTArtificialIntelligenceBase::InitialAction(bool pickTarget)
{
    // Plain is the starting value; the crouched, resting and leaning cases replace it, so
    // ResumeDuty can later restore the posture. The result is false where the case has set a
    // posture and started an idle action itself, and true for the plain and the unsupported codes.
    postAction = kPostPlain;
    routeStartPending = 0;
    const auto pick = [this, pickTarget] {
        if (!pickTarget) return;
        // The cast gives null for an owner that is not a soldier, who then takes no weapon in
        // hand.
        if (auto* soldier = dynamic_cast<KTElementActorSoldier*>(owner)) soldier->TakeWeaponInHand();
    };
    const int32_t code = owner->levelIdleAction;
    switch (code) {
        case 0:
        case 1:
        case 4:
            SetState(KTAIState::Default, Sub::OnPost);
            LaunchTimer(RandomPostWait());
            pick();
            return true;
        case kPostCrouched:
            SetState(KTAIState::Default, Sub::OnPost);
            owner->SetPosture(KTHumanPosture::Crouched);
            owner->StartIdleAction(kIdle);
            postAction = kPostCrouched;
            pick();
            return false;
        case kUnconsciousFromStart:
            SetState(KTAIState::Sleeping, KTAISubstate::SleepingUnconsciousFromStart);
            owner->OnHit(0, kKnockOut, -1, 0);
            owner->SetPosture(KTHumanPosture::Unconscious);
            owner->StartIdleAction(kIdle);
            return false;
        case kDeadFromStart:
            SetState(KTAIState::Sleeping, KTAISubstate::SleepingForever);
            // Taking away exactly what the character has brings the life points to zero: with 40
            // left, -40 is added. An owner without a character only gets the posture.
            if (owner->character) owner->character->AddLifePoints(-owner->character->GetLifePoints());
            owner->SetPosture(KTHumanPosture::Dead);
            owner->StartIdleAction(kIdle);
            return false;
        case kPostResting:
            SetState(KTAIState::Default, Sub::OnPost);
            LaunchTimer(RandomPostWait());
            owner->SetPosture(KTHumanPosture::Resting);
            owner->StartIdleAction(kIdle);
            postAction = kPostResting;
            return false;
        case kPostLeaning:
            SetState(KTAIState::Default, Sub::OnPost);
            owner->SetPosture(kLeaningPosture);
            owner->StartIdleAction(kLeaningIdle);
            postAction = kPostLeaning;
            return false;
        default: {
            // An unknown code is treated as a plain post, so the NPC still has a duty after the
            // report.
            SetState(KTAIState::Default, Sub::OnPost);
            LaunchTimer(RandomPostWait());
            const QFGeoPoint2D here = owner->MapPosition();
            // The code is printed as its low 16 bits, so -1 appears as 65535.
            ReportError(false, kSource, __LINE__, "Actor at (%f, %f): Initial action %u not supported by AI.",
                        static_cast<double>(here.x), static_cast<double>(here.y),
                        static_cast<unsigned>(code & 0xFFFF));
            return true;
        }
    }
}

// ---- Changes of duty ----

void KTArtificialIntelligenceBase::ReturnToDutyUnlessHeld()
{
    // When the NPC is locked or in another state no event is sent. The changed post or route stays
    // stored and is used the next time ResumeDuty runs.
    if (!locked && state == KTAIState::Default) SendEvent(KTAIEvent::ReturnToDuty);
}

bool KTArtificialIntelligenceBase::AssignPath(uint16_t wayIndex)
{
    StopMacro();
    // Two index values stand for no way at all: both make the present spot the post, one as a
    // plain post and the other as a resting one.
    if (wayIndex == NoWay || wayIndex == NoWayResting) {
        onRoute = 0;
        route.SetWay(-1);
        // The post has to be set before the return to duty, because ResumeDuty walks to
        // postPosition.
        owner->SetPostHere();
        postAction = wayIndex == NoWay ? kPostPlain : kPostResting;
        routeStartPending = 0;
        ReturnToDutyUnlessHeld();
        return true;
    }
    onRoute = 1;
    const KTHikingGuide* guide = KTHikingGuide::Current();
    if (!guide || wayIndex >= guide->WayCount()) {
        const QFGeoPoint2D here = owner->MapPosition();
        ReportError(true, kSource, __LINE__, "Assigned illegal path on point (%f,%f) !",
                    static_cast<double>(here.x), static_cast<double>(here.y));
        return true;
    }
    route.SetWay(wayIndex);
    postAction = kPostPlain;
    ReturnToDutyUnlessHeld();
    return true;
}

void KTArtificialIntelligenceBase::ScriptSetPatrolPath(int32_t wayIndex)
{
    StopMacro();
    // Both 0 and -1 take the NPC off its route here, so a script cannot assign way 0 through this
    // call.
    if (wayIndex == 0 || wayIndex == -1) {
        onRoute = 0;
        route.SetWay(-1);
        owner->SetPostHere();
        routeStartPending = 0;
        // The duty this resumes still sees the former post action.
        ReturnToDutyUnlessHeld();
        postAction = kPostPlain;
        return;
    }
    KTHikingGuide* guide = KTHikingGuide::Current();
    // The sign is tested before the cast, since -5 would turn into 4294967291. For a way that is
    // not found the function leaves before onRoute and the route are touched, so the former duty
    // stays, though its macro has been stopped.
    KTHikingGuide::Way* way = guide && wayIndex > 0 ? guide->WayAt(static_cast<uint32_t>(wayIndex)) : nullptr;
    if (!way) {
        const QFGeoPoint2D here = owner->MapPosition();
        ReportError(false, kSource, __LINE__,
                    "Script error: SetPatrolPath: the NPC at (%f, %f) was given way %d, "
                    "which the network of ways does not have",
                    static_cast<double>(here.x), static_cast<double>(here.y), static_cast<int>(wayIndex));
        return;
    }
    onRoute = 1;
    route.AssignWay(way);
    postAction = kPostPlain;
    ReturnToDutyUnlessHeld();
}

void KTArtificialIntelligenceBase::ScriptSetPost(const KTMapPosition& position, int32_t direction)
{
    StopMacro();
    route.SetWay(-1);
    onRoute = 0;
    owner->postPosition = position;
    // Only the low four bits count, which wraps the number into the 16 directions: 17 becomes 1
    // and -1 becomes 15.
    owner->postDirection.FromDirection16(static_cast<uint32_t>(direction & 15), 1.0f);
    routeStartPending = 0;
    postAction = kPostPlain;
    ReturnToDutyUnlessHeld();
}

// Takes three states: Default, Seeking and Fleeing; others are ignored. Default is sent even to a
// locked NPC, since it does not go through ReturnToDutyUnlessHeld.
void KTArtificialIntelligenceBase::ScriptSetState(int32_t newState)
{
    if (newState == KTAIState::Default) {
        SendEvent(KTAIEvent::ReturnToDuty);
        return;
    }
    if (newState != KTAIState::Seeking && newState != KTAIState::Fleeing) return;
    KTStimulus stimulus;
    stimulus.event = kScriptStateEvent;
    HandleCommonEvent(stimulus);
    if (newState == KTAIState::Seeking) {
        // The search is centred on where the NPC stands now and is given no direction.
        SearchPosition(owner->MapPosition(), kScriptSearchRadius, 0, NoDirection);
    } else {
        lookPoint = owner->MapPosition();
        FleeToHidePoint();
    }
    ProcessPendingFlags();
}
