/*
 * Takes commands through their states with the real order, sequence and manager classes, replacing
 * only those who carry the commands out: a recording actor for commands that name one, a recording
 * world for those that do not. With a manager, registering a sequence queues its first group,
 * RunQueue hands the commands over, and final states set by hand let the next group through. The
 * rest checks how orders are numbered and listed, and how commands are saved: a file is written in
 * a scratch folder, then read back in the same order, with slots for saved pointers filled by a
 * separate fix-up call.
 */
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

// Copying an order carries over its contents but draws a new serial from the one shared counter.
// If the original has serial 10, the copy gets 11 and the next draw gives 12, so no other order
// may be made between these steps. RenewId on the original then puts it past the copy.
TEST(KTOrderRecord, ACopyIsANewOrderOfTheSameCommand)
{
    KTSequenceElementMovement movement(1, KTSequenceElementMovement::StopWithinReachFlag);
    KTOrder& order = *movement.AddOrder(9);
    order.target = QFGeoPoint2D(3, 4);
    order.arrivalDistance = 2.5f;
    order.directionOffset = -4;
    order.targetElement = 7;
    order.reached = 1;
    const KTOrder copy(order);
    EXPECT_EQ(copy.serial, order.serial + 1);
    EXPECT_EQ(KTOrder::NextSerial(), copy.serial + 1);
    EXPECT_EQ(copy.animation, 9u);
    EXPECT_EQ(copy.target, QFGeoPoint2D(3, 4));
    EXPECT_EQ(copy.arrivalDistance, 2.5f);
    EXPECT_EQ(copy.directionOffset, -4);
    EXPECT_EQ(copy.targetElement, 7);
    EXPECT_EQ(copy.reached, 1);
    ASSERT_EQ(copy.movement, &movement);
    // The sprite measures the walk on the ground through the holding command's flag.
    EXPECT_EQ(KTSequenceElementMovement::StopWithinReachFlag, 0x400u);
    EXPECT_TRUE(copy.movement->Flags() & KTSequenceElementMovement::StopWithinReachFlag);
    order.RenewId();
    EXPECT_GT(order.serial, copy.serial);
}

// Positions count from 0. An insert past the end appends and a removal past the end does nothing,
// so neither needs a range check by the caller. An inserted order also gets its movement pointer
// set to the command that now holds it.
TEST(KTOrderRecord, InsertAndRemoveByPosition)
{
    KTSequenceElement command(0, 24, 1);
    std::vector<uint32_t> actions;
    // The list is rebuilt on each call and returned by value, so a result does not change when the
    // orders do.
    auto Actions = [&] {
        actions.clear();
        for (uint32_t i = 0; i < command.OrderCount(); ++i) actions.push_back(command.OrderAt(i).animation);
        return actions;
    };
    command.AddOrder(1);
    command.AddOrder(3);
    auto two = std::make_unique<KTOrder>();
    two->animation = 2;
    command.InsertOrderAt(std::move(two), 1);
    auto past = std::make_unique<KTOrder>();
    past->animation = 4;
    command.InsertOrderAt(std::move(past), 99);  // past the end: appended
    EXPECT_EQ(Actions(), (std::vector<uint32_t>{1, 2, 3, 4}));
    for (uint32_t i = 0; i < command.OrderCount(); ++i) EXPECT_EQ(command.OrderAt(i).movement, &command);
    command.RemoveOrderAt(7);  // nothing there
    command.RemoveOrderAt(1);
    EXPECT_EQ(Actions(), (std::vector<uint32_t>{1, 3, 4}));
    // NextOrder drops the order at the front, lowers the planned count and returns the new front.
    // From {1, 3, 4} the first call gives 3 and the second 4; the third empties the list and gives
    // null, and a further call on the empty list gives null again.
    command.plannedOrderCount = 1;
    EXPECT_EQ(command.NextOrder()->animation, 3u);
    EXPECT_EQ(command.plannedOrderCount, 0);
    command.NextOrder();
    EXPECT_EQ(command.NextOrder(), nullptr);
    EXPECT_EQ(command.NextOrder(), nullptr);
}

