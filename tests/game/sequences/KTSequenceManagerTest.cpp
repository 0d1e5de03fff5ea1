// The sequence manager: lone elements that run at once and go with the next clean-up, the queue
// handed over 1000 at a time, cancellations that leave what they do not reach, and the saved
// part with its pointer fix-up, its warnings and its refusal of a damaged queue.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "support/TestSupport.h"

namespace {

namespace CS = KTCommandState;

// An actor that runs what it receives, computes a fixed class and lets every new element wait.
class CountingActor : public KTSequenceActor {
public:
    explicit CountingActor(int32_t id_) : id(id_) {}
    int32_t SequenceActorId() const override { return id; }
    bool ReceiveCommand(KTSequenceElement& command) override
    {
        ++received;
        command.SetState(CS::Running);
        return true;
    }
    void OnCommandEnded(KTSequenceElement&) override {}
    void HandleScriptMessage(KTSequenceElement&) override {}
    void StopCurrentAction(uint32_t) override {}
    int32_t GetCommandClass(const KTSequenceElement&) override { return 5; }
    bool InHumanCategory() const override { return true; }
    int32_t id;
    int received = 0;
};

// The world of the elements without an actor: it ends the input lock (4) at once.
struct EndingWorld : KTActorlessCommands {
    EndingWorld() { SetCurrent(this); }
    ~EndingWorld() override { SetCurrent(nullptr); }
    void RunSequence(KTSequenceElement& element) override
    {
        if (element.type == 4) element.SetState(CS::Done, 1);
    }
    bool SerializeElementReference(QFFile& file, int32_t& id) override
    {
        return file.ReadWriteValue(id) >= 0;
    }
};

class KTSequenceManagerTest : public ::testing::Test {
protected:
    KTSequenceManagerTest()
    {
        grid.SetSize(4, 4);
        grid.SetFloorCount(1);
    }
    ~KTSequenceManagerTest() override { KTSequenceManager::SetCurrent(nullptr); }
    static KTSequenceManager::Resolver ResolverOf(CountingActor& actor)
    {
        return [&actor](int32_t id) -> KTSequenceActor* { return id == actor.id ? &actor : nullptr; };
    }
    KTSequenceElement& Add(KTSequence& s, int32_t group, int32_t type = 20)
    {
        return s.AddElement(std::make_unique<KTSequenceElement>(group, type, actor.id));
    }
    template <class Write>
    std::string Save(const std::string& name, Write write)
    {
        {
            QFFile file;
            EXPECT_EQ(file.Open(dir / name, QFFile::ModeWrite), 0);
            EXPECT_TRUE(write(file));
        }
        return testsupport::ReadFile(dir.Path() / name);
    }
    template <class Read>
    bool Load(const std::string& name, Read read)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / name, QFFile::ModeRead), 0);
        return read(file);
    }

    CountingActor actor{5};
    EndingWorld world;
    KTFastFindGrid grid;  // the map positions' sectors
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
};

TEST_F(KTSequenceManagerTest, AnImmediateLoneElementRunsInTheCallAndGoesWithTheNextCleanUp)
{
    KTSequenceManager manager(ResolverOf(actor));
    EXPECT_EQ(KTSequenceManager::Current(), &manager);
    auto lock = std::make_unique<KTSequenceElement>(7, 4, KTSequenceElement::NoElement);
    KTSequenceElement& element = *lock;
    const int32_t id = element.Id();
    KTSequence* sequence = manager.CreateSequence(std::move(lock));
    ASSERT_NE(sequence, nullptr);
    EXPECT_EQ(element.group, 1);
    EXPECT_EQ(element.state, CS::Done);
    EXPECT_TRUE(sequence->IsFinished());
    EXPECT_EQ(manager.QueuedCount(), 0u);
    EXPECT_TRUE(manager.HasSequence(sequence));
    EXPECT_EQ(manager.FindElement(id), &element);
    EXPECT_TRUE(manager.IsElementAlive(&element));
    manager.RemoveFinished();
    EXPECT_EQ(manager.SequenceCount(), 0u);
    // What a hold on the element finds now.
    EXPECT_EQ(manager.FindElement(id), nullptr);
}

TEST_F(KTSequenceManagerTest, TheQueueHandsOverAThousandAStepAndTellsWhoseElementsWait)
{
    KTSequenceManager manager(ResolverOf(actor));
    for (int i = 0; i < 1500; ++i)
        manager.CreateSequence(std::make_unique<KTSequenceElement>(1, 20 + i % 3, actor.id));
    ASSERT_EQ(manager.QueuedCount(), 1500u);
    EXPECT_TRUE(manager.HasQueuedElementFor(actor.id, 0));
    EXPECT_TRUE(manager.HasQueuedElementFor(actor.id, 22));
    EXPECT_FALSE(manager.HasQueuedElementFor(actor.id, 30));
    EXPECT_FALSE(manager.HasQueuedElementFor(6, 0));
    manager.RunQueue();
    EXPECT_EQ(actor.received, 1000);
    EXPECT_EQ(manager.QueuedCount(), 500u);
    manager.RunQueue();
    EXPECT_EQ(actor.received, 1500);
    EXPECT_FALSE(manager.HasQueuedElementFor(actor.id, 0));
}

