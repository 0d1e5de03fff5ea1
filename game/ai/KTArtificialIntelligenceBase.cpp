/*
 * Runs each AI event through one fixed sequence: log it, apply the common checks, dispatch it,
 * then turn the pending movement results into follow-up events. A common check can refuse the
 * event, queue it for later or carry it out itself, so a class's own handlers see only what
 * passes. The nesting depth is shared by all AIs and must rise and fall once per handling, since
 * it decides whether a result is sent, replaced by a return to duty or dropped. Locking, unlocking
 * and the timers feed into the same checks. The rest turns codes into names and draws the log,
 * remarks and debug shapes.
 */
#include "game/ai/KTArtificialIntelligenceBase.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>

#include "QFLibNG/QFDrawManager.h"
#include "game/ai/KTAIScriptFilter.h"
#include "game/ai/KTArtificialBonhomie.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/level/KTScriptable.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldGlobals.h"

namespace {
// The named substates, by code; a code without a name is null.
constexpr int32_t kSubstateCount = 112;

// One code with its name, so that the list below can leave gaps; BuildSubstateTable spreads the
// pairs into an array indexed by code.
struct SubstateName {
    int32_t code;
    const char* name;
};

// Every code here must stay below kSubstateCount, because BuildSubstateTable writes to table[code]
// without a test. The highest is 111, which just fits the 112 slots; a higher one needs a larger
// count.
constexpr SubstateName kSubstateNames[] = {
    {1, "SUBSTATE-SLEEPING-FOREVER"},
    {2, "SUBSTATE-SLEEPING-UNCONSCIOUS"},
    {3, "SUBSTATE-SLEEPING-UNCONSCIOUS-FROM-START"},
    {4, "SUBSTATE-SLEEPING-AWAKENING"},
    {8, "SUBSTATE-DEFAULT-GOTOPOST"},
    {9, "SUBSTATE-DEFAULT-GOTOPOST-TURN"},
    {10, "SUBSTATE-DEFAULT-GOTOROUTE"},
    {11, "SUBSTATE-DEFAULT-GOTOROUTE-TURN"},
    {12, "SUBSTATE-DEFAULT-ONPOST"},
    {13, "SUBSTATE-DEFAULT-ONPOST-LOOKING-SIDEWARDS"},
    {14, "SUBSTATE-DEFAULT-ENROUTE"},
    {15, "SUBSTATE-DEFAULT-SCRIPT-DRIVEN"},
    {16, "SUBSTATE-DEFAULT-INMACRO"},
    {17, "SUBSTATE-DEFAULT-INMACRO-WAITING-FOR-DONE"},
    {18, "SUBSTATE-DEFAULT-INMACRO-WAITING-QUEUE"},
    {19, "SUBSTATE-DEFAULT-HOME-SWEET-HOME"},
    {20, "SUBSTATE-DEFAULT-SHOWING-OR-HIDING-FIREARM"},
    {21, "SUBSTATE-DEFAULT-ESCORTED"},
    {24, "SUBSTATE-WONDERING-HEARD-STEPS-REACTIONTIME"},
    {25, "SUBSTATE-WONDERING-WATCHING"},
    {26, "SUBSTATE-WONDERING-LOOKING-1"},
    {27, "SUBSTATE-WONDERING-LOOKING-2"},
    {28, "SUBSTATE-WONDERING-LOOKING-3"},
    {29, "SUBSTATE-WONDERING-CIVILIAN-BODY-REACTIONTIME"},
    {30, "SUBSTATE-WONDERING-REPORTER-APPROACHING-NOISE"},
    {31, "SUBSTATE-WONDERING-REPORTER-OBSERVING"},
    {32, "SUBSTATE-WONDERING-REPORTER-APPROACHING-BODY"},
    {33, "SUBSTATE-WONDERING-REPORTER-PHOTOGRAPHING-COMBAT"},
    {34, "SUBSTATE-WONDERING-REPORTER-PHOTOGRAPHING-BODY-FAR"},
    {35, "SUBSTATE-WONDERING-REPORTER-PHOTOGRAPHING-BODY-NEAR"},
    {36, "SUBSTATE-WONDERING-HESITATING-CORNICE"},
    {39, "SUBSTATE-SEEKING-HEARDNOISE-REACTIONTIME"},
    {40, "SUBSTATE-SEEKING-SEEKPOINT"},
    {41, "SUBSTATE-SEEKING-SEEKPOINT-WATCHING"},
    {42, "SUBSTATE-SEEKING-BODY-REACTIONTIME"},
    {43, "SUBSTATE-SEEKING-BODY"},
    {44, "SUBSTATE-SEEKING-BODY-LOOKING-DEAD-BODY"},
    {45, "SUBSTATE-SEEKING-BODY-AWAKENING-SLEEPER"},
    {46, "SUBSTATE-SEEKING-JUST-WATCHING"},
    {47, "SUBSTATE-SEEKING-ALERT-REACTIONTIME"},
    {48, "SUBSTATE-SEEKING-FRIENDINTROUBLE-REACTIONTIME"},
    {49, "SUBSTATE-SEEKING-RUNNING-TO-FAR-END-OF-CORNICE"},
    {50, "SUBSTATE-SEEKING-RUNNING-TO-NEAR-END-OF-CORNICE"},
    {51, "SUBSTATE-SEEKING-INTERCEPTING-ON-CORNICE"},
    {52, "SUBSTATE-SEEKING-TAKING-OBJECT"},
    {53, "SUBSTATE-SEEKING-BROKEN-AQUARIUM-REACTIONTIME"},
    {54, "SUBSTATE-SEEKING-BROKEN-AQUARIUM"},
    {55, "SUBSTATE-SEEKING-BROKEN-AQUARIUM-WATCHING"},
    {56, "SUBSTATE-SEEKING-SURROUNDING-ENEMY"},
    {59, "SUBSTATE-ATTACKING-REACTIONTIME-TURNING"},
    {60, "SUBSTATE-ATTACKING-REACTIONTIME"},
    {61, "SUBSTATE-ATTACKING-REACTIONTIME-RUNNING"},
    {62, "SUBSTATE-ATTACKING-SHOOTING"},
    {63, "SUBSTATE-ATTACKING-SHOOTING-PAUSE"},
    {64, "SUBSTATE-ATTACKING-LOADING"},
    {65, "SUBSTATE-ATTACKING-RISING-FIREARM"},
    {66, "SUBSTATE-ATTACKING-RISING-CLUB"},
    {67, "SUBSTATE-ATTACKING-CHARGING-CLUB"},
    {68, "SUBSTATE-ATTACKING-GUARD-WAITING-CLUB"},
    {69, "SUBSTATE-ATTACKING-HITTING-CLUB"},
    {70, "SUBSTATE-ATTACKING-HITTING-FIREARM"},
    {71, "SUBSTATE-ATTACKING-RUNNING-TO-COVER"},
    {72, "SUBSTATE-ATTACKING-COVERING"},
    {73, "SUBSTATE-ATTACKING-SHOOTING-FROM-COVER"},
    {74, "SUBSTATE-ATTACKING-SHOOTING-FROM-COVER-PAUSE"},
    {75, "SUBSTATE-ATTACKING-LEAVING-COVER"},
    {76, "SUBSTATE-ATTACKING-WAITING-BECAUSE-FRIEND-IN-LINE-OF-FIRE"},
    {77, "SUBSTATE-ATTACKING-LAUNCHING-GRENADE"},
    {78, "SUBSTATE-ATTACKING-APPROACHING-CORNICE"},
    {79, "SUBSTATE-ATTACKING-WAITING-CORNICE"},
    {80, "SUBSTATE-ATTACKING-APPROACHING"},
    {81, "SUBSTATE-ATTACKING-GRENADEALERT-REACTIONTIME"},
    {82, "SUBSTATE-ATTACKING-GRENADEALERT-RUNNING"},
    {83, "SUBSTATE-ATTACKING-GRENADEALERT-COVERING"},
    {84, "SUBSTATE-ATTACKING-GRENADEALERT-LEAVING-COVER"},
    {85, "SUBSTATE-ATTACKING-GRENADEALERT-LEAVING-COVER-TURN"},
    {86, "SUBSTATE-ATTACKING-GRENADEALERT-APPROACHING"},
    {87, "SUBSTATE-ATTACKING-GRENADEALERT-TAKING"},
    {88, "SUBSTATE-ATTACKING-GRENADEALERT-THROWING"},
    {89, "SUBSTATE-ATTACKING-REACTIONTIME-CIVILIAN-TO-KILL"},
    {90, "SUBSTATE-ATTACKING-RUNNING-TO-BETTER-POSITION"},
    {91, "SUBSTATE-ATTACKING-RUNNING-TO-BETTER-POSITION-TURN"},
    {92, "SUBSTATE-ATTACKING-TAKING-OBJECT"},
    {93, "SUBSTATE-ATTACKING-DUMMY-BEHAVIOUR"},
    {96, "SUBSTATE-MENACING-ARRESTING-ENEMY"},
    {97, "SUBSTATE-MENACING-ARRESTED-ENEMY"},
    {100, "SUBSTATE-FLEEING-LOOKING-HORRIFIED-BEFORE-FLEEING"},
    {101, "SUBSTATE-FLEEING-RUN-TO-HIDE"},
    {102, "SUBSTATE-FLEEING-RUN-TO-DOOR"},
    {103, "SUBSTATE-FLEEING-HIDING"},
    {104, "SUBSTATE-FLEEING-HIDING-ON-FLEE-POINT"},
    {105, "SUBSTATE-FLEEING-RUN-FOR-HELP"},
    {106, "SUBSTATE-FLEEING-ALERTING"},
    {107, "SUBSTATE-FLEEING-PANIC"},
    {108, "SUBSTATE-FLEEING-RUN-TO-GET-NEW-WEAPONS"},
    {111, "SUBSTATE-SURRENDERING-HANDS-UP"},
};

// The position is the remark's number, so a new text belongs at the end: inserting one shifts
// every later remark. Repeated texts are separate remarks, for instance 7 and 21. The accented
// letter is written as a single byte, not as UTF-8.
constexpr const char* kRemarkTexts[] = {
    "Qui va l\xE0?",
    "Die!",
    "Go to hell...",
    "Eat this!",
    "Grenade!",
    "Alert!",
    "Uh-oh...",
    "Don't shoot! I've got a family!",
    "Don't move!",
    "I warned you!",
    "Come back!",
    "What's he doing?",
    "Wake up!",
    "But... He's dead!",
    "Never mind.",
    "Where are these bastards?",
    "What's this?",
    "It's broken!",
    "Ough!",
    "Aaaaagh...",
    "Blablabla",
    "Don't shoot! I've got a family!",
    "Aaaaaaaaaaaaaaaaa!",
    "To be or not to be...",
    "Ough!",
    "Alert!",
    "Aaaagh...",
    "Blablabla",
};
// Taken from the array itself, so the range test in GetRemarkText follows when texts are added.
constexpr int32_t kRemarkCount = static_cast<int32_t>(sizeof kRemarkTexts / sizeof kRemarkTexts[0]);

// The text styles of the titbits the log and the remarks are written in.
constexpr uint32_t kLogStyle = 1;
constexpr uint32_t kRemarkStyle = 2;
constexpr float kLineHeight = 16.0f;
// Taller than the 16-pixel step between lines, so the boxes of neighbouring lines overlap by 4
// pixels.
constexpr float kBoxHeight = 20.0f;
constexpr float kTop = 30.0f;
constexpr float kRightMargin = 30.0f;
// The debug frame: above the NPC's anchor, its half extents.
constexpr float kFrameLift = 55.0f;
constexpr float kFrameHalfWidth = 20.0f;
// With the half width this makes a box of 40 by 4 before clipping.
constexpr float kFrameHalfHeight = 2.0f;

const char* const* BuildSubstateTable()
{
    // Static, so the pointer handed back stays valid after the return, and zeroed, so that codes
    // without a name read as null.
    static const char* table[kSubstateCount] = {};
    for (const SubstateName& entry : kSubstateNames) table[entry.code] = entry.name;
    return table;
}

// printf into a line of text.
std::string Format(const char* format, ...) __attribute__((format(printf, 1, 2)));
std::string Format(const char* format, ...)
{
    char text[256];
    va_list args;
    va_start(args, format);
    // A longer text is cut to 255 characters and still ends in a null, so a long speaker name or
    // remark cannot run past the buffer.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// One line of the developer's displays at (x, y), as wide as the screen allows.
void DrawLine(KTEngine& world, float x, float y, float right, uint32_t style, const std::string& text)
{
    world.OverlayCanvas().DrawTitbitText(text, QFGeoBoundingBox2D(x, y, right, y + kBoxHeight), style);
}

uint8_t Scaled(uint8_t component, float factor)
{
    // The limit comes before the cast because a float above 255 does not fit the byte: 200 * 1.5 =
    // 300 becomes 255. Fractions are cut, so 255 * 0.7 gives 178.
    return static_cast<uint8_t>(std::min(255.0f, static_cast<float>(component) * factor));
}
}  // namespace

// One counter for all NPCs: an event that one AI's handling causes in another counts towards the
// same limits.
uint8_t KTArtificialIntelligenceBase::eventDepth = 0;
uint32_t KTArtificialIntelligenceBase::randomSeed = 0;
uint32_t KTArtificialIntelligenceBase::savedValueA = 0;
uint32_t KTArtificialIntelligenceBase::savedValueB = 0;
uint8_t KTArtificialIntelligenceBase::enemiesFrozen = 0;
uint16_t KTArtificialIntelligenceBase::remarkVariantCounter = 0;
uint8_t KTArtificialIntelligenceBase::soldierFlag = 0;
int32_t KTArtificialIntelligenceBase::searchCounter = 0;
std::list<KTRecentRemark> KTArtificialIntelligenceBase::recentRemarks;

KTArtificialIntelligenceBase::KTArtificialIntelligenceBase(KTElementActorNPC& npc)
    : KTArtificialIntelligence(npc)
{
}

// ---- Names ----

const char* KTArtificialIntelligenceBase::GetSubstateName(int32_t code)
{
    // Built at the first call and kept for the later ones.
    static const char* const* table = BuildSubstateTable();
    // The range is tested before the table is read. That matters for real codes too:
    // AttackingPause is 114 and lies beyond the table, while SleepingHandcuffed is 5 and falls
    // into a gap; both come out as unknown.
    if (code < 0 || code >= kSubstateCount || !table[code]) return "SUBSTATE-???";
    return table[code];
}

const char* KTArtificialIntelligenceBase::GetDecisionName(int32_t code)
{
    return code == DecisionCassos ? "DECISION-CASSOS" : "DECISION-???";
}

const char* KTArtificialIntelligenceBase::GetRemarkText(int32_t remark)
{
    if (remark < 0 || remark >= kRemarkCount) return " ........... ";
    return kRemarkTexts[remark];
}

// ---- The mission start ----

void KTArtificialIntelligenceBase::StartShared(KTEngine& /*world*/)
{
    // DeliverPending compares this depth with its limits, so a count left over from an earlier
    // mission would make results turn into returns to duty, or vanish, too soon.
    eventDepth = 0;
    // A silence's expiry is a tick of the world it was said in.
    remarkSilences.clear();
}

std::unique_ptr<KTArtificialIntelligence> KTArtificialIntelligenceBase::MakeForClass(KTAIClass aiClass,
                                                                                     KTElementActorNPC& owner)
{
    // Any class other than Bonhomie gets the Malignity AI, so a new class value needs its own
    // branch here.
    if (aiClass == KTAIClass::Bonhomie) return std::make_unique<KTArtificialBonhomie>(owner);
    return std::make_unique<KTArtificialMalignity>(owner);
}

// The hooks are static functions, so no AI has to exist yet when they are registered. Unregister
// clears the factory and the state taker again with null.
void KTArtificialIntelligenceBase::Register()
{
    SetFactory(&MakeForClass, &StartShared, &SerializeGlobal);
    KTWorldGlobals::SetUpperStateTaker(&TakeSharedState);
}

void KTArtificialIntelligenceBase::Unregister()
{
    SetFactory(nullptr, nullptr);
    KTWorldGlobals::SetUpperStateTaker(nullptr);
}

// ---- Timers and macro ----

void KTArtificialIntelligenceBase::LaunchTimer(uint32_t ticks)
{
    // The log keeps the ticks as asked for, while the timer runs for at least one: a request for 0
    // is listed as 0 frames but started with 1.
    AddLogEntry(KTAILogKind::TimerLaunched, static_cast<int32_t>(ticks));
    owner->StartAITimer(std::max<uint32_t>(ticks, 1), KTElementActorNPC::EventTimer);
}

void KTArtificialIntelligenceBase::StopMacro()
{
    // macroCursor and macroBytesLeft keep their values here; only the running mark and the timer
    // flag are cleared.
    inMacro = 0;
    owner->ClearAITimerFlag(KTElementActorNPC::MacroTimer);
}

// ---- Event delivery ----

bool KTArtificialIntelligenceBase::HandleEvent(KTStimulus& stimulus)
{
    // Logged before the checks, so that a refusal entry follows the event it belongs to.
    AddLogEntry(KTAILogKind::Event, stimulus.event);
    if (!HandleCommonEvent(stimulus)) {
        // A refused event owes this call as well, since HandleCommonEvent has already raised the
        // depth. The sender gets true, just as for an event that a handler took.
        ProcessPendingFlags();
        return true;
    }
    OnEventAccepted(stimulus);
    // The answer is kept before the pending results are processed, because they can start further
    // handlings that have nothing to do with whether this event was taken.
    const bool taken = DispatchEvent(stimulus);
    ProcessPendingFlags();
    return taken;
}

bool KTArtificialIntelligenceBase::DispatchEvent(KTStimulus& stimulus)
{
    // An override replaces this method, so it has to call it or answer ReturnToDuty itself;
    // otherwise the event Unlock sends has no effect.
    if (stimulus.event != KTAIEvent::ReturnToDuty) return false;
    ResumeDuty(0);
    return true;
}

bool KTArtificialIntelligenceBase::Refuse(int32_t code)
{
    AddLogEntry(KTAILogKind::Refused, code);
    return false;
}

bool KTArtificialIntelligenceBase::HandleCommonEvent(const KTStimulus& stimulus)
{
    // Held back as it came: the sender's record is gone when the queue replays it.
    const KTStimulus copy = stimulus;
    const int32_t event = copy.event;
    // Placed ahead of the moveResultFlags test below, which holds events back in the queue while a
    // result is outstanding.
    if (!moveFailedLatch && owner->IsBusy()) SetMoveResultFlags(BusyFlag);
    // Results left from before this event are forgotten; otherwise ProcessPendingFlags would
    // deliver them as if this event had caused them.
    pendingCouldntReach = pendingReached = pendingDone = 0;
    // Noted for every event, even one that is refused further down.
    previousState = state;
    // Raised before the first return, because every way out is followed by the decrement in
    // ProcessPendingFlags. A return placed above this line would take the byte from 0 to 255, past
    // DropDepth, and pending results would then be dropped.
    ++eventDepth;
    const int32_t scriptId = KTAIEvent::ScriptId(event);
    // The script sees -1 when the stimulus does not come from an element; lastSourceElement then
    // keeps its earlier value.
    int32_t scriptElement = -1;
    if (copy.sourceKind == KTStimulusSource::Element) {
        scriptElement = copy.element3;
        lastSourceElement = copy.element3;
    }
    // Done ahead of the script filter, the freeze and the lock, so the alert level is set even
    // when one of them stops the event.
    if (event == KTAIEvent::LoseConsciousness) SetAlertLevel(0, 1);
    if (owner->HasScriptClass() && KTScriptable::ScriptsOn()) {
        // The event may arrive while another element's script is running, so the current element
        // is remembered and put back before the answer is looked at, on the refusing path too.
        const int32_t previous = KTScriptable::CurrentElement();
        KTScriptable::SetCurrentElement(owner->Id());
        const int32_t answer = KTAIScriptFilter::Get().FilterAIEvent(*owner, scriptElement, scriptId);
        KTScriptable::SetCurrentElement(previous);
        // Zero means the script has swallowed the event; any other answer lets it go on.
        if (answer == 0) return Refuse(KTAIRefusal::ScriptFilter);
    }
    // The filter may have asked for movements: their results are not this event's.
    pendingCouldntReach = pendingReached = pendingDone = 0;
    // A frozen event is neither logged as refused nor queued, so it is lost. The script filter has
    // already seen it by then.
    if (enemiesFrozen) return false;
    if (locked) {
        // ReachPoint and Done are not kept for a replay, even with queueing on. Whether queued or
        // dropped, the event is logged with the same Locked code.
        if (queueWhileLocked && event != KTAIEvent::ReachPoint && event != KTAIEvent::Done)
            queuedStimuli.push_back(copy);
        return Refuse(KTAIRefusal::Locked);
    }
    // The event is only postponed, although the log lists it as refused.
    if (moveResultFlags != 0) {
        queuedStimuli.push_back(copy);
        return Refuse(KTAIRefusal::ResultPending);
    }
    if (owner->IsUnconscious()) {
        if (event == KTAIEvent::FitAgain && owner->IsCarried())
            return Refuse(KTAIRefusal::CarriedUnconscious);
        // This asks the owner's body, while unconsciousSubstate below asks the AI's own state; the
        // two can differ. LoseConsciousness must pass here so that an AI still in a waking
        // substate can be put to sleep further down.
        if (event != KTAIEvent::FitAgain && event != KTAIEvent::LoseConsciousness)
            return Refuse(KTAIRefusal::Unconscious);
    }
    eventScratch = 0;
    // With no timer running, a Timer event counts only in the substate the timer was meant for.
    // With one running for another substate, whatever event gets this far switches it off and then
    // goes on through the checks.
    if (!eventTimerOn) {
        if (event == KTAIEvent::Timer && substate != timerSubstate) return Refuse(KTAIRefusal::StaleTimer);
    } else if (substate != timerSubstate) {
        // The timer was meant for a substate the AI has left.
        owner->ClearAITimerFlag(KTElementActorNPC::EventTimer);
    }
    if (owner->IsDead()) return Refuse(KTAIRefusal::Dead);
    const bool unconsciousSubstate = substate == KTAISubstate::SleepingUnconscious ||
                                     substate == KTAISubstate::SleepingUnconsciousFromStart;
    // A second LoseConsciousness ends here too, so the sleeping state is not entered again.
    if (unconsciousSubstate && event != KTAIEvent::FitAgain) return Refuse(KTAIRefusal::UnconsciousSubstate);
    // Comes before the FitAgain test, so a handcuffed NPC can be knocked out but not woken:
    // FitAgain is refused as Handcuffed. After a knockout the substate is SleepingUnconscious, and
    // FitAgain passes again.
    if (substate == KTAISubstate::SleepingHandcuffed && event != KTAIEvent::LoseConsciousness)
        return Refuse(KTAIRefusal::Handcuffed);
    if (event == KTAIEvent::FitAgain && !unconsciousSubstate) return Refuse(KTAIRefusal::FitWhileConscious);
    // Carried out completely here. The refusal only keeps the event from OnEventAccepted and
    // DispatchEvent, so a class that must react to it cannot do so there. Handcuffed below works
    // the same way.
    if (event == KTAIEvent::LoseConsciousness) {
        StopMacro();
        SetState(KTAIState::Sleeping, KTAISubstate::SleepingUnconscious);
        SetAlertLevel(0, 1);
        return Refuse(KTAIRefusal::ConsciousnessLost);
    }
    if (event == KTAIEvent::Handcuffed) {
        StopMacro();
        SetState(KTAIState::Sleeping, KTAISubstate::SleepingHandcuffed);
        SetAlertLevel(0, 1);
        return Refuse(KTAIRefusal::HandcuffedNow);
    }
    return true;
}

void KTArtificialIntelligenceBase::DeliverPending(uint8_t& flag, int32_t event)
{
    if (!flag) return;
    // Lowered before the event goes out, since its handling can raise the same flag for a new
    // result, which must not be wiped afterwards.
    flag = 0;
    // The depth still includes the handling that is ending. Up to 99 the result is sent as its
    // event, from 100 to 110 the NPC returns to duty instead, and from 111 the result is dropped.
    if (eventDepth < DutyDepth)
        SendEvent(event);
    else if (eventDepth < DropDepth)
        ResumeDuty(0);
}

void KTArtificialIntelligenceBase::ProcessPendingFlags()
{
    // The order sets the priority: if the first event is handled at once, HandleCommonEvent clears
    // the flags still waiting, so a failure wins over an arrival and an arrival over a finished
    // action.
    DeliverPending(pendingCouldntReach, KTAIEvent::CouldntReachPoint);
    DeliverPending(pendingReached, KTAIEvent::ReachPoint);
    DeliverPending(pendingDone, KTAIEvent::Done);
    // Lowered last, so that events sent above are handled one level deeper. This is what lets a
    // chain of results reach the limits: an event at depth 1 has its result handled at depth 2,
    // and so on.
    --eventDepth;
}

void KTArtificialIntelligenceBase::Lock(bool queue)
{
    // Set before the action is stopped, so that an event raised by the stop already meets the
    // lock.
    locked = 1;
    queueWhileLocked = queue ? 1 : 0;
    // The escort's own order keeps running: it is what locked the AI.
    if (owner->GetActionType() != EscortCommand) owner->StopCurrentAction(LockStopLevel);
    StopMacro();
}

void KTArtificialIntelligenceBase::Unlock()
{
    owner->ClearDetectionFlags();
    // Only looks for a go-on; the queue itself is left untouched.
    const bool goOnQueued =
        std::any_of(queuedStimuli.begin(), queuedStimuli.end(),
                    [](const KTStimulus& queued) { return queued.event == KTAIEvent::AfterScriptGoOn; });
    // Must be cleared before ReturnToDuty is sent, or HandleCommonEvent would refuse that event as
    // Locked.
    locked = 0;
    // A queued go-on takes the NPC on from where the script left it: the tick replays it.
    if (state != KTAIState::Sleeping && !goOnQueued && !owner->IsUnconscious())
        SendEvent(KTAIEvent::ReturnToDuty);
}

// ---- The log ----

void KTArtificialIntelligenceBase::DrawLog()
{
    KTEngine* world = KTEngine::Current();
    if (!world) return;
    const uint32_t now = world->WorldTime();
    const float right = KTEngine::GraphicConfig().screenSize.x - kRightMargin;
    float y = kTop;
    // Each call moves y down one line, so the displays below follow one another without gaps,
    // whatever the log holds.
    auto line = [&](float x, const std::string& text) {
        DrawLine(*world, x, y, right, kLogStyle, text);
        y += kLineHeight;
    };
    line(20.0f, Format("Blip Alpha: %i", static_cast<int>(owner->GetMarkCountdown())));
    size_t first = 0;
    const bool changedState = std::any_of(log.begin(), log.end(), [](const KTAILogEntry& entry) {
        return entry.kind == KTAILogKind::StateChange;
    });
    if (!changedState) {
        // The line of the substate stands in for the oldest entry.
        line(20.0f, Format("[%s]", GetSubstateName(substate)));
        // Also right for an empty log: the loop starts at 1, finds no entry and draws nothing.
        first = 1;
    }
    // A finished remark is timed from the latest Speak entry drawn before it: spoken at tick 1200
    // and finished at 1290 gives 90 frames. If that entry is no longer in the log, or was replaced
    // by the substate line, question marks are shown.
    bool spoke = false;
    uint32_t spokeAt = 0;
    for (size_t i = first; i < log.size(); ++i) {
        const KTAILogEntry& entry = log[i];
        switch (entry.kind) {
            case KTAILogKind::Event:
                line(20.0f, Format("Event in frame %i: %s", static_cast<int>(entry.tick),
                                   GetEventName(entry.value)));
                break;
            case KTAILogKind::Refused:
                line(50.0f, Format("     refused! Code #%i", entry.value));
                break;
            case KTAILogKind::StateChange:
                line(50.0f, Format("State change: %s", GetSubstateName(entry.value)));
                break;
            case KTAILogKind::Decision:
                line(50.0f, Format("Decision: %s", GetDecisionName(entry.value)));
                break;
            case KTAILogKind::Speak:
                line(50.0f, Format("Speak: \"%s\"", GetRemarkText(entry.value)));
                spoke = true;
                spokeAt = entry.tick;
                break;
            case KTAILogKind::SpeakImpossible:
                line(50.0f, Format("Speak impossible! Code #%i", entry.value));
                break;
            case KTAILogKind::SpeakFinished:
                line(50.0f,
                     spoke ? Format("Speak finished after %i frames", static_cast<int>(entry.tick - spokeAt))
                           : std::string("Speak finished after ??? frames"));
                break;
            case KTAILogKind::TimerLaunched:
                line(50.0f, Format("Timer launched: %i frames", entry.value));
                break;
            case KTAILogKind::Custom:
                line(50.0f, Format("Custom log point %i", entry.value));
                break;
            default:
                line(50.0f, "unknown log entry");
                break;
        }
    }
    // The signed cast lets an overdue timer show as negative: an end of 500 at tick 503 reads -3
    // instead of a huge number.
    if (eventTimerOn) line(5.0f, Format("Timer: %i", static_cast<int>(eventTimerEnd - now)));
    if (macroTimerOn) line(5.0f, Format("Macro Timer: %i", static_cast<int>(macroTimerEnd - now)));
}

void KTArtificialIntelligenceBase::AddRecentRemark(const std::string& speaker, int32_t remark)
{
    recentRemarks.push_back({RecentRemarkFrames, speaker, remark});
}

void KTArtificialIntelligenceBase::DrawRecentRemarks()
{
    // While the display is off the countdowns stand still, so remarks already listed come back
    // with their remaining frames.
    if (!showRemarkTexts) return;
    KTEngine* world = KTEngine::Current();
    const float right = KTEngine::GraphicConfig().screenSize.x - kRightMargin - 20.0f;
    float y = kTop;
    for (auto it = recentRemarks.begin(); it != recentRemarks.end();) {
        // Tested before it is lowered: an entry starting at 100 is listed in 100 calls and erased
        // in the next. The erase returns the following entry, which is why the loop advances by
        // hand.
        if (it->countdown-- == 0) {
            it = recentRemarks.erase(it);
            continue;
        }
        // Without a world nothing is drawn, but the entries still age.
        if (world)
            DrawLine(*world, 20.0f, y, right, kRemarkStyle,
                     Format("(%s) %s", it->speaker.c_str(), GetRemarkText(it->remark)));
        y += kLineHeight;
        ++it;
    }
}

// ---- The debug frame ----

uint16_t KTArtificialIntelligenceBase::ToPixelColour(uint8_t r, uint8_t g, uint8_t b, uint16_t pixelFormat)
{
    if (pixelFormat == 15) return static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
    if (pixelFormat == 16) return static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3));
    // This is also the value of black, so a caller cannot tell an unsupported format from a black
    // colour.
    return 0;
}

