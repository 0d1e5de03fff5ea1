#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTSectorZone.h"
#include "game/level/KTSightObstacle.h"
#include "game/level/KTTrajectory.h"
#include "tools/LevelGridBuilder.h"

using fixtures::LevelGridBuilder;

namespace {

using V = QFVector3;

std::string Show(const V& v) { return testing::PrintToString(std::vector<float>{v.x, v.y, v.z}); }
std::string Show(const KTTrajectoryRecord& r)
{
    return testing::PrintToString(std::vector<float>{r.x, r.y, r.z}) + " ticks " + std::to_string(r.ticks) +
           " impact " + std::to_string(r.impact) + " result " + std::to_string(r.result);
}
void ExpectRecord(const KTTrajectoryRecord& r, const V& p, int32_t ticks, uint8_t impact)
{
    EXPECT_NEAR(r.x, p.x, 1e-3) << Show(r);
    EXPECT_NEAR(r.y, p.y, 1e-3) << Show(r);
    EXPECT_NEAR(r.z, p.z, 1e-3) << Show(r);
    EXPECT_EQ(r.ticks, ticks) << Show(r);
    EXPECT_EQ(r.impact, impact) << Show(r);
    if (impact) {
        EXPECT_EQ(r.result, KTTrajectory::ImpactResult) << Show(r);
    }
}

// A 640 x 512 level whose floor 0 is one walkable zone, with a hole (a zone without the walkable
// bit) at 400..500 by 300..400 and the standing box of the ray tests (100..200 square, top 50).
struct Level {
    std::unique_ptr<KTFastFindGrid> grid;
    KTSectorZone* floor = nullptr;
    KTSectorZone* hole = nullptr;
    KTSightObstacle* box = nullptr;

    Level()
    {
        LevelGridBuilder b(10, 8, 1);
        floor = b.Zone(0, {{0, 0}, {640, 0}, {640, 512}, {0, 512}});
        floor->kind |= KTSectorKind::Walkable;
        hole = b.Zone(0, {{400, 300}, {500, 300}, {500, 400}, {400, 400}});
        box = b.SightBox(100, 100, 200, 200, 0, 50);
        grid = b.Compile();
    }
};

}  // namespace

TEST(Trajectory, RecordLayout)
{
    static_assert(offsetof(KTTrajectoryRecord, ticks) == 12);
    static_assert(offsetof(KTTrajectoryRecord, impact) == 16);
    static_assert(offsetof(KTTrajectoryRecord, result) == 20);
    SUCCEED();
}

TEST(Trajectory, LaunchVelocity)
{
    const V d(80, 40, -20);
    // No arc: one step of 2v covers the displacement.
    EXPECT_EQ(Show(KTTrajectory::ComputeLaunchVelocity(d, 0, 0.3f, 0, nullptr)), Show(V(40, 20, -10)));
    // Arc 0.5 with g 0.3: one step (2g = 0.6 reaches it).
    EXPECT_EQ(Show(KTTrajectory::ComputeLaunchVelocity(d, 0.5f, 0.3f, 0, nullptr)), Show(V(40, 20, -10)));
    // Arc 2: 0.6 + 1.2 + 1.8 reaches it at n = 3, four steps, with the rise of 3g.
    const V v = KTTrajectory::ComputeLaunchVelocity(d, 2.0f, 0.3f, 0, nullptr);
    EXPECT_FLOAT_EQ(v.x, 10);
    EXPECT_FLOAT_EQ(v.y, 5);
    EXPECT_FLOAT_EQ(v.z, -20 * 0.125f + 0.9f);
    // A moving target is led by twice its step.
    const V step(1, -2, 0);
    EXPECT_EQ(Show(KTTrajectory::ComputeLaunchVelocity(d, 0, 0.3f, 0, &step)), Show(V(42, 16, -10)));
    // Without gravity no arc is ever reached: the count stays 0 instead of running for ever.
    EXPECT_EQ(Show(KTTrajectory::ComputeLaunchVelocity(d, 2.0f, 0.0f, 0, nullptr)), Show(V(40, 20, -10)));
}

