#pragma once
// Until the sequence manager lands: sequences are kept and started, commands are handed to their
// actors through ReceiveCommand (the scripts' through HandleScriptMessage), and a movement is one
// go-to command to the goal (for a walk planned for the follow step, then the hand-over of the
// actor's follow-up on arrival). The actors are found through the resolver the owner gives.

#include <deque>
#include <functional>
#include <map>
#include <vector>

#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"

class KTSequenceManagerStandIn final : public KTSequenceManager {
public:
    using Resolver = std::function<KTSequenceActor*(int32_t actorId)>;
    static constexpr uint32_t QueueLimit = 1000;

    explicit KTSequenceManagerStandIn(Resolver resolver);
    ~KTSequenceManagerStandIn() override;

    KTSequenceActor* FindActor(int32_t actorId) override;
    void CreateSequence(std::unique_ptr<KTSequenceElement> command) override;
    void RegisterSequence(std::unique_ptr<KTSequence> sequence) override;
    void QueueElement(KTSequenceElement& element) override;
    void CancelElementsOf(int32_t actorId, uint32_t level) override;
    bool IsElementAlive(const KTSequenceElement* element) const override;
    KTSequenceElement* FindElement(int32_t id) override;
    bool BuildMovementSequence(KTSequence& sequence, const KTMovementRequest& request) override;
    bool SerializeReference(QFFile& file, KTSequenceElement*& slot) override;
    bool SerializeOrderReference(QFFile& file, KTOrder*& slot) override;
    void FixPointers() override;
    // The class signature, the three id counters, the sequences with their links and the
    // queue's command ids; reading puts them in
    // place of the manager's own.
    static constexpr const char* ClassName = "KTSequenceManager";
    bool Serialize(QFFile& file) override;
    // The element's id (-1 for none), read back as the live element of that id.
    bool SerializeElement(QFFile& file, KTSequenceElement*& element) override;

    void RemoveFinished() override;
    void RunQueuedElements(uint32_t limit) override;
    void CreateDamageElement(int32_t victimId, ActorCommand command, int32_t lifeDamage,
                             int32_t stunDamage) override;

    // ---- The path requests a movement gives up: handed to the owner's canceller ----
    using PathCanceller = std::function<void(int32_t actorId)>;
    void SetPathCanceller(PathCanceller canceller) { m_pathCanceller = std::move(canceller); }
    void CancelPathRequests(int32_t actorId) override
    {
        if (m_pathCanceller) m_pathCanceller(actorId);
    }
    // ---- end of the path requests ----

    uint32_t SequenceCount() const { return static_cast<uint32_t>(m_sequences.size()); }
    KTSequence& SequenceAt(uint32_t i) { return *m_sequences[i]; }
    uint32_t QueuedCount() const { return static_cast<uint32_t>(m_queue.size()); }

private:
    Resolver m_resolver;
    PathCanceller m_pathCanceller;
    std::vector<std::unique_ptr<KTSequence>> m_sequences;
    std::deque<int32_t> m_queue;  // command ids, so that a command deleted meanwhile is skipped
    std::vector<std::pair<KTSequenceElement**, int32_t>> m_elementSlots;
    std::vector<std::pair<KTOrder**, int32_t>> m_orderSlots;
};
