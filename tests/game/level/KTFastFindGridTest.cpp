/*
 * Exercises the level's fast-find grid from registration to lookup, using small hand-placed levels
 * whose cells are 64 units wide. The usual order is to create a LevelGridBuilder, hand objects to
 * it or to KTFastFindGrid::GetInstance(), call Compile() and only then query, because registration
 * is refused once the tables are compiled. Ids come from KTLevelCounters, shared state that some
 * tests set by hand. Gather and collect calls append to the caller's list, so several tests reuse
 * one list to show what a second call adds or leaves alone.
 */
#include <gtest/gtest.h>

#include "GridTestSetup.h"
#include "LevelTestSetup.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorZone.h"
#include "tools/LevelGridBuilder.h"

using fixtures::LevelGridBuilder;
using leveltest::StandInMobile;
using leveltest::StandInWorld;
using testsupport::CollectWarnings;
using testsupport::ExpectFatal;
using testsupport::FatalReport;
using testsupport::FatalThrows;

namespace {

// Gives the corners in order round the rectangle, so consecutive points form its sides. Swapping
// two of them would make the outline cross itself.
std::vector<QFGeoPoint2D> Square(float x0, float y0, float x1, float y1)
{
    return {QFGeoPoint2D(x0, y0), QFGeoPoint2D(x1, y0), QFGeoPoint2D(x1, y1), QFGeoPoint2D(x0, y1)};
}

}  // namespace

TEST(GridSectorsAt, EdgesCountAndNothingOffTheCells)
{
    LevelGridBuilder b(10, 8, 1);  // 640 wide, cells down to y = 12 x 64 = 768
    KTSectorZone* room = b.Zone(0, Square(0, 0, 640, 768));
    KTSectorZone* inner = b.Zone(0, Square(100, 100, 200, 200));
    auto grid = b.Compile();
    struct Case {
        int16_t floor;
        float x, y;
        std::vector<KTSector*> expected;
    };
    // The inner zone's outline counts as inside: x = 200 finds it, 200.5 does not. The cell area
    // is half open: 639.5 is in the last column, while 640 gives column 10 of 0 to 9 and finds
    // nothing. Expected lists are compared in order, room before inner, as they were created.
    const Case cases[] = {
        {0, 150, 150, {room, inner}},
        {0, 200, 150, {room, inner}},  // on the inner zone's edge
        {0, 100, 100, {room, inner}},  // on its corner
        {0, 200.5f, 150, {room}},
        {0, 639.5f, 10, {room}},
        {0, 640, 10, {}},  // x = columns x 64
        {0, -0.5f, 10, {}},
        {0, 10, 767.5f, {room}},
        {0, 10, 768, {}},
        {-1, 150, 150, {}},
        {1, 150, 150, {}},
        {2, 150, 150, {}},  // no such floor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.floor << ": " << c.x << "," << c.y);
        KTGridList<KTSector> found;
        // A mask of 0 requires no bits, so only position and floor decide here.
        grid->CollectSectorsAt(found, c.floor, QFGeoPoint2D(c.x, c.y), 0);
        EXPECT_EQ(std::vector<KTSector*>(found.begin(), found.end()), c.expected);
    }
    // Box ranges are clamped into the cells, and a cell index off the table yields nothing.
    KTGridList<KTSector> inRect;
    // Both zones span several cells that this box covers, yet each is expected once.
    grid->CollectInRect(inRect, 0, QFGeoBoundingBox2D(-500, -500, 5000, 5000), 0);
    EXPECT_EQ(std::vector<KTSector*>(inRect.begin(), inRect.end()), (std::vector<KTSector*>{room, inner}));
    // Two floors of 10 columns by 12 rows make 240 cells, numbered 0 to 239, so 240 is the first
    // index past the table.
    grid->CollectInCell(inRect, 2u * 10u * 12u, 0);
    grid->CollectInRect(inRect, 7, QFGeoBoundingBox2D(0, 0, 10, 10), 0);
    // The two calls above were given the list that already held room and inner. A count still at 2
    // shows that they neither added to it nor cleared it.
    EXPECT_EQ(inRect.Count(), 2u);

    // The mask takes only sectors holding every bit; an inactive sector is skipped.
    KTGridList<KTSector> found;
    // The query with 0x42 further down finds room, so room holds both of those bits. Adding 0x100,
    // which neither zone holds, is enough to drop them.
    grid->CollectSectorsAt(found, 0, QFGeoPoint2D(150, 150), 0x42 | 0x100);
    EXPECT_TRUE(found.IsEmpty());
    // The flag is changed after Compile() and still takes effect, so it is read at query time and
    // not baked into the tables.
    inner->active = 0;
    grid->CollectSectorsAt(found, 0, QFGeoPoint2D(150, 150), 0x42);
    EXPECT_EQ(std::vector<KTSector*>(found.begin(), found.end()), std::vector<KTSector*>{room});
}

