/*
 * Checks the sector kinds that work without a script, from reading an outline to what is derived
 * from it: bounds, containment, grid lines, repulsive points and the drawn polygon. Outlines come
 * from record bytes through Load, from AddPoint, or from the vertices of a sight obstacle. The id
 * counters, the current debug drawing and the current level world are global, so a test that
 * relies on ids resets the counters first, and one that installs a local drawing or world clears
 * it again before that object dies. Lines and repulsive points built into a caller's vector are
 * deleted by the test.
 */
#include <gtest/gtest.h>

#include "LevelTestSetup.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTRepulsivePoint.h"
#include "game/level/KTSectorCorner.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSectorZone.h"
#include "game/level/KTSightObstacle.h"
#include "support/SilentDebugDraw.h"
#include "tools/LevelRecordBuilder.h"

using leveltest::RecordFile;
using leveltest::RecordingElement;

namespace {

// Flattens the outline so that a whole one can be compared in a single step; the floats must match
// exactly.
std::vector<std::pair<float, float>> PointsOf(const KTSector& s)
{
    std::vector<std::pair<float, float>> out;
    for (uint32_t i = 0; i < s.outline.PointCount(); ++i)
        out.emplace_back(s.outline.Point(i).x, s.outline.Point(i).y);
    return out;
}

}  // namespace

