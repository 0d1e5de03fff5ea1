#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "GridTestSetup.h"
#include "PlacementTestSetup.h"
#include "QFLibNG/QFRandom.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSectorLine.h"
#include "tools/LevelGridBuilder.h"

using leveltest::StandInElement;
using leveltest::StandInPlacementWorld;

namespace {

// An open 10 x 8 level with one wall along y = 200 from x 100 to 500, free side towards -y.
struct OpenLevel {
    OpenLevel()
    {
        fixtures::LevelGridBuilder b(10, 8, 1);
        b.Wall(0, QFGeoPoint2D(100, 200), QFGeoPoint2D(500, 200));
        grid = b.Compile();
    }
    std::unique_ptr<KTFastFindGrid> grid;
    StandInPlacementWorld world;
};

// The footprint less the forced move's inset of 1 is clear of walls.
bool OutOfWalls(KTFastFindGrid& grid, const StandInElement& e)
{
    const QFGeoPoint2D at = e.placement.mapPosition;
    return grid.IsAreaFree(QFGeoBoundingBox2D(at.x - 4, at.y - 4, at.x + 4, at.y + 4), e.placement.layer);
}

bool Step(StandInElement& e, float speed)
{
    bool entered = false;
    const bool result = e.placement.ComputeAnticollisionStep(e, speed, entered);
    e.placement.Update();
    return result;
}

}  // namespace

TEST(Anticollision, AFreeStepIsSpeedTimesHeading)
{
    OpenLevel level;
    StandInElement walker(1, 12, QFGeoPoint2D(300, 300));
    level.world.elements.push_back(&walker);
    walker.WalkTo(QFGeoPoint2D(400, 370));
    const QFGeoVector2D h = walker.placement.mapMotionVector;
    const float speed = 3.0f;
    const QFGeoPoint2D expected(300.0f + speed * h.x, 300.0f + speed * h.y);
    bool entered = true;
    EXPECT_FALSE(walker.placement.ComputeAnticollisionStep(walker, speed, entered));
    EXPECT_FALSE(entered);
    EXPECT_EQ(walker.placement.mapPosition, expected);
    EXPECT_EQ(walker.placement.detour, 0);
}

