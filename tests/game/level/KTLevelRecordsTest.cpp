// The records the level keeps for the navigation code: the pathfinder's graph and the sight
// obstacles, read back from the builder's bytes.
#include <gtest/gtest.h>

#include "LevelTestSetup.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTPathGraphRecord.h"
#include "game/level/KTSightObstacle.h"
#include "game/level/KTSightObstacleRecord.h"
#include "tools/ByteWriter.h"
#include "tools/ProtoLevelFiles.h"

using leveltest::RecordFile;

namespace {

TEST(PathGraphRecord, ReadsWhatTheBuilderWrites)
{
    const KTPathGraphRecord written = fixtures::DemoLevel().graph;
    RecordFile file(fixtures::GraphBody(written));
    KTPathGraphRecord read;
    ASSERT_TRUE(read.Read(file.File()));
    EXPECT_EQ(file.File().Position(), file.File().Size());
    ASSERT_EQ(read.layers.size(), 2u);
    const auto& corner = read.layers[0].areas[0].groups[0].corners[1];
    const auto& wrote = written.layers[0].areas[0].groups[0].corners[1];
    EXPECT_EQ(corner.x, 192);
    EXPECT_EQ(corner.y, 128);
    EXPECT_EQ(corner.freeQuadrants, wrote.freeQuadrants);
    EXPECT_EQ(corner.edges, wrote.edges);
    ASSERT_EQ(read.edges.size(), written.edges.size());
    for (size_t i = 0; i < read.edges.size(); ++i) {
        EXPECT_EQ(read.edges[i].cost, written.edges[i].cost);
        EXPECT_EQ(read.edges[i].passages, written.edges[i].passages);
        EXPECT_EQ(read.Find(read.edges[i].target) - &read.layers[0].areas[0].groups[0].corners[0],
                  written.Find(written.edges[i].target) - &written.layers[0].areas[0].groups[0].corners[0]);
    }
    ASSERT_EQ(read.passages.size(), written.passages.size());
    for (size_t i = 1; i < read.passages.size(); ++i) {
        EXPECT_EQ(read.passages[i].targetQuadrants, written.passages[i].targetQuadrants);
        EXPECT_EQ(read.passages[i].ownerQuadrants, written.passages[i].ownerQuadrants);
        EXPECT_EQ(read.passages[i].targetQuadrantList, written.passages[i].targetQuadrantList);
    }
    // A passage of kind 0xFF carries nothing more.
    EXPECT_EQ(read.passages[0].kind, KTPathGraphRecord::NoPassage);
    EXPECT_TRUE(read.passages[0].ownerQuadrants.empty());
}

TEST(PathGraphRecord, CountsLargerThanTheFileAreRefused)
{
    testsupport::CollectWarnings warnings;
    fixtures::ByteWriter bytes;
    bytes.U16(0).U16(1).U16(0xFFFF);  // no size class, one layer of 65535 areas, then nothing
    RecordFile file(bytes.Str());
    KTPathGraphRecord read;
    EXPECT_FALSE(read.Read(file.File()));
    EXPECT_TRUE(warnings.Saw("do not fit"));
}

KTSightObstacleRecord Square(float base)
{
    KTSightObstacleRecord r;
    r.corners = {{0, 0, base, 10}, {10, 0, base, 10}, {10, 10, base, 10}};
    return r;
}

TEST(SightObstacleRecord, FieldsAndFlags)
{
    struct Case {
        float base;
        float readBase;
    } bases[] = {{0.05f, 0.0f}, {0.1f, 0.1f}, {-3.0f, 0.0f}, {2.0f, 2.0f}};
    for (const Case& c : bases) {
        SCOPED_TRACE(c.base);
        RecordFile file(fixtures::SightObstacleRecordBytes(Square(c.base)));
        KTSightObstacleRecord read;
        ASSERT_TRUE(read.Read(file.File()));
        EXPECT_FLOAT_EQ(read.corners[0].base, c.readBase);
    }
    // Without the area byte the pair is not there: four bytes shorter, no floor, no sector.
    KTSightObstacleRecord area = Square(0), plain = Square(0);
    area.areaByte = 1, area.sectorId = 3, area.layer = 1;
    EXPECT_EQ(fixtures::SightObstacleRecordBytes(area).size(), plain.Size() + 4);
    EXPECT_EQ(fixtures::SightObstacleRecordBytes(plain).size(), plain.Size());
    EXPECT_EQ(plain.layer, -1);

    struct FlagCase {
        uint8_t a, b, c, d;
        uint32_t before, after;
    } flags[] = {
        {0, 0, 1, 0, 0x3, 0x0},  // byte C ignored while byte B is 0
        {0, 1, 1, 0, 0x3, 0x9},   {1, 1, 0, 0, 0xB, 0x3},
        {1, 0, 0, 0, 0x23, 0x22},  // byte D never clears the shadow bit
        {0, 0, 0, 1, 0x0, 0x20},
    };
    for (const FlagCase& f : flags) {
        KTSightObstacleRecord r = Square(0);
        r.byteA = f.a, r.byteB = f.b, r.byteC = f.c, r.byteD = f.d;
        EXPECT_EQ(r.Flags(f.before), f.after);
    }
    // The screen box: the record's x range, the extent of y - top.
    KTSightObstacleRecord box = Square(0);
    box.box[0] = -5, box.box[3] = 15;
    float x0, y0, x1, y1;
    box.ScreenBox(x0, y0, x1, y1);
    EXPECT_EQ(x0, -5.0f);
    EXPECT_EQ(x1, 15.0f);
    EXPECT_EQ(y0, -10.0f);
    EXPECT_EQ(y1, 0.0f);
}

}  // namespace