TEST(SectorOutline, ClampsOnlyWhenAskedAndKeepsEmptyOutlinesEmpty)
{
    KTFastFindGrid grid;
    grid.SetSize(10, 8);  // x up to 640; y up to (8 + 4) x 64 = 768
    const std::string record =
        fixtures::LevelRecordBuilder().Outline({{-3, 900}, {700, 10}, {20, -1}, {640, 768}}).Str();
    struct Case {
        bool clamp;
        std::vector<std::pair<float, float>> expected;
    };
    // The limits themselves are allowed, so (640, 768) stays as it is. With clamping, (-3, 900)
    // becomes (0, 768), (700, 10) becomes (640, 10) and (20, -1) becomes (20, 0); without it
    // negative and oversized values are kept.
    const Case cases[] = {
        {true, {{0, 768}, {640, 10}, {20, 0}, {640, 768}}},
        {false, {{-3, 900}, {700, 10}, {20, -1}, {640, 768}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.clamp);
        RecordFile in(record);
        KTSectorZone zone;
        ASSERT_TRUE(zone.Load(in.File(), grid, c.clamp));
        EXPECT_EQ(PointsOf(zone), c.expected);
        EXPECT_TRUE(zone.bounds.IsValid());
        // Two bytes of count and four points of four bytes make 18. The load must stop exactly
        // there, or whatever follows the outline in a record would be read from the wrong place.
        EXPECT_EQ(in.File().Position(), 2u + 4u * 4u);
    }

    // A count of 0 is a valid record. The bounds stay invalid instead of shrinking to a box at the
    // origin, so not even (0, 0) is contained.
    RecordFile empty(fixtures::LevelRecordBuilder().Outline({}).Str());
    KTSectorZone none;
    ASSERT_TRUE(none.Load(empty.File(), grid, true));
    EXPECT_EQ(none.outline.PointCount(), 0u);
    EXPECT_FALSE(none.bounds.IsValid());
    EXPECT_FALSE(none.ContainsPoint(QFGeoPoint2D(0, 0)));

    // A record cut short keeps what was read and says so.
    RecordFile cut(fixtures::LevelRecordBuilder().U16(3).MapPoint(1, 2).MapPoint(3, 4).Str());
    // The count promises three points and only two follow, so the third read fails and Load
    // returns false.
    KTSectorZone shortOne;
    testsupport::CollectWarnings warnings;
    EXPECT_FALSE(shortOne.Load(cut.File(), grid, false));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is read error"));
    EXPECT_EQ(PointsOf(shortOne), (std::vector<std::pair<float, float>>{{1, 2}, {3, 4}}));
}

TEST(SectorIds, RestartPerMissionAndFollowConstructionOrderAcrossKinds)
{
    // The second round shows the reset: without it the zone would start at 4, after the four
    // sectors of the first round.
    for (int mission = 0; mission < 2; ++mission) {
        KTLevelCounters::ResetForMission();
        KTSectorZone zone;
        KTSectorCorner corner;
        KTSightObstacle obstacle;
        // The obstacle takes no sector id, having its own serial; only the sight area it creates
        // counts, which is why the last zone gets 3.
        std::unique_ptr<KTSectorSightArea> sight(obstacle.Clone());
        KTSectorZone last;
        EXPECT_EQ(zone.id, 0u);
        EXPECT_EQ(corner.id, 1u);
        EXPECT_EQ(sight->id, 2u);
        EXPECT_EQ(last.id, 3u);
        EXPECT_EQ(obstacle.serial, 0u);
    }
    KTSectorZone zone;
    KTSectorCorner corner;
    KTSectorSightArea sight;
    EXPECT_EQ(zone.kind, 0x42u);
    EXPECT_EQ(corner.kind, 0x10080u);
    EXPECT_EQ(sight.kind, 0x20u);
    EXPECT_EQ(zone.layer, KTSector::NoLayer);
    EXPECT_EQ(zone.active, 1);
}

// Each vertex lands on the map at its y less its height: (0, 100, 20) gives (0, 80) and (50, 150,
// 10) gives (50, 140), while a vertex at height 0 keeps its y.
TEST(SightArea, TakesTheObstacleOutlineAtItsHeight)
{
    KTSightObstacle obstacle;
    obstacle.AddVertex(QFVector3(0, 100, 20));
    obstacle.AddVertex(QFVector3(50, 100, 0));
    obstacle.AddVertex(QFVector3(50, 150, 10));
    // Clone links both ways, the area to its obstacle and the obstacle to its area. The area is
    // declared after the obstacle and so is destroyed first, while the obstacle it points to still
    // exists.
    std::unique_ptr<KTSectorSightArea> sight(obstacle.Clone());
    EXPECT_EQ(sight->obstacle, &obstacle);
    EXPECT_EQ(obstacle.sightArea, sight.get());
    EXPECT_EQ(PointsOf(*sight), (std::vector<std::pair<float, float>>{{0, 80}, {50, 100}, {50, 140}}));
    // Its box is the screen box, the corners lifted by their heights.
    EXPECT_EQ(sight->bounds, obstacle.screenBox);
    // The lower edge is 140 and not 150, because the third vertex is lifted by 10 before the box
    // is taken.
    EXPECT_EQ(sight->bounds, QFGeoBoundingBox2D(0, 80, 50, 140));
}

TEST(SectorContains, EdgesAndCornersCountAsInside)
{
    KTSectorZone zone;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 50.0f}, {0.0f, 50.0f}}) {
        zone.AddPoint(QFGeoPoint2D(x, y));
    }
    RecordingElement e;
    struct Case {
        float x, y;
        bool inside;
    };
    // A point on the right or bottom side counts as much as one on the left or top; a hundredth of
    // a unit beyond a side is already outside.
    for (const Case& c : {Case{50, 0, true}, Case{100, 25, true}, Case{0, 50, true}, Case{50, 25, true},
                          Case{100.01f, 25, false}, Case{50, -0.01f, false}}) {
        e.position = KTMapPosition(c.x, c.y);
        EXPECT_EQ(zone.Contains(&e), c.inside) << c.x << "," << c.y;
    }
}

