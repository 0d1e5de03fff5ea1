#include "platform/PlatformEvent.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "platform/PlatformClock.h"

namespace platform {

namespace {

// One guard and one condition for every event: waits for any of several events and the wake-up
// of a stepped clock need no bookkeeping per waiter, and the game has only a handful of events.
struct EventHub {
    std::mutex mutex;
    std::condition_variable changed;
    uint32_t blocked = 0;
    uint64_t rounds = 0;
};

EventHub& Hub()
{
    // Never destroyed: events of static objects may still be set while the program exits.
    static EventHub* hub = new EventHub;
    return *hub;
}

}  // namespace

void WakeTimedWaits()
{
    EventHub& hub = Hub();
    {
        std::lock_guard<std::mutex> guard(hub.mutex);
    }
    hub.changed.notify_all();
}

Event::Event(bool manualReset, bool initiallySet, std::string name)
    : m_manualReset(manualReset), m_set(initiallySet), m_name(std::move(name))
{
}

Event::~Event() = default;

void Event::Set()
{
    EventHub& hub = Hub();
    {
        std::lock_guard<std::mutex> guard(hub.mutex);
        m_set = true;
    }
    hub.changed.notify_all();
}

void Event::Reset()
{
    std::lock_guard<std::mutex> guard(Hub().mutex);
    m_set = false;
}

bool Event::Wait(uint32_t timeoutMs) { return WaitForAnyEvent({this}, timeoutMs) == 0; }

int32_t WaitForAnyEvent(const std::vector<Event*>& events, uint32_t timeoutMs)
{
    if (events.empty()) return -1;
    EventHub& hub = Hub();
    Clock& clock = GetClock();
    const uint32_t start = clock.TickCount();
    std::unique_lock<std::mutex> guard(hub.mutex);
    for (;;) {
        for (size_t i = 0; i < events.size(); ++i) {
            Event* e = events[i];
            if (!e->m_set) continue;
            if (!e->m_manualReset) e->m_set = false;
            return int32_t(i);
        }
        const uint32_t elapsed = clock.TickCount() - start;
        if (timeoutMs != Event::kInfinite && elapsed >= timeoutMs) return -1;
        ++hub.blocked;
        ++hub.rounds;
        if (timeoutMs == Event::kInfinite)
            hub.changed.wait(guard);
        else  // on the system clock this sleeps out the rest; a stepped clock wakes us when it moves
            hub.changed.wait_for(guard, std::chrono::milliseconds(timeoutMs - elapsed));
        --hub.blocked;
    }
}

uint32_t BlockedEventWaits()
{
    std::lock_guard<std::mutex> guard(Hub().mutex);
    return Hub().blocked;
}

uint64_t EventWaitRounds()
{
    std::lock_guard<std::mutex> guard(Hub().mutex);
    return Hub().rounds;
}

}  // namespace platform