TEST(GridRegistration, ClampsIntoTheLastCellsAndKeepsTablesById)
{
    // Turns a fatal report into a FatalReport exception, which the EXPECT_THROW at the end of this
    // test relies on.
    FatalThrows fatal;
    LevelGridBuilder b(10, 8, 2);
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    struct Placed {
        float x, y;
        uint32_t row, column;
    };
    // Cells come from dividing by 64 and clamping to rows 0 to 11 and columns 0 to 9. 640 / 64 =
    // 10 becomes column 9; 800 / 64 = 12.5 becomes row 11; -5 becomes 0; 63.9 stays in column 0,
    // while y = 64 already belongs to row 1. No two points share a cell, so each cell checked
    // later must hold exactly one.
    const Placed placed[] = {{640, 50, 0, 9}, {700, 800, 11, 9}, {-5, -5, 0, 0}, {63.9f, 64, 1, 0}};
    std::vector<KTMapPoint*> points;
    for (const Placed& p : placed) {
        auto* point = new KTMapPoint;
        point->x = p.x;
        point->y = p.y;
        grid->RegisterPoint(point, 1, true);
        // Kept in the order of placed, so that index i means the same entry in both when the cells
        // are checked.
        points.push_back(point);
    }
    // An empty outline: in the table, in no cell and no floor list.
    KTLevelCounters::sectorId = 5;
    // The zone gets its id from the counter, here 5, and that id is its index in the sector table.
    auto* empty = new KTSectorZone;
    grid->RegisterSector(empty, 0, true);
    // The same id twice: the second replaces the first in the table.
    KTLevelCounters::sectorId = 2;
    auto* first = new KTSectorZone;
    first->AddPoint(QFGeoPoint2D(10, 10));
    grid->RegisterSector(first, 0, false);
    // The counter has to be set back: left alone, it would give this zone a fresh id and nothing
    // would be replaced.
    KTLevelCounters::sectorId = 2;
    auto* second = new KTSectorZone;
    grid->RegisterSector(second, 0, false);
    // A sight obstacle given floor 1 lies on floor 0.
    auto* obstacle = new KTSightObstacle;
    for (auto [x, y] : {std::pair{10.0f, 10.0f}, {50.0f, 10.0f}, {50.0f, 50.0f}})
        obstacle->AddVertex(QFVector3(x, y, 0));
    grid->RegisterSightObstacle(obstacle, 1, true);
    // The table reaches up to the highest id: 5 gives six entries, 0 to 5. Ids that no sector
    // took, such as 4, stay null, so code walking the table must expect gaps.
    ASSERT_EQ(grid->Sectors().Count(), 6u);
    EXPECT_EQ(grid->Sectors().At(2), second);
    EXPECT_EQ(grid->Sectors().At(4), nullptr);
    EXPECT_EQ(grid->Sectors().At(5), empty);
    delete first;  // replaced, so no longer the table's

    auto compiled = b.Compile();
    for (size_t i = 0; i < points.size(); ++i) {
        // CellIndex takes floor, row and column in that order. The points were registered on floor
        // 1.
        const KTCompiledCell* cell = grid->CompiledCell(grid->CellIndex(1, placed[i].row, placed[i].column));
        ASSERT_NE(cell, nullptr);
        ASSERT_EQ(cell->points.count, 1u) << i;
        EXPECT_EQ(cell->points.items[0], points[i]);
    }
    // Box ranges clamp the same way: a box beyond the last column finds the point there.
    KTGridList<KTMapPoint> found;
    KTGridList<KTGridLine> unused;
    // The point lies at x = 640, outside the box from 700 to 800, and is found all the same. Both
    // clamp to column 9, and points are taken by cell without a check of their own position
    // against the box.
    grid->GatherPointsInRect(found, unused, 1, QFGeoBoundingBox2D(700, 40, 800, 60), 0);
    EXPECT_EQ(std::vector<KTMapPoint*>(found.begin(), found.end()), std::vector<KTMapPoint*>{points[0]});

    // The outlines of empty and second have no points, and first had left the table before
    // compiling, so floor 0 lists no sector.
    EXPECT_EQ(grid->CompiledFloor(0)->sectors.count, 0u);
    EXPECT_EQ(grid->CompiledFloor(0)->obstacles.count, 1u);
    EXPECT_EQ(grid->CompiledFloor(1)->obstacles.count, 0u);
    KTGridList<KTSightObstacle> seen;
    // The query agrees with the compiled lists: asking for the floor passed at registration finds
    // nothing, asking for floor 0 finds the obstacle.
    grid->GatherSightObstaclesInRect(seen, 1, QFGeoBoundingBox2D(0, 0, 100, 100), 0);
    EXPECT_TRUE(seen.IsEmpty());
    grid->GatherSightObstaclesInRect(seen, 0, QFGeoBoundingBox2D(0, 0, 100, 100), 0);
    EXPECT_EQ(seen.Count(), 1u);
    // A cell with no entries has a null items pointer, so readers must go by count before they
    // touch items.
    const KTCompiledCell* emptyCell = grid->CompiledCell(grid->CellIndex(0, 5, 5));
    EXPECT_EQ(emptyCell->lines.count, 0u);
    EXPECT_EQ(emptyCell->lines.items, nullptr);

    // Nothing may be registered once the tables are compiled.
    auto* late = new KTMapPoint;
    // The refused point was not taken over by the grid, which leaves the test to delete it.
    EXPECT_THROW(grid->RegisterPoint(late, 0, true), FatalReport);
    delete late;
}