TEST(Anticollision, WhoAddsShapes)
{
    struct Case {
        const char* name;
        uint32_t kind;
        QFGeoPoint2D at;
        uint8_t anticollision;
        bool excluded;
        int32_t linked;
        uint16_t floor;
        float radius;
        bool targeted;
        int calls;
    };
    // The mover stands at (300, 300) heading +x.
    const Case cases[] = {
        {"a character ahead", 12, {320, 300}, 1, false, -1, 0, 10, false, 1},
        {"a character 4 ahead", 12, {304, 330}, 1, false, -1, 0, 10, false, 0},
        {"a character behind", 12, {290, 300}, 1, false, -1, 0, 10, false, 0},
        {"a character beyond the search square", 12, {380, 300}, 1, false, -1, 0, 10, false, 0},
        {"an excluded character", 12, {320, 300}, 1, true, -1, 0, 10, false, 0},
        {"an NPC linked to the mover", 4, {320, 300}, 1, false, 1, 0, 10, false, 0},
        {"an NPC linked to another", 4, {320, 300}, 1, false, 9, 0, 10, false, 1},
        {"anticollision off", 12, {320, 300}, 0, false, -1, 0, 10, false, 0},
        {"another floor", 12, {320, 300}, 1, false, -1, 1, 10, false, 0},
        {"the target element", 12, {320, 300}, 1, false, -1, 0, 10, true, 0},
        {"an object behind", 3, {290, 300}, 1, false, -1, 0, 10, false, 1},
        {"an object of radius 0", 3, {320, 300}, 1, false, -1, 0, 0, false, 0},
        {"an effect", 1, {320, 300}, 1, false, -1, 0, 10, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fixtures::LevelGridBuilder b(10, 8, 2);
        auto grid = b.Compile();
        StandInPlacementWorld world;
        StandInElement mover(1, 12, QFGeoPoint2D(300, 300));
        StandInElement other(2, c.kind, c.at, c.floor);
        other.anticollision = c.anticollision;
        other.excluded = c.excluded;
        other.linkedHuman = c.linked;
        other.placement.currentRadius = c.radius;
        world.elements = {&mover, &other};
        mover.WalkTo(QFGeoPoint2D(600, 300));
        if (c.targeted) mover.placement.targetElement = 2;
        Step(mover, 2.0f);
        EXPECT_EQ(other.collectCalls, c.calls);
    }
}

TEST(Anticollision, ADetourEndsWhenTheWayToTheTargetIsClear)
{
    OpenLevel level;
    StandInElement walker(1, 12, QFGeoPoint2D(300, 100));
    level.world.elements = {&walker};
    walker.WalkTo(QFGeoPoint2D(300, 0));
    // Detouring with a heading off to the side; nothing is near and the target is in sight.
    walker.placement.detour = 1;
    walker.placement.mapMotionVector = QFGeoVector2D(1, 0);
    walker.placement.targetDirection = 4;
    bool entered = true;
    EXPECT_FALSE(walker.placement.ComputeAnticollisionStep(walker, 2.0f, entered));
    EXPECT_FALSE(entered);
    EXPECT_EQ(walker.placement.detour, 0);
    EXPECT_EQ(walker.placement.mapPosition, QFGeoPoint2D(302, 100));
    EXPECT_EQ(walker.placement.motionFlags, 7u);
    EXPECT_EQ(walker.placement.targetDirection, 0);  // aimed at the target again
    EXPECT_LT(walker.placement.mapMotionVector.x, 0.0f);

    // With the target behind the wall the detour goes on.
    StandInElement behind(3, 12, QFGeoPoint2D(300, 150));
    StandInElement object(4, 3, QFGeoPoint2D(260, 150));
    level.world.elements = {&behind, &object};
    behind.WalkTo(QFGeoPoint2D(300, 300));
    behind.placement.detour = 1;
    EXPECT_TRUE(behind.placement.ComputeAnticollisionStep(behind, 2.0f, entered));
    EXPECT_EQ(behind.placement.detour, 1);
}

TEST(Anticollision, APointAndALineOfEqualClearanceTakeThePointFirst)
{
    fixtures::LevelGridBuilder b(10, 8, 1);
    auto grid = b.Compile();
    StandInPlacementWorld world;
    // An object that gives a point 15 to the side of the mover's step and a line 15 to the
    // other side: with radius 10 both have clearance 5.
    struct PointAndLine : StandInElement {
        KTSectorLine line;
        PointAndLine() : StandInElement(2, 3, QFGeoPoint2D(302, 285))
        {
            inner = 0.0f;
            ramp = 20.0f;
            line.Set(QFGeoPoint2D(200, 315), QFGeoPoint2D(400, 315), 0.0f, 20.0f, nullptr);
        }
        void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>& lines,
                          const KTPlacementElement& mover) override
        {
            StandInElement::CollectShape(points, lines, mover);
            lines.Append(&line);
        }
    } shapes;
    StandInElement walker(1, 12, QFGeoPoint2D(300, 300));
    world.elements = {&walker, &shapes};
    walker.WalkTo(QFGeoPoint2D(500, 300));
    shapes.point.Set(shapes.placement.mapPosition, shapes.inner, shapes.ramp, &shapes);

    // The two orders, each deflection taken from where the one before left the step.
    const QFGeoPoint2D map(300, 300);
    auto resolve = [&](bool pointFirst) {
        QFGeoVector2D L(2, 0);
        for (int k = 0; k < 2; ++k) {
            const bool point = (k == 0) == pointFirst;
            const QFGeoPoint2D P = map + L;
            float d = 0;
            QFGeoVector2D M;
            const bool deflects =
                point ? shapes.point.InRange(P, d) && shapes.point.Deflect(M, L, map, P, 2, d, 10)
                      : shapes.line.InRange(P, d) && shapes.line.Deflect(M, L, map, P, 2, d, 10);
            if (deflects) L = M;
        }
        return map + L;
    };
    const QFGeoPoint2D pointFirst = resolve(true), lineFirst = resolve(false);
    ASSERT_NE(pointFirst, lineFirst);
    Step(walker, 2.0f);
    EXPECT_EQ(walker.placement.mapPosition, pointFirst);
}