TEST(SectorOutlineDrawing, NeedsThreePointsAndAnActiveSector)
{
    struct Overlay : testsupport::SilentDebugDraw {
        std::vector<std::pair<uint32_t, uint32_t>> calls;
        uint32_t points = 0;
        void DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t colour, uint32_t opacity) override
        {
            calls.emplace_back(colour, opacity);
            points = polygon.PointCount();
        }
    } overlay;
    // The drawing is reached through a global pointer to this local object.
    KTLevelDebugDraw::SetCurrent(&overlay);
    KTSectorZone zone;
    zone.AddPoint(QFGeoPoint2D(0, 0));
    zone.AddPoint(QFGeoPoint2D(10, 0));
    zone.DrawOutline(0xA5FF50, 64);
    EXPECT_TRUE(overlay.calls.empty());
    // The third point arrives together with the inactive flag, so the next empty result can only
    // come from the flag.
    zone.AddPoint(QFGeoPoint2D(10, 10));
    zone.active = 0;
    zone.DrawOutline(0xA5FF50, 64);
    EXPECT_TRUE(overlay.calls.empty());
    zone.active = 1;
    zone.DrawOutline(0xA5FF50, 64);
    // Cleared before the ASSERT below, which leaves the function when it fails and would otherwise
    // let the global point at a dead object.
    KTLevelDebugDraw::SetCurrent(nullptr);
    ASSERT_EQ(overlay.calls.size(), 1u);
    EXPECT_EQ(overlay.calls[0], (std::pair<uint32_t, uint32_t>{0xA5FF50, 64}));
    EXPECT_EQ(overlay.points, 3u);
}

TEST(SectorCorner, OutlineLinesReportPlayerCharactersStepsAndPolylineLinesCarryFloorAndArea)
{
    KTSectorCorner corner;
    const QFGeoPoint2D p[4] = {{0, 0}, {40, 0}, {40, 40}, {0, 40}};
    for (const QFGeoPoint2D& q : p) corner.AddPoint(q);
    // BuildCornerLines hands this layer on as the floor of its lines, so it is set before they are
    // built.
    corner.layer = 2;
    QFVector<KTGridLine*> lines;
    corner.BuildLines(lines);
    ASSERT_EQ(lines.Count(), 4u);
    // Line i runs from the point before i to point i, so the first one is the closing edge from
    // point 3 to point 0.
    const int order[4][2] = {{3, 0}, {0, 1}, {1, 2}, {2, 3}};
    for (uint32_t i = 0; i < 4; ++i) {
        KTGridLine* line = lines.At(i);
        EXPECT_EQ(line->kind, 520u);
        EXPECT_EQ(line->owner, &corner);
        EXPECT_EQ(line->P1(), p[order[i][0]]);
        EXPECT_EQ(line->P2(), p[order[i][1]]);
    }

    RecordingElement pc;
    pc.position = KTMapPosition(20, 20);
    // The line only reports the step; the corner looks at where the element now stands. At (20,
    // 20) it is inside and gets the corner, at (60, 20) it is outside and the corner is taken
    // away.
    lines.At(0)->OnCrossed(&pc);
    EXPECT_EQ(pc.corner, &corner);
    pc.position = KTMapPosition(60, 20);
    lines.At(1)->OnCrossed(&pc);
    EXPECT_EQ(pc.corner, nullptr);
    RecordingElement soldier;
    // This kind word marks an element that is no player character: it stands inside, yet the
    // corner never calls it.
    soldier.kindWord = 20;
    soldier.position = KTMapPosition(20, 20);
    lines.At(2)->OnCrossed(&soldier);
    EXPECT_EQ(soldier.cornerCalls, 0);
    for (uint32_t i = 0; i < lines.Count(); ++i) delete lines.At(i);

    QFPointList2D polyline;
    polyline.Add(QFGeoPoint2D(0, 0));
    polyline.Add(QFGeoPoint2D(5, 5));
    polyline.Add(QFGeoPoint2D(9, 0));
    // A polyline is open, so three points give two lines and no closing one; the second starts at
    // (5, 5). Unlike the outline lines they have no owner.
    corner.BuildCornerLines(polyline);
    ASSERT_EQ(corner.cornerLines.Count(), 2u);
    EXPECT_EQ(corner.cornerLines.At(1)->P1(), QFGeoPoint2D(5, 5));
    EXPECT_EQ(corner.cornerLines.At(1)->kind, 0u);
    EXPECT_EQ(corner.cornerLines.At(1)->owner, nullptr);
    EXPECT_EQ(corner.cornerLines.At(1)->floor, 2);
    QFPointList2D single;
    single.Add(QFGeoPoint2D(1, 1));
    // A single point has no segment, so nothing is added and the two earlier lines stay.
    corner.BuildCornerLines(single);
    EXPECT_EQ(corner.cornerLines.Count(), 2u);
    EXPECT_EQ(corner.QueryPoint(QFGeoPoint2D(20, 20)), nullptr);
}

