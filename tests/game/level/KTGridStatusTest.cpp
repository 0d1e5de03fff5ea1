// The mission file's script chunk, the actors linked to their script sectors at mission start,
// the patch of a door, and the level's part of a savegame over the builder's whole level.
#include <gtest/gtest.h>

#include "ActorTestSetup.h"
#include "LevelZonesTestSetup.h"
#include "PatchTestSetup.h"
#include "game/level/KTDoor.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorScript.h"

using leveltest::LoadedMission;
using leveltest::StandInActor;
using testsupport::CollectWarnings;

namespace {

// Entry counts through the script objects in reading order, where the points stand before the
// sectors. With one script point the first sector is entry 1, and each point added to the mission
// moves the sectors up by one. An entry that belongs to a point is no use here, so callers check
// the result for null or know the mission.
KTSectorScript* ScriptSector(const LoadedMission& m, uint32_t entry)
{
    return m.grid->ScriptObjects().At(entry).sector;
}

// The size of the level's savegame part as the grid writes it.
uint32_t StatusSize(LoadedMission& m)
{
    // The directory is local to the call, so two measurements never meet in one file. The checks
    // are EXPECT and not ASSERT because gtest's ASSERT macros return without a value and so do not
    // compile in a function that returns one.
    testsupport::ScratchDir dir;
    QFFile out;
    EXPECT_EQ(out.Open(dir / "level.sav", QFFile::ModeWrite), 0);
    // The version has to be set before Serialize, since the layout depends on it: a grey zone's
    // visited flag is written from version 14 on.
    out.SetVersion(18);
    EXPECT_TRUE(m.grid->Serialize(out));
    // The file was opened for this part alone, so the position after writing is the size of the
    // part.
    return out.Position();
}

// Adds one point and one flat sector to the demo mission and follows both kinds of script object
// into the grid. The flat sector must keep its entry among the script objects, yet stay out of the
// sector table, the spatial query and the savegame.
TEST(ScriptChunk, PointsAndSectorsJoinTheGridAndTheScriptObjects)
{
    fixtures::MissionRecord mission = fixtures::DemoMission();
    mission.scriptPoints.push_back({600, 100, 2, 0});
    mission.scriptSectors.push_back({{{10, 10}, {40, 10}}, 0, 0, 0, ""});  // two points
    // The collector has to exist before the mission is built, as the warning is raised while the
    // script chunk is read.
    CollectWarnings warnings;
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), mission);
    KTFastFindGrid& grid = *demo.grid;
    EXPECT_EQ(warnings.Count("ACHTUNG : Script sector with less than 3 points !"), 1u);

    // Two points, then three sectors (room A's, the way out and the flat one), in reading order.
    QFVector<KTScriptObjectRef>& objects = grid.ScriptObjects();
    // The demo's one point and two sectors plus the added point and sector make five. The
    // assertion stops the test before entries beyond the end are used.
    ASSERT_EQ(objects.Count(), 5u);
    EXPECT_NE(objects.At(0).point, nullptr);
    EXPECT_NE(objects.At(1).point, nullptr);
    KTSectorScript* room = ScriptSector(demo, 2);
    KTSectorScript* flat = ScriptSector(demo, 4);
    ASSERT_NE(room, nullptr);
    ASSERT_NE(flat, nullptr);
    EXPECT_EQ(room->kind, KTSectorKind::Script);  // no script: bit 0x80 cleared
    // A registered sector stands in the table at the index that is its id.
    EXPECT_EQ(grid.Sectors().At(room->id), room);
    // The unregistered sector is not in the table either, so the level's savegame part is the
    // one of the mission without it.
    for (uint32_t i = 0; i < grid.Sectors().Count(); ++i) EXPECT_NE(grid.Sectors().At(i), flat);
    // Measured on the mission with the refused sector and compared at the end with the size from a
    // mission without it.
    const uint32_t withFlat = StatusSize(demo);

    KTGridList<KTSector> found;
    grid.CollectSectorsAt(found, 0, QFGeoPoint2D(150, 150), KTSectorKind::Script);
    EXPECT_TRUE(found.Contains(room));
    // Starts the second query from an empty list, so its result owes nothing to the first one.
    found = KTGridList<KTSector>();
    // The point (20, 10) lies on the segment from (10, 10) to (40, 10), the one place where a
    // sector without area could still be hit.
    grid.CollectSectorsAt(found, 0, QFGeoPoint2D(20, 10), KTSectorKind::Script);
    EXPECT_FALSE(found.Contains(flat));

    KTGridList<KTMapPoint> points;
    KTGridList<KTGridLine> lines;
    // The box reaches 10 units to each side of (300, 300), so the point added at (600, 100) stays
    // out and one point is left. The kind filter is what makes the unchecked cast to KTMapPointRef
    // below valid.
    grid.GatherPointsInRect(points, lines, 0, QFGeoBoundingBox2D(290, 290, 310, 310), KTMapPointRef::Kind);
    ASSERT_EQ(points.Count(), 1u);
    // Comparing addresses shows that the script object entry refers to the very script reached
    // through the grid's map point, not to a copy of it.
    EXPECT_EQ(&static_cast<KTMapPointRef*>(points[0])->script, objects.At(0).point);

    LoadedMission plain;
    EXPECT_EQ(withFlat, StatusSize(plain));
}

