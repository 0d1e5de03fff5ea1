#pragma once
// A sequence: commands started group by group. Every command of one group starts together; the
// next group starts when each command of the current one is done. The sequence owns its
// commands; the manager owns the sequences registered with it, and an owner (a movement, an
// actor) keeps a follow-up sequence as a plain container until it hands it over.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequencePool.h"

class KTSequenceManager;
class QFFile;

class KTSequence {
public:
    KTSequence();
    virtual ~KTSequence();
    KTSequence(const KTSequence&) = delete;
    KTSequence& operator=(const KTSequence&) = delete;
    // A sequence and its list take their blocks from the sequences' pool.
    static void* operator new(size_t size) { return KTSequencePool::Allocate(size); }
    static void operator delete(void* block, size_t size) noexcept { KTSequencePool::Free(block, size); }

    int32_t Id() const { return m_id; }
    // The number the next sequence will take.
    static int32_t NextId();
    static void ResetIds(int32_t next);
    // Appends the command; it belongs to this sequence and follows the last one.
    KTSequenceElement& AddElement(std::unique_ptr<KTSequenceElement> element);
    // The elements in state 2, kept by their SetState.
    int32_t RunningCount() const { return m_running; }
    void ChangeRunningCount(int32_t by) { m_running += by; }
    uint32_t ElementCount() const { return static_cast<uint32_t>(m_elements.size()); }
    KTSequenceElement& ElementAt(uint32_t i) { return *m_elements[i]; }

    // Starts the first group (once); an empty sequence starts nothing.
    void Start();
    // Starts every element of the group at the cursor: class 9 directly, the others through the
    // manager's queue (which runs the immediate commands at once). A cancelled element is
    // counted but not started.
    void StartNextGroup();
    // A command of the current group is done.
    void OnElementDone();
    // Empty, or no element running (by the count and by the states) nor new nor waiting. The
    // states are counted as they change (KTSequenceElement::SetState): no element is read.
    bool IsFinished() const { return m_elements.empty() || (m_running == 0 && m_live == 0); }
    bool Started() const { return m_started != 0; }
    // The manager that holds the sequence, told of each element added; none for a container.
    void SetHolder(KTSequenceManager* holder) { m_holder = holder; }
    bool Held() const { return m_holder != nullptr; }
    KTSequenceManager* Holder() const { return m_holder; }

    // The sequence's record: its counters and its commands, each after its kind byte, then the
    // running count. With links the elements' next and chained links are saved (the manager's
    // fix-up resolves them); without, a read rebuilds the next links in list order. A kind
    // outside 0 to 4 fails the read.
    bool Serialize(QFFile& file, bool withLinks);
    // The sequence counter, saved before any sequence.
    static bool SerializeStaticStuff(QFFile& file);

private:
    // The element joins the list's live count.
    void List(KTSequenceElement& element);

    int32_t m_id;
    std::vector<std::unique_ptr<KTSequenceElement>,
                KTSequencePool::Allocator<std::unique_ptr<KTSequenceElement>>>
        m_elements;
    int32_t m_cursor = 0;
    int32_t m_currentGroup = 0;
    int32_t m_pending = 0;
    int32_t m_running = 0;
    // The listed elements whose state is live (KTCommandState::IsLive); not saved.
    int32_t m_live = 0;
    uint8_t m_started = 0;
    KTSequenceManager* m_holder = nullptr;
    friend class KTSequenceElement;
};
