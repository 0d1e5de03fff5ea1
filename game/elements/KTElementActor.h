#pragma once
// The element that acts: it takes commands from the sequence manager, expands them into orders
// and runs one order a tick as an action on its sprite; a mission script class bound to it
// drives and watches it. Commands, orders and sequences belong to the sequence manager: the
// actor holds the ones it is running only while the manager keeps them alive, and a follow-up
// sequence only until it hands it to the manager. Every actor in the game is a human; the actor
// alone never exists (Display stays for the classes below).

#include <cstdint>
#include <memory>
#include <string>

#include "game/elements/KTElement.h"
#include "game/level/KTMapPosition.h"
#include "game/level/KTScriptable.h"
#include "game/navigation/KTPathRequest.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTWorldPathActor.h"

class KTOrder;
class KTSector;
class KTSectorLink;
class KTSequence;
class KTSequenceElement;

// What RunAction answers, kept by the update as the last status.
namespace KTActionStatus {
constexpr int32_t KeyFrame = 0;  // the action reached its key frame this tick
constexpr int32_t Started = 1;
constexpr int32_t Running = 2;
constexpr int32_t Finished = 3;  // the order ends, the next one follows
constexpr int32_t Refused = 4;   // the action cannot run here: the command is refused
}  // namespace KTActionStatus

// The actor's own action codes, beside the sprite's animation numbers.
namespace KTActorAction {
constexpr int32_t None = 600;  // also the idle that plays the profile's standing
constexpr int32_t Wait = 601;
constexpr int32_t WaitForSector = 602;
constexpr int32_t CrossingStep = 603;
constexpr int32_t CrossingPause = 604;
constexpr int32_t PlanMovement = 605;
// The human's steps into and out of a cornered link (the second of each pair from a cornered
// area), and the pause at a link's middle.
constexpr int32_t CornerEnter = 450;
constexpr int32_t CornerEnterFromCorner = 451;
constexpr int32_t CornerLeave = 459;
constexpr int32_t CornerLeaveFromCorner = 460;
// The walk round a cornered area's outline, by the sense of the way round.
constexpr int32_t OutlineWalkBack = 453;
constexpr int32_t OutlineWalkForward = 454;
constexpr int32_t ScriptAnimationOnce = 629;
constexpr int32_t ScriptAnimationLoop = 630;
constexpr int32_t ScriptAnimationRepeat = 631;
constexpr int32_t ScriptAnimationHold = 632;
}  // namespace KTActorAction

// What the actor's body is set to (the planners read it).
namespace KTStance {
constexpr int32_t Normal = 0;
constexpr int32_t Idling = 1;
constexpr int32_t Walking = 2;
constexpr int32_t Running = 3;
constexpr int32_t WeaponRaised = 4;
constexpr int32_t HandsUp = 6;
constexpr int32_t CommandStance = 7;
}  // namespace KTStance

