// The world's side of the path hand-over: finished searches reach their actors once per step,
// failed ones wait their time before the movement is given up (with the player character's
// voice line), an ended movement drops its failed requests at once, and a door switching the
// graph under an actor makes it step aside.
#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "PathWorld.h"
#include "WorldFixture.h"
#include "game/level/KTSector.h"
#include "game/navigation/KTPathFinder.h"
#include "game/navigation/PathTestSetup.h"
#include "game/world/KTWorldPathActor.h"

using namespace worldtest;

namespace {

constexpr uint32_t kPc = 12, kCivilian = 4;

class PathTaker : public TestElement, public KTWorldPathActor, public KTPathActor {
public:
    PathTaker(uint32_t kind, const KTSector* sector, const QFGeoPoint2D& point)
        : TestElement(kind), area(sector), at(point)
    {
    }
    KTWorldPathActor* AsPathActor() override { return this; }
    void TakePath(const KTPathRequest& request, const std::vector<QFGeoPoint2D>& points) override
    {
        taken.push_back(points);
        takenRequests.push_back(request.sequenceElementId);
    }
    void GiveUpPath(const KTPathRequest& request) override { givenUp.push_back(request.sequenceElementId); }
    void SayVoiceLine(uint32_t line) override { lines.push_back(line); }
    uint16_t PathLayer() const override { return 0; }
    const KTSector* PathSector() const override { return area; }
    QFGeoBoundingBox2D PathFootprint() const override { return Footprint(); }
    void RestartSuspendedAction() override { ++restarts; }
    void SetSteppingAside() override { ++asides; }
    QFGeoBoundingBox2D Footprint() const override
    {
        return QFGeoBoundingBox2D(at.x - 12, at.y - 10, at.x + 12, at.y + 10);
    }
    QFGeoPoint2D MapPoint() const override { return at; }
    void StopCurrentAction(uint32_t) override {}
    void StartIdle(uint32_t) override {}

    const KTSector* area;
    QFGeoPoint2D at;
    std::vector<std::vector<QFGeoPoint2D>> taken;
    std::vector<int32_t> takenRequests, givenUp;
    std::vector<uint32_t> lines;
    int restarts = 0, asides = 0;
};

class KTEnginePathsTest : public ::testing::Test {
public:
    PathTaker* Add(uint32_t kind, const QFGeoPoint2D& at)
    {
        auto* actor = new PathTaker(kind, level.Area(), at);
        level.world->AddElement(actor, false, true, -1);
        return actor;
    }
    void Request(PathTaker& actor, int32_t element, const QFGeoPoint2D& goal)
    {
        auto request = std::make_unique<KTPathRequest>();
        request->sectorId = static_cast<int16_t>(level.Area()->id);
        request->start = actor.at;
        request->goal = goal;
        request->actorId = actor.Id();
        request->sequenceElementId = element;
        request->priority = KTElementKind::IsPlayerCharacter(actor.Kind()) ? 0 : 1;
        ASSERT_TRUE(level.world->PathFinder().RequestPath(std::move(request), actor));
    }
    // World steps until done says so; false after five seconds.
    template <class Done>
    bool StepUntil(Done done)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (!done()) {
            if (std::chrono::steady_clock::now() > end) return false;
            level.world->Update();
            std::this_thread::yield();
        }
        return true;
    }

    testsupport::FatalThrows fatal;
    PathWorld level{pathtest::BlocksPlan()};
};

// Straight down through the first block: the path goes round it.
const QFGeoPoint2D kAbove(450, 200), kBelow(450, 460), kInsideBlock(450, 350);

TEST_F(KTEnginePathsTest, FoundPathsReachTheirActorsFailedOnesWait)
{
    PathTaker* pc = Add(kPc, kAbove);
    PathTaker* npc = Add(kCivilian, QFGeoPoint2D(150, 150));
    Request(*pc, 7, kBelow);
    Request(*npc, 8, kInsideBlock);
    level.world->StartPathFinder();
    ASSERT_TRUE(StepUntil([&] { return !pc->taken.empty() && !level.world->FailedPathRequests().empty(); }));
    ASSERT_EQ(pc->taken.size(), 1u);
    EXPECT_EQ(pc->takenRequests, std::vector<int32_t>{7});
    const std::vector<QFGeoPoint2D>& points = pc->taken[0];
    ASSERT_GE(points.size(), 3u);
    EXPECT_EQ(points.front(), kAbove);
    EXPECT_EQ(points.back(), kBelow);
    EXPECT_TRUE(npc->taken.empty());
    EXPECT_EQ(level.world->FailedPathRequests()[0]->actorId, npc->Id());
}

