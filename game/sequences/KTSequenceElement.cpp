/*
 * Carries a command through its life: creation under a new id, hand-over to its actor or the
 * world, waiting behind a running command, cancellation and the saved record. ChainBehind,
 * StartDirect and Cancel change states through SetState, which keeps the sequence's counts, tells
 * the actor and spreads a refusal or an end to later elements. Links between elements are plain
 * pointers, while orders are owned and go with their element. Reading and writing share the same
 * statements, so their order is the file format; Serialize does the common part and ends with
 * SerializeOwn for the kind's own fields.
 */
#include "game/sequences/KTSequenceElement.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceManager.h"

namespace {
// Shared by all kinds of element. The constructor with a group, type and actor takes a number from
// it, so a clone does too; the constructor by kind does not.
int32_t g_nextId = 0;

// Reports the file's own error text; callers return the result as their failure answer. The source
// name tells which record failed.
bool Failed(QFFile& file, const char* source = "KTsequenceelement")
{
    return ReportError(false, source, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

// For data that was read without a file error but cannot be right, so the caller supplies the
// reason.
bool Refused(const char* source, const char* reason)
{
    return ReportError(false, source, __LINE__, "Serialize failed reason is %s", reason);
}

// Looks the actor up anew on each call instead of keeping a pointer. The answer may be null, and
// callers have to test it.
KTSequenceActor* ActorOf(int32_t actorId)
{
    KTSequenceManager* manager = KTSequenceManager::Current();
    return manager && actorId != KTSequenceElement::NoElement ? manager->FindActor(actorId) : nullptr;
}

int64_t BytesLeft(QFFile& file)
{
    // Both sides are widened to signed 64 bits before subtracting, so a position past the end
    // gives a negative number rather than a huge one.
    return static_cast<int64_t>(file.Size()) - static_cast<int64_t>(file.Position());
}

// The smallest record an order takes: its class signature and its fields.
constexpr int64_t OrderRecordSize = 16 + 4 + 4 + 4 + 1 + 4 + 8 + 4;

// A link of the element record: through the manager's fix-up when there is one, else by id
// (read back as none).
bool SerializeLink(QFFile& file, KTSequenceElement*& link)
{
    if (KTSequenceManager* manager = KTSequenceManager::Current())
        return manager->SerializeElementPointer(file, link);
    // Without a manager the id still takes its place in the record, which keeps the fields after
    // it aligned. Nothing can turn the number back into a pointer, so a load leaves the link null.
    int32_t linkId = link ? link->Id() : KTSequenceElement::NoElement;
    if (file.ReadWriteValue(linkId) < 0) return Failed(file);
    if (file.IsReading()) link = nullptr;
    return true;
}
}  // namespace

bool KTActorlessCommands::SerializeElementId(QFFile& file, int32_t& elementId)
{
    // The world's handler, when there is one, has charge of the reference; otherwise the bare
    // number is saved. Actor, target, attacker and object ids all take this route.
    if (KTActorlessCommands* world = Current()) return world->SerializeElementReference(file, elementId);
    return file.ReadWriteValue(elementId) < 0 ? Failed(file) : true;
}

KTSequenceElement::KTSequenceElement(int32_t group_, int32_t type_, int32_t actorId_)
    : id(g_nextId++), type(type_), group(group_), actorId(actorId_)
{
}

// Leaves the counter alone, because Serialize overwrites the id with the saved one.
KTSequenceElement::KTSequenceElement(uint8_t kind_)
    : kind(kind_), id(NoElement), type(0), group(0), actorId(NoElement)
{
}

KTSequenceElement::~KTSequenceElement() = default;

int32_t KTSequenceElement::NextId() { return g_nextId; }
void KTSequenceElement::ResetIds(int32_t next_) { g_nextId = next_; }

std::unique_ptr<KTSequenceElement> KTSequenceElement::Clone()
{
    auto clone = std::make_unique<KTSequenceElement>(group, type, actorId);
    CopyBaseInto(*clone);
    return clone;
}

// The links are copied as pointers, so the clone refers to the same neighbours and sequence as the
// source without being inserted anywhere. Flags, the planned order count and the movement members
// are not copied here.
void KTSequenceElement::CopyBaseInto(KTSequenceElement& clone) const
{
    clone.next = next;
    clone.waiting = waiting;
    clone.sequence = sequence;
    // Assigned directly, not through SetState, so copying a running element neither raises the
    // running count nor tells the actor.
    clone.state = state;
    clone.commandClass = commandClass;
    clone.postureAtReception = postureAtReception;
    clone.stanceAtReception = stanceAtReception;
}

// ---- Orders ----

KTOrder* KTSequenceElement::InsertOrderAt(std::unique_ptr<KTOrder> order, uint32_t index)
{
    // An order never filled has nothing to play.
    if (!order || order->animation == KTOrder::NoAnimation) return nullptr;
    order->movement = this;
    // An index past the end is brought back to the end: 9 in a list of 3 becomes 3, which appends.
    if (index > m_orders.size()) index = static_cast<uint32_t>(m_orders.size());
    // The returned pointer stays good when the vector grows, since only the owning pointers move.
    // It ends with the order's removal.
    return m_orders.insert(m_orders.begin() + index, std::move(order))->get();
}

KTOrder* KTSequenceElement::AddOrder(std::unique_ptr<KTOrder> order)
{
    return InsertOrderAt(std::move(order), OrderCount());
}

KTOrder* KTSequenceElement::AddOrder(uint32_t action)
{
    auto order = std::make_unique<KTOrder>();
    order->animation = action;
    return AddOrder(std::move(order));
}

void KTSequenceElement::RemoveOrderAt(uint32_t position)
{
    // Destroys the order but leaves plannedOrderCount as it is, unlike NextOrder.
    if (position < m_orders.size()) m_orders.erase(m_orders.begin() + position);
}

KTOrder* KTSequenceElement::NextOrder()
{
    if (m_orders.empty()) return nullptr;
    m_orders.erase(m_orders.begin());
    // The plan shrinks with the list but stops at zero, as orders may be present that were not
    // counted in it.
    if (plannedOrderCount > 0) --plannedOrderCount;
    return FirstOrder();
}

KTSequenceElement& KTSequenceElement::AddToSequence(std::unique_ptr<KTSequenceElement> element,
                                                    KTSequence& owner)
{
    return owner.AddElement(std::move(element));
}

// ---- States ----

void KTSequenceElement::SetState(int32_t newState, uint16_t flag)
{
    // Setting the same state again does nothing, so counts and notices are not repeated. It also
    // halts a spread at the first element that already has the new state.
    if (newState == state) return;
    const int32_t old = state;
    state = newState;
    // The live count moves only when the border between live and final is crossed: New to Running
    // leaves it alone, Running to Done takes one off.
    if (m_listedIn && KTCommandState::IsLive(old) != KTCommandState::IsLive(newState))
        m_listedIn->m_live += KTCommandState::IsLive(newState) ? 1 : -1;
    if (sequence) {
        if (newState == KTCommandState::Running)
            sequence->ChangeRunningCount(1);
        else if (old == KTCommandState::Running)
            sequence->ChangeRunningCount(-1);
    }
    // Done ignores the flag and never spreads. An element that was already refused or ended takes
    // the new state, but the actor and the sequence are not told again.
    if (newState == KTCommandState::Done) {
        if (!KTCommandState::IsLive(old)) return;
        if (KTSequenceActor* actor = ActorOf(actorId)) actor->OnCommandEnded(*this);
        if (sequence) sequence->OnElementDone();
        ReleaseChained();
        return;
    }
    if (newState != KTCommandState::Refused && newState != KTCommandState::Ended) return;
    // Only a refusal hands the chain to the queue here. An ended element keeps its waiting link,
    // and Cancel passes the level down that chain itself.
    if (newState == KTCommandState::Refused) ReleaseChained();
    // The orders go before the actor is told, so OnCommandEnded sees an element without any.
    m_orders.clear();
    // The actor hears of an element's end once: one that had ended already was let go then.
    if (KTCommandState::IsLive(old))
        if (KTSequenceActor* actor = ActorOf(actorId)) actor->OnCommandEnded(*this);
    if (flag & KTCommandState::SpreadToRest) {
        if (next) next->SetState(newState, KTCommandState::SpreadToRest);
    } else if (flag & KTCommandState::SpreadToLaterGroups) {
        // The elements of this group run beside this one and keep their states.
        KTSequenceElement* later = next;
        while (later && later->group == group) later = later->next;
        // With groups 1, 1, 2, 2, 3 and the first element ended, the second is skipped, the third
        // is ended here, and SpreadToRest carries the end to the fourth and fifth.
        if (later) later->SetState(newState, KTCommandState::SpreadToRest);
    }
}

int32_t KTSequenceElement::ComputeClass() const
{
    KTSequenceActor* actor = ActorOf(actorId);
    if (!actor || !actor->InHumanCategory()) return ClassWithoutActor;
    const int32_t computed = actor->GetCommandClass(*this);
    // An answer of 10 is treated as class 8, so a cancellation at level 8 reaches the element and
    // one at level 9 does not.
    return computed == 10 ? ClassWithoutActor : computed;
}

void KTSequenceElement::Cancel(uint32_t level)
{
    // Must come before the comparison: the marker for an uncomputed class is 11, which would pass
    // as a high class. The result is kept for later cancellations.
    if (commandClass == ClassNotComputed) commandClass = ComputeClass();
    if (commandClass >= static_cast<int32_t>(level)) {
        // A running walk ends where it stands through its own Cancel: the rest of its sequence
        // is cancelled.
        if (state == KTCommandState::Running && kind == KTSequenceKind::Movement) {
            // Starts at the next element, so that one ends together with the groups after its own,
            // while this element keeps its Running state.
            if (next) next->SetState(KTCommandState::Ended, KTCommandState::SpreadToLaterGroups);
        } else {
            SetState(KTCommandState::Ended, KTCommandState::SpreadToLaterGroups);
        }
    } else if (next) {
        next->Cancel(level);
        // An element ended by the call is unlinked, so the sequence no longer leads on to it from
        // here.
        if (next->state == KTCommandState::Ended) next = nullptr;
    }
    // Done whichever branch was taken above, because the waiting chain is separate from the
    // sequence's next links.
    if (waiting) {
        waiting->Cancel(level);
        if (waiting->state == KTCommandState::Ended) waiting = nullptr;
    }
}

void KTSequenceElement::SetMoveStyle(bool run, bool crouch)
{
    if (!crouch && type == static_cast<int32_t>(ActorCommand::Crouch))
        type = static_cast<int32_t>(ActorCommand::Nothing);
    // Passing on stops at the first element of another actor: with next elements for actors 5, 7
    // and 5, the last one is not reached from the first.
    if (next && next->actorId == actorId) next->SetMoveStyle(run, crouch);
    if (waiting && waiting->actorId == actorId) waiting->SetMoveStyle(run, crouch);
}

void KTSequenceElement::SetMoveMode(int32_t value)
{
    if (next && next->actorId == actorId) next->SetMoveMode(value);
    if (waiting && waiting->actorId == actorId) waiting->SetMoveMode(value);
}

bool KTSequenceElement::IsBlocking() const
{
    switch (type) {
        case 2:
        case 32:
        case 33:
        case 35:
        case 42:
        case 100:
            return true;
        default:
            return false;
    }
}

// ---- The waiting chain ----

void KTSequenceElement::ChainBehind(KTSequenceElement& running)
{
    // A chain never holds an element twice.
    if (&running == this || running.waiting == this) return;
    // Someone waits here already, so the place has to be settled between the two.
    if (KTSequenceElement* chained = running.waiting) {
        KTSequenceActor* actor = ActorOf(actorId);
        if (!actor || !actor->InHumanCategory()) {
            // Without a human actor to compare them, commands queue in order of arrival: the
            // recursion walks to the end of the chain.
            ChainBehind(*chained);
            return;
        }
        // The waiting command is the first argument and this one the second; the answer decides
        // which goes in front or is dropped.
        switch (actor->CompareCommands(*chained, *this)) {
            case 0:
                // This element loses. It first takes over what waited behind the other, and its
                // refusal then releases that chain to the manager's queue.
                MoveChain(*chained);
                SetState(KTCommandState::Refused, KTCommandState::SpreadToLaterGroups);
                return;
            case 1:
                ChainBehind(*chained);
                return;
            case 2:
                // This element goes in front: with A running, B waiting and C arriving, the chain
                // becomes A, C, B once running.waiting is set below.
                chained->ChainBehind(*this);
                break;
            case 3:
                // The chain must move before the other element is ended, since ending releases
                // nothing and the followers would stay behind a dead command. This element then
                // takes its place.
                MoveChain(*chained);
                chained->SetState(KTCommandState::Ended, KTCommandState::SpreadToLaterGroups);
                break;
            default:
                break;
        }
    }
    // An element whose last order was reached already has nothing left to do.
    if (!m_orders.empty() && type != static_cast<int32_t>(ActorCommand::Walking) &&
        m_orders.back()->reached) {
        m_orders.clear();
        // Finishing here tells the actor and the sequence and releases whatever waits behind this
        // element, as a normal completion does.
        SetState(KTCommandState::Done, KTCommandState::SpreadToLaterGroups);
        return;
    }
    running.waiting = this;
    // The actor plans the orders anew when it receives the element again.
    m_orders.clear();
    // The flag has no effect for Waiting, as SetState returns before it spreads. A command that
    // was running lowers its sequence's running count here.
    SetState(KTCommandState::Waiting, KTCommandState::SpreadToLaterGroups);
}

void KTSequenceElement::MoveChain(KTSequenceElement& other)
{
    KTSequenceElement* chain = other.waiting;
    if (!chain) return;
    // Detached first, so the chain never hangs behind two elements at once.
    other.waiting = nullptr;
    // This element heads the chain itself; appending it to its own end would close a loop.
    if (chain == this) return;
    KTSequenceElement* last = this;
    while (last->waiting) last = last->waiting;
    // If X and Y waited behind other and Z behind this element, the order is now Z, X, Y.
    last->waiting = chain;
}

void KTSequenceElement::ReleaseChained()
{
    KTSequenceElement* chained = waiting;
    if (!chained) return;
    // Unlinked before the hand-over, so this element no longer refers to it. Only the first is
    // queued; those behind it follow through their own waiting links.
    waiting = nullptr;
    if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->QueueElement(*chained);
}

// ---- Starting ----

void KTSequenceElement::StartDirect()
{
    if (state != KTCommandState::New && state != KTCommandState::Waiting) return;
    if (actorId == NoElement) {
        // With no world present the element simply keeps its state, so it can be started later.
        if (KTActorlessCommands* world = KTActorlessCommands::Current()) world->RunSequence(*this);
        return;
    }
    KTSequenceActor* actor = ActorOf(actorId);
    if (!actor) return;
    // An actor that refused the element may have said so already; one that found it done keeps
    // it done.
    if (!actor->ReceiveCommand(*this) && !KTCommandState::IsFinal(state))
        SetState(KTCommandState::Refused, KTCommandState::SpreadToLaterGroups);
}

bool KTSequenceElement::DispatchImmediate()
{
    KTActorlessCommands* world = KTActorlessCommands::Current();
    // True means the command must not be queued, and it is returned even when no world or actor
    // was there to run it.
    switch (type) {
        case 4:
        case 5:
        case 7:
        case 10:
        case 96:
        case 97:
        case 161:
            if (world) world->RunSequence(*this);
            return true;
        case 14:
        case 15:
            // These two types go to the world only when they name no actor; otherwise they fall
            // through to the actor's script message.
            if (actorId == NoElement) {
                if (world) world->RunSequence(*this);
                return true;
            }
            [[fallthrough]];
        case 31:
        case 37:
        case 125:
        case 126:
        case 127:
        case 149:
        case 150:
        case 151:
        case 152:
        case 156:
        case 157:
            if (KTSequenceActor* actor = ActorOf(actorId)) actor->HandleScriptMessage(*this);
            return true;
        default:
            return false;
    }
}

// ---- Records ----

bool KTSequenceElement::Serialize(QFFile& file, bool withLinks)
{
    SerializeClassSignature(file, "KTSequenceElement::Serialize");
    // Registered before the fields are read, so at this point an element made by kind still has
    // NoElement as its id.
    if (file.IsReading())
        if (KTSequenceManager* manager = KTSequenceManager::Current()) manager->RegisterLoaded(*this);
    uint32_t count = OrderCount();
    // Changing the order or the width of these fields makes existing records unreadable. The chain
    // stops at the first failure.
    if (file.ReadWriteValue(type) < 0 || file.ReadWriteValue(state) < 0 || file.ReadWriteValue(group) < 0 ||
        file.ReadWriteValue(commandClass) < 0 || file.ReadWriteValue(id) < 0 ||
        file.ReadWriteValue(postureAtReception) < 0 || file.ReadWriteValue(stanceAtReception) < 0 ||
        file.ReadWriteValue(needsReexecution) < 0 || file.ReadWriteValue(replayed) < 0)
        return Failed(file);
    if (!KTActorlessCommands::SerializeElementId(file, actorId)) return false;
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    // An order takes at least 45 bytes, so a count of 1000 needs 45,000 left in the file. The
    // product is computed in 64 bits and cannot wrap for any 32-bit count.
    if (file.IsReading()) {
        // A count the file cannot hold is refused before anything is made of it.
        if (static_cast<int64_t>(count) * OrderRecordSize > BytesLeft(file))
            return Refused("KTsequenceelement", "more orders than the file holds");
        m_orders.clear();
    }
    for (uint32_t i = 0; i < count; ++i) {
        if (file.IsReading()) {
            // Read first: an order's animation may be anything the file says, 600 included.
            auto order = std::make_unique<KTOrder>();
            if (!order->Serialize(file, this)) return false;
            // Added directly, because AddOrder would drop an order without an animation and leave
            // the list shorter than the saved count.
            m_orders.push_back(std::move(order));
        } else if (!m_orders[i]->Serialize(file, this)) {
            return false;
        }
    }
    // The record does not say whether links were written, so a load must pass the same withLinks
    // as the save did.
    if (withLinks) {
        if (!SerializeLink(file, next) || !SerializeLink(file, waiting)) return false;
        // The owning sequence sets itself as it reads its elements; the saved id, when a
        // manager resolves it, has the last word.
        if (KTSequenceManager* manager = KTSequenceManager::Current()) {
            if (!manager->SerializeSequencePointer(file, sequence)) return false;
        } else {
            // The number is read to stay aligned, then dropped; the sequence pointer keeps the
            // value it had.
            int32_t sequenceId = sequence ? sequence->Id() : NoElement;
            if (file.ReadWriteValue(sequenceId) < 0) return Failed(file);
        }
    } else if (file.IsReading()) {
        // Old neighbours must not survive a load without links. The sequence pointer is left
        // alone.
        next = waiting = nullptr;
    }
    return SerializeOwn(file, withLinks);
}

bool KTSequenceElement::SerializeStaticStuff(QFFile& file)
{
    SerializeClassSignature(file, "KTSequenceElement::SerializeStaticStuff");
    // A load replaces the running counter, so new commands continue from the saved number instead
    // of reusing ids of loaded ones.
    return file.ReadWriteValue(g_nextId) < 0 ? Failed(file) : true;
}

// ---- The element with a target ----

KTSequenceElementDerived::KTSequenceElementDerived(int32_t group_, int32_t type_, int32_t actorId_,
                                                   int32_t value_)
    : KTSequenceElement(group_, type_, actorId_), value(value_)
{
    // Set here because the base constructor used for new commands leaves the kind at Plain.
    kind = KTSequenceKind::Derived;
}

std::unique_ptr<KTSequenceElement> KTSequenceElementDerived::Clone()
{
    auto clone = std::make_unique<KTSequenceElementDerived>(group, type, actorId, value);
    CopyBaseInto(*clone);
    return clone;
}

bool KTSequenceElementDerived::SerializeOwn(QFFile& file, bool /*withLinks*/)
{
    // The value is an element id, so it is saved as a reference rather than as a plain number.
    return KTActorlessCommands::SerializeElementId(file, value);
}

// ---- The generic element ----

namespace {
constexpr const char* GenericSource = "KTSequenceElementGeneric";

// How a field's value is stored after its number: an element reference, a four-byte index, a
// two-byte patch, the twelve raw bytes, or nothing at all for an unknown field.
enum class FieldRecord { Element, Index, Patch, Bytes, Unknown };

FieldRecord RecordOf(int32_t field)
{
    // Tested first, since a negative number would otherwise pass as an element field. Field 3
    // gives Element, 29 Index, 30 Bytes and 39 Unknown.
    if (field < 0 || field > KTSequenceElementGeneric::LastField) return FieldRecord::Unknown;
    if (field <= 4) return FieldRecord::Element;
    if (field == 28 || field == 29 || field == 31 || field == 32) return FieldRecord::Index;
    if (field == 36) return FieldRecord::Patch;
    return FieldRecord::Bytes;
}
}  // namespace

KTSequenceElementGeneric::KTSequenceElementGeneric(int32_t group_, int32_t type_, int32_t actorId_)
    : KTSequenceElement(group_, type_, actorId_)
{
    // PointOf and VectorOf cast on the strength of this value alone, so no other class may carry
    // it.
    kind = KTSequenceKind::Generic;
}

std::unique_ptr<KTSequenceElement> KTSequenceElementGeneric::Clone()
{
    auto clone = std::make_unique<KTSequenceElementGeneric>(group, type, actorId);
    CopyBaseInto(*clone);
    clone->m_fields = m_fields;
    return clone;
}

QFGeoPoint2D KTSequenceElementGeneric::PointOf(const KTSequenceElement& element, int32_t field)
{
    return element.Kind() == KTSequenceKind::Generic
               ? static_cast<const KTSequenceElementGeneric&>(element).GetField<QFGeoPoint2D>(field)
               : QFGeoPoint2D();
}

QFVector3 KTSequenceElementGeneric::VectorOf(const KTSequenceElement& element, int32_t field)
{
    return element.Kind() == KTSequenceKind::Generic
               ? static_cast<const KTSequenceElementGeneric&>(element).GetField<QFVector3>(field)
               : QFVector3();
}

void KTSequenceElementGeneric::SetField(int32_t field, int32_t value)
{
    const auto it = m_fields.find(field);
    if (it != m_fields.end()) it->second = KTGenericValue::Of(value);
}

void KTSequenceElementGeneric::SetField(int32_t field, bool value)
{
    const auto it = m_fields.find(field);
    // Kept as one byte with the other eleven zero, the same form AddField writes and
    // GetField<bool> reads.
    if (it != m_fields.end()) it->second = KTGenericValue::Of(static_cast<uint8_t>(value));
}

bool KTSequenceElementGeneric::FindField(int32_t field, int32_t& value) const
{
    const auto it = m_fields.find(field);
    if (it == m_fields.end()) return false;
    // Takes the first four bytes whatever was stored, so a float field yields its bit pattern, not
    // a rounded number. When the field is absent, value is left untouched.
    value = it->second.As<int32_t>();
    return true;
}

bool KTSequenceElementGeneric::SerializeOwn(QFFile& file, bool /*withLinks*/)
{
    uint32_t count = static_cast<uint32_t>(m_fields.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file, GenericSource);
    if (file.IsReading()) {
        // Four bytes is the least a field can take, its number alone: 50 fields need at least 200
        // bytes.
        if (static_cast<int64_t>(count) * 4 > BytesLeft(file))
            return Refused(GenericSource, "more fields than the file holds");
        m_fields.clear();
    }
    // Advances only while writing. During a load the map has just been emptied, so the iterator
    // must not be dereferenced.
    auto it = m_fields.begin();
    for (uint32_t i = 0; i < count; ++i) {
        int32_t field = file.IsReading() ? 0 : it->first;
        if (file.ReadWriteValue(field) < 0) return Failed(file, GenericSource);
        // A load starts from twelve zero bytes, so the part a shorter record does not fill stays
        // zero.
        KTGenericValue value = file.IsReading() ? KTGenericValue{} : it->second;
        bool fine = true;
        switch (RecordOf(field)) {
            case FieldRecord::Element: {
                int32_t elementId = value.As<int32_t>();
                fine = KTActorlessCommands::SerializeElementId(file, elementId);
                value = KTGenericValue::Of(elementId);
                break;
            }
            case FieldRecord::Index: {
                int32_t index = value.As<int32_t>();
                fine = file.ReadWriteValue(index) >= 0;
                value = KTGenericValue::Of(index);
                break;
            }
            case FieldRecord::Patch: {
                // Only the low 16 bits are saved, so the value must lie between -32768 and 32767:
                // 70000 would come back as 4464. In memory the field remains a four-byte integer.
                int16_t patch = static_cast<int16_t>(value.As<int32_t>());
                fine = file.ReadWriteValue(patch) >= 0;
                value = KTGenericValue::Of(static_cast<int32_t>(patch));
                break;
            }
            case FieldRecord::Bytes:
                fine = file.ReadWrite(value.bytes.data(), static_cast<uint32_t>(value.bytes.size())) >= 0;
                break;
            case FieldRecord::Unknown:
                // Reported without ending the record. No value bytes are read or written for such
                // a field, so the next field number follows directly, and a load keeps the field
                // with a zero value.
                ReportError(
                    false, GenericSource, __LINE__,
                    "KATASTROPHE : Unknown SequenceElementGeneric field (%d) ! Inform immediatly Orvik !",
                    field);
                value = KTGenericValue{};
                break;
        }
        if (!fine) return Failed(file, GenericSource);
        // A number that occurs twice in the file ends with its last value, whereas AddField keeps
        // the first.
        if (file.IsReading())
            m_fields[field] = value;
        else
            ++it;
    }
    return true;
}

// ---- The damage element ----

KTSequenceElementDamage::KTSequenceElementDamage(int32_t group_, int32_t type_, int32_t victimId,
                                                 int32_t attacker, int32_t object, int32_t life, int32_t stun,
                                                 float push)
    : KTSequenceElement(group_, type_, victimId),
      attackerId(attacker),
      objectId(object),
      lifeDamage(life),
      stunDamage(stun),
      knockback(push)
{
    // The victim was passed to the base as the actor, so the actor that receives this command is
    // the one being hit.
    kind = KTSequenceKind::Damage;
}

std::unique_ptr<KTSequenceElement> KTSequenceElementDamage::Clone()
{
    auto clone = std::make_unique<KTSequenceElementDamage>(group, type, actorId, attackerId, objectId,
                                                           lifeDamage, stunDamage, knockback);
    CopyBaseInto(*clone);
    return clone;
}

bool KTSequenceElementDamage::SerializeOwn(QFFile& file, bool /*withLinks*/)
{
    // Stun comes before life here, the reverse of the constructor. Both are 32-bit integers, so
    // swapping them would exchange the two amounts without any read error.
    if (file.ReadWriteValue(stunDamage) < 0 || file.ReadWriteValue(lifeDamage) < 0 ||
        file.ReadWriteValue(knockback) < 0)
        return Failed(file, "KTSequenceElementDamage");
    return KTActorlessCommands::SerializeElementId(file, attackerId) &&
           KTActorlessCommands::SerializeElementId(file, objectId);
}
