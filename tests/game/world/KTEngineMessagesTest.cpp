/*
 * Feeds a KTEngine scripted bus messages and checks what its handlers did with them. A
 * MessageScript collects pointer, game and element messages under frame numbers, and Play delivers
 * them, running an optional callback as the frames go by. The outcome is read from recorders for
 * orders, sound and interface, from a log the test characters write, or from the world's own
 * state. The bus is a single shared instance, so each world deletes it on the way out, and flags
 * set in one case cannot reach the next.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "game/app/KTMessenger.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "support/TestSupport.h"
#include "tools/MessageScript.h"

using namespace worldtest;
using fixtures::MessageScript;

namespace {

// A world with its handlers recorded and the bus fresh (its flags all clear).
struct MessageWorld {
    // The world is declared before the orders because they are constructed from it. It is then
    // handed the address of that member, so a MessageWorld has to stay where it was built and must
    // not be copied or moved.
    MessageWorld() : world(nullptr, 800, 600), orders(world) { world.SetOrders(&orders); }
    ~MessageWorld() { KTMessenger::DeleteInstance(); }
    // The tests never delete the character themselves; the returned pointer is for setting its
    // state and reading it back while the world lives. Characters given the same log write to it
    // in turn, which lets a test check the order across several of them.
    TestCharacter* AddPC(std::vector<std::string>* log = nullptr)
    {
        auto* pc = new TestCharacter(KTElementKind::PlayerCharacter, log);
        world.AddElement(pc, true, true, -1);
        return pc;
    }
    RecordingSound sound;
    KTEngine world;
    RecordingOrders orders;
};

TEST(KTEngineMessages, ButtonEdgesRunOneHandlerPerButton)
{
    struct Row {
        int32_t value;
        bool scrollFlag;
        std::vector<std::string> calls;
    };
    // By these rows 0x01, 0x08 and 0x40 are the left button's bits and 0x02, 0x10 and 0x80 the
    // right one's. One bit of each button runs both handlers, left first: 0x81 is 0x01 with 0x80,
    // giving a left click and then a right hold. Two bits of the same button cancel that button,
    // as in 0x41. The pointer entry comes first in every row, even when no button handler follows.
    const Row rows[] = {
        {0x01, false, {"pointer", "left click"}},
        {0x08, false, {"pointer", "left double"}},
        {0x40, false, {"pointer", "left held"}},
        // Two left edges, or two right edges, in one message match no case.
        {0x09, false, {"pointer"}},
        {0x12, false, {"pointer"}},
        {0x02, false, {"pointer", "right click"}},
        {0x10, false, {"pointer", "right click"}},
        {0x80, false, {"pointer", "right held"}},
        {0x41, false, {"pointer"}},
        {0x81, false, {"pointer", "left click", "right held"}},
        // A scroll flag ends a right click's message, after the left handler.
        {0x03, true, {"pointer", "left click"}},
        {0x80, true, {"pointer", "right held"}},
    };
    for (const Row& row : rows) {
        // A new world for each row, since both the recorded calls and the scroll flag would
        // otherwise carry over into the next one.
        MessageWorld w;
        MessageScript script;
        // The flag goes in ahead of the buttons in the same frame, so it is already set when they
        // arrive. It stops the right click of 0x03 but not the right hold of 0x80.
        if (row.scrollFlag) script.Game(0, GameCommand::ScrollFlagOn);
        script.Pointer(0, PointerCode::Buttons, row.value);
        script.Play();
        EXPECT_EQ(w.orders.calls, row.calls) << row.value;
    }
    // While the interface holds the input, buttons and moves do nothing until the next draw.
    MessageWorld w;
    MessageScript()
        .Game(0, GameCommand::InterfaceTookInput)
        .Pointer(0, PointerCode::Buttons, 0x01)
        .Pointer(0, PointerCode::Move)
        .Play();
    // Not even the pointer entry may appear, though every row above has it: the whole message is
    // dropped, not just its button part.
    EXPECT_TRUE(w.orders.calls.empty());
}

TEST(KTEngineMessages, ScrollKeysStepTheSpeedTableFrameByFrame)
{
    // Frame 0 scrolls up so that the first step down in frame 1 is a reversal, which starts again
    // at step 0. Frames 2 to 4 then climb to 1, 2 and 3. The step up in frame 5 reverses again to
    // 0, and frame 6 reaches 1 and not 2, because its second message is ignored.
    MessageWorld w;
    std::vector<int> steps;
    std::vector<float> speeds;
    MessageScript script;
    script.Game(0, GameCommand::ScrollUp);
    for (uint32_t frame = 1; frame <= 4; ++frame) script.Game(frame, GameCommand::ScrollDown);
    script.Game(5, GameCommand::ScrollUp);
    // A second step of one direction in a frame does nothing.
    script.Game(6, GameCommand::ScrollUp).Game(6, GameCommand::ScrollUp);
    // Both values are read before EndFrame closes the frame. Without that call the frames would
    // run together and the later steps would count as repeats within one frame.
    script.Play([&](uint32_t) {
        steps.push_back(w.world.Scroll().verticalSteps);
        speeds.push_back(w.world.Scroll().vector.y);
        w.world.View().EndFrame();
    });
    EXPECT_EQ(std::vector<int>(steps.begin() + 1, steps.end()), (std::vector<int>{0, 1, 2, 3, 0, 1}));
    // The expected speeds come from the world's own table, so retuning the table does not break
    // the test. What is fixed is the order of the entries and the sign, positive for down and
    // negative for up.
    const auto& table = w.world.Scroll().secondSteps;
    EXPECT_EQ(std::vector<float>(speeds.begin() + 1, speeds.end()),
              (std::vector<float>{table[0], table[1], table[2], table[3], -table[0], -table[1]}));
}

TEST(KTEngineMessages, ScrollTuningChangesTheDebugValuesInstead)
{
    MessageWorld w;
    w.world.scrollTuning = 1;
    // The third value starts just high enough to be lowered to 0.5. From there a further
    // ScrollDown must leave it alone, as 0.5 is no longer above 1.
    w.world.debugValues = {5.0f, 5.0f, 1.5f};
    MessageScript()
        .Game(0, GameCommand::ScrollDown)
        .Game(0, GameCommand::ScrollLeft)
        .Game(1, GameCommand::AlternateModeOn)
        .Game(1, GameCommand::ScrollDown)
        .Game(2, GameCommand::ScrollDown)
        .Game(2, GameCommand::ScrollRight)
        .Play([&](uint32_t) { w.world.View().EndFrame(); });
    // The third value is lowered only while above 1.
    EXPECT_EQ(w.world.debugValues, (std::array<float, 3>{4.0f, 6.0f, 0.5f}));
    EXPECT_NEAR(w.world.debugPoint.y, std::sin(0.01f), 1e-5);
    // The view itself must stay still: while tuning is on, the keys are used up by the debug
    // values and give no scroll speed.
    EXPECT_EQ(w.world.Scroll().vector.x, 0.0f);
    EXPECT_EQ(w.world.Scroll().vector.y, 0.0f);
    // With a scroll flag of the bus set the keys scroll.
    MessageScript().Game(0, GameCommand::ScrollFlagOn).Game(0, GameCommand::ScrollRight).Play();
    // The tuning switch is still 1 here, so it is the bus flag alone that gives the key its
    // scrolling back. Right is the positive direction.
    EXPECT_GT(w.world.Scroll().vector.x, 0.0f);
}

TEST(KTEngineMessages, FloorButtonMovesOneBandAndPlaysItsJingle)
{
    struct Row {
        int32_t value;
        float y;
        const char* jingle;
    };
    // Jingle 9 for any value but 0, though 2 moves the view up as 0 does.
    const Row rows[] = {{1, 560.0f, "jingle 9"}, {2, 240.0f, "jingle 9"}, {0, 240.0f, "jingle 8"}};
    for (const Row& row : rows) {
        MessageWorld w;
        // One move is the sum of the two band values, 150 + 10 = 160. From y = 400 that gives 560
        // for value 1 and 240 for values 0 and 2.
        w.world.View().SetBands(150, 10);
        w.world.SetViewPosition(QFGeoPoint2D(10.0f, 400.0f));
        w.world.View().SetScreenIntact(true);
        MessageScript().Game(0, GameCommand::FloorToggle, row.value).Play();
        EXPECT_EQ(w.world.View().Position().y, row.y) << row.value;
        EXPECT_EQ(w.sound.calls, std::vector<std::string>{row.jingle}) << row.value;
    }
}

TEST(KTEngineMessages, BlockAndUnblockRestoreTheSelectionInOrder)
{
    MessageWorld w;
    BusWorld bus(w.world);
    TestCharacter* a = w.AddPC();
    TestCharacter* b = w.AddPC();
    TestCharacter* c = w.AddPC();
    // The order is deliberately not the order of creation, so a selection rebuilt by walking the
    // world's elements would fail the comparisons below.
    w.world.Selection() = {c->Id(), a->Id()};
    w.world.SetSlowMotion(true);
    // Clears whatever switching the slow motion on has recorded, so that the later check sees only
    // the sounds made by blocking.
    w.sound.calls.clear();
    // The pending drop belongs to a character outside the selection; blocking must still reset it
    // to -1.
    w.world.View().SetPendingDrop(b->Id());
    MessageScript().Game(0, GameCommand::BlockInput).Play();
    EXPECT_TRUE(w.world.Selection().empty());
    EXPECT_EQ(w.world.StoredSelection(), (std::vector<int32_t>{c->Id(), a->Id()}));
    EXPECT_EQ(w.world.View().PendingDrop(), -1);
    // The slowed world stops without the switch's jingle.
    EXPECT_FALSE(w.world.SlowedWorld());
    EXPECT_TRUE(w.sound.calls.empty());
    MessageScript().Game(0, GameCommand::UnblockInput).Play();
    EXPECT_EQ(w.world.Selection(), (std::vector<int32_t>{c->Id(), a->Id()}));
    // The stored selection is replayed through the select order, and its last entry is added to
    // the others instead of replacing them.
    EXPECT_EQ(w.orders.calls.back(), "select " + std::to_string(a->Id()) + " adding");
}

TEST(KTEngineMessages, WheelTurnsTheSelectedStandingCharacters)
{
    MessageWorld w;
    TestCharacter* standing = w.AddPC();
    TestCharacter* walking = w.AddPC();
    TestCharacter* unselected = w.AddPC();
    walking->moving = true;
    // Facings run from 0 to 15 and wrap round. The turn from 15 must give 0, and the two turns
    // back go from 0 through 15 to 14.
    standing->facing = 15;
    w.world.Selection() = {standing->Id(), walking->Id()};
    MessageScript().Pointer(0, PointerCode::Wheel, 0).Play();
    EXPECT_EQ(standing->facing, 0);
    // Only the sign of the wheel value counts: -120 and -1 turn by one step each, and the 0 sent
    // above counts as a forward turn.
    MessageScript().Pointer(0, PointerCode::Wheel, -120).Pointer(0, PointerCode::Wheel, -1).Play();
    EXPECT_EQ(standing->facing, 14);
    EXPECT_EQ(walking->facing, 0);
    EXPECT_EQ(unselected->facing, 0);
}

TEST(KTEngineMessages, SlotCommandsReachOneCharacterOrEveryOneInUse)
{
    std::vector<std::string> log;
    MessageWorld w;
    TestCharacter* a = w.AddPC(&log);
    TestCharacter* b = w.AddPC(&log);
    a->slots[1] = true;
    b->slots[1] = b->slots[2] = true;
    const std::string ia = std::to_string(a->Id()), ib = std::to_string(b->Id());
    // A null element addresses all the characters, a given one only itself. BandCheck runs slot 1
    // of both. The first BandNotice leaves no entry because slot 2 of its character is not in use,
    // while the second clears that slot. SecondBandNotice clears slots 1 and 2 in turn. BandAnswer
    // shifts slot 0 of both, although neither has it in use.
    MessageScript()
        .Element(0, ElementCommand::BandCheck, nullptr, 1)
        .Element(1, ElementCommand::BandNotice, a->AsElement(), 2)
        .Element(2, ElementCommand::BandNotice, b->AsElement(), 2)
        .Element(3, ElementCommand::SecondBandNotice, b->AsElement())
        .Element(4, ElementCommand::BandAnswer, nullptr, 0)
        .Play();
    EXPECT_EQ(log, (std::vector<std::string>{"run " + ia + ":1", "run " + ib + ":1", "clear " + ib + ":2",
                                             "clear " + ib + ":1", "clear " + ib + ":2", "shift " + ia + ":0",
                                             "shift " + ib + ":0"}));
}

TEST(KTEngineMessages, BadSlotIndexesAndMissingElementsAreIgnoredWithAWarning)
{
    std::vector<std::string> log;
    MessageWorld w;
    TestCharacter* pc = w.AddPC(&log);
    // With every slot in use, a bad index that was clamped to a real slot would show up in the log
    // instead of passing unnoticed.
    pc->slots[0] = pc->slots[1] = pc->slots[2] = true;
    // This one has the right kind but is never added to the world, so a lookup among the world's
    // elements must fail.
    TestCharacter stranger(KTElementKind::PlayerCharacter);
    testsupport::CollectWarnings warnings;
    MessageScript()
        .Element(0, ElementCommand::BandCheck, pc->AsElement(), 3)
        .Element(0, ElementCommand::BandNotice, nullptr, -1)
        .Element(0, ElementCommand::BandAnswer, nullptr, 7)
        .Element(0, ElementCommand::BandCheck, stranger.AsElement(), 0)
        .Element(0, ElementCommand::StartReinforcements, nullptr)
        .Element(0, ElementCommand::CentreOn, stranger.AsElement())
        .Element(0, ElementCommand::UseObject, nullptr)
        .Play();
    EXPECT_TRUE(log.empty());
    // The indexes 3, -1 and 7 give three slot warnings, as only 0 to 2 exist. The stranger and the
    // null elements give the other four.
    EXPECT_EQ(warnings.Count("Sequence slot"), 3u);
    EXPECT_EQ(warnings.Count("names no"), 4u);
}

TEST(KTEngineMessages, ElementCommandsReachTheirHandlers)
{
    MessageWorld w;
    BusWorld bus(w.world);
    // The script value command is carried out as a sequence, so a manager has to be current before
    // the messages are played.
    auto manager = std::make_unique<KTSequenceManager>([](int32_t) { return nullptr; });
    KTSequenceManager::SetCurrent(manager.get());
    TestCharacter* pc = w.AddPC();
    TestCharacter* other = w.AddPC();
    TestCharacter* object = w.AddPC();
    const std::string id = std::to_string(pc->Id());
    MessageScript()
        .Element(0, ElementCommand::SelectAloneWithVoice, pc->AsElement())
        .Element(1, ElementCommand::AddToSelection, other->AsElement())
        .Element(2, ElementCommand::PcDeactivated, other->AsElement())
        .Element(3, ElementCommand::StartReinforcements, pc->AsElement())
        .Element(4, ElementCommand::UseObjectForced, pc->AsElement(), 0, object->AsElement())
        .Element(5, ElementCommand::PutAwayHeld, nullptr)
        .Element(6, ElementCommand::NotifyInventories, pc->AsElement())
        .Element(7, ElementCommand::ArmAction, nullptr, 2)
        .Element(7, ElementCommand::Stance, nullptr, 0)
        .Element(8, ElementCommand::ScriptValueFive, pc->AsElement(), 33)
        .Play();
    // Not every message leaves an entry. StartReinforcements shows only in the countdown below and
    // ScriptValueFive only in the sequence, while ArmAction and Stance, sent in the same frame,
    // give a single posture call between them.
    EXPECT_EQ(w.orders.calls,
              (std::vector<std::string>{"select " + id + " voice",
                                        "select " + std::to_string(other->Id()) + " adding",
                                        "deselect " + std::to_string(other->Id()),
                                        "use " + id + " " + std::to_string(object->Id()) + " forced",
                                        "put away", "align", "posture crouching targeting"}));
    EXPECT_EQ(pc->countdown, 100);
    ASSERT_EQ(manager->SequenceCount(), 1u);
    KTSequenceElement& value = manager->SequenceAt(0).ElementAt(0);
    EXPECT_EQ(value.type, 105);
    EXPECT_EQ(value.ActorId(), pc->Id());
    // Field 15 carries the message's value. The fallback of 0 differs from both expected numbers,
    // so a missing field fails the check.
    EXPECT_EQ(value.FieldOr(15, 0), 33);
    EXPECT_EQ(value.FieldOr(30, 0), 5);
    // The current manager is global state and this one is about to be destroyed, so the pointer
    // must be cleared first.
    KTSequenceManager::SetCurrent(nullptr);
}

TEST(KTEngineMessages, BubbleSurrenderAndAggressionKey)
{
    MessageWorld w;
    RecordingInterface ui;
    TestCharacter* pc = w.AddPC();
    MessageScript()
        .Game(0, GameCommand::InterfaceToggle, 3)
        .Game(0, GameCommand::SecondInterfaceToggle)
        .Game(0, GameCommand::HeldKey, 1)
        .Play();
    // The 3 sent with the toggle is not kept as a value: the state reads 1. This member is static
    // and outlives the world, and the second script brings it back to 0.
    EXPECT_EQ(KTEngine::bubbleDisplay, 1);
    EXPECT_EQ(w.world.surrender, 1);
    // Holding the key shows -1 for the character and also sends its rating; letting go shows 0.
    EXPECT_EQ(ui.shown[pc->AsElement()], -1);
    EXPECT_EQ(ui.ratings.count(pc->AsElement()), 1u);
    MessageScript()
        .Game(0, GameCommand::HeldKey, 0)
        .Game(0, GameCommand::InterfaceToggle, 0)
        .Game(0, GameCommand::SecondInterfaceToggle)
        .Play();
    EXPECT_EQ(ui.shown[pc->AsElement()], 0);
    EXPECT_EQ(KTEngine::bubbleDisplay, 0);
    EXPECT_EQ(w.world.surrender, 0);
}

}  // namespace
