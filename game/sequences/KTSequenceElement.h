#pragma once
// A command: one step of an actor's (or the world's) ordered or scripted behaviour. The actor
// that runs it expands it into orders, which the command owns; commands of one actor that must
// wait hang behind its running command in a chain. A command names its actor and its target by
// element id; the manager resolves the actor for the one call that needs it.
//
// The kinds: plain (a command code and nothing more), damage, generic (numbered fields), derived
// (one value: a target element) and movement.

#include <array>
#include <cstdint>
#include <cstring>
#include <map>
#include <memory>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/KTMapPosition.h"
#include "game/sequences/KTOrder.h"
#include "game/sequences/KTSequencePool.h"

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
// Running, new or waiting: the element still has its part in its sequence to play.
constexpr bool IsLive(int32_t state) { return state == Running || state == New || state == Waiting; }
// The flags of SetState: a refusal or a cancellation reaches the later groups of the sequence
// (SpreadToLaterGroups) or every element after this one (SpreadToRest).
constexpr uint16_t SpreadToLaterGroups = 0x1;
constexpr uint16_t SpreadToRest = 0x2;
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
    // The class of a cancelled element whose actor computes none (no actor, or not a human).
    static constexpr int32_t ClassWithoutActor = 8;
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
    // Every kind of element takes its block from the sequences' pool.
    static void* operator new(size_t size) { return KTSequencePool::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { KTSequencePool::Free(block, size); }

    uint8_t Kind() const { return kind; }
    int32_t Id() const { return id; }
    int32_t ActorId() const { return actorId; }
    uint32_t Flags() const { return flags; }
    void SetFlags(uint32_t value) { flags = value; }
    // The number the next command will take.
    static int32_t NextId();
    static void ResetIds(int32_t next = 0);

    // A new element of the same kind, group, command and actor (a new id) with the links, the
    // state, the class and the received stance and gait of this one; no orders, and neither
    // the reserved nor the replayed byte.
    virtual std::unique_ptr<KTSequenceElement> Clone();

    // ---- Orders ----
    uint32_t OrderCount() const { return static_cast<uint32_t>(m_orders.size()); }
    // Position i below OrderCount.
    KTOrder& OrderAt(uint32_t i) { return *m_orders[i]; }
    KTOrder* FirstOrder() { return m_orders.empty() ? nullptr : m_orders.front().get(); }
    // Appends the order, which becomes this command's; an order never filled (its animation
    // still 600) is deleted instead, and the answer is null.
    KTOrder* AddOrder(std::unique_ptr<KTOrder> order);
    // The same test; inserts before the order at index (appends at or past the count).
    KTOrder* InsertOrderAt(std::unique_ptr<KTOrder> order, uint32_t index);
    // A new order of that action, appended; null (and nothing added) for 600.
    KTOrder* AddOrder(uint32_t action);
    // Nothing happens for a position past the last order.
    void RemoveOrderAt(uint32_t position);
    void RemoveAllOrders() { m_orders.clear(); }
    // Drops the first order; the new first one, or null when none is left.
    KTOrder* NextOrder();

    // ---- The sequence ----
    // Appends the element to the sequence (which owns it from then on): the last element's next
    // becomes it, and its sequence the given one.
    static KTSequenceElement& AddToSequence(std::unique_ptr<KTSequenceElement> element, KTSequence& owner);

    // ---- States and the waiting chain ----
    // The state machine: the owning sequence's running count follows state 2; done tells the
    // actor, the sequence and the chain; refused releases the chain and, as cancelled, drops
    // the orders, tells the actor and spreads by the flags (KTCommandState::SpreadTo...).
    virtual void SetState(int32_t newState, uint16_t flag = 0);
    // Cancels the element when its class is at least the level, else passes the level to the
    // next element; its chain hears the level too. An uncomputed class is computed first.
    virtual void Cancel(uint32_t level);
    virtual float GetSpeedFactor() const { return 1.0f; }
    // The style of a walk: running or walking, crouched or upright. A crouch told to walk
    // upright does nothing any more; the next command and the one waiting behind hear the
    // style too, when they are the same actor's.
    virtual void SetMoveStyle(bool run, bool crouch);
    // The walk's motion, passed on as the style is; the base stores nothing.
    virtual void SetMoveMode(int32_t value);
    // The movement commands and the sector change.
    bool IsBlocking() const;
    // Places the element behind running (the actor's current element or one waiting behind
    // it), asking the actor's CompareCommands where a chain is already there.
    void ChainBehind(KTSequenceElement& running);
    // The chain that waited behind other now waits at the end of this element's chain.
    void MoveChain(KTSequenceElement& other);
    // The chain behind this element goes to the manager's queue.
    void ReleaseChained();
    // Hands a new or waiting element to its actor (false refuses it, flags 1), or to the world
    // when it names no actor. One whose actor is gone stays as it is.
    void StartDirect();
    // Runs the element at once when its command does not wait in the queue; false when it must.
    bool DispatchImmediate();

    // ---- Fields of the numbered kinds ----
    // The generic command's field by number; false when it has none.
    virtual bool FindField(int32_t /*field*/, int32_t& /*value*/) const { return false; }
    int32_t FieldOr(int32_t field, int32_t fallback) const
    {
        int32_t value = fallback;
        return FindField(field, value) ? value : fallback;
    }

    // The record: the base fields, the orders, and with links the next, chained and sequence
    // references; then the kind's own.
    virtual bool Serialize(QFFile& file, bool withLinks);
    // The element counter, saved before any element.
    static bool SerializeStaticStuff(QFFile& file);

    // ---- The fields ----
    uint8_t kind = KTSequenceKind::Plain;
    int32_t id;
    int32_t type;
    int32_t group;
    int32_t actorId;
    uint32_t postureAtReception = 0;  // the actor's stance as it received the element (2 crouched)
    int32_t stanceAtReception = 0;    // its gait (3 running)
    int32_t plannedOrderCount = 0;
    KTSequence* sequence = nullptr;        // the owning sequence, none for a lone command
    KTSequenceElement* next = nullptr;     // the command after this one in its sequence
    KTSequenceElement* waiting = nullptr;  // the first command waiting behind this one
    int32_t state = KTCommandState::New;
    int32_t commandClass = ClassNotComputed;
    uint8_t needsReexecution = 0;  // the reserved byte: saved, set by nothing in the game
    uint8_t replayed = 0;          // a copy a player character replays from a slot
    // ---- The movement's members, saved by the movement record ----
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
    // ---- end of the movement's members ----

    // The empty command of that kind that a load fills (no id of its own until read).
    explicit KTSequenceElement(uint8_t kind_);

protected:
    virtual bool SerializeOwn(QFFile& /*file*/, bool /*withLinks*/) { return true; }
    // The actor's class of this element, as a cancellation computes it.
    int32_t ComputeClass() const;
    // The base part of Clone: the links, the state, the class, the received stance and gait.
    void CopyBaseInto(KTSequenceElement& clone) const;

private:
    friend class KTSequence;
    std::vector<std::unique_ptr<KTOrder>> m_orders;
    // The sequence whose list holds the element and counts it among its live ones
    // (KTSequence::IsFinished); none for a lone command. Unlike the saved link `sequence`, it
    // is never copied nor read from a file.
    KTSequence* m_listedIn = nullptr;
};

