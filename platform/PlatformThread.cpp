#include "platform/PlatformThread.h"

#include <system_error>

namespace platform {

Thread::~Thread()
{
    RequestStop();
    Join();
}

bool Thread::Start(Body body, std::string name)
{
    if (m_thread.joinable()) return false;
    try {
        m_thread = std::jthread([body = std::move(body)](std::stop_token stop) { body(stop); });
    } catch (const std::system_error&) {
        return false;
    }
    m_name = std::move(name);
    return true;
}

void Thread::RequestStop()
{
    if (m_thread.joinable()) m_thread.request_stop();
}

void Thread::Join()
{
    // A body that joins itself would wait for ever; it can only be asked to stop.
    if (m_thread.joinable() && !IsCurrent()) m_thread.join();
}

}  // namespace platform
