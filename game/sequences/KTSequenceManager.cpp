#include "game/sequences/KTSequenceManager.h"

#include <algorithm>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceElementMovement.h"

namespace {
constexpr const char* kSource = "KTsequencemanager";

KTActorlessCommands* g_actorless = nullptr;

bool Failed(QFFile& file)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
}

bool Refused(const char* reason)
{
    return ReportError(false, kSource, __LINE__, "Serialize failed reason is %s", reason);
}

int64_t BytesLeft(QFFile& file)
{
    return static_cast<int64_t>(file.Size()) - static_cast<int64_t>(file.Position());
}

// A pointer record: the id, -1 for none; a read of any other id waits for FixPointers. A
// savegame is read into a world that runs already: what a slot held before the read may belong
// to the sequences the read replaces, so the read leaves every slot null until it is fixed.
template <class T, class Slots>
bool SerializePointer(QFFile& file, T*& slot, int32_t id, Slots& slots)
{
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    if (!file.IsReading()) return true;
    slot = nullptr;
    if (id != -1) slots.push_back({&slot, id});
    return true;
}
}  // namespace

KTActorlessCommands* KTActorlessCommands::Current() { return g_actorless; }
void KTActorlessCommands::SetCurrent(KTActorlessCommands* runner) { g_actorless = runner; }

std::unique_ptr<KTSequenceElement> MakeEmptySequenceElement(uint8_t kind)
{
    switch (kind) {
        case KTSequenceKind::Plain:
            return std::make_unique<KTSequenceElement>(KTSequenceKind::Plain);
        case KTSequenceKind::Damage:
            return std::make_unique<KTSequenceElementDamage>();
        case KTSequenceKind::Generic:
            return std::make_unique<KTSequenceElementGeneric>();
        case KTSequenceKind::Derived:
            return std::make_unique<KTSequenceElementDerived>();
        case KTSequenceKind::Movement:
            return std::make_unique<KTSequenceElementMovement>();
        default:
            return nullptr;
    }
}

KTSequenceManager::KTSequenceManager(Resolver resolver) : m_resolver(std::move(resolver))
{
    SetCurrent(this);
}

KTSequenceManager::~KTSequenceManager()
{
    Clear();
    m_orderSlots.clear();
    m_elementSlots.clear();
    m_sequenceSlots.clear();
    m_loadedOrders.clear();
    m_loadedElements.clear();
    m_loadedSequences.clear();
    if (Current() == this) SetCurrent(nullptr);
}

// ---- Running ----

KTSequence* KTSequenceManager::CreateSequence(std::unique_ptr<KTSequenceElement> element)
{
    auto sequence = std::make_unique<KTSequence>();
    element->group = 1;
    KTSequenceElement::AddToSequence(std::move(element), *sequence);
    return RegisterSequence(std::move(sequence));
}

KTSequence* KTSequenceManager::RegisterSequence(std::unique_ptr<KTSequence> sequence)
{
    KTSequence& added = *sequence;
    m_sequences.push_back(std::move(sequence));
    Index(added);
    added.Start();
    return &added;
}

void KTSequenceManager::QueueElement(KTSequenceElement& element)
{
    if (element.DispatchImmediate()) return;
    // Only an element of a held sequence waits: the queue lets go of those when their sequence
    // goes, while a container's owner (a follow-up, a stored slot) may delete its own at any
    // time. A container's element starts once the container is handed over.
    if (IsElementAlive(&element)) m_queue.push_back(&element);
}

void KTSequenceManager::QueueHeldElement(KTSequenceElement& element)
{
    if (!element.DispatchImmediate()) m_queue.push_back(&element);
}

void KTSequenceManager::RunQueue()
{
    // An element that its start queues again (a chain released at once) waits for the next
    // call: the count bounds the call, not the queue's length.
    for (uint32_t n = 0; n < QueueLimit && !m_queue.empty(); ++n) {
        KTSequenceElement* element = m_queue.front();
        m_queue.pop_front();
        element->StartDirect();
    }
}

void KTSequenceManager::RemoveFinished()
{
    size_t finished = 0;
    for (const auto& sequence : m_sequences) finished += sequence->IsFinished();
    if (finished == 0) return;
    // When every sequence goes, so does every entry of the queue and the index: they list held
    // elements only.
    if (finished == m_sequences.size()) {
        Clear();
        return;
    }
    for (const auto& sequence : m_sequences)
        if (sequence->IsFinished()) Unindex(*sequence);
    // An element that ended while it waited may belong to a finished sequence: the elements
    // that are held no more leave the queue before their sequences go. The index answers
    // without reading the queued elements.
    std::erase_if(m_queue, [this](const KTSequenceElement* e) { return !IsElementAlive(e); });
    std::erase_if(m_sequences, [](const std::unique_ptr<KTSequence>& s) { return !s->Held(); });
}

