/*
 * Drives two patches of a demo level through actors, scripts and save files. The first group
 * crosses the hatch's trigger sector and checks that its occupant list decides whether it stands
 * in state 0 or 1. The second group assembles a small script class, binds the door to it and
 * follows the calls and answers that its switches make. Its save tests write patches from one
 * level and read them into a second level built from the same bytes. The virtual machine and the
 * scripts switch are global, so the script fixture sets them up before a level is built and takes
 * them down afterwards.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "PatchTestSetup.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTScriptable.h"
#include "support/TestSupport.h"
#include "tools/ScriptAssembler.h"

using namespace leveltest;

namespace {

constexpr uint32_t kDoorPatch = 0, kHatchPatch = 1;

// A human another one holds, by the holder's id.
struct HeldActor : StandInActor {
    // -1 means nobody holds this actor; any other value is the id of another actor, which can
    // itself be held.
    int32_t holder = -1;
    using StandInActor::StandInActor;
    int32_t HolderId() const override { return holder; }
};

// Members are built in declaration order and destroyed in reverse. The recorders and the actor
// world therefore exist before the level loads and outlive it.
class KTPatchOccupantTest : public ::testing::Test {
protected:
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    RecordingPatchWorld patchWorld;
    ActorWorld world;
    PatchedLevel l{fixtures::DemoPatchLevelFile()};

    KTPatch& Hatch() { return l.Patch(kHatchPatch); }
    KTPatchSector& Trigger() { return *Hatch().triggerSector; }
    // Returns the first patch line in the grid, or null if there is none. Only the hatch has a
    // trigger sector in the demo level, so this is one of its edges. The grid's list can hold null
    // entries, hence the check before reading the kind.
    KTGridLine* TriggerLine()
    {
        for (uint32_t i = 0; i < l.grid->Lines().Count(); ++i) {
            KTGridLine* line = l.grid->Lines().At(i);
            if (line && line->kind == KTPatchLine::Kind) return line;
        }
        return nullptr;
    }
    static void Place(StandInActor& a, float x, float y) { a.position = KTMapPosition(x, y); }
};

}  // namespace

TEST_F(KTPatchOccupantTest, AutoDoorOpensWhenAPlayerCrossesItsTriggerLine)
{
    HeldActor pc(1);
    world.Add(pc);
    // The position has to be set before the crossing is reported: (650, 150) lies inside the
    // trigger sector, so this crossing counts as entering.
    Place(pc, 650, 150);
    KTGridLine* line = TriggerLine();
    ASSERT_NE(line, nullptr);
    // The line reaches the patch through its owner.
    line->OnCrossed(&pc);
    EXPECT_EQ(Hatch().currentState, 1u);
    EXPECT_EQ(Hatch().GetFirstOccupant(), 1);
    // The same line is crossed again, but the actor now stands at (500, 150), outside the sector,
    // so it is taken off the list and the empty hatch goes back to state 0.
    Place(pc, 500, 150);
    line->OnCrossed(&pc);
    EXPECT_EQ(Hatch().currentState, 0u);
    EXPECT_EQ(Hatch().occupants.Count(), 0u);
}

// Both actors stand inside the sector, where a player would open the hatch. Their kind alone keeps
// them off the occupant list.
TEST_F(KTPatchOccupantTest, SoldiersAndCiviliansChangeNothing)
{
    for (uint32_t kind : {kSoldier, kCivilian}) {
        HeldActor npc(5, kind);
        Place(npc, 650, 150);
        Trigger().OnElementCrossed(&npc);
        EXPECT_EQ(Hatch().currentState, 0u) << kind;
        EXPECT_EQ(Hatch().occupants.Count(), 0u) << kind;
    }
}

TEST_F(KTPatchOccupantTest, EnteringTwiceWarnsAndTheLastOneOutCloses)
{
    HeldActor a(1), b(2);
    world.Add(a), world.Add(b);
    Place(a, 650, 150), Place(b, 660, 160);
    Trigger().OnElementCrossed(&a);
    // Still inside and already listed: the second entry warns and adds no duplicate, so a single
    // exit is enough to take the actor out.
    Trigger().OnElementCrossed(&a);
    EXPECT_EQ(warnings.Count("VERBOTEN : Actor entering a patch sector twice !"), 1u);
    EXPECT_EQ(Hatch().occupants.Count(), 1u);
    Trigger().OnElementCrossed(&b);
    EXPECT_EQ(Hatch().occupants.Count(), 2u);

    Place(a, 500, 150);
    Trigger().OnElementCrossed(&a);
    EXPECT_EQ(Hatch().currentState, 1u);  // b is still inside
    Place(b, 500, 150);
    Trigger().OnElementCrossed(&b);
    EXPECT_EQ(Hatch().currentState, 0u);
    // Nobody is listed any more, so this second exit only warns; the hatch stays in state 0.
    Trigger().OnElementCrossed(&b);
    EXPECT_TRUE(warnings.Saw("VERBOTEN : Actor leaving a script sector he hadn't entered !"));
}

TEST_F(KTPatchOccupantTest, AHeldPlayerBringsItsHolderAlong)
{
    HeldActor carried(1), holder(2), top(3);
    // A chain of two holders: 1 is held by 2, and 2 by 3. Adding 1 follows the chain to its end
    // and lists 1, 2 and 3; removing 1 takes all three out again.
    carried.holder = 2;
    holder.holder = 3;
    world.Add(carried), world.Add(holder), world.Add(top);
    Hatch().AddOccupant(1);
    ASSERT_EQ(Hatch().occupants.Count(), 3u);
    EXPECT_EQ(Hatch().occupants.At(2), 3);
    Hatch().RemoveOccupant(1);
    EXPECT_EQ(Hatch().occupants.Count(), 0u);
}

namespace {

// The door's class counts its "Open" and "Close" calls in members 0 and 4.
const char* const kDoorScript =
    "class DemoDoor\n"
    "member int Opened 0\n"
    "member int Closed 4\n"
    "function Open\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " addi H0, H0, S0\n"
    " returnvalue H0\n"
    "function Close\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " addi H4, H4, S0\n"
    " return\n";

// Reads a script member as a 32-bit integer at a byte offset. The copy avoids reading the
// machine's raw bytes through a pointer of another type.
int32_t Member(KTScriptable& s, int offset)
{
    int32_t v;
    std::memcpy(&v, s.Machine()->Members().At(offset), 4);
    return v;
}

// The level is not a member here: it would be built before SetUp, when no script class is loaded
// yet. Each test builds it in its own body, so it is also gone before TearDown shuts the machine
// down.
class KTPatchScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        QFSimpleVirtualMachine::Shutdown();
        std::string error;
        ASSERT_TRUE(scriptasm::AssembleToFile(kDoorScript, dir / "doors.scb", error)) << error;
        // The path is given without the ".scb" that the assembled file carries.
        ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(dir / "doors"));
        KTScriptable::SetScriptsOn(true);
    }
    void TearDown() override
    {
        KTScriptable::SetScriptsOn(false);
        QFSimpleVirtualMachine::Shutdown();
    }
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    RecordingPatchWorld patchWorld;
};

}  // namespace

TEST_F(KTPatchScriptTest, NotifiedSwitchesCallOpenAndClose)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile("DemoDoor"));
    KTPatch& door = l.Patch(kDoorPatch);
    ASSERT_TRUE(door.IsBound());
    // "Open" answers its count, which comes back from the switch.
    EXPECT_EQ(door.PlayAnimation(1, true), 1);
    // The door has transitions, so the switch is complete only once its animation ends. State 1
    // then is the current state, which the next call relies on.
    l.Effect(kDoorPatch).EndOfAnimation();
    EXPECT_EQ(door.PlayAnimation(1, true), 0);  // the current state: no call
    EXPECT_EQ(Member(door, 0), 1);
    EXPECT_EQ(door.PlayAnimation(0, false), 0);  // not notified: no call
    l.Effect(kDoorPatch).EndOfAnimation();
    EXPECT_EQ(Member(door, 4), 0);
    EXPECT_EQ(door.PlayAnimation(1, true), 2);
    l.Effect(kDoorPatch).EndOfAnimation();
    // "Close" returns nothing: its answer is 0, not the 2 that "Open" left in the machine.
    EXPECT_EQ(door.PlayAnimation(0, true), 0);
    EXPECT_EQ(Member(door, 0), 2);
    EXPECT_EQ(Member(door, 4), 1);
}

// A save taken between PlayAnimation and the end of the transition must keep both states, the
// occupants and the script members, and the loaded door must still be able to finish its switch.
TEST_F(KTPatchScriptTest, SaveInTheMiddleOfASwitchResumesAfterLoading)
{
    const std::string bytes = fixtures::DemoPatchLevelFile("DemoDoor");
    const std::string path = dir / "save.bin";
    HeldActor pc(7);
    {
        PatchedLevel l(bytes);
        KTPatch& door = l.Patch(kDoorPatch);
        door.occupants.Append(7);
        door.PlayAnimation(1, true);
        ASSERT_EQ(door.targetState, 1u);
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        // Writer and reader set the same version, and both handle the door before the hatch: the
        // records follow one another in the file, so the order of reading must match.
        out.SetVersion(18);
        ASSERT_TRUE(door.Serialize(out, *l.grid));
        ASSERT_TRUE(l.Patch(kHatchPatch).Serialize(out, *l.grid));
    }
    PatchedLevel l(bytes);
    KTPatch& door = l.Patch(kDoorPatch);
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    in.SetVersion(18);
    ASSERT_TRUE(door.Serialize(in, *l.grid));
    ASSERT_TRUE(l.Patch(kHatchPatch).Serialize(in, *l.grid));
    EXPECT_EQ(door.currentState, 0u);
    EXPECT_EQ(door.targetState, 1u);
    EXPECT_EQ(l.Effect(kDoorPatch).animation, 3u);  // the transition plays again
    // "Open" ran on the fresh machine while loading: its answer is its first count. The
    // members, read after it, hold the saved count.
    int32_t answer = 0;
    door.Machine()->GetReturnValue(&answer);
    EXPECT_EQ(answer, 1);
    EXPECT_EQ(Member(door, 0), 1);
    ASSERT_EQ(door.occupants.Count(), 1u);
    EXPECT_EQ(door.occupants.At(0), 7);
    EXPECT_EQ(l.Effect(kDoorPatch).patch, &door);
    // Ending the replayed transition completes the switch that was begun before the save.
    l.Effect(kDoorPatch).EndOfAnimation();
    EXPECT_EQ(door.currentState, 1u);
}

// The hatch has no transition, so its single switch is complete when it is saved. A new level
// starts it in state 0 with autoOpen set; loading must bring back state 1, the cleared autoOpen
// and state 1's active sector.
TEST_F(KTPatchScriptTest, ASavedOneShotRestsInItsSavedState)
{
    auto patches = fixtures::DemoPatches();
    patches[1].repeat = 0;
    const std::string bytes = fixtures::ProtoLevelFile(fixtures::DemoLevel()) + fixtures::PatchChunk(patches);
    const std::string path = dir / "save.bin";
    {
        PatchedLevel l(bytes);
        l.Patch(kHatchPatch).PlayAnimation(1, true);
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(l.Patch(kHatchPatch).Serialize(out, *l.grid));
    }
    PatchedLevel l(bytes);
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    ASSERT_TRUE(l.Patch(kHatchPatch).Serialize(in, *l.grid));
    EXPECT_EQ(l.Patch(kHatchPatch).currentState, 1u);
    EXPECT_EQ(l.Patch(kHatchPatch).autoOpen, 0);
    EXPECT_EQ(l.Patch(kHatchPatch).states.At(1).sectors.At(0)->active, 1);
}

TEST_F(KTPatchScriptTest, ASavedStateOutsideTheTwoIsRefused)
{
    const std::string bytes = fixtures::DemoPatchLevelFile();
    const std::string path = dir / "save.bin";
    {
        PatchedLevel l(bytes);
        // Written straight into the field, past PlayAnimation. Saving does not check the value, so
        // the 5 reaches the file and it is the reading side that refuses it, leaving the new
        // level's state at 0.
        l.Patch(kHatchPatch).currentState = 5;
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(l.Patch(kHatchPatch).Serialize(out, *l.grid));
    }
    PatchedLevel l(bytes);
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    EXPECT_FALSE(l.Patch(kHatchPatch).Serialize(in, *l.grid));
    EXPECT_EQ(l.Patch(kHatchPatch).currentState, 0u);
}