// A command with one value: the element it is about.
class KTSequenceElementDerived : public KTSequenceElement {
public:
    KTSequenceElementDerived(int32_t group, int32_t type, int32_t actorId, int32_t value);
    KTSequenceElementDerived() : KTSequenceElement(KTSequenceKind::Derived) {}
    std::unique_ptr<KTSequenceElement> Clone() override;
    int32_t value = NoElement;

protected:
    bool SerializeOwn(QFFile& file, bool withLinks) override;
};

// A generic field's value: twelve bytes read by the field's type from the first byte (a truth
// value, an integer, a float, a reference by id or index, a point or three floats).
struct KTGenericValue {
    std::array<uint8_t, 12> bytes{};
    template <class T>
    static KTGenericValue Of(const T& value)
    {
        static_assert(sizeof(T) <= 12);
        KTGenericValue v;
        std::memcpy(v.bytes.data(), &value, sizeof(T));
        return v;
    }
    template <class T>
    T As() const
    {
        static_assert(sizeof(T) <= 12);
        T value{};
        std::memcpy(&value, bytes.data(), sizeof(T));
        return value;
    }
    bool operator==(const KTGenericValue&) const = default;
};

// A command with numbered fields (animation 26, wait ticks 9, message 10 to 12, ...).
class KTSequenceElementGeneric : public KTSequenceElement {
public:
    static constexpr int32_t LastField = 38;

