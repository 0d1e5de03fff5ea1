// The proto-level's geometry chunks: the builder's demo level loads into the grid's tables in
// file order, each reader's edge cases, and every check that stops loading.
#include <gtest/gtest.h>

#include <functional>

#include "ProtoLevelTestSetup.h"
#include "game/level/KTBond.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMaterialZone.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"

using leveltest::LoadedLevel;
using testsupport::CollectWarnings;
using testsupport::FatalReport;
using testsupport::FatalThrows;

namespace {

TEST(ProtoLevel, DemoLevelLoadsWithSectorIdsInFileOrder)
{
    LoadedLevel demo(fixtures::DemoLevel());
    KTFastFindGrid& grid = *demo.grid;
    EXPECT_EQ(grid.FloorCount(), 2);
    // Motion groups and their zones first, floor by floor, then the outside sector.
    EXPECT_EQ(demo.Sector(0)->kind, 0x43u);
    EXPECT_EQ(demo.Sector(0)->outline.Point(1).x, 448.0f);
    EXPECT_EQ(demo.Sector(1)->kind, 0x42u);
    EXPECT_EQ(demo.Sector(1)->levelValue, 0x4u);
    EXPECT_EQ(demo.Sector(2)->outline.Point(0).x, 512.0f);
    ASSERT_NE(dynamic_cast<KTSectorLift*>(demo.Sector(3)), nullptr);
    EXPECT_EQ(demo.Sector(3)->kind, 0x243u);
    EXPECT_EQ(demo.Sector(4)->layer, 1);
    EXPECT_EQ(demo.Sector(5), grid.outsideSector);
    EXPECT_EQ(grid.outsideSector->outline.PointCount(), 0u);
    for (uint32_t id = 0; id < grid.Sectors().Count(); ++id) {
        if (KTSector* s = grid.Sectors().At(id)) {
            EXPECT_EQ(s->id, id);
        }
    }

    // The pathfinder's halves of MOVE.
    ASSERT_EQ(demo.level->activeAreas.size(), 2u);
    EXPECT_EQ(demo.level->activeAreas[0].size(), 3u);
    EXPECT_EQ(demo.level->activeAreas[0][0]->zones.Count(), 1u);
    EXPECT_EQ(demo.level->activeAreas[0][0]->outline.Count(), 4u);
    EXPECT_EQ(demo.level->activeAreas[0][2]->mainSector, demo.Sector(3));
    EXPECT_EQ(demo.level->inactiveAreas[1].size(), 1u);
    EXPECT_EQ(demo.level->inactiveAreas[1][0]->zones.Count(), 0u);
    EXPECT_EQ(demo.level->graph.layers[0].areas[0].groups[0].corners.size(), 4u);
    EXPECT_FALSE(demo.level->graph.edges.empty());
    EXPECT_EQ(demo.level->graph.passages[0].kind, KTPathGraphRecord::NoPassage);
    ASSERT_EQ(grid.SizeClassHalfExtents().Count(), 1u);
    EXPECT_EQ(grid.SizeClassHalfExtents().At(0).x, 10.0f);

    // Lift doors, the door list's door, the building's door.
    ASSERT_EQ(grid.Gates().Count(), 4u);
    auto* lift = static_cast<KTSectorLift*>(demo.Sector(3));
    EXPECT_EQ(lift->liftType, 3);
    EXPECT_EQ(lift->liftLevel, -2);
    EXPECT_EQ(lift->doorOfLargestY, grid.Gates().At(0));
    EXPECT_EQ(lift->doorOfSmallestY, grid.Gates().At(1));
    auto* toA = static_cast<KTDoor*>(grid.Gates().At(0));
    EXPECT_EQ(toA->endB.sector, demo.Sector(0));
    EXPECT_EQ(toA->endA.sector, lift);
    // A door of type 4 into a lift for players only stands 60 units further in.
    EXPECT_EQ(toA->endA.y, 600.0f);
    ASSERT_NE(toA->doorSector, nullptr);
    EXPECT_EQ(toA->doorSector->door, toA);
    EXPECT_EQ(static_cast<KTDoor*>(grid.Gates().At(1))->doorSector, nullptr);

    auto* entrance = static_cast<KTDoor*>(grid.Gates().At(3));
    auto* building = dynamic_cast<KTSectorBuilding*>(entrance->endA.sector);
    ASSERT_NE(building, nullptr);
    EXPECT_EQ(entrance->endA.layer, 1);
    EXPECT_EQ(grid.TickList().Count(), 1u);
    EXPECT_EQ(grid.TickList().At(0), building);
    ASSERT_EQ(building->links.Count(), 1u);
    EXPECT_EQ(building->links.At(0).side, 0);

    // Materials, sight obstacles, bond, light zone and corners.
    ASSERT_EQ(demo.level->materialZones.Count(), 2u);
    EXPECT_EQ(demo.level->materialZones.At(0)->material, 3);
    ASSERT_EQ(grid.SightObstaclesInFileOrder().Count(), 2u);
    ASSERT_EQ(grid.ProjectionAreas().Count(), 2u);
    EXPECT_EQ(grid.ProjectionAreas().At(0)->flags, KTSightObstacle::ProjectionAreaFlag);
    KTSightObstacle* platform = grid.ProjectionAreas().At(1);
    EXPECT_EQ(platform, grid.SightObstaclesInFileOrder().At(0));
    EXPECT_EQ(platform->flags, 0x27u);
    EXPECT_EQ(platform->groundMaterial, 5u);
    EXPECT_TRUE(platform->grounded);
    EXPECT_FLOAT_EQ(platform->topPlane.HeightAt(850, 350), 20.0f);
    auto* roomB = static_cast<KTSectorMotionArea*>(demo.Sector(2));
    ASSERT_EQ(roomB->projectionAreas.Count(), 1u);
    EXPECT_EQ(roomB->projectionAreas.At(0), platform);
    ASSERT_NE(platform->sightArea, nullptr);
    EXPECT_EQ(platform->sightArea->bounds.min.y, 280.0f);
    EXPECT_EQ(grid.SightObstaclesInFileOrder().At(1)->flags, 0x03u);
    EXPECT_EQ(demo.level->obstacleRecords.size(), 2u);
    EXPECT_EQ(grid.LightZones().Count(), 1u);
    auto* roomC = static_cast<KTSectorMotionArea*>(demo.Sector(4));
    EXPECT_EQ(roomC->hasLooseCornerLines, 1);
    ASSERT_EQ(roomC->cornerPolylines.Count(), 1u);
    EXPECT_EQ(roomC->cornerPolylines.At(0)->Count(), 3u);
    EXPECT_EQ(roomB->hasLooseCornerLines, 0);
    EXPECT_EQ(static_cast<KTSectorMotionArea*>(demo.Sector(0))->hasLooseCornerLines, 0);

    // Connections: the two lift doors share the lift; the door list's door and the building's
    // entrance share room B; the door and the lift's door share room A.
    EXPECT_EQ(demo.level->connections.Count(), 3u);
}

TEST(ProtoLevel, ReaderEdgeCases)
{
    // No floors: floor 0 and the outside sector only.
    fixtures::ProtoLevelRecord empty;
    {
        LoadedLevel level(empty);
        EXPECT_EQ(level.grid->FloorCount(), 0);
        ASSERT_EQ(level.grid->Sectors().Count(), 1u);
        EXPECT_EQ(level.Sector(0), level.grid->outsideSector);
    }
    // A material above 9 takes the level's default; a building entry of kind 5 is its four bytes.
    fixtures::ProtoLevelRecord record = fixtures::DemoLevel();
    record.buildings.push_back({5, {}});
    LoadedLevel level(record);
    EXPECT_EQ(level.level->materialZones.At(1)->material,
              static_cast<int32_t>(level.grid->defaultGroundMaterial));
    EXPECT_EQ(level.grid->Gates().Count(), 4u);
}

TEST(ProtoLevel, ChecksThatStopLoading)
{
    FatalThrows fatal;
    using Change = std::function<void(fixtures::ProtoLevelRecord&)>;
    struct Case {
        const char* what;
        Change change;
        const char* text;
    } cases[] = {
        {"lift on a plain area", [](auto& r) { r.lifts[0].sector = 0; },
         "DA FALLEN MIR DIE OHREN AB : Illegal lift sector : 0 !\n"},
        {"door list door of type 5", [](auto& r) { r.buildings[0].doors[0].type = 5; },
         "VERBOTEN : Non-building & non-lift doors must be of type DEFAULT or GATE (480,256) !"},
        {"default material beyond the table", [](auto& r) { r.defaultMaterials = {2}; },
         "HALT ! STEHENBLEIBEN ! : Trying to associate non-existing material with default sight obstacle !"},
        {"obstacle material beyond the table", [](auto& r) { r.obstacles[0].materialZones = {2}; },
         "HALT ! STEHENBLEIBEN ! : Trying to associate non-existing material with sight obstacle !"},
        // Indexes the level files carry, each checked against its table.
        {"lift sector beyond the table", [](auto& r) { r.lifts[0].sector = 99; },
         "VERBOTEN : LIFT : lift 0 names sector 99"},
        {"lift door into no area", [](auto& r) { r.lifts[0].doors[1].bSector = 99; },
         "VERBOTEN : LIFT : a door end"},
        {"door end in the outside's place", [](auto& r) { r.buildings[0].doors[0].aSector = 1; },
         "VERBOTEN : BUIL : a door end at (412,256) names sector 1"},
        {"corner of no area", [](auto& r) { r.corners[1].area = 99; }, "VERBOTEN : CORN : sector 99"},
        {"projection area of no area", [](auto& r) { r.obstacles[0].sectorId = 40; },
         "VERBOTEN : SGHT : sector 40"},
        {"bond to no obstacle", [](auto& r) { r.bonds[0].areaB = 2; }, "VERBOTEN : BOND : bond 0 of 1"},
        {"light on no sector",
         [](auto& r) {
             r.lights[0].links = {4, 300};
         },
         "VERBOTEN : LZ2  : a light zone lights sector 300"},
        {"graph edge to no corner", [](auto& r) { r.graph.edges[1].target.position = 7; },
         "VERBOTEN : MOVE : the pathfinder's graph names corner 7"},
        {"graph corner to no edge",
         [](auto& r) { r.graph.layers[0].areas[0].groups[0].corners[0].edges = {500}; },
         "VERBOTEN : MOVE : the pathfinder's graph names edge 500"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::ProtoLevelRecord record = fixtures::DemoLevel();
        c.change(record);
        CollectWarnings warnings;
        EXPECT_THROW(LoadedLevel level(record), FatalReport);
        EXPECT_TRUE(warnings.Saw(c.text)) << (warnings.Texts().empty() ? "" : warnings.Texts().back());
    }
}

TEST(ProtoLevel, ShortChunksAreFatalAtTheirEnd)
{
    FatalThrows fatal;
    const std::string whole = fixtures::ProtoLevelFile(fixtures::DemoLevel());
    // Cut inside the motion chunk, the sight chunk and the last chunk.
    for (size_t cut : {size_t(40), whole.size() / 2, whole.size() - 3}) {
        SCOPED_TRACE(cut);
        std::string bytes = whole.substr(0, cut);
        EXPECT_THROW(LoadedLevel level(bytes), FatalReport);
    }
}

TEST(ProtoLevel, StrapPointsThatAreBlockedAreReported)
{
    {
        CollectWarnings warnings;
        LoadedLevel demo(fixtures::DemoLevel());
        EXPECT_FALSE(warnings.Saw("strap point"));
    }
    fixtures::ProtoLevelRecord record = fixtures::DemoLevel();
    record.buildings[0].doors[0].ax = 442;  // 6 units from room A's right wall
    CollectWarnings warnings;
    LoadedLevel level(record);
    EXPECT_EQ(warnings.Count("WARNING: Door strap point at (442,256) is not accessible!"), 1u);
    EXPECT_EQ(warnings.Count("strap point"), 1u);

    // Without a size class the check can only test points: said once, naming the chunk.
    record = fixtures::DemoLevel();
    record.graph.sizeClasses.clear();
    warnings.Clear();
    LoadedLevel bare(record);
    EXPECT_EQ(warnings.Count("MOVE : the path graph has no size class"), 1u);
}

TEST(ProtoLevel, LiftRecords)
{
    // A lift of type 0 is warned about and works as one for everybody.
    fixtures::ProtoLevelRecord record = fixtures::DemoLevel();
    record.lifts[0].type = 0;
    CollectWarnings warnings;
    LoadedLevel level(record);
    EXPECT_TRUE(warnings.Saw("DIE EU-GESUNDHEITSMINISTER WARNEN : default lifts are no longer supported"));
    EXPECT_EQ(static_cast<KTSectorLift*>(level.Sector(3))->liftType, 1);
    // Not a player-only lift now: the door's end A stays where the record put it.
    EXPECT_EQ(static_cast<KTDoor*>(level.grid->Gates().At(0))->endA.y, 540.0f);
}

}  // namespace
