/*
 * Holds the running sequences and a first-in, first-out queue of element ids, and runs, cancels,
 * saves and loads both. A registered sequence starts at once; elements that do not run immediately
 * are queued by id and started later by RunQueuedElements. An id is looked up only when it is
 * needed, so a sequence can be deleted while its elements are still queued. Loading takes two
 * passes: the reference methods read ids and note the address of each pointer, then FixPointers
 * fills those pointers once the sequences exist.
 */
#include "game/sequences/KTSequenceManagerStandIn.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceElementMovement.h"

namespace {
// The result is passed on by the callers as their own failure. Since __LINE__ is expanded here,
// failures from different callers report the same line, and only the file's error text tells them
// apart.
bool Failed(QFFile& file)
{
    return ReportError(false, "KTsequencemanager", __LINE__, "Serialize failed reason is %s",
                       file.ErrorText().c_str());
}
}  // namespace

KTSequenceManagerStandIn::KTSequenceManagerStandIn(Resolver resolver) : m_resolver(std::move(resolver)) {}

KTSequenceManagerStandIn::~KTSequenceManagerStandIn()
{
    // Another manager may have become current meanwhile; that one stays installed.
    if (Current() == this) SetCurrent(nullptr);
}

KTSequenceActor* KTSequenceManagerStandIn::FindActor(int32_t actorId)
{
    // Calling an empty std::function throws, so a manager without a resolver answers null here
    // instead.
    return m_resolver && actorId >= 0 ? m_resolver(actorId) : nullptr;
}

void KTSequenceManagerStandIn::CreateSequence(std::unique_ptr<KTSequenceElement> command)
{
    auto sequence = std::make_unique<KTSequence>();
    sequence->AddElement(std::move(command));
    RegisterSequence(std::move(sequence));
}

void KTSequenceManagerStandIn::RegisterSequence(std::unique_ptr<KTSequence> sequence)
{
    // The reference is taken before the move empties the pointer. It stays valid even if Start
    // registers further sequences and the list reallocates, because the list holds pointers. The
    // sequence must be listed before it starts, or FindElement could not find the elements it
    // queues.
    KTSequence& added = *sequence;
    m_sequences.push_back(std::move(sequence));
    added.Start();
}

void KTSequenceManagerStandIn::QueueElement(KTSequenceElement& element)
{
    if (!element.DispatchImmediate()) m_queue.push_back(element.Id());
}

// Rebuilds the queue without the actor's entries, whatever the level, and keeps the others in
// order. An id whose element no longer exists cannot be matched to an actor, so it stays until
// RunQueuedElements discards it.
void KTSequenceManagerStandIn::CancelElementsOf(int32_t actorId, uint32_t level)
{
    std::deque<int32_t> kept;
    for (int32_t id : m_queue) {
        KTSequenceElement* element = FindElement(id);
        if (element && element->actorId == actorId)
            element->Cancel(level);
        else
            kept.push_back(id);
    }
    m_queue.swap(kept);
}

bool KTSequenceManagerStandIn::IsElementAlive(const KTSequenceElement* element) const
{
    if (!element) return false;
    // Compares addresses only and never reads through the given pointer, which may therefore point
    // to a deleted element.
    for (const auto& sequence : m_sequences)
        for (uint32_t i = 0; i < sequence->ElementCount(); ++i)
            if (&sequence->ElementAt(i) == element) return true;
    return false;
}

KTSequenceElement* KTSequenceManagerStandIn::FindElement(int32_t id)
{
    for (const auto& sequence : m_sequences)
        for (uint32_t i = 0; i < sequence->ElementCount(); ++i)
            if (sequence->ElementAt(i).Id() == id) return &sequence->ElementAt(i);
    return nullptr;
}

bool KTSequenceManagerStandIn::BuildMovementSequence(KTSequence& sequence, const KTMovementRequest& request)
{
    // Refused before anything is added, so the caller's sequence is unchanged.
    if (request.actorId < 0) return false;
    auto movement = std::make_unique<KTSequenceElementMovement>(
        1, KTSequenceElementMovement::GoToType, request.actorId, request.flags, request.speed);
    movement->targetPosition = request.goal;
    movement->targetElement = request.targetElement;
    movement->stopDistance = request.stopDistance;
    // Read now because the move below leaves the pointer null. With group 1, the hand-over below
    // goes into group 2.
    const int32_t group = movement->group;
    sequence.AddElement(std::move(movement));
    // A walk planned for the follow step arrives as a command of this sequence, and the follow
    // step hands the actor's follow-up over only for a lone command: the approach of the actor
    // to itself, once the walk is done, hands it over instead.
    if (request.flags & KTSequenceElement::FollowTargetFlag) {
        auto handOver = std::make_unique<KTSequenceElementMovement>(
            group + 1, static_cast<int32_t>(ActorCommand::Follow), request.actorId, 0u, 1.0f);
        handOver->targetElement = request.actorId;
        sequence.AddElement(std::move(handOver));
    }
    return true;
}

// Stores a pointer as its element's id, -1 for null. When reading, the slot stays null until
// FixPointers, and its address is kept, so the object containing it must not move or be destroyed
// before then.
bool KTSequenceManagerStandIn::SerializeReference(QFFile& file, KTSequenceElement*& slot)
{
    int32_t id = slot ? slot->Id() : -1;
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    if (file.IsReading()) {
        slot = nullptr;
        if (id >= 0) m_elementSlots.emplace_back(&slot, id);
    }
    return true;
}

bool KTSequenceManagerStandIn::SerializeOrderReference(QFFile& file, KTOrder*& slot)
{
    int32_t id = slot ? slot->serial : -1;
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    if (file.IsReading()) {
        slot = nullptr;
        if (id >= 0) m_orderSlots.emplace_back(&slot, id);
    }
    return true;
}