// Given up on the 101st step after the failure: the player character says voice line 2, the
// other is silent; both movements are given up.
TEST_F(KTEnginePathsTest, FailedRequestsAreGivenUpOnTheHundredAndFirstStep)
{
    for (const uint32_t kind : {kPc, kCivilian}) {
        SCOPED_TRACE(kind);
        PathTaker* actor = Add(kind, QFGeoPoint2D(150, 150));
        Request(*actor, 3, kInsideBlock);
        level.world->StartPathFinder();
        ASSERT_TRUE(StepUntil([&] { return !level.world->FailedPathRequests().empty(); }));
        level.world->StopPathFinder();
        const uint32_t failed = level.world->FailedPathRequests()[0]->failureTick;
        EXPECT_EQ(failed, level.world->TickCount());
        while (level.world->TickCount() < failed + KTEngine::FailedPathWait) level.world->Update();
        EXPECT_EQ(level.world->FailedPathRequests().size(), 1u);
        EXPECT_TRUE(actor->givenUp.empty());
        level.world->Update();
        EXPECT_TRUE(level.world->FailedPathRequests().empty());
        EXPECT_EQ(actor->givenUp, std::vector<int32_t>{3});
        EXPECT_EQ(actor->lines, kind == kPc ? std::vector<uint32_t>{2} : std::vector<uint32_t>{});
    }
}

TEST_F(KTEnginePathsTest, DroppingAnActorsFailedRequestsKeepsTheOthers)
{
    worldtest::AddGroup(*level.world);
    PathTaker* first = Add(kCivilian, QFGeoPoint2D(150, 150));
    PathTaker* second = Add(kCivilian, QFGeoPoint2D(150, 600));
    Request(*first, 1, kInsideBlock);
    Request(*second, 2, kInsideBlock);
    level.world->StartPathFinder();
    // The world steps only while an answer waits: the first failure must not be given up
    // before the second search ends, however slow the thread.
    const KTPathFinder& finder = level.world->PathFinder();
    ASSERT_TRUE(StepUntil([&] {
        while (finder.State() != KTPathFinder::ResultReady && !finder.Requests().empty())
            std::this_thread::yield();
        return level.world->FailedPathRequests().size() == 2;
    }));
    level.world->DropFailedPathRequests(first->Id());
    ASSERT_EQ(level.world->FailedPathRequests().size(), 1u);
    EXPECT_EQ(level.world->FailedPathRequests()[0]->actorId, second->Id());
}

// A cancelled movement's answer is taken from the thread but reaches nobody.
TEST_F(KTEnginePathsTest, CancelledRequestsAreNotDelivered)
{
    PathTaker* actor = Add(kPc, kAbove);
    Request(*actor, 4, kBelow);
    level.world->PathFinder().CancelRequests(actor->Id());
    level.world->StartPathFinder();
    ASSERT_TRUE(StepUntil([&] { return level.world->PathFinder().Requests().empty(); }));
    EXPECT_TRUE(actor->taken.empty());
    EXPECT_TRUE(level.world->FailedPathRequests().empty());
}

TEST(KTEnginePaths, BackgroundRebuildRedrawsTheWholeView)
{
    KTEngine world(nullptr, 800, 600);
    world.View().SetBackgroundValid(true);
    ASSERT_TRUE(world.View().ScreenIntact());
    KTPatchWorld::Current()->RequestBackgroundRebuild();
    EXPECT_FALSE(world.View().ScreenIntact());
}

}  // namespace

// A door closing in the graph: the actors standing in its area plan their walks afresh, the
// one the door leaf meets steps aside; a silent change moves nobody. The running search thread
// is stopped for the change and goes on.
TEST(KTEnginePathsDoor, ActorsInTheDoorsAreaStepAside)
{
    testsupport::FatalThrows fatal;
    PathWorld level(pathtest::DoorPlan());
    KTEngine& world = *level.world;
    const uint16_t sector = static_cast<uint16_t>(level.Area()->id);
    const uint32_t open = (KTPathFinder::InitialSectorMask & ~pathtest::kDoorClosed) | pathtest::kDoorOpen;
    world.SetSectorPathMask(0, sector, open, true);

    auto* inDoor = new PathTaker(kCivilian, level.Area(), QFGeoPoint2D(510, 350));
    auto* away = new PathTaker(kPc, level.Area(), QFGeoPoint2D(200, 350));
    world.AddElement(inDoor, false, true, -1);
    world.AddElement(away, false, true, -1);
    world.StartPathFinder();

    world.SetSectorPathMask(0, sector, KTPathFinder::InitialSectorMask, true);
    EXPECT_EQ(inDoor->restarts + away->restarts, 0);
    world.SetSectorPathMask(0, sector, open, true);

    world.SetSectorPathMask(0, sector, KTPathFinder::InitialSectorMask, false);
    EXPECT_NE(world.PathFinder().State(), KTPathFinder::Stopped);
    EXPECT_EQ(inDoor->restarts, 1);
    EXPECT_EQ(away->restarts, 1);
    EXPECT_EQ(inDoor->asides, 1);
    EXPECT_EQ(away->asides, 0);
    const Damages sequences(world.SequenceManager());
    EXPECT_EQ(sequences.damages, (std::vector<std::pair<int32_t, int32_t>>{
                                     {inDoor->Id(), static_cast<int32_t>(ActorCommand::SeparateOverlap)}}));
    EXPECT_EQ(sequences.values, (std::vector<std::pair<int32_t, int32_t>>{{1000, 1000}}));
}
