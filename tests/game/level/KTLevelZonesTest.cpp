// The level's last chunks: jump zones and their lines, obstacle masks, the mission's AI points
// and network of ways, loaded from the builder's two files; and the grid's point queries.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "ActorTestSetup.h"
#include "LevelZonesTestSetup.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "QFLibNG/QFVector3.h"
#include "game/level/CKTMask.h"
#include "game/level/KTDoor.h"
#include "game/level/KTJumpGate.h"
#include "game/level/KTJumpLine.h"
#include "game/level/KTJumpZone.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMaterialZone.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSightObstacle.h"
#include "tools/ByteWriter.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/MobileFiles.h"
#include "tools/ScriptAssembler.h"

using leveltest::LoadedMission;
using testsupport::CollectWarnings;
using testsupport::ExpectFatal;
using testsupport::FatalReport;
using testsupport::FatalThrows;

namespace {

std::vector<KTJumpZone*> JumpZones(KTFastFindGrid& grid)
{
    std::vector<KTJumpZone*> zones;
    for (uint32_t i = 0; i < grid.Sectors().Count(); ++i) {
        if (auto* z = dynamic_cast<KTJumpZone*>(grid.Sectors().At(i))) zones.push_back(z);
    }
    return zones;
}

template <class T>
std::vector<T*> GatesOf(KTFastFindGrid& grid)
{
    std::vector<T*> gates;
    for (uint32_t i = 0; i < grid.Gates().Count(); ++i) {
        if (auto* g = dynamic_cast<T*>(grid.Gates().At(i))) gates.push_back(g);
    }
    return gates;
}

// The level data gives no obstacle its planes: the tests lay a flat top.
void FlatTop(KTSightObstacle& obstacle, float z)
{
    obstacle.topPlane = QFTriangle(QFVector3(0, 0, z), QFVector3(1, 0, z), QFVector3(0, 1, z));
    obstacle.topPlane.Update();
}

fixtures::MissionRecord NoMission() { return fixtures::MissionRecord{}; }

TEST(LevelZones, DemoLevelAndMissionLoad)
{
    LoadedMission demo;
    KTFastFindGrid& grid = *demo.grid;

    // Jump zones: registered on their floors, each with its line of the one pair.
    std::vector<KTJumpZone*> zones = JumpZones(grid);
    ASSERT_EQ(zones.size(), 2u);
    EXPECT_EQ(zones[0]->kind, 0x8040u);
    EXPECT_EQ(zones[0]->layer, 1);
    EXPECT_EQ(zones[0]->area, demo.Sector(4));
    EXPECT_EQ(zones[1]->area, demo.Sector(0));
    ASSERT_EQ(zones[0]->jumpLines.Count(), 1u);
    ASSERT_EQ(zones[1]->jumpLines.Count(), 1u);
    KTJumpLine* a = zones[0]->jumpLines.At(0);
    KTJumpLine* b = zones[1]->jumpLines.At(0);
    EXPECT_EQ(a->partner, b);
    EXPECT_EQ(b->partner, a);
    EXPECT_EQ(a->pairValue, 7);
    EXPECT_EQ(b->pairValue, 7);
    // Line A lands in room A below it; line B in room C.
    EXPECT_EQ(a->landingFloor, 0);
    EXPECT_EQ(a->area, demo.Sector(0));
    EXPECT_EQ(b->landingFloor, 1);
    EXPECT_EQ(AsMotionArea(demo.Sector(0))->landingJumpLines.At(0), a);
    EXPECT_EQ(grid.Lines().At(a->id), a);
    EXPECT_EQ(a->usable, 1);  // 100 above its partner, from a zone with the jump flag
    EXPECT_EQ(b->usable, 0);
    EXPECT_FLOAT_EQ(zones[0]->HeightDifferenceOf(a), -100.0f);
    EXPECT_FLOAT_EQ(zones[0]->HeightDifferenceOf(b), 0.0f);
    KTGridList<KTSector> found;
    grid.CollectSectorsAt(found, 1, QFGeoPoint2D(100, 420), KTSectorKind::JumpZone);
    ASSERT_EQ(found.Count(), 1u);
    EXPECT_EQ(found[0], zones[0]);

    std::vector<KTJumpGate*> jumps = GatesOf<KTJumpGate>(grid);
    ASSERT_EQ(jumps.size(), 1u);
    EXPECT_EQ(jumps[0]->kind, KTGateKind::Jump);
    EXPECT_EQ(a->gate, jumps[0]);
    EXPECT_EQ(jumps[0]->endA.sector, demo.Sector(0));
    EXPECT_EQ(jumps[0]->endB.sector, demo.Sector(4));
    EXPECT_FLOAT_EQ(jumps[0]->crossingCost, 200.0f);  // both midpoints at (140, 440)

    // Masks: in list E of the cells they cover; the outline-2 mask also on the extra floor.
    const KTCompiledFloor* floor0 = grid.CompiledFloor(0);
    ASSERT_EQ(floor0->masks.count, 2u);
    CKTMask* wall = floor0->masks.items[0];
    CKTMask* pillar = floor0->masks.items[1];
    EXPECT_EQ(wall->bounds.max.x, 448.0f);
    EXPECT_EQ(grid.CompiledFloor(2)->masks.count, 0u);
    KTGridList<CKTMask> masks;
    grid.CollectMasksInCell(masks, grid.CellIndex(2, 4, 4), 0);
    EXPECT_TRUE(masks.Contains(pillar));
    EXPECT_EQ(pillar->obstacles.At(0), grid.SightObstaclesInFileOrder().At(1));

    // The mission: a way of three points across room B, one of five round room A's pillar and
    // the civilian's of three across room A; AI points of every kind.
    ASSERT_EQ(demo.ways->WayCount(), 3u);
    ASSERT_EQ(demo.ways->WayAt(2)->size(), 3u);
    EXPECT_GT((*demo.ways->WayAt(2))[1]->dataLength, 0u);
    ASSERT_EQ(demo.ways->WayAt(1)->size(), 5u);
    EXPECT_EQ((*demo.ways->WayAt(1))[4]->sector, demo.Sector(0));
    KTHikingGuide::Way& way = *demo.ways->WayAt(0);
    ASSERT_EQ(way.size(), 3u);
    const std::string program = fixtures::DemoWayStartProgram();
    EXPECT_EQ(way[0]->commandData, (std::vector<uint8_t>(program.begin(), program.end())));
    EXPECT_EQ(way[2]->scriptName, "Guard");
    EXPECT_EQ(way[1]->sector, demo.Sector(2));
    ASSERT_EQ(KTLevelAI::CoverPoints().size(), 2u);
    EXPECT_EQ(KTLevelAI::CoverPoints()[1]->sector, demo.Sector(2));
    EXPECT_FLOAT_EQ(KTLevelAI::CoverPoints()[0]->eyePoint.z, 50.0f);
    ASSERT_EQ(KTLevelAI::SeekPoints().size(), 2u);  // the two points 5 apart merged
    EXPECT_EQ(KTLevelAI::SeekPoints()[0]->directions.Count(), 2u);
    EXPECT_EQ(KTLevelAI::SeekPoints()[1]->index, 1u);
    EXPECT_EQ(KTLevelAI::WaypointSpots().size(), 2u);

    // The reinforcement entry: a door of type 10 from P out over the level's bottom edge.
    std::vector<KTDoor*> doors = GatesOf<KTDoor>(grid);
    ASSERT_FALSE(doors.empty());
    KTDoor* rein = doors.back();
    EXPECT_EQ(rein->type, KTDoorType::Reinforcement);
    EXPECT_EQ(rein->endA.sector, demo.Sector(2));
    EXPECT_EQ(rein->endB.sector, grid.outsideSector);
    EXPECT_EQ(rein->endB.layer, grid.FloorCount());
    EXPECT_EQ(rein->doorPoint, QFGeoPoint2D(900, grid.Bounds().max.y));
}

TEST(LevelZones, JumpZoneWithoutLineIsFatal)
{
    fixtures::LevelZonesRecord zones = fixtures::DemoLevelZones();
    zones.jumpPairs.clear();
    ExpectFatal([&] { LoadedMission mission(fixtures::DemoLevel(), zones, NoMission()); },
                "AUF WIEDERSEHEN : Jump-zone (%f,%f) has no jump-line !");
}

// The pair count is checked with the record's own size against what is left of the chunk: a
// jump chunk at the very end of its file loads, and a count that only fits in the file because
// further chunks follow is refused before a line is read from them.
TEST(LevelZones, JumpPairCountFitsItsChunk)
{
    FatalThrows fatal;
    const fixtures::LevelZonesRecord zones = fixtures::DemoLevelZones();
    auto jumpChunk = [](const fixtures::LevelZonesRecord& z) {
        fixtures::ChunkFileBuilder file;
        file.Begin("JZ  ", 3).Bytes(fixtures::JumpZoneBody(z)).End();
        return file.Str();
    };
    {
        LoadedMission last(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + jumpChunk(zones),
                           fixtures::MissionFile(NoMission()));
        std::vector<KTJumpZone*> loaded = JumpZones(*last.grid);
        ASSERT_EQ(loaded.size(), 2u);
        EXPECT_EQ(loaded[0]->jumpLines.Count(), 1u);
        EXPECT_EQ(GatesOf<KTJumpGate>(*last.grid).size(), 1u);
    }
    // The pair count says two; the chunk holds one pair, and a MASK chunk follows.
    std::string bytes = jumpChunk(zones);
    const size_t countAt = bytes.size() - (2 * KTJumpLine::RecordBytes + 1) - 2;
    ASSERT_EQ(bytes[countAt], 1);
    bytes[countAt] = 2;
    fixtures::ChunkFileBuilder mask;
    mask.Begin("MASK", 1).Bytes(fixtures::MaskBody(zones)).End();
    CollectWarnings warnings;
    EXPECT_THROW(LoadedMission(fixtures::ProtoLevelFile(fixtures::DemoLevel()) + bytes + mask.Str(),
                               fixtures::MissionFile(NoMission())),
                 FatalReport);
    ASSERT_FALSE(warnings.Texts().empty());
    EXPECT_NE(warnings.Texts()[0].find("JZ   : 2 entries do not fit in the 29 bytes left"), std::string::npos)
        << warnings.Texts()[0];
}

// A mask the grid refuses (a fatal report, which throws here) goes with the reader: the
// program's leak check fails this test if the mask were handed over before the grid held it.
TEST(LevelZones, AMaskTheGridRefusesIsNotLeft)
{
    FatalThrows fatal;
    fixtures::ChunkFileBuilder mask;
    mask.Begin("MASK", 1).Bytes(fixtures::MaskBody(fixtures::DemoLevelZones())).End();
    leveltest::RecordFile file(mask.Str());
    KTFastFindGrid grid;  // its floors are not known yet
    KTLevelZoneReader reader(grid);
    ExpectFatal([&] { reader.LoadMasks(file.File()); },
                "VERBOTEN : Registering before the level's floors are known.");
}

TEST(LevelZones, JumpHeightsMakeLinesUsable)
{
    struct Case {
        int16_t first, second;
        uint8_t flagA, flagB;
        uint8_t usableA, usableB;
    } cases[] = {
        {100, 50, 1, 0, 1, 0},  // d = -50 for the first line, +50 for the second
        {100, 50, 0, 1, 1, 0},  // the partner's flag is enough
        {100, 50, 0, 0, 0, 0},
        {90, 50, 1, 1, 0, 0},  // d = -40 exactly
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.first);
        fixtures::LevelZonesRecord zones = fixtures::DemoLevelZones();
        zones.jumpZones[0].jumpFlag = c.flagA;
        zones.jumpZones[1].jumpFlag = c.flagB;
        zones.jumpPairs[0].a.h1 = c.first;
        zones.jumpPairs[0].b.h1 = c.second;
        LoadedMission mission(fixtures::DemoLevel(), zones, NoMission());
        std::vector<KTJumpZone*> z = JumpZones(*mission.grid);
        EXPECT_EQ(z[0]->jumpLines.At(0)->usable, c.usableA);
        EXPECT_EQ(z[1]->jumpLines.At(0)->usable, c.usableB);
    }
}

