/*
 * Checks how commands for actors live, from their creation to their end, and how they are saved
 * and loaded again. The fixture makes a manager current that finds two scripted actors by id, and
 * a world that takes the commands without an actor. Tests either set states on single elements or
 * register a sequence and call RunQueue, which hands its elements to the actor's ReceiveCommand.
 * What the actors and the world write down shows who was told what. The record tests write to a
 * scratch file and read into fresh objects, in the same order as they wrote.
 */
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <tuple>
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

// An actor whose answers the test sets: it takes commands (running) or refuses them without a
// word, computes a fixed class and compares commands by a fixed answer.
class ScriptedActor : public KTSequenceActor {
public:
    explicit ScriptedActor(int32_t id_) : id(id_) {}
    int32_t SequenceActorId() const override { return id; }
    // The command is noted before the refusal is decided, so a refused one is in the list as well.
    // On a refusal the state is left untouched; marking the element Refused is up to the caller.
    bool ReceiveCommand(KTSequenceElement& command) override
    {
        received.push_back(command.Id());
        if (refuse) return false;
        command.SetState(CS::Running);
        return true;
    }
    // Ends are kept by element id and messages by command type, so the two lists cannot be
    // compared with each other.
    void OnCommandEnded(KTSequenceElement& command) override { ended.push_back(command.Id()); }
    void HandleScriptMessage(KTSequenceElement& command) override { messages.push_back(command.type); }
    void StopCurrentAction(uint32_t) override {}
    int32_t GetCommandClass(const KTSequenceElement&) override { return commandClass; }
    int32_t CompareCommands(const KTSequenceElement&, const KTSequenceElement&) override { return compare; }
    bool InHumanCategory() const override { return human; }

    int32_t id;
    bool refuse = false;
    bool human = true;
    int32_t commandClass = 5;
    int32_t compare = 1;
    std::vector<int32_t> received, ended, messages;
};

// The world of the actorless commands; element references name the ids it holds, others read
// as none.
struct World : KTActorlessCommands {
    // Makes itself the current handler for as long as it lives, so declaring the fixture's member
    // is enough to install it.
    World() { SetCurrent(this); }
    ~World() override { SetCurrent(nullptr); }
    void RunSequence(KTSequenceElement& element) override { ran.push_back(element.type); }
    bool SerializeElementReference(QFFile& file, int32_t& id) override
    {
        // The check happens on both sides. When writing, an id missing from the live set is stored
        // as -1; when reading, the stored id is checked against the set as it is at that time.
        // With 3 and 5 live, 4 is written as -1; if 3 has gone by the load, the stored 3 becomes
        // -1 too.
        int32_t stored = file.IsReading() || live.count(id) ? id : -1;
        if (file.ReadWriteValue(stored) < 0) return false;
        if (file.IsReading()) id = live.count(stored) ? stored : -1;
        return true;
    }
    std::vector<int32_t> ran;
    std::set<int32_t> live;
};

class KTSequenceElementTest : public ::testing::Test {
protected:
    // Ids 5 and 6 lead to the two actors and another id gives null, which is how an element with
    // actor -1 comes to have no actor.
    KTSequenceElementTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              if (id == actor.id) return &actor;
              return id == other.id ? &other : nullptr;
          })
    {
        KTSequenceManager::SetCurrent(&manager);
        // The grid needs a size and a floor before map positions are written or read, because
        // their sectors belong to it.
        grid.SetSize(4, 4);
        grid.SetFloorCount(1);
    }
    ~KTSequenceElementTest() override { KTSequenceManager::SetCurrent(nullptr); }

    // The sequence owns the new element; the reference returned stays good as long as the sequence
    // keeps it. The defaults are a plain command 20 for the first actor.
    KTSequenceElement& Add(KTSequence& s, int32_t group, int32_t type = 20, int32_t actorId = 5)
    {
        return s.AddElement(std::make_unique<KTSequenceElement>(group, type, actorId));
    }
    // The bytes of a write through the callback, from a scratch file.
    template <class Write>
    std::string Bytes(const std::string& name, Write write)
    {
        {
            // The file object ends with this block, so the write is complete before the bytes are
            // read back. The checks are EXPECT ones because ASSERT cannot be used in a function
            // that returns a value.
            QFFile file;
            EXPECT_EQ(file.Open(dir / name, QFFile::ModeWrite), 0);
            EXPECT_TRUE(write(file));
        }
        return testsupport::ReadFile(dir.Path() / name);
    }
    // Gives back the callback's own answer, so a test can wrap the call in ASSERT_TRUE or expect a
    // failure. Records written one after another must be read in the same order inside one
    // callback.
    template <class Reader>
    bool Read(const std::string& name, Reader read)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / name, QFFile::ModeRead), 0);
        return read(file);
    }

    // The manager's lookup leads to these two, so they are declared before it and outlive it.
    ScriptedActor actor{5};
    ScriptedActor other{6};
    KTSequenceManager manager;
    World world;
    KTFastFindGrid grid;  // the map positions' sectors
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
};

