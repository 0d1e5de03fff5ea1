#pragma once
// The shared mind of civilians and soldiers: the AI that KTArtificialBonhomie and
// KTArtificialMalignity extend. It keeps the rest of the AI's state (what the NPC is busy with,
// its route and macro, the pending results of its orders), the names of its codes, the event
// delivery every class goes through (the common checks, the pending results that become events
// after a handling, the nesting depth, the script lock and the queue of held-back events), the
// AI log's drawing and the debug frame. Elements are named by id, -1 for none.
//
// Event delivery: a derived class takes an event through HandleEvent, which logs it, runs the
// common checks (HandleCommonEvent) and, when they let it through, hands it to the class's
// OnEventAccepted and DispatchEvent; ProcessPendingFlags ends every handling, accepted or not.

#include <cstdint>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/level/KTMapPosition.h"
#include "game/navigation/KTPath.h"

class QFDrawManager;

// The substates (besides those the NPC tests itself, KTAISubstate).
namespace KTAISubstate {
constexpr int32_t SleepingAwakening = 4;
constexpr int32_t SleepingHandcuffed = 5;  // no name in the log
constexpr int32_t DefaultEscorted = 21;
constexpr int32_t AttackingPause = 114;       // no name in the log
constexpr int32_t DefaultTakingObject = 115;  // no name in the log
}  // namespace KTAISubstate

// The kinds of the AI log's entries.
namespace KTAILogKind {
constexpr int32_t Event = 0;
constexpr int32_t Refused = 1;
constexpr int32_t StateChange = 2;
constexpr int32_t Decision = 3;
constexpr int32_t Speak = 4;
constexpr int32_t SpeakImpossible = 5;
constexpr int32_t SpeakFinished = 6;  // KTArtificialIntelligence::RemarkFinishedLog
constexpr int32_t TimerLaunched = 7;
constexpr int32_t Custom = 8;
}  // namespace KTAILogKind

// Why the common handling refused an event (the value of a Refused log entry).
namespace KTAIRefusal {
constexpr int32_t ScriptFilter = 0;
constexpr int32_t Locked = 2;
constexpr int32_t ResultPending = 3;
constexpr int32_t CarriedUnconscious = 7;
constexpr int32_t Unconscious = 8;
constexpr int32_t StaleTimer = 9;
constexpr int32_t Dead = 10;
constexpr int32_t UnconsciousSubstate = 11;
constexpr int32_t Handcuffed = 12;
constexpr int32_t FitWhileConscious = 13;
constexpr int32_t ConsciousnessLost = 14;
constexpr int32_t HandcuffedNow = 15;
}  // namespace KTAIRefusal

// A remark recently spoken, as the developer's display lists it.
struct KTRecentRemark {
    int16_t countdown = 0;
    std::string speaker;
    int32_t remark = 0;
};

class KTArtificialIntelligenceBase : public KTArtificialIntelligence {
public:
    // The decision code with a name.
    static constexpr int32_t DecisionCassos = 15;
    // The frames a recent remark stays listed.
    static constexpr int16_t RecentRemarkFrames = 100;
    // From this depth a pending result sends the NPC back to its duty instead of its event, and
    // from the second it is dropped: chains of events cannot run away.
    static constexpr uint8_t DutyDepth = 100;
    static constexpr uint8_t DropDepth = 111;
    // The order whose handling locks the AI itself (the start of an escort).
    static constexpr int32_t EscortCommand = 125;
    // The stop level of the action a lock ends.
    static constexpr uint32_t LockStopLevel = 8;

    explicit KTArtificialIntelligenceBase(KTElementActorNPC& npc);

    // ---- Names ----
    static const char* GetEventName(int32_t code) { return KTAIEvent::Name(code); }
    static const char* GetSubstateName(int32_t code);
    static const char* GetDecisionName(int32_t code);
    static const char* GetRemarkText(int32_t remark);

    // ---- The operations the base answers ----
    void ResumeDuty(uint16_t) override {}
    void Start() override {}
    void Update(uint32_t) override {}
    // The shared event skeleton (see the top of this file); true for a refused event, else
    // DispatchEvent's answer.
    bool HandleEvent(KTStimulus& stimulus) override;
    void Lock(bool queue) override;
    void Unlock() override;
    void DrawLog() override;
    void DrawDebug() override;

    // ---- Event delivery ----
    // The common checks of every event; true when the class may go on with it. It raises the
    // depth, which the ProcessPendingFlags owed after it lowers.
    bool HandleCommonEvent(const KTStimulus& stimulus);
    // The pending results become their events (or a return to duty, or nothing, by the depth);
    // then the depth drops by one.
    void ProcessPendingFlags();
    // The event timer for that many world ticks (at least one), logged.
    void LaunchTimer(uint32_t ticks);
    // Stops the macro: no macro runs and its timer is off.
    void StopMacro();