TEST(LevelZones, FindJumpLineTakesTheCheapestFirstEligibleLine)
{
    fixtures::LevelZonesRecord zones = fixtures::DemoLevelZones();
    // A second pair from the same two zones: its midpoints lie as far from both ends as the
    // first pair's, mirrored.
    fixtures::JumpPairRecord second = zones.jumpPairs[0];
    second.a.x1 = 80, second.a.y1 = 400, second.a.x2 = 200, second.a.y2 = 400;
    second.b.x1 = 80, second.b.y1 = 400, second.b.x2 = 200, second.b.y2 = 400;
    zones.jumpPairs.push_back(second);
    LoadedMission mission(fixtures::DemoLevel(), zones, NoMission());
    KTJumpZone* upper = JumpZones(*mission.grid)[0];
    ASSERT_EQ(upper->jumpLines.Count(), 2u);

    leveltest::StandInActor player(1, leveltest::kPlayer);
    player.position = KTMapPosition(140, 420, 1, mission.Sector(4));
    const QFGeoPoint2D from(140, 420), to(140, 420);
    EXPECT_EQ(upper->FindJumpLine(&player, from, to, 0), upper->jumpLines.At(0));
    EXPECT_EQ(upper->FindJumpLine(&player, QFGeoPoint2D(140, 390), QFGeoPoint2D(140, 390), 0),
              upper->jumpLines.At(1));
    leveltest::StandInActor soldier(2, leveltest::kSoldier);
    soldier.position = player.position;
    EXPECT_EQ(upper->FindJumpLine(&soldier, from, to, 0), nullptr);
    player.position.sector = mission.Sector(2);  // standing elsewhere
    EXPECT_EQ(upper->FindJumpLine(&player, from, to, 0), nullptr);
}

