// The pathfinder thread and its requests: the queue's order, re-classification by the view,
// stopping in every state, cancelling the request in service, the start check, and the
// savegame. The thread is held at its hook points by conditions on the state byte.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <random>
#include <thread>

#include "PathTestSetup.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTCodes.h"
#include "game/level/KTFastFindGrid.h"

using pathtest::PathLevel;
using HookPoint = KTPathFinder::HookPoint;

namespace {

struct FakeActor : KTPathActor {
    QFGeoBoundingBox2D box{{94, 95}, {106, 105}};
    QFGeoPoint2D at{100, 100};
    std::vector<uint32_t> stops, idles;

    QFGeoBoundingBox2D Footprint() const override { return box; }
    QFGeoPoint2D MapPoint() const override { return at; }
    void StopCurrentAction(uint32_t code) override { stops.push_back(code); }
    void StartIdle(uint32_t idle) override { idles.push_back(idle); }
};

KTPathFinder::RequestPtr MakeRequest(int32_t actorId, uint8_t priority, QFGeoPoint2D start = {100, 100},
                                     QFGeoPoint2D goal = {900, 650})
{
    auto request = std::make_unique<KTPathRequest>();
    request->actorId = actorId;
    request->priority = priority;
    request->start = start;
    request->goal = goal;
    return request;
}

template <class Test>
void WaitUntil(Test test)
{
    while (!test()) std::this_thread::yield();
}

// Holds the thread at one hook point until the test lets it go.
struct Latch {
    std::mutex mutex;
    std::condition_variable changed;
    bool entered = false, released = false;

