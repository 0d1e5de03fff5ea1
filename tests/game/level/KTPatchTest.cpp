#include <gtest/gtest.h>

#include "PatchTestSetup.h"
#include "game/level/KTDoor.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTSectorLookZone.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSightObstacle.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"

using namespace leveltest;

namespace {

// Indexes into the demo records as well as the loaded patches, so an edit of patches[1] changes
// the hatch.
constexpr uint32_t kDoorPatch = 0, kHatchPatch = 1;

class KTPatchTest : public ::testing::Test {
protected:
    // Turns a fatal error into a FatalReport exception, so a refused load can be expected; its
    // text can still be found among the collected warnings.
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    RecordingPatchWorld patchWorld;
};

// The door's sight obstacle for state 0. Its active field shows whether that state's objects are
// switched on.
KTSightObstacle* Pillar(const PatchedLevel& l)
{
    return l.Patch(kDoorPatch).states.At(0).sightObstacles.At(0);
}

}  // namespace

TEST_F(KTPatchTest, DemoPatchesReadTheirRecords)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    ASSERT_EQ(l.grid->Patches().Count(), 2u);
    // The streamed text is evaluated only when the expectation fails, so front() is not called on
    // an empty list.
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();

    KTPatch& door = l.Patch(kDoorPatch);
    EXPECT_EQ(door.realDoor, 1);
    EXPECT_EQ(door.doorsOwned, 1);
    // Only the hatch is opened by a trigger sector; the door has neither of the two sectors.
    EXPECT_EQ(door.triggerSector, nullptr);
    EXPECT_EQ(door.secondSector, nullptr);
    ASSERT_EQ(door.doors.Count(), 1u);
    // The link runs both ways: the patch lists its door, and the door points back to the patch.
    EXPECT_EQ(static_cast<KTDoor*>(door.doors.At(0))->patch, &door);
    EXPECT_EQ(door.states.At(0).animation, 1u);
    EXPECT_EQ(door.states.At(1).transition, 3u);
    ASSERT_EQ(door.lookZones.Count(), 1u);
    EXPECT_EQ(door.lookZones.At(0)->lookArea, l.grid->Sectors().At(2));
    EXPECT_EQ(l.Effect(kDoorPatch).sector, l.grid->Sectors().At(2));
    EXPECT_EQ(l.Effect(kDoorPatch).animation, 1u);
    // State 0's objects on, state 1's off.
    EXPECT_EQ(Pillar(l)->active, 1);
    EXPECT_EQ(door.states.At(0).sectors.At(0)->kind, 0x44u);
    EXPECT_EQ(door.states.At(0).sectors.At(0)->active, 1);
    ASSERT_EQ(door.states.At(1).sectors.Count(), 1u);
    EXPECT_EQ(door.states.At(1).sectors.At(0)->kind, 0x42u);
    EXPECT_EQ(door.states.At(1).sectors.At(0)->active, 0);

    KTPatch& hatch = l.Patch(kHatchPatch);
    EXPECT_EQ(hatch.hasPathMask, 1);
    EXPECT_EQ(hatch.pathMask, 3u);  // (7 - 1) / 2
    EXPECT_EQ(hatch.oneShot, 0);
    ASSERT_NE(hatch.triggerSector, nullptr);
    EXPECT_EQ(hatch.triggerSector->kind, 0x184u);
    EXPECT_EQ(hatch.triggerSector->patch, &hatch);
}

TEST_F(KTPatchTest, TriggerSectorLinesRunInEdgeOrderOwnedByTheSector)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTPatchSector* trigger = l.Patch(kHatchPatch).triggerSector;
    std::vector<KTGridLine*> lines;
    for (uint32_t i = 0; i < l.grid->Lines().Count(); ++i) {
        KTGridLine* line = l.grid->Lines().At(i);
        if (line && line->kind == KTPatchLine::Kind) lines.push_back(line);
    }
    ASSERT_EQ(lines.size(), 4u);
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(lines[i]->P1(), trigger->outline.Point((i + 3) % 4)) << i;
        EXPECT_EQ(lines[i]->P2(), trigger->outline.Point(i)) << i;
        EXPECT_EQ(lines[i]->owner, trigger);
        EXPECT_TRUE(lines[i]->IsActive());
    }
}