CKTMask MaskWithOutline(std::initializer_list<QFGeoPoint2D> points)
{
    CKTMask mask;
    for (const QFGeoPoint2D& p : points) mask.outline1.Add(p);
    return mask;
}

TEST(LevelZones, MaskOutlineTest)
{
    CKTMask mask = MaskWithOutline({{0, 100}, {100, 50}, {200, 50}});
    struct Case {
        QFGeoPoint2D p;
        bool behind;
    } cases[] = {
        {{0, 99}, true},    // x of the first point: the first segment
        {{0, 100}, false},  // on the outline
        {{50, 74}, true},  {{50, 75}, false}, {{150, 49}, true}, {{-1, 0}, false},  // left of the first point
        {{201, 0}, false},                                                          // right of the last
    };
    for (const Case& c : cases) EXPECT_EQ(mask.HitTest(c.p), c.behind) << c.p.x << "," << c.p.y;
    // Fewer than two points: nothing is behind, and nothing past the outline is read.
    CKTMask one = MaskWithOutline({{0, 100}});
    EXPECT_FALSE(one.HitTest(QFGeoPoint2D(0, 0)));
    CKTMask none;
    EXPECT_FALSE(none.HitTest(QFGeoPoint2D(0, 0)));
    EXPECT_FALSE(none.HitTestOutline2(QFGeoPoint2D(0, 0)));
}