TEST(GridRegistration, RefusesFloorsBeyondTheLevelAndWorkBeforeTheFloorsAreKnown)
{
    FatalThrows fatal;
    KTFastFindGrid grid;
    grid.SetSize(4, 4);
    KTMapPoint point;
    // Setting the cell size alone is not enough: even floor 0 is refused until SetFloorCount has
    // been called.
    ExpectFatal([&] { grid.RegisterPoint(&point, 0, false); },
                "VERBOTEN : Registering before the level's floors are known.");
    grid.SetFloorCount(1);
    EXPECT_THROW(grid.RegisterPoint(&point, 2, false), FatalReport);
}

TEST(GridStaticRepulsivePoints, AddRemoveAndGatherByElementKind)
{
    LevelGridBuilder b(10, 8, 1);
    auto grid = b.Compile();
    // The returned id is the handle for removal. Ids are handed out one after the other, so the
    // next point added gets this one plus 1.
    const uint32_t pcsOnly =
        grid->AddStaticRepulsivePoint(KTMapPosition(100, 100, 0), 4, 6, KTRepulsionFlags::PlayerCharacters);
    const uint32_t all = grid->AddStaticRepulsivePoint(KTMapPosition(110, 100, 0), 0, 5, 7);
    grid->AddStaticRepulsivePoint(KTMapPosition(100, 100, 1), 0, 5, 7);  // another floor
    EXPECT_EQ(all, pcsOnly + 1);
    const QFGeoBoundingBox2D box(50, 50, 150, 150);
    struct Case {
        uint32_t kind;
        size_t expected;
    };
    // Kind 12 matches both points on floor 0. Kinds 20 and 4 match only the one added with flags
    // 7, and kind 2 matches none. The point on floor 1 lies within the box's x and y but never
    // counts. The call returns true even when it finds nothing, so callers must look at the list.
    for (const Case& c : {Case{12, 2}, Case{20, 1}, Case{4, 1}, Case{2, 0}}) {
        KTGridList<KTRepulsivePoint> list;
        EXPECT_TRUE(grid->GatherRepulsivePoints(list, 0, box, c.kind));
        EXPECT_EQ(list.Count(), c.expected) << c.kind;
    }
    KTGridList<KTRepulsivePoint> list;
    grid->GatherRepulsivePoints(list, 0, box, 12);
    // The list keeps the order of adding, so entry 0 is the player-only point. Its outer radius of
    // 10 is the sum of the 4 and 6 it was added with.
    EXPECT_EQ(list[0]->outerRadius, 10.0f);
    EXPECT_EQ(list[0]->actsOnSoldiers, 0);

    grid->RemoveStaticRepulsivePoint(pcsOnly);
    EXPECT_EQ(grid->StaticRepulsivePointCount(), 2u);
    CollectWarnings warnings;
    // Removing the same id a second time only warns and leaves the two remaining points in place.
    grid->RemoveStaticRepulsivePoint(pcsOnly);
    EXPECT_TRUE(warnings.Saw("ACHTUNG : Trying to delete inexisting static repulsive point (ID : " +
                             std::to_string(pcsOnly) + ")"));
    EXPECT_EQ(grid->StaticRepulsivePointCount(), 2u);
}

