#include "platform/PlatformThread.h"

#include <pthread.h>
#include <sched.h>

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

void Thread::SetPriority(int priority)
{
    m_priority = priority;
    if (!m_thread.joinable()) return;
    // The normal policy has one static level; the batch one is the lower class and needs no
    // privilege (the idle one could starve the thread on a busy machine). Raising above normal
    // needs privileges, so it stays normal.
    sched_param param{};
    const int policy = priority < 0 ? SCHED_BATCH : SCHED_OTHER;
    pthread_setschedparam(m_thread.native_handle(), policy, &param);
}

void Thread::Join()
{
    // A body that joins itself would wait for ever; it can only be asked to stop.
    if (m_thread.joinable() && !IsCurrent()) m_thread.join();
}

}  // namespace platform
