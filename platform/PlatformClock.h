#pragma once
// The one clock everything times itself by: tick count in milliseconds, a high-resolution
// performance counter and sleep. Tests install a stepped clock, whose time moves only when told
// to (or by the sleeps of the code under test), so timing is exact and fast.

#include <atomic>
#include <cstdint>

namespace platform {

class Clock {
public:
    virtual ~Clock() = default;
    virtual uint32_t TickCount() = 0;             // milliseconds, wraps
    virtual uint64_t PerformanceCounter() = 0;    // ticks of PerformanceFrequency()
    virtual uint64_t PerformanceFrequency() = 0;  // ticks per second
    virtual void Sleep(uint32_t milliseconds) = 0;
    // The calendar time in whole seconds since 1970 (a savegame's random seed).
    virtual uint32_t CalendarSeconds();
};

// The machine's monotonic clock.
class SystemClock final : public Clock {
public:
    uint32_t TickCount() override;
    uint64_t PerformanceCounter() override;
    uint64_t PerformanceFrequency() override;
    void Sleep(uint32_t milliseconds) override;
};

// Time stands still until Advance or Sleep moves it; the counter runs at 1 MHz.
// Wakes every timed event wait so that it looks at the clock again.
void WakeTimedWaits();

class SteppedClock final : public Clock {
public:
    explicit SteppedClock(uint64_t startMicroseconds = 0) : m_micros(startMicroseconds) {}
    uint32_t TickCount() override { return uint32_t(m_micros.load() / 1000); }
    uint64_t PerformanceCounter() override { return m_micros.load(); }
    uint64_t PerformanceFrequency() override { return 1000000; }
    void Sleep(uint32_t milliseconds) override { AdvanceMicroseconds(uint64_t(milliseconds) * 1000); }
    void Advance(uint32_t milliseconds) { AdvanceMicroseconds(uint64_t(milliseconds) * 1000); }
    // The calendar stands at the set second plus the whole seconds the clock has run.
    uint32_t CalendarSeconds() override { return m_calendar + uint32_t(m_micros.load() / 1000000); }
    void SetCalendarSeconds(uint32_t seconds) { m_calendar = seconds; }
    void AdvanceMicroseconds(uint64_t micros)
    {
        m_micros += micros;
        WakeTimedWaits();
    }

private:
    std::atomic<uint64_t> m_micros;
    std::atomic<uint32_t> m_calendar{0};
};

// The installed clock; the system clock unless a test installed another.
Clock& GetClock();
// Installs a clock (not owned); null goes back to the system clock.
void SetClock(Clock* clock);

}  // namespace platform
