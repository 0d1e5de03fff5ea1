/*
 * Wraps a platform event so that one thread can wait for another; when creation failed, Wait and
 * Set return false at once.
 */
#include "QFLibNG/QFEvent.h"

#include <atomic>

#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformEvent.h"

namespace {
std::atomic<bool> g_failNextCreation{false};
}

QFEvent g_QFWakeUpEvent("Wake up");

QFEvent::QFEvent(const std::string& name)
{
    // The exchange reads and clears the flag in one step, so one request fails exactly one
    // creation.
    if (g_failNextCreation.exchange(false)) {
        ReportError(false, "QFEvent", __LINE__, "Unable to create windows event");
        return;
    }
    m_event = std::make_unique<platform::Event>(false, false, name);
}

QFEvent::~QFEvent() = default;

bool QFEvent::Wait(uint32_t milliseconds) { return m_event && m_event->Wait(milliseconds); }

bool QFEvent::Set()
{
    if (!m_event) return false;
    m_event->Set();
    return true;
}

void QFEvent::FailNextCreation() { g_failNextCreation = true; }