// Queued elements with an element after them and one waiting behind: a level above their class
// reaches none; the class itself ends each queued one with what follows, and empties the queue.
TEST_F(KTSequenceManagerTest, ACancellationAboveEveryClassLeavesTheQueueAsItWas)
{
    KTSequenceManager manager(ResolverOf(actor));
    std::vector<KTSequenceElement*> elements;
    for (int i = 0; i < 3; ++i) {
        auto sequence = std::make_unique<KTSequence>();
        elements.push_back(&Add(*sequence, 1));
        if (i < 2) elements.push_back(&Add(*sequence, 2));
        manager.RegisterSequence(std::move(sequence));
    }
    KTSequenceElement& behind = *elements.back();
    behind.ChainBehind(*elements[2]);
    ASSERT_EQ(behind.state, CS::Waiting);
    ASSERT_EQ(manager.QueuedCount(), 3u);
    std::vector<int32_t> states;
    for (const KTSequenceElement* e : elements) states.push_back(e->state);

    manager.CancelElementsOf(actor.id, 9);
    std::vector<int32_t> after;
    for (const KTSequenceElement* e : elements) after.push_back(e->state);
    EXPECT_EQ(after, states);
    ASSERT_EQ(manager.QueuedCount(), 3u);
    EXPECT_EQ(&manager.QueuedAt(0), elements[0]);
    EXPECT_EQ(&manager.QueuedAt(1), elements[2]);
    EXPECT_EQ(&manager.QueuedAt(2), &behind);
    EXPECT_EQ(actor.received, 0);

    manager.CancelElementsOf(6, 1);  // another actor's: nothing
    EXPECT_EQ(manager.QueuedCount(), 3u);
    manager.CancelElementsOf(actor.id, 5);
    EXPECT_EQ(manager.QueuedCount(), 0u);
    for (const KTSequenceElement* e : elements) EXPECT_EQ(e->state, CS::Ended);
}

TEST_F(KTSequenceManagerTest, AWaitingElementKeepsItsLinksThroughASaveGame)
{
    std::string saved;
    int32_t runningId = 0, behindId = 0;
    {
        KTSequenceManager manager(ResolverOf(actor));
        auto sequence = std::make_unique<KTSequence>();
        KTSequenceElement& running = Add(*sequence, 1);
        Add(*sequence, 2);
        manager.RegisterSequence(std::move(sequence));
        manager.RunQueue();
        auto second = std::make_unique<KTSequence>();
        KTSequenceElement& behind = Add(*second, 1);
        Add(*second, 1, 21);  // queued still
        manager.RegisterSequence(std::move(second));
        behind.ChainBehind(running);
        ASSERT_EQ(behind.state, CS::Waiting);
        runningId = running.Id();
        behindId = behind.Id();
        saved = Save("links", [&](QFFile& f) { return manager.Serialize(f); });
    }
    KTSequenceManager loaded(ResolverOf(actor));
    ASSERT_TRUE(Load("links", [&](QFFile& f) { return loaded.Serialize(f); }));
    EXPECT_TRUE(loaded.FixPointers());
    ASSERT_EQ(loaded.SequenceCount(), 2u);
    KTSequenceElement* running = loaded.FindElement(runningId);
    KTSequenceElement* behind = loaded.FindElement(behindId);
    ASSERT_TRUE(running && behind);
    EXPECT_EQ(running->waiting, behind);
    EXPECT_EQ(running->sequence, &loaded.SequenceAt(0));
    EXPECT_EQ(behind->sequence, &loaded.SequenceAt(1));
    EXPECT_EQ(behind->next, &loaded.SequenceAt(1).ElementAt(1));
    EXPECT_EQ(behind->state, CS::Waiting);
    ASSERT_EQ(loaded.QueuedCount(), 2u);
    EXPECT_EQ(loaded.QueuedAt(1).type, 21);
    EXPECT_TRUE(warnings.Texts().empty());
    EXPECT_EQ(Save("again", [&](QFFile& f) { return loaded.Serialize(f); }), saved);
    // The states read count as live: the sequence ends with its two elements.
    KTSequence& second = loaded.SequenceAt(1);
    behind->SetState(CS::Ended);
    EXPECT_FALSE(second.IsFinished());
    second.ElementAt(1).SetState(CS::Ended);
    EXPECT_TRUE(second.IsFinished());
    EXPECT_FALSE(loaded.SequenceAt(0).IsFinished());
}