TEST(GridTick, RunsTheTickListInOrder)
{
    // Records the id of each sector ticked, so that the order of the calls can be compared.
    struct Ticking : KTSectorZone {
        std::vector<uint32_t>* order = nullptr;
        void Tick() override { order->push_back(id); }
    };
    std::vector<uint32_t> order;
    LevelGridBuilder b(4, 4, 1);
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    for (int i = 0; i < 3; ++i) {
        auto* s = new Ticking;
        s->order = &order;
        grid->RegisterSector(s, 0, false);
    }
    // Registering a sector does not make it tick: sector 1 is in the table but not in this list
    // and stays silent. Ticks follow the order of adding, 2 before 0, not the order of ids.
    grid->TickList().Add(grid->Sectors().At(2));
    grid->TickList().Add(grid->Sectors().At(0));
    auto compiled = b.Compile();
    compiled->Tick();
    EXPECT_EQ(order, (std::vector<uint32_t>{2, 0}));
}

TEST(GridPatchReferences, RoundTripAndRefuseIndexesOutsideThePatchTable)
{
    LevelGridBuilder b(4, 4, 1);
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    auto* a = new KTPatch;
    auto* c = new KTPatch;
    grid->AddPatch(a, 0, true);
    grid->AddPatch(c, 1, true);
    auto compiled = b.Compile();
    testsupport::ScratchDir dir;
    const std::string path = dir / "patches.bin";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        // The cast gives all three list elements one type; a bare nullptr among KTPatch pointers
        // would not compile here.
        for (KTPatch* p : {c, static_cast<KTPatch*>(nullptr), a})
            ASSERT_TRUE(grid->SerializePatchRef(out, p));
    }
    // Each reference is a 16-bit index with the low byte first: c is patch 1, null is written as
    // 0xFFFF and a is patch 0. The explicit length 6 is needed because the text contains zero
    // bytes, at which a plain string would end.
    EXPECT_EQ(testsupport::ReadFile(path), std::string("\x01\x00\xFF\xFF\x00\x00", 6));
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    std::vector<KTPatch*> back;
    for (int i = 0; i < 3; ++i) {
        // Starts as a non-null pointer, so the null reference passes only if the read really
        // stores null.
        KTPatch* p = a;
        ASSERT_TRUE(grid->SerializePatchRef(in, p));
        back.push_back(p);
    }
    EXPECT_EQ(back, (std::vector<KTPatch*>{c, nullptr, a}));

    // With two patches the valid indexes are 0 and 1. Index 2 is the first beyond them, 0xFFFE is
    // just below the null marker and gets no special treatment, and a single byte is too short for
    // an index.
    for (const std::string& bytes :
         {std::string("\x02\x00", 2), std::string("\xFE\xFF", 2), std::string("\x01", 1)}) {
        leveltest::RecordFile bad(bytes);
        CollectWarnings warnings;
        KTPatch* p = a;
        EXPECT_FALSE(grid->SerializePatchRef(bad.File(), p));
        EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
        // A failed read leaves the caller's pointer as it was.
        EXPECT_EQ(p, a);
    }
}