    std::function<void(HookPoint)> At(HookPoint point)
    {
        return [this, point](HookPoint reached) {
            if (reached != point) return;
            std::unique_lock<std::mutex> lock(mutex);
            entered = true;
            changed.notify_all();
            changed.wait(lock, [this] { return released; });
            released = false;
            entered = false;
            changed.notify_all();
        };
    }
    void WaitEntered()
    {
        std::unique_lock<std::mutex> lock(mutex);
        changed.wait(lock, [this] { return entered; });
    }
    // Returns once the thread has left the hook.
    void Release()
    {
        std::unique_lock<std::mutex> lock(mutex);
        released = true;
        changed.notify_all();
        changed.wait(lock, [this] { return !entered; });
    }
};

std::vector<int32_t> QueueActors(const KTPathFinder& finder)
{
    std::vector<int32_t> ids;
    for (const auto& request : finder.Requests()) ids.push_back(request->actorId);
    return ids;
}

const QFGeoBoundingBox2D kView{{0, 0}, {500, 500}};
const QFGeoPoint2D kIn{100, 100}, kOut{900, 650};

TEST(PathFinderThread, QueueOrder)
{
    struct Case {
        std::vector<uint8_t> priorities;  // by arrival; actor ids are the arrival positions
        bool headInService;
        std::vector<int32_t> order;
        uint8_t priorityClass;
    };
    const Case cases[] = {
        {{1, 0}, false, {0, 1}, 2},              // a second request goes behind the one queued
        {{3, 0}, true, {0, 1}, 2},               // also behind one in service
        {{1, 1, 1, 1}, false, {0, 1, 2, 3}, 2},  // equal priorities keep arrival order
        {{1, 1, 0}, false, {2, 0, 1}, 2},        // the head not in service: to the front
        {{1, 1, 0}, true, {0, 2, 1}, 0},         // right behind the head, the thread raised at once
        {{1, 1, 1}, true, {0, 1, 2}, 2},
        {{0, 1, 3, 1, 2}, false, {0, 1, 3, 4, 2}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "case of " << c.priorities.size() << " in service " << c.headInService);
        Latch latch;
        PathLevel level(pathtest::BlocksPlan());
        FakeActor actor;
        level.finder.SetThreadHook(latch.At(HookPoint::BeforeSearch));
        for (size_t i = 0; i < c.priorities.size(); ++i) {
            ASSERT_TRUE(
                level.finder.RequestPath(MakeRequest(static_cast<int32_t>(i), c.priorities[i]), actor));
            if (i == 0 && c.headInService) {
                ASSERT_TRUE(level.finder.StartThread());
                latch.WaitEntered();
            }
        }
        EXPECT_EQ(QueueActors(level.finder), c.order);
        EXPECT_EQ(level.finder.PriorityClass(), c.priorityClass);
        if (c.priorityClass == 0) {
            EXPECT_EQ(level.finder.ThreadPriority(), 2);
        }
        if (c.headInService) {
            latch.Release();
            level.finder.StopThread();
        }
    }
}

TEST(PathFinderThread, ReclassificationByTheView)
{
    struct Case {
        std::vector<std::pair<uint8_t, QFGeoPoint2D>> queue;
        std::vector<int32_t> order;
        std::vector<uint8_t> priorities;  // in the new order
    };
    const Case cases[] = {
        {{{0, kOut}, {0, kIn}, {1, kOut}, {1, kIn}}, {0, 1, 2, 3}, {0, 0, 1, 1}},  // never touched
        {{{2, kOut}, {2, kIn}, {3, kIn}, {3, kOut}}, {1, 2, 0, 3}, {2, 2, 3, 3}},  // swapped stably
        {{{3, kIn}, {1, kIn}, {3, kIn}, {2, kOut}}, {0, 1, 2, 3}, {3, 1, 2, 3}},   // tail behind the 1
        {{{3, kOut}, {1, kIn}, {2, kOut}, {3, kIn}}, {0, 1, 3, 2}, {3, 1, 2, 3}},
    };
    for (const Case& c : cases) {
        Latch latch;
        PathLevel level(pathtest::BlocksPlan());
        FakeActor actor;
        level.finder.SetThreadHook(latch.At(HookPoint::BeforeSearch));
        ASSERT_TRUE(level.finder.StartThread());
        for (size_t i = 0; i < c.queue.size(); ++i) {
            ASSERT_TRUE(level.finder.RequestPath(
                MakeRequest(static_cast<int32_t>(i), c.queue[i].first, c.queue[i].second), actor));
        }
        KTPathFinder::RequestPtr taken;
        std::vector<QFGeoPoint2D> points;
        EXPECT_FALSE(level.finder.FetchResult(taken, points, kView));  // posts the head
        latch.WaitEntered();
        EXPECT_EQ(QueueActors(level.finder), c.order);
        std::vector<uint8_t> priorities;
        for (const auto& request : level.finder.Requests()) priorities.push_back(request->priority);
        EXPECT_EQ(priorities, c.priorities);
        EXPECT_EQ(level.finder.PriorityClass(), c.priorities[0]);
        latch.Release();
        level.finder.StopThread();
    }
}

TEST(PathFinderThread, StopInEveryState)
{
    {  // 1: the waiting thread is woken and ends
        PathLevel level(pathtest::BlocksPlan());
        ASSERT_TRUE(level.finder.StartThread());
        EXPECT_EQ(level.finder.State(), KTPathFinder::Idle);
        level.finder.StopThread();
        EXPECT_EQ(level.finder.State(), KTPathFinder::Stopped);
        EXPECT_FALSE(level.finder.AbortSet());
    }
    {  // 3: likewise; the result is never handed over
        PathLevel level(pathtest::BlocksPlan());
        FakeActor actor;
        ASSERT_TRUE(level.finder.RequestPath(MakeRequest(1, 1), actor));
        ASSERT_TRUE(level.finder.StartThread());
        WaitUntil([&] { return level.finder.State() == KTPathFinder::ResultReady; });
        level.finder.StopThread();
        KTPathFinder::RequestPtr taken;
        std::vector<QFGeoPoint2D> points;
        EXPECT_FALSE(level.finder.FetchResult(taken, points, kView));
        EXPECT_FALSE(taken);
        EXPECT_EQ(level.finder.Requests().size(), 1u);
    }
    for (HookPoint point : {HookPoint::SawPosted, HookPoint::BeforeSearch}) {
        // 2: ends without searching; 4: the abort is set and the thread ends after its search.
        PathLevel level(pathtest::BlocksPlan());
        FakeActor actor;
        std::atomic<int> searches{0};
        level.finder.SetThreadHook([&](HookPoint reached) {
            if (reached == HookPoint::BeforeSearch) ++searches;
            if (reached == point) WaitUntil([&] { return level.finder.State() == KTPathFinder::Stopped; });
        });
        ASSERT_TRUE(level.finder.RequestPath(MakeRequest(1, 1), actor));
        ASSERT_TRUE(level.finder.StartThread());
        if (point == HookPoint::BeforeSearch)
            WaitUntil([&] { return level.finder.State() == KTPathFinder::Searching; });
        level.finder.StopThread();
        EXPECT_EQ(level.finder.State(), KTPathFinder::Stopped);
        EXPECT_TRUE(level.finder.AbortSet());
        EXPECT_EQ(searches.load(), point == HookPoint::BeforeSearch ? 1 : 0);
    }
}

TEST(PathFinderThread, CancelledHeadIsNeverDeliveredAndTheNextIsPosted)
{
    Latch latch;
    PathLevel level(pathtest::BlocksPlan());
    FakeActor actor;
    level.finder.SetThreadHook(latch.At(HookPoint::BeforeSearch));
    ASSERT_TRUE(level.finder.RequestPath(MakeRequest(7, 1), actor));
    ASSERT_TRUE(level.finder.RequestPath(MakeRequest(8, 1), actor));
    ASSERT_TRUE(level.finder.RequestPath(MakeRequest(7, 1), actor));
    ASSERT_TRUE(level.finder.StartThread());
    latch.WaitEntered();
    level.finder.CancelRequests(7);  // the head is marked, its waiting request removed
    EXPECT_EQ(QueueActors(level.finder), (std::vector<int32_t>{7, 8}));
    EXPECT_TRUE(level.finder.AbortSet());

    // A door changes meanwhile: the stop and start clear the abort, the mark stays.
    latch.Release();
    level.finder.StopThread();
    ASSERT_TRUE(level.finder.StartThread());
    latch.WaitEntered();
    EXPECT_FALSE(level.finder.AbortSet());
    latch.Release();
    WaitUntil([&] { return level.finder.State() == KTPathFinder::ResultReady; });

    KTPathFinder::RequestPtr taken;
    std::vector<QFGeoPoint2D> points;
    EXPECT_FALSE(level.finder.FetchResult(taken, points, kView));
    ASSERT_TRUE(taken);
    EXPECT_EQ(taken->actorId, 7);
    EXPECT_NE(level.finder.State(), KTPathFinder::Idle);  // the next one is posted at once
    latch.WaitEntered();
    latch.Release();
    WaitUntil([&] { return level.finder.State() == KTPathFinder::ResultReady; });
    EXPECT_TRUE(level.finder.FetchResult(taken, points, kView));
    EXPECT_EQ(taken->actorId, 8);
    EXPECT_FALSE(points.empty());
    EXPECT_EQ(points.back(), QFGeoPoint2D(900, 650));
    EXPECT_EQ(level.finder.State(), KTPathFinder::Idle);
    level.finder.StopThread();
}

TEST(PathFinderThread, StartInAnObstacleIsMovedOrTheRequestRefused)
{
    PathLevel level(pathtest::BlocksPlan());
    testsupport::CollectWarnings warnings;
    FakeActor actor;
    actor.box = QFGeoBoundingBox2D{{28, 100}, {40, 110}};  // across the room's left wall
    QFGeoBoundingBox2D freed = actor.box;
    ASSERT_TRUE(level.loaded.grid->ClampAreaIntoLevel(freed, 0));
    ASSERT_TRUE(level.finder.RequestPath(MakeRequest(1, 1), actor));
    ASSERT_EQ(level.finder.Requests().size(), 1u);
    EXPECT_EQ(level.finder.Requests()[0]->startMoved, 1);
    EXPECT_EQ(level.finder.Requests()[0]->start, freed.Center());
    EXPECT_GT(freed.min.x, 32.0f);  // pushed off the wall

    actor.box = QFGeoBoundingBox2D{{0, 0}, {2000, 2000}};  // no place holds it
    actor.at = QFGeoPoint2D(450, 350);
    EXPECT_FALSE(level.finder.RequestPath(MakeRequest(2, 1), actor));
    EXPECT_EQ(level.finder.Requests().size(), 1u);
    EXPECT_EQ(actor.stops, (std::vector<uint32_t>{ActorCode::StopUnextractable}));
    EXPECT_EQ(actor.idles, (std::vector<uint32_t>{ActorCode::IdleWaiting}));
    EXPECT_TRUE(
        warnings.Saw("UNEKTÖRT : Path request impossible, character cannot be extracted from its "
                     "obstacle (450.000000,350.000000) !"));

    actor.box = QFGeoBoundingBox2D{{94, 95}, {106, 105}};
    ASSERT_TRUE(level.finder.RequestPath(MakeRequest(3, 1, {7, 7}), actor));
    EXPECT_EQ(level.finder.Requests()[1]->startMoved, 0);
    EXPECT_EQ(level.finder.Requests()[1]->start, QFGeoPoint2D(7, 7));  // kept as made
}

TEST(PathFinderThread, SavegameSkipsTheDiscardedHeadAndAppliesTheMasksAgain)
{
    testsupport::ScratchDir dir;
    const uint32_t openMask =
        (KTPathFinder::InitialSectorMask & ~pathtest::kDoorClosed) | pathtest::kDoorOpen;
    const QFGeoPoint2D start(300, 200), goal(700, 200);
    {
        Latch latch;
        PathLevel level(pathtest::DoorPlan());
        FakeActor actor;
        KTMotionArea activated;
        level.finder.SetSectorMask(0, 0, openMask, activated);
        level.finder.SetThreadHook(latch.At(HookPoint::BeforeSearch));
        ASSERT_TRUE(level.finder.RequestPath(MakeRequest(7, 1), actor));
        auto kept = MakeRequest(8, 3, start, goal);
        kept->orderCode = 0x01020304;
        kept->reserved = 5;
        kept->orderValue = 77;
        kept->sizeClass = 0;
        kept->orderTargetId = 12;
        kept->sequenceElementId = 34;
        ASSERT_TRUE(level.finder.RequestPath(std::move(kept), actor));
        ASSERT_TRUE(level.finder.StartThread());
        latch.WaitEntered();
        level.finder.CancelRequests(7);
        QFFile out;
        ASSERT_EQ(out.Open(dir / "finder.sav", QFFile::ModeWrite), 0);
        EXPECT_TRUE(level.finder.Serialize(out));
        out.Close();
        latch.Release();
        level.finder.StopThread();
    }
    std::ifstream raw(dir / "finder.sav", std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(raw)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 19u);
    EXPECT_EQ(bytes[16], 0);  // the abort byte, behind the class signature
    EXPECT_EQ(bytes[17], 1);  // one request of two
    EXPECT_EQ(bytes[18], 0);

    PathLevel level(pathtest::DoorPlan());
    QFFile in;
    ASSERT_EQ(in.Open(dir / "finder.sav", QFFile::ModeRead), 0);
    ASSERT_TRUE(level.finder.Serialize(in));
    in.Close();
    WaitUntil([&] { return level.finder.State() == KTPathFinder::ResultReady; });
    level.finder.StopThread();
    ASSERT_EQ(level.finder.Requests().size(), 1u);
    const KTPathRequest& read = *level.finder.Requests()[0];
    EXPECT_EQ(read.actorId, 8);
    EXPECT_EQ(read.priority, 3);
    EXPECT_EQ(read.orderCode, 0x01020304u);
    EXPECT_EQ(read.reserved, 5);
    EXPECT_EQ(read.orderValue, 77u);
    EXPECT_EQ(read.orderTargetId, 12);
    EXPECT_EQ(read.sequenceElementId, 34);
    EXPECT_EQ(read.start, start);
    EXPECT_EQ(read.goal, goal);
    EXPECT_EQ(level.finder.SectorMask(0, 0), openMask);
    EXPECT_TRUE(level.finder.Search(0, 0, 0, start, goal, false));  // the door is open again

    // Cut short: a warning, false, and the thread stays stopped.
    std::filesystem::resize_file(dir / "finder.sav", 30);
    testsupport::CollectWarnings warnings;
    PathLevel cut(pathtest::DoorPlan());
    QFFile part;
    ASSERT_EQ(part.Open(dir / "finder.sav", QFFile::ModeRead), 0);
    EXPECT_FALSE(cut.finder.Serialize(part));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    EXPECT_EQ(cut.finder.State(), KTPathFinder::Stopped);
}

// Many requests on the real search with random cancels and door changes (a stop and a start)
// and one fetch per tick: every request leaves once, a cancelled one is never delivered, and
// every other one is answered. A tick that waits for the search sleeps until the thread says
// its answer is ready: spinning would take the processor from the search on a loaded machine.
TEST(PathFinderThread, StressEveryRequestAnsweredOnceOrCancelled)
{
    PathLevel level(pathtest::DoorPlan());
    FakeActor actor;
    std::mt19937 random(42);
    std::uniform_real_distribution<float> x(50, 970), y(50, 690);
    std::uniform_int_distribution<int> roll(0, 99);
    constexpr int kRequests = 10000;
    std::vector<int> taken(kRequests, 0), delivered(kRequests, 0);
    std::vector<bool> cancelled(kRequests, false);
    const uint32_t openMask =
        (KTPathFinder::InitialSectorMask & ~pathtest::kDoorClosed) | pathtest::kDoorOpen;
    bool open = false;
    std::mutex answerMutex;
    std::condition_variable answered;
    level.finder.SetThreadHook([&](HookPoint reached) {
        if (reached != HookPoint::AnswerReady) return;
        // Taking the lock orders the notification after a waiter's test of the state.
        std::lock_guard<std::mutex> guard(answerMutex);
        answered.notify_all();
    });
    int doorChanges = 0, ticksMeetingSearch = 0;
    ASSERT_TRUE(level.finder.StartThread());
    int issued = 0;
    KTPathFinder::RequestPtr request;
    std::vector<QFGeoPoint2D> points;
    while (issued < kRequests || !level.finder.Requests().empty()) {
        // A world's queue stays short: its re-sorting is quadratic.
        if (issued < kRequests && level.finder.Requests().size() < 16 && roll(random) < 30) {
            auto made = MakeRequest(issued, static_cast<uint8_t>(roll(random) % 4), {x(random), y(random)},
                                    {x(random), y(random)});
            ASSERT_TRUE(level.finder.RequestPath(std::move(made), actor));
            ++issued;
        }
        if (issued > 0 && roll(random) < 5) {
            // Among the latest requests, most of which still wait or are in service; now and then
            // one that left already.
            const int victim =
                std::uniform_int_distribution<int>(std::max(0, issued - 3), issued - 1)(random);
            const auto& queue = level.finder.Requests();
            if (std::any_of(queue.begin(), queue.end(), [&](const auto& r) { return r->actorId == victim; }))
                cancelled[victim] = true;
            level.finder.CancelRequests(victim);
        }
        if (roll(random) == 0) {
            ++doorChanges;
            level.finder.StopThread();
            KTMotionArea activated;
            open = !open;
            level.finder.SetSectorMask(0, 0, open ? openMask : KTPathFinder::InitialSectorMask, activated);
            ASSERT_TRUE(level.finder.StartThread());
        }
        // Most ticks come after the search ends, as a world's ticks are slower than a search;
        // the others meet the thread in any state.
        const auto searchDone = [&] {
            const uint8_t state = level.finder.State();
            return state != KTPathFinder::Posted && state != KTPathFinder::Searching;
        };
        if (roll(random) < 90) {
            std::unique_lock<std::mutex> lock(answerMutex);
            answered.wait(lock, searchDone);
        } else if (!searchDone()) {
            ++ticksMeetingSearch;
        }
        if (level.finder.FetchResult(request, points, kView)) ++delivered[request->actorId];
        if (request) ++taken[request->actorId];
        request.reset();
    }
    level.finder.StopThread();
    int cancels = 0;
    for (int i = 0; i < kRequests; ++i) {
        ASSERT_LE(taken[i], 1) << i;
        if (cancelled[i]) {
            ++cancels;
            ASSERT_EQ(delivered[i], 0) << i;
        } else {
            ASSERT_EQ(delivered[i], 1) << i;
        }
    }
    // The run met what it is for: cancels, door changes, and ticks that found the thread busy.
    EXPECT_GT(cancels, 50);
    EXPECT_GT(doorChanges, 20);
    EXPECT_GT(ticksMeetingSearch, 0);
}

}  // namespace