TEST(Anticollision, AZeroStepAmongObstaclesChangesNothing)
{
    OpenLevel level;
    StandInElement walker(1, 12, QFGeoPoint2D(300, 150));
    StandInElement object(2, 3, QFGeoPoint2D(310, 150));
    level.world.elements = {&walker, &object};
    walker.WalkTo(QFGeoPoint2D(400, 150));
    bool entered = false;
    EXPECT_TRUE(walker.placement.ComputeAnticollisionStep(walker, 0.0f, entered));
    EXPECT_EQ(walker.placement.mapPosition, QFGeoPoint2D(300, 150));
    EXPECT_EQ(walker.placement.blockedSteps, 0);
    EXPECT_EQ(walker.placement.detour, 0);
}

TEST(Anticollision, WalksRoundAnObjectAndAlongAWall)
{
    OpenLevel level;
    // An object in the way; then the wall below, which the target lies beyond.
    StandInElement walker(1, 12, QFGeoPoint2D(150, 150));
    StandInElement object(2, 3, QFGeoPoint2D(200, 152));
    level.world.elements = {&walker, &object};
    walker.WalkTo(QFGeoPoint2D(450, 150));
    for (int tick = 0; tick < 80; ++tick) {
        Step(walker, 2.0f);
        const QFGeoPoint2D at = walker.placement.mapPosition;
        ASSERT_GE((at - object.placement.mapPosition).Length(1.0f), 10.0f) << "tick " << tick;
    }
    EXPECT_GT(walker.placement.mapPosition.x, 250.0f);

    // Heading into the wall at a slant: the walk slides along it and never crosses it.
    walker.placement.SetMapPoint(QFGeoPoint2D(150, 175));
    walker.WalkTo(QFGeoPoint2D(450, 260));
    // An object that keeps behind the walker: with no shape near, a step reads no walls.
    float lastX = walker.placement.mapPosition.x;
    for (int tick = 0; tick < 60; ++tick) {
        object.placement.SetMapPoint(walker.placement.mapPosition + QFGeoVector2D(-40, -40));
        Step(walker, 2.0f);
        const QFGeoPoint2D at = walker.placement.mapPosition;
        ASSERT_TRUE(OutOfWalls(*level.grid, walker)) << "tick " << tick;
        ASSERT_LT(at.y, 200.0f);
        walker.placement.targetPoint = QFGeoPoint2D(at.x + 300, 260);
        walker.placement.motionFlags = 0;
        walker.placement.UpdateHeading(false);
        lastX = at.x;
    }
    EXPECT_GT(lastX, 250.0f);
}

