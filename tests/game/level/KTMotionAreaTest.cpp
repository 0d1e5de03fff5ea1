// Motion areas: links far enough away, the projection area under a point, the way along a
// corner line and who may enter.
#include <gtest/gtest.h>

#include "game/level/KTDoor.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"

namespace {

// A square surface at the given height, with its sight area.
struct Surface {
    KTSightObstacle obstacle;
    std::unique_ptr<KTSectorSightArea> sight;
    Surface(float x0, float y0, float x1, float y1, float height)
    {
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            obstacle.AddVertex(QFVector3(x, y + height, height));
        sight.reset(obstacle.Clone());
        sight->bounds = QFGeoBoundingBox2D(x0, y0, x1, y1);  // as the level reader sets it
    }
};

TEST(MotionArea, FindDistantLink)
{
    KTLevelCounters::ResetForMission();
    KTSectorMotionArea area;
    KTDoor near, exact;
    near.endB = KTMapPosition(50, 99, 0, &area);
    exact.endB = KTMapPosition(-100, 20, 0, &area);
    area.AddLink(&near, true);
    EXPECT_EQ(area.FindDistantLink(QFGeoPoint2D(0, 0), 100), nullptr);
    area.AddLink(&exact, true);
    EXPECT_EQ(area.FindDistantLink(QFGeoPoint2D(0, 0), 100), &exact);  // exactly at the distance
    EXPECT_TRUE(area.HasDoorLink());
}

TEST(MotionArea, ProjectionAreaUnderAPoint)
{
    KTLevelCounters::ResetForMission();
    KTSectorMotionArea area;
    Surface low(0, 0, 100, 100, 10), high(50, 50, 150, 150, 30), same(0, 0, 100, 100, 10);
    area.projectionAreas.Add(&low.obstacle);
    // One area that does not hold the point: none, whatever its height.
    EXPECT_EQ(area.FindProjectionAreaAt(QFGeoPoint2D(120, 120)), nullptr);
    EXPECT_EQ(area.FindProjectionAreaAt(QFGeoPoint2D(20, 20)), &low.obstacle);
    area.projectionAreas.Add(&high.obstacle);
    EXPECT_EQ(area.FindProjectionAreaAt(QFGeoPoint2D(70, 70)), &high.obstacle);
    area.projectionAreas.Add(&same.obstacle);
    EXPECT_EQ(area.FindProjectionAreaAt(QFGeoPoint2D(20, 20)), &low.obstacle);  // equal heights: the first
}

TEST(MotionArea, PathAlongCornerLine)
{
    KTLevelCounters::ResetForMission();
    KTSectorMotionArea area;
    QFPointList2D none;
    bool forward = false;
    EXPECT_FALSE(area.PathAlongCornerLine(none, forward, QFGeoPoint2D(0, 0), QFGeoPoint2D(1, 1)));
    auto* line = new QFPointList2D;
    for (auto [x, y] : {std::pair{0.0f, 0.0f}, {100.0f, 0.0f}, {100.0f, 100.0f}, {200.0f, 100.0f}})
        line->Add(QFGeoPoint2D(x, y));
    area.cornerPolylines.Add(line);

    QFPointList2D path;
    ASSERT_TRUE(area.PathAlongCornerLine(path, forward, QFGeoPoint2D(20, 10), QFGeoPoint2D(180, 110)));
    EXPECT_TRUE(forward);
    ASSERT_EQ(path.Count(), 4u);
    EXPECT_EQ(path.At(0), QFGeoPoint2D(20, 0));
    EXPECT_EQ(path.At(1), QFGeoPoint2D(100, 0));
    EXPECT_EQ(path.At(2), QFGeoPoint2D(100, 100));
    EXPECT_EQ(path.At(3), QFGeoPoint2D(180, 100));

    QFPointList2D back;
    ASSERT_TRUE(area.PathAlongCornerLine(back, forward, QFGeoPoint2D(180, 110), QFGeoPoint2D(20, 10)));
    EXPECT_FALSE(forward);
    ASSERT_EQ(back.Count(), 4u);
    EXPECT_EQ(back.At(1), QFGeoPoint2D(100, 100));
    EXPECT_EQ(back.At(2), QFGeoPoint2D(100, 0));

    // Both points nearest to one segment: two points, the direction by the segment's.
    QFPointList2D one;
    ASSERT_TRUE(area.PathAlongCornerLine(one, forward, QFGeoPoint2D(70, -5), QFGeoPoint2D(30, 5)));
    EXPECT_EQ(one.Count(), 2u);
    EXPECT_FALSE(forward);
}

TEST(MotionArea, RestrictedEntryAndLooseCorners)
{
    KTLevelCounters::ResetForMission();
    KTSectorMotionArea area;
    EXPECT_TRUE(area.CanEnter(nullptr, 0, 1));
    area.hasLooseCornerLines = 1;
    EXPECT_FALSE(area.CanEnter(nullptr, 0, 1));
    EXPECT_TRUE(area.CanEnter(nullptr, 0, 0));
    EXPECT_EQ(area.kind, 0x3u);
}

}  // namespace