// ---- Orders ----

TEST_F(KTSequenceElementTest, AnOrderNeverFilledIsDeletedAndACopyIsANewOrderOfTheSameOwner)
{
    // Three ways to hand over an order without an animation: each gives null and leaves the list
    // empty. A caller may use the result directly only if it knows the animation is real.
    KTSequenceElement command(1, 20, actor.id);
    EXPECT_EQ(command.AddOrder(std::make_unique<KTOrder>()), nullptr);
    EXPECT_EQ(command.AddOrder(KTOrder::NoAnimation), nullptr);
    EXPECT_EQ(command.InsertOrderAt(std::make_unique<KTOrder>(), 0), nullptr);
    EXPECT_EQ(command.OrderCount(), 0u);
    // An element left without orders is done at its first NextOrder.
    EXPECT_EQ(command.NextOrder(), nullptr);

    KTOrder& order = *command.AddOrder(9);
    EXPECT_EQ(order.movement, &command);
    // A copy is a separate order with a serial of its own, but it still points at the element that
    // owns the original.
    const KTOrder copy(order);
    EXPECT_NE(copy.serial, order.serial);
    EXPECT_EQ(copy.movement, &command);
}

TEST_F(KTSequenceElementTest, TheOrderRecordKeepsItsValuesAndTheCounterComesBack)
{
    KTSequenceElement owner(1, 20, actor.id);
    KTOrder order;
    order.animation = 17;
    order.target = QFGeoPoint2D(3, -4);
    order.arrivalDistance = 2.5f;
    order.directionOffset = -4;
    order.reached = 1;
    order.targetElement = -1;
    // NextSerial only looks at the counter. If it took a number, the saved counter would be one
    // ahead of this value and the comparison after the load would fail.
    const int32_t counter = KTOrder::NextSerial();
    // The counter is written in front of the order, so the read below has to take the two in that
    // order as well.
    Bytes("order", [&](QFFile& f) { return KTOrder::SerializeStaticStuff(f) && order.Serialize(f, &owner); });
    // Without a further order the counter could match by chance; this one and the next move it
    // past the saved value, so the match proves that the read put it back.
    KTOrder spare;  // moves the counter on
    KTOrder back;
    back.targetElement = 12;
    ASSERT_TRUE(Read(
        "order", [&](QFFile& f) { return KTOrder::SerializeStaticStuff(f) && back.Serialize(f, &owner); }));
    EXPECT_EQ(KTOrder::NextSerial(), counter);
    EXPECT_EQ(back.animation, 17u);
    EXPECT_EQ(back.target, QFGeoPoint2D(3, -4));
    EXPECT_EQ(back.arrivalDistance, 2.5f);
    EXPECT_EQ(back.directionOffset, -4);
    EXPECT_EQ(back.reached, 1);
    EXPECT_EQ(back.serial, order.serial);
    EXPECT_EQ(back.targetElement, -1);  // none, not the 12 it held
    // The owner is the element passed to Serialize.
    EXPECT_EQ(back.movement, &owner);
}

// ---- The state machine ----

TEST_F(KTSequenceElementTest, ACancellationBelowTheClassPassesTheLevelToTheNextAndTheChain)
{
    KTSequence sequence;
    KTSequenceElement& first = Add(sequence, 1);
    KTSequenceElement& next = Add(sequence, 2);
    KTSequenceElement chained(1, 21, actor.id);
    // An element is cancelled when its class is at least the level. At level 9 the first element
    // with 8 goes on running, but it still passes the level on: the next one with 9 ends, and the
    // chained one with 8 stays.
    first.commandClass = 8;
    next.commandClass = 9;     // at the level: cancelled
    chained.commandClass = 8;  // below it: kept
    first.state = CS::Running;
    chained.state = CS::Waiting;
    first.waiting = &chained;
    first.Cancel(9);
    EXPECT_EQ(first.state, CS::Running);
    EXPECT_EQ(next.state, CS::Ended);
    EXPECT_EQ(first.next, nullptr);  // the cancelled next is let go
    EXPECT_EQ(chained.state, CS::Waiting);
    EXPECT_EQ(first.waiting, &chained);

    // The class is computed on the first cancellation: a human's 10 counts as 8, an actor
    // that is not a human's and no actor give 8.
    using Case = std::tuple<bool, int32_t, int32_t>;
    // Level 12 is above the classes that can come out here, so the elements stay New and the call
    // shows nothing but the class it computed.
    for (const auto& [human, answer, expected] : {Case{true, 3, 3}, Case{true, 10, 8}, Case{false, 3, 8}}) {
        actor.human = human;
        actor.commandClass = answer;
        KTSequenceElement lone(1, 20, actor.id);
        lone.Cancel(12);
        EXPECT_EQ(lone.commandClass, expected);
        EXPECT_EQ(lone.state, CS::New);
    }
    // Without an actor the class is 8, and a cancellation at level 8 just reaches it.
    KTSequenceElement actorless(1, 4, -1);
    actorless.Cancel(8);
    EXPECT_EQ(actorless.state, CS::Ended);
}

