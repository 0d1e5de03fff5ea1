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
#include <functional>
#include <list>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/elements/KTArtificialIntelligence.h"
#include "game/level/KTMapPosition.h"
#include "game/navigation/KTPath.h"

class KTElementActorHuman;
class KTGateBase;
class KTSector;
class KTWayPoint;
struct KTWayPointMacro;
class QFDrawManager;

// The substates (besides those the NPC tests itself, KTAISubstate).
namespace KTAISubstate {
constexpr int32_t SleepingAwakening = 4;
constexpr int32_t SleepingHandcuffed = 5;  // no name in the log
constexpr int32_t DefaultEscorted = 21;
constexpr int32_t AttackingPause = 114;       // no name in the log
constexpr int32_t DefaultTakingObject = 115;  // no name in the log
constexpr int32_t FleeingRunToHide = 101;
constexpr int32_t FleeingRunToDoor = 102;
constexpr int32_t FleeingHidingOnFleePoint = 104;
constexpr int32_t FleeingPanic = 107;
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

// The flags of a remark request.
namespace KTRemarkFlag {
constexpr uint16_t WhileLocked = 0x0001;     // said while the position is locked
constexpr uint16_t Interrupts = 0x0002;      // stops the remark in progress
constexpr uint16_t FromScript = 0x0004;      // its errors are the script's
constexpr uint16_t IgnoresSilence = 0x0008;  // said through the silences
constexpr uint16_t ShowsText = 0x0020;       // the line on screen too
constexpr uint16_t CountedVariant = 0x0800;  // the variant from the shared counter
}  // namespace KTRemarkFlag

// Why a remark was not said (the value of a SpeakImpossible log entry).
namespace KTRemarkRefusal {
constexpr int32_t Forbidden = 1;
constexpr int32_t Silenced = 2;
constexpr int32_t PositionLocked = 3;
constexpr int32_t Pending = 4;
constexpr int32_t CivilianForSoldier = 7;
constexpr int32_t SoldierForCivilian = 9;
}  // namespace KTRemarkRefusal

// Whom a remark's silence keeps quiet.
namespace KTRemarkScope {
constexpr uint16_t SameVoice = 0x0001;  // the same voice of the same class of speaker
constexpr uint16_t Civilians = 0x0002;
constexpr uint16_t Soldiers = 0x0004;
constexpr uint16_t SameNpc = 0x0008;
constexpr uint16_t SpeakersSide = 0x1000;  // becomes Soldiers or Civilians by the speaker
}  // namespace KTRemarkScope

// A remark kept from being said again for a while.
struct KTRemarkSilence {
    uint32_t remark = 0;
    uint16_t scope = 0;
    uint32_t voice = 0;
    int32_t speaker = -1;
    uint8_t soldier = 0;
    uint32_t expiry = 0;  // world tick
};

// The move flags of GoTo.
namespace KTMoveFlag {
constexpr uint16_t Run = 0x0001;
constexpr uint16_t Walking = 0x0002;       // never kept for civilians
constexpr uint16_t Straight = 0x0004;      // kept in the owner's own area, or with TestArea
constexpr uint16_t NoRun = 0x0008;         // walks even with Run
constexpr uint16_t TestArea = 0x0010;      // the way must be free before moving
constexpr uint16_t TakePost = 0x0020;      // the home direction and the post's command at the end
constexpr uint16_t KeepApproach = 0x0040;  // GoNear: the approach does not stop
constexpr uint16_t Approach = 0x0080;      // arrives within approachDistance
constexpr uint16_t FitGoal = 0x0100;       // the goal moved to a free place first
constexpr uint16_t NoStop = 0x0200;        // the next goal follows
constexpr uint16_t KeepAction = 0x0400;    // the current action is not stopped
constexpr uint16_t Sequence10000 = 0x0800;
constexpr uint16_t NoStandUp = 0x1000;  // no stand-up first; never kept for civilians
constexpr uint16_t Upright = 0x2000;    // part of the default move flags
constexpr uint16_t Sequence80000 = 0x4000;
}  // namespace KTMoveFlag

// The commands the AI's requests send to its NPC.
namespace KTAICommand {
constexpr int32_t GoTo = 32;
constexpr int32_t Turn = 39;
constexpr int32_t TurnVariant = 41;
constexpr int32_t UseLink = 42;
constexpr int32_t TakePostStand = 46;
constexpr int32_t StandUp = 48;
constexpr int32_t TakePost422 = 74;
constexpr int32_t TakePost425 = 75;
constexpr int32_t Act = 118;
// The field of a turn's direction.
constexpr int32_t DirectionField = 7;
}  // namespace KTAICommand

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
    // The duty both classes share (KTArtificialIntelligenceDuty.cpp): back to the post, or along
    // the route from its nearest way point. The argument is read by nobody.
    void ResumeDuty(uint16_t argument) override;
    void Start() override {}
    void Update(uint32_t) override {}
    // The shared event skeleton (see the top of this file); true for a refused event, else
    // DispatchEvent's answer.
    bool HandleEvent(KTStimulus& stimulus) override;
    void Lock(bool queue) override;
    void Unlock() override;
    void DrawLog() override;
    void DrawDebug() override;