// Follows one switch there and back. Until the transition ends, the door is still in its old state
// for sight and sectors, although the target is already set.
TEST_F(KTPatchTest, ObjectsFlipOnlyWhenTheSwitchCompletes)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTPatch& door = l.Patch(kDoorPatch);
    fixtures::RecordingPatchEffect& effect = l.Effect(kDoorPatch);
    KTPatchSector* closedSector = door.states.At(0).sectors.At(0);
    KTPatchSector* openSector = door.states.At(1).sectors.At(0);

    door.PlayAnimation(1, true);
    EXPECT_EQ(door.currentState, 0u);
    EXPECT_EQ(door.targetState, 1u);
    // The transition to state 1 plays from its last frame; the old state's objects stay on.
    EXPECT_EQ(effect.animation, 3u);
    EXPECT_TRUE(effect.atLastFrame);
    EXPECT_EQ(Pillar(l)->active, 1);
    EXPECT_EQ(closedSector->active, 1);
    EXPECT_EQ(openSector->active, 0);

    // Completion makes the target the current state, flips both sets of objects and starts state
    // 1's own animation, 2, this time not at the last frame.
    effect.EndOfAnimation();
    EXPECT_EQ(door.currentState, 1u);
    EXPECT_EQ(effect.animation, 2u);
    EXPECT_FALSE(effect.atLastFrame);
    EXPECT_EQ(Pillar(l)->active, 0);
    EXPECT_EQ(closedSector->active, 0);
    EXPECT_EQ(openSector->active, 1);

    // Playing the current state does nothing; back to 0 uses state 0's transition.
    door.PlayAnimation(1, true);
    EXPECT_EQ(door.targetState, 1u);
    door.PlayAnimation(0, true);
    EXPECT_EQ(effect.animation, 4u);
    effect.EndOfAnimation();
    EXPECT_EQ(Pillar(l)->active, 1);
    EXPECT_EQ(openSector->active, 0);
}

// The hatch has no transition to wait for, so state, sectors and path mask have all changed when
// PlayAnimation returns.
TEST_F(KTPatchTest, NoTransitionCompletesAtOnceAndSetsThePathMask)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTPatch& hatch = l.Patch(kHatchPatch);
    hatch.PlayAnimation(1, false);
    EXPECT_EQ(hatch.currentState, 1u);
    EXPECT_EQ(hatch.states.At(1).sectors.At(0)->active, 1);
    ASSERT_EQ(patchWorld.masks.size(), 1u);
    EXPECT_EQ(patchWorld.masks[0].sector, 2u);
    // The mask is the 3 worked out from the record's 7 at loading.
    EXPECT_EQ(patchWorld.masks[0].mask, 3u);
    EXPECT_FALSE(patchWorld.masks[0].silent);

    // Stop rests in state 0 without moving actors aside; Reset switches every object off.
    hatch.Stop();
    EXPECT_EQ(hatch.currentState, 0u);
    EXPECT_TRUE(patchWorld.masks.back().silent);
    EXPECT_EQ(hatch.states.At(1).sectors.At(0)->active, 0);
    // Unlike Stop, Reset leaves not even state 0's objects on, and it switches the effect off too.
    l.Patch(kDoorPatch).Reset();
    EXPECT_EQ(Pillar(l)->active, 0);
    EXPECT_EQ(l.Patch(kDoorPatch).states.At(0).sectors.At(0)->active, 0);
    EXPECT_FALSE(l.Effect(kDoorPatch).active);
}

TEST_F(KTPatchTest, MissingAnimationsAreWarnedAndDropped)
{
    auto patches = fixtures::DemoPatches();
    // Loading turns an unknown animation into 600, the value from which on a number means no
    // animation. So 9 and 8 are each warned about and dropped, while 700 already means none.
    patches[1].states[0].animation = 9;
    patches[1].states[1].transition = 8;
    patches[1].states[1].animation = 700;  // 600 or more: none, without a warning
    PatchedLevel l(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + fixtures::PatchChunk(patches));
    EXPECT_TRUE(warnings.Saw("OJE : Patch does not have animation 9 !"));
    EXPECT_TRUE(warnings.Saw("OJE : Patch does not have transition animation 8 !"));
    // Both warnings share this part of their text, so a count of 2 also proves that 700 caused no
    // third one.
    EXPECT_EQ(warnings.Count("Patch does not have"), 2u);
    KTPatch& hatch = l.Patch(kHatchPatch);
    EXPECT_EQ(hatch.states.At(0).animation, 600u);
    EXPECT_FALSE(l.Effect(kHatchPatch).active);
    // Neither state has an animation left to show, so the effect stays off after the switch as
    // well.
    hatch.PlayAnimation(1, false);
    EXPECT_FALSE(l.Effect(kHatchPatch).active);
}

