#pragma once
// Hands the game's window messages, one at a time, to its window procedure
// (KTApplication::MainWindowProc): closing the window destroys it, the focus activates and
// deactivates the application.

#include <cstdint>

namespace platform {
class WindowMessageQueue;
}

class KTWindowPump {
public:
    // The window's messages; null while there is no window.
    static void SetQueue(platform::WindowMessageQueue* queue);
    // At most one message; true when one was handled.
    static bool PumpOne();
    // Waits up to the time for one message (without a window, just waits).
    static bool WaitOne(uint32_t timeoutMs);
};
