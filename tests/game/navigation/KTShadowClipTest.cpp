// How far the shadow viewer sees across a floor, and the silhouette runs clipped against the
// floor's plane and the plane one storey above it, per target.
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "QFLibNG/QFTriangle.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"
#include "tools/ShadowScene.h"

namespace {

const QFGeoBoundingBox2D WholeLevel(0, 0, 1024, 1024);

KTShadowViewer Eastward(uint16_t range, uint8_t mode = 0, float halfAngle = 0.5f)
{
    KTShadowViewer v;
    v.mode = mode;
    v.halfAngle = halfAngle;
    v.direction = QFGeoVector2D(1, 0);
    v.range = range;
    return v;
}

TEST(KTShadowViewRadius, TheSliceOfTheViewVolumeOverTheFloor)
{
    fixtures::ShadowSceneBuilder scene(16, 16);
    KTSightObstacle* floor = scene.Floor(100, 100, 300, 300, 100, 0);
    auto grid = scene.Compile();
    KTShadowTarget ground, onFloor;
    onFloor.obstacle = floor;
    const float r = 400.0f;
    struct Case {
        uint8_t mode;
        bool overFloor;
        float h;  // the eye over the surface
        float radius;
    } cases[] = {
        {0, false, 0.0f, r},
        {0, false, 141.0f, 0.0f},  // more than 0.35 R above
        {0, false, -139.0f, std::sqrt(r * r - 8.163265f * 139.0f * 139.0f)},
        {0, true, 0.0f, r},
        {0, true, 141.0f, 0.0f},
        {1, false, 0.0f, 0.0f},
        {1, false, r, 0.8f * r},
        {1, true, r, 0.0f},
        {1, true, 0.0f, 0.0f},
        {1, true, 100.0f, 80.0f},
        {1, false, -10.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mode " << int(c.mode) << (c.overFloor ? " floor " : " ground ") << c.h);
        KTShadowPolygon viewer;
        const float base = c.overFloor ? 100.0f : 0.0f;
        viewer.InitViewer(WholeLevel, 0, QFVector3(200, 200, base + c.h), Eastward(400, c.mode));
        EXPECT_FLOAT_EQ(viewer.ViewRadius(c.overFloor ? onFloor : ground), c.radius);
    }
}

// The radius goes toward 400 by how near a light lies to the middle of the viewed area or of the
// cone's sides: within 10 all the way, beyond 110 not at all.
TEST(KTShadowViewRadius, BlendingNearLights)
{
    struct Case {
        const char* what;
        QFVector3 light;
        bool wall;
        int32_t testSight;
        float radius;
        float blended;
    } cases[] = {
        {"no light within 110", {650, 500, 0}, false, 0, 180.0f, 180.0f},
        {"a light within 10, wider", {292, 200, 5}, false, 0, 180.0f, 400.0f},
        {"a light within 10, narrower", {442, 200, 5}, false, 0, 500.0f, 400.0f},
        {"a light at 60", {350, 200, 0}, false, 0, 180.0f, 0.5f * 180.0f + 0.5f * 400.0f},
        {"a light behind a wall, sight not tested", {292, 200, 5}, true, 0, 180.0f, 400.0f},
        {"a light behind a wall, sight tested", {292, 200, 5}, true, 1, 180.0f, 180.0f},
        {"a light in sight, sight tested", {292, 200, 5}, false, 1, 180.0f, 400.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fixtures::ShadowSceneBuilder scene(16, 16);
        scene.Light(c.light, 30.0f);
        if (c.wall) scene.Prism(240, 150, 250, 250, 0, 100);
        auto grid = scene.Compile();
        KTShadowPolygon viewer;
        viewer.SetupRaster(0, 1024, 1024);
        viewer.InitViewer(WholeLevel, c.testSight, QFVector3(200, 200, 30), Eastward(400));
        KTShadowTarget ground;
        EXPECT_NEAR(viewer.BlendRadiusNearObjects(c.radius, ground), c.blended, 1e-3);
    }
}

TEST(KTShadowViewRadius, TargetsTakeTheBlendedRadiusOnlyWithTheSwitch)
{
    fixtures::ShadowSceneBuilder scene(16, 16);
    scene.Light(QFVector3(380, 200, 0), 30.0f);
    auto grid = scene.Compile();
    KTShadowPolygon viewer;
    viewer.SetupRaster(0, 1024, 1024);
    EXPECT_EQ(viewer.lightBlend, 0);
    viewer.Compute(WholeLevel, 0, QFVector3(200, 200, 0), Eastward(360), 0);
    ASSERT_EQ(viewer.targets.Count(), 1u);
    EXPECT_EQ(viewer.targets.At(0)->radius, 360.0f);
    viewer.SetLightBlend(1);
    viewer.Compute(WholeLevel, 0, QFVector3(200, 200, 0), Eastward(360), 0);
    ASSERT_EQ(viewer.targets.Count(), 1u);
    EXPECT_EQ(viewer.targets.At(0)->rawRadius, 360.0f);
    EXPECT_FLOAT_EQ(viewer.targets.At(0)->radius, 400.0f);
}

// An item over one obstacle with runs written as "1b 0b 0t 1t".
struct Clipping : testing::Test {
    fixtures::ShadowSceneBuilder scene{16, 16};
    // 0 (100, 100), 1 (200, 100), 2 (200, 200), 3 (100, 200).
    KTSightObstacle* hanging = scene.Prism(100, 100, 200, 200, 50, 100);
    KTSightObstacle* standing = scene.Prism(100, 100, 200, 200, 0, 100);
    KTSightObstacle* corner40 = scene.Outline(
        {QFVector3(100, 100, 40), QFVector3(200, 100, 30), QFVector3(200, 200, 30), QFVector3(100, 200, 30)},
        0, 3);
    KTSightObstacle* floorAt0 = scene.Floor(0, 0, 500, 500, 0, 0);
    KTSightObstacle* floorAt20 = scene.Floor(0, 0, 500, 500, 20, 0);
    KTSightObstacle* floorAt200 = scene.Floor(0, 0, 500, 500, 200, 0);
    std::unique_ptr<KTFastFindGrid> grid = scene.Compile();
    KTShadowObstacleItem item;

    ~Clipping() override
    {
        for (uint32_t i = 0; i < item.runs.Count(); ++i) delete item.runs.At(static_cast<int32_t>(i));
        for (uint32_t i = 0; i < item.castPolygons.Count(); ++i)
            delete item.castPolygons.At(static_cast<int32_t>(i));
    }

    void Runs(KTSightObstacle* obstacle, const std::vector<std::string>& runs)
    {
        item.obstacle = obstacle;
        for (const std::string& text : runs) {
            auto* run = new KTShadowRun;
            std::istringstream words(text);
            std::string word;
            while (words >> word)
                run->Append(KTShadowVertexRef{static_cast<uint16_t>(std::stoi(word)),
                                              static_cast<uint8_t>(word.back() == 't' ? 1 : 0)});
            item.runs.Append(run);
        }
    }
    std::vector<std::vector<QFVector3>> Polygons()
    {
        std::vector<std::vector<QFVector3>> out;
        for (uint32_t i = 0; i < item.castPolygons.Count(); ++i) {
            KTShadowCastPolygon& polygon = *item.castPolygons.At(static_cast<int32_t>(i));
            std::vector<QFVector3> points;
            for (uint32_t k = 0; k < polygon.Count(); ++k)
                points.push_back(polygon.At(static_cast<int32_t>(k)));
            out.push_back(points);
        }
        return out;
    }
};

using Polygon = std::vector<QFVector3>;
MATCHER_P(NearPolygon, expected, "")
{
    if (arg.size() != expected.size()) return false;
    for (size_t i = 0; i < arg.size(); ++i)
        if (std::fabs(arg[i].x - expected[i].x) > 1e-3f || std::fabs(arg[i].y - expected[i].y) > 1e-3f ||
            std::fabs(arg[i].z - expected[i].z) > 1e-3f)
            return false;
    return true;
}

TEST_F(Clipping, ARunWhollyAboveThePlaneKeepsItsCornersWithHeightsOverIt)
{
    Runs(hanging, {"1b 0b 0t 1t"});
    KTShadowPolygon::ClipRunsAbovePlane(item, floorAt20->topPlane);
    const auto polygons = Polygons();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_THAT(polygons[0],
                NearPolygon(Polygon{{200, 100, 30}, {100, 100, 30}, {100, 100, 80}, {200, 100, 80}}));
}

TEST_F(Clipping, ARunWhollyBelowGivesAnEmptyPolygonThatIsStillAppended)
{
    Runs(hanging, {"1b 0b 0t 1t", "2b 1b 1t 2t"});
    KTShadowPolygon::ClipRunsAbovePlane(item, floorAt200->topPlane);
    const auto polygons = Polygons();
    ASSERT_EQ(polygons.size(), 2u);
    EXPECT_TRUE(polygons[0].empty());
    EXPECT_TRUE(polygons[1].empty());
}

TEST_F(Clipping, ABuriedBaseBecomesTheFloorPoint)
{
    Runs(standing, {"1b 0b 0t 1t"});
    KTShadowPolygon::ClipRunsAbovePlane(item, floorAt20->topPlane);
    const auto polygons = Polygons();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_THAT(polygons[0],
                NearPolygon(Polygon{{200, 100, 0}, {100, 100, 0}, {100, 100, 80}, {200, 100, 80}}));
}

TEST_F(Clipping, ASlopedPlaneCutsTheRingWhereItCrossesIt)
{
    // z = x / 2: 50 under x = 100, 100 under x = 200; the top ring at 60 is above it for x < 120.
    QFTriangle slope(QFVector3(0, 0, 0), QFVector3(100, 0, 50), QFVector3(0, 100, 0));
    slope.Update();
    Runs(hanging, {"0t 1t 2t 3t"});
    // Lift the ring to 60 for this test alone.
    for (uint32_t i = 0; i < 4; ++i) hanging->points.At(i).top = 60.0f;
    KTShadowPolygon::ClipRunsAbovePlane(item, slope);
    const auto polygons = Polygons();
    ASSERT_EQ(polygons.size(), 1u);
    EXPECT_THAT(polygons[0],
                NearPolygon(Polygon{{100, 100, 10}, {120, 100, 0}, {120, 200, 0}, {100, 200, 10}}));
}

// Corner 0 lies exactly on the clip height 40, the others under it. Kept, it gives its own point;
// dropped, the ring is cut right at it, on both sides.
TEST_F(Clipping, ACornerExactlyAtTheUpperStorey)
{
    const Polygon keptAbove{{100, 100, 0}, {100, 100, 0}, {100, 100, 0}};
    const Polygon keptBelow{{100, 100, 0}, {200, 100, -10}, {200, 200, -10}, {100, 200, -10}};
    const Polygon droppedBelow{{100, 100, 0},   {100, 100, 0},   {100, 100, 0},
                               {200, 100, -10}, {200, 200, -10}, {100, 200, -10}};
    Runs(corner40, {"0t 1t 2t 3t"});
    KTShadowPolygon::ClipRunsAboveUpperFlat(item);
    KTShadowPolygon::ClipRunsBelowUpperFlat(item);
    KTShadowPolygon::ClipRunsAboveUpperPlane(item, floorAt0->topPlane);
    KTShadowPolygon::ClipRunsBelowUpperPlane(item, floorAt0->topPlane);
    const auto polygons = Polygons();
    ASSERT_EQ(polygons.size(), 4u);
    EXPECT_THAT(polygons[0], NearPolygon(keptAbove));
    EXPECT_THAT(polygons[1], NearPolygon(keptBelow));
    EXPECT_THAT(polygons[2], NearPolygon(keptAbove));
    EXPECT_THAT(polygons[3], NearPolygon(droppedBelow));
}

// The counters that one target's casting moves: the edges' and the counter events' upper
// values. The computation has run; the target is cast again on its own.
std::set<uint8_t> CastCounters(KTShadowPolygon& viewer, uint32_t target)
{
    viewer.ResetRaster();
    EXPECT_TRUE(viewer.CastTarget(*viewer.targets.At(static_cast<int32_t>(target))));
    std::set<uint8_t> counters;
    for (const KTShadowEdge* edge : viewer.edges) counters.insert(edge->upper);
    for (const KTShadowEvent* event : viewer.events)
        if (event->kind == KTShadowEvent::Counter) counters.insert(event->counterIndex);
    return counters;
}

// The eye exactly on the floor counts as under it: only the storey above casts, from below (its
// edges on the upper counter). An eye a storey up or higher casts on the floor only: exactly on
// the storey above, every corner below it lies beyond the eye from below.
TEST(KTShadowCastTarget, AnEyeOnAPlaneCountsAsAtOrBelowIt)
{
    struct Case {
        float eyeZ;
        std::set<uint8_t> counters;
    } cases[] = {{0.0f, {1}}, {40.0f, {0}}, {40.5f, {0}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eyeZ);
        fixtures::ShadowSceneBuilder scene(16, 16);
        scene.Prism(300, 150, 350, 250, 0, 30);
        auto grid = scene.Compile();
        KTShadowPolygon viewer;
        viewer.Compute(WholeLevel, 0, QFVector3(200, 200, c.eyeZ), Eastward(400), 0);
        ASSERT_EQ(viewer.targets.Count(), 1u);
        EXPECT_EQ(CastCounters(viewer, 0), c.counters);
        // The eye's height is restored above the floor.
        EXPECT_FLOAT_EQ(viewer.eyeHeight, c.eyeZ > 0.0f ? c.eyeZ : c.eyeZ - 40.0f);
    }
}

TEST(KTShadowCastTarget, AFloorsOwnPrismCastsNothingOntoIt)
{
    fixtures::ShadowSceneBuilder scene(16, 16);
    KTSightObstacle* floor = scene.Floor(300, 150, 400, 250, 20, 0);
    scene.Prism(500, 180, 550, 220, 0, 60);
    auto grid = scene.Compile();
    KTShadowPolygon viewer;
    viewer.Compute(WholeLevel, 0, QFVector3(200, 200, 60), Eastward(500), 0);
    ASSERT_EQ(viewer.targets.Count(), 2u);
    ASSERT_EQ(viewer.targets.At(1)->obstacle, floor);
    // The floor's shadow falls on the ground beyond its near side; on its own target nothing of
    // it is cast, and the prism's shadow lies beyond the floor's window.
    EXPECT_FALSE(CastCounters(viewer, 0).empty());
    EXPECT_TRUE(std::all_of(viewer.edges.begin(), viewer.edges.end(),
                            [](const KTShadowEdge* e) { return e->x1 > 300; }));
    EXPECT_TRUE(CastCounters(viewer, 1).empty());
    EXPECT_TRUE(viewer.edges.empty());
    // On the floor's target the eye is 40 above it, and the counts are the floors'.
    EXPECT_EQ(viewer.windingCounts[1], 2);
}

// The older whole-obstacle clip: the part of the prism above the plane, its bases raised onto
// the plane where the plane cuts through it.
TEST(KTShadowClipObstacles, ACopyKeepsThePartAboveThePlane)
{
    fixtures::ShadowSceneBuilder scene(16, 16);
    KTSightObstacle* prism = scene.Prism(100, 100, 200, 200, 0, 60);
    auto grid = scene.Compile();
    QFTriangle slope(QFVector3(0, 0, 0), QFVector3(100, 0, 50), QFVector3(0, 100, 0));
    slope.Update();
    KTShadowPolygon viewer;
    auto* item = new KTShadowObstacleItem;
    item->obstacle = prism;
    viewer.obstacleItems.Append(item);
    viewer.ClipObstaclesToPlane(slope);
    ASSERT_NE(item->copy, nullptr);
    std::vector<KTSightObstaclePoint> points;
    for (uint32_t i = 0; i < item->copy->points.Count(); ++i) points.push_back(item->copy->points.At(i));
    // The last point first, then each point and crossing in order.
    const std::vector<KTSightObstaclePoint> expected{
        {100, 200, 60, 50}, {100, 100, 60, 50}, {120, 100, 60, 60}, {120, 200, 60, 60}, {100, 200, 60, 50}};
    ASSERT_EQ(points.size(), expected.size());
    for (size_t i = 0; i < points.size(); ++i) {
        EXPECT_NEAR(points[i].x, expected[i].x, 1e-3);
        EXPECT_NEAR(points[i].y, expected[i].y, 1e-3);
        EXPECT_NEAR(points[i].top, expected[i].top, 1e-3);
        EXPECT_NEAR(points[i].base, expected[i].base, 1e-3);
    }
    // A plane over the whole prism leaves no copy.
    QFTriangle high(QFVector3(0, 0, 500), QFVector3(100, 0, 500), QFVector3(0, 100, 500));
    high.Update();
    viewer.ClipObstaclesToPlane(high);
    EXPECT_EQ(item->copy, nullptr);
}

}  // namespace