// Runs twice: first with the refused element alone in its group, then with a second actor's
// element beside it. Groups 2 and 3 are refused both times, since they could only start after
// group 1. What differs is when the sequence counts as finished: at once, or when the neighbour is
// done.
TEST_F(KTSequenceElementTest, ARefusalRefusesTheLaterGroupsAndLeavesItsOwnGroupRunning)
{
    for (const bool second : {false, true}) {
        SCOPED_TRACE(second);
        auto owned = std::make_unique<KTSequence>();
        // The manager takes the sequence over below, but the object does not move, so this
        // reference and those to its elements stay valid until RemoveFinished.
        KTSequence& sequence = *owned;
        KTSequenceElement& refused = Add(sequence, 1, 20, actor.id);
        KTSequenceElement* beside = second ? &Add(sequence, 1, 20, other.id) : nullptr;
        KTSequenceElement& two = Add(sequence, 2);
        KTSequenceElement& three = Add(sequence, 3);
        actor.refuse = true;
        manager.RegisterSequence(std::move(owned));
        manager.RunQueue();
        // Put back before the next round, because the actor is shared by both.
        actor.refuse = false;
        EXPECT_EQ(refused.state, CS::Refused);
        EXPECT_EQ(two.state, CS::Refused);
        EXPECT_EQ(three.state, CS::Refused);
        if (!beside) {
            EXPECT_TRUE(sequence.IsFinished());
            // The sequence is deleted here, so none of the references above may be used after it.
            manager.RemoveFinished();
            continue;
        }
        // The refusal does not reach an element that already shares the group: it keeps running
        // and alone keeps the sequence from being finished.
        EXPECT_EQ(beside->state, CS::Running);
        EXPECT_EQ(sequence.RunningCount(), 1);
        EXPECT_FALSE(sequence.IsFinished());
        beside->SetState(CS::Done);
        EXPECT_EQ(sequence.RunningCount(), 0);
        EXPECT_TRUE(sequence.IsFinished());
        manager.RemoveFinished();
    }
    EXPECT_EQ(manager.SequenceCount(), 0u);
}

TEST_F(KTSequenceElementTest, TheActorHearsOfAnEndOnceAndDoneReleasesTheChain)
{
    KTSequence sequence;
    KTSequenceElement& running = Add(sequence, 1);
    // Only an element of a sequence the manager holds waits in its queue: this one's sequence
    // is held, and took the element after its start.
    KTSequence& held = *manager.RegisterSequence(std::make_unique<KTSequence>());
    KTSequenceElement& behind = Add(held, 1, 25);
    // The element goes through SetState here, because the test is about what that call reports.
    // The repeated Done and the later Ended must not report a second time: an element that is
    // final has already told its actor.
    running.SetState(CS::Running);
    behind.ChainBehind(running);
    EXPECT_EQ(behind.state, CS::Waiting);
    running.SetState(CS::Done);
    running.SetState(CS::Done);
    running.SetState(CS::Ended);
    EXPECT_EQ(actor.ended, (std::vector<int32_t>{running.Id()}));
    // Done lets the chain go and puts the waiting element into the manager's queue. It is not
    // started on the spot; that takes the next RunQueue.
    EXPECT_EQ(running.waiting, nullptr);
    EXPECT_EQ(manager.QueuedCount(), 1u);  // the chain takes its turn
}

