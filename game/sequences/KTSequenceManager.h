#pragma once
// The sequence manager of one mission world: it owns every running sequence, holds the queue of
// elements that wait to be handed to their actors, runs that queue once per world step, deletes
// the finished sequences, cancels an actor's queued elements when the actor stops, and saves and
// loads all of it, turning the saved ids back into pointers once the whole world is read. The
// world owns one as a member; constructing it makes it the current one, through which every
// other part reaches it. It reaches the actors by id through the resolver its owner gives, the
// elements without an actor through KTActorlessCommands, and the pathfinder through the
// canceller its owner sets: it lies below the world and never calls it.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/KTMapPosition.h"
#include "game/sequences/KTSequenceManagerIndex.h"

class KTOrder;
class KTSequence;
class KTSequenceActor;
class KTSequenceElement;
class QFFile;

// A sequence element that waits a number of world steps before it ends.
class KTTimedElement {
public:
    virtual ~KTTimedElement() = default;
    virtual int32_t StepsLeft() const = 0;
    virtual void SetStepsLeft(int32_t steps) = 0;
    // Ends the element (its state 0, with the flag set).
    virtual void End() = 0;
};

// Where a command that names no actor goes when it starts: the world runs it itself (its camera,
// its timers, its freeze flag, ...). Without a world installed nothing runs it, and the command
// stays as it is.
class KTActorlessCommands {
public:
    virtual ~KTActorlessCommands() = default;
    virtual void RunSequence(KTSequenceElement& element) = 0;
    // An element reference of a sequence record: the element's id, -1 for none; a read answers
    // -1 for an id no element of the world has.
    virtual bool SerializeElementReference(QFFile& file, int32_t& id) = 0;
    // The same through the current world; without one the id is kept as it is.
    static bool SerializeElementId(QFFile& file, int32_t& id);
    static KTActorlessCommands* Current();
    static void SetCurrent(KTActorlessCommands* runner);
};

class KTSequenceManager {
public:
    using Resolver = std::function<KTSequenceActor*(int32_t actorId)>;
    using PathCanceller = std::function<void(int32_t actorId)>;
    // The most elements one RunQueue hands over.
    static constexpr uint32_t QueueLimit = 1000;
    static constexpr const char* ClassName = "KTSequenceManager";

    // Becomes the current manager.
    explicit KTSequenceManager(Resolver resolver = {});
    // Deletes every sequence, and with them their elements and orders; the current manager is
    // none afterwards when it was this one.
    virtual ~KTSequenceManager();
    KTSequenceManager(const KTSequenceManager&) = delete;
    KTSequenceManager& operator=(const KTSequenceManager&) = delete;

    // Read at every hand-over and every end of an element: inline.
    static KTSequenceManager* Current() { return s_current; }
    static void SetCurrent(KTSequenceManager* manager) { s_current = manager; }

    // The actor of that element id, or null.
    KTSequenceActor* FindActor(int32_t actorId)
    {
        return m_resolver && actorId >= 0 ? m_resolver(actorId) : nullptr;
    }
    // A sequence of its own for the element (of group 1), registered and started.
    KTSequence* CreateSequence(std::unique_ptr<KTSequenceElement> element);
    // Takes the sequence over and starts it: the immediate elements of its first group run in
    // the call, the others reach the queue.
    KTSequence* RegisterSequence(std::unique_ptr<KTSequence> sequence);
    // Runs the element at once when its command does not wait, else queues it.
    void QueueElement(KTSequenceElement& element);
    // The same for an element of a sequence this manager holds, which it need not look up.
    void QueueHeldElement(KTSequenceElement& element);
    // Hands at most QueueLimit queued elements, from the head, to their actors.
    void RunQueue();
    // Deletes every finished sequence.
    void RemoveFinished();
    // Cancels each queued element of the actor for the level; one that ends leaves the queue.
    void CancelElementsOf(int32_t actorId, uint32_t level);
    // A queued element of the actor with that command (any command for 0).
    bool HasQueuedElementFor(int32_t actorId, int32_t command) const;
    bool HasSequence(const KTSequence* sequence) const;
    // The element belongs to a held sequence. The element is never read: a pointer to one
    // deleted meanwhile is answered false.
    bool IsElementAlive(const KTSequenceElement* element) const;
    // Deletes the sequence at that position of the list (nothing for one past the end).
    void DeleteSequenceAt(uint32_t index);
    // The first element of that id in the held sequences, in list order; null for none.
    KTSequenceElement* FindElement(int32_t id);
    // A movement that waited for its path gives it up: the actor's requests are dropped.
    void SetPathCanceller(PathCanceller canceller) { m_pathCanceller = std::move(canceller); }
    void CancelPathRequests(int32_t actorId)
    {
        if (m_pathCanceller) m_pathCanceller(actorId);
    }