TEST(LevelZones, MaskBoundObstacleHidesByHeight)
{
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), NoMission());
    CKTMask* pillar = demo.grid->CompiledFloor(0)->masks.items[1];
    // The pillar's top is at 80 over its footprint (the triangle (300, 300), (320, 300),
    // (320, 320)); outline 2 runs along y = 300, so its footprint is not behind the outline.
    const float top = 80.0f;
    FlatTop(*demo.grid->SightObstaclesInFileOrder().At(1), top);
    EXPECT_FALSE(pillar->IsOpaqueAt(QFVector3(315, 305, top - 0.05f), false));
    EXPECT_TRUE(pillar->IsOpaqueAt(QFVector3(315, 305, top - 0.2f), false));
    EXPECT_FALSE(pillar->IsOpaqueAt(QFVector3(305, 315, 0.0f), false));       // off the footprint
    EXPECT_TRUE(pillar->IsOpaqueAt(QFVector3(310, 290, top + 5.0f), false));  // behind outline 2
    // The underside of an obstacle on the ground is the ground itself.
    EXPECT_FALSE(pillar->IsOpaqueAt(QFVector3(315, 305, 1.0f), true));
    EXPECT_TRUE(pillar->IsOpaqueAt(QFVector3(315, 305, -1.0f), true));
}

TEST(LevelZones, MaskWithoutItsObstaclesWarnsAndLeavesTheHiddenTest)
{
    fixtures::LevelZonesRecord zones = fixtures::DemoLevelZones();
    zones.masks[1].obstacles.clear();
    CollectWarnings warnings;
    LoadedMission demo(fixtures::DemoLevel(), zones, NoMission());
    EXPECT_TRUE(warnings.Saw("VERBOTEN : Obstacle-mask with no obstacle associated !"));
    CKTMask* pillar = demo.grid->CompiledFloor(0)->masks.items[1];
    EXPECT_EQ(pillar->kind & KTMaskFlags::Outline2, 0u);
}

TEST(LevelZones, MaskObstacleIndexBeyondTheLevelIsRefused)
{
    fixtures::LevelZonesRecord zones = fixtures::DemoLevelZones();
    zones.masks[1].obstacles = {9};
    CollectWarnings warnings;
    LoadedMission demo(fixtures::DemoLevel(), zones, NoMission());
    EXPECT_TRUE(warnings.Saw("obstacle 9 named by a mask"));
    EXPECT_EQ(demo.grid->CompiledFloor(0)->masks.count, 1u);
}

TEST(LevelZones, MaskByteMapPackets)
{
    std::vector<uint8_t> pixels;
    // 83 FF: a run of three groups, all 24 pixels covered.
    const std::vector<uint8_t> run = {0x02, 0x83, 0xFF};
    EXPECT_EQ(CKTMask::DecodeRow(run, 0, 4, pixels), 3u);
    for (size_t i = 0; i < 32; ++i) EXPECT_EQ(pixels[i], i < 24 ? 1 : 0) << i;
    // 01 80: one group whose leftmost pixel alone is covered.
    const std::vector<uint8_t> single = {0x02, 0x01, 0x80};
    CKTMask::DecodeRow(single, 0, 2, pixels);
    for (size_t i = 0; i < 16; ++i) EXPECT_EQ(pixels[i], i == 0 ? 1 : 0) << i;
    // A row is cut at the box's groups; an entry past the map's end stops at the end.
    CKTMask::DecodeRow(run, 0, 2, pixels);
    EXPECT_EQ(pixels.size(), 16u);
    const std::vector<uint8_t> cut = {0x05, 0x83};
    EXPECT_EQ(CKTMask::DecodeRow(cut, 0, 4, pixels), 2u);
    // The demo wall's map as stored: two rows.
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), NoMission());
    const CKTMask* wall = demo.grid->CompiledFloor(0)->masks.items[0];
    EXPECT_EQ(wall->ByteAt(1), 0x83);
    EXPECT_EQ(wall->ByteAt(5), 0x80);
    EXPECT_EQ(wall->ByteAt(6), 0);
    EXPECT_EQ(CKTMask::DecodeRow(wall->byteMap, CKTMask::DecodeRow(wall->byteMap, 0, 48, pixels), 48, pixels),
              6u);
    EXPECT_EQ(pixels[0], 1);
    EXPECT_EQ(pixels[1], 0);
}