// ChainBehind where a chain is there already: the human actor's CompareCommands of the chained
// element and the new one decides.
TEST_F(KTSequenceElementTest, TheActorsComparisonPlacesANewElementInTheChain)
{
    // One row for each answer the actor can give about the element already chained and the new
    // one, with the states that must follow.
    struct Case {
        int32_t compare;
        int32_t incomingState, chainedState;
        bool incomingFirst;  // the running element's chain starts with the new one
    };
    // Answer 0 refuses the new element. Answer 1 places it behind the chained one, and 2 places it
    // in front, with the chained one waiting behind it. Answer 3 puts it in the chained one's
    // place, which ends that element.
    for (const Case& c : {Case{0, CS::Refused, CS::Waiting, false}, Case{1, CS::Waiting, CS::Waiting, false},
                          Case{2, CS::Waiting, CS::Waiting, true}, Case{3, CS::Waiting, CS::Ended, true}}) {
        SCOPED_TRACE(c.compare);
        KTSequenceElement running(1, 20, actor.id);
        KTSequenceElement chained(1, 21, actor.id);
        KTSequenceElement incoming(1, 22, actor.id);
        running.state = CS::Running;
        chained.ChainBehind(running);
        actor.compare = c.compare;
        incoming.ChainBehind(running);
        EXPECT_EQ(incoming.state, c.incomingState);
        EXPECT_EQ(chained.state, c.chainedState);
        EXPECT_EQ(running.waiting == &incoming, c.incomingFirst);
        if (c.compare == 1) {
            EXPECT_EQ(chained.waiting, &incoming);
        }
        if (c.compare == 2) {
            EXPECT_EQ(incoming.waiting, &chained);
        }
    }
    // Not a human: the new element goes to the chain's end.
    actor.human = false;
    // Answer 0 would refuse the new element if the comparison were asked. That it waits instead
    // shows that the comparison plays no part for an actor that is not a human.
    actor.compare = 0;
    KTSequenceElement running(1, 20, actor.id), chained(1, 21, actor.id), incoming(1, 22, actor.id);
    chained.ChainBehind(running);
    incoming.ChainBehind(running);
    EXPECT_EQ(chained.waiting, &incoming);
    EXPECT_EQ(incoming.state, CS::Waiting);

    // An element whose last order was reached is done rather than waiting.
    KTSequenceElement finished(1, 23, actor.id);
    // The single order is marked as reached, so there is nothing left to carry out and the element
    // must not take a place in the chain.
    finished.AddOrder(9)->reached = 1;
    finished.ChainBehind(incoming);
    EXPECT_EQ(finished.state, CS::Done);
    EXPECT_EQ(incoming.waiting, nullptr);
}

// A clone takes over the state, the group, the class, what was noted at reception and the links to
// its neighbours, but gets its own id. Orders and the two re-execution marks stay with the source.
TEST_F(KTSequenceElementTest, ACloneOfARunningElementRunsWithTheSameLinksAndNoOrders)
{
    KTSequence sequence;
    KTSequenceElement& source = Add(sequence, 4, 20);
    // Gives the source a following element, so that the copied link below is not simply null.
    Add(sequence, 5);
    KTSequenceElement chained(1, 21, actor.id);
    source.SetState(CS::Running);
    source.waiting = &chained;
    source.commandClass = 7;
    source.postureAtReception = 2;
    source.stanceAtReception = 3;
    // Both marks are set on the source, so the zeros found in the clone show that they are left
    // out on purpose and not merely unset.
    source.needsReexecution = source.replayed = 1;
    source.AddOrder(9);
    auto generic = std::make_unique<KTSequenceElementGeneric>(1, 14, actor.id);
    generic->AddField(10, 77);
    auto damage = std::make_unique<KTSequenceElementDamage>(1, 69, actor.id, 3, 4, 20, 30, 1.5f);
    auto derived = std::make_unique<KTSequenceElementDerived>(1, 12, -1, 9);

    const std::unique_ptr<KTSequenceElement> clone = source.Clone();
    EXPECT_NE(clone->Id(), source.Id());
    EXPECT_EQ(clone->state, CS::Running);
    EXPECT_EQ(clone->next, source.next);
    EXPECT_EQ(clone->waiting, &chained);
    EXPECT_EQ(clone->sequence, &sequence);
    EXPECT_EQ(clone->OrderCount(), 0u);
    EXPECT_EQ(clone->commandClass, 7);
    EXPECT_EQ(clone->postureAtReception, 2u);
    EXPECT_EQ(clone->stanceAtReception, 3);
    EXPECT_EQ(clone->needsReexecution, 0);
    EXPECT_EQ(clone->replayed, 0);
    EXPECT_EQ(clone->group, 4);
    // The clone is Running and names the sequence, yet the count stays at 1: it covers the
    // elements of the list alone. Otherwise ending a copy would upset the sequence it came from.
    EXPECT_EQ(sequence.RunningCount(), 1);  // the copy is no element of the sequence

    const auto g = generic->Clone();
    EXPECT_EQ(static_cast<KTSequenceElementGeneric&>(*g).FindField(10), 77);
    const auto d = damage->Clone();
    const auto& dc = static_cast<KTSequenceElementDamage&>(*d);
    EXPECT_NE(dc.Id(), damage->Id());
    // Compares the five values as one tuple, so a value copied into the wrong field shows up as
    // well.
    EXPECT_EQ(std::tuple(dc.attackerId, dc.objectId, dc.lifeDamage, dc.stunDamage, dc.knockback),
              std::tuple(3, 4, 20, 30, 1.5f));
    EXPECT_EQ(static_cast<KTSequenceElementDerived&>(*derived->Clone()).value, 9);

    // A movement's clone takes its follow-up and its walk, not its speed.
    KTSequenceElementMovement walk(1, 33, actor.id, 0x40, 2.0f);
    walk.followUp = std::make_unique<KTSequence>();
    walk.targetPosition = KTMapPosition(7, 8, 0);
    walk.stopDistance = 3.0f;
    walk.targetElement = 11;
    const auto moved = walk.Clone();
    EXPECT_EQ(walk.followUp, nullptr);
    EXPECT_NE(moved->followUp, nullptr);
    EXPECT_EQ(moved->kind, KTSequenceKind::Movement);
    EXPECT_EQ(moved->flags, 0x40u);
    EXPECT_EQ(moved->targetPosition, QFGeoPoint2D(7, 8));
    EXPECT_EQ(moved->stopDistance, 3.0f);
    EXPECT_EQ(moved->targetElement, 11);
    EXPECT_EQ(moved->GetSpeedFactor(), 1.0f);
}