TEST(Anticollision, ACornerTrapIsBlockedAtTheFiftyFirstStep)
{
    fixtures::LevelGridBuilder b(10, 8, 1);
    b.Room(0, 64, 64, 256, 0, 0);
    auto grid = b.Compile();
    StandInPlacementWorld world;
    StandInElement walker(1, 12, QFGeoPoint2D(300, 84));
    StandInElement object(2, 3, QFGeoPoint2D(260, 110));  // within reach, so the walls are read
    world.elements = {&walker, &object};
    walker.WalkTo(QFGeoPoint2D(400, 0));  // beyond the room's top right corner
    // It walks into the corner, then every step is refused and counted; the one that counts
    // 51 reports it.
    int steps = 0, firstBlocked = 0;
    while (!walker.placement.IsBlockedTooLong() && steps < 200) {
        Step(walker, 2.0f);
        ++steps;
        if (firstBlocked == 0 && walker.placement.blockedSteps > 0) firstBlocked = steps;
        if (firstBlocked > 0) {
            ASSERT_EQ(walker.placement.blockedSteps, steps - firstBlocked + 1);
        }
        ASSERT_TRUE(OutOfWalls(*grid, walker)) << "step " << steps;
    }
    ASSERT_GT(firstBlocked, 0);
    EXPECT_EQ(steps - firstBlocked + 1, 51);
    EXPECT_EQ(walker.placement.blockedSteps, 51);
    EXPECT_EQ(walker.placement.detour, 1);

    walker.placement.blockedSteps = 50;
    EXPECT_FALSE(walker.placement.IsBlockedTooLong());
    walker.placement.ResetBlocked();
    EXPECT_EQ(walker.placement.blockedSteps, 0);
    EXPECT_FLOAT_EQ(walker.placement.currentRadius, 10.0f);
    EXPECT_FALSE(walker.placement.progressBox.IsValid());
}

TEST(Anticollision, ProgressBoxAndRadiusShrink)
{
    KTPositionInterface p(12);
    p.ResetBlocked();
    EXPECT_TRUE(p.RecordProgress(QFGeoPoint2D(10, 10)));
    EXPECT_EQ(p.progressBox, QFGeoBoundingBox2D(9.51f, 9.51f, 10.49f, 10.49f));
    EXPECT_FALSE(p.RecordProgress(QFGeoPoint2D(10.2f, 10)));
    EXPECT_FALSE(p.RecordProgress(QFGeoPoint2D(10, 10.3f)));
    EXPECT_EQ(p.blockedSteps, 2);
    EXPECT_FLOAT_EQ(p.currentRadius, 9.6f);
    EXPECT_TRUE(p.RecordProgress(QFGeoPoint2D(12, 10)));
    EXPECT_EQ(p.blockedSteps, 0);
    EXPECT_FLOAT_EQ(p.currentRadius, 10.0f);
    EXPECT_EQ(p.progressBox, QFGeoBoundingBox2D(9.51f, 9.51f, 12.49f, 10.49f));

    // 45 shrinks leave the radius just above 1.0, the 46th takes it below and it stays there.
    for (int i = 0; i < 45; ++i) p.RecordProgress(QFGeoPoint2D(10, 10));
    EXPECT_GT(p.currentRadius, 1.0f);
    EXPECT_NEAR(p.currentRadius, 1.000005f, 1e-6f);
    p.RecordProgress(QFGeoPoint2D(10, 10));
    EXPECT_NEAR(p.currentRadius, 0.800005f, 1e-6f);
    const float floor = p.currentRadius;
    for (int i = 0; i < 10; ++i) p.RecordProgress(QFGeoPoint2D(10, 10));
    EXPECT_EQ(p.currentRadius, floor);
    EXPECT_EQ(p.blockedSteps, 56);

    // The counter stops at its top instead of wrapping round to "not blocked".
    p.blockedSteps = 0xFFFF;
    p.RecordProgress(QFGeoPoint2D(10, 10));
    EXPECT_TRUE(p.IsBlockedTooLong());
}

