#pragma once
// A critical section: a lock the thread that holds it may take again (the game re-enters its
// locks, for example when queueing an event while it already holds the queue lock). Meets
// Lockable, so std::lock_guard and std::unique_lock work with it.

#include <atomic>
#include <mutex>

namespace platform {

class RecursiveLock {
public:
    RecursiveLock() = default;
    RecursiveLock(const RecursiveLock&) = delete;
    RecursiveLock& operator=(const RecursiveLock&) = delete;

    // Called by a thread that finds the lock held by another and is about to wait for it, so
    // that a test can tell a waiting thread from one that is merely slow. None by default.
    using WaitObserver = void (*)();
    static void SetWaitObserver(WaitObserver observer) { Observer().store(observer); }

    void Enter()
    {
        if (m_mutex.try_lock()) return;
        if (const WaitObserver observer = Observer().load(std::memory_order_relaxed)) observer();
        m_mutex.lock();
    }
    bool TryEnter() { return m_mutex.try_lock(); }
    void Leave() { m_mutex.unlock(); }

    void lock() { Enter(); }
    bool try_lock() { return TryEnter(); }
    void unlock() { Leave(); }

private:
    static std::atomic<WaitObserver>& Observer()
    {
        static std::atomic<WaitObserver> observer{nullptr};
        return observer;
    }

    std::recursive_mutex m_mutex;
};

using LockGuard = std::lock_guard<RecursiveLock>;

}  // namespace platform
