#pragma once
// A critical section: a lock the thread that holds it may take again (the game re-enters its
// locks, for example when queueing an event while it already holds the queue lock). Meets
// Lockable, so std::lock_guard and std::unique_lock work with it.

#include <mutex>

namespace platform {

class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    void Enter() { m_mutex.lock(); }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    std::recursive_mutex m_mutex;
};

using LockGuard = std::lock_guard<RecursiveLock>;

}  // namespace platform