TEST(Anticollision, ForcedMoveOutOfAWall)
{
    struct Case {
        const char* name;
        float speed;
        QFGeoPoint2D target;
    };
    const Case cases[] = {
        {"a step too short to try smaller ones", 0.05f, {300, 400}},
        {"a full step", 2.0f, {300, 400}},
        {"a target on the foot point", 2.0f, {300, 197}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OpenLevel level;
        // The footprint reaches across the wall at y = 200.
        StandInElement walker(1, 12, QFGeoPoint2D(300, 197));
        StandInElement object(2, 3, QFGeoPoint2D(250, 150));
        level.world.elements = {&walker, &object};
        walker.placement.targetPoint = c.target;
        walker.placement.mapMotionVector = QFGeoVector2D(1, 0);
        walker.placement.motionFlags = 7;
        walker.placement.targetDirection = 5;
        walker.placement.blockedSteps = 1;
        walker.placement.detour = 1;
        bool entered = false;
        EXPECT_TRUE(walker.placement.ComputeAnticollisionStep(walker, c.speed, entered));
        const QFGeoPoint2D at = walker.placement.mapPosition;
        EXPECT_TRUE(std::isfinite(at.x) && std::isfinite(at.y));
        EXPECT_EQ(walker.placement.detour, 1);
        EXPECT_EQ(walker.placement.blockedSteps, 2);
        // Pushed back out to the free side.
        EXPECT_TRUE(OutOfWalls(*level.grid, walker));
        EXPECT_LT(at.y, 200.0f);
        if (c.target == QFGeoPoint2D(300, 197)) {
            EXPECT_EQ(walker.placement.targetDirection, 5);
        }
    }
}

TEST(Anticollision, EnteringACompoundObstacleStopsTheStep)
{
    fixtures::LevelGridBuilder b(10, 8, 1);
    auto grid = b.Compile();
    leveltest::StandInWorld mobiles;
    StandInPlacementWorld world;
    // A cart: a square of obstacle lines round (320, 300).
    leveltest::StandInMobile cart;
    cart.bounds = QFGeoBoundingBox2D(310, 290, 330, 310);
    KTSectorLine edge;
    edge.Set(QFGeoPoint2D(310, 310), QFGeoPoint2D(310, 290), 0.0f, 5.0f, nullptr);
    cart.lines.push_back(&edge);
    mobiles.mobiles.push_back(&cart);
    QFGeoVectorPolygon2D outline;
    for (QFGeoPoint2D p :
         {QFGeoPoint2D(310, 290), QFGeoPoint2D(330, 290), QFGeoPoint2D(330, 310), QFGeoPoint2D(310, 310)}) {
        outline.Add(p);
    }
    world.mobileIds[&cart] = 77;
    world.outlines[&cart] = &outline;

    StandInElement walker(1, 12, QFGeoPoint2D(300, 300));
    world.elements = {&walker};
    walker.WalkTo(QFGeoPoint2D(400, 300));
    bool entered = false;
    for (int tick = 0; tick < 20 && !entered; ++tick) {
        walker.placement.ComputeAnticollisionStep(walker, 2.0f, entered);
    }
    EXPECT_TRUE(entered);
    EXPECT_EQ(walker.placement.enteredCompound, 77);
    EXPECT_LT(walker.placement.mapPosition.x, 310.0f);
}

// 200 objects and 30 walkers on a level of rooms; each walker walks to targets it can see in a
// straight line, as its route would give them, and picks a new one when it arrives or is
// blocked too long.
struct RoomScene {
    std::unique_ptr<KTFastFindGrid> grid;
    std::vector<std::unique_ptr<StandInElement>> all;
    std::vector<StandInElement*> walkers;
    int arrivals = 0, abandoned = 0;

    static float Unit() { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); }
    bool WallFree(const QFGeoPoint2D& p, float margin) const
    {
        QFGeoBoundingBox2D box(p.x - 5 - margin, p.y - 5 - margin, p.x + 5 + margin, p.y + 5 + margin);
        return grid->IsAreaFree(box, 0);
    }
    bool FarFromOthers(const QFGeoPoint2D& p, float distance) const
    {
        for (auto& e : all) {
            if ((e->placement.mapPosition - p).Length(1.0f) < distance) return false;
        }
        return true;
    }
    // A point of [low, low + size) in each coordinate. The draws are sequenced (y first), so that
    // one seed gives one scene whatever order a compiler evaluates a call's arguments in.
    static QFGeoPoint2D Draw(float low, float size)
    {
        const float y = low + Unit() * size;
        const float x = low + Unit() * size;
        return QFGeoPoint2D(x, y);
    }
    // The scene's random choices come from the seeded generator, so one seed gives one scene.
    RoomScene(uint32_t seed, std::vector<KTPlacementElement*>& worldList)
    {
        QFSeedRandom(seed);
        grid = fixtures::FourRoomsLevel();
        int32_t id = 0;
        while (all.size() < 200) {
            const QFGeoPoint2D p = Draw(20, 980);
            if (!WallFree(p, 20) || !FarFromOthers(p, 40)) continue;
            auto e = std::make_unique<StandInElement>(id++, 3, p);
            e->inner = 8.0f;
            e->ramp = 11.0f;
            all.push_back(std::move(e));
        }
        while (walkers.size() < 30) {
            const QFGeoPoint2D p = Draw(20, 980);
            if (!WallFree(p, 5) || !FarFromOthers(p, 40)) continue;
            all.push_back(std::make_unique<StandInElement>(id++, 12, p));
            walkers.push_back(all.back().get());
        }
        for (auto& e : all) worldList.push_back(e.get());
        for (StandInElement* w : walkers) NewTarget(*w);
    }
    void NewTarget(StandInElement& w)
    {
        for (int tries = 0; tries < 50; ++tries) {
            const QFGeoPoint2D from = w.placement.mapPosition;
            const float dy = (Unit() - 0.5f) * 400;  // sequenced as in Draw
            const float dx = (Unit() - 0.5f) * 400;
            const QFGeoPoint2D to(from.x + dx, from.y + dy);
            if (WallFree(to, 0) && grid->SweepArea(from, to, 0, QFGeoPoint2D(5, 5))) {
                w.WalkTo(to);
                return;
            }
        }
        w.WalkTo(w.placement.mapPosition);
    }
    // Walker i's step of a tick; the step's result.
    bool Step(size_t i)
    {
        StandInElement& w = *walkers[i];
        KTPositionInterface& p = w.placement;
        if (p.HasReachedTarget()) {
            ++arrivals;
            NewTarget(w);
        } else if (p.IsBlockedTooLong()) {
            ++abandoned;
            NewTarget(w);
        }
        bool entered = false;
        const bool result = p.ComputeAnticollisionStep(w, 2.0f, entered);
        p.Update();
        p.SetMotionVector(2.0f, 1);
        return result;
    }
};

