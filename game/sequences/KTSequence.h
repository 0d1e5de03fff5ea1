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

class KTDoor;
class KTSector;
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

    // ---- The movement builders ----
    // Each appends the steps of a route at sector level: a walk to the near end of each gate of
    // the route, the opening and passing of each door, a sector change for any other gate, and
    // the walk to the target; the actor finds its own way inside each sector. Every element
    // takes its own group from the counter (used, then incremented), so the steps run one
    // after another; every movement takes the speed. Without a route nothing is appended, a
    // player character says so (voice line 2) and the answer is false.
    // To a point. targetElement and stopDistance reach the last walk, and the walks on the way
    // only with flag 0x4.
    bool BuildMovementSequence(int32_t& groupCounter, int32_t actorId, int32_t motion,
                               const KTMapPosition& start, const KTMapPosition& target, int32_t targetElement,
                               float stopDistance, uint32_t moveFlags, float speedFactor);
    // To a door and through it: a door moved by a patch is opened, or closed when it stands
    // open; one without is opened and passed (unless flag 0x8000).
    bool BuildMovementSequenceToDoor(int32_t& groupCounter, int32_t actorId, int32_t motion,
                                     const KTMapPosition& start, KTDoor* door, int32_t targetElement,
                                     float stopDistance, uint32_t moveFlags, float speedFactor);
    // To the centre of an area.
    bool BuildMovementSequenceToArea(int32_t& groupCounter, int32_t actorId, int32_t motion,
                                     const KTMapPosition& start, KTSector* area, int32_t targetElement,
                                     float stopDistance, uint32_t moveFlags, float speedFactor);
    // Codes and values the builders use.
    static constexpr uint32_t BuildingSectorFlag = 0x2000;
    static constexpr uint32_t RouteKeepsStopFlag = 0x4;       // the walks on the way keep the stop
    static constexpr uint32_t RouteRestrictedFlag = 0x80000;  // the route search's restricted entry
    static constexpr uint32_t RouteReinforcementFlag = 0x2;   // the door route's reinforcement entry
    static constexpr uint32_t CloseAfterLastDoorFlag = 0x10000;
    static constexpr uint32_t CloseOpenDoorsFlag = 0x20000;
    static constexpr uint32_t KeepDoorShutFlag = 0x8000;  // a door without a patch is not passed
    static constexpr int32_t RefusalLine = 2;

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