    KTSequenceElementGeneric(int32_t group, int32_t type, int32_t actorId);
    KTSequenceElementGeneric() : KTSequenceElement(KTSequenceKind::Generic) {}
    std::unique_ptr<KTSequenceElement> Clone() override;

    // A field added again keeps its first value.
    void AddField(int32_t field, int32_t value) { AddValue(field, KTGenericValue::Of(value)); }
    void AddField(int32_t field, bool value)
    {
        AddValue(field, KTGenericValue::Of(static_cast<uint8_t>(value)));
    }
    void AddField(int32_t field, float value) { AddValue(field, KTGenericValue::Of(value)); }
    void AddField(int32_t field, const QFGeoPoint2D& point) { AddField(field, point.x, point.y); }
    void AddField(int32_t field, const QFVector3& v)
    {
        AddValue(field, KTGenericValue::Of(std::array{v.x, v.y, v.z}));
    }
    // Overwrites the value of a field present; nothing for one absent.
    void SetField(int32_t field, int32_t value);
    void SetField(int32_t field, bool value);
    // The field read by its type: zero when absent.
    template <class T>
    T GetField(int32_t field) const;
    // The field as an integer, 0 when absent.
    int32_t FindField(int32_t field) const { return GetField<int32_t>(field); }
    using KTSequenceElement::FindField;
    bool FindField(int32_t field, int32_t& value) const override;
    bool HasField(int32_t field) const { return m_fields.count(field) != 0; }
    size_t FieldCount() const { return m_fields.size(); }
    const std::map<int32_t, KTGenericValue>& Fields() const { return m_fields; }
    // A point field of an element of any kind: zeros for another kind or a field absent.
    static QFGeoPoint2D PointOf(const KTSequenceElement& element, int32_t field);
    static QFVector3 VectorOf(const KTSequenceElement& element, int32_t field);

protected:
    bool SerializeOwn(QFFile& file, bool withLinks) override;

private:
    void AddField(int32_t field, float x, float y) { AddValue(field, KTGenericValue::Of(std::array{x, y})); }
    void AddValue(int32_t field, const KTGenericValue& value) { m_fields.emplace(field, value); }
    std::map<int32_t, KTGenericValue> m_fields;
};

template <class T>
T KTSequenceElementGeneric::GetField(int32_t field) const
{
    const auto it = m_fields.find(field);
    return it == m_fields.end() ? T{} : it->second.As<T>();
}
template <>
inline bool KTSequenceElementGeneric::GetField<bool>(int32_t field) const
{
    const auto it = m_fields.find(field);
    return it != m_fields.end() && it->second.bytes[0] != 0;
}
template <>
inline QFGeoPoint2D KTSequenceElementGeneric::GetField<QFGeoPoint2D>(int32_t field) const
{
    const auto xy = GetField<std::array<float, 2>>(field);
    return QFGeoPoint2D(xy[0], xy[1]);
}
template <>
inline QFVector3 KTSequenceElementGeneric::GetField<QFVector3>(int32_t field) const
{
    const auto xyz = GetField<std::array<float, 3>>(field);
    return QFVector3(xyz[0], xyz[1], xyz[2]);
}

// A hit on an actor: who and what hit it, and how hard.
class KTSequenceElementDamage : public KTSequenceElement {
public:
    KTSequenceElementDamage(int32_t group, int32_t type, int32_t victimId, int32_t attackerId,
                            int32_t objectId, int32_t lifeDamage, int32_t stunDamage, float knockback);
    KTSequenceElementDamage() : KTSequenceElement(KTSequenceKind::Damage) {}
    std::unique_ptr<KTSequenceElement> Clone() override;
    int32_t attackerId = NoElement;  // the source
    int32_t objectId = NoElement;
    int32_t lifeDamage = 0;  // the amount
    int32_t stunDamage = 0;  // the second amount
    float knockback = 0.0f;  // the impact

protected:
    bool SerializeOwn(QFFile& file, bool withLinks) override;
};

// Factory of the empty command of a saved kind; null for a kind outside 0 to 4.
std::unique_ptr<KTSequenceElement> MakeEmptySequenceElement(uint8_t kind);