// The world of the bucket form: the elements of the 64-unit cells the box covers, in list
// order, each element filed under the cell of its map position as it was after its last step.
class BucketPlacementWorld : public StandInPlacementWorld {
public:
    static constexpr int kCells = 16;
    std::vector<std::vector<uint32_t>> cells{kCells * kCells};
    std::vector<int> cellOf;

    static int Cell(float v) { return std::clamp(static_cast<int>(v / 64.0f), 0, kCells - 1); }
    static int CellAt(const QFGeoPoint2D& p) { return Cell(p.y) * kCells + Cell(p.x); }
    void File()
    {
        for (uint32_t i = 0; i < elements.size(); ++i) {
            cellOf.push_back(CellAt(elements[i]->Placement().mapPosition));
            cells[static_cast<size_t>(cellOf.back())].push_back(i);
        }
    }
    void Moved(uint32_t i)
    {
        const int now = CellAt(elements[i]->Placement().mapPosition);
        if (now == cellOf[i]) return;
        auto& from = cells[static_cast<size_t>(cellOf[i])];
        from.erase(std::find(from.begin(), from.end(), i));
        cells[static_cast<size_t>(now)].push_back(i);
        cellOf[i] = now;
    }
    void ElementsNear(const QFGeoBoundingBox2D& box, std::vector<KTPlacementElement*>& out) const override
    {
        std::vector<uint32_t> found;
        for (int r = Cell(box.min.y); r <= Cell(box.max.y); ++r) {
            for (int c = Cell(box.min.x); c <= Cell(box.max.x); ++c) {
                const auto& cell = cells[static_cast<size_t>(r * kCells + c)];
                found.insert(found.end(), cell.begin(), cell.end());
            }
        }
        std::sort(found.begin(), found.end());
        for (uint32_t i : found) out.push_back(elements[i]);
    }
};