    // ---- Remarks ----
    // Says the remark unless it is forbidden, silenced, the position is locked or another is
    // pending (see KTRemarkFlag); every refusal is logged, and all but the forbidden one call
    // OnRemarkFinished. The remark end comes from the NPC when the speech ends.
    void PlayRemark(int32_t remark, uint16_t flags, int32_t variant) override;
    void ForbidRemark(int32_t remark, bool forbid);
    // A silence of the owner's for that many world ticks.
    void AddRemarkSilence(int32_t remark, uint16_t duration, uint16_t scope);
    // Drops the expired silences on the way.
    bool IsRemarkSilenced(int32_t remark);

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

    // ---- Duty: posts, routes and macros (KTArtificialIntelligenceDuty.cpp) ----
    // The events of the DEFAULT substates and of the hiding and panic runs; false for one they
    // do not take.
    bool HandleDefaultEvent(const KTStimulus& stimulus);
    // The next command of the way point's macro (see KTMacroCommand), or on along the route
    // when it is exhausted; keepWayPoint goes on from the current way point.
    void RunMacro(bool keepWayPoint) override;
    // On to the next way point.
    void ContinueRoute();
    // Arrival at a way point with a script: its "ReachPoint" handler while scripts are on.
    void ReachWayPoint(KTWayPoint& point);
    // The NPC's first duty from its level's initial action; true when the duty takes over at
    // once. With pickTarget a soldier takes its weapon in hand.
    bool InitialAction(bool pickTarget);
    // The route becomes that way of the network (NoWay and NoWayResting: the present place
    // becomes the post); a way the network lacks is fatal.
    bool AssignPath(uint16_t wayIndex);
    static constexpr uint16_t NoWay = 0xFFFF;
    static constexpr uint16_t NoWayResting = 0xFFFE;
    // The scripts' requests: a way (0 or -1: none), a post, a state.
    void ScriptSetPatrolPath(int32_t wayIndex);
    void ScriptSetPost(const KTMapPosition& position, int32_t direction);
    void ScriptSetState(int32_t newState);
    // The soldiers' search round a place; the civilians never search.
    virtual void SearchPosition(const KTMapPosition& /*centre*/, float /*radius*/, uint32_t /*flags*/,
                                int32_t /*direction*/)
    {
    }
    static constexpr int32_t NoDirection = 666;

