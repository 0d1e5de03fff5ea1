/*
 * Checks how map points, positions and references to grid objects survive binary records.
 * SmallLevel fills a grid with sectors and lines of known ids; the tests then feed hand-written
 * bytes through RecordFile, or write a file with QFFile and read it back, and compare the pointers
 * that come out. The reference calls work both ways, by the mode of the file they are given.
 * Failures differ by kind: an unknown sector or line is fatal outside a savegame and fails the
 * load inside one, while a bad gate, projection area, sight obstacle or patch index gives a
 * warning and false.
 */
#include <gtest/gtest.h>

#include "LevelTestSetup.h"
#include "game/app/KTArchive.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTSectorZone.h"
#include "game/level/KTSightObstacle.h"
#include "tools/LevelRecordBuilder.h"

using leveltest::RecordFile;
using testsupport::CollectWarnings;
using testsupport::ExpectFatal;
using testsupport::FatalReport;
using testsupport::FatalThrows;

namespace {

// A grid with three sectors (ids 0 to 2) and two lines in its tables.
struct SmallLevel {
    // Ids come from the KTLevelCounters, so the reset must come before the first sector and line
    // is made. Only then do sectors[i] and lines[i] carry id i, which the byte strings in the
    // tests rely on.
    SmallLevel()
    {
        KTLevelCounters::ResetForMission();
        grid = std::make_unique<KTFastFindGrid>();
        grid->SetSize(10, 8);
        grid->SetFloorCount(1);
        for (int i = 0; i < 3; ++i) {
            auto* s = new KTSectorZone;
            s->AddPoint(QFGeoPoint2D(0, 0));
            grid->RegisterSector(s, 0, true);
            sectors.push_back(s);
        }
        for (int i = 0; i < 2; ++i) {
            auto* l = new KTGridLine;
            l->Set(QFGeoPoint2D(0, 0), QFGeoPoint2D(10, 10), nullptr);
            grid->RegisterLine(l, 0, true);
            lines.push_back(l);
        }
    }
    std::unique_ptr<KTFastFindGrid> grid;
    std::vector<KTSector*> sectors;
    std::vector<KTGridLine*> lines;
};

}  // namespace

TEST(MapPoint, LoadsSignedCoordinatesAndRefusesAShortRecord)
{
    // The length 6 is given because the text holds zero bytes; without it the string would end at
    // the first one. FF FF 10 00 reads low byte first as -1 and 16, and the 05 00 left over is
    // only half of a second record.
    RecordFile in(
        std::string("\xFF\xFF\x10\x00"
                    "\x05\x00",
                    6));
    KTMapPoint point;
    EXPECT_EQ(point.kind, 0u);
    EXPECT_EQ(point.active, 1);
    ASSERT_TRUE(point.Load(in.File()));
    EXPECT_EQ(point.x, -1.0f);
    EXPECT_EQ(point.y, 16.0f);

    CollectWarnings warnings;
    // Two bytes remain, enough for x but not for y. The point must keep both old values, so the 5
    // may not reach x on its own.
    EXPECT_FALSE(point.Load(in.File()));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is read error"));
    EXPECT_EQ(point.x, -1.0f);
    EXPECT_EQ(point.y, 16.0f);
}

TEST(MapPointRef, ReadsSectorIndexAndLayerAndStopsOnAnUnknownSector)
{
    SmallLevel level;
    KTMapPointRef ref;
    EXPECT_EQ(ref.kind, 64u);
    // Set to a nonzero value so that the 0 expected after Load proves that loading resets it.
    ref.script.flag = 7;
    // Each record holds x, y, sector index and layer. Index 2 is the last of the three sectors,
    // 0xFFFF stands for none, and 3 is the first index past the table.
    RecordFile in(fixtures::LevelRecordBuilder()
                      .MapPointRef(-5, 300, 2, 1)
                      .MapPointRef(4, 4, 0xFFFF, 0)
                      .MapPointRef(4, 4, 3, 0)
                      .Str());
    // Load is handed only the file, yet it resolves the index to a sector of the level, so the
    // SmallLevel has to exist before this call.
    ASSERT_TRUE(ref.Load(in.File()));
    EXPECT_EQ(ref.x, -5.0f);
    EXPECT_EQ(ref.y, 300.0f);
    EXPECT_EQ(ref.sector, level.sectors[2]);
    EXPECT_EQ(ref.layer, 1);
    EXPECT_EQ(ref.script.flag, 0);

    ASSERT_TRUE(ref.Load(in.File()));
    EXPECT_EQ(ref.sector, nullptr);

    // An index beyond the sector table is fatal.
    ExpectFatal([&] { ref.Load(in.File()); }, "VERBOTEN : Serializing unknown sector.");
}

