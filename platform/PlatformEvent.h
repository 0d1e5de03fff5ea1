#pragma once
// Events as the game uses them: auto-reset (a successful wait clears it, so one Set wakes one
// waiter) or manual-reset (stays set until Reset), with a timed wait and a wait for any of
// several. Timeouts are measured on the installed Clock, so a test that steps its clock makes
// a wait time out without waiting in real time.

#include <cstdint>
#include <initializer_list>
#include <string>
#include <vector>

namespace platform {

class Event {
public:
    static constexpr uint32_t kInfinite = 0xFFFFFFFFu;

    explicit Event(bool manualReset = false, bool initiallySet = false, std::string name = std::string());
    ~Event();
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    void Set();
    void Reset();
    // True when the event was set within the time (clearing it when auto-reset); false on timeout.
    bool Wait(uint32_t timeoutMs);
    bool IsManualReset() const { return m_manualReset; }
    const std::string& Name() const { return m_name; }

private:
    friend int32_t WaitForAnyEvent(const std::vector<Event*>& events, uint32_t timeoutMs);
    bool m_manualReset;
    bool m_set;
    std::string m_name;
};

// The index of the first set event (lowest index wins when several are), which is cleared when
// auto-reset; -1 on timeout or for an empty list.
int32_t WaitForAnyEvent(const std::vector<Event*>& events, uint32_t timeoutMs);

// For tests that must know another thread sleeps in a wait: the threads blocked in an event wait
// now, and how many times a thread has gone to sleep in one (each wake-up that finds nothing to
// take sleeps again and counts again).
uint32_t BlockedEventWaits();
uint64_t EventWaitRounds();

}  // namespace platform
