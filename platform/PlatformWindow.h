#pragma once
// The game's only window. One platform thread owns SDL: it creates the window, the renderer and
// a streaming texture in the display's pixel format, pumps the events and shows each frame it is
// handed, scaled to the window and letterboxed.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/PlatformDisplay.h"
#include "platform/PlatformPixelFormat.h"

union SDL_Event;

namespace platform {

struct WindowOptions {
    std::string title = "Marrowgate";
    bool fullscreen = true;
    uint16_t width = 800;  // of the window when it is not full screen
    uint16_t height = 600;

    // Full screen unless MARROWGATE_WINDOWED=1.
    static WindowOptions FromEnvironment();
};

// Where a frame of frameWidth x frameHeight lies in an output of outWidth x outHeight: centred,
// scaled by a whole factor where one fits, by the largest factor that keeps the aspect otherwise.
DisplayRect LetterboxRect(int32_t outWidth, int32_t outHeight, int32_t frameWidth, int32_t frameHeight);

class DisplayWindow {
public:
    DisplayWindow();
    ~DisplayWindow();
    DisplayWindow(const DisplayWindow&) = delete;
    DisplayWindow& operator=(const DisplayWindow&) = delete;

    // Starts the platform thread and waits until the window is there; false with a reason.
    bool Open(const WindowOptions& options, std::string& error);
    // Stops the platform thread and closes the window.
    void Close();
    bool IsOpen() const;

    void SetTitle(const std::string& title);
    std::string Title() const;
    // Asks for the window iconified or restored. Minimised holds once the window reports it;
    // restored holds from the request on.
    void SetMinimised(bool minimised);
    bool IsMinimised() const;

    // Copies the frame; the platform thread shows it soon after.
    void Present(const uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height,
                 PixelFormat16 format);
    // Frames the platform thread has shown so far.
    uint64_t PresentedCount() const;
    bool WaitPresented(uint64_t count, uint32_t timeoutMs) const;
    // Shows the last frame again and reads the whole output back as 0xAARRGGBB rows.
    bool ReadBack(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height);

    // Called on the platform thread with every event it pumps, for the layers that turn them
    // into window messages and input.
    void SetEventHandler(std::function<void(const SDL_Event&)> handler);
    // Further handlers, called after that one in the order added; the token removes one.
    uint64_t AddEventHandler(std::function<void(const SDL_Event&)> handler);
    void RemoveEventHandler(uint64_t token);

    // Hides the pointer and reports relative motion while on (an exclusive mouse).
    void SetRelativeMouse(bool on);

private:
    struct State;
    std::unique_ptr<State> m;
};

}  // namespace platform