    // ---- Movement and action requests ----
    // The outcome comes later as an event: REACHPOINT, COULDNT-REACHPOINT or DONE. True when a
    // movement was asked for or the goal is reached; false when it failed at once.
    bool GoTo(const KTMapPosition& goal, uint16_t flags, float speed);
    bool GoToWalking(const KTMapPosition& goal, uint16_t flags) { return GoTo(goal, flags, 1.0f); }
    // The arrival distance shrinks with the depth of event handling, so that chains of arrivals
    // end.
    bool GoNear(const KTMapPosition& goal, float distance, uint16_t flags);
    // A go-to that avoids the links of the area.
    bool GoToWithLinkWeight(const KTMapPosition& goal, KTSector* zone, uint16_t flags, float speed);
    // Every 64th tick of a walk of duty: a walker that has stood idle with nothing queued for
    // three checks in a row is sent to its goal again, or told it cannot reach it.
    void RetryStalledWalk(uint32_t phase, bool walking);
    bool TurnToDirection(int32_t direction, bool variant);
    bool TurnAlong(const QFGeoVector2D& vector, bool variant);
    // Height -1: the floor's height at the point against the owner's.
    bool TurnTowards(const KTMapPosition& point, float height, bool variant);
    bool TurnTowardsPoint(const QFGeoPoint2D& point, bool variant);
    bool TurnTowardsElement(int32_t element, bool variant);
    // The sprite faces the element at once; with both its current direction too.
    void FaceInstantly(int32_t element, bool both);
    void TurnAndAct(const KTMapPosition& point);
    // A step towards the point (away with a negative distance).
    void Step(const QFGeoPoint2D& point, int16_t distance, bool run);
    void PanicAt(const QFGeoPoint2D& danger, uint8_t level, int32_t alert);
    void Panic(uint8_t level, bool sightTest, int32_t alert);
    // The panic run's and the hiding's events (the fleeing substates the duty handler serves);
    // false for an event it does not handle.
    bool HandlePanicEvent(const KTStimulus& stimulus);
    // Where an element is for the AI: the end of the link a human is crossing, else its own
    // position with a layer of at least 0.
    KTMapPosition GetElementMapPosition(int32_t element) const;
    // (x, y + h, h) with h the floor's height at the position.
    static QFVector3 GetHeightAbove(const KTMapPosition& position);
    // The 16-step direction of a vector as the AI counts it.
    static int32_t DirectionOf(const QFGeoVector2D& vector, float yFactor = kDirectionFactor);
    static constexpr float kDirectionFactor = 0.81915206f;

    // ---- Shared reactions ----
    // The exclamation, the stop and the surrender to an armed threat (or the run).
    void ReactToThreat();
    // Hands up to the nearest detected character that threatens (any for a civilian); without
    // one the goal point is refreshed.
    void SurrenderIfThreatened();
    // The character holds a gun and aims at the owner or faces it closely enough.
    bool IsAimedAtBy(const KTElementActorHuman& character) const;
    // Runs to the hiding place, or panics without one or already there.
    void FleeToHidePoint();
    // CALL-ALERT to the soldiers in reach and sight; true when one took it.
    bool CallForHelp();
    // The movement and the macro stopped, without an event for the stopped action.
    void StopMoving();
    // Distances to an element with the map's vertical scale.
    float WeightedDistanceSquaredTo(int32_t element) const;
    float WeightedDistanceTo(int32_t element) const;
    float ChebyshevDistanceTo(int32_t element) const;
    // A percent 1 to 100 drawn ahead (Peek) and then used (Take).
    uint8_t PeekRandomPercent();
    uint8_t TakeRandomPercent();
    // 70 to 139 ticks.
    static uint16_t RandomPostWait();
    // A place out of the blast of a grenade at that 3-D position: a cover point of the owner's
    // area near it, else the free place furthest in the directions away from the grenade
    // (the owner's own spot when all are blocked), when it lies outside the danger radius or
    // behind an obstacle. False when no candidate is sheltered.
    bool FindGrenadeShelter(const QFVector3& grenade, KTMapPosition& out);
    // The route walk's move flags; a walk to the current way point is asked for anew with them.
    void SetDefaultMoveFlags(uint16_t flags);
    // The walker will stop at the current way point of the route: none, its script, or the
    // macro that the percent drawn ahead chooses in its behaviour waits there.
    bool WillStopAtWayPoint();
    // On the way to that way point of the route (a substate of the route walk).
    bool IsHeadingForWayPoint(const KTWayPoint* wayPoint) const;
    // Another NPC heads for the next way point of the route.
    bool IsRouteBlocked() const;
    static constexpr float kVerticalScale = 1.2207745f;
    // The share of the grenade's blast radius that a shelter must lie beyond.
    static constexpr float kShelterShare = 0.8f;