TEST(MapPosition, RoundTripsWithAndWithoutSector)
{
    SmallLevel level;
    testsupport::ScratchDir dir;
    const std::string path = dir / "positions.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        KTMapPosition with(12.5f, -3.0f, 2, level.sectors[1]);
        KTMapPosition without(1.0f, 2.0f, 0, nullptr);
        ASSERT_TRUE(with.Serialize(out));
        ASSERT_TRUE(without.Serialize(out));
    }
    const std::string bytes = testsupport::ReadFile(path);
    // A position takes 14 bytes: two 4-byte floats, a 2-byte layer and a 4-byte sector id. The
    // second record starts at 14, so its layer is at 14 + 8 = 22; a null sector is stored as FF FF
    // FF FF.
    ASSERT_EQ(bytes.size(), 28u);
    EXPECT_EQ(bytes.substr(8, 6), std::string("\x02\x00\x01\x00\x00\x00", 6));
    EXPECT_EQ(bytes.substr(22, 6), std::string("\x00\x00\xFF\xFF\xFF\xFF", 6));

    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    // b starts with a sector so that reading the null one shows the old pointer is cleared, not
    // left alone.
    KTMapPosition a, b(0, 0, 0, level.sectors[0]);
    ASSERT_TRUE(a.Serialize(in));
    ASSERT_TRUE(b.Serialize(in));
    EXPECT_EQ(a.x, 12.5f);
    EXPECT_EQ(a.y, -3.0f);
    EXPECT_EQ(a.layer, 2);
    EXPECT_EQ(a.sector, level.sectors[1]);
    EXPECT_EQ(b.sector, nullptr);

    CollectWarnings warnings;
    // Both records are used up, so a third read finds no bytes and must fail with a warning.
    EXPECT_FALSE(a.Serialize(in));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST(GridReferences, UnknownSectorsAndLinesAreFatalOnWritingAndReadingOutsideASaveGame)
{
    SmallLevel level;
    testsupport::ScratchDir dir;
    FatalThrows fatal;
    // The counters are moved only after SmallLevel is built, because its constructor resets them.
    // The stray line takes id 5, while the table of lines ends at 1.
    KTLevelCounters::sectorId = 9;
    KTSectorZone stray;  // id 9, beyond the table of 3
    KTLevelCounters::lineId = 5;
    KTGridLine strayLine;
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "w.bin", QFFile::ModeWrite), 0);
        KTSector* s = &stray;
        EXPECT_THROW(level.grid->SerializeSectorRef(out, s), FatalReport);
        KTGridLine* l = &strayLine;
        EXPECT_THROW(level.grid->SerializeLineRef(out, l), FatalReport);
    }
    struct Case {
        std::string bytes;
        bool line;
    };
    const Case cases[] = {
        {std::string("\x03\x00\x00\x00", 4), false},
        {std::string("\xFE\xFF\xFF\xFF", 4), false},  // below -1
        {std::string("\x02\x00\x00\x00", 4), true},
    };
    for (const Case& c : cases) {
        RecordFile in(c.bytes);
        KTSector* s = level.sectors[0];
        KTGridLine* l = level.lines[0];
        // This read must come before the guard below is made, since the same bytes are fatal only
        // while no guard exists. It also uses up its file, which is why the second read gets a
        // fresh one.
        ExpectFatal(
            [&] {
                if (c.line)
                    level.grid->SerializeLineRef(in.File(), l);
                else
                    level.grid->SerializeSectorRef(in.File(), s);
            },
            "VERBOTEN : Serializing unknown sector.");
        // Inside a savegame's read the same index fails the load instead, with the same text,
        // and the reference is left as it was.
        RecordFile again(c.bytes);
        CollectWarnings warnings;
        // The guard's lifetime marks the savegame read. It ends with the loop body, so the next
        // case starts outside a savegame again.
        KTSignatureGuard guard;
        const bool read = c.line ? level.grid->SerializeLineRef(again.File(), l)
                                 : level.grid->SerializeSectorRef(again.File(), s);
        EXPECT_FALSE(read);
        EXPECT_TRUE(guard.Failed());
        EXPECT_TRUE(warnings.Saw("VERBOTEN : Serializing unknown sector."));
        EXPECT_EQ(s, level.sectors[0]);
        EXPECT_EQ(l, level.lines[0]);
    }
    {
        // A sector index of level data: fatal too, but not while a savegame is read.
        RecordFile in(std::string("\x07\x00", 2));
        // This index is two bytes wide, unlike the 4-byte references above, and 7 lies past the
        // three sectors.
        KTSector* s = level.sectors[0];
        ExpectFatal([&] { level.grid->SerializeSectorIndex(in.File(), s); },
                    "VERBOTEN : Serializing unknown sector.");
        RecordFile again(std::string("\x07\x00", 2));
        CollectWarnings warnings;
        KTSignatureGuard guard;
        EXPECT_FALSE(level.grid->SerializeSectorIndex(again.File(), s));
        EXPECT_TRUE(guard.Failed());
        EXPECT_EQ(s, level.sectors[0]);
    }
    // Known ones come back by id.
    RecordFile in(std::string("\x01\x00\x00\x00\x01\x00\x00\x00", 8));
    KTSector* s = nullptr;
    KTGridLine* l = nullptr;
    ASSERT_TRUE(level.grid->SerializeSectorRef(in.File(), s));
    ASSERT_TRUE(level.grid->SerializeLineRef(in.File(), l));
    EXPECT_EQ(s, level.sectors[1]);
    EXPECT_EQ(l, level.lines[1]);
}