TEST(GridLines, AWallOverThreeCellsIsGatheredOnceAndEarlierEntriesStay)
{
    LevelGridBuilder b(10, 8, 1);
    KTSectorLine* far = b.Wall(0, QFGeoPoint2D(500, 500), QFGeoPoint2D(600, 500));
    KTSectorLine* wall = b.Wall(0, QFGeoPoint2D(10, 100), QFGeoPoint2D(180, 100));  // columns 0 to 2
    KTGridLine* marker = b.Line(0, QFGeoPoint2D(20, 90), QFGeoPoint2D(20, 110), 8);
    auto grid = b.Compile();

    KTGridList<KTGridLine> list;
    list.Append(far);
    // The box covers columns 0 to 2 of row 1, so the wall is met in three cells but added once.
    // The far wall is outside the box and stays because the test put it in the list beforehand.
    grid->GatherLinesInRect(list, 0, QFGeoBoundingBox2D(0, 64, 192, 128), 0);
    EXPECT_EQ(std::vector<KTGridLine*>(list.begin(), list.end()),
              (std::vector<KTGridLine*>{far, wall, marker}));
    // Repeating the query adds nothing, since lines already in the list are not entered again.
    grid->GatherLinesInRect(list, 0, QFGeoBoundingBox2D(0, 64, 192, 128), 0);
    EXPECT_EQ(list.Count(), 3u);

    // The precise pass drops a line that only shares the box's cells.
    list.Clear();
    // This box lies in column 1 of row 1, a cell the wall passes through, but the wall runs at y =
    // 100 and the box ends at y = 90.
    grid->GatherLinesInRect(list, 0, QFGeoBoundingBox2D(100, 70, 120, 90), 0);
    EXPECT_TRUE(list.IsEmpty());
    // A filter of 2 keeps the wall and drops the marker, whose kind is 8.
    grid->GatherLinesInRect(list, 0, QFGeoBoundingBox2D(0, 64, 192, 128), 2);
    EXPECT_EQ(std::vector<KTGridLine*>(list.begin(), list.end()), std::vector<KTGridLine*>{wall});

    list.Clear();
    // The segment runs down x = 150 and meets the wall at (150, 100). The marker at x = 20 is
    // never reached.
    grid->GatherLinesAlongSegment(list, 0, QFGeoSegment2D(QFGeoPoint2D(150, 50), QFGeoPoint2D(150, 150)), 0);
    EXPECT_EQ(std::vector<KTGridLine*>(list.begin(), list.end()), std::vector<KTGridLine*>{wall});
}