    // ---- The savegame (KTArtificialIntelligenceSave.cpp) ----
    // Each operation writes or reads by the archive's direction and answers false on failure.
    static constexpr const char* PositionTag = "KTArtificialIntelligencePosition";
    static constexpr const char* StimulusTag = "KTStimulus";
    // The global record: the points' status, the alert counters, the shared values and the
    // random seed (written as the calendar second, and the generator seeded with it, so that
    // the game that goes on and the one loaded from the save draw the same numbers). Reading
    // ends every remark silence.
    static bool SerializeGlobal(QFFile& file);
    // The shared values the global record holds, with the remark silences: what the answer
    // calls puts them back as they stand now (a savegame read into a fresh world that failed
    // leaves the running game's).
    static std::function<void()> TakeSharedState();
    // The NPC's AI record by the archive's version, then the derived class's (SerializeDerived).
    bool SerializeLocalAI(QFFile& file) override;
    // An element as its saved index (KTEngine::SerializeSavedIndex); -1 for none.
    static bool SerializeElementRef(QFFile& file, int32_t& element);
    static bool SerializePosition(QFFile& file, KTMapPosition& position);
    // A stimulus of a saved source kind (0 to 9 and 11); any other fails without a report.
    static bool SerializeStimulus(QFFile& file, KTStimulus& stimulus);
    // The lists of element pointers, each with its tag and what a read keeps (see the .cpp).
    enum class PointerList { Actors, Elements, Npcs, Humans, Objects };
    static bool SerializePointerList(QFFile& file, std::vector<int32_t>& list, PointerList kind);
    // The bits a civilian's move flags never carry.
    static constexpr uint16_t CivilianWalkingFlags = KTMoveFlag::Walking | KTMoveFlag::NoStandUp;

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
    static std::list<KTRemarkSilence> remarkSilences;
    // The AI's own part of a mission's start (registered with the factory).
    static void StartShared(KTEngine& world);
    // The AI of an NPC of that class: the civilians' or the soldiers'.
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
    KTGateBase* door = nullptr;  // the grid's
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
    // The derived class's own record after the AI's.
    virtual bool SerializeDerived(QFFile& /*file*/) { return true; }
    // An event the common checks let through, before it is dispatched.
    virtual void OnEventAccepted(KTStimulus& /*stimulus*/) {}
    // The class's handlers; false when none took the event. The base sends the NPC back to its
    // duty on EVENT-RETURN-TO-DUTY and takes nothing else.
    virtual bool DispatchEvent(KTStimulus& stimulus);

private:
    // A request that failed at once: its event after the handling, or now outside of one.
    bool MoveFailed();
    // The goal is reached: its event now at depth 0, else after the handling.
    bool MoveReached();
    // Logs the refusal; false.
    bool Refuse(int32_t code);
    // The duty's steps (KTArtificialIntelligenceDuty.cpp): the arrival at the current way point
    // (false for a route without way points), its macro chosen by a random percent, a bad
    // macro's warning, whether that many of the macro's bytes lie in the block, the macro ended
    // and the return to duty a changed duty asks for when the AI is free.
    bool ArriveAtWayPoint();
    bool ChooseWayPointMacro(KTWayPointMacro& macro);
    void BadMacro(const char* what);
    bool MacroBytesFit(uint32_t count) const;
    void EndMacro();
    void ReturnToDutyUnlessHeld();
    // One pending result: its event below DutyDepth, the duty below DropDepth.
    void DeliverPending(uint8_t& flag, int32_t event);
};