TEST(Trajectory, FreeFlightReachesTheDisplacementInNPlusOneSteps)
{
    Level level;
    KTTrajectory t;
    const V start(300, 300, 400);
    const V v = KTTrajectory::ComputeLaunchVelocity(V(80, 0, 0), 2.0f, 0.3f, 0, nullptr);
    t.Compute(*level.grid, start, v, 0.3f, 0);
    ASSERT_GE(t.records.size(), 4u);
    ExpectRecord(t.records[3], V(380, 300, 400), 4, 0);
}

TEST(Trajectory, ThrowLandsAtItsTargetAndAppendsTheAimRecord)
{
    Level level;
    KTTrajectory t;
    ASSERT_TRUE(t.ComputeTo(*level.grid, V(300, 100, 20), V(500, 100, 0), 0.5f, 0.3f, 0));
    ASSERT_EQ(t.records.size(), 3u);
    ExpectRecord(t.records[0], V(500, 100, 0), 4, 0);
    ExpectRecord(t.records[1], V(500, 100, 0), 1, 1);  // the ground met at once: at least one tick
    ExpectRecord(t.records[2], V(500, 100, 0), 1, 0);
    EXPECT_EQ(t.records[2].result, KTTrajectory::ImpactResult) << "the aim record copies the last result";
    EXPECT_EQ(t.layer, 0);
    EXPECT_EQ(t.sector, level.floor);
    EXPECT_EQ(t.projectionArea, nullptr);
}

TEST(Trajectory, ThePlacementKeepsTheFlightAndRestsWhereItEnds)
{
    Level level;
    KTPositionInterface placement(12);
    ASSERT_TRUE(placement.ComputeTrajectoryTo(V(300, 100, 20), V(500, 100, 0), 0.5f, 0.3f, 0));
    ASSERT_EQ(placement.trajectory.size(), 3u);
    ExpectRecord(placement.trajectory[2], V(500, 100, 0), 1, 0);
    EXPECT_EQ(placement.layer, 0);
    EXPECT_EQ(placement.sector, level.floor);
    // The object is still at the start: its owner plays the records.
    EXPECT_EQ(Show(placement.worldPosition), Show(V(300, 100, 20)));

    // Onto the box's top, which is no floor: the surface is taken, the floor stays unknown, and
    // a second flight starts afresh.
    placement.ComputeTrajectory(V(150, 150, 80), V(0, 0, -10), 0.5f, 0);
    EXPECT_EQ(placement.projectionArea, level.box);
    EXPECT_EQ(placement.layer, KTPositionInterface::InFlight);
    EXPECT_EQ(placement.sector, nullptr);
    EXPECT_TRUE(placement.placementFlags & KTPlacementValid::World);
    EXPECT_FALSE(placement.ComputeTrajectoryTo(V(300, 100, 20), V(150, 150, 50), 0.5f, 0.3f, 0));
}

TEST(Trajectory, FloorBounceKeepsHalfTheSpeed)
{
    Level level;
    KTTrajectory t;
    t.Compute(*level.grid, V(100, 300, 4), V(10, 4, -3), 0.5f, 0.5f);
    ASSERT_GE(t.records.size(), 2u);
    // The ground two thirds into the first step; 4 * 2/3 + 0.5 rounds down to 3 ticks.
    const V ground(100 + 40.0f / 3, 300 + 16.0f / 3, 0);
    ExpectRecord(t.records[0], ground, 3, 1);
    // (10, 4, -3) becomes (5, 2, 1.5): gravity does not act in the step of the impact.
    ExpectRecord(t.records[1], V(ground.x + 10, ground.y + 4, 3), 4, 0);
}

TEST(Trajectory, WallBounceAndTicksOfShortSteps)
{
    Level level;
    level.box->groundSpeedFactor = 0.8f;
    KTTrajectory t;
    t.Compute(*level.grid, V(50, 150, 10), V(20, 0, 0), 0, 0.5f);
    ASSERT_EQ(t.records.size(), KTTrajectory::MaxSteps) << "a flight that never rests ends after 50 steps";
    ExpectRecord(t.records[0], V(90, 150, 10), 4, 0);
    ExpectRecord(t.records[1], V(100, 150, 10), 1, 1);  // a quarter of the step
    // v.x: 0.5 * 0.8 * (20 - 2 * -20 * -1) = -8.
    ExpectRecord(t.records[2], V(84, 150, 10), 4, 0);
    EXPECT_EQ(t.layer, KTTrajectory::NoLayer);
    EXPECT_EQ(t.sector, nullptr);
    EXPECT_EQ(t.projectionArea, nullptr);

    // An impact a tenth into the step: 0 ticks when bouncing, 1 when falling.
    t.Compute(*level.grid, V(300, 300, 1), V(1, 0, -5), 0.5f, 0.5f);
    EXPECT_EQ(t.records.at(0).ticks, 0);
    t.Compute(*level.grid, V(300, 300, 1), V(1, 0, -5), 0.5f, 0);
    EXPECT_EQ(t.records.at(0).ticks, 1);
}