fixtures::MissionRecord WithAI(std::vector<fixtures::AIChunkRecord> ai)
{
    fixtures::MissionRecord m;
    m.ai = std::move(ai);
    return m;
}

TEST(LevelAI, UnknownSubChunkIsSkippedAndTheLastSpotsWin)
{
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(),
                       WithAI({{"AMBU", fixtures::PlacesBody({{300, 200, 0, 0}})},
                               {"XXXX", std::string("\x01\x02\x03", 3)},
                               {"SEAR", fixtures::SearchBody({{{200, 200, 0, 0}, 3}})},
                               {"WPSP", fixtures::PlacesBody({{150, 150, 0, 0}, {160, 150, 0, 0}})},
                               {"WPSP", fixtures::PlacesBody({{650, 150, 2, 0}})}}));
    EXPECT_EQ(KTLevelAI::CoverPoints().size(), 1u);
    EXPECT_EQ(KTLevelAI::SeekPoints().size(), 1u);
    ASSERT_EQ(KTLevelAI::WaypointSpots().size(), 1u);
    EXPECT_EQ(KTLevelAI::WaypointSpots()[0]->x, 650.0f);
    EXPECT_EQ(KTLevelAI::WaypointSpots()[0]->sector, demo.Sector(2));
}

TEST(LevelAI, EveryLevelLoadEmptiesAllThreeLists)
{
    {
        LoadedMission first;
    }
    ASSERT_FALSE(KTLevelAI::WaypointSpots().empty());
    // A mission without WPSP must not keep the spots of the last level's grid.
    LoadedMission second(fixtures::DemoLevel(), fixtures::DemoLevelZones(),
                         WithAI({{"AMBU", fixtures::PlacesBody({{300, 200, 0, 0}})}}));
    EXPECT_TRUE(KTLevelAI::WaypointSpots().empty());
    EXPECT_TRUE(KTLevelAI::SeekPoints().empty());
    EXPECT_EQ(KTLevelAI::CoverPoints().size(), 1u);
}

TEST(LevelAI, SeekPointsMerge)
{
    struct Case {
        std::vector<fixtures::SearchRecord> points;
        std::vector<size_t> directionsPerPoint;
    } cases[] = {
        {{{{100, 100}, 1}, {{110, 103}, 2}}, {2}},  // 10 apart in x, 3 in y
        {{{{100, 100}, 1}, {{110, 100}, 2}, {{121, 100}, 3}}, {2, 1}},
        {{{{100, 100}, 4}, {{100, 100}, 4}}, {1}},                      // the same direction once
        {{{{100, 100}, 1}, {{115, 100}, 2}, {{108, 100}, 3}}, {1, 2}},  // joins the last made
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.points.size());
        KTLevelAI::ClearForLevel();
        for (const auto& p : c.points) {
            KTLevelAI::MergeSearchPoint(KTMapPosition(p.place.x, p.place.y), p.direction);
        }
        ASSERT_EQ(KTLevelAI::SeekPoints().size(), c.directionsPerPoint.size());
        for (size_t i = 0; i < c.directionsPerPoint.size(); ++i) {
            EXPECT_EQ(KTLevelAI::SeekPoints()[i]->directions.Count(), c.directionsPerPoint[i]);
        }
    }
    // 10.5 apart: two points.
    KTLevelAI::ClearForLevel();
    KTLevelAI::MergeSearchPoint(KTMapPosition(100, 100), 1);
    KTLevelAI::MergeSearchPoint(KTMapPosition(110.5f, 100), 2);
    EXPECT_EQ(KTLevelAI::SeekPoints().size(), 2u);
    KTLevelAI::ClearForLevel();
}

TEST(LevelAI, FreshnessAndDelay)
{
    struct Case {
        uint32_t ahead;
        uint8_t freshness;
    } cases[] = {{0, 100}, {1, 100}, {99, 100}, {100, 99}, {9900, 1}, {9999, 1}, {10000, 0}, {20000, 0}};
    const uint32_t now = 50000;
    for (const Case& c : cases) {
        KTSeekPoint point;
        point.timeStamp = now + c.ahead;
        EXPECT_EQ(point.GetFreshness(now), c.freshness) << c.ahead;
        EXPECT_EQ(point.freshness, c.freshness);
    }
    // The delay compares the stamp with the tick and the limit as unsigned values.
    const struct {
        uint32_t stamp, now;
        uint8_t units;
        uint32_t result;
    } delays[] = {
        {10, now, 255, now + 10000},                   // long past: from the tick, cut at the limit
        {now + 300, now, 2, now + 500},                // ahead: added to
        {0x80000000u, 0, 0, 10000},                    // far ahead: cut, not taken as past
        {0x10, 0xFFFFFF00u, 1, 0xFFFFFF00u + 10000u},  // below the tick: from the tick, the wrapped limit
    };
    for (const auto& d : delays) {
        SCOPED_TRACE(d.stamp);
        KTSeekPoint point;
        point.timeStamp = d.stamp;
        point.SetDelay(d.units, d.now);
        EXPECT_EQ(point.timeStamp, d.result);
    }
    // Across the wrap of the tick counter a stamp just ahead still counts as ahead.
    KTSeekPoint wrapped;
    wrapped.timeStamp = 50;
    EXPECT_EQ(wrapped.GetFreshness(0xFFFFFFF0u), 100 + (-66 * 100) / 10000);
}