// An actor that records what the commands tell it.
class RecordingActor : public KTSequenceActor {
public:
    explicit RecordingActor(int32_t id_) : id(id_) {}
    int32_t SequenceActorId() const override { return id; }
    // Leaves the command Running, which is not a final state, so each test decides when a command
    // is over by setting Done, Ended or Refused itself.
    bool ReceiveCommand(KTSequenceElement& command) override
    {
        received.push_back(command.type);
        command.SetState(KTCommandState::Running);
        return true;
    }
    void OnCommandEnded(KTSequenceElement& command) override { ended.push_back(command.type); }
    void HandleScriptMessage(KTSequenceElement& command) override { messages.push_back(command.type); }
    void StopCurrentAction(uint32_t) override {}
    int32_t id;
    std::vector<int32_t> received, ended, messages;
};

// The manager's look-up captures the fixture and answers with its actor for id 5 and null for any
// other id. The actor is declared before the manager, so it is built first and destroyed last.
class KTSequenceTest : public ::testing::Test {
protected:
    KTSequenceTest()
        : manager([this](int32_t id) -> KTSequenceActor* { return id == actor.id ? &actor : nullptr; })
    {
        // Commands that change state by themselves reach the manager through this current pointer.
        // The destructor body clears it before the members are destroyed, so it never points at a
        // dead manager.
        KTSequenceManager::SetCurrent(&manager);
        grid.SetSize(4, 4);
        grid.SetFloorCount(1);
    }
    ~KTSequenceTest() override { KTSequenceManager::SetCurrent(nullptr); }
    KTSequenceElement& Add(KTSequence& s, int32_t group, int32_t type)
    {
        // The returned reference stays good after the sequence is moved into the manager, because
        // only the owning pointers move and not the commands.
        return s.AddElement(std::make_unique<KTSequenceElement>(group, type, actor.id));
    }
    RecordingActor actor{5};
    KTSequenceManager manager;
    KTFastFindGrid grid;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
};

TEST_F(KTSequenceTest, GroupsStartTogetherThroughTheQueueAndTheNextWaitsForBothDone)
{
    auto sequence = std::make_unique<KTSequence>();
    KTSequenceElement& a = Add(*sequence, 1, 20);
    KTSequenceElement& b = Add(*sequence, 1, 21);
    KTSequenceElement& c = Add(*sequence, 2, 14);  // a script message
    EXPECT_EQ(a.next, &b);
    EXPECT_EQ(b.next, &c);
    manager.RegisterSequence(std::move(sequence));
    // Only the two commands of group 1 are queued, and the actor has heard nothing: registering
    // does not deliver, RunQueue does.
    EXPECT_EQ(manager.QueuedCount(), 2u);
    EXPECT_TRUE(actor.received.empty());
    manager.RunQueue();
    EXPECT_EQ(actor.received, (std::vector<int32_t>{20, 21}));
    // One of two is Done, so the group is still open and running the queue must not let the
    // message through.
    a.SetState(KTCommandState::Done);
    manager.RunQueue();
    EXPECT_TRUE(actor.messages.empty());
    b.SetState(KTCommandState::Done);
    manager.RunQueue();
    EXPECT_EQ(actor.messages, (std::vector<int32_t>{14}));
    EXPECT_EQ(actor.ended, (std::vector<int32_t>{20, 21}));
    manager.RemoveFinished();
    EXPECT_EQ(manager.SequenceCount(), 1u);  // the message is still new
    c.SetState(KTCommandState::Done);
    manager.RemoveFinished();
    EXPECT_EQ(manager.SequenceCount(), 0u);
}

// Final states are Refused and Ended here, set one after the other on the same command. The first
// one drops its orders, tells the actor and releases the chain; the second must do none of this
// again.
TEST_F(KTSequenceTest, FinalStatesTellTheActorOnceAndRequeueTheWaitingChain)
{
    auto sequence = std::make_unique<KTSequence>();
    KTSequenceElement& running = Add(*sequence, 1, 32);
    KTSequenceElement& first = Add(*sequence, 2, 24);
    KTSequenceElement& second = Add(*sequence, 3, 25);
    manager.RegisterSequence(std::move(sequence));
    manager.RunQueue();
    first.AddOrder(9);
    first.ChainBehind(running);
    // Asked to wait behind the running command, the second lands behind the first, since a command
    // has room for one waiter: the chain is running, first, second.
    second.ChainBehind(running);
    EXPECT_EQ(running.waiting, &first);
    EXPECT_EQ(first.waiting, &second);
    EXPECT_EQ(first.state, KTCommandState::Waiting);
    EXPECT_EQ(first.OrderCount(), 0u);  // planned again when it runs

    // The chain moves behind another command, then comes back when that one ends.
    KTSequenceElement other(0, 26, actor.id);
    // The argument is the command that loses its chain; the one called on takes it whole, head
    // first.
    other.MoveChain(running);
    EXPECT_EQ(running.waiting, nullptr);
    EXPECT_EQ(other.waiting, &first);
    other.AddOrder(3);
    other.SetState(KTCommandState::Refused);
    other.SetState(KTCommandState::Ended);
    EXPECT_EQ(other.OrderCount(), 0u);
    EXPECT_EQ(actor.ended, (std::vector<int32_t>{26}));  // told once
    // One entry for a chain of two: the head alone goes back in the queue, and the second still
    // has the first ahead of it.
    EXPECT_EQ(manager.QueuedCount(), 1u);
    EXPECT_TRUE(running.IsBlocking());
    EXPECT_FALSE(other.IsBlocking());
}