TEST_F(KTSequenceElementTest, AnUprightStyleUndoesACrouchOfTheSameActorOnly)
{
    for (const int32_t nextActor : {5, 6}) {
        SCOPED_TRACE(nextActor);
        KTSequence sequence;
        // Command 46 is the crouch. An upright style turns it into type 0 and is passed on to the
        // next element, which changes only if it belongs to the same actor: with actor 5 both
        // become 0, with actor 6 the second stays 46.
        KTSequenceElement& crouch = Add(sequence, 1, 46);
        KTSequenceElement& next = Add(sequence, 2, 46, nextActor);
        crouch.SetMoveStyle(true, false);
        EXPECT_EQ(crouch.type, 0);
        EXPECT_EQ(next.type, nextActor == 5 ? 0 : 46);
    }
    KTSequenceElement kept(1, 46, actor.id);
    kept.SetMoveStyle(false, true);
    EXPECT_EQ(kept.type, 46);
}

TEST_F(KTSequenceElementTest, ImmediateCommandsRunAtOnceAndTheOthersWait)
{
    // What should happen to a command: whether it is immediate, and whether the world or the actor
    // gets it.
    struct Case {
        int32_t type;
        int32_t actorId;
        bool immediate;
        bool toWorld, toActor;
    };
    // Type 14 appears twice because the receiver depends on the actor: with actor 5 it arrives as
    // a script message, without one it goes to the world. Types 3, 100 and 162 are not immediate
    // and reach nobody here.
    for (const Case& c :
         {Case{3, 5, false, false, false}, Case{4, -1, true, true, false}, Case{14, 5, true, false, true},
          Case{14, -1, true, true, false}, Case{37, 5, true, false, true}, Case{100, 5, false, false, false},
          Case{125, 5, true, false, true}, Case{161, -1, true, true, false},
          Case{162, 5, false, false, false}}) {
        SCOPED_TRACE(c.type);
        // The logs belong to the fixture and would otherwise carry over from one row to the next.
        world.ran.clear();
        actor.messages.clear();
        KTSequenceElement element(1, c.type, c.actorId);
        EXPECT_EQ(element.DispatchImmediate(), c.immediate);
        EXPECT_EQ(world.ran.size(), c.toWorld ? 1u : 0u);
        EXPECT_EQ(actor.messages.size(), c.toActor ? 1u : 0u);
        // An immediate command does not pass through ReceiveCommand, so the actor has no chance to
        // refuse it or to set it running.
        EXPECT_TRUE(actor.received.empty());
    }
    // The queue asks first: an immediate command is never queued.
    KTSequence& held = *manager.RegisterSequence(std::make_unique<KTSequence>());
    // Both elements are offered to the queue. Command 14 is carried out in the call and leaves
    // nothing behind, so only the walk is counted.
    KTSequenceElement& message = Add(held, 1, 14);
    KTSequenceElement& walk = Add(held, 1, 32);
    manager.QueueElement(message);
    manager.QueueElement(walk);
    EXPECT_EQ(manager.QueuedCount(), 1u);
}

TEST_F(KTSequenceElementTest, OnlyANewOrWaitingElementStarts)
{
    // The state is written straight into the field, so that the start is tried from states the
    // element did not reach by itself. Running, Done and Refused must not send the command to the
    // actor a second time.
    for (const int32_t state : {CS::New, CS::Waiting, CS::Running, CS::Done, CS::Refused}) {
        actor.received.clear();
        KTSequenceElement element(1, 20, actor.id);
        element.state = state;
        element.StartDirect();
        const bool starts = state == CS::New || state == CS::Waiting;
        EXPECT_EQ(actor.received.size(), starts ? 1u : 0u) << state;
    }
}

// ---- Sequences ----

TEST_F(KTSequenceElementTest, AnEmptySequenceStartsNothingAndIsFinished)
{
    KTSequence empty;
    // Start marks the sequence as started even though there is no group to queue. With no live
    // element it is finished at once and can be cleaned up like another.
    empty.Start();
    EXPECT_TRUE(empty.Started());
    EXPECT_TRUE(empty.IsFinished());
    EXPECT_EQ(manager.QueuedCount(), 0u);
}

