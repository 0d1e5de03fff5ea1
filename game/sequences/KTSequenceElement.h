#pragma once
// A command: one step of an actor's (or the world's) ordered or scripted behaviour. The actor
// that runs it expands it into orders, which the command owns; commands of one actor that must
// wait hang behind its running command in a chain. A command names its actor and its target by
// element id; the manager resolves the actor for the one call that needs it.
//
// The kinds: plain (a command code and nothing more), damage, generic (numbered fields), derived
// (one value: a target element) and movement.

#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/KTMapPosition.h"
#include "game/sequences/KTOrder.h"

class KTSectorLink;
class KTSequence;
class QFFile;

// A command's state; the values are saved.
namespace KTCommandState {
constexpr int32_t Done = 0;
constexpr int32_t Running = 2;
constexpr int32_t New = 3;
constexpr int32_t Waiting = 4;
constexpr int32_t Refused = 5;
constexpr int32_t Ended = 6;
// Done, refused and ended are final: the actor is told and lets the command go.
constexpr bool IsFinal(int32_t state) { return state == Done || state == Refused || state == Ended; }
}  // namespace KTCommandState

// The element kinds, saved before each element of a sequence.
namespace KTSequenceKind {
constexpr uint8_t Plain = 0;
constexpr uint8_t Damage = 1;
constexpr uint8_t Generic = 2;
constexpr uint8_t Derived = 3;
constexpr uint8_t Movement = 4;
}  // namespace KTSequenceKind

class KTSequenceElement {
public:
    static constexpr int32_t NoElement = -1;
    static constexpr int32_t ClassNotComputed = 11;
    // The movement flags the actor reads.
    static constexpr uint32_t GoStraightFlag = 0x1;
    static constexpr uint32_t MayLeaveMapFlag = 0x2;
    static constexpr uint32_t FollowTargetFlag = 0x4;
    static constexpr uint32_t FromPositionsFlag = 0x20;
    static constexpr uint32_t SlowWalkFlag = 0x100;
    static constexpr uint32_t TeleportInBuildingFlag = 0x200;
    static constexpr uint32_t GroundMeasureFlag = 0x400;
    static constexpr uint32_t AimAtAnchorFlag = 0x1000;

    KTSequenceElement(int32_t group, int32_t type, int32_t actorId);
    virtual ~KTSequenceElement();
    KTSequenceElement(const KTSequenceElement&) = delete;
    KTSequenceElement& operator=(const KTSequenceElement&) = delete;

    uint8_t Kind() const { return kind; }
    int32_t Id() const { return id; }
    int32_t ActorId() const { return actorId; }
    uint32_t Flags() const { return flags; }
    void SetFlags(uint32_t value) { flags = value; }
    // The number the next command will take.
    static int32_t NextId();
    static void ResetIds(int32_t next = 0);

    // ---- Orders ----
    uint32_t OrderCount() const { return static_cast<uint32_t>(m_orders.size()); }
    // Position i below OrderCount.
    KTOrder& OrderAt(uint32_t i) { return *m_orders[i]; }
    KTOrder* FirstOrder() { return m_orders.empty() ? nullptr : m_orders.front().get(); }
    // Appends (position at or past the count) or inserts before the order at position; the
    // order becomes this command's.
    KTOrder& InsertOrder(uint32_t position, std::unique_ptr<KTOrder> order);
    KTOrder& AppendOrder(std::unique_ptr<KTOrder> order)
    {
        return InsertOrder(OrderCount(), std::move(order));
    }
    // A new order of that action, appended.
    KTOrder& AddOrder(uint32_t action);
    // Nothing happens for a position past the last order.
    void RemoveOrderAt(uint32_t position);
    void RemoveAllOrders() { m_orders.clear(); }
    // Drops the first order; the new first one, or null when none is left.
    KTOrder* NextOrder();

    // ---- States and the waiting chain ----
    // Sets the state; a final state tells the actor (once) and queues the chain that waited
    // behind the command with the manager. Refused and ended drop the orders.
    virtual void SetState(int32_t newState, uint16_t flag = 0);
    // Ends the command for the level (6 stop, 8 teleport).
    virtual void Cancel(uint32_t level);
    virtual float GetSpeedFactor() const { return 1.0f; }
    // The style of a walk: running or walking, crouched or upright. A crouch told to walk
    // upright does nothing any more; the next command and the one waiting behind hear the
    // style too, when they are the same actor's.
    virtual void SetMoveStyle(bool run, bool crouch);
    // The movement commands and the sector change.
    bool IsBlocking() const;
    // Waits at the end of the chain behind the running command (state 4); orders it had are
    // dropped, to be planned again when it runs.
    void ChainBehind(KTSequenceElement& running);
    // The chain that waited behind this command now waits behind other.
    void MoveChain(KTSequenceElement& other);
    // Hands the command to its actor: the scripts' commands as script messages, the others as
    // commands. A command that names no actor goes to the world (KTActorlessCommands); one whose
    // actor is gone stays as it is.
    void StartDirect();