void KTArtificialIntelligenceBase::DrawDebugFrame(const QFGeoBoundingBox2D& box, uint8_t r, uint8_t g,
                                                  uint8_t b, QFDrawManager& draw, uint8_t margin, bool inner)
{
    const uint16_t format = draw.GetBitDepth();
    const float grow = static_cast<float>(margin);
    // The top and left sides lie one pixel further out than the margin: a box from (10, 10) to
    // (50, 14) with margin 2 gives a frame from (7, 7) to (52, 16).
    const QFGeoBoundingBox2D frame(box.min.x - grow - 1.0f, box.min.y - grow - 1.0f, box.max.x + grow,
                                   box.max.y + grow);
    // The darker copy is drawn first, so the frame proper covers it where the two cross.
    if (inner) {
        const QFGeoBoundingBox2D moved(frame.min.x + 1.0f, frame.min.y + 1.0f, frame.max.x + 1.0f,
                                       frame.max.y + 1.0f);
        draw.DrawFrame(0, moved, ToPixelColour(Scaled(r, 0.7f), Scaled(g, 0.7f), Scaled(b, 0.7f), format), 0);
    }
    draw.DrawFrame(0, frame, ToPixelColour(r, g, b, format), 0);
}

void KTArtificialIntelligenceBase::DrawDebugPanel(const QFGeoBoundingBox2D& box, uint8_t r, uint8_t g,
                                                  uint8_t b, QFDrawManager& draw, bool edges)
{
    const uint16_t format = draw.GetBitDepth();
    // The fill comes before the edges, which lie on the box's own border and would otherwise be
    // painted over.
    draw.Fill(0, &box, ToPixelColour(r, g, b, format), 0);
    if (!edges) return;
    // The brighter edge cannot exceed 255, so a white panel gets white top and left edges and only
    // the dark ones stand out.
    const uint16_t light = ToPixelColour(Scaled(r, 1.5f), Scaled(g, 1.5f), Scaled(b, 1.5f), format);
    const uint16_t dark = ToPixelColour(Scaled(r, 0.7f), Scaled(g, 0.7f), Scaled(b, 0.7f), format);
    const QFGeoPoint2D topRight(box.max.x, box.min.y), bottomLeft(box.min.x, box.max.y);
    draw.DrawLine(0, box.min, topRight, light);
    draw.DrawLine(0, box.min, bottomLeft, light);
    draw.DrawLine(0, bottomLeft, box.max, dark);
    draw.DrawLine(0, topRight, box.max, dark);
}