TEST_F(KTSequenceTest, AMovementWaitingForItsPathIsAGoToAgainWhenItEnds)
{
    KTSequenceElementMovement movement(1, 36, actor.id, 0, 1.5f);
    EXPECT_EQ(movement.GetSpeedFactor(), 1.5f);
    // The actor is told type 32, not 36, so the type must be turned back before OnCommandEnded is
    // called.
    movement.SetState(KTCommandState::Ended);
    EXPECT_EQ(movement.type, KTSequenceElementMovement::GoToType);
    EXPECT_EQ(actor.ended, (std::vector<int32_t>{32}));
}

TEST_F(KTSequenceTest, TheMovementAndItsSequenceRoundTripAndAnUnknownKindFailsTheRead)
{
    KTSequence sequence;
    auto movement = std::make_unique<KTSequenceElementMovement>(1, 33, actor.id, 0x404, 2.0f);
    movement->targetPosition = KTMapPosition(10, 20, 0);
    movement->targetElement = 8;
    movement->stopDistance = 4.0f;
    movement->AddOrder(9)->target = QFGeoPoint2D(10, 20);
    sequence.AddElement(std::move(movement));
    sequence.AddElement(std::make_unique<KTSequenceElementDamage>(1, 69, actor.id, 3, 4, 20, 30, 1.5f));
    {
        // The block ends the writing file's life before the same path is opened for reading.
        QFFile file;
        ASSERT_EQ(file.Open(dir / "sequence", QFFile::ModeWrite), 0);
        ASSERT_TRUE(sequence.Serialize(file, false));
    }
    KTSequence back;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "sequence", QFFile::ModeRead), 0);
        ASSERT_TRUE(back.Serialize(file, false));
    }
    ASSERT_EQ(back.ElementCount(), 2u);
    KTSequenceElement& m = back.ElementAt(0);
    EXPECT_EQ(m.kind, KTSequenceKind::Movement);
    EXPECT_EQ(m.type, 33);
    EXPECT_EQ(m.flags, 0x404u);
    EXPECT_EQ(m.GetSpeedFactor(), 2.0f);
    EXPECT_EQ(m.targetPosition, QFGeoPoint2D(10, 20));
    EXPECT_EQ(m.targetElement, 8);
    EXPECT_EQ(m.stopDistance, 4.0f);
    ASSERT_EQ(m.OrderCount(), 1u);
    EXPECT_EQ(m.OrderAt(0).target, QFGeoPoint2D(10, 20));
    // Addresses cannot come from the file: the order's movement, the next link and the sequence
    // pointer must all lead to the newly read objects, not to the saved ones.
    EXPECT_EQ(m.OrderAt(0).movement, &m);
    EXPECT_EQ(m.next, &back.ElementAt(1));
    EXPECT_EQ(m.sequence, &back);
    const auto& d = static_cast<KTSequenceElementDamage&>(back.ElementAt(1));
    EXPECT_EQ(d.kind, KTSequenceKind::Damage);
    EXPECT_EQ(d.attackerId, 3);
    EXPECT_EQ(d.lifeDamage, 20);
    EXPECT_EQ(d.knockback, 1.5f);

    // The first command's kind byte (after the counters) made 9.
    std::string bytes = testsupport::ReadFile(dir.Path() / "sequence");
    // The offset is 16 + 1 + 20 = 37. Anything added to or taken from what is written ahead of the
    // kind byte moves it, and this sum has to follow.
    bytes[16 + 1 + 4 * 5] = 9;
    testsupport::WriteFile(dir.Path() / "sequence", bytes);
    KTSequence damaged;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "sequence", QFFile::ModeRead), 0);
    // An unknown kind makes the read return false with a warning; it is not reported as fatal,
    // which would throw here.
    EXPECT_FALSE(damaged.Serialize(file, false));
    EXPECT_TRUE(warnings.Saw("a command of an unknown kind"));
}

