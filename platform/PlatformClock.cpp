/*
 * Serves time from the monotonic steady clock through one atomic pointer to the installed clock.
 * The pointer does not own its target, so a clock must be replaced before it is destroyed.
 */
#include "platform/PlatformClock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace platform {

namespace {
SystemClock g_systemClock;
std::atomic<Clock*> g_clock{&g_systemClock};

uint64_t SteadyNanoseconds()
{
    return uint64_t(std::chrono::duration_cast<std::chrono::nanoseconds>(
                        std::chrono::steady_clock::now().time_since_epoch())
                        .count());
}
}  // namespace

uint32_t Clock::CalendarSeconds() { return uint32_t(std::time(nullptr)); }

// The cast drops the high bits, so the count wraps after about 49.7 days.
uint32_t SystemClock::TickCount() { return uint32_t(SteadyNanoseconds() / 1000000); }
uint64_t SystemClock::PerformanceCounter() { return SteadyNanoseconds(); }
uint64_t SystemClock::PerformanceFrequency() { return 1000000000; }
void SystemClock::Sleep(uint32_t milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

Clock& GetClock() { return *g_clock.load(); }
void SetClock(Clock* clock) { g_clock = clock ? clock : &g_systemClock; }

}  // namespace platform