TEST(SectorZone, EdgesBecomeSectorLinesAndPositiveCornersRepulsivePoints)
{
    // An L shape, clockwise on the map (y down): (30, 30) is its one reflex corner and (50, 0)
    // lies on a straight edge.
    KTSectorZone zone;
    const QFGeoPoint2D p[7] = {{0, 0}, {50, 0}, {60, 0}, {60, 30}, {30, 30}, {30, 60}, {0, 60}};
    for (const QFGeoPoint2D& q : p) zone.AddPoint(q);
    // Set before the lines are built, since they take over the zone's state and must come out
    // inactive.
    zone.active = 0;
    QFVector<KTGridLine*> lines;
    zone.BuildLines(lines);
    ASSERT_EQ(lines.Count(), 7u);
    auto* first = static_cast<KTSectorLine*>(lines.At(0));
    EXPECT_EQ(first->kind, 130u);
    EXPECT_EQ(first->P1(), p[6]);
    EXPECT_EQ(first->P2(), p[0]);
    EXPECT_EQ(first->sector, &zone);
    // A zone's line names its zone in its sector field and leaves the owner null, where a corner's
    // outline line uses the owner.
    EXPECT_EQ(first->owner, nullptr);
    EXPECT_FALSE(first->IsActive());
    EXPECT_EQ(first->bandStart, 0.0f);
    EXPECT_EQ(first->bandEnd, 5.0f);
    for (uint32_t i = 0; i < lines.Count(); ++i) delete lines.At(i);

    QFVector<KTRepulsivePoint*> points;
    // A corner gets a point when the cross product of its incoming and outgoing edges is positive.
    // At (60, 0) that is 10 x 30 = 300; at (50, 0) both edges run along x and it is 0; at (30,
    // 30), with (-30, 0) and (0, 30), it is -900. Five of the seven corners remain.
    zone.BuildRepulsivePoints(points);
    // Visited 1, 2, ..., 6, then 0; the straight corner 1 and the reflex corner 4 get none.
    std::vector<std::pair<float, float>> at;
    for (uint32_t i = 0; i < points.Count(); ++i) {
        at.emplace_back(points.At(i)->x, points.At(i)->y);
        EXPECT_EQ(points.At(i)->owner, &zone);
        EXPECT_EQ(points.At(i)->outerRadius, 5.0f);
        EXPECT_EQ(points.At(i)->kind & KTRepulsivePoint::AllDirections, 0u);
    }
    EXPECT_EQ(at, (std::vector<std::pair<float, float>>{{60, 0}, {60, 30}, {30, 60}, {0, 60}, {0, 0}}));
    // The corner (60, 0): incoming (10, 0) and outgoing (0, 30), each turned a quarter.
    EXPECT_EQ(points.At(0)->directionA, QFGeoVector2D(0, -10));
    // The turn takes (x, y) to (y, -x) and keeps the length: (10, 0) becomes (0, -10) and (0, 30)
    // becomes (30, 0).
    EXPECT_EQ(points.At(0)->directionB, QFGeoVector2D(30, 0));
    for (uint32_t i = 0; i < points.Count(); ++i) delete points.At(i);

    // An empty level, with no mobiles and no player footprint, that only records which cursor it
    // is told to show.
    struct World : KTLevelWorld {
        std::vector<int32_t> cursors;
        uint32_t MobileCount() const override { return 0; }
        KTLevelMobile* Mobile(uint32_t) const override { return nullptr; }
        bool FirstPlayerFootprint(QFGeoBoundingBox2D&) const override { return false; }
        void ShowAreaCursor(int32_t index) override { cursors.push_back(index); }
    } world;
    KTLevelWorld::SetCurrent(&world);
    // Cursor 2 is asked for with no elements selected and the zone still inactive, and the level
    // is told to show 0.
    zone.SetPointerCursor(2, QFVector<KTLevelElement*>());
    KTLevelWorld::SetCurrent(nullptr);
    EXPECT_EQ(world.cursors, std::vector<int32_t>{0});
}
