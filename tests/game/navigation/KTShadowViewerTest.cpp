// The shadow viewer's cone, the floors it takes as targets and the occluders it collects with
// their flags.
#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridList.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"
#include "game/navigation/KTShadowWorld.h"
#include "support/SilentDebugDraw.h"
#include "tools/ShadowScene.h"

namespace {

KTShadowViewer Viewer(float halfAngle, uint16_t range, QFGeoVector2D direction = {1.0f, 0.0f},
                      uint8_t mode = 0)
{
    KTShadowViewer v;
    v.mode = mode;
    v.halfAngle = halfAngle;
    v.direction = direction;
    v.range = range;
    return v;
}

const QFGeoBoundingBox2D WholeLevel(0, 0, 1024, 1024);

// The angle of a fan direction with the view's foreshortening taken out.
float TrueAngle(const QFGeoPoint2D& d) { return std::atan2(d.y / KTShadowPolygon::ViewYScale, d.x); }

TEST(KTShadowViewer, AZeroDirectionLooksAlongPlusX)
{
    KTShadowPolygon viewer;
    viewer.InitViewer(WholeLevel, 0, QFVector3(100, 100, 30), Viewer(0.5f, 300, QFGeoVector2D(0, 0)));
    EXPECT_EQ(viewer.viewDirection.x, 1.0f);
    EXPECT_EQ(viewer.viewDirection.y, 0.0f);
    // Any other direction is made a unit vector.
    viewer.InitViewer(WholeLevel, 0, QFVector3(100, 100, 30), Viewer(0.5f, 300, QFGeoVector2D(0, -7)));
    EXPECT_FLOAT_EQ(viewer.viewDirection.y, -1.0f);
    // The view box loses its last row and column.
    EXPECT_EQ(viewer.viewBox.max.x, 1023.0f);
    EXPECT_EQ(viewer.viewBox.max.y, 1023.0f);
}

TEST(KTShadowViewer, AHalfAngleOfZeroGivesThreeFanPointsAlongTheView)
{
    KTShadowPolygon viewer;
    viewer.InitViewer(WholeLevel, 0, QFVector3(100, 100, 30), Viewer(0.0f, 1000, QFGeoVector2D(0, 1)));
    ASSERT_EQ(viewer.coneFan.PointCount(), 3u);
    EXPECT_EQ(viewer.coneFan.Point(0), QFGeoPoint2D(100, 100));
    EXPECT_EQ(viewer.coneFan.Point(1), viewer.coneFan.Point(2));
    EXPECT_NEAR(viewer.coneFan.Point(1).y, KTShadowPolygon::ViewYScale, 1e-6);
}

// The fan has floor(A / (90 / R)) directions between its edges, A the full opening, spaced
// evenly; a range below 90 / A has none.
TEST(KTShadowViewer, TheFanCutsTheArcIntoPiecesOfAtMost90Units)
{
    struct Case {
        float halfAngle;
        uint16_t range;
        uint32_t between;
    } cases[] = {{0.3f, 100, 0},      {0.5f, 89, 0},    {0.5f, 91, 1},      {0.5f, 200, 2},
                 {0.785398f, 400, 6}, {1.5f, 1000, 33}, {3.0f, 50000, 3333}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.halfAngle << " at " << c.range);
        KTShadowPolygon viewer;
        viewer.InitViewer(WholeLevel, 0, QFVector3(500, 500, 0), Viewer(c.halfAngle, c.range));
        ASSERT_EQ(viewer.coneFan.PointCount(), c.between + 3);
        const float step = 2.0f * c.halfAngle / static_cast<float>(c.between + 1);
        for (uint32_t i = 1; i < c.between + 3; ++i)
            EXPECT_NEAR(TrueAngle(viewer.coneFan.Point(i)), -c.halfAngle + static_cast<float>(i - 1) * step,
                        2e-4);
        // The cone's box holds the eye and the fan's arc at distance R.
        EXPECT_TRUE(viewer.coneBox.Contains(QFGeoPoint2D(500, 500)));
        for (uint32_t i = 1; i < c.between + 3; ++i)
            EXPECT_TRUE(viewer.coneBox.Contains(QFGeoPoint2D(500, 500) +
                                                static_cast<float>(c.range) * viewer.coneFan.Point(i)));
    }
}