    // ---- The savegame ----
    // The manager's record: its class signature, the three id counters, the sequences with
    // their links and the queue's element ids. Reading replaces the whole content.
    bool Serialize(QFFile& file);
    // A pointer into the sequences as the target's id, -1 for none. Reading keeps the slot's
    // address, which FixPointers fills once the whole world is read.
    bool SerializeOrderPointer(QFFile& file, KTOrder*& slot);
    bool SerializeElementPointer(QFFile& file, KTSequenceElement*& slot);
    bool SerializeSequencePointer(QFFile& file, KTSequence*& slot);
    // An element of the held sequences as its id, read back at once: valid only once this
    // manager's Serialize has read the sequences. An id no held sequence lists fails the read.
    bool SerializeElementRef(QFFile& file, KTSequenceElement*& element);
    // Fills every slot read since the last call, checks each sequence's next links, and empties
    // the lists of loaded objects. A slot whose id is not found keeps what it held, with a
    // warning.
    bool FixPointers();
    // The objects read register themselves while the world is read.
    void RegisterLoaded(KTOrder& order) { m_loadedOrders.push_back(&order); }
    void RegisterLoaded(KTSequenceElement& element) { m_loadedElements.push_back(&element); }
    void RegisterLoaded(KTSequence& sequence) { m_loadedSequences.push_back(&sequence); }
    // ---- end of the savegame ----

    uint32_t SequenceCount() const { return static_cast<uint32_t>(m_sequences.size()); }
    KTSequence& SequenceAt(uint32_t i) { return *m_sequences[i]; }
    uint32_t QueuedCount() const { return static_cast<uint32_t>(m_queue.size()); }
    KTSequenceElement& QueuedAt(uint32_t i) { return *m_queue[i]; }

    // A held sequence took a new element (KTSequence::AddElement).
    void OnElementAdded(KTSequenceElement& element);

private:
    template <class T>
    struct FixUp {
        T** slot;
        int32_t id;
    };
    void Index(KTSequence& sequence);
    // Takes the sequence's elements out of the index and the queue; before it is deleted.
    void Unindex(KTSequence& sequence);
    // Deletes every sequence and empties the queue and the index.
    void Clear();

    static inline KTSequenceManager* s_current = nullptr;
    Resolver m_resolver;
    PathCanceller m_pathCanceller;
    std::vector<std::unique_ptr<KTSequence>> m_sequences;
    std::deque<KTSequenceElement*> m_queue;  // not owned: each belongs to a held sequence
    // The held sequences' elements, by id (the first in list order) and by address.
    KTSequenceManagerIndex<int32_t> m_byId;
    KTSequenceManagerIndex<const KTSequenceElement*> m_held;
    // Ids that more than one held element carries (a damaged savegame): the index of such an
    // id is looked up again in list order when its element goes.
    std::unordered_set<int32_t> m_sharedIds;
    std::vector<FixUp<KTOrder>> m_orderSlots;
    std::vector<FixUp<KTSequenceElement>> m_elementSlots;
    std::vector<FixUp<KTSequence>> m_sequenceSlots;
    std::vector<KTOrder*> m_loadedOrders;
    std::vector<KTSequenceElement*> m_loadedElements;
    std::vector<KTSequence*> m_loadedSequences;
};