TEST(GridLines, SetSectorLinesActiveSwitchesOnlyTheSectorsObstacleLines)
{
    LevelGridBuilder b(10, 8, 1);
    KTSectorZone* zone = b.Zone(0, Square(100, 100, 200, 200));
    KTSectorZone* other = b.Zone(0, Square(300, 300, 400, 400));
    auto* reporting = new KTGridLine;  // owned by the zone, but no obstacle line
    reporting->kind = 8;
    reporting->Set(QFGeoPoint2D(100, 150), QFGeoPoint2D(200, 150), zone);
    KTFastFindGrid::GetInstance()->RegisterLine(reporting, 0, true);
    auto grid = b.Compile();

    // The first argument is the new state: 0 switches the zone's obstacle lines off, 1 switches
    // them on again.
    grid->SetSectorLinesActive(0, 0, zone);
    uint32_t off = 0, on = 0;
    for (uint32_t i = 0; i < grid->Lines().Count(); ++i) {
        KTGridLine* line = grid->Lines().At(i);
        // This is a plain KTGridLine and not a sector line, so it must not reach AsSectorLine();
        // its state is checked on its own below.
        if (line == reporting) continue;
        const bool ofZone = line->AsSectorLine()->sector == zone;
        EXPECT_EQ(line->IsActive(), !ofZone);
        (line->IsActive() ? on : off) += 1;
    }
    // Each square contributes one line per side, so four go off with the zone and the other zone's
    // four stay on.
    EXPECT_EQ(off, 4u);
    EXPECT_EQ(on, 4u);
    EXPECT_TRUE(reporting->IsActive());
    KTGridList<KTGridLine> list;
    // The box encloses all four sides of the zone, so the empty result comes from their being
    // inactive. The reporting line is still active but of kind 8, which the filter of 2 leaves
    // out.
    grid->GatherLinesInRect(list, 0, QFGeoBoundingBox2D(90, 90, 210, 210), 2);
    EXPECT_TRUE(list.IsEmpty());
    grid->SetSectorLinesActive(1, 0, zone);
    grid->GatherLinesInRect(list, 0, QFGeoBoundingBox2D(90, 90, 210, 210), 2);
    EXPECT_EQ(list.Count(), 4u);
    EXPECT_EQ(grid->Readers().Stops(), 0u);
    (void)other;
}

TEST(GridMobiles, TheirLinesPointsAndObstaclesJoinTheQueries)
{
    LevelGridBuilder b(10, 8, 1);
    auto grid = b.Compile();
    KTLevelCounters::lineId = 1000;
    KTGridLine inside, crossing, away;
    // Against the box from 100 to 140, the first line lies wholly within, the second enters from x
    // = 90 and the third is far off. Together they tell apart the queries that want a line
    // contained from those that accept one that crosses.
    inside.Set(QFGeoPoint2D(110, 110), QFGeoPoint2D(120, 110), nullptr);
    crossing.Set(QFGeoPoint2D(90, 130), QFGeoPoint2D(130, 130), nullptr);
    away.Set(QFGeoPoint2D(300, 300), QFGeoPoint2D(310, 300), nullptr);
    KTMapPoint point;
    point.x = point.y = 115;
    KTSightObstacle obstacle;
    obstacle.AddVertex(QFVector3(105, 105, 0));
    obstacle.AddVertex(QFVector3(125, 125, 0));
    StandInMobile cart;
    cart.bounds = QFGeoBoundingBox2D(90, 100, 320, 320);
    cart.zoneBounds = QFGeoBoundingBox2D(90, 100, 140, 140);
    cart.lines = {&inside, &crossing, &away};
    cart.points = {&point};
    cart.obstacles = {&obstacle};
    // The copy shares the same lines, point and obstacle and differs only in its floor. A query
    // that ignored floors would report two elements below.
    StandInMobile upstairs = cart;
    upstairs.floor = 1;
    StandInWorld world;
    world.mobiles = {&cart, &upstairs};
    const QFGeoBoundingBox2D box(100, 100, 140, 140);

    KTGridList<KTMapPoint> points;
    KTGridList<KTGridLine> lines;
    grid->GatherPointsInRect(points, lines, 0, box, 0);
    EXPECT_TRUE(lines.IsEmpty());
    // The filter of 2 brings in the mobile's lines, but only those wholly inside the box, so the
    // crossing one is missing. CollectMobileLinesInRect below accepts it.
    grid->GatherPointsInRect(points, lines, 0, box, 2);
    EXPECT_EQ(std::vector<KTGridLine*>(lines.begin(), lines.end()), std::vector<KTGridLine*>{&inside});

    lines.Clear();
    grid->CollectMobileLinesInRect(lines, 0, box);
    EXPECT_EQ(std::vector<KTGridLine*>(lines.begin(), lines.end()),
              (std::vector<KTGridLine*>{&inside, &crossing}));

    KTGridList<KTLevelMobile> elements;
    lines.Clear();
    EXPECT_TRUE(grid->GatherCompoundObjectsInRect(elements, points, lines, 0, box));
    EXPECT_EQ(elements.Count(), 1u);
    // The point list was passed to three calls without being cleared, so a point entered twice
    // would show here.
    EXPECT_EQ(points.Count(), 1u);
    EXPECT_EQ(lines.Count(), 2u);
    // The result tells whether a mobile was met: this box ends at 5, while the cart's bounds begin
    // at (90, 100).
    EXPECT_FALSE(
        grid->GatherCompoundObjectsInRect(elements, points, lines, 0, QFGeoBoundingBox2D(0, 0, 5, 5)));

    KTGridList<KTSightObstacle> seen;
    grid->GatherSightObstaclesInRect(seen, 0, box, 0);
    EXPECT_TRUE(seen.IsEmpty());
    // Obstacles carried by a mobile are left out with a filter of 0 and join the result with 2.
    grid->GatherSightObstaclesInRect(seen, 0, box, 2);
    EXPECT_EQ(seen.Count(), 1u);
    seen.Clear();
    // The segment stays below the obstacle's line from (105, 105) to (125, 125) and never crosses
    // it. It does enter the surrounding box at about (122, 105), and that is enough to be
    // gathered.
    grid->GatherSightObstaclesAlongSegment(seen, 0,
                                           QFGeoSegment2D(QFGeoPoint2D(95, 95), QFGeoPoint2D(130, 108)), 1);
    EXPECT_EQ(seen.Count(), 1u);
}

