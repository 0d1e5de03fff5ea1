#pragma once
// A named, auto-reset event with a timed wait: set on one thread, waited on by another. One
// process-wide instance, "Wake up", lets the main thread wake the pathfinder thread.

#include <cstdint>
#include <memory>
#include <string>

namespace platform {
class Event;
}

class QFEvent {
public:
    explicit QFEvent(const std::string& name);
    virtual ~QFEvent();
    QFEvent(const QFEvent&) = delete;
    QFEvent& operator=(const QFEvent&) = delete;

    // True when the event was set within the time (and clears it); false on a timeout or
    // without an event.
    bool Wait(uint32_t milliseconds);
    // False without an event.
    bool Set();
    bool HasHandle() const { return m_event != nullptr; }

    // Tests: the next event made fails to be created.
    static void FailNextCreation();

private:
    std::unique_ptr<platform::Event> m_event;
};

// Built during static initialisation, closed at exit.
extern QFEvent g_QFWakeUpEvent;