TEST(AnticollisionInvariant, ThousandTicksLeaveNobodyInAWallOrAnElement)
{
    StandInPlacementWorld world;
    RoomScene scene(1234, world.elements);
    for (int tick = 0; tick < 1000; ++tick) {
        for (size_t i = 0; i < scene.walkers.size(); ++i) scene.Step(i);
        for (StandInElement* w : scene.walkers) {
            const QFGeoPoint2D at = w->placement.mapPosition;
            QFGeoBoundingBox2D inset(at.x - 4, at.y - 4, at.x + 4, at.y + 4);
            ASSERT_TRUE(scene.grid->IsAreaFree(inset, 0))
                << "walker " << w->id << " in a wall at tick " << tick;
            for (auto& e : scene.all) {
                if (e.get() == w) continue;
                ASSERT_GE((e->placement.mapPosition - at).Length(1.0f), e->inner)
                    << "walker " << w->id << " inside element " << e->id << " at tick " << tick;
            }
        }
    }
    // The scene did move: walkers arrived at targets.
    EXPECT_GT(scene.arrivals, 30);
    RecordProperty("abandoned", scene.abandoned);
}

// The step asked with only the elements of the cells its square covers takes the same step as
// with the whole list: two copies of a random scene, one per form, walked in turn, agree on
// every walker's result, position, heading and blocking state after every step.
TEST(AnticollisionInvariant, TheBucketFormTakesTheWholeListsSteps)
{
    for (const uint32_t seed : {7u, 40961u}) {
        std::vector<KTPlacementElement*> listElements, bucketElements;
        std::unique_ptr<RoomScene> listScene, bucketScene;
        {
            StandInPlacementWorld scratch;
            listScene = std::make_unique<RoomScene>(seed, listElements);
            bucketScene = std::make_unique<RoomScene>(seed, bucketElements);
        }
        StandInPlacementWorld listWorld;
        listWorld.elements = listElements;
        BucketPlacementWorld bucketWorld;
        bucketWorld.elements = bucketElements;
        bucketWorld.File();
        // The two scenes draw their new targets from one generator: each walker's step starts
        // both from the same seed, so that both draw the same targets.
        uint32_t stepSeed = seed;
        int adjusted = 0;
        for (int tick = 0; tick < 300; ++tick) {
            for (size_t i = 0; i < listScene->walkers.size(); ++i) {
                stepSeed = stepSeed * 1664525u + 1013904223u;
                KTPlacementWorld::SetCurrent(&listWorld);
                QFSeedRandom(stepSeed);
                const bool a = listScene->Step(i);
                KTPlacementWorld::SetCurrent(&bucketWorld);
                QFSeedRandom(stepSeed);
                const bool b = bucketScene->Step(i);
                bucketWorld.Moved(static_cast<uint32_t>(bucketScene->walkers[i]->id));
                const KTPositionInterface& p = listScene->walkers[i]->placement;
                const KTPositionInterface& q = bucketScene->walkers[i]->placement;
                ASSERT_EQ(a, b) << "seed " << seed << " tick " << tick << " walker " << i;
                ASSERT_EQ(p.mapPosition, q.mapPosition)
                    << "seed " << seed << " tick " << tick << " walker " << i;
                ASSERT_EQ(p.mapMotionVector, q.mapMotionVector) << "seed " << seed << " tick " << tick;
                ASSERT_EQ(p.detour, q.detour) << "seed " << seed << " tick " << tick;
                ASSERT_EQ(p.IsBlockedTooLong(), q.IsBlockedTooLong()) << "seed " << seed << " tick " << tick;
                adjusted += a;
            }
        }
        // The walkers did meet obstacles, so the gathered lists mattered.
        EXPECT_GT(adjusted, 500) << "seed " << seed;
    }
}