// The sequence counts its live elements as their states change: each way a state changes is
// seen, a copy's changes are its own, and an element added brings a finished sequence back.
TEST_F(KTSequenceElementTest, ASequenceIsFinishedOnceNoElementOfItsListIsLive)
{
    // Follows one sequence through being live, finished, live again and finished for good.
    // Finished is only a state until RemoveFinished is called, so the references stay usable as
    // long as each clean-up in between finds a live element.
    auto owned = std::make_unique<KTSequence>();
    KTSequence& sequence = *owned;
    KTSequenceElement& first = Add(sequence, 1);
    KTSequenceElement& second = Add(sequence, 2);
    manager.RegisterSequence(std::move(owned));
    manager.RunQueue();
    ASSERT_EQ(first.state, CS::Running);
    // A copy of the new element ends (it names the sequence, but is none of its list).
    std::unique_ptr<KTSequenceElement> copy = second.Clone();
    copy->SetState(CS::Ended);
    EXPECT_FALSE(sequence.IsFinished());
    first.SetState(CS::Done);
    // The end of group 1 has queued group 2 but not started it, so the sequence still has a live
    // element and RunQueue has to be called once more.
    ASSERT_EQ(second.state, CS::New);  // queued
    EXPECT_FALSE(sequence.IsFinished());
    // Waiting behind another actor's running command keeps the sequence.
    auto otherOwned = std::make_unique<KTSequence>();
    KTSequenceElement& running = Add(*otherOwned, 1, 20, other.id);
    manager.RegisterSequence(std::move(otherOwned));
    manager.RunQueue();
    ASSERT_EQ(second.state, CS::Running);
    second.SetState(CS::Done);
    EXPECT_TRUE(sequence.IsFinished());
    // An element that was done becomes live again when it is chained, and its sequence with it.
    // The clean-up after this must therefore keep the sequence.
    second.ChainBehind(running);
    ASSERT_EQ(second.state, CS::Waiting);
    EXPECT_FALSE(sequence.IsFinished());
    manager.RemoveFinished();
    EXPECT_TRUE(manager.HasSequence(&sequence));
    // The actor's class is 5, which is above level 1, so the waiting element is cancelled and the
    // sequence is finished a second time.
    second.Cancel(1);
    EXPECT_TRUE(sequence.IsFinished());
    // An element added to the finished sequence is live: the clean-up keeps it.
    Add(sequence, 3);
    EXPECT_FALSE(sequence.IsFinished());
    manager.RemoveFinished();
    EXPECT_TRUE(manager.HasSequence(&sequence));
    // The element added last has index 2. Refused is a final state like Done and Ended, so it
    // finishes the sequence too.
    sequence.ElementAt(2).SetState(CS::Refused);
    EXPECT_TRUE(sequence.IsFinished());
    running.SetState(CS::Done);
    manager.RemoveFinished();
    EXPECT_EQ(manager.SequenceCount(), 0u);
}

TEST_F(KTSequenceElementTest, ARecordWithoutLinksRebuildsTheNextLinksAndKeepsTheRunningCount)
{
    KTSequence sequence;
    // Set through SetState, so that the sequence's running count goes to 1 and has something to
    // save.
    Add(sequence, 1).SetState(CS::Running);
    Add(sequence, 1);
    Add(sequence, 2);
    // The number the next sequence will get. If the sequence has id n, the probe takes n + 1 and
    // this is n + 2. The object made for the read takes that number first; the read then gives it
    // id n and puts the counter back, so the sequence made afterwards gets n + 2 again.
    const int32_t sequences = [] {
        KTSequence probe;
        return probe.Id() + 1;
    }();
    Bytes("plain",
          [&](QFFile& f) { return KTSequence::SerializeStaticStuff(f) && sequence.Serialize(f, false); });
    KTSequence back;
    ASSERT_TRUE(Read(
        "plain", [&](QFFile& f) { return KTSequence::SerializeStaticStuff(f) && back.Serialize(f, false); }));
    ASSERT_EQ(back.ElementCount(), 3u);
    // Saved without links, the elements are joined again by their place in the list, across the
    // border between groups 1 and 2, and each is tied to the sequence that was read.
    EXPECT_EQ(back.ElementAt(0).next, &back.ElementAt(1));
    EXPECT_EQ(back.ElementAt(1).next, &back.ElementAt(2));
    EXPECT_EQ(back.ElementAt(2).next, nullptr);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(back.ElementAt(i).sequence, &back);
    EXPECT_EQ(back.RunningCount(), 1);
    EXPECT_EQ(back.Id(), sequence.Id());
    KTSequence after;
    EXPECT_EQ(after.Id(), sequences);  // the counter as it was saved
}

// ---- Generic and damage elements ----