    // ---- Fields of the numbered kinds ----
    // The generic command's field by number; false when it has none.
    virtual bool FindField(int32_t /*field*/, int32_t& /*value*/) const { return false; }
    int32_t FieldOr(int32_t field, int32_t fallback) const
    {
        int32_t value = fallback;
        return FindField(field, value) ? value : fallback;
    }

    // The record: kind-independent fields, then the kind's own.
    virtual bool Serialize(QFFile& file);

    // ---- The fields ----
    uint8_t kind = KTSequenceKind::Plain;
    int32_t id;
    int32_t type;
    int32_t group;
    int32_t actorId;
    uint32_t postureAtReception = 0;
    int32_t stanceAtReception = 0;
    int32_t plannedOrderCount = 0;
    KTSequence* sequence = nullptr;        // the owning sequence, none for a lone command
    KTSequenceElement* next = nullptr;     // the command after this one in its sequence
    KTSequenceElement* waiting = nullptr;  // the first command waiting behind this one
    int32_t state = KTCommandState::New;
    int32_t commandClass = ClassNotComputed;
    uint8_t needsReexecution = 0;
    std::unique_ptr<KTSequence> followUp;  // the sequence the actor takes over (type 33)
    KTMapPosition targetPosition;
    KTSectorLink* link = nullptr;         // the link a crossing command crosses (not owned)
    int32_t argument = 0;                 // the waiting command's sector question
    std::vector<QFGeoPoint2D> positions;  // movement planning from points (flag 0x20)
    QFGeoPoint2D guideStart, guideEnd;    // the positions' guide segment
    int32_t targetElement = NoElement;
    uint32_t flags = 0;
    float stopDistance = 0.0f;
    int32_t direction = 0;
    int32_t crossingAction = 0;

    // The empty command of that kind that a load fills (no id of its own until read).
    explicit KTSequenceElement(uint8_t kind_);

protected:
    virtual bool SerializeOwn(QFFile& /*file*/) { return true; }

private:
    std::vector<std::unique_ptr<KTOrder>> m_orders;
    uint8_t m_told = 0;  // the actor heard of the final state
};

// A command with one value: the element it is about.
class KTSequenceElementDerived : public KTSequenceElement {
public:
    KTSequenceElementDerived(int32_t group, int32_t type, int32_t actorId, int32_t value);
    KTSequenceElementDerived() : KTSequenceElement(KTSequenceKind::Derived) {}
    int32_t value = NoElement;

protected:
    bool SerializeOwn(QFFile& file) override;
};

// A command with numbered fields (animation 26, wait ticks 9, message 10 to 12, ...).
class KTSequenceElementGeneric : public KTSequenceElement {
public:
    KTSequenceElementGeneric(int32_t group, int32_t type, int32_t actorId);
    KTSequenceElementGeneric() : KTSequenceElement(KTSequenceKind::Generic) {}
    // A field set again takes the new value.
    void AddField(int32_t field, int32_t value) { m_fields[field] = value; }
    bool FindField(int32_t field, int32_t& value) const override;
    size_t FieldCount() const { return m_fields.size(); }
    const std::map<int32_t, int32_t>& Fields() const { return m_fields; }

protected:
    bool SerializeOwn(QFFile& file) override;

private:
    std::map<int32_t, int32_t> m_fields;
};

// A hit on an actor: who and what hit it, and how hard.
class KTSequenceElementDamage : public KTSequenceElement {
public:
    KTSequenceElementDamage(int32_t group, int32_t type, int32_t victimId, int32_t attackerId,
                            int32_t objectId, int32_t lifeDamage, int32_t stunDamage, float knockback);
    KTSequenceElementDamage() : KTSequenceElement(KTSequenceKind::Damage) {}
    int32_t attackerId = NoElement;
    int32_t objectId = NoElement;
    int32_t lifeDamage = 0;
    int32_t stunDamage = 0;
    float knockback = 0.0f;

protected:
    bool SerializeOwn(QFFile& file) override;
};

// Factory of the empty command of a saved kind; null for a kind outside 0 to 4.
std::unique_ptr<KTSequenceElement> MakeEmptySequenceElement(uint8_t kind);