int32_t KTArtificialIntelligenceBase::MapDebugState(int32_t code)
{
    // Only three codes change place: 4 becomes 6, 5 becomes 4 and 6 becomes 5. A code outside 0 to
    // 7 is treated like 0.
    constexpr int32_t kOrder[] = {0, 1, 2, 3, 6, 4, 5, 7};
    if (code < 0 || code > 7) return 0;
    return kOrder[code];
}

void KTArtificialIntelligenceBase::DrawDebug()
{
    KTEngine* world = KTEngine::Current();
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!world || !draw) return;
    const QFGeoBoundingBox2D view = world->ViewBox();
    const QFGeoPoint2D anchor = owner->GetScreenPosition();
    const QFGeoPoint2D above(anchor.x, anchor.y - kFrameLift);
    // Clipped while still in the view's coordinates, then moved to the view's corner below. With
    // the view starting at (100, 200) and the anchor at (110, 300), the centre is (110, 245), the
    // left side is cut from 90 to 100, and the result runs from (0, 43) to (30, 47), provided the
    // view reaches that far.
    QFGeoBoundingBox2D box(
        std::max(above.x - kFrameHalfWidth, view.min.x), std::max(above.y - kFrameHalfHeight, view.min.y),
        std::min(above.x + kFrameHalfWidth, view.max.x), std::min(above.y + kFrameHalfHeight, view.max.y));
    // An NPC whose box lies wholly outside the view ends up with crossed or touching sides after
    // the clipping, and nothing is drawn for it.
    if (box.min.x >= box.max.x || box.min.y >= box.max.y) return;
    box = QFGeoBoundingBox2D(box.min.x - view.min.x, box.min.y - view.min.y, box.max.x - view.min.x,
                             box.max.y - view.min.y);
    DrawDebugFrame(box, 255, 255, 255, *draw, 0, false);
}
