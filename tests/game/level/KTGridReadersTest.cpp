// The handshake between the main thread and the readers of the compiled tables.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTSectorZone.h"
#include "tools/LevelGridBuilder.h"

using namespace std::chrono_literals;

namespace {

// Waits (bounded) until another thread has reached a state; never used to measure.
template <class F>
bool Eventually(F cond)
{
    for (int i = 0; i < 5000 && !cond(); ++i) std::this_thread::sleep_for(1ms);
    return cond();
}

}  // namespace

TEST(GridReaders, AStopWaitsForTheReaderToFinishAndHoldsNewPassesBack)
{
    KTGridReaders readers;
    std::promise<void> entered, release;
    std::thread reader([&] {
        KTGridReadScope pass(readers);
        entered.set_value();
        release.get_future().wait();
    });
    entered.get_future().wait();
    std::atomic<bool> stopped{false};
    std::thread main([&] {
        readers.StopReaders();
        stopped = true;
    });
    // Once the stop is in force the stopper waits, and only the reader's end can release it.
    ASSERT_TRUE(Eventually([&] { return readers.Stops() == 1; }));
    EXPECT_FALSE(stopped) << "the stop returned while a reader was inside its pass";
    release.set_value();
    reader.join();
    main.join();
    EXPECT_TRUE(stopped);
    EXPECT_EQ(readers.ActiveReaders(), 0u);

    // While stopped, a new pass waits for the resume.
    std::atomic<bool> began{false};
    std::thread late([&] {
        KTGridReadScope pass(readers);
        began = true;
    });
    ASSERT_TRUE(Eventually([&] { return readers.HeldReaders() == 1; }));
    EXPECT_FALSE(began);
    readers.StopReaders();  // stops nest
    readers.ResumeReaders();
    EXPECT_FALSE(began);
    EXPECT_EQ(readers.HeldReaders(), 1u);
    readers.ResumeReaders();
    late.join();
    EXPECT_TRUE(began);
}

TEST(GridReaders, SwitchingASectorsLinesNeverOverlapsAReadersPass)
{
    fixtures::LevelGridBuilder b(10, 8, 1);
    KTSectorZone* zone = b.Zone(
        0, {QFGeoPoint2D(100, 100), QFGeoPoint2D(200, 100), QFGeoPoint2D(200, 200), QFGeoPoint2D(100, 200)});
    auto grid = b.Compile();
    const KTCompiledFloor* floor = grid->CompiledFloor(0);
    std::atomic<bool> done{false};
    std::atomic<uint32_t> torn{0}, passes{0};
    // A reader that sees the sector's lines half switched within one pass has raced the switch.
    std::thread reader([&] {
        while (!done) {
            KTGridReadScope pass(grid->Readers());
            uint32_t on = 0;
            for (uint32_t i = 0; i < floor->lines.count; ++i) on += floor->lines.items[i]->IsActive() ? 1 : 0;
            if (on != 0 && on != floor->lines.count) ++torn;
            ++passes;
        }
    });
    for (int i = 0; i < 2000; ++i) grid->SetSectorLinesActive(static_cast<uint8_t>(i & 1), 0, zone);
    while (passes < 100) std::this_thread::yield();
    done = true;
    reader.join();
    EXPECT_EQ(torn, 0u);
    EXPECT_EQ(floor->lines.count, 4u);
}
