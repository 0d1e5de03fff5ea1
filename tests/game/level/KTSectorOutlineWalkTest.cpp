// The walk from one point to another along a sector's outline: the nearest outline points, the
// corners between them the shorter way round and the sense; a cornered motion area walks its
// corner line instead. And the link's view of a door.
#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/QFPointList2D.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"

namespace {

// The points of the way, to a thousandth of a unit (a projection rounds).
void ExpectPath(const QFPointList2D& path, const std::vector<QFGeoPoint2D>& expected)
{
    ASSERT_EQ(path.Count(), expected.size());
    for (uint32_t i = 0; i < path.Count(); ++i) {
        EXPECT_NEAR(path.At(i).x, expected[i].x, 1e-3) << "point " << i;
        EXPECT_NEAR(path.At(i).y, expected[i].y, 1e-3) << "point " << i;
    }
}

// The square (0,0) (100,0) (100,100) (0,100), walked between points near its sides.
TEST(SectorOutlineWalk, TheCornersBetweenTheShorterWayRound)
{
    KTLevelCounters::ResetForMission();
    KTSector square;
    for (const QFGeoPoint2D& p :
         {QFGeoPoint2D(0, 0), QFGeoPoint2D(100, 0), QFGeoPoint2D(100, 100), QFGeoPoint2D(0, 100)})
        square.AddPoint(p);
    struct Case {
        QFGeoPoint2D a, b;
        bool forward;
        std::vector<QFGeoPoint2D> path;
    };
    const std::vector<Case> cases = {
        // Top side to right side: one corner, in outline order.
        {{30, 5}, {95, 60}, true, {{30, 0}, {100, 0}, {100, 60}}},
        // And back: the same corner, against the outline.
        {{95, 60}, {30, 5}, false, {{100, 60}, {100, 0}, {30, 0}}},
        // Top to bottom near the left: round the two left corners, through the closing edge.
        {{10, 5}, {10, 95}, false, {{10, 0}, {0, 0}, {0, 100}, {10, 100}}},
        // Top to bottom near the right: round the two right corners.
        {{90, 5}, {90, 95}, true, {{90, 0}, {100, 0}, {100, 100}, {90, 100}}},
        // Both on one side: its two points, the sense along the side.
        {{20, 3}, {70, 8}, true, {{20, 0}, {70, 0}}},
        {{70, 3}, {20, 8}, false, {{70, 0}, {20, 0}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "(" << c.a.x << "," << c.a.y << ") to (" << c.b.x << "," << c.b.y << ")");
        QFPointList2D path;
        bool forward = !c.forward;
        ASSERT_TRUE(square.NearestOutlinePoint(c.a, c.b, path, forward));
        EXPECT_EQ(forward, c.forward);
        ExpectPath(path, c.path);
    }
    // An outline of one point has no way along it.
    KTSector dot;
    dot.AddPoint(QFGeoPoint2D(5, 5));
    QFPointList2D none;
    bool forward = true;
    EXPECT_FALSE(dot.NearestOutlinePoint(QFGeoPoint2D(0, 0), QFGeoPoint2D(9, 9), none, forward));
    EXPECT_EQ(none.Count(), 0u);
}

TEST(SectorOutlineWalk, ACorneredAreaWalksItsCornerLine)
{
    KTLevelCounters::ResetForMission();
    KTSectorMotionArea area;
    for (const QFGeoPoint2D& p :
         {QFGeoPoint2D(0, 0), QFGeoPoint2D(200, 0), QFGeoPoint2D(200, 200), QFGeoPoint2D(0, 200)})
        area.AddPoint(p);
    auto* line = new QFPointList2D;
    for (const QFGeoPoint2D& p : {QFGeoPoint2D(50, 50), QFGeoPoint2D(150, 50), QFGeoPoint2D(150, 150)})
        line->Add(p);
    area.cornerPolylines.Add(line);
    QFPointList2D path;
    bool forward = false;
    // Without the corner flag the outline is walked.
    ASSERT_TRUE(area.NearestOutlinePoint(QFGeoPoint2D(60, 10), QFGeoPoint2D(190, 120), path, forward));
    ExpectPath(path, {{60, 0}, {200, 0}, {200, 120}});
    area.hasLooseCornerLines = 1;
    EXPECT_TRUE(HasCornerFlag(&area));
    QFPointList2D round;
    ASSERT_TRUE(area.NearestOutlinePoint(QFGeoPoint2D(60, 40), QFGeoPoint2D(160, 120), round, forward));
    EXPECT_TRUE(forward);
    ExpectPath(round, {{60, 50}, {150, 50}, {150, 120}});
    // A sector that is no area has no corner flag; only a lift has a lift state.
    KTSector plain;
    EXPECT_FALSE(HasCornerFlag(&plain));
    EXPECT_FALSE(HasCornerFlag(nullptr));
    KTSectorLift lift;
    lift.liftLevel = 1;
    EXPECT_EQ(LiftStateOf(&lift), 1);
    EXPECT_EQ(LiftStateOf(&area), 0);
}

// A door is a link: through its door point, walked by its type; a plain link lets all pass.
TEST(SectorLink, ADoorIsALinkThroughItsDoorPoint)
{
    KTDoor door;
    door.doorPoint = QFGeoPoint2D(12, 34);
    door.type = KTDoorType::AdmittingFar;
    door.endA = KTMapPosition(1, 2, 0, nullptr);
    door.endB = KTMapPosition(3, 4, 1, nullptr);
    const KTSectorLink& link = door;
    EXPECT_EQ(link.MiddlePoint(), QFGeoPoint2D(12, 34));
    EXPECT_EQ(link.LinkKind(), 8);
    EXPECT_EQ(static_cast<QFGeoPoint2D>(link.NearSide(1)), QFGeoPoint2D(3, 4));
    EXPECT_EQ(link.FarSide(1).layer, 0);
    KTSectorLink plain;
    EXPECT_TRUE(plain.CanPass(0, nullptr, 0));
}

}  // namespace