TEST(LevelAI, SeekPointSavesAllItsData)
{
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), NoMission());
    KTSeekPoint point;
    point.x = 120.5f, point.y = 80.0f, point.layer = 1, point.sector = demo.Sector(4);
    point.timeStamp = 777, point.freshness = 42, point.flag = 3;
    point.AddDirection(5), point.AddDirection(9);
    testsupport::ScratchDir dir;
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "seek.sav", QFFile::ModeWrite), 0);
        ASSERT_TRUE(point.SerializeAllData(out));
    }
    KTSeekPoint copy;
    copy.AddDirection(1);  // emptied before the saved ones are read
    QFFile in;
    ASSERT_EQ(in.Open(dir / "seek.sav", QFFile::ModeRead), 0);
    ASSERT_TRUE(copy.SerializeAllData(in));
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_EQ(copy.x, 120.5f);
    EXPECT_EQ(copy.layer, 1);
    EXPECT_EQ(copy.sector, demo.Sector(4));
    EXPECT_EQ(copy.timeStamp, 777u);
    EXPECT_EQ(copy.freshness, 42);
    EXPECT_EQ(copy.flag, 3);
    ASSERT_EQ(copy.directions.Count(), 2u);
    EXPECT_EQ(copy.directions.At(1), 9u);
}

TEST(LevelAI, CoverPointRatesByWhatEyeAndGroundSee)
{
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), NoMission());
    KTFastFindGrid& grid = *demo.grid;
    // The pillar (300..320, 80 high) stands between the point and the threats.
    FlatTop(*grid.SightObstaclesInFileOrder().At(1), 80.0f);
    KTCoverPoint point;
    point.groundPoint = QFVector3(316, 280, 0);
    point.eyePoint = QFVector3(316, 280, 50);
    EXPECT_EQ(point.RateAgainst(QFVector3(316, 250, 0), grid), 1);    // nothing between
    EXPECT_EQ(point.RateAgainst(QFVector3(316, 340, 40), grid), 2);   // the pillar hides both
    EXPECT_EQ(point.RateAgainst(QFVector3(316, 340, 200), grid), 1);  // high over the pillar
}

TEST(LevelAI, PickPatternAddsOnlyMissingDirections)
{
    KTSeekPoint point;
    point.AddDirection(7);
    point.PickPattern(2);
    ASSERT_EQ(point.directions.Count(), 3u);
    EXPECT_EQ(point.directions.At(1), 2u);
    EXPECT_EQ(point.directions.At(2), 13u);
}

TEST(LevelWays, WayPointsSnapToTypeOneDoors)
{
    // The building's entrance has its end B at (736, 400) in room B; a way point 4 away in x
    // and 5 in y snaps to it only when the door is of type 1.
    for (uint8_t type : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(type));
        fixtures::ProtoLevelRecord level = fixtures::DemoLevel();
        level.buildings[1].doors[0].type = type;
        fixtures::MissionRecord mission = fixtures::DemoMission();
        mission.ways[0][1].place = {740, 395, 2, 0};
        LoadedMission demo(level, fixtures::DemoLevelZones(), mission);
        KTDoor* door = nullptr;
        for (KTDoor* d : GatesOf<KTDoor>(*demo.grid)) {
            if (d->endB.x == 736.0f && d->endB.y == 400.0f) door = d;
        }
        ASSERT_NE(door, nullptr);
        demo.ways->SnapWayPointsToDoors(*demo.grid);
        const KTWayPoint& near = *(*demo.ways->WayAt(0))[1];
        if (type == 1) {
            EXPECT_EQ(near.x, door->endA.x);
            EXPECT_EQ(near.y, door->endA.y);
            EXPECT_EQ(near.layer, door->endA.layer);
            EXPECT_EQ(near.sector, door->endA.sector);
        } else {
            EXPECT_EQ(near.x, 740.0f);
            EXPECT_EQ(near.sector, demo.Sector(2));
        }
        EXPECT_EQ((*demo.ways->WayAt(0))[0]->x, 600.0f);  // near no door
    }
}