// A refused script sector leaves no slot in the sector table: the table is the one of the same
// level without the refused sectors, each sector at the place its id names.
TEST(ScriptChunk, ASectorOfFewerThanThreePointsLeavesNoSlotInTheSectorTable)
{
    // One valid record is used three times, so the two missions differ in nothing but the refused
    // sectors.
    const fixtures::ScriptSectorRecord good = fixtures::DemoMission().scriptSectors.front();
    fixtures::MissionRecord damaged = fixtures::DemoMission();
    fixtures::MissionRecord goodOnly = fixtures::DemoMission();
    // The refused records, with two points and with one, stand between valid ones. A slot left for
    // either would shift the ids of the valid sectors after it, which a refused record at the end
    // of the list would not show.
    damaged.scriptSectors = {good, {{{10, 10}, {40, 10}}, 0, 0, 0, ""}, good, {{{5, 5}}, 0, 0, 0, ""}, good};
    goodOnly.scriptSectors = {good, good, good};
    CollectWarnings warnings;
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), damaged);
    EXPECT_EQ(warnings.Count("ACHTUNG : Script sector with less than 3 points !"), 2u);
    LoadedMission plain(fixtures::DemoLevel(), fixtures::DemoLevelZones(), goodOnly);
    const QFVector<KTSector*>& sectors = demo.grid->Sectors();
    const QFVector<KTSector*>& clean = plain.grid->Sectors();
    ASSERT_EQ(sectors.Count(), clean.Count());
    for (uint32_t i = 0; i < sectors.Count(); ++i) {
        SCOPED_TRACE(i);
        // Null slots are allowed, but they must stand at the same indices in both tables.
        EXPECT_EQ(sectors.At(i) == nullptr, clean.At(i) == nullptr);
        if (sectors.At(i)) {
            EXPECT_EQ(sectors.At(i)->id, i);
        }
    }
    // The script objects keep an entry for each sector read, the refused ones too.
    EXPECT_EQ(demo.grid->ScriptObjects().Count(), plain.grid->ScriptObjects().Count() + 2);
    // The savegame part must not grow through the refused sectors either, although their script
    // object entries remain.
    EXPECT_EQ(StatusSize(demo), StatusSize(plain));
}

// Serves the test's own actors by index. The list holds bare pointers and owns nothing, so the
// actors must live as long as the world is asked for them, and an index has to be below ActorCount
// because Actor does not check it.
class ActorListWorld : public leveltest::ActorWorld {
public:
    std::vector<StandInActor*> list;
    uint32_t ActorCount() const override { return static_cast<uint32_t>(list.size()); }
    KTLevelActor* Actor(uint32_t i) const override { return list[i]; }
};

// Four actors each vary one condition: inside fits, upstairs has the same x and y on floor 1,
// outside has no sector at all, and elsewhere shares the sector of inside but stands at (300,
// 300), away from the script sector.
TEST(ScriptChunk, ActorsJoinTheirScriptSectorsAtMissionStart)
{
    LoadedMission demo;
    KTSectorScript* room = ScriptSector(demo, 1);
    ASSERT_NE(room, nullptr);
    ActorListWorld world;
    StandInActor inside(1), upstairs(2), outside(3), elsewhere(4);
    inside.position = KTMapPosition(150, 150, 0, demo.Sector(0));
    upstairs.position = KTMapPosition(150, 150, 1, demo.Sector(4));
    outside.position = KTMapPosition(-150, 150, 0, nullptr);
    elsewhere.position = KTMapPosition(300, 300, 0, demo.Sector(0));
    world.list = {&inside, &upstairs, &outside, &elsewhere};
    // The actors must be placed and listed before this call, which takes its occupants from where
    // they stand at that moment.
    demo.grid->LinkElementsToSectors();
    ASSERT_EQ(room->occupants.Count(), 1u);
    // The occupant list holds the actor's number, here the 1 given to inside, and not a pointer.
    EXPECT_EQ(room->occupants.At(0), 1);
}

