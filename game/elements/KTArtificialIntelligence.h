#pragma once
// The mind of a non-player character: a state and a substate, an alert level, two timers kept in
// world ticks, a queue of held-back stimuli and a short log. The NPC owns exactly one and drives
// it: it hands it what it perceives as stimuli (HandleEvent), updates it every sixteenth tick,
// runs its timers, and reads and sets the fields below.
//
// The AI lives above the elements (game/ai): its owner registers (SetFactory) a factory that
// makes the civilians' (KTArtificialBonhomie) and the soldiers' (KTArtificialMalignity) AI, one
// per NPC, and its own part of the mission start (StartAll). An NPC made while no factory is
// registered is a program fault. Elements are named by id; the owner pointer is the NPC that
// holds this AI and outlives it.

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "game/level/KTMapPosition.h"
#include "game/world/KTAlertCounters.h"
#include "game/world/KTPerception.h"

class KTElementActorNPC;
class KTEngine;
class QFFile;

// The states of the AI.
namespace KTAIState {
constexpr int32_t Sleeping = 0;
constexpr int32_t Default = 1;
constexpr int32_t Wondering = 2;
constexpr int32_t Seeking = 3;
constexpr int32_t Attacking = 4;
constexpr int32_t Menacing = 5;
constexpr int32_t Fleeing = 6;
constexpr int32_t Surrendering = 7;
}  // namespace KTAIState

// The substates the NPC itself sets or tests.
namespace KTAISubstate {
constexpr int32_t SleepingForever = 1;
constexpr int32_t SleepingUnconscious = 2;
constexpr int32_t SleepingUnconsciousFromStart = 3;
constexpr int32_t DefaultOnPost = 12;
constexpr int32_t DefaultInMacro = 16;
constexpr int32_t SeekingHeardNoiseReactionTime = 39;
constexpr int32_t AttackingReactionTimeTurning = 59;
constexpr int32_t AttackingReactionTime = 60;
constexpr int32_t AttackingRisingFirearm = 65;
constexpr int32_t AttackingRisingClub = 66;
constexpr int32_t FleeingHiding = 103;
}  // namespace KTAISubstate

// The event codes of stimuli (0 to 28).
namespace KTAIEvent {
constexpr int32_t View = 0;
constexpr int32_t OutOfView = 1;
constexpr int32_t Hear = 2;
constexpr int32_t ReachPoint = 3;
constexpr int32_t CouldntReachPoint = 4;
constexpr int32_t Done = 5;
constexpr int32_t Impossible = 6;
constexpr int32_t Timer = 7;
constexpr int32_t LostLife = 8;  // a blow that cost life points; the log has no name for it
constexpr int32_t SeesBody = 9;
constexpr int32_t SeesObject = 10;
constexpr int32_t SeesFriendInTrouble = 11;
constexpr int32_t FitAgain = 12;
constexpr int32_t GotHit = 13;
constexpr int32_t LoseConsciousness = 14;
constexpr int32_t AfterScriptGoOn = 15;
constexpr int32_t ReturnToDuty = 16;
constexpr int32_t Panic = 17;
constexpr int32_t CallAlert = 18;
constexpr int32_t CallLookThere = 19;
constexpr int32_t Stop = 20;
constexpr int32_t EnemyRisesWeapon = 21;
constexpr int32_t EscortStart = 22;
constexpr int32_t EscortEnd = 23;
constexpr int32_t CallGrenade = 24;
constexpr int32_t CorniceProximityAlert = 25;
constexpr int32_t ViewCivilianToKill = 26;
constexpr int32_t Handcuffed = 27;
constexpr int32_t SeesBrokenAquarium = 28;
constexpr int32_t Count = 29;
// The log's name of an event code: "EVENT-???" for 8 and every code outside 0 to 28.
const char* Name(int32_t code);
// The event id the actor script's "FilterAIEvent" handler is given for an event code; -2 for
// the events a script cannot tell apart (EVENT-STOP and every code outside 0 to 28).
int32_t ScriptId(int32_t code);
}  // namespace KTAIEvent

// Which payload of a stimulus is valid.
namespace KTStimulusSource {
constexpr int32_t None = 0;
constexpr int32_t Perception = 1;  // noise
constexpr int32_t Position2 = 2;
constexpr int32_t Element = 3;
constexpr int32_t PositionValue = 4;
constexpr int32_t Value = 5;  // an element given as a value
constexpr int32_t ElementPair = 6;
constexpr int32_t PositionElement = 7;
constexpr int32_t PositionValues = 8;
constexpr int32_t Value16 = 9;
constexpr int32_t Value11 = 11;
}  // namespace KTStimulusSource