TEST(LevelWays, LoadingWaysTwiceKeepsTheSecondSet)
{
    LoadedMission demo;
    KTHikingGuide::Way* first = demo.ways->WayAt(0);
    EXPECT_EQ(demo.ways->IndexOfWay(first), 0);
    fixtures::ChunkFileBuilder chunk;
    chunk.Begin("PWAY", 2).Bytes(fixtures::WaysBody({{{{10, 10, 0xFFFF, 0}, 0, ""}}, {}})).End();
    leveltest::RecordFile file(chunk.Str());
    demo.ways->LoadChunk(file.File());
    ASSERT_EQ(demo.ways->WayCount(), 2u);
    EXPECT_EQ(demo.ways->WayAt(0)->size(), 1u);
    EXPECT_EQ((*demo.ways->WayAt(0))[0]->sector, nullptr);
    EXPECT_EQ(demo.ways->WayAt(1)->size(), 0u);

    fixtures::ChunkFileBuilder empty;
    empty.Begin("PWAY", 2).U16(0).End();
    leveltest::RecordFile emptyFile(empty.Str());
    demo.ways->LoadChunk(emptyFile.File());
    EXPECT_EQ(demo.ways->WayCount(), 0u);
    EXPECT_EQ(demo.ways->IndexOfWay(first), -1);
}

TEST(LevelWays, BareWayStreamChecksItsVersion)
{
    FatalThrows fatal;
    KTFastFindGrid grid;
    KTHikingGuide guide;
    for (uint32_t version : {1u, 2u}) {
        fixtures::ByteWriter bytes;
        bytes.U32(version).Bytes(fixtures::WaysBody({{{{10, 10, 0xFFFF, 0}, 0, "ab"}}}));
        leveltest::RecordFile file(bytes.Str());
        if (version == 1) {
            EXPECT_EQ(guide.LoadWays(file.File()), 4u + 2u + 2u + 13u);
            EXPECT_EQ(guide.WayCount(), 1u);
        } else {
            ExpectFatal([&] { guide.LoadWays(file.File()); },
                        "Version Check Failed on %s (file version %u, expected version %u).");
        }
    }
}

// The way point's class counts its "Initialize" calls in member 0; the demo's way out binds a
// class of its own.
const char* const kGuardScript =
    "class Exit\n"
    "class Guard\n"
    "member int Started 0\n"
    "function Initialize\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " addi H0, H0, S0\n"
    " return\n";

int32_t Started(KTScriptable& s)
{
    int32_t v;
    std::memcpy(&v, s.Machine()->Members().At(0), 4);
    return v;
}

TEST(LevelWays, ScriptedWayPointsBindAndSave)
{
    FatalThrows fatal;
    testsupport::ScratchDir dir;
    QFSimpleVirtualMachine::Shutdown();
    std::string error;
    ASSERT_TRUE(scriptasm::AssembleToFile(kGuardScript, dir / "ways.scb", error)) << error;
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(dir / "ways"));
    KTScriptable::SetScriptsOn(true);
    {
        LoadedMission demo;
        KTWayPoint& guard = *(*demo.ways->WayAt(0))[2];
        ASSERT_TRUE(guard.IsBound());
        EXPECT_EQ(Started(guard), 1);
        EXPECT_FALSE((*demo.ways->WayAt(0))[0]->IsBound());  // command data
        {
            QFFile out;
            ASSERT_EQ(out.Open(dir / "ways.sav", QFFile::ModeWrite), 0);
            out.SetVersion(18);
            EXPECT_TRUE(demo.ways->Serialize(out));
        }
        guard.Call("Initialize");
        EXPECT_EQ(Started(guard), 2);
        QFFile in;
        ASSERT_EQ(in.Open(dir / "ways.sav", QFFile::ModeRead), 0);
        in.SetVersion(18);
        EXPECT_TRUE(demo.ways->Serialize(in));
        EXPECT_EQ(Started(guard), 1);
        EXPECT_EQ(in.Position(), in.Size());
    }
    fixtures::MissionRecord unknown = fixtures::DemoMission();
    unknown.ways[0][2].data = std::string("Nobody\0", 7);
    ExpectFatal([&] { LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), unknown); },
                "Structural error in KTD, a Waypoint has got a script reference that does not exist !");
    KTScriptable::SetScriptsOn(false);
    QFSimpleVirtualMachine::Shutdown();
    // With scripts off the name is kept and nothing is bound.
    LoadedMission off;
    EXPECT_EQ((*off.ways->WayAt(0))[2]->scriptName, "Guard");
    EXPECT_FALSE((*off.ways->WayAt(0))[2]->IsBound());
}