// The one-corner test per cone edge answers as testing all four corners would: false exactly
// when every corner lies outside the same edge.
TEST(KTShadowViewer, TheConeTestMatchesTheFourCorners)
{
    std::mt19937 random(7);
    std::uniform_real_distribution<float> coordinate(-300.0f, 300.0f), size(0.0f, 120.0f);
    const QFGeoPoint2D eye(0, 0);
    uint32_t outside = 0, inside = 0;
    std::vector<bool> leftQuadrants(4), rightQuadrants(4);
    for (int d = 0; d < 16; ++d) {
        for (float half : {0.1f, 0.6f, 1.2f}) {
            const float a = static_cast<float>(d) * 0.3927f + 0.05f;
            KTShadowPolygon viewer;
            viewer.InitViewer(WholeLevel, 0, QFVector3(eye.x, eye.y, 0),
                              Viewer(half, 300, QFGeoVector2D(std::cos(a), std::sin(a))));
            leftQuadrants[(viewer.coneLeft.x > 0) * 2 + (viewer.coneLeft.y > 0)] = true;
            rightQuadrants[(viewer.coneRight.x > 0) * 2 + (viewer.coneRight.y > 0)] = true;
            for (int k = 0; k < 40; ++k) {
                const float x = coordinate(random), y = coordinate(random);
                const QFGeoBoundingBox2D box(x, y, x + size(random), y + size(random));
                const QFGeoPoint2D corners[4] = {
                    box.min, {box.max.x, box.min.y}, box.max, {box.min.x, box.max.y}};
                bool allLeft = true, allRight = true;
                for (const QFGeoPoint2D& c : corners) {
                    if (viewer.coneLeft.Cross(c - eye, 1.0f) >= 0.0f) allLeft = false;
                    if (viewer.coneRight.Cross(c - eye, 1.0f) <= 0.0f) allRight = false;
                }
                const bool expected = !allLeft && !allRight;
                EXPECT_EQ(viewer.TargetInCone(box), expected) << x << ", " << y << " direction " << a;
                (expected ? inside : outside)++;
            }
        }
    }
    // Every direction case of both edges, and both answers, were met.
    for (int q = 0; q < 4; ++q) {
        EXPECT_TRUE(leftQuadrants[q]);
        EXPECT_TRUE(rightQuadrants[q]);
    }
    EXPECT_GT(inside, 100u);
    EXPECT_GT(outside, 100u);
}

// A world that records what the viewer asks of it.
struct RecordingShadowWorld : KTShadowWorld {
    RecordingShadowWorld() { SetCurrent(this); }
    ~RecordingShadowWorld() override { SetCurrent(nullptr); }
    int32_t MapSurface() const override { return 17; }
    void RedrawGroundEffects(const QFGeoBoundingBox2D& box) override { redrawn.push_back(box); }
    std::vector<QFGeoBoundingBox2D> redrawn;
};

// An eye looking east under a high floor: the floor is shown far up the screen, beyond the
// cone's box.
struct HighEye : testing::Test {
    fixtures::ShadowSceneBuilder scene{16, 16};
    KTSightObstacle* floor = scene.Floor(300, 500, 500, 600, 200, 0);
    std::unique_ptr<KTFastFindGrid> grid = scene.Compile();
    RecordingShadowWorld world;
    KTShadowPolygon viewer;
    const QFVector3 eye{200, 600, 100};
    const KTShadowViewer looking = Viewer(0.5f, 400);
};