TEST(Trajectory, LandingOnAnObstacle)
{
    Level level;
    KTTrajectory t;
    const V start(150, 150, 100), target(160, 150, 50);
    // The box is no projection area: no floor, and the throw fails.
    EXPECT_FALSE(t.ComputeTo(*level.grid, start, target, 0.5f, 0.3f, 0));
    ASSERT_EQ(t.records.size(), 1u);
    ExpectRecord(t.records[0], target, 4, 1);  // the top met at the very end of the step
    EXPECT_EQ(t.layer, KTTrajectory::NoLayer);
    EXPECT_EQ(t.projectionArea, level.box);

    // As a projection area of floor 0 it is a floor: the map point (160, 100) lies in the zone.
    level.box->flags |= KTSightObstacle::ProjectionAreaFlag;
    level.box->layer = 0;
    EXPECT_TRUE(t.ComputeTo(*level.grid, start, target, 0.5f, 0.3f, 0));
    EXPECT_EQ(t.records.size(), 2u);
    EXPECT_EQ(t.layer, 0);
    EXPECT_EQ(t.sector, level.floor);
    EXPECT_EQ(t.projectionArea, level.box);
}

TEST(Trajectory, FallingIntoAHoleOrOffTheLevel)
{
    Level level;
    KTTrajectory t;
    EXPECT_FALSE(t.ComputeTo(*level.grid, V(400, 350, 10), V(450, 350, 0), 0.5f, 0.3f, 0));
    EXPECT_EQ(t.sector, nullptr);
    EXPECT_EQ(t.layer, KTTrajectory::NoLayer);

    // Falling from below the ground with a downward velocity ends before any step, without a
    // floor.
    EXPECT_FALSE(t.ComputeTo(*level.grid, V(300, 300, -1), V(300, 300, -10), 0, 0.3f, 0));
    EXPECT_TRUE(t.records.empty());
    EXPECT_EQ(t.layer, KTTrajectory::NoLayer);
    // Bouncing, the same start comes to rest at once on the floor under it: the throw fails
    // instead of reading a last record that is not there.
    EXPECT_FALSE(t.ComputeTo(*level.grid, V(300, 300, -1), V(300, 300, -10), 0, 0.3f, 0.5f));
    EXPECT_TRUE(t.records.empty());
    EXPECT_EQ(t.layer, 0);
    EXPECT_EQ(t.sector, level.floor);
}

TEST(Trajectory, BouncesOnATopUntilSlowThenRestsOnIt)
{
    Level level;
    level.box->flags |= KTSightObstacle::ProjectionAreaFlag;
    level.box->layer = 0;
    level.box->heightSpeedFactor = 0.5f;
    KTTrajectory t;
    t.Compute(*level.grid, V(150, 150, 100), V(0.5f, 0, -25), 0.3f, 0.5f);
    ASSERT_GE(t.records.size(), 3u);
    ExpectRecord(t.records[0], V(151, 150, 50), 4, 1);
    // Up at 6.25 per half step (0.5 * 0.5 * (-25 + 2 * 25)), on at 0.25.
    ExpectRecord(t.records[1], V(151.5f, 150, 62.5f), 4, 0);
    const KTTrajectoryRecord& last = t.records.back();
    EXPECT_EQ(last.impact, 1);
    EXPECT_FLOAT_EQ(last.z, 50);
    EXPECT_LT(t.records.size(), KTTrajectory::MaxSteps);
    EXPECT_EQ(t.projectionArea, level.box);
    EXPECT_EQ(t.layer, 0);
    EXPECT_EQ(t.sector, level.floor);
}