// Each case breaks a single index in a fresh copy of the demo records, so the error can come only
// from that edit. The expected texts all differ, because the warnings of earlier cases stay in the
// list and would otherwise satisfy a later one.
TEST_F(KTPatchTest, RecordIndexesThatNameNothingStopLoading)
{
    struct Case {
        const char* name;
        void (*edit)(fixtures::PatchRecord&);
        const char* text;
    };
    const Case cases[] = {
        {"door", [](fixtures::PatchRecord& p) { p.doors = {40}; }, "door 40"},
        {"mask",
         [](fixtures::PatchRecord& p) {
             p.states[1].masks = {{0, 3}};
         },
         "mask 3"},
        {"obstacle", [](fixtures::PatchRecord& p) { p.states[1].sightObstacles = {9}; }, "sight obstacle 9"},
        {"sector", [](fixtures::PatchRecord& p) { p.sector = 300; }, "sector 300"},
    };
    for (const Case& c : cases) {
        auto patches = fixtures::DemoPatches();
        c.edit(patches[1]);
        EXPECT_THROW(
            PatchedLevel(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + fixtures::PatchChunk(patches)),
            testsupport::FatalReport)
            << c.name;
        EXPECT_TRUE(warnings.Saw(c.text)) << c.name;
    }
}

TEST_F(KTPatchTest, EmptyScriptClassNameIsFatal)
{
    auto patches = fixtures::DemoPatches();
    std::string bytes = fixtures::PatchRecordBytes(patches[1]);
    // The record ends with its script flag, so overwriting the last byte is enough to announce a
    // script name.
    bytes.back() = '\1';  // has script, then an empty name
    // The length must be given: built from the bare literal, the string would end at the first
    // zero byte and add nothing.
    bytes += std::string("\0\0", 2);
    fixtures::ChunkFileBuilder chunk;
    chunk.Begin("PAT ", 12).Bytes(std::string("\1\0", 2) + bytes).End();
    EXPECT_THROW(PatchedLevel(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + chunk.Str()),
                 testsupport::FatalReport);
    EXPECT_TRUE(warnings.Saw("Script error: a scripted object had no valid script class name."));
}

TEST_F(KTPatchTest, DoorDataSetsKeyRestrictionsLockAndState)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile(), false);
    // A made-up address that is only compared, to see that the looked-up pointer reaches the door.
    // It must not be dereferenced.
    KTObjectProfile* key = reinterpret_cast<KTObjectProfile*>(0x1000);
    std::vector<uint32_t> asked;
    {
        RecordFile file(
            fixtures::DoorDataChunk({{0, 0x4B455931, 0, 1, 0}, {1, 0, 1, 0, 2}, {1, 0, 1, 1, 5}}));
        l.patches->LoadDoors(file.File(), [&](uint32_t id) -> const KTObjectProfile* {
            asked.push_back(id);
            return id ? key : nullptr;
        });
    }
    // The lookup is asked once for each record, in file order, and also for id 0.
    EXPECT_EQ(asked, (std::vector<uint32_t>{0x4B455931, 0, 0}));
    KTPatch& door = l.Patch(kDoorPatch);
    auto* gate = static_cast<KTDoor*>(door.doors.At(0));
    EXPECT_EQ(gate->key, key);
    EXPECT_EQ(gate->restrictions, KTDoorRefuse::Soldiers);
    // State 0 starts the switch to state 1, without the script.
    EXPECT_EQ(door.targetState, 1u);
    EXPECT_EQ(door.currentState, 0u);
    EXPECT_EQ(door.locked, 0);
    KTPatch& hatch = l.Patch(kHatchPatch);
    EXPECT_EQ(hatch.locked, 1);  // state 2 locks; a later record with another state keeps it
    EXPECT_EQ(hatch.currentState, 0u);
}