void KTSequenceManagerStandIn::FixPointers()
{
    // An id that no held element has leaves its slot null.
    for (auto& [slot, id] : m_elementSlots) *slot = FindElement(id);
    for (auto& [slot, id] : m_orderSlots) {
        *slot = nullptr;
        // The slot was nulled above because the loop condition tests it: the first element with a
        // matching order ends the search.
        for (const auto& sequence : m_sequences)
            for (uint32_t i = 0; i < sequence->ElementCount() && !*slot; ++i) {
                KTSequenceElement& element = sequence->ElementAt(i);
                for (uint32_t k = 0; k < element.OrderCount(); ++k)
                    if (element.OrderAt(k).serial == id) *slot = &element.OrderAt(k);
            }
    }
    // Forgotten now, so a later call cannot write through addresses whose owners may be gone.
    m_elementSlots.clear();
    m_orderSlots.clear();
    // Runs after the slots are filled, so links restored through them are already in place. A
    // wrong link is reported and reset to the following element, and loading goes on; the last
    // element's link is not checked.
    for (const auto& sequence : m_sequences)
        for (uint32_t i = 1; i < sequence->ElementCount(); ++i) {
            KTSequenceElement& before = sequence->ElementAt(i - 1);
            if (before.next == &sequence->ElementAt(i)) continue;
            ReportError(false, "KTsequencemanager", __LINE__,
                        "Error when loading: Sequence element linkage incorrect");
            before.next = &sequence->ElementAt(i);
        }
}

void KTSequenceManagerStandIn::RemoveFinished()
{
    // Ids of the deleted elements may remain in the queue; they are skipped when they reach its
    // head.
    std::erase_if(m_sequences, [](const std::unique_ptr<KTSequence>& s) { return s->IsFinished(); });
}

void KTSequenceManagerStandIn::RunQueuedElements(uint32_t limit)
{
    // A caller can lower the limit but not raise it: 5000 becomes 1000.
    limit = std::min(limit, QueueLimit);
    for (uint32_t n = 0; n < limit && !m_queue.empty(); ++n) {
        const int32_t id = m_queue.front();
        // Removed before it starts, so the queue is consistent if starting it queues or cancels
        // elements. Elements queued that way can still run in this call while the limit allows; an
        // id without an element also uses up one step.
        m_queue.pop_front();
        if (KTSequenceElement* element = FindElement(id)) element->StartDirect();
    }
}

void KTSequenceManagerStandIn::CreateDamageElement(int32_t victimId, ActorCommand command, int32_t lifeDamage,
                                                   int32_t stunDamage)
{
    auto damage = std::make_unique<KTSequenceElementDamage>(
        1, static_cast<int32_t>(command), victimId, KTSequenceElement::NoElement,
        KTSequenceElement::NoElement, lifeDamage, stunDamage, 0.0f);
    CreateSequence(std::move(damage));
}

bool KTSequenceManagerStandIn::Serialize(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    if (!KTOrder::SerializeStaticStuff(file) || !KTSequence::SerializeStaticStuff(file) ||
        !KTSequenceElement::SerializeStaticStuff(file))
        return false;
    // The records read make empty orders and sequences, which take numbers: the counters go on
    // from the saved ones.
    const int32_t orders = KTOrder::NextSerial(), sequences = KTSequence::NextId();
    uint32_t count = static_cast<uint32_t>(m_sequences.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    // The product is taken in 64 bits: a count of 0x10000000 times 16 would wrap to 0 in 32 bits
    // and pass the check.
    if (file.IsReading()) {
        // Each sequence takes well over 16 bytes: a count the file cannot hold is refused.
        if (uint64_t(count) * 16 > uint64_t(file.Size() - file.Position()))
            return ReportError(false, "KTsequencemanager", __LINE__, "Serialize failed reason is %s",
                               "more sequences than the file holds");
        // The references read so far wait for FixPointers, which resolves them among these.
        m_sequences.clear();
        // Emptied before the queue's size is taken below, so the ids read are not appended to old
        // ones.
        m_queue.clear();
        for (uint32_t i = 0; i < count; ++i) {
            auto sequence = std::make_unique<KTSequence>();
            if (!sequence->Serialize(file, true)) return false;
            m_sequences.push_back(std::move(sequence));
        }
        KTOrder::ResetSerials(orders);
        KTSequence::ResetIds(sequences);
    } else {
        for (const auto& sequence : m_sequences)
            if (!sequence->Serialize(file, true)) return false;
    }
    uint32_t queued = static_cast<uint32_t>(m_queue.size());
    if (file.ReadWriteValue(queued) < 0) return Failed(file);
    if (file.IsReading() && uint64_t(queued) * 4 > uint64_t(file.Size() - file.Position()))
        return ReportError(false, "KTsequencemanager", __LINE__, "Serialize failed reason is %s",
                           "more queued commands than the file holds");
    for (uint32_t i = 0; i < queued; ++i) {
        int32_t id = file.IsReading() ? -1 : m_queue[i];
        if (file.ReadWriteValue(id) < 0) return Failed(file);
        if (file.IsReading()) m_queue.push_back(id);
    }
    return true;
}

// Unlike SerializeReference, this resolves the id at once, so the sequences must have been read
// already; an unknown id gives null without failing.
bool KTSequenceManagerStandIn::SerializeElement(QFFile& file, KTSequenceElement*& element)
{
    int32_t id = element ? element->Id() : -1;
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    if (file.IsReading()) element = id >= 0 ? FindElement(id) : nullptr;
    return true;
}
