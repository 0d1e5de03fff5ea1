// The sight obstacle: the record read into it, its moves, its per-tick cache, its wireframe,
// its saved geometry and the two shapers.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

#include "LevelTestSetup.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTMaterialZone.h"
#include "game/level/KTSightObstacle.h"
#include "game/level/KTSightObstacleRecord.h"
#include "tools/ProtoLevelFiles.h"

using leveltest::RecordFile;

namespace {

using V = QFVector3;

// Gives the other tests a valid record to start from. By default the corners have a positive x, y
// cross product (10 * 10 - 0 * 10 = 100). The clockwise form exchanges the last two, so the
// product is -100 and both planes have to be turned over.
KTSightObstacleRecord Triangle(bool clockwise)
{
    KTSightObstacleRecord r;
    // Different heights at each corner, bases below and above the ground rule.
    r.corners = {{0, 0, 1, 10}, {10, 0, 2, 20}, {10, 10, 3, 30}};
    if (clockwise) std::swap(r.corners[1], r.corners[2]);
    // Order is xmin, ymin, zmin, xmax, ymax, zmax. The box is wider than the corners, which span 0
    // to 10, so a box worked out from the corners instead of read from the record would fail the
    // checks.
    const float box[6] = {-1, -2, 0, 11, 12, 30};
    std::copy(std::begin(box), std::end(box), r.box);
    r.areaByte = 1, r.sectorId = 4, r.layer = 1;
    r.byteA = 1, r.byteB = 1, r.groundMaterial = 9;
    return r;
}

V TopOf(const KTSightObstacleRecord::Corner& c) { return V(c.x, c.y, c.top); }
V BaseOf(const KTSightObstacleRecord::Corner& c) { return V(c.x, c.y, c.base); }

// Compares the points by position, so a plane with the right heights but another corner order
// still fails.
void ExpectCorners(const QFTriangle& plane, const V& a, const V& b, const V& c)
{
    EXPECT_EQ(plane.p0, a);
    EXPECT_EQ(plane.p1, b);
    EXPECT_EQ(plane.p2, c);
}

// Builds the same triangle in both windings. The planes must take their points in matching order
// and face up, while the point list keeps the record's order.
TEST(SightObstacleBuild, PlanesTurnUpTogetherAndTheBoxesComeFromTheRecord)
{
    for (const bool clockwise : {false, true}) {
        SCOPED_TRACE(clockwise);
        const KTSightObstacleRecord r = Triangle(clockwise);
        RecordFile file(fixtures::SightObstacleRecordBytes(r));
        KTSightObstacle o;
        // Build returns the number of bytes it read, so equality with the record's size shows that
        // no field was skipped or read twice.
        ASSERT_EQ(o.Build(file.File(), {}), static_cast<int32_t>(r.Size()));
        const auto& k = r.corners;
        // Taken in the order 1, 2, 0; when that faces down, 1, 0, 2 in both planes.
        EXPECT_GE(o.topPlane.GetNormal().z, 0.0f);
        // The cross product of the two edges from corner 0 decides the case: 100 for the plain
        // triangle, -100 for the clockwise one. It is worked out here from the record,
        // independently of the normal that Build produced.
        const bool swapped =
            (k[1].x - k[0].x) * (k[2].y - k[0].y) - (k[1].y - k[0].y) * (k[2].x - k[0].x) < 0;
        if (!swapped) {
            ExpectCorners(o.topPlane, TopOf(k[1]), TopOf(k[2]), TopOf(k[0]));
            ExpectCorners(o.basePlane, BaseOf(k[1]), BaseOf(k[2]), BaseOf(k[0]));
        } else {
            ExpectCorners(o.topPlane, TopOf(k[1]), TopOf(k[0]), TopOf(k[2]));
            ExpectCorners(o.basePlane, BaseOf(k[1]), BaseOf(k[0]), BaseOf(k[2]));
        }
        EXPECT_EQ(swapped, clockwise);
        // The corner at (10, 10) has top 30 and the one at (10, 0) has base 2 in either winding,
        // so turning a plane over must not change its heights.
        EXPECT_FLOAT_EQ(o.topPlane.HeightAt(10, 10), 30.0f);
        EXPECT_FLOAT_EQ(o.basePlane.HeightAt(10, 0), 2.0f);
        ASSERT_EQ(o.points.Count(), 3u);
        // The point list is not reordered when the planes are turned: index 2 is still the
        // record's corner 2.
        EXPECT_EQ(o.points.At(2).top, k[2].top);
        EXPECT_EQ(o.points.At(2).base, k[2].base);
        EXPECT_EQ(o.outline.PointCount(), 3u);
        EXPECT_FALSE(o.grounded);
        EXPECT_EQ(o.layer, 1);
        EXPECT_EQ(o.sectorId, 4);
        EXPECT_EQ(o.groundMaterial, 9u);
        EXPECT_EQ(o.flags, 0x7u);
        EXPECT_EQ(o.bounds3.zmax, 30.0f);
        EXPECT_EQ(o.mapBox, QFGeoBoundingBox2D(-1, -2, 11, 12));
        // The record's x range; the y range of y - top over the corners.
        EXPECT_EQ(o.screenBox, QFGeoBoundingBox2D(-1, -20, 11, -10));
    }
}

TEST(SightObstacleBuild, MaterialZonesAreCheckedAgainstTheTableAndFewCornersAreFatal)
{
    // While this object lives, a fatal report arrives as an exception, which is what lets the loop
    // below catch it and go on to the next case.
    testsupport::FatalThrows fatal;
    KTMaterialZone a, b;
    QFVector<KTMaterialZone*> table;
    table.Add(&a);
    table.Add(&b);
    KTSightObstacleRecord r = Triangle(false);
    r.materialZones = {1};
    {
        RecordFile file(fixtures::SightObstacleRecordBytes(r));
        KTSightObstacle o;
        ASSERT_GT(o.Build(file.File(), table), 0);
        ASSERT_EQ(o.materialZones.Count(), 1u);
        // Record entries are zero-based indices into the table, so 1 selects the second zone.
        EXPECT_EQ(o.materialZones.At(0), &b);
    }
    // Each case breaks one rule and keeps the other: index 2 is the first one past a table of two,
    // with three good corners; the second case has a valid index but only two corners. The text is
    // sought in the unexpanded format string, hence the literal %u.
    struct Case {
        const char* name;
        uint16_t zone;
        size_t corners;
        const char* text;
    } cases[] = {
        {"zone index of the table's size", 2, 3, "non-existing material"},
        {"two corners", 1, 2, "has %u corners"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTSightObstacleRecord bad = r;
        bad.materialZones = {c.zone};
        bad.corners.resize(c.corners);
        RecordFile file(fixtures::SightObstacleRecordBytes(bad));
        KTSightObstacle o;
        try {
            o.Build(file.File(), table, 5);
            ADD_FAILURE() << "not fatal";
        } catch (const testsupport::FatalReport& report) {
            EXPECT_NE(report.format.find(c.text), std::string::npos) << report.format;
        }
    }
}

// Layer and sector have different values, 1 and 4, so reading the pair in the wrong order shows
// up.
TEST(SightObstacleBuild, TheOlderRecordSwapsThePairAndCarriesTheSpeedFactors)
{
    KTSightObstacleRecord r = Triangle(false);
    r.corners[0].base = 0.05f;  // no ground rule in the older form
    fixtures::LegacySightFields legacy;
    legacy.heightSpeedFactor = 0.5f, legacy.groundSpeedFactor = 0.25f, legacy.flag = 1;
    RecordFile file(fixtures::LegacySightObstacleRecordBytes(r, legacy));
    KTSightObstacle o;
    ASSERT_TRUE(o.BuildLegacy(file.File()));
    // BuildLegacy returns only success or failure, so the file position is what proves that the
    // whole record was consumed.
    EXPECT_EQ(file.File().Position(), file.File().Size());
    EXPECT_EQ(o.layer, 1);
    EXPECT_EQ(o.sectorId, 4);
    EXPECT_EQ(o.heightSpeedFactor, 0.5f);
    EXPECT_EQ(o.groundSpeedFactor, 0.25f);
    EXPECT_EQ(o.legacyFlag, 1);
    EXPECT_EQ(o.points.At(0).base, 0.05f);

    testsupport::CollectWarnings warnings;
    const std::string bytes = fixtures::LegacySightObstacleRecordBytes(r, legacy);
    // With the last three bytes missing, a read runs out of data; the build must return false and
    // leave a warning, not end in a fatal report.
    RecordFile shorter(bytes.substr(0, bytes.size() - 3));
    KTSightObstacle cut;
    EXPECT_FALSE(cut.BuildLegacy(shorter.File()));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

// Both moves shift the points, planes and boxes but leave the outline in the record's coordinates,
// so after a move the outline and the points no longer agree.
TEST(SightObstacleMoves, OffsetAndOffsetPartsLeaveTheOutline)
{
    struct Case {
        const char* name;
        V v;
        bool parts;
        QFGeoBoundingBox2D screen;
    } cases[] = {
        {"in the map plane", V(5, 7, 100), false, QFGeoBoundingBox2D(4, -13, 16, -3)},
        // The screen box goes up by the height change: (v.x, v.y - v.z).
        {"in three dimensions", V(5, 7, 3), true, QFGeoBoundingBox2D(4, -16, 16, -6)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordFile file(fixtures::SightObstacleRecordBytes(Triangle(false)));
        KTSightObstacle o;
        ASSERT_GT(o.Build(file.File(), {}), 0);
        // The first case carries a height of 100 that Offset never receives, since it takes a 2D
        // vector; the expected height change there is 0.
        const float dz = c.parts ? c.v.z : 0.0f;
        if (c.parts) {
            o.OffsetParts(c.v);
        } else {
            o.Offset(QFGeoVector2D(c.v.x, c.v.y));
        }
        EXPECT_EQ(o.screenBox, c.screen);
        EXPECT_EQ(o.mapBox, QFGeoBoundingBox2D(4, 5, 16, 19));
        EXPECT_EQ(o.points.At(1).x, 15.0f);
        EXPECT_EQ(o.points.At(1).y, 7.0f);
        EXPECT_EQ(o.points.At(1).top, 20.0f + dz);
        EXPECT_EQ(o.points.At(1).base, 2.0f + dz);
        EXPECT_EQ(o.bounds3.xmin, 4.0f);
        EXPECT_EQ(o.bounds3.zmax, 30.0f + dz);
        // This is corner 2 after the move, (10, 10) + (5, 7), so the plane must have moved with
        // the points.
        EXPECT_FLOAT_EQ(o.topPlane.HeightAt(15, 17), 30.0f + dz);
        EXPECT_FLOAT_EQ(o.basePlane.HeightAt(15, 7), 2.0f + dz);
        EXPECT_EQ(o.outline.Point(1), QFGeoPoint2D(10, 0));
    }
}

// A world whose clock the test sets by hand; the remaining overrides give empty answers.
class TickWorld : public KTLevelWorld {
public:
    uint32_t tick = 0;
    uint32_t MobileCount() const override { return 0; }
    KTLevelMobile* Mobile(uint32_t) const override { return nullptr; }
    bool FirstPlayerFootprint(QFGeoBoundingBox2D&) const override { return false; }
    void ShowAreaCursor(int32_t) override {}
    uint32_t WorldTick() const override { return tick; }
};

TEST(SightCache, HoldsOneValuePerObserverAndTick)
{
    TickWorld world;
    world.tick = 40;
    KTLevelWorld::SetCurrent(&world);
    KTSightObstacle o;
    // The obstacle's own cache and the one for the ground must obey the same rules.
    for (KTSightCache* cache : {&o.sightCache, &KTSightCache::Ground()}) {
        cache->Set(8, 2.5f);
        struct Case {
            uint32_t tick, key;
            // Only the first case matches both tick and key. Another observer, a later tick and
            // key 0 all read as 0.0, the value that means a miss.
            float expected;
        } cases[] = {{40, 8, 2.5f}, {40, 9, 0.0f}, {41, 8, 0.0f}, {40, 0, 0.0f}};
        for (const Case& c : cases) {
            world.tick = c.tick;
            EXPECT_EQ(cache->Get(c.key), c.expected) << c.tick << " " << c.key;
        }
        world.tick = 40;
        cache->Set(8, 0.0f);  // a stored 0.0 is a miss: the caller works it out again
        EXPECT_EQ(cache->Get(8), 0.0f);
        cache->Set(0, 1.0f);  // no observer
        EXPECT_EQ(cache->Get(0), 0.0f);
        // Stores a non-zero value under a valid key first, so that the 0.0 read after Reset can
        // come only from the reset.
        cache->Set(8, 3.0f);
        cache->Reset();
        EXPECT_EQ(cache->Get(8), 0.0f);
        // Reset makes the entry stale without clearing the number, so value must not be read
        // directly in place of Get.
        EXPECT_EQ(cache->value, 3.0f);
    }
    // The world is a local of this test, so the current pointer has to be cleared before it goes.
    // The checks above are EXPECTs, which do not return early and skip this.
    KTLevelWorld::SetCurrent(nullptr);
}

TEST(SightObstacleDraw, NothingWithoutPointsAndSegmentsClippedToTheView)
{
    constexpr uint16_t kInk = 0xFFFF;
    QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
    QFDrawManager dm;
    ASSERT_TRUE(dm.Init(80, 60, 1));
    const int32_t surface = dm.CreateSurface(80, 60, 0);
    ASSERT_GT(surface, 0);
    // Counts the inked pixels and reports the rightmost column and lowest row among them, or -1
    // for both when there are none. It returns a value, so it cannot use the ASSERT macros, which
    // need a void function.
    auto inked = [&](int32_t& right, int32_t& bottom) {
        QFViewport v;
        EXPECT_TRUE(dm.LockViewport(surface, v));
        int32_t n = 0;
        right = bottom = -1;
        for (int y = 0; y < v.height; ++y) {
            for (int x = 0; x < v.width; ++x) {
                if (v.PixelAt(x, y) != kInk) continue;
                ++n;
                right = std::max(right, x);
                bottom = std::max(bottom, y);
            }
        }
        dm.UnlockViewport(v);
        return n;
    };
    auto clear = [&] {
        QFViewport v;
        ASSERT_TRUE(dm.LockViewport(surface, v));
        for (int y = 0; y < v.height; ++y) {
            for (int x = 0; x < v.width; ++x) *v.PixelAddress(QFGeoPoint2D(x + 0.5f, y + 0.5f)) = 0;
        }
        dm.UnlockViewport(v);
    };
    clear();
    // The view is 30 by 20 from (100, 100); the prism reaches past its right and lower edges.
    const QFGeoBoundingBox2D view(100, 100, 130, 120);
    int32_t right = 0, bottom = 0;
    KTSightObstacle empty;
    empty.Draw(dm, surface, view, kInk);
    EXPECT_EQ(inked(right, bottom), 0);

    // A height of 10 lifts an edge by 10 on screen. The edge at y 115 thus appears in rows 15 and
    // 5 of the view, while x 160 would be column 60. The surface is 80 wide, so an unclipped line
    // would leave ink that can be counted.
    KTSightObstacle prism;
    for (auto [x, y] : {std::pair{110, 115}, {160, 115}, {160, 160}, {110, 160}})
        prism.AddVertex(V(x, y, 10), 0);
    prism.Draw(dm, surface, view, kInk);
    // This call also fills right and bottom for the two checks that follow, so it has to come
    // first.
    EXPECT_GT(inked(right, bottom), 0);
    // A line ends one pixel past its end point at most.
    EXPECT_LE(right, 31);
    EXPECT_LE(bottom, 21);
    QFDrawManager::ClearPixelFormatSetting();
}

TEST(SightObstacleSerialize, TheGeometryRoundTripsIntoAnObstacleOfAsManyPoints)
{
    testsupport::ScratchDir dir;
    KTSightObstacleRecord r = Triangle(false);
    // The top plane through the first three corners is 10 + x + y, or 20 at (0, 10). This corner's
    // top is 40, so it survives only if the points themselves are saved.
    r.corners.push_back({0, 10, 4, 40});
    RecordFile file(fixtures::SightObstacleRecordBytes(r));
    KTSightObstacle saved;
    ASSERT_GT(saved.Build(file.File(), {}), 0);
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "o.sav", QFFile::ModeWrite), 0);
        ASSERT_TRUE(saved.Serialize(out));
    }
    KTSightObstacle loaded;
    loaded.MakeUnitSquare();  // four points to load into
    QFFile in;
    ASSERT_EQ(in.Open(dir / "o.sav", QFFile::ModeRead), 0);
    // The same method writes or reads according to the file's mode. Reading fills the points
    // already present, so their number must match what was saved.
    ASSERT_TRUE(loaded.Serialize(in));
    EXPECT_EQ(in.Position(), in.Size());
    for (uint32_t i = 0; i < 4; ++i) {
        EXPECT_EQ(loaded.points.At(i).x, saved.points.At(i).x);
        EXPECT_EQ(loaded.points.At(i).top, saved.points.At(i).top);
        EXPECT_EQ(loaded.points.At(i).base, saved.points.At(i).base);
        EXPECT_EQ(loaded.outline.Point(i), saved.outline.Point(i));
    }
    EXPECT_EQ(loaded.topPlane.p2, saved.topPlane.p2);
    EXPECT_FLOAT_EQ(loaded.basePlane.HeightAt(10, 10), 3.0f);
    // The record's own limit comes back, not the corners' largest y of 10.
    EXPECT_EQ(loaded.bounds3.ymax, 12.0f);
    EXPECT_EQ(loaded.mapBox, saved.mapBox);
    EXPECT_EQ(loaded.screenBox, saved.screenBox);
    EXPECT_FALSE(loaded.grounded);
    // What the record gave and the geometry does not carry stays.
    EXPECT_EQ(loaded.flags, 0x11u);

    testsupport::CollectWarnings warnings;
    QFFile cut;
    ASSERT_EQ(cut.Open(dir / "o.sav", QFFile::ModeRead), 0);
    KTSightObstacle more;
    // Loading follows the object's own count: twenty points ask for more data than the four saved
    // ones left, so the read fails.
    for (int i = 0; i < 20; ++i) more.AddVertex(V(0, 0, 0));  // more points than were saved
    EXPECT_FALSE(more.Serialize(cut));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

TEST(SightObstacleShapes, UnitSquareAndOrientedBox)
{
    KTSightObstacle square;
    square.MakeUnitSquare();
    ASSERT_EQ(square.points.Count(), 4u);
    EXPECT_EQ(square.points.At(2).x, 1.0f);
    EXPECT_EQ(square.points.At(2).base, 1.0f);
    EXPECT_FALSE(square.grounded);
    EXPECT_EQ(square.flags, 0x11u);

    // Facing along x: across it is y, foreshortened by the view.
    constexpr float kSlant = 0.81915206f;
    // Starts with no points, exactly four and too many; each must end with four, in both the list
    // and the outline.
    for (const int held : {0, 4, 6}) {
        SCOPED_TRACE(held);
        KTSightObstacle box;
        for (int i = 0; i < held; ++i) box.AddVertex(V(0, 0, 0));
        // The direction has length 3, so it must count as a direction only. Sizes are 10 across,
        // 20 along and 30 up: from the centre (120, 50), x runs from 110 to 130 and height from 5
        // to 35.
        box.MakeOrientedBox(V(100, 50, 5), QFGeoVector2D(3, 0), V(10, 20, 30));
        ASSERT_EQ(box.points.Count(), 4u);
        ASSERT_EQ(box.outline.PointCount(), 4u);
        // The centre is 20 ahead of the position.
        EXPECT_FLOAT_EQ(box.points.At(0).x, 110.0f);
        EXPECT_FLOAT_EQ(box.points.At(0).y, 50.0f - 5 * kSlant);
        EXPECT_FLOAT_EQ(box.points.At(2).x, 130.0f);
        EXPECT_FLOAT_EQ(box.points.At(2).y, 50.0f + 5 * kSlant);
        EXPECT_EQ(box.points.At(1).base, 5.0f);
        EXPECT_EQ(box.points.At(1).top, 35.0f);
        EXPECT_EQ(box.bounds3.zmin, 5.0f);
        EXPECT_EQ(box.bounds3.zmax, 35.0f);
        // Here the screen box reaches from the far edge at top height to the near edge at base
        // height, about 10.9 to 49.1. Build takes its y range from the tops alone.
        EXPECT_FLOAT_EQ(box.screenBox.min.y, 50.0f - 5 * kSlant - 35.0f);
        EXPECT_FLOAT_EQ(box.screenBox.max.y, 50.0f + 5 * kSlant - 5.0f);
        EXPECT_FLOAT_EQ(box.topPlane.HeightAt(120, 50), 35.0f);
        EXPECT_FALSE(box.grounded);
        EXPECT_TRUE(box.mapBox.Contains(QFGeoPoint2D(130, 50)));
    }
}

}  // namespace