// One event for the AI: a flat record in which each source kind has its own fields; the fields
// of the other kinds keep their construction values. Elements are ids, -1 for none.
struct KTStimulus {
    KTPerception noise;  // kind 1
    int32_t element3 = -1;
    KTMapPosition position4;
    int16_t value4 = 0;
    int32_t element4 = -1;
    int32_t element5 = -1;
    int32_t element11 = -1;
    int32_t elementA6 = -1;
    int32_t elementB6 = -1;
    int32_t element7 = -1;  // kinds 6 and 7
    KTMapPosition position7;
    uint32_t value8a = 0;
    KTMapPosition position8;
    uint32_t value8b = 0;
    int32_t element8 = -1;
    int16_t value9 = 0;
    KTMapPosition position2;
    int32_t sourceKind = KTStimulusSource::None;
    int32_t event = 0;
    int32_t sender = -1;
    uint8_t flag = 0;

    // Equal events of equal kinds with the same payload (kind 1: the noise's point and kind);
    // kind 10 and unknown kinds are never equal.
    bool operator==(const KTStimulus& other) const;
};

// The AI's classes, as the factory makes them.
enum class KTAIClass : uint8_t {
    Bonhomie,   // civilians
    Malignity,  // soldiers
};

// One line of the AI log.
struct KTAILogEntry {
    int32_t kind = 0;
    int32_t value = 0;
    uint32_t tick = 0;
};

class KTArtificialIntelligence {
public:
    static constexpr const char* ClassName = "KTArtificialIntelligence";
    static constexpr const char* BonhomieName = "KTArtificialBonhomie";
    static constexpr const char* MalignityName = "KTArtificialMalignity";
    // The tag of an NPC's own AI record in a savegame.
    static constexpr const char* LocalAITag = "KTArtificialIntelligenceLocalAI";
    // No remark is being spoken.
    static constexpr int32_t NoRemark = 29;
    // Remarks: soldiers' 0 to 20, civilians' from here to 27.
    static constexpr int32_t FirstCivilianRemark = 21;
    // The log keeps this many entries, dropping the oldest.
    static constexpr size_t LogLength = 26;
    // The log entry of a remark that has finished.
    static constexpr int32_t RemarkFinishedLog = 6;
    // Bit of moveResultFlags set while the NPC is busy with an order.
    static constexpr uint8_t BusyFlag = 0x02;
    // Bit of moveResultFlags set while the developer console has sent the NPC away.
    static constexpr uint8_t AwayFlag = 0x04;
    // The saved index of no element.
    static constexpr uint16_t NoElementIndex = 54321;

    // Makes the AI of an NPC. The owner is being built: the factory only keeps it.
    using Factory = std::unique_ptr<KTArtificialIntelligence> (*)(KTAIClass aiClass,
                                                                  KTElementActorNPC& owner);
    // The AI's own part of a mission's start, run before any NPC starts (its shared state).
    using Starter = void (*)(KTEngine& world);
    // The AI's global savegame record, by the archive's direction.
    using GlobalRecord = bool (*)(QFFile& file);
    // The AI's owner registers them at once (nulls: no AI, no part of its own at the start and
    // the fixed global record).
    static void SetFactory(Factory factory, Starter starter, GlobalRecord record = nullptr);
    static Factory GetFactory();
    // The registered factory's AI; no factory, or one that makes none, is reported fatally.
    static std::unique_ptr<KTArtificialIntelligence> Make(KTAIClass aiClass, KTElementActorNPC& owner);
    // The name of an AI class.
    static const char* ClassNameOf(KTAIClass aiClass);
    // The mission start of every NPC's AI, once per world: the alert counters count the
    // world's soldiers at their levels (the sound system's counts follow), the player
    // characters are visible again, the AI's own start runs, then each NPC's Start in the
    // order of the world's NPC list. A savegame is read into a world that ran it already.
    static void StartAll(KTEngine& world);
    // The AI's global savegame part: the registered record, else a fixed one (the class
    // signature and an empty count of shared records).
    static bool Serialize(QFFile& file);

    explicit KTArtificialIntelligence(KTElementActorNPC& npc) : owner(&npc) {}
    virtual ~KTArtificialIntelligence() = default;
    KTArtificialIntelligence(const KTArtificialIntelligence&) = delete;
    KTArtificialIntelligence& operator=(const KTArtificialIntelligence&) = delete;

