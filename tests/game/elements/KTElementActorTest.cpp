/*
 * Exercises the shared actor behaviour of KTElementActor one tick at a time, through a small
 * subclass whose action step records its inputs and returns a status chosen by the test. The
 * fixture supplies the world, the grid and a sequence manager that finds actors by id, so a test
 * registers its actors, gives them a command and calls Update. Level records and savegames go
 * through real files in a scratch directory, and the script tests assemble a small class and read
 * its member variables back. The current manager, the script switch and the virtual machine are
 * global state, which the fixture's destructor resets.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTCodes.h"
#include "game/elements/KTElementActor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "support/TestSupport.h"
#include "tools/ActorRecordFiles.h"
#include "tools/ScriptAssembler.h"

namespace {

constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }

// The guard's class counts its "Initialize" runs (member 0), its "ActionChange" calls (4) with
// the new action (8), and its "ProcessMessage" calls (12) with the third value (16).
const char* const kGuardScript =
    "class Guard\n"
    "member int Inits 0\n"
    "member int Changes 4\n"
    "member int NewAction 8\n"
    "member int Messages 12\n"
    "member int Third 16\n"
    "function Initialize\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " addi H0, H0, S0\n"
    " return\n"
    "function ActionChange\n"
    " beginfunction 8, 0\n"
    " assignconsti S0, 1\n"
    " addi H4, H4, S0\n"
    " getparam S0, 0\n"
    " assignconsti S4, 0\n"
    " addi H8, S0, S4\n"
    " return\n"
    "function ProcessMessage\n"
    " beginfunction 8, 0\n"
    " assignconsti S0, 1\n"
    " addi H12, H12, S0\n"
    " getparam S0, 8\n"
    " assignconsti S4, 0\n"
    " addi H16, S0, S4\n"
    " return\n";

// The actor's part shown on its own: the action step records what the update hands it and
// answers the status it is given.
class TestActor : public KTElementActor {
public:
    TestActor() : KTElementActor(KTElementKind::Civilian, true) {}
    void Display() override {}
    // Update calls this in the middle of a tick, so the three lists hold what the actor contained
    // at that moment, which can differ from its fields once Update has returned.
    int32_t RunAction(KTOrder* order) override
    {
        seenNewOrder.push_back(newOrder);
        seenOrders.push_back(order);
        seenLight.push_back(lightLevel);
        return status;
    }
    // The offset is in bytes and must be one of those declared in the guard script (0, 4, 8, 12 or
    // 16). It needs a bound class, since the members belong to the actor's script machine.
    int32_t Member(int offset) const
    {
        int32_t v;
        std::memcpy(&v, Machine()->Members().At(offset), 4);
        return v;
    }

    int32_t status = KTActionStatus::Running;
    std::vector<uint8_t> seenNewOrder;
    std::vector<KTOrder*> seenOrders;
    std::vector<float> seenLight;
};

class KTElementActorTest : public ::testing::Test {
protected:
    KTElementActorTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              // The list is searched at call time, so a test can register its actors after the
              // manager exists. An id that was not registered gives null.
              for (TestActor* a : actors)
                  if (a->Id() == id) return a;
              return nullptr;
          })
    {
        grid.SetSize(8, 8);
        grid.SetFloorCount(1);
        KTSequenceManager::SetCurrent(&manager);
    }
    ~KTElementActorTest() override
    {
        // The manager is a member of this fixture, so a global pointer left on it would dangle in
        // the next test. Scripts and the virtual machine are likewise turned off so that no test
        // inherits a loaded class.
        KTSequenceManager::SetCurrent(nullptr);
        KTScriptable::SetScriptsOn(false);
        QFSimpleVirtualMachine::Shutdown();
    }
    // Shuts the machine down before loading, then assembles the source to guards.scb and loads it
    // by its name without the extension. Scripts are switched on last, once there is something to
    // run. Call it before SetScriptClass, which looks the class up.
    void LoadGuardScript()
    {
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        ASSERT_TRUE(scriptasm::AssembleToFile(kGuardScript, dir / "guards.scb", error)) << error;
        ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(dir / "guards"));
        KTScriptable::SetScriptsOn(true);
    }
    // A command of the actor with orders of these actions, run as its current command.
    KTSequenceElement& Run(TestActor& actor, std::initializer_list<uint32_t> actions)
    {
        auto command = std::make_unique<KTSequenceElement>(0, Code(ActorCommand::WaitForever), actor.Id());
        for (uint32_t a : actions) command->AddOrder(a);
        // Taken before the move, which empties the unique_ptr. The element itself stays at the
        // same heap address, so the reference and the actor's currentCommand remain good while the
        // manager keeps the sequence.
        KTSequenceElement& kept = *command;
        manager.CreateSequence(std::move(command));
        actor.currentCommand = &kept;
        return kept;
    }
    // Serialize works in both directions and the file's mode decides which. Read uses the same
    // file name and the same version, so it gets back whatever was written last.
    bool Write(KTElementActor& actor)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / "actor", QFFile::ModeWrite), 0);
        file.SetVersion(18);
        return actor.Serialize(file);
    }
    bool Read(KTElementActor& actor)
    {
        QFFile file;
        EXPECT_EQ(file.Open(dir / "actor", QFFile::ModeRead), 0);
        file.SetVersion(18);
        return actor.Serialize(file);
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    KTEngine world{nullptr, 800, 600};  // before the grid, which is then the current one
    KTFastFindGrid grid;
    KTSequenceManager manager;
    // Not owned: these are locals of the test body, gone before the fixture is torn down, so
    // nothing in the teardown may look an id up.
    std::vector<TestActor*> actors;
};

TEST_F(KTElementActorTest, TheIdleIsAClassNineCommandOfType25For600AndType30PlayingAnyOther)
{
    TestActor actor;
    actors.push_back(&actor);
    actor.StartIdleAction(KTActorAction::None);
    actor.StartIdleAction(77);
    ASSERT_EQ(manager.SequenceCount(), 2u);
    KTSequenceElement& standing = manager.SequenceAt(0).ElementAt(0);
    KTSequenceElement& playing = manager.SequenceAt(1).ElementAt(0);
    EXPECT_EQ(standing.type, Code(ActorCommand::Idle));
    EXPECT_EQ(standing.kind, KTSequenceKind::Plain);
    EXPECT_EQ(playing.type, Code(ActorCommand::PlayIdleAction));
    // The action to play travels in field 26; the fallback of -1 would show that the field is
    // absent.
    EXPECT_EQ(playing.FieldOr(26, -1), 77);
    for (KTSequenceElement* c : {&standing, &playing}) {
        EXPECT_EQ(c->commandClass, KTElementActor::IdleClass);
        EXPECT_EQ(c->ActorId(), actor.Id());
        EXPECT_EQ(c->sequence->ElementCount(), 1u);
    }
    // Starting a second idle replaces the remembered one, while the first sequence stays in the
    // manager.
    EXPECT_EQ(actor.idleCommand, &playing);
}

TEST_F(KTElementActorTest, WithoutACommandTheUpdateStartsTheIdleUnlessTheActorIsDormant)
{
    TestActor dormant, awake;
    actors = {&dormant, &awake};
    dormant.dormant = 1;
    // Several ticks, so that an idle started with a delay would be noticed too.
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(dormant.Update());
    EXPECT_EQ(manager.SequenceCount(), 0u);
    EXPECT_EQ(dormant.currentCommand, nullptr);
    EXPECT_TRUE(dormant.seenOrders.empty());  // no action runs at rest

    EXPECT_TRUE(awake.Update());
    ASSERT_EQ(manager.SequenceCount(), 1u);
    EXPECT_EQ(manager.SequenceAt(0).ElementAt(0).type, Code(ActorCommand::Idle));
}

TEST_F(KTElementActorTest, TheNewOrderFlagIsSetOnAnOrdersFirstTickOnly)
{
    TestActor actor;
    actors.push_back(&actor);
    KTSequenceElement& command = Run(actor, {10, 11});
    // Copied as a number because NextOrder removes the finished order, after which index 0 is the
    // second one.
    const int32_t first = command.OrderAt(0).serial;
    for (int i = 0; i < 3; ++i) actor.Update();
    command.NextOrder();  // the second order takes over
    for (int i = 0; i < 2; ++i) actor.Update();
    // Three ticks on the first order give 1, 0, 0 and two on the second give 1, 0. The flag
    // follows the change of serial, not the start of the command.
    EXPECT_EQ(actor.seenNewOrder, (std::vector<uint8_t>{1, 0, 0, 1, 0}));
    EXPECT_EQ(actor.newOrder, 0);
    EXPECT_NE(actor.currentOrderId, first);
    EXPECT_EQ(actor.currentOrderId, command.OrderAt(0).serial);
    EXPECT_EQ(actor.seenOrders.back(), &command.OrderAt(0));
}

TEST_F(KTElementActorTest, FullLightTicksHoldTheLightAtOneUntilTheyRunOut)
{
    TestActor actor;
    actors.push_back(&actor);
    Run(actor, {10});
    actor.UpdateLightLevel();
    const float zone = actor.lightLevel;
    // If the zone's own light were already full, the expected values below could not tell an
    // override from its end.
    ASSERT_NE(zone, KTElementActor::FullLight);
    actor.lightOverrideTicks = 3;
    std::vector<float> after;
    for (int i = 0; i < 4; ++i) {
        // The action runs before the light is refreshed, so it sees the light left by the previous
        // tick. That is why seenLight is the list of results shifted by one, beginning with the
        // zone's light from the direct call above.
        actor.Update();
        after.push_back(actor.lightLevel);
    }
    // Three ticks set the full light; the third, reaching 0, takes the zone's light again, which
    // the actions of the second, third and fourth ticks see after the full ones.
    EXPECT_EQ(after, (std::vector<float>{1.0f, 1.0f, zone, zone}));
    EXPECT_EQ(actor.seenLight, (std::vector<float>{zone, 1.0f, 1.0f, zone}));
    EXPECT_EQ(actor.lightOverrideTicks, 0);
}

TEST_F(KTElementActorTest, KeyFramesMarkTheOrderAndARefusedActionRefusesItsCommand)
{
    TestActor actor;
    actors.push_back(&actor);
    KTSequenceElement& command = Run(actor, {10, 11});
    actor.status = KTActionStatus::KeyFrame;
    actor.Update();
    EXPECT_EQ(command.OrderAt(0).reached, 1);
    // A key frame leaves the command running with its order in place, so the same command can be
    // refused on the next tick. After that it has no order left to look at.
    actor.status = KTActionStatus::Refused;
    actor.Update();
    EXPECT_EQ(command.state, KTCommandState::Refused);
    EXPECT_EQ(command.OrderCount(), 0u);  // a refused command drops its orders
}

TEST_F(KTElementActorTest, WaitingCommandsOfType26EndWhenTheirTicksRunOut)
{
    TestActor actor;
    actors.push_back(&actor);
    KTSequenceElement& command = Run(actor, {10});
    // Run builds a WaitForever command, so the type is changed afterwards. The action keeps
    // answering Running, which leaves the tick counter as the reason for the command to end.
    command.type = Code(ActorCommand::WaitTicks);
    actor.waitTicks = 2;
    actor.Update();
    actor.Update();
    EXPECT_EQ(command.state, KTCommandState::New);
    // With waitTicks at 2, the first two updates use up the count and the third finds it at zero
    // and ends the command.
    actor.Update();
    EXPECT_EQ(command.state, KTCommandState::Done);
}

TEST_F(KTElementActorTest, TheLevelRecordPlacesTheActorAndWarnsOffItsProjectionArea)
{
    auto* area = new KTSightObstacle(0);  // the grid owns its projection areas
    // The second record's point (10, 10) lies inside this box, so its warning comes from the
    // missing flag and not from its place.
    area->mapBox = QFGeoBoundingBox2D(QFGeoPoint2D(0, 0), QFGeoPoint2D(50, 50));
    grid.ProjectionAreas().Add(area);

    struct Case {
        fixtures::ActorRecord record;
        KTSightObstacle* area;
        bool alarm;
    };
    const Case cases[] = {
        {{120, -40, 0x13, 600, 0xFFFF, 0, 2, 9}, nullptr, false},
        {{10, 10, 0x4, 31, 0, 0, 0, 0}, area, true},  // the area lacks its walkable flag
    };
    for (const Case& c : cases) {
        warnings.Clear();
        testsupport::WriteFile(dir.Path() / "record", fixtures::ActorRecordBytes(c.record));
        QFFile file;
        ASSERT_EQ(file.Open(dir / "record", QFFile::ModeRead), 0);
        TestActor actor;
        ASSERT_TRUE(actor.LoadFromLevel(file, world));
        // The whole record must be consumed, neither more nor less, because whatever follows it in
        // a level file is read from this position.
        EXPECT_EQ(file.Position(), 22u);
        const KTPositionInterface& p = actor.Placement();
        EXPECT_EQ(p.mapPosition, QFGeoPoint2D(c.record.x, c.record.y));
        // Just the low four bits are the direction: 0x13 becomes 3 and 0x4 stays 4.
        EXPECT_EQ(p.direction, static_cast<int32_t>(c.record.direction & 15));
        EXPECT_EQ(p.targetDirection, p.direction);
        EXPECT_EQ(actor.levelIdleAction, c.record.idleAction);
        EXPECT_EQ(p.projectionArea, c.area);
        EXPECT_EQ(p.layer, c.record.layer);
        EXPECT_EQ(p.material, c.record.soundValue);
        const std::string alarm = "ALARM ! Actor (" + std::to_string(c.record.x) + "," +
                                  std::to_string(c.record.y) + ") not lying on projection area !";
        EXPECT_EQ(warnings.Saw(alarm), c.alarm) << alarm;
    }
}

TEST_F(KTElementActorTest, ACutRecordFailsWithTheReason)
{
    // Keeps 15 of the 22 bytes, so the file ends in the middle of the record.
    testsupport::WriteFile(dir.Path() / "record", fixtures::ActorRecordBytes({}).substr(0, 15));
    QFFile file;
    ASSERT_EQ(file.Open(dir / "record", QFFile::ModeRead), 0);
    TestActor actor;
    EXPECT_FALSE(actor.LoadFromLevel(file, world));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST_F(KTElementActorTest, TheSavegamePartRoundTripsWithItsReferencesAndFollowUp)
{
    // The id counter is restarted before each of the two actors is built, so the one that reads
    // has the same id as the one that was saved.
    KTWorldElement::ResetIds(3);
    TestActor actor;
    actors.push_back(&actor);
    KTSequenceElement& command = Run(actor, {10, 11});
    // One tick takes up the first order and sets the order, its serial and the last status that
    // are compared after reading. The fields below are set after it so that the tick cannot count
    // them down.
    actor.Update();
    actor.idleCommand = &command;
    actor.lightOverrideTicks = 5;
    actor.reportedAction = 12;
    actor.stance = KTStance::Running;
    actor.gateFlag = 1;
    actor.waitTicks = 17;
    actor.startedThisTick = 1;
    actor.plannedTargetPosition = KTMapPosition(4.5f, 6.0f, 0);
    auto followUp = std::make_unique<KTSequence>();
    auto walk =
        std::make_unique<KTSequenceElementGeneric>(2, Code(ActorCommand::ScriptAnimationOnce), actor.Id());
    walk->AddField(26, 44);
    followUp->AddElement(std::move(walk));
    actor.SetOwnSequence(std::move(followUp));
    ASSERT_TRUE(Write(actor));

    KTWorldElement::ResetIds(3);
    TestActor back;
    ASSERT_TRUE(Read(back));
    // The savegame holds references to commands, which become pointers in this step. The manager
    // was not reloaded, so they must lead to the very command that the first actor was running.
    manager.FixPointers();
    EXPECT_EQ(back.currentCommand, &command);
    EXPECT_EQ(back.idleCommand, &command);
    EXPECT_EQ(back.currentOrder, &command.OrderAt(0));
    EXPECT_EQ(back.currentOrderId, actor.currentOrderId);
    EXPECT_EQ(back.lightOverrideTicks, 5);
    EXPECT_EQ(back.reportedAction, 12);
    EXPECT_EQ(back.stance, KTStance::Running);
    EXPECT_EQ(back.gateFlag, 1);
    EXPECT_EQ(back.newOrder, 0);
    EXPECT_EQ(back.lastStatus, KTActionStatus::Running);
    EXPECT_EQ(back.waitTicks, 17);
    EXPECT_EQ(back.startedThisTick, 1);
    EXPECT_EQ(back.plannedTargetPosition, QFGeoPoint2D(4.5f, 6.0f));
    // The follow-up sequence is part of the actor's own record, so it comes back as a separate
    // object and is compared by its contents.
    ASSERT_TRUE(back.followUpSequence);
    ASSERT_EQ(back.followUpSequence->ElementCount(), 1u);
    KTSequenceElement& readWalk = back.followUpSequence->ElementAt(0);
    EXPECT_EQ(readWalk.kind, KTSequenceKind::Generic);
    EXPECT_EQ(readWalk.FieldOr(26, -1), 44);
    EXPECT_EQ(readWalk.group, 2);
    EXPECT_FALSE(back.scriptClassSet);
    EXPECT_FALSE(warnings.Saw("Serialize failed"));

    // A savegame cut inside the actor's fields fails with the reason.
    const std::string bytes = testsupport::ReadFile(dir.Path() / "actor");
    testsupport::WriteFile(dir.Path() / "actor", bytes.substr(0, 30));
    TestActor cut;
    EXPECT_FALSE(Read(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST_F(KTElementActorTest, WithoutAClassThereIsNoScriptObjectAndNoActionChange)
{
    LoadGuardScript();
    TestActor actor;
    actors.push_back(&actor);
    Run(actor, {10});
    // The same change is reported as 5 once a class is bound. Here scripts are on and the class is
    // loaded, so the missing binding alone keeps reportedAction at None.
    actor.Sprite().animation = 5;
    actor.Update();
    EXPECT_EQ(actor.scriptObject, nullptr);
    EXPECT_FALSE(actor.HasScriptClass());
    EXPECT_EQ(actor.reportedAction, KTActorAction::None);
}

TEST_F(KTElementActorTest, ABoundClassIsInitializedAndHearsActionChangesOnce)
{
    LoadGuardScript();
    TestActor actor;
    actors.push_back(&actor);
    actor.SetScriptClass("Guard");
    EXPECT_EQ(actor.scriptObject, &actor);
    EXPECT_EQ(actor.scriptClass, "Guard");
    EXPECT_EQ(actor.Member(0), 1);
    Run(actor, {10});
    actor.Sprite().animation = 5;
    KTScriptable::SetCurrentElement(99);
    // The first update finds animation 5 differing from the reported action and calls the handler;
    // the second finds them equal, so the count stays at 1.
    actor.Update();
    actor.Update();
    EXPECT_EQ(actor.Member(4), 1);
    EXPECT_EQ(actor.Member(8), 5);
    EXPECT_EQ(actor.reportedAction, 5);
    EXPECT_EQ(KTScriptable::CurrentElement(), 99);  // restored after the handler
}

TEST_F(KTElementActorTest, MessageCommandsEndDoneWithOrWithoutAClass)
{
    LoadGuardScript();
    TestActor plain, guard;
    actors = {&plain, &guard};
    guard.SetScriptClass("Guard");
    for (TestActor* actor : {&plain, &guard}) {
        KTSequenceElementGeneric message(0, Code(ActorCommand::ScriptMessage), actor->Id());
        message.AddField(10, 1);
        message.AddField(11, 2);
        // The third value reaches the script as the parameter at byte offset 8, which the guard
        // stores in its member at 16.
        message.AddField(12, 3);
        actor->HandleScriptMessage(message);
        EXPECT_EQ(message.state, KTCommandState::Done);
    }
    EXPECT_EQ(warnings.Count("Can't process a send message command on a npc without a script class"), 1u);
    EXPECT_EQ(guard.Member(12), 1);
    EXPECT_EQ(guard.Member(16), 3);
}

TEST_F(KTElementActorTest, AMissingClassIsFatalWhenSetAndFailsTheLoadOfASavegame)
{
    LoadGuardScript();
    TestActor actor;
    actors.push_back(&actor);
    // The fixture's fatal member turns a fatal report into an exception, which lets the test go
    // on. Loading the same unknown name from a savegame is milder: it warns and returns false.
    EXPECT_THROW(actor.SetScriptClass("Nobody"), testsupport::FatalReport);

    TestActor saved;
    saved.scriptClass = "Nobody";  // named, never bound
    ASSERT_TRUE(Write(saved));
    TestActor back;
    warnings.Clear();
    EXPECT_FALSE(Read(back));
    EXPECT_TRUE(warnings.Saw("an Actor has got a script reference that does not exist !"));
}

TEST_F(KTElementActorTest, BindingFromASavegameSkipsInitialize)
{
    LoadGuardScript();
    KTWorldElement::ResetIds(0);
    TestActor actor;
    actor.SetScriptClass("Guard");
    ASSERT_TRUE(Write(actor));
    KTWorldElement::ResetIds(0);
    TestActor back;
    ASSERT_TRUE(Read(back));
    EXPECT_TRUE(back.HasScriptClass());
    EXPECT_EQ(back.scriptObject, &back);
    EXPECT_EQ(back.scriptClass, "Guard");
    // The members are saved with the actor. Running Initialize on top of the restored value would
    // make this 2.
    EXPECT_EQ(back.Member(0), 1);  // the saved count, not run again
}

}  // namespace

namespace {

TEST_F(KTElementActorTest, ScriptTeleportsPlaceTheActorAndStartItsIdleAndAnimationsQueue)
{
    TestActor actor;
    actors.push_back(&actor);
    KTSequenceElementGeneric teleport(0, Code(ActorCommand::ScriptTeleport), actor.Id());
    teleport.targetPosition = KTMapPosition(64, 96, 0);
    actor.HandleScriptMessage(teleport);
    EXPECT_EQ(actor.Placement().mapPosition, QFGeoPoint2D(64, 96));
    // The teleport command was never given to the manager, so the one sequence there is the idle
    // started on arrival.
    ASSERT_EQ(manager.SequenceCount(), 1u);
    EXPECT_EQ(manager.SequenceAt(0).ElementAt(0).type, Code(ActorCommand::Idle));

    KTSequenceElementGeneric queue(0, Code(ActorCommand::QueueAnimation), actor.Id());
    // Field 33 names the animation to queue. Neither this command nor the cancel needs a script
    // class, and both are done as soon as they are handled.
    queue.AddField(33, 12);
    actor.HandleScriptMessage(queue);
    EXPECT_EQ(actor.Sprite().QueuedAnimation(), 12u);
    EXPECT_EQ(queue.state, KTCommandState::Done);
    KTSequenceElementGeneric cancel(0, Code(ActorCommand::CancelAnimation), actor.Id());
    actor.HandleScriptMessage(cancel);
    EXPECT_NE(actor.Sprite().QueuedAnimation(), 12u);
    EXPECT_EQ(cancel.state, KTCommandState::Done);
}

}  // namespace