// Covers the ways a patch is found for a door: directly, through a patch's door list, and not at
// all.
TEST(ScriptChunk, PatchOfADoor)
{
    LoadedMission demo;
    KTFastFindGrid& grid = *demo.grid;
    // The gate table can be asked for any gate, and the cast gives null when the gate is not a
    // door. The assertion matters because a null door also yields a null patch, so the check on
    // the lift further down could otherwise pass for the wrong reason.
    auto* door = dynamic_cast<KTDoor*>(grid.Gates().At(fixtures::kDemoDoorGate));
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(grid.FindPatchOfDoor(door), grid.Patches().At(0));
    // A door without a patch of its own is found in a patch's door list.
    auto* lift = dynamic_cast<KTDoor*>(grid.Gates().At(0));
    ASSERT_NE(lift, nullptr);
    EXPECT_EQ(grid.FindPatchOfDoor(lift), nullptr);
    // The same lookup gave null just before, so the entry in this list is the only thing that
    // changes the answer.
    grid.Patches().At(1)->doors.Add(lift);
    EXPECT_EQ(grid.FindPatchOfDoor(lift), grid.Patches().At(1));
    EXPECT_EQ(grid.FindPatchOfDoor(nullptr), nullptr);
}

// A snapshot by value of what the savegame test compares, so later changes to the grid do not
// reach it. The lists are copied out as plain vectors to compare them in one step.
struct LevelState {
    int32_t restrictions;
    uint8_t locked;
    uint8_t patchLocked;
    std::vector<int32_t> patchOccupants;
    std::vector<int32_t> sectorOccupants;
    int32_t greyOccupants;
    uint8_t greyVisited;
    uint8_t greyEndA;
    uint32_t staticPoints;
};

// Reads the same objects that the savegame test changes: the demo door, patch 1, the first script
// sector and the first grey zone. It needs the demo mission, because the indices and the door cast
// are not checked.
LevelState StateOf(LoadedMission& m)
{
    KTFastFindGrid& grid = *m.grid;
    auto* door = static_cast<KTDoor*>(grid.Gates().At(fixtures::kDemoDoorGate));
    KTPatch* patch = grid.Patches().At(1);
    KTSectorScript* room = ScriptSector(m, 1);
    KTGreyZone* zone = grid.GreyZones().At(0);
    // The values follow the order of the struct's members, so a new member has to be added at the
    // same place in both. The two empty lists are filled by the loops below.
    LevelState s{door->restrictions,
                 door->locked,
                 patch->locked,
                 {},
                 {},
                 zone->occupants,
                 zone->visited,
                 zone->endAEmpty,
                 grid.StaticRepulsivePointCount()};
    for (uint32_t i = 0; i < patch->occupants.Count(); ++i)
        s.patchOccupants.push_back(patch->occupants.At(int32_t(i)));
    for (uint32_t i = 0; i < room->occupants.Count(); ++i)
        s.sectorOccupants.push_back(room->occupants.At(int32_t(i)));
    return s;
}