    // ---- The AI's operations ----
    // Back to the post or the route; the argument is passed on and read by nobody.
    virtual void ResumeDuty(uint16_t argument) = 0;
    virtual void SetState(int32_t newState, int32_t newSubstate) = 0;
    // Once per NPC at mission start: the first duty.
    virtual void Start() = 0;
    // Every sixteenth tick of the NPC, with its tick phase.
    virtual void Update(uint32_t phase) = 0;
    virtual void RefreshGoalPoint() = 0;
    // An event; true when it was taken. The AI copies a stimulus it holds back.
    virtual bool HandleEvent(KTStimulus& stimulus) = 0;
    virtual bool StopsAfterMacro() { return false; }
    virtual void SetQuiet(bool /*quiet*/) {}
    // ORs the flags into moveResultFlags; BusyFlag also sets moveFailedLatch.
    virtual void SetMoveResultFlags(uint8_t flags);
    // A spoken remark (soldiers' 0 to 20, civilians' 21 to 27), its flags and variant (-1: any).
    virtual void PlayRemark(int32_t remark, uint16_t flags, int32_t variant) = 0;
    // A remark refused (other than a forbidden one) or ended, with its flags.
    virtual void OnRemarkFinished(uint16_t /*flags*/) {}
    // Runs the next command of the macro, or goes on along the route when it is exhausted.
    virtual void RunMacro(bool keepWayPoint) = 0;
    // The script holds the AI (queueing the events that arrive meanwhile with queue), also
    // while the NPC is escorted; Unlock lets it go.
    virtual void Lock(bool queue) = 0;
    virtual void Unlock() = 0;
    // The NPC's own AI record (tag LocalAITag); false on failure.
    virtual bool SerializeLocalAI(QFFile& file) = 0;
    // Draws the AI log of the NPC on screen.
    virtual void DrawLog() = 0;
    // Marks the NPC in the developer's view; no view asks for it yet.
    virtual void DrawDebug() {}
    // The soldiers' AI calls these; they do nothing at the NPC's level.
    virtual void ReservedHook10() {}
    virtual void ReservedHook11(int32_t /*a*/, int32_t /*b*/) {}

    // ---- Shared services ----
    // A stimulus of source kind 0 with that code, handed to HandleEvent; its answer.
    bool SendEvent(int32_t code);
    // Appends a log entry stamped with the world tick, dropping the oldest past LogLength.
    void AddLogEntry(int32_t kind, int32_t value);
    // The alert level 0 to 2; for a soldier the counters of soldiers per level follow, and a
    // change of the soldiers' alert moves the music (bit 0 of flags: a calm that fades in
    // anew rather than a step). Another level is stored but moves no counter.
    virtual void SetAlertLevel(int32_t level, uint32_t flags);
    // Removes the first queued stimulus (the queue must not be empty).
    void PopQueuedStimulus();

    // The soldiers per alert level of the running world (cleared by its construction).
    static inline std::array<int16_t, 3>& soldiersAtLevel = KTAlertCounters::soldiersAtLevel;
    static void ResetAlertCounters() { KTAlertCounters::Reset(); }
    // The soldiers' alert of the mission: 2, 1 or 0 by the highest level that has soldiers.
    static int32_t SoldiersAlert();
    // The sound system's counts of alerted and fighting soldiers, which its music's end reads,
    // from the counters.
    static void TellSoundCounters();

    // The developer console's switches, program-wide: the player characters unseen (each
    // world reads its own copy, KTEngine::invisibility) and the recent remarks shown.
    static uint8_t invisiblePCs;
    static uint8_t showRemarkTexts;

    // ---- The fields the NPC and the world read and set ----
    KTElementActorNPC* owner;  // the NPC holding this AI
    int32_t routeWayId = -1;
    int32_t alertRouteWayId = -1;
    int32_t state = KTAIState::Default;
    int32_t substate = KTAISubstate::DefaultOnPost;
    int32_t alertLevel = 0;
    // The substate in force when the event timer was started.
    int32_t timerSubstate = KTAISubstate::DefaultOnPost;
    uint8_t eventTimerOn = 0;
    uint32_t eventTimerEnd = 0;
    uint8_t macroTimerOn = 0;
    uint32_t macroTimerEnd = 0;
    // The NPC's hiding place from the level data (all zero when it has none).
    KTMapPosition hidePoint;
    // Non-zero while a result of the NPC's orders is outstanding (BusyFlag: it was busy).
    uint8_t moveResultFlags = 0;
    uint8_t moveFailedLatch = 0;
    std::deque<KTStimulus> queuedStimuli;
    uint8_t locked = 0;  // held by the script (also while escorted)
    uint8_t queueWhileLocked = 0;
    // Set while the AI itself stops the NPC's action: its end then sends no event.
    uint8_t stoppingAction = 0;
    uint8_t engaged = 0;               // soldiers: busy with an enemy
    int32_t pendingRemark = NoRemark;  // the remark being spoken
    uint16_t pendingRemarkFlags = 0;
    std::vector<KTAILogEntry> log;
};