void KTSequenceManager::CancelElementsOf(int32_t actorId, uint32_t level)
{
    // A cancellation may queue or end other elements: the queue is walked by position, and an
    // element is taken out by address once it ended.
    for (size_t i = 0; i < m_queue.size();) {
        KTSequenceElement* element = m_queue[i];
        if (element->actorId != actorId) {
            ++i;
            continue;
        }
        element->Cancel(level);
        if (element->state != KTCommandState::Ended) {
            ++i;
            continue;
        }
        if (i < m_queue.size() && m_queue[i] == element)
            m_queue.erase(m_queue.begin() + static_cast<std::ptrdiff_t>(i));
        else
            std::erase(m_queue, element);
    }
}

bool KTSequenceManager::HasQueuedElementFor(int32_t actorId, int32_t command) const
{
    return std::any_of(m_queue.begin(), m_queue.end(), [actorId, command](const KTSequenceElement* e) {
        return e->actorId == actorId && (command == 0 || e->type == command);
    });
}

bool KTSequenceManager::HasSequence(const KTSequence* sequence) const
{
    return std::any_of(m_sequences.begin(), m_sequences.end(),
                       [sequence](const std::unique_ptr<KTSequence>& s) { return s.get() == sequence; });
}

bool KTSequenceManager::IsElementAlive(const KTSequenceElement* element) const
{
    return element && m_held.Find(element) != nullptr;
}

void KTSequenceManager::DeleteSequenceAt(uint32_t index)
{
    if (index >= m_sequences.size()) return;
    Unindex(*m_sequences[index]);
    std::erase_if(m_queue, [this](const KTSequenceElement* e) { return !IsElementAlive(e); });
    m_sequences.erase(m_sequences.begin() + index);
}

KTSequenceElement* KTSequenceManager::FindElement(int32_t id) { return m_byId.Find(id); }

// ---- The index of the held elements ----

void KTSequenceManager::Index(KTSequence& sequence)
{
    sequence.SetHolder(this);
    for (uint32_t i = 0; i < sequence.ElementCount(); ++i) OnElementAdded(sequence.ElementAt(i));
}

void KTSequenceManager::OnElementAdded(KTSequenceElement& element)
{
    m_held.Insert(&element, &element);
    // The first in list order keeps the id: an element added later never takes it over.
    if (!m_byId.Insert(element.Id(), &element)) m_sharedIds.insert(element.Id());
}

void KTSequenceManager::Unindex(KTSequence& sequence)
{
    sequence.SetHolder(nullptr);
    bool lookAgain = false;
    for (uint32_t i = 0; i < sequence.ElementCount(); ++i) {
        KTSequenceElement& element = sequence.ElementAt(i);
        m_held.Erase(&element, &element);
        if (!m_byId.Erase(element.Id(), &element)) continue;
        lookAgain = lookAgain || (!m_sharedIds.empty() && m_sharedIds.count(element.Id()) != 0);
    }
    if (!lookAgain) return;
    // Another held element carries one of these ids: the first of them in list order takes it.
    for (const auto& held : m_sequences) {
        if (!held->Held()) continue;
        for (uint32_t i = 0; i < held->ElementCount(); ++i) {
            KTSequenceElement& other = held->ElementAt(i);
            if (m_sharedIds.count(other.Id())) m_byId.Insert(other.Id(), &other);
        }
    }
}

void KTSequenceManager::Clear()
{
    m_queue.clear();
    for (const auto& sequence : m_sequences) sequence->SetHolder(nullptr);
    m_sequences.clear();
    m_byId.Clear();
    m_held.Clear();
    m_sharedIds.clear();
}

// ---- The savegame ----