TEST_F(KTSequenceElementTest, GenericFieldsKeepTheFirstValueAndSaveInIdOrder)
{
    KTSequenceElementGeneric element(1, 6, -1);
    // AddField does not overwrite: the second call for the same id is ignored, and a change needs
    // SetField. SetField in turn does not create a field.
    element.AddField(9, 30);
    element.AddField(9, 40);
    EXPECT_EQ(element.FindField(9), 30);
    element.SetField(9, 50);
    EXPECT_EQ(element.FindField(9), 50);
    element.SetField(20, 1);  // absent: nothing
    EXPECT_FALSE(element.HasField(20));
    // A missing field reads as 0, which looks the same as a stored 0. Where the difference
    // matters, HasField or FieldOr has to be asked.
    EXPECT_EQ(element.FindField(20), 0);
    EXPECT_EQ(element.FieldOr(20, -1), -1);
    EXPECT_EQ(element.GetField<QFGeoPoint2D>(13), QFGeoPoint2D());

    KTSequenceElementGeneric camera(1, 6, -1);
    // Added in the order 14, 13 so that the bytes show the sorting by id.
    camera.AddField(14, 3);
    camera.AddField(13, QFGeoPoint2D(12.5f, -7));
    const std::string bytes = Bytes("camera", [&](QFFile& f) { return camera.Serialize(f, false); });
    // The record ends with the two fields, each its id and twelve value bytes.
    ASSERT_GE(bytes.size(), 32u);
    // Two fields of 4 + 12 = 16 bytes end the record, so the first id starts 32 bytes before the
    // end and the second 16. The ids are little-endian: 13 is 0d 00 00 00. The length 4 is given
    // because the text contains zero bytes, which would otherwise cut it short.
    EXPECT_EQ(bytes.substr(bytes.size() - 32, 4), std::string("\x0d\0\0\0", 4));
    EXPECT_EQ(bytes.substr(bytes.size() - 16, 4), std::string("\x0e\0\0\0", 4));
    KTSequenceElementGeneric back;
    ASSERT_TRUE(Read("camera", [&](QFFile& f) { return back.Serialize(f, false); }));
    EXPECT_EQ(back.GetField<QFGeoPoint2D>(13), QFGeoPoint2D(12.5f, -7));
    EXPECT_EQ(back.FindField(14), 3);
    EXPECT_EQ(KTSequenceElementGeneric::PointOf(back, 13), QFGeoPoint2D(12.5f, -7));
    // PointOf also accepts an element that is not a generic one and answers with the default
    // point.
    EXPECT_EQ(KTSequenceElementGeneric::PointOf(KTSequenceElement(1, 6, -1), 13), QFGeoPoint2D());
}

TEST_F(KTSequenceElementTest, AnUnknownGenericFieldTravelsWithoutValueBytes)
{
    KTSequenceElementGeneric element(1, 20, actor.id);
    // Id 40 has no known kind of value, so only the id is written and the 7 is lost. On reading,
    // the field exists again but holds 0.
    element.AddField(40, 7);
    element.AddField(9, 12);
    // A second record shows that the reader stays in step. If it skipped value bytes for field 40,
    // this record would be read from the wrong place.
    KTSequenceElementGeneric after(1, 21, actor.id);
    after.AddField(26, 640);
    Bytes("unknown", [&](QFFile& f) { return element.Serialize(f, false) && after.Serialize(f, false); });
    const std::string warning =
        "KATASTROPHE : Unknown SequenceElementGeneric field (40) ! Inform immediatly Orvik !";
    EXPECT_EQ(warnings.Count(warning), 1u);
    KTSequenceElementGeneric back, afterBack;
    ASSERT_TRUE(Read("unknown",
                     [&](QFFile& f) { return back.Serialize(f, false) && afterBack.Serialize(f, false); }));
    // One warning came from the write and one from the read.
    EXPECT_EQ(warnings.Count(warning), 2u);
    EXPECT_TRUE(back.HasField(40));
    EXPECT_EQ(back.FindField(40), 0);
    EXPECT_EQ(back.FindField(9), 12);
    EXPECT_EQ(afterBack.FindField(26), 640);  // the next record follows the id at once
}

TEST_F(KTSequenceElementTest, ReferencesToElementsGoneReadAsNone)
{
    // Element 4 is already gone when the records are written, while 3 is still there and
    // disappears before the load. Both must come back as -1, in the damage element and in the
    // generic fields 0 and 1.
    world.live = {3, 5};
    KTSequenceElementDamage hit(1, 71, actor.id, 3, 4, 20, 30, 1.5f);
    KTSequenceElementGeneric pick(1, 57, actor.id);
    pick.AddField(1, 4);
    pick.AddField(0, 3);
    Bytes("refs", [&](QFFile& f) { return hit.Serialize(f, false) && pick.Serialize(f, false); });
    world.live = {5};  // the source went before the load
    KTSequenceElementDamage back;
    KTSequenceElementGeneric pickBack;
    ASSERT_TRUE(
        Read("refs", [&](QFFile& f) { return back.Serialize(f, false) && pickBack.Serialize(f, false); }));
    EXPECT_EQ(back.attackerId, -1);
    EXPECT_EQ(back.objectId, -1);  // already gone at the save
    // Id 5 stays live throughout, so the actor is kept, and the numbers of the hit are not touched
    // by the lost references.
    EXPECT_EQ(back.ActorId(), actor.id);
    EXPECT_EQ(std::tuple(back.lifeDamage, back.stunDamage, back.knockback), std::tuple(20, 30, 1.5f));
    EXPECT_EQ(pickBack.FindField(0), -1);
    EXPECT_EQ(pickBack.FindField(1), -1);
}

