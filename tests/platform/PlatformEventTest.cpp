#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/PlatformClock.h"
#include "platform/PlatformEvent.h"

using platform::Event;
using platform::WaitForAnyEvent;

namespace {

// Waits in real time (bounded) until cond holds; the tests use it only to let other threads
// reach a state, never to measure.
template <class F>
bool Eventually(F cond)
{
    for (int i = 0; i < 2000 && !cond(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return cond();
}

class SteppedClockInstalled {
public:
    SteppedClockInstalled() { platform::SetClock(&clock); }
    ~SteppedClockInstalled() { platform::SetClock(nullptr); }
    platform::SteppedClock clock;
};

}  // namespace

TEST(PlatformEventTest, AutoResetClearsOnAWaitAndManualResetStaysSet)
{
    Event automatic;
    EXPECT_FALSE(automatic.Wait(0));
    automatic.Set();
    EXPECT_TRUE(automatic.Wait(0));
    EXPECT_FALSE(automatic.Wait(0)) << "the first wait took it";

    Event manual(true, true);
    EXPECT_TRUE(manual.Wait(0));
    EXPECT_TRUE(manual.Wait(0));
    manual.Reset();
    EXPECT_FALSE(manual.Wait(0));
}

TEST(PlatformEventTest, OneSetOfAnAutoResetEventWakesOneWaiter)
{
    Event wake(false, false, "Wake up");
    std::atomic<int> woken{0};
    std::thread a([&] { woken += wake.Wait(Event::kInfinite); });
    std::thread b([&] { woken += wake.Wait(Event::kInfinite); });
    wake.Set();
    // The other waiter is asleep again (or still): nothing is left for it to take.
    ASSERT_TRUE(Eventually([&] { return woken == 1 && platform::BlockedEventWaits() == 1; }));
    EXPECT_EQ(woken, 1) << "the other waiter still waits";
    wake.Set();
    a.join();
    b.join();
    EXPECT_EQ(woken, 2);
}

TEST(PlatformEventTest, ATimedWaitEndsWhenTheSteppedClockPassesItsTime)
{
    SteppedClockInstalled stepped;
    Event never;
    std::atomic<int> result{-1};
    std::thread waiter([&] { result = never.Wait(100) ? 1 : 0; });
    ASSERT_TRUE(Eventually([&] { return platform::BlockedEventWaits() == 1; }));
    const uint64_t rounds = platform::EventWaitRounds();
    stepped.clock.Advance(99);
    // The clock's move woke the waiter, which looked at the time and went to sleep again.
    ASSERT_TRUE(Eventually(
        [&] { return platform::EventWaitRounds() > rounds && platform::BlockedEventWaits() == 1; }));
    EXPECT_EQ(result, -1) << "99 of 100 ms have passed";
    stepped.clock.Advance(1);
    waiter.join();
    EXPECT_EQ(result, 0);
}

TEST(PlatformEventTest, ATimedWaitOnTheSystemClockTimesOutInRealTime)
{
    Event never;
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(never.Wait(30));
    // The clock counts whole milliseconds, so the wait may start late in its first one.
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(29));
}

TEST(PlatformEventTest, WaitForAnyGivesTheLowestSetEventAndClearsOnlyIt)
{
    Event keyboard, mouse, manual(true);
    const std::vector<Event*> events = {&keyboard, &mouse, &manual};
    EXPECT_EQ(WaitForAnyEvent(events, 0), -1);
    EXPECT_EQ(WaitForAnyEvent({}, 0), -1);

    mouse.Set();
    manual.Set();
    EXPECT_EQ(WaitForAnyEvent(events, 0), 1);
    EXPECT_EQ(WaitForAnyEvent(events, 0), 2);
    EXPECT_EQ(WaitForAnyEvent(events, 0), 2) << "a manual event stays set";
    manual.Reset();

    // A waiter blocked on several events wakes for any of them.
    std::atomic<int32_t> index{-2};
    std::thread waiter([&] { index = WaitForAnyEvent(events, Event::kInfinite); });
    keyboard.Set();
    waiter.join();
    EXPECT_EQ(index, 0);
    EXPECT_FALSE(keyboard.Wait(0));
}