bool KTSequenceManager::Serialize(QFFile& file)
{
    SerializeClassSignature(file, ClassName);
    if (!KTOrder::SerializeStaticStuff(file) || !KTSequence::SerializeStaticStuff(file) ||
        !KTSequenceElement::SerializeStaticStuff(file))
        return false;
    const bool reading = file.IsReading();
    // The records read make empty orders and sequences, which take numbers: the counters go on
    // from the saved ones.
    const int32_t orders = KTOrder::NextSerial(), sequences = KTSequence::NextId();
    int32_t count = static_cast<int32_t>(m_sequences.size());
    if (file.ReadWriteValue(count) < 0) return Failed(file);
    if (reading) {
        // Each sequence takes well over 16 bytes: a count the file cannot hold is refused.
        if (count < 0 || int64_t(count) * 16 > BytesLeft(file))
            return Refused("more sequences than the file holds");
        // The pointers read so far wait for FixPointers, which resolves them among these.
        Clear();
        for (int32_t i = 0; i < count; ++i) {
            auto sequence = std::make_unique<KTSequence>();
            const bool read = sequence->Serialize(file, true);
            // Kept also when its read failed: the slots read so far may name its elements.
            KTSequence& added = *sequence;
            m_sequences.push_back(std::move(sequence));
            Index(added);
            if (!read) return false;
        }
        KTOrder::ResetSerials(orders);
        KTSequence::ResetIds(sequences);
    } else {
        for (const auto& sequence : m_sequences)
            if (!sequence->Serialize(file, true)) return false;
    }
    int32_t queuedCount = static_cast<int32_t>(m_queue.size());
    if (file.ReadWriteValue(queuedCount) < 0) return Failed(file);
    if (reading && (queuedCount < 0 || int64_t(queuedCount) * 4 > BytesLeft(file)))
        return Refused("more queued elements than the file holds");
    for (int32_t i = 0; i < queuedCount; ++i) {
        KTSequenceElement* element = reading ? nullptr : m_queue[static_cast<size_t>(i)];
        if (!SerializeElementRef(file, element)) return false;
        if (reading) m_queue.push_back(element);
    }
    return true;
}

bool KTSequenceManager::SerializeOrderPointer(QFFile& file, KTOrder*& slot)
{
    return SerializePointer(file, slot, slot ? slot->serial : -1, m_orderSlots);
}

bool KTSequenceManager::SerializeElementPointer(QFFile& file, KTSequenceElement*& slot)
{
    return SerializePointer(file, slot, slot ? slot->Id() : -1, m_elementSlots);
}

bool KTSequenceManager::SerializeSequencePointer(QFFile& file, KTSequence*& slot)
{
    return SerializePointer(file, slot, slot ? slot->Id() : -1, m_sequenceSlots);
}

bool KTSequenceManager::SerializeElementRef(QFFile& file, KTSequenceElement*& element)
{
    int32_t id = element ? element->Id() : -1;
    if (file.ReadWriteValue(id) < 0) return Failed(file);
    if (!file.IsReading()) return true;
    element = id == -1 ? nullptr : FindElement(id);
    // An id that no held sequence lists comes from a damaged file: the read fails.
    if (id != -1 && !element)
        return ReportError(false, kSource, __LINE__,
                           "GENERALMOBILMACHUNG ! Trying to serialize an unknown sequence element !");
    return true;
}

bool KTSequenceManager::FixPointers()
{
    // The orders by id, the first in list order taking an id.
    std::unordered_map<int32_t, KTOrder*> orders;
    if (!m_orderSlots.empty())
        for (const auto& sequence : m_sequences)
            for (uint32_t i = 0; i < sequence->ElementCount(); ++i) {
                KTSequenceElement& element = sequence->ElementAt(i);
                for (uint32_t k = 0; k < element.OrderCount(); ++k)
                    orders.emplace(element.OrderAt(k).serial, &element.OrderAt(k));
            }
    for (const auto& [slot, id] : m_orderSlots) {
        const auto it = orders.find(id);
        if (it != orders.end())
            *slot = it->second;
        else
            ReportError(false, kSource, __LINE__, "Unable to set pre-serialized order pointer (%d).", id);
    }
    for (const auto& [slot, id] : m_elementSlots) {
        if (KTSequenceElement* element = FindElement(id))
            *slot = element;
        else
            ReportError(false, kSource, __LINE__,
                        "Unable to set pre-serialized sequence element pointer (%d).", id);
    }
    std::unordered_map<int32_t, KTSequence*> sequences;
    if (!m_sequenceSlots.empty())
        for (const auto& sequence : m_sequences) sequences.emplace(sequence->Id(), sequence.get());
    for (const auto& [slot, id] : m_sequenceSlots) {
        const auto it = sequences.find(id);
        if (it != sequences.end())
            *slot = it->second;
        else
            ReportError(false, kSource, __LINE__, "Unable to set pre-serialized sequence pointer (%d).", id);
    }
    m_orderSlots.clear();
    m_elementSlots.clear();
    m_sequenceSlots.clear();
    for (const auto& sequence : m_sequences)
        for (uint32_t i = 1; i < sequence->ElementCount(); ++i) {
            KTSequenceElement& before = sequence->ElementAt(i - 1);
            if (before.next == &sequence->ElementAt(i)) continue;
            ReportError(false, kSource, __LINE__, "Error when loading: Sequence element linkage incorrect");
            before.next = &sequence->ElementAt(i);
        }
    m_loadedOrders.clear();
    m_loadedElements.clear();
    m_loadedSequences.clear();
    return true;
}
