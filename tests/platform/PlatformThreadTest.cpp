/*
 * Checks the thread wrapper's life cycle and the recursive lock. Bodies stop by cooperation: they
 * poll their stop token, and RequestStop or the destructor makes it report a stop. Flags set as a
 * body's last act show whether the caller really waited for its end.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "platform/PlatformEvent.h"
#include "platform/PlatformLock.h"
#include "platform/PlatformThread.h"

TEST(PlatformThreadTest, AThreadStopsWhenAskedAndIsJoined)
{
    std::atomic<int> passes{0};
    std::atomic<bool> ended{false};
    platform::Thread thread;
    ASSERT_TRUE(thread.Start(
        [&](std::stop_token stop) {
            while (!stop.stop_requested()) {
                ++passes;
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            // Set after the loop, so seeing it true after Join proves that Join waited for the
            // whole body.
            ended = true;
        },
        "Pathfinder"));
    EXPECT_TRUE(thread.IsStarted());
    // The first body is still running, since nothing has asked it to stop, so a second Start is
    // refused.
    EXPECT_FALSE(thread.Start([](std::stop_token) {})) << "one body at a time";
    while (passes == 0) std::this_thread::yield();
    thread.RequestStop();
    thread.Join();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_TRUE(thread.Start([](std::stop_token) {})) << "a joined thread can start again";
}

TEST(PlatformThreadTest, DestroyingAThreadStopsItsBody)
{
    std::atomic<bool> ended{false};
    platform::Event started;
    {
        platform::Thread thread;
        thread.Start([&](std::stop_token stop) {
            started.Set();
            while (!stop.stop_requested()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
            ended = true;
        });
        // Without this wait the thread could be destroyed before its body had begun, and the test
        // would not meet a running one.
        ASSERT_TRUE(started.Wait(platform::Event::kInfinite));
    }
    EXPECT_TRUE(ended);
}

TEST(PlatformThreadTest, TheLockIsReEnteredByItsHolderAndRefusedToOthers)
{
    platform::RecursiveLock lock;
    lock.Enter();
    {
        platform::LockGuard again(lock);  // the holder takes it a second time
        bool other = true;
        // Another thread has to try, as the holder itself would simply get in again. The join
        // comes before other is read.
        std::thread([&] { other = lock.TryEnter(); }).join();
        EXPECT_FALSE(other);
    }
    bool stillHeld = true;
    std::thread([&] { stillHeld = !lock.TryEnter(); }).join();
    EXPECT_TRUE(stillHeld) << "one Leave of two";
    // The guard gave back one of the two entries; this gives back the first, and only now is the
    // lock free.
    lock.Leave();
    bool free = false;
    std::thread([&] {
        free = lock.TryEnter();
        // The thread that took the lock must also leave it, before it ends.
        if (free) lock.Leave();
    }).join();
    EXPECT_TRUE(free);
}