TEST(GridReferences, GatesProjectionAreasAndSightObstaclesAreCheckedAgainstTheirTables)
{
    SmallLevel level;
    auto* gate = new KTGateBase;
    level.grid->Gates().Add(gate);
    // A gate missing from the table is no error on writing: it is stored as -1 and read back as
    // null.
    KTGateBase notInTable;
    // Restarted so that the two obstacles made next get serials 0 and 1, matching their places in
    // the projection areas.
    KTLevelCounters::sightObstacleSerial = 0;
    auto* defaultObstacle = new KTSightObstacle;  // serial 0, projection area entry 0
    auto* obstacle = new KTSightObstacle;         // serial 1: floor 0's list entry 0
    level.grid->ProjectionAreas().Add(defaultObstacle);
    level.grid->ProjectionAreas().Add(obstacle);
    level.grid->RegisterSightObstacle(obstacle, 3, true);

    testsupport::ScratchDir dir;
    const std::string path = dir / "refs.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        KTGateBase* g = gate;
        KTGateBase* stray = &notInTable;
        KTSightObstacle* area = obstacle;
        KTSightObstacle* sight = obstacle;
        ASSERT_TRUE(level.grid->SerializeDoorRef(out, g));
        ASSERT_TRUE(level.grid->SerializeDoorRef(out, stray));
        ASSERT_TRUE(level.grid->SerializeProjectionAreaRef(out, area));
        ASSERT_TRUE(level.grid->SerializeSightObstacleRef(out, sight));
    }
    // The two gates take four bytes each, the other two references two bytes each. The same
    // obstacle is written as 1 among the projection areas but as 0 in the floor's sight list.
    EXPECT_EQ(testsupport::ReadFile(path),
              std::string("\x00\x00\x00\x00\xFF\xFF\xFF\xFF\x01\x00\x00\x00", 12));
    {
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        KTGateBase* g = nullptr;
        KTGateBase* stray = gate;
        KTSightObstacle* area = nullptr;
        KTSightObstacle* sight = nullptr;
        ASSERT_TRUE(level.grid->SerializeDoorRef(in, g));
        ASSERT_TRUE(level.grid->SerializeDoorRef(in, stray));
        ASSERT_TRUE(level.grid->SerializeProjectionAreaRef(in, area));
        ASSERT_TRUE(level.grid->SerializeSightObstacleRef(in, sight));
        EXPECT_EQ(g, gate);
        EXPECT_EQ(stray, nullptr);
        EXPECT_EQ(area, obstacle);
        EXPECT_EQ(sight, obstacle);
    }
    level.grid->CompileCellTables();

    // Indexes beyond their tables are refused: reported, false, the reference untouched.
    struct Case {
        // Also goes into the expected warning text, so it has to match the grid's own wording.
        const char* name;
        std::string bytes;
        int which;
    };
    // The level holds one gate, two projection areas, one sight obstacle and no patch, so 1, 2, 1
    // and 0 are each the first index past their table. F0 FF FF FF is -16, which is refused
    // although -1 means none.
    const Case cases[] = {
        {"gate", std::string("\x01\x00\x00\x00", 4), 0},    {"gate", std::string("\xF0\xFF\xFF\xFF", 4), 0},
        {"projection area", std::string("\x02\x00", 2), 1}, {"sight obstacle", std::string("\x01\x00", 2), 2},
        {"patch", std::string("\x00\x00", 2), 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile in(c.bytes);
        CollectWarnings warnings;
        KTGateBase* g = gate;
        KTSightObstacle* o = obstacle;
        KTPatch* p = nullptr;
        bool ok = true;
        switch (c.which) {
            case 0:
                ok = level.grid->SerializeDoorRef(in.File(), g);
                break;
            case 1:
                ok = level.grid->SerializeProjectionAreaRef(in.File(), o);
                break;
            case 2:
                ok = level.grid->SerializeSightObstacleRef(in.File(), o);
                break;
            default:
                ok = level.grid->SerializePatchRef(in.File(), p);
                break;
        }
        EXPECT_FALSE(ok);
        EXPECT_TRUE(warnings.Saw(std::string("unknown ") + c.name + " index"));
        EXPECT_EQ(g, gate);
        EXPECT_EQ(o, obstacle);
    }
    // 0xFFFF is none for the 16-bit references.
    RecordFile none(std::string("\xFF\xFF\xFF\xFF", 4));
    // Both start at a real obstacle so that the null proves a write; the four bytes serve the two
    // reads in turn.
    KTSightObstacle* a = obstacle;
    KTSightObstacle* b = obstacle;
    ASSERT_TRUE(level.grid->SerializeProjectionAreaRef(none.File(), a));
    ASSERT_TRUE(level.grid->SerializeSightObstacleRef(none.File(), b));
    EXPECT_EQ(a, nullptr);
    EXPECT_EQ(b, nullptr);
}