TEST(GridMasks, TheHitTestDecides)
{
    // Replaces the pixel tests with fixed answers: HitTest returns the preset flag, and IsOpaqueAt
    // returns whatever flag the query passes on.
    struct Mask : CKTMask {
        bool hit = false;
        bool HitTest(const QFGeoPoint2D&) const override { return hit; }
        bool IsOpaqueAt(const QFGeoPoint2D&, bool flag) const override { return flag; }
    };
    LevelGridBuilder b(10, 8, 1);
    auto* covering = new Mask;
    covering->bounds = QFGeoBoundingBox2D(0, 0, 400, 400);
    covering->kind = 1 | 2;
    auto* hitting = new Mask;
    hitting->bounds = QFGeoBoundingBox2D(100, 100, 200, 200);
    hitting->kind = 1;
    hitting->hit = true;
    KTFastFindGrid::GetInstance()->RegisterMask(covering, 0, true);
    KTFastFindGrid::GetInstance()->RegisterMask(hitting, 0, true);
    auto grid = b.Compile();
    KTGridList<CKTMask> list;
    // Both masks' bounds contain the box, so bounds alone would return the two of them. Only the
    // one whose HitTest says yes is kept.
    grid->GatherMasksInRect(list, 0, QFGeoBoundingBox2D(120, 120, 130, 130), QFGeoPoint2D(125, 125));
    EXPECT_EQ(std::vector<CKTMask*>(list.begin(), list.end()), std::vector<CKTMask*>{hitting});
    list.Clear();
    // With true passed on, IsOpaqueAt would accept either mask, so the kind decides: covering has
    // the bit 2 and hitting does not. That covering is found although its HitTest says no shows
    // that this query does not depend on HitTest.
    grid->GatherMasksInRectEx(list, 0, QFGeoBoundingBox2D(120, 120, 130, 130), QFGeoPoint2D(125, 125), true);
    EXPECT_EQ(std::vector<CKTMask*>(list.begin(), list.end()), std::vector<CKTMask*>{covering});
}
