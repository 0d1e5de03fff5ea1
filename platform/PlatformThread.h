#pragma once
// A thread that is stopped cooperatively: its body is handed a stop token and is expected to
// return soon after a stop was asked for. It is never killed, since it may hold a lock.

#include <functional>
#include <stop_token>
#include <string>
#include <thread>

namespace platform {

class Thread {
public:
    using Body = std::function<void(std::stop_token stop)>;

    Thread() = default;
    // Asks the body to stop and waits for it.
    ~Thread();
    Thread(const Thread&) = delete;
    Thread& operator=(const Thread&) = delete;

    // False when one is already running (or the system refuses a new thread).
    bool Start(Body body, std::string name = std::string());
    void RequestStop();
    // Waits until the body has returned; at once when nothing was started.
    void Join();
    bool IsStarted() const { return m_thread.joinable(); }
    bool IsCurrent() const { return m_thread.get_id() == std::this_thread::get_id(); }
    const std::string& Name() const { return m_name; }
    // The scheduling priority asked for, from -2 (lowest) through 0 (normal) to 2 (highest).
    // Best effort: Linux lets an unprivileged thread be lowered only, so the value asked for
    // is kept whatever the system granted.
    void SetPriority(int priority);
    int Priority() const { return m_priority; }

private:
    std::jthread m_thread;
    std::string m_name;
    int m_priority = 0;
};

}  // namespace platform
