// The way cursor on the demo level: running back and forth, the direction filter, the check of
// a way against the walls and the cursor's part of the savegame.
#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/LevelZonesTestSetup.h"
#include "game/navigation/KTPath.h"
#include "support/SilentDebugDraw.h"
#include "support/TestSupport.h"

namespace {

using fixtures::WayPointRecord;

// Sector and layer default to 0, so a point names them only where a way leaves room A's ground.
WayPointRecord At(int16_t x, int16_t y, uint16_t sector = 0, uint16_t layer = 0)
{
    return {{x, y, sector, layer}, 0, ""};
}

// Ways 0 to 2 of one, two and five points (the last the demo's way round room A's pillar);
// way 3 has a leg through room A's east wall, one along its west wall and legs between
// sectors and layers.
fixtures::MissionRecord Mission()
{
    fixtures::MissionRecord mission = fixtures::DemoMission();
    // Copied by value, since the assignment below replaces the list it comes from. The demo's way
    // 1 thereby becomes way 2 here.
    const std::vector<WayPointRecord> round = mission.ways.at(1);
    mission.ways = {{At(200, 200)},
                    {At(200, 200), At(300, 200)},
                    round,
                    {At(300, 150), At(400, 150), At(500, 150), At(500, 150, 2), At(400, 150, 2, 1),
                     At(80, 150), At(80, 300)}};
    return mission;
}

struct Demo {
    // The level owns the ways, so pointers from Way hold only while this Demo lives. The tests
    // create it before calling SetWay, which gets a bare index and finds the way without being
    // handed a guide.
    leveltest::LoadedMission level{fixtures::DemoLevel(), fixtures::DemoLevelZones(), Mission()};
    KTHikingGuide::Way* Way(uint32_t i) const { return level.ways->WayAt(i); }
};

// The turn comes with the step away from an end, not on arrival. On five points the cursor reaches
// 4 still facing forward, and the next Advance gives point 3 with forward 0. A way of one point
// keeps both index and direction.
TEST(PathCursor, RunsBackAndForthBetweenTheEnds)
{
    Demo demo;
    struct Case {
        const char* name;
        int32_t way;
        uint32_t start;
        uint8_t forward;
        std::vector<std::pair<uint32_t, uint8_t>> steps;  // current and forward after each Advance
    } cases[] = {
        {"one point stays", 0, 0, 1, {{0, 1}, {0, 1}}},
        {"two points flip at each end", 1, 0, 1, {{1, 1}, {0, 0}, {1, 1}, {0, 0}}},
        {"five points", 2, 2, 1, {{3, 1}, {4, 1}, {3, 0}, {2, 0}, {1, 0}, {0, 0}, {1, 1}}},
        {"backward at 0 turns forward", 2, 0, 0, {{1, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        KTPath path;
        ASSERT_TRUE(path.SetWay(c.way));
        path.current = c.start;
        path.forward = c.forward;
        for (const auto& [current, forward] : c.steps) {
            const uint32_t before = path.current;
            // Asked before Advance, because the answer depends on the current point and direction.
            // It must already allow for the turn at an end, and must leave the cursor where it is.
            KTWayPoint* next = path.GetNextWayPoint();
            path.Advance();
            EXPECT_EQ(path.previous, before);
            EXPECT_EQ(path.current, current);
            EXPECT_EQ(path.forward, forward);
            // The next point is where Advance went.
            EXPECT_EQ(next, (*demo.Way(static_cast<uint32_t>(c.way)))[current].get());
        }
    }

    KTPath path;
    // Only a pointer is given here, so the cursor has to work out index 2 itself; the savegame
    // stores the index.
    path.AssignWay(demo.Way(2));
    EXPECT_EQ(path.wayIndex, 2);
    path.current = 2;
    // The index drops from 2 to 1 while forward still reads 1: stepping back is not the same as
    // turning round.
    path.AdvanceBackwards();
    EXPECT_EQ(path.current, 1u);
    EXPECT_EQ(path.forward, 1);
    // -1 clears the way and keeps index and direction; an index the guide lacks changes nothing.
    path.forward = 0;
    // Index 1 and direction 0 are set up beforehand so that a reset to point 0 or to forward would
    // show.
    ASSERT_TRUE(path.SetWay(-1));
    EXPECT_EQ(path.way, nullptr);
    EXPECT_EQ(path.GetPointCount(), 0u);
    EXPECT_EQ(path.current, 1u);
    EXPECT_EQ(path.forward, 0);
    testsupport::CollectWarnings warnings;
    path.SetWay(2);
    path.current = 3;
    // The guide holds ways 0 to 3, so 4 is the first index past the end.
    EXPECT_FALSE(path.SetWay(4));
    EXPECT_TRUE(warnings.Saw("way 4 is not in the network of ways (4 ways)"));
    EXPECT_EQ(path.way, demo.Way(2));
    EXPECT_EQ(path.current, 3u);
}

TEST(PathCursor, DirectionFilterAndQueue)
{
    // Mode 1 takes only forward cursors and mode 2 only backward ones. Mode 0 takes both, and so
    // does 7, which stands for a value outside the filter's own.
    struct Case {
        uint8_t mode;
        bool forward, backward;
    } cases[] = {{0, true, true}, {1, true, false}, {2, false, true}, {7, true, true}};
    for (const Case& c : cases) {
        KTPath path;
        path.forward = 1;
        EXPECT_EQ(path.AcceptsDirection(c.mode), c.forward) << int(c.mode);
        path.forward = 0;
        EXPECT_EQ(path.AcceptsDirection(c.mode), c.backward) << int(c.mode);
    }
    Demo demo;
    KTPath path;
    path.queue.resize(2);
    path.ClearQueue();  // no way: kept
    EXPECT_EQ(path.queue.size(), 2u);
    path.SetWay(1);
    // With a way set, the same call leaves no steps behind.
    path.ClearQueue();
    EXPECT_TRUE(path.queue.empty());
}

// Records which legs the check draws. Both lists grow together, so entry i of one belongs to entry
// i of the other; the way is kept as a bare address because only its identity is compared.
class LegOverlay : public testsupport::SilentDebugDraw {
public:
    void DrawPath(const std::vector<std::unique_ptr<KTWayPoint>>& way, uint32_t leg) override
    {
        ways.push_back(&way);
        legs.push_back(leg);
    }
    std::vector<const void*> ways;
    std::vector<uint32_t> legs;
};

TEST(PathObstacles, EveryLegOnOneLayerAndSectorIsTested)
{
    Demo demo;
    KTPositionInterface traveller(0);
    // The box reaches 16 to each side, so on the leg at x 80 its left edge runs at x 64. That leg
    // is reported as too near, not as intersecting.
    traveller.footprintBox = QFGeoBoundingBox2D(-16, -8, 16, 8);
    LegOverlay overlay;
    // The current overlay is global and points at a local object, so it is taken back right after
    // the check, before the overlay goes out of scope.
    KTLevelDebugDraw::SetCurrent(&overlay);
    testsupport::CollectWarnings warnings;
    KTPath path;
    path.SetWay(3);
    EXPECT_FALSE(path.CheckObstacles(traveller));
    KTLevelDebugDraw::SetCurrent(nullptr);
    // The legs between sectors and layers would cross the wall too: they are not tested.
    EXPECT_EQ(warnings.Texts(), (std::vector<std::string>{
                                    "Path intersects obstacle between waypoints (400, 150) and (500, 150).",
                                    "Path too near to obstacle between waypoints (80, 150) and (80, 300).",
                                }));
    // A leg has the index of its starting point: 1 runs from point 1 to point 2. Finding 5 as well
    // shows that the check goes on after the first blocked leg.
    EXPECT_EQ(overlay.legs, (std::vector<uint32_t>{1, 5}));
    EXPECT_EQ(overlay.ways.at(0), demo.Way(3));

    // The demo's way round the pillar is clear for a character's footprint.
    warnings.Clear();
    path.SetWay(2);
    EXPECT_TRUE(path.CheckObstacles(traveller));
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST(PathStatus, RoundTripsWithQueuedStepsAndRefusesWhatTheLevelLacks)
{
    Demo demo;
    testsupport::ScratchDir dir;
    KTPath saved;
    saved.SetWay(2);
    saved.current = 4;
    saved.Advance();  // 3, backward
    saved.queue.push_back({KTMapPosition(310.5f, 280, 0, demo.level.Sector(0)), 9, 40});
    // The edge values of a step: negative coordinate, no sector, and the largest distance 16 bits
    // hold.
    saved.queue.push_back({KTMapPosition(-2, 7, 1, nullptr), 15, 65535});
    {
        // The inner scope ends the writer before the same file is opened for reading.
        QFFile out;
        ASSERT_EQ(out.Open(dir / "path.sav", QFFile::ModeWrite), 0);
        out.SetVersion(18);
        ASSERT_TRUE(saved.SerializeStatus(out));
    }
    KTPath loaded;
    // Five stale steps, so that a read which appended to the queue would not end with two.
    loaded.queue.resize(5);
    {
        QFFile in;
        ASSERT_EQ(in.Open(dir / "path.sav", QFFile::ModeRead), 0);
        in.SetVersion(18);
        ASSERT_TRUE(loaded.SerializeStatus(in));
        // The read must use up exactly what was written, or whatever follows in a savegame would
        // be read from the wrong place.
        EXPECT_EQ(in.Position(), in.Size());
    }
    EXPECT_EQ(loaded.way, demo.Way(2));
    EXPECT_EQ(loaded.wayIndex, 2);
    EXPECT_EQ(loaded.current, 3u);
    EXPECT_EQ(loaded.previous, 4u);
    EXPECT_EQ(loaded.forward, 0);
    ASSERT_EQ(loaded.queue.size(), 2u);
    EXPECT_EQ(loaded.queue[0].position.x, 310.5f);
    // The sector comes back as the live level's own object, so loading needs the level in place.
    EXPECT_EQ(loaded.queue[0].position.sector, demo.level.Sector(0));
    EXPECT_EQ(loaded.queue[0].heading, 9u);
    EXPECT_EQ(loaded.queue[1].position.sector, nullptr);
    EXPECT_EQ(loaded.queue[1].position.layer, 1);
    EXPECT_EQ(loaded.queue[1].distance, 65535);

    // Hand-made status records the level cannot follow: the read fails, the cursor stays.
    struct Case {
        const char* name;
        uint8_t current, previous;
        int32_t way;
        uint32_t steps;
        const char* text;
    } cases[] = {
        {"a way the network lacks", 0, 0, 4, 0, "way 4 is not in the network of ways (4 ways)"},
        {"a point past the way's end", 5, 0, 2, 0, "way point 5 or 0 is not on way 2 of 5 points"},
        {"a previous point past it", 0, 1, 0, 0, "way point 0 or 1 is not on way 0 of 1 points"},
        {"more steps than the file holds", 0, 0, -1, 1000, "1000 queued steps do not fit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            QFFile out;
            ASSERT_EQ(out.Open(dir / "bad.sav", QFFile::ModeWrite), 0);
            SerializeClassSignature(out, "KTPath::SerializeStatus");
            uint8_t current = c.current, previous = c.previous, forward = 1;
            int32_t way = c.way;
            uint32_t steps = c.steps;
            // Order and widths must match what SerializeStatus reads: three single bytes, then two
            // 32-bit values. No steps follow, so a count of 1000 cannot be met.
            out.ReadWriteValue(current), out.ReadWriteValue(previous), out.ReadWriteValue(forward);
            out.ReadWriteValue(way), out.ReadWriteValue(steps);
        }
        testsupport::CollectWarnings warnings;
        // A fresh copy for each case, holding point 3, way 2 and two steps, which the failed read
        // must leave untouched.
        KTPath path = loaded;
        QFFile in;
        ASSERT_EQ(in.Open(dir / "bad.sav", QFFile::ModeRead), 0);
        EXPECT_FALSE(path.SerializeStatus(in));
        EXPECT_TRUE(warnings.Saw(c.text)) << (warnings.Texts().empty() ? "" : warnings.Texts().back());
        EXPECT_EQ(path.current, 3u);
        EXPECT_EQ(path.way, demo.Way(2));
        EXPECT_EQ(path.queue.size(), 2u);
    }
}

TEST(PathStatus, TheGuideWarnsAboutAWayTooLongToSave)
{
    fixtures::MissionRecord mission = fixtures::DemoMission();
    // The status record keeps point indices in one byte. With 256 points the last index is 255 and
    // fits; with 257 it is 256 and does not.
    for (const uint32_t points : {256u, 257u}) {
        SCOPED_TRACE(points);
        mission.ways = {std::vector<WayPointRecord>(points, At(200, 200))};
        // Collecting starts before the level is loaded, because the warning comes during loading.
        // The long way is still loaded in full.
        testsupport::CollectWarnings warnings;
        leveltest::LoadedMission level(fixtures::DemoLevel(), fixtures::DemoLevelZones(), mission);
        ASSERT_EQ(level.ways->WayAt(0)->size(), points);
        EXPECT_EQ(warnings.Saw("cannot be followed across a save"), points > 256);
    }
}

}  // namespace
