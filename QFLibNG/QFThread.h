#pragma once
// The base of the engine's threads: the thread and its two flags. A thread is asked to stop
// and joined, never killed: it may hold a lock.

#include <cstdint>
#include <functional>
#include <stop_token>

#include "platform/PlatformThread.h"

class QFThread {
public:
    QFThread() = default;
    // Asks the thread to stop and waits for it.
    virtual ~QFThread();
    QFThread(const QFThread&) = delete;
    QFThread& operator=(const QFThread&) = delete;

    bool IsStarted() const { return m_started != 0; }
    bool OwnsHandle() const { return m_ownsHandle != 0; }

protected:
    // False when the thread cannot be made (started stays 0).
    bool StartThread(std::function<void(std::stop_token)> body, const char* name);
    void RequestStop() { m_thread.RequestStop(); }
    void SetPriority(int priority) { m_thread.SetPriority(priority); }
    int Priority() const { return m_thread.Priority(); }
    // Waits until the body has returned; the flags go back to 0.
    void JoinThread();

private:
    platform::Thread m_thread;
    uint8_t m_started = 0;
    uint8_t m_ownsHandle = 0;
};