// A saved element and order pointer read back as their ids, filled by the fix-up.
TEST_F(KTSequenceTest, SavedReferencesResolveAtTheFixUp)
{
    auto command = std::make_unique<KTSequenceElement>(0, 24, actor.id);
    KTOrder& order = *command->AddOrder(601);
    KTSequenceElement& kept = *command;
    // The sequence made here takes over the command, and the manager must hold it for the fix-up
    // to find it by its id.
    manager.CreateSequence(std::move(command));
    KTSequenceElement* slot = &kept;
    KTOrder* orderSlot = &order;
    KTSequenceElement* none = nullptr;
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "refs", QFFile::ModeWrite), 0);
        ASSERT_TRUE(manager.SerializeElementPointer(file, slot));
        ASSERT_TRUE(manager.SerializeOrderPointer(file, orderSlot));
        ASSERT_TRUE(manager.SerializeElementPointer(file, none));
    }
    // The slots start with the opposite of what is expected: this one holds the right address, so
    // finding null after the read proves that it was cleared, and the one for the null pointer
    // starts filled.
    KTSequenceElement* readSlot = &kept;
    KTOrder* readOrder = nullptr;
    KTSequenceElement* readNone = &kept;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "refs", QFFile::ModeRead), 0);
    ASSERT_TRUE(manager.SerializeElementPointer(file, readSlot));
    ASSERT_TRUE(manager.SerializeOrderPointer(file, readOrder));
    ASSERT_TRUE(manager.SerializeElementPointer(file, readNone));
    EXPECT_EQ(readSlot, nullptr);  // until the fix-up
    // The fix-up takes no arguments, yet it writes to the local slots, so the manager remembers
    // their addresses from the reads. A slot must stay where it is until this call.
    manager.FixPointers();
    EXPECT_EQ(readSlot, &kept);
    EXPECT_EQ(readOrder, &order);
    EXPECT_EQ(readNone, nullptr);
    EXPECT_TRUE(manager.IsElementAlive(&kept));
    EXPECT_EQ(manager.FindElement(kept.Id()), &kept);
}

// Commands that name no actor go to the world installed for them; without one they stay as
// they are. Started directly (no manager), a command that ends as it starts lets the next group
// start from inside the start of its own, and every command still starts once.
TEST(KTActorlessCommands, GoToTheWorldAndEachStartsOnce)
{
    struct World : KTActorlessCommands {
        World() { SetCurrent(this); }
        ~World() override { SetCurrent(nullptr); }
        void RunSequence(KTSequenceElement& element) override
        {
            // Recorded before the state changes, because setting Done starts the next group inside
            // this very call. Recorded afterwards, the list would come out as 9, 8, 4.
            started.push_back(element.type);
            // Type 9 is left untouched, so the last command shows that being started does not by
            // itself change the state.
            if (element.type != 9) element.SetState(KTCommandState::Done);
        }
        bool SerializeElementReference(QFFile& file, int32_t& id) override
        {
            return file.ReadWriteValue(id) >= 0;
        }
        std::vector<int32_t> started;
    };
    auto sequence = std::make_unique<KTSequence>();
    KTSequenceElement& first = sequence->AddElement(std::make_unique<KTSequenceElement>(1, 4, -1));
    sequence->AddElement(std::make_unique<KTSequenceElement>(2, 8, -1));
    KTSequenceElement& last = sequence->AddElement(std::make_unique<KTSequenceElement>(3, 9, -1));
    {
        // The world is installed only within this block. After it the pointer is null again, which
        // the lone command below relies on.
        World world;
        sequence->Start();
        EXPECT_EQ(world.started, (std::vector<int32_t>{4, 8, 9}));
        EXPECT_EQ(first.state, KTCommandState::Done);
        EXPECT_EQ(last.state, KTCommandState::New);
    }
    KTSequenceElement lone(1, 4, -1);
    lone.StartDirect();
    EXPECT_EQ(lone.state, KTCommandState::New);
}

}  // namespace