TEST(LevelQueries, LightTakesTheBrightestZone)
{
    fixtures::ProtoLevelRecord level = fixtures::DemoLevel();
    fixtures::LightRecord second = level.lights[0];
    for (auto& p : second.outline) p.first += 44;
    second.x += 44;
    level.lights.push_back(second);
    LoadedMission demo(level, fixtures::DemoLevelZones(), NoMission());
    const float saved = KTLightZone::ambientLight;
    KTLightZone::ambientLight = 0.2f;
    // Centres (256, 256) and (300, 256), radius 100, strength 0.5 each.
    EXPECT_FLOAT_EQ(demo.grid->GetLightAtMapPoint(QFGeoPoint2D(280, 256), 1), 0.8f * 0.5f + 0.2f);
    EXPECT_FLOAT_EQ(demo.grid->GetLightAtMapPoint(QFGeoPoint2D(180, 256), 1), 0.24f * 0.5f + 0.2f);
    EXPECT_FLOAT_EQ(demo.grid->GetLightAtMapPoint(QFGeoPoint2D(700, 600), 1), 0.2f);
    EXPECT_FLOAT_EQ(demo.grid->GetLightAtMapPoint(QFGeoPoint2D(280, 256), 0), 0.2f);  // lights floor 1 only
    EXPECT_EQ(demo.grid->IndexOfLightZone(demo.grid->LightZones().At(1)), 1);
    EXPECT_EQ(demo.grid->IndexOfLightZone(demo.Sector(0)), -1);
    KTLightZone::ambientLight = saved;
}

TEST(LevelQueries, MaterialUnderAPoint)
{
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), NoMission());
    KTFastFindGrid& grid = *demo.grid;
    grid.defaultGroundMaterial = 6;
    KTMaterialZone* zone = nullptr;
    EXPECT_EQ(grid.GetMaterialAt(zone, nullptr, QFGeoPoint2D(650, 150)), 3);
    ASSERT_NE(zone, nullptr);
    EXPECT_EQ(zone, demo.level->materialZones.At(0));
    EXPECT_EQ(grid.GetMaterialAt(zone, nullptr, QFGeoPoint2D(300, 300)), 6);
    EXPECT_EQ(zone, nullptr);
    EXPECT_EQ(grid.GetMaterialAt(zone, nullptr, QFGeoPoint2D(-5, 300)), 6);  // off the grid
    EXPECT_EQ(zone, nullptr);
    // On the platform: its own zone, else its own material.
    KTSightObstacle* platform = grid.SightObstaclesInFileOrder().At(0);
    ASSERT_EQ(platform->materialZones.Count(), 1u);
    EXPECT_EQ(grid.GetMaterialAt(zone, platform, QFGeoPoint2D(650, 275)),
              demo.level->materialZones.At(1)->material);
    EXPECT_EQ(zone, demo.level->materialZones.At(1));
    EXPECT_EQ(grid.GetMaterialAt(zone, platform, QFGeoPoint2D(850, 350)),
              static_cast<int32_t>(platform->groundMaterial));
    EXPECT_EQ(zone, nullptr);
}

TEST(LevelQueries, LevelEdgeExit)
{
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), NoMission());
    const QFGeoBoundingBox2D& level = demo.grid->Bounds();
    struct Case {
        uint32_t direction;
        QFGeoPoint2D edge;
    } cases[] = {
        {0, {300, level.max.y}},  // direction 0 points to -y: the ray runs to the max-y edge
        {8, {300, level.min.y}},
        {4, {level.min.x, 200}},
        {12, {level.max.x, 200}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.direction);
        QFGeoPoint2D edge(-1, -1), outside;
        demo.grid->FindLevelEdgeExit(edge, outside, QFGeoPoint2D(300, 200), c.direction);
        EXPECT_NEAR(edge.x, c.edge.x, 1e-3);
        EXPECT_NEAR(edge.y, c.edge.y, 1e-3);
        const QFGeoBoundingBox2D box(outside.x - 50, outside.y - 70, outside.x + 50, outside.y + 20);
        EXPECT_FALSE(box.Intersects(level));
        EXPECT_NE(outside, edge);
    }
}

TEST(LevelQueries, PointOnFloorFollowsTheProjectionArea)
{
    LoadedMission demo(fixtures::DemoLevel(), fixtures::DemoLevelZones(), NoMission());
    KTFastFindGrid& grid = *demo.grid;
    // The platform in room B stands 20 high.
    FlatTop(*grid.SightObstaclesInFileOrder().At(0), 20.0f);
    const QFVector3 on = grid.GetPointOnFloor(KTMapPosition(850, 350, 0, demo.Sector(2)));
    EXPECT_NEAR(on.z, 20.0f, 1e-3);
    EXPECT_NEAR(on.y, 350.0f + on.z, 1e-3);
    const QFVector3 off = grid.GetPointOnFloor(KTMapPosition(600, 350, 0, demo.Sector(2)));
    EXPECT_EQ(off.z, 0.0f);
    const QFVector3 none = grid.GetPointOnFloor(KTMapPosition(850, 350, 0, nullptr));
    EXPECT_EQ(none.z, 0.0f);
    QFVector3 projected;
    grid.ProjectOnFloor(projected, QFGeoPoint2D(600, 350), 3);
    EXPECT_EQ(projected.z, 0.0f);
}

}  // namespace
