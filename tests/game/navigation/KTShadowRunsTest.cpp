// The silhouette runs of a prism as the eye sees it, in the four cases of which faces the eye
// sees, and the runs dropped for lying outside the view cone.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSightObstacle.h"
#include "game/navigation/KTShadowPolygon.h"
#include "tools/ShadowScene.h"

namespace {

struct ShadowRuns : testing::Test {
    fixtures::ShadowSceneBuilder scene{16, 16};
    // Clockwise on the map: 0 (100, 100), 1 (200, 100), 2 (200, 200), 3 (100, 200).
    KTSightObstacle* square = scene.Prism(100, 100, 200, 200, 10, 50);
    // The same square the other way round.
    KTSightObstacle* reversed = scene.Outline(
        {QFVector3(100, 100, 50), QFVector3(100, 200, 50), QFVector3(200, 200, 50), QFVector3(200, 100, 50)},
        10, 3);
    // 0 (100, 100), 1 (200, 100), 2 (150, 200).
    KTSightObstacle* triangle =
        scene.Outline({QFVector3(100, 100, 50), QFVector3(200, 100, 50), QFVector3(150, 200, 50)}, 10, 3);
    std::unique_ptr<KTFastFindGrid> grid = scene.Compile();

    // The runs, " | " between them.
    static std::string RunsOf(KTSightObstacle* obstacle, const QFGeoPoint2D& eye, bool topSeen, bool baseSeen)
    {
        KTShadowPolygon viewer;
        viewer.eyePoint = eye;
        auto* item = new KTShadowObstacleItem;
        item->obstacle = obstacle;
        item->topSeen = topSeen;
        item->baseSeen = baseSeen;
        viewer.obstacleItems.Append(item);
        viewer.BuildRuns();
        std::string text;
        for (uint32_t i = 0; i < item->runs.Count(); ++i)
            text += (i ? " | " : "") + fixtures::DumpRun(*item->runs.At(static_cast<int32_t>(i)));
        return text;
    }
};

// Seen from the eight sides, in each case: both faces seen (the walls facing away), none seen
// (the walls facing the eye), the top seen (one ring of the whole outline, bases where the walls
// face the eye), the base seen (the same with the levels exchanged, pushed at the front).
TEST_F(ShadowRuns, APrismSeenFromEightSidesGivesItsRingsInEachCase)
{
    struct Case {
        const char* side;
        QFGeoPoint2D eye;
        const char* both;
        const char* none;
        const char* top;
        const char* base;
    } cases[] = {
        {"north",
         {150, 0},
         "0b 3b 2b 1b 1t 2t 3t 0t",
         "1t 0t 0b 1b",
         "0b 1b 1t 2t 3t 0t",
         "0b 3b 2b 1b 1t 0t"},
        {"north-east",
         {300, 0},
         "0b 3b 2b 2t 3t 0t",
         "2t 1t 0t 0b 1b 2b",
         "0b 1b 2b 2t 3t 0t",
         "0b 3b 2b 2t 1t 0t"},
        {"east",
         {300, 150},
         "1b 0b 3b 2b 2t 3t 0t 1t",
         "2t 1t 1b 2b",
         "1t 1b 2b 2t 3t 0t",
         "0b 3b 2b 2t 1t 1b"},
        {"south-east",
         {300, 300},
         "1b 0b 3b 3t 0t 1t",
         "3t 2t 1t 1b 2b 3b",
         "1t 1b 2b 3b 3t 0t",
         "0b 3b 3t 2t 1t 1b"},
        {"south",
         {150, 300},
         "2b 1b 0b 3b 3t 0t 1t 2t",
         "3t 2t 2b 3b",
         "1t 2t 2b 3b 3t 0t",
         "0b 3b 3t 2t 2b 1b"},
        {"south-west",
         {0, 300},
         "2b 1b 0b 0t 1t 2t",
         "0t 3t 2t 2b 3b 0b",
         "0t 1t 2t 2b 3b 0b",
         "0t 3t 2t 2b 1b 0b"},
        {"west",
         {0, 150},
         "3b 2b 1b 0b 0t 1t 2t 3t",
         "0t 3t 3b 0b",
         "0t 1t 2t 3t 3b 0b",
         "0t 3t 3b 2b 1b 0b"},
        {"north-west",
         {0, 0},
         "3b 2b 1b 1t 2t 3t",
         "1t 0t 3t 3b 0b 1b",
         "1b 1t 2t 3t 3b 0b",
         "0t 3t 3b 2b 1b 1t"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        EXPECT_EQ(RunsOf(square, c.eye, true, true), c.both);
        EXPECT_EQ(RunsOf(square, c.eye, false, false), c.none);
        EXPECT_EQ(RunsOf(square, c.eye, true, false), c.top);
        EXPECT_EQ(RunsOf(square, c.eye, false, true), c.base);
    }
}

TEST_F(ShadowRuns, OneEdgeFacingAwayGivesItsWallQuad)
{
    // Only edge 1 (from point 0 to point 1) has the eye on its inner side.
    EXPECT_EQ(RunsOf(triangle, {150, 400}, true, true), "1b 0b 0t 1t");
    // Only the closing edge, from the last point back to point 0.
    EXPECT_EQ(RunsOf(triangle, {260, 80}, true, true), "0b 2b 2t 0t");
}

TEST_F(ShadowRuns, AStripAcrossPointZeroIsOneRun)
{
    // South-east of the square the closing edge and edge 1 face away.
    EXPECT_EQ(RunsOf(square, {300, 300}, true, true), "1b 0b 3b 3t 0t 1t");
    // The same strip of the edges facing the eye, with the square's outline reversed.
    EXPECT_EQ(RunsOf(reversed, {300, 300}, false, false), "1t 0t 3t 3b 0b 1b");
}

TEST_F(ShadowRuns, AZeroFacingCountsAsNotFrontOnTheClosingEdgeAndNotAwayInside)
{
    // The eye on the line of the closing edge (x = 100): that edge gives its top corners.
    EXPECT_EQ(RunsOf(square, {100, 300}, true, false), "1t 2t 2b 3b 3t 0t");
    // The eye on the line of edge 1 of the triangle (y = 100): that edge does not face away, so
    // only the closing edge gives a wall.
    EXPECT_EQ(RunsOf(triangle, {260, 100}, true, true), "0b 2b 2t 0t");
}

// With the eye inside the outline every wall faces away (or, the outline reversed, every wall
// faces the eye): there is no outside to throw a shadow from, and no run. The single-level cases
// give one ring of one level.
TEST_F(ShadowRuns, AnEyeInsideThePrismGivesNoStripRun)
{
    EXPECT_EQ(RunsOf(square, {150, 150}, true, true), "");
    EXPECT_EQ(RunsOf(reversed, {150, 150}, false, false), "");
    EXPECT_EQ(RunsOf(square, {150, 150}, true, false), "1t 2t 3t 0t");
    EXPECT_EQ(RunsOf(reversed, {150, 150}, false, true), "0t 3t 2t 1t");
}

TEST_F(ShadowRuns, RunsOutsideOneConeEdgeAreDropped)
{
    KTShadowPolygon viewer;
    const QFGeoBoundingBox2D view(0, 0, 1024, 1024);
    KTShadowViewer eastward;
    eastward.direction = QFGeoVector2D(1, 0);
    eastward.halfAngle = 0.3f;
    eastward.range = 500;
    // The square's runs from three eyes: south of it (the square outside the left edge), north of
    // it (outside the right edge), and west of it (inside the cone).
    struct Case {
        QFVector3 eye;
        bool kept;
    } cases[] = {{{150, 600, 0}, false}, {{150, -300, 0}, false}, {{0, 150, 0}, true}, {{0, 100, 0}, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.eye.y);
        viewer.InitViewer(view, 0, c.eye, eastward);
        viewer.ClearAll();
        auto* item = new KTShadowObstacleItem;
        item->obstacle = square;
        item->topSeen = item->baseSeen = 1;
        viewer.obstacleItems.Append(item);
        viewer.BuildRuns();
        ASSERT_EQ(item->runs.Count(), 1u);
        EXPECT_EQ(viewer.RunMeetsCone(square->points, *item->runs.At(0)), c.kept);
        viewer.DropRunsOutsideCone();
        EXPECT_EQ(item->runs.Count(), c.kept ? 1u : 0u);
    }
}

}  // namespace