class KTElementActor : public KTElement,
                       public KTScriptable,
                       public KTSequenceActor,
                       public KTPathActor,
                       public KTWorldPathActor {
public:
    static constexpr const char* ClassName = "KTElementActor";
    // The class the idle command gets, whatever its type.
    static constexpr int32_t IdleClass = 9;
    // A command's class before GetCommandClass computed it.
    static constexpr int32_t ClassNotComputed = 11;
    // The light level while a flash or a shot lights the actor.
    static constexpr float FullLight = 1.0f;

    KTElementActor(uint32_t kind, bool shown);
    ~KTElementActor() override;

    // ---- The element's operations ----
    // The actor's part, then the element part; false (with a warning) when a field fails or
    // the saved script class is not in the scripts.
    bool Serialize(QFFile& file) override;
    bool Update() override;
    bool LoadFromLevel(QFFile& file, KTEngine& world) override;
    QFGeoPoint2D GetPlacementPoint() const;
    KTSprite& Sprite() { return sprite; }
    const KTSprite& Sprite() const { return sprite; }
    void ResetHeightOffset() override { sprite.SetHeightOffset(nullptr, true); }
    void ResetDepth() override { sprite.SetDepth(nullptr); }

    // ---- The actor's operations (28 to 42) ----
    // A one-command sequence of the idle: type 25 for 600, else type 30 playing the code.
    virtual void StartIdleAction(int32_t action);
    // The placement's destination differs from its point and is not (0, 0).
    bool IsMoving() const override;
    // Expands the command (type 0: its own type) into orders.
    virtual void ExecuteCommand(KTSequenceElement& command, int32_t type);
    virtual void GetCommandRequirements(const KTSequenceElement& command, uint32_t& maskA, uint32_t& maskB,
                                        uint32_t& maskC);
    // The stance planner, the posture planner and the second stance planner: each may add
    // preparatory orders; false when the command cannot be prepared.
    virtual bool PlanCommandA(uint32_t mask, KTSequenceElement& command);
    virtual bool PlanCommandB(uint32_t mask, KTSequenceElement& command);
    virtual bool PlanCommandC(uint32_t mask, KTSequenceElement& command);
    // One tick of the order's action: a KTActionStatus.
    virtual int32_t RunAction(KTOrder* order);
    int32_t GetCommandClass(const KTSequenceElement& command) override;
    int32_t SelectAnimationA(const KTSequenceElement& /*command*/) override { return KTActorAction::None; }
    virtual int32_t SelectAnimationB(const KTSequenceElement& /*command*/) { return KTActorAction::None; }
    int32_t SelectAnimationC(const KTSequenceElement& /*command*/) override { return KTActorAction::None; }
    virtual void AdjustCommandFlags(KTSequenceElement& /*command*/) {}
    virtual void CommandHook41(int32_t /*value*/) {}
    // Slot 42 is KTElement::SetArea: the placement's layer and sector.

    // ---- What the sequence elements ask (KTSequenceActor) ----
    int32_t SequenceActorId() const override { return Id(); }
    bool ReceiveCommand(KTSequenceElement& command) override;
    void OnCommandEnded(KTSequenceElement& command) override;
    void HandleScriptMessage(KTSequenceElement& command) override;
    KTMapPosition SequenceMapPosition() const override { return MapPosition(); }
    const KTLevelActor* SequenceLevelActor() const override { return this; }
    const KTSectorLink* SequenceCrossingLink() const override { return m_placement.crossingLink; }
    uint8_t SequenceCrossingSide() const override { return m_placement.crossingSide; }
    bool IsPlayerCharacterActor() const override;
    void SpeakSequenceLine(int32_t line) override { PlayVoiceLine(line, 0, -1); }

    // ---- What the pathfinder asks (KTPathActor) ----
    QFGeoBoundingBox2D Footprint() const override;
    QFGeoPoint2D MapPoint() const override { return m_placement.mapPosition; }
    // Cancels the current command (unless it is the idle) and the queued ones for the level.
    void StopCurrentAction(uint32_t level) override;
    void StartIdle(uint32_t idle) override { StartIdleAction(static_cast<int32_t>(idle)); }

    // ---- Commands ----
    // 0 refuse the new one, 1 it waits behind the current, 2 it runs first and the current
    // waits, 3 it replaces the current, which ends; by the two commands' classes.
    int32_t CompareCommands(const KTSequenceElement& current, const KTSequenceElement& incoming) override;
    // The human category (kind & 3 = 0): a chain of its commands compares them.
    bool InHumanCategory() const override;
    // ---- The command tables (KTElementActorCommands.cpp) ----
    // CompareCommands by the two classes; a class above 10 counts as 11.
    static int32_t CompareClasses(int32_t current, int32_t incoming);
    // The actor's class of a command type with its movement flags.
    static int32_t CommandClassOf(int32_t type, uint32_t flags);
    // ---- end of the command tables ----
    // ---- The path hand-over and the doors (KTWorldPathActor; KTElementActorCommands.cpp) ----
    KTWorldPathActor* AsPathActor() override { return this; }
    void TakePath(const KTPathRequest& request, const std::vector<QFGeoPoint2D>& points) override;
    void GiveUpPath(const KTPathRequest& request) override;
    uint16_t PathLayer() const override { return m_placement.layer; }
    const KTSector* PathSector() const override { return m_placement.sector; }
    // The footprint placed where the actor stands: the world measures it against the map.
    QFGeoBoundingBox2D PathFootprint() const override { return Footprint(); }
    void SetSteppingAside() override { steppingAside = 1; }
    // Set when a closing door sent the actor aside.
    uint8_t steppingAside = 0;
    // ---- end of the path hand-over ----
    bool CheckRequirements(KTSequenceElement& command);
    void PlanMovement(KTSequenceElement& command);
    bool TakeFollowUp();
    void EndOrder();
    // Called by the world when a door or passage changes: a walk is planned again.
    void RestartSuspendedAction() override;
    // The current command crosses a sector link.
    bool IsCommandWaiting() const;
    // The current command's type, 25 (idle) without one.
    int32_t GetActionType() const;
    void SetOwnSequence(std::unique_ptr<KTSequence> sequence);
    void AlignPathEnd(KTSequenceElement& command);
    // Types 32 and 33 of ExecuteCommand: the straight walk, the path request or the plan.
    void ExecuteMovement(KTSequenceElement& command, int32_t type);

    // ---- Actions and movement ----
    uint32_t MoveStep(KTSequenceElement& command, KTOrder& order, int32_t action, uint32_t kind);
    uint32_t FollowStep(KTOrder& order, KTOrder* next, int32_t action, uint32_t kind);
    void CrossLinkWalk(KTSequenceElement& command, uint32_t side);
    void CrossLinkPlain(KTSequenceElement& command, uint32_t side);
    void CrossLinkCorner(KTSequenceElement& command, uint32_t side);
    void CrossLinkTyped(KTSequenceElement& command, uint32_t side, bool kindFlag);
    void FinishCrossing(KTSectorLink& link, uint32_t side);
    // ---- The link crossing's start and the waiting commands' questions ----
    // Type 42: the link's passage test for the side the actor stands on, then the orders of the
    // builder its kind names; a refused passage refuses the command and adds no orders.
    void StartCrossing(KTSequenceElement& command);
    // The slot-12 question of the area the command names: may the actor go on through the
    // command's link. No area of that kind answers no.
    bool AreaLetsProceed(const KTSequenceElement& command);
    // The door the command's field 32 names by its place in the grid's gate table is not open
    // (or names no door).
    static bool DoorNotOpen(const KTSequenceElement& command);
    // ---- end of the crossing's start ----
    // Tells the lines and bonds crossed by this tick's move.
    void UpdateBonds();
    void UpdateSectorWatchers();
    void SetActionState(uint16_t posture, int32_t newStance);
    void SetActionStateValue(int32_t newStance) { stance = newStance; }
    void NormaliseStance(bool a, bool b);
    void Rest();

    // ---- Scripts ----
    // Binds the named class (fatal when the scripts lack it) and runs its "Initialize".
    void SetScriptClass(const std::string& name);
    bool HasScriptClass() const { return IsBound(); }

    // ---- The fields, in the order of the record ----
    KTScriptable* scriptObject = nullptr;  // this actor's scriptable part once a class is bound
    int32_t reportedAction = KTActorAction::None;
    uint8_t gateFlag = 0;
    bool HasGateFlag() const override { return gateFlag != 0; }
    int32_t currentOrderId = -1;
    int32_t lightOverrideTicks = 0;
    KTSequenceElement* currentCommand = nullptr;
    KTOrder* currentOrder = nullptr;
    KTSequenceElement* idleCommand = nullptr;
    uint8_t startedThisTick = 0;
    int32_t lastStatus = KTActionStatus::Running;
    int32_t stance = KTStance::Normal;
    uint8_t newOrder = 1;
    uint8_t dormant = 0;
    int32_t waitTicks = 0;
    KTMapPosition plannedTargetPosition;
    std::unique_ptr<KTSequence> followUpSequence;
    uint8_t scriptClassSet = 0;
    std::string scriptClass;
    int32_t levelIdleAction = KTActorAction::None;

protected:
    KTSprite* RecordSprite() override { return &sprite; }
    // A player character's script teleport takes the body it carries, then its carrier, along.
    void MoveCarriedAlong();

    KTSprite sprite;
};