TEST_F(HighEye, AViewMissingTheConeHasNoGroundButStillFindsFloors)
{
    viewer.SetupRaster(0, 300, 220);
    EXPECT_EQ(viewer.mapSurface, 17);
    // First with the whole level in view: the ground and the floor.
    viewer.Compute(WholeLevel, 0, eye, looking, 0);
    ASSERT_EQ(viewer.targets.Count(), 2u);
    EXPECT_EQ(viewer.targets.At(0)->obstacle, nullptr);
    const QFGeoBoundingBox2D wide = viewer.screenBox;

    // Then a view that shows the floor but not the cone.
    const QFGeoBoundingBox2D view(250, 200, 550, 420);
    viewer.Compute(view, 0, eye, looking, 0);
    ASSERT_FALSE(view.Intersects(viewer.coneBox));
    ASSERT_EQ(viewer.targets.Count(), 1u);
    KTShadowTarget& target = *viewer.targets.At(0);
    EXPECT_EQ(target.obstacle, floor);
    // The outline starts at the eye's foot on the floor, shown 200 up; the eye is 100 under it.
    EXPECT_EQ(target.outline.PointCount(), viewer.coneFan.PointCount());
    EXPECT_EQ(target.outline.Point(0), QFGeoPoint2D(200, 400));
    EXPECT_FLOAT_EQ(target.rawRadius, std::sqrt(400.0f * 400.0f - 8.163265f * 100.0f * 100.0f));
    EXPECT_EQ(target.windowBox.min, QFGeoPoint2D(target.box.min.x - 250, target.box.min.y - 200));
    // The screen box is this computation's floor alone, not grown from the earlier one; the
    // masks' stamping takes in its last row and column.
    EXPECT_NE(viewer.screenBox, wide);
    const QFGeoBoundingBox2D stamped(target.box.min, target.box.max + QFGeoVector2D(1.0f, 1.0f));
    EXPECT_EQ(viewer.screenBox, stamped);
    ASSERT_EQ(world.redrawn.size(), 2u);
    EXPECT_EQ(world.redrawn[1], stamped);
}

TEST(KTShadowViewer, FloorsOfOneLayerKeepTheGridsOrderAfterTheGround)
{
    fixtures::ShadowSceneBuilder scene(16, 16);
    KTSightObstacle* a = scene.Floor(300, 150, 360, 200, 10, 2);
    KTSightObstacle* b = scene.Floor(400, 150, 460, 200, 20, 1);
    KTSightObstacle* c = scene.Floor(300, 220, 360, 260, 30, 2);
    KTSightObstacle* d = scene.Floor(400, 220, 460, 260, 5, 0);
    // Beyond the left edge of the cone: neither a target nor an occluder.
    KTSightObstacle* outside = scene.Floor(250, 20, 400, 40, 10, 0);
    auto grid = scene.Compile();
    KTShadowPolygon viewer;
    viewer.Compute(WholeLevel, 0, QFVector3(200, 200, 50), Viewer(0.6f, 400), 0);

    // The grid's own order of the floors of layer 2.
    KTGridList<KTSightObstacle> gathered;
    grid->GatherSightObstaclesInRect(gathered, 0, viewer.coneBox, KTShadowPolygon::FloorMask);
    std::vector<KTSightObstacle*> layer2;
    for (KTSightObstacle* o : gathered)
        if (o->layer == 2) layer2.push_back(o);
    ASSERT_EQ(layer2.size(), 2u);

    ASSERT_EQ(viewer.targets.Count(), 5u);
    EXPECT_EQ(viewer.targets.At(0)->obstacle, nullptr);
    EXPECT_EQ(viewer.targets.At(1)->obstacle, d);
    EXPECT_EQ(viewer.targets.At(2)->obstacle, b);
    EXPECT_EQ(viewer.targets.At(3)->obstacle, layer2[0]);
    EXPECT_EQ(viewer.targets.At(4)->obstacle, layer2[1]);
    EXPECT_TRUE((layer2[0] == a && layer2[1] == c) || (layer2[0] == c && layer2[1] == a));

    for (uint32_t i = 0; i < viewer.obstacleItems.Count(); ++i)
        EXPECT_NE(viewer.obstacleItems.At(static_cast<int32_t>(i))->obstacle, outside);
    EXPECT_EQ(viewer.obstacleItems.Count(), 4u);
}