// Each version runs on a freshly loaded mission: set values, write, change them all, read back and
// compare. Version 18 holds the grey zone's visited flag and version 13 does not, so the same
// steps end differently for that one field.
TEST(GridStatus, SaveChangeAndLoadRestoresTheLevelsState)
{
    leveltest::RecordingPatchWorld world;
    testsupport::ScratchDir dir;
    for (uint32_t version : {18u, 13u}) {
        SCOPED_TRACE(version);
        LoadedMission demo;
        KTFastFindGrid& grid = *demo.grid;
        auto* door = static_cast<KTDoor*>(grid.Gates().At(fixtures::kDemoDoorGate));
        door->restrictions = KTDoorRefuse::Soldiers;
        door->locked = 1;
        ASSERT_NE(door->doorSector, nullptr);
        door->doorSector->active = 0;
        grid.Patches().At(1)->locked = 1;
        grid.Patches().At(1)->occupants.Append(7);
        ScriptSector(demo, 1)->occupants.Append(3);
        ScriptSector(demo, 1)->occupants.Append(5);
        grid.GreyZones().At(0)->occupants = 2;
        grid.GreyZones().At(0)->visited = 1;
        grid.AddStaticRepulsivePoint(KTMapPosition(200, 200, 1), 10.0f, 20.0f, KTRepulsionFlags::Soldiers);
        KTPatch& doorPatch = *grid.Patches().At(0);
        doorPatch.PlayAnimation(1, false);
        // Both states are copied before Stop is called on the patch further down, since that call
        // may change them.
        const uint32_t openState = doorPatch.currentState, openTarget = doorPatch.targetState;
        ASSERT_EQ(openTarget, 1u);
        // Taken after the last change and before writing, so it describes exactly what the file is
        // given.
        const LevelState saved = StateOf(demo);
        {
            QFFile out;
            ASSERT_EQ(out.Open(dir / "level.sav", QFFile::ModeWrite), 0);
            out.SetVersion(version);
            ASSERT_TRUE(grid.Serialize(out));
        }

        // Change everything the section holds, and a grey zone's end flag it does not.
        door->restrictions = 0;
        door->locked = 0;
        door->doorSector->active = 1;
        grid.Patches().At(1)->locked = 0;
        grid.Patches().At(1)->occupants.Clear();
        ScriptSector(demo, 1)->occupants.Clear();
        grid.GreyZones().At(0)->occupants = 0;
        grid.GreyZones().At(0)->visited = 0;
        grid.GreyZones().At(0)->endAEmpty = 0;
        // A second point on another floor. Reading has to replace the list: were the saved point
        // merely added, the count afterwards would be 3 and not 1.
        grid.AddStaticRepulsivePoint(KTMapPosition(300, 300, 0), 5.0f, 5.0f, KTRepulsionFlags::Civilians);
        doorPatch.Stop();

        QFFile in;
        ASSERT_EQ(in.Open(dir / "level.sav", QFFile::ModeRead), 0);
        // The reader must be told the version the file was written with, or it would expect a
        // different layout.
        in.SetVersion(version);
        ASSERT_TRUE(grid.Serialize(in));
        // Reading must end exactly at the end of the file. A field that is written but not read,
        // or the reverse, shows up here even if its value is not compared.
        EXPECT_EQ(in.Position(), in.Size());
        const LevelState loaded = StateOf(demo);
        EXPECT_EQ(doorPatch.currentState, openState);
        EXPECT_EQ(doorPatch.targetState, openTarget);
        EXPECT_EQ(loaded.restrictions, saved.restrictions);
        EXPECT_EQ(loaded.locked, 1);
        EXPECT_EQ(door->doorSector->active, 0) << "the door sector saves its active flag";
        EXPECT_EQ(loaded.patchLocked, 1);
        EXPECT_EQ(loaded.patchOccupants, saved.patchOccupants);
        EXPECT_EQ(loaded.sectorOccupants, (std::vector<int32_t>{3, 5}));
        EXPECT_EQ(loaded.greyOccupants, 2);
        // The flag was 1 when saved and 0 before reading. Version 18 brings the 1 back, while
        // version 13 has nothing to read and leaves the 0.
        EXPECT_EQ(loaded.greyVisited, version >= 14 ? 1 : 0);
        // This is the 0 set before reading, which stays because nothing in the section overwrites
        // it.
        EXPECT_EQ(loaded.greyEndA, 0);  // not saved
        ASSERT_EQ(grid.StaticRepulsivePointCount(), 1u);
        EXPECT_EQ(grid.StaticRepulsivePointAt(0).x, 200.0f);
        EXPECT_EQ(grid.StaticRepulsivePointFloor(0), 1);
    }
}

// Writes a level without static points, then reads it into a grid that has one, so an empty list
// in the file has to clear the list in memory.
TEST(GridStatus, NoStaticPointsWritesACountOfZeroAndReadingRemovesThem)
{
    leveltest::RecordingPatchWorld world;
    testsupport::ScratchDir dir;
    LoadedMission demo;
    KTFastFindGrid& grid = *demo.grid;
    uint32_t size = 0;
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "level.sav", QFFile::ModeWrite), 0);
        out.SetVersion(18);
        ASSERT_TRUE(grid.Serialize(out));
        size = out.Position();
    }
    const std::string bytes = testsupport::ReadFile(dir / "level.sav");
    ASSERT_EQ(bytes.size(), size);
    // The count of static points is the last thing in the section, so with no points the file ends
    // in four zero bytes. The cut below relies on this place.
    EXPECT_EQ(bytes.substr(bytes.size() - 4), std::string(4, '\0'));
    grid.AddStaticRepulsivePoint(KTMapPosition(300, 300, 0), 5.0f, 5.0f, KTRepulsionFlags::Civilians);
    QFFile in;
    ASSERT_EQ(in.Open(dir / "level.sav", QFFile::ModeRead), 0);
    in.SetVersion(18);
    ASSERT_TRUE(grid.Serialize(in));
    EXPECT_EQ(grid.StaticRepulsivePointCount(), 0u);

    // A section cut inside the count answers false with the archive's report.
    testsupport::WriteFile(dir / "short.sav", bytes.substr(0, bytes.size() - 2));
    QFFile cut;
    ASSERT_EQ(cut.Open(dir / "short.sav", QFFile::ModeRead), 0);
    cut.SetVersion(18);
    // Placed after the good read, so the report it sees can only come from the cut file.
    CollectWarnings warnings;
    EXPECT_FALSE(grid.Serialize(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

}  // namespace