// Pointers to an order, an element and a sequence that the load does not bring back: one
// warning each, and the slot left as the read left it. A next link that skips an element is
// set right with a warning.
TEST_F(KTSequenceManagerTest, LostPointersWarnAndABrokenNextLinkIsSetRight)
{
    KTSequenceElement* element = nullptr;
    KTOrder* order = nullptr;
    KTSequence* sequence = nullptr;
    {
        KTSequenceManager manager(ResolverOf(actor));
        auto held = std::make_unique<KTSequence>();
        KTSequenceElement& a = Add(*held, 1);
        Add(*held, 2);
        KTSequenceElement& c = Add(*held, 3);
        a.next = &c;
        manager.RegisterSequence(std::move(held));
        // Neither the container nor what it holds goes into the savegame.
        KTSequence container;
        KTSequenceElement& gone = Add(container, 1);
        KTOrder* lostOrder = gone.AddOrder(9);
        KTSequenceElement* lostElement = &gone;
        KTSequence* lostSequence = &container;
        Save("lost", [&](QFFile& f) {
            return manager.Serialize(f) && manager.SerializeOrderPointer(f, lostOrder) &&
                   manager.SerializeElementPointer(f, lostElement) &&
                   manager.SerializeSequencePointer(f, lostSequence);
        });
    }
    KTSequenceManager loaded(ResolverOf(actor));
    ASSERT_TRUE(Load("lost", [&](QFFile& f) {
        return loaded.Serialize(f) && loaded.SerializeOrderPointer(f, order) &&
               loaded.SerializeElementPointer(f, element) && loaded.SerializeSequencePointer(f, sequence);
    }));
    EXPECT_TRUE(loaded.FixPointers());
    EXPECT_EQ(order, nullptr);
    EXPECT_EQ(element, nullptr);
    EXPECT_EQ(sequence, nullptr);
    EXPECT_EQ(warnings.Count("Unable to set pre-serialized order pointer ("), 1u);
    EXPECT_EQ(warnings.Count("Unable to set pre-serialized sequence element pointer ("), 1u);
    EXPECT_EQ(warnings.Count("Unable to set pre-serialized sequence pointer ("), 1u);
    EXPECT_EQ(warnings.Count("Error when loading: Sequence element linkage incorrect"), 1u);
    KTSequence& back = loaded.SequenceAt(0);
    EXPECT_EQ(back.ElementAt(0).next, &back.ElementAt(1));
    EXPECT_EQ(back.ElementAt(1).next, &back.ElementAt(2));
}

// A queued id that none of the loaded sequences lists: the savegame is damaged, and its read
// fails with the warning instead of ending the program.
TEST_F(KTSequenceManagerTest, AQueuedIdNoSequenceHoldsFailsTheRead)
{
    std::string saved;
    {
        KTSequenceManager manager(ResolverOf(actor));
        manager.CreateSequence(std::make_unique<KTSequenceElement>(1, 20, actor.id));
        ASSERT_EQ(manager.QueuedCount(), 1u);
        saved = Save("queue", [&](QFFile& f) { return manager.Serialize(f); });
    }
    // The queue's one id closes the record.
    const int32_t unknown = 99999;
    saved.replace(saved.size() - 4, 4, reinterpret_cast<const char*>(&unknown), 4);
    testsupport::WriteFile(dir.Path() / "damaged", saved);
    KTSequenceManager loaded(ResolverOf(actor));
    EXPECT_FALSE(Load("damaged", [&](QFFile& f) { return loaded.Serialize(f); }));
    EXPECT_TRUE(warnings.Saw("GENERALMOBILMACHUNG ! Trying to serialize an unknown sequence element !"));
    EXPECT_EQ(loaded.QueuedCount(), 0u);
    loaded.FixPointers();
}

TEST_F(KTSequenceManagerTest, AnElementOfAContainerIsNeverQueuedAndDeletedSequencesLeaveTheQueue)
{
    KTSequenceManager manager(ResolverOf(actor));
    {
        KTSequence container;
        Add(container, 1);
        container.Start();
        EXPECT_EQ(manager.QueuedCount(), 0u);
        EXPECT_FALSE(manager.HasSequence(&container));
    }
    EXPECT_FALSE(manager.HasSequence(nullptr));
    KTSequence* first = manager.CreateSequence(std::make_unique<KTSequenceElement>(1, 20, actor.id));
    const int32_t firstId = first->ElementAt(0).Id();
    KTSequence* second = manager.CreateSequence(std::make_unique<KTSequenceElement>(1, 21, actor.id));
    KTSequenceElement& added = Add(*second, 2, 22);  // a held sequence grows
    EXPECT_EQ(manager.FindElement(added.Id()), &added);
    EXPECT_EQ(manager.QueuedCount(), 2u);
    EXPECT_TRUE(manager.HasSequence(first));
    manager.DeleteSequenceAt(0);
    ASSERT_EQ(manager.QueuedCount(), 1u);
    EXPECT_EQ(manager.QueuedAt(0).type, 21);
    // The entry went with it: the list and the index hold the second alone.
    ASSERT_EQ(manager.SequenceCount(), 1u);
    EXPECT_EQ(&manager.SequenceAt(0), second);
    EXPECT_TRUE(manager.HasSequence(second));
    EXPECT_EQ(manager.FindElement(firstId), nullptr);
    EXPECT_TRUE(manager.IsElementAlive(&added));
    manager.DeleteSequenceAt(5);  // past the end: nothing
    EXPECT_EQ(manager.SequenceCount(), 1u);
}

}  // namespace