TEST_F(KTPatchTest, DoorDataNamingNoPatchStopsLoading)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile(), false);
    RecordFile file(fixtures::DoorDataChunk({{7, 0, 1, 1, 0}}));
    // No lookup is given, so the patch index must be refused without asking for a key.
    EXPECT_THROW(l.patches->LoadDoors(file.File(), nullptr), testsupport::FatalReport);
    // The exception leaves the reading of the chunk half done, so the chunks still open are
    // cleared by hand.
    ClearOpenChunks();
    EXPECT_TRUE(warnings.Saw("RDOR : patch 7 of 2"));
}

// Both setters are called on the patch and read back from its door, which is where the values have
// to arrive.
TEST_F(KTPatchTest, LockAndRealDoorLockGoToEveryDoor)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTPatch& door = l.Patch(kDoorPatch);
    door.SetLocked(1);
    EXPECT_EQ(static_cast<KTDoor*>(door.doors.At(0))->locked, 1);
    door.SetDoorFlags(KTDoorRefuse::Civilians);
    EXPECT_EQ(static_cast<KTDoor*>(door.doors.At(0))->restrictions, KTDoorRefuse::Civilians);
}

TEST_F(KTPatchTest, OneShotPatchClearsAutoOpenAfterItsFirstSwitch)
{
    auto patches = fixtures::DemoPatches();
    // No repeat makes the patch a one-shot. The hatch completes its switch within the call, so
    // this test does not tell whether autoOpen is cleared at the start or at the end of a switch.
    patches[1].repeat = 0;
    PatchedLevel l(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + fixtures::PatchChunk(patches));
    KTPatch& hatch = l.Patch(kHatchPatch);
    EXPECT_EQ(hatch.oneShot, 1);
    EXPECT_EQ(hatch.autoOpen, 1);
    hatch.PlayAnimation(1, true);
    EXPECT_EQ(hatch.autoOpen, 0);
}

TEST_F(KTPatchTest, GridFindsAStateSectorOnlyWhileItsStateIsOn)
{
    PatchedLevel l(fixtures::DemoPatchLevelFile());
    KTPatch& hatch = l.Patch(kHatchPatch);
    KTPatchSector* open = hatch.states.At(1).sectors.At(0);
    // Asks the grid anew with an empty list on each call. The point (650, 150) lies in the hatch's
    // state 1 sector, so only the sector's being on or off changes the answer.
    auto found = [&] {
        KTGridList<KTSector> list;
        l.grid->CollectSectorsAt(list, 0, QFGeoPoint2D(650, 150), KTPatchSectorKind::StateOuter);
        for (uint32_t i = 0; i < list.Count(); ++i)
            if (list.At(i) == open) return true;
        return false;
    };
    ASSERT_EQ(l.grid->CompiledFloor(0)->patches.count, 2u);
    EXPECT_FALSE(found());
    hatch.PlayAnimation(1, false);
    EXPECT_TRUE(found());
    // Going back to state 0 must take the sector out of the answers again, without the grid being
    // rebuilt.
    hatch.PlayAnimation(0, false);
    EXPECT_FALSE(found());
}

TEST_F(KTPatchTest, EffectRecordFieldsAndOverlongSpriteNames)
{
    auto patches = fixtures::DemoPatches();
    patches[1].effect.outline = {{1, 2}, {3, 4}};
    patches[1].effect.alwaysShown = 1;
    patches[1].effect.shaded = 0;
    {
        PatchedLevel l(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + fixtures::PatchChunk(patches));
        const fixtures::RecordingPatchEffect& e = l.Effect(kHatchPatch);
        EXPECT_EQ(e.scriptFile, "patches");
        EXPECT_EQ(e.profile, "door");
        EXPECT_EQ(e.x, 650);
        EXPECT_EQ(e.y, 150);
        EXPECT_EQ(e.alwaysShown, 1);
        EXPECT_EQ(e.shadedDraw, 0);
        // The outline's points arrive in the order of the record.
        ASSERT_EQ(e.outline.size(), 2u);
        EXPECT_EQ(e.outline[1], QFGeoPoint2D(3, 4));
        EXPECT_EQ(e.patch, &l.Patch(kHatchPatch));
    }
    // One character over the limit: 131 still fits, 132 stops the load.
    patches[1].effect.profile = std::string(132, 'p');
    EXPECT_THROW(
        PatchedLevel(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + fixtures::PatchChunk(patches)),
        testsupport::FatalReport);
    EXPECT_TRUE(warnings.Saw("a sprite name of 132 characters (at most 131)"));
}
