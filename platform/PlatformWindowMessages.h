#pragma once
// The window's own messages as the game's window procedure takes them: closing, and gaining or
// losing the focus. Collected from the window's platform thread, taken one at a time by the
// main thread's message pumps. A window that is minimised or loses the focus deactivates; one
// that is restored or gains the focus activates again, and so does the first key press or
// mouse click it gets while deactivated, since a window manager that does not iconify (or none
// at all) may never say that the window is back.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>

union SDL_Event;

namespace platform {

class DisplayWindow;

enum class WindowMessage { Close, Activate, Deactivate };

class WindowMessageQueue {
public:
    WindowMessageQueue() = default;
    ~WindowMessageQueue();
    WindowMessageQueue(const WindowMessageQueue&) = delete;
    WindowMessageQueue& operator=(const WindowMessageQueue&) = delete;

    // Collects the window's messages from now on; null stops.
    void Attach(DisplayWindow* window);
    void HandleSdlEvent(const SDL_Event& event);
    // The oldest message; false when none waits (Wait: none came within the time).
    bool Poll(WindowMessage& message);
    bool Wait(WindowMessage& message, uint32_t timeoutMs);

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<WindowMessage> m_messages;
    DisplayWindow* m_window = nullptr;
    uint64_t m_handler = 0;
    bool m_away = false;  // the last focus message was a deactivation
};

}  // namespace platform