// ---- Whole records ----

TEST_F(KTSequenceElementTest, EveryKindRoundTripsByteForByteThroughTheManager)
{
    // The ids that the elements below refer to are listed here, so no reference is dropped on the
    // way.
    world.live = {3, 4, 5, 6, 9};
    auto sequence = std::make_unique<KTSequence>();
    KTSequenceElement& plain = Add(*sequence, 1, 20);
    plain.AddOrder(9)->target = QFGeoPoint2D(1, 2);
    plain.replayed = 1;
    plain.needsReexecution = 1;
    auto generic = std::make_unique<KTSequenceElementGeneric>(1, 55, actor.id);
    // The fields cover different kinds of value, among them a number, a vector, a point and a
    // flag, so that each of these passes through the record.
    generic->AddField(0, 3);
    generic->AddField(5, QFVector3(10, 20, 30));
    generic->AddField(13, QFGeoPoint2D(4, 5));
    generic->AddField(28, 2);
    generic->AddField(36, 7);
    generic->AddField(35, true);
    sequence->AddElement(std::move(generic));
    sequence->AddElement(std::make_unique<KTSequenceElementDamage>(2, 69, other.id, 3, 4, 20, 30, 1.5f));
    sequence->AddElement(std::make_unique<KTSequenceElementDerived>(2, 12, -1, 9));
    auto walk = std::make_unique<KTSequenceElementMovement>(3, 32, actor.id, 0x404, 2.0f);
    walk->targetPosition = KTMapPosition(10, 20, 0);
    walk->stopDistance = 4.0f;
    walk->AddOrder(11)->arrivalDistance = 0.75f;
    sequence->AddElement(std::move(walk));
    // Taken before the sequence is handed over; the element itself stays where it is.
    KTSequenceElement& running = sequence->ElementAt(0);
    manager.RegisterSequence(std::move(sequence));
    manager.RunQueue();
    auto chained = std::make_unique<KTSequenceElement>(1, 21, actor.id);
    KTSequenceElement& behind = *chained;
    manager.CreateSequence(std::move(chained));
    manager.RunQueue();
    // RunQueue has already started this element, so its state is put back to New before it is
    // chained to the first one.
    behind.state = CS::New;
    behind.ChainBehind(running);

    const std::string first = Bytes("manager", [&](QFFile& f) { return manager.Serialize(f); });
    KTSequenceManager loaded([this](int32_t id) -> KTSequenceActor* { return id == 5 ? &actor : nullptr; });
    // The new manager is made current for the load, so that lookups made while reading go to it
    // and not to the one that was saved.
    KTSequenceManager::SetCurrent(&loaded);
    ASSERT_TRUE(Read("manager", [&](QFFile& f) { return loaded.Serialize(f); }));
    // The first sequence holds a link to an element of the second, which is read later. Links
    // between elements can therefore be turned into pointers only when both sequences are there.
    loaded.FixPointers();
    ASSERT_EQ(loaded.SequenceCount(), 2u);
    KTSequence& back = loaded.SequenceAt(0);
    ASSERT_EQ(back.ElementCount(), 5u);
    EXPECT_EQ(back.ElementAt(0).waiting, &loaded.SequenceAt(1).ElementAt(0));
    EXPECT_EQ(back.ElementAt(3).next, &back.ElementAt(4));
    const auto& g = static_cast<KTSequenceElementGeneric&>(back.ElementAt(1));
    EXPECT_EQ(g.GetField<QFVector3>(5).z, 30.0f);
    EXPECT_EQ(g.GetField<QFGeoPoint2D>(13), QFGeoPoint2D(4, 5));
    EXPECT_TRUE(g.GetField<bool>(35));
    EXPECT_EQ(g.FindField(36), 7);
    EXPECT_EQ(back.ElementAt(4).OrderAt(0).arrivalDistance, 0.75f);
    EXPECT_EQ(back.ElementAt(0).replayed, 1);
    const std::string second = Bytes("again", [&](QFFile& f) { return loaded.Serialize(f); });
    // Equal bytes also cover the values that the checks above do not look at.
    EXPECT_EQ(first, second);
    // The loaded manager is a local and goes at the end of the test, so the fixture's own must be
    // current again before that.
    KTSequenceManager::SetCurrent(&manager);
    // An unknown field id would have left a warning; none may appear for the fields used here.
    EXPECT_TRUE(warnings.Texts().empty());
}

}  // namespace