// castsOnUpper holds while the top lies less than a storey under the eye; topSeen and baseSeen
// tell on which side of the top and base planes the eye stands.
TEST(KTShadowViewer, OccluderFlagsFollowTheEyesHeight)
{
    struct Case {
        float eyeZ;
        bool topSeen, baseSeen, castsOnLevel, castsOnUpper;
    } cases[] = {
        {300.0f, true, false, true, false},  // above the prism
        {240.5f, true, false, true, false},  // the top 40.5 under the eye
        {240.0f, true, false, true, false},  // exactly a storey under it
        {239.5f, true, false, true, true},   // less than a storey
        {150.0f, false, false, true, true},  // beside it
        {50.0f, false, true, false, true},   // under its base
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eyeZ);
        fixtures::ShadowSceneBuilder scene(16, 16);
        scene.Prism(300, 150, 400, 250, 100, 200);
        auto grid = scene.Compile();
        KTShadowPolygon viewer;
        viewer.InitViewer(WholeLevel, 0, QFVector3(200, 200, c.eyeZ), Viewer(0.6f, 1000));
        viewer.BuildObstacleItems();
        ASSERT_EQ(viewer.obstacleItems.Count(), 1u);
        const KTShadowObstacleItem& item = *viewer.obstacleItems.At(0);
        EXPECT_EQ(item.topSeen != 0, c.topSeen);
        EXPECT_EQ(item.baseSeen != 0, c.baseSeen);
        EXPECT_EQ(item.castsOnLevel != 0, c.castsOnLevel);
        EXPECT_EQ(item.castsOnUpper != 0, c.castsOnUpper);
    }
}

TEST(KTShadowViewer, APrismOnTheGroundShowsNoBaseAndCastsOnTheLevel)
{
    fixtures::ShadowSceneBuilder scene(16, 16);
    scene.Prism(300, 150, 400, 250, 0, 200);
    auto grid = scene.Compile();
    KTShadowPolygon viewer;
    viewer.InitViewer(WholeLevel, 0, QFVector3(200, 200, -20), Viewer(0.6f, 1000));
    viewer.BuildObstacleItems();
    ASSERT_EQ(viewer.obstacleItems.Count(), 1u);
    EXPECT_EQ(viewer.obstacleItems.At(0)->baseSeen, 0);
    EXPECT_EQ(viewer.obstacleItems.At(0)->castsOnLevel, 1);
}

// The view volume drawn as its horizontal slices every 10 units up to 0.35 R from the eye, the
// eye's own level marked, and the slice at the ground.
TEST(KTShadowViewer, TheSphereIsDrawnSliceBySlice)
{
    struct Circles : testsupport::SilentDebugDraw {
        void DrawCircle(const QFGeoPoint2D& centre, float radius, uint16_t colour) override
        {
            drawn.push_back({centre, radius, colour});
        }
        struct Circle {
            QFGeoPoint2D centre;
            float radius;
            uint32_t colour;
        };
        std::vector<Circle> drawn;
    } circles;
    KTLevelDebugDraw::SetCurrent(&circles);
    KTShadowPolygon viewer;
    viewer.InitViewer(WholeLevel, 0, QFVector3(300, 400, 50), Viewer(0.5f, 400));
    viewer.DrawSphere();
    KTLevelDebugDraw::SetCurrent(nullptr);
    // c = -130 .. 130, then the ground.
    ASSERT_EQ(circles.drawn.size(), 28u);
    for (int b = -13; b <= 13; ++b) {
        const auto& circle = circles.drawn[static_cast<size_t>(b + 13)];
        const float c = 10.0f * static_cast<float>(b);
        EXPECT_EQ(circle.centre, QFGeoPoint2D(300, 400 - 50 - c));
        EXPECT_EQ(circle.radius, std::trunc(std::sqrt(400.0f * 400.0f - 8.163265f * c * c)));
        EXPECT_EQ(circle.colour, b == 0 ? 64000u : 0u);
    }
    EXPECT_EQ(circles.drawn.back().centre, QFGeoPoint2D(300, 400));
    EXPECT_EQ(circles.drawn.back().radius, std::trunc(std::sqrt(400.0f * 400.0f - 8.163265f * 2500.0f)));
    EXPECT_EQ(circles.drawn.back().colour, 0xFFFFu);
}

}  // namespace