    // ---- The log and the developer's displays ----
    // The recent remarks, one line each while showRemarkTexts is on; each entry lives its
    // countdown of frames.
    static void DrawRecentRemarks();
    // A remark that starts is listed for RecentRemarkFrames frames.
    static void AddRecentRemark(const std::string& speaker, int32_t remark);
    // The 15- or 16-bit screen colour of (r, g, b); 0 for any other pixel format.
    static uint16_t ToPixelColour(uint8_t r, uint8_t g, uint8_t b, uint16_t pixelFormat);
    // A frame around the box grown by the margin on the back buffer, inside it (inner) the box
    // moved by a pixel in a darker colour first.
    static void DrawDebugFrame(const QFGeoBoundingBox2D& box, uint8_t r, uint8_t g, uint8_t b,
                               QFDrawManager& draw, uint8_t margin, bool inner);
    // A filled box on the back buffer, with edges lit from the top left.
    static void DrawDebugPanel(const QFGeoBoundingBox2D& box, uint8_t r, uint8_t g, uint8_t b,
                               QFDrawManager& draw, bool edges);
    // The debug views' order of the states.
    static int32_t MapDebugState(int32_t code);

    // ---- The AI's shared state ----
    static uint8_t eventDepth;
    static uint32_t randomSeed;
    static uint32_t savedValueA;
    static uint32_t savedValueB;
    // The console's freeze: every event is refused.
    static uint8_t enemiesFrozen;
    static uint16_t remarkVariantCounter;
    static uint8_t soldierFlag;
    static int32_t searchCounter;
    static std::list<KTRecentRemark> recentRemarks;
    // The AI's own part of a mission's start (registered with the factory).
    static void StartShared(KTEngine& world);
    // The AI of an NPC of that class; null while the class has no AI of its own (the NPC keeps
    // the stand-in).
    static std::unique_ptr<KTArtificialIntelligence> MakeForClass(KTAIClass aiClass,
                                                                  KTElementActorNPC& owner);
    // The AI's registration with the elements: its factory and its part of the start.
    static void Register();
    static void Unregister();

    // ---- The fields ----
    int32_t previousState = KTAIState::Default;
    uint8_t reservedByte1 = 0;
    KTPath route;
    uint8_t onRoute = 0;
    uint8_t approachSet = 0;
    uint8_t approachStop = 0;
    float approachDistance = 0.0f;
    const uint8_t* macroCursor = nullptr;
    int16_t macroBytesLeft = 0;
    uint8_t inMacro = 0;
    uint8_t macroRestart = 0;
    int32_t targetElement = -1;
    int32_t spareElement = -1;
    int32_t objectElement = -1;
    int32_t auxElement = -1;
    int32_t lastSourceElement = -1;
    uint16_t eventScratch = 0;
    uint8_t reservedByte2 = 0;
    int32_t auxElement2 = -1;
    KTMapPosition lookPoint;
    QFGeoPoint2D dangerPoint;
    uint8_t panicLevel = 0;
    uint8_t panicSeen = 0;
    std::vector<int32_t> friendsInSight;
    uint8_t pendingCouldntReach = 0;
    uint8_t pendingReached = 0;
    uint8_t pendingDone = 0;
    int32_t postAction = 0;
    uint8_t routeStartPending = 0;
    uint8_t ranForHelp = 0;
    int32_t door = -1;
    int32_t auxElement3 = -1;
    uint16_t defaultMoveFlags = 0x2000;
    std::vector<uint32_t> forbiddenRemarks;
    uint8_t cachedPercent = 0;
    uint8_t percentCached = 0;
    KTMapPosition moveGoal;
    uint16_t moveGoalFlags = 0;
    uint16_t blockedRetries = 0;
    uint8_t neverSurrender = 0;

protected:
    // An event the common checks let through, before it is dispatched.
    virtual void OnEventAccepted(KTStimulus& /*stimulus*/) {}
    // The class's handlers; false when none took the event. The base sends the NPC back to its
    // duty on EVENT-RETURN-TO-DUTY and takes nothing else.
    virtual bool DispatchEvent(KTStimulus& stimulus);

private:
    // Logs the refusal; false.
    bool Refuse(int32_t code);
    // One pending result: its event below DutyDepth, the duty below DropDepth.
    void DeliverPending(uint8_t& flag, int32_t event);
};
