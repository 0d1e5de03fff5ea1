#pragma once
// The engine objects and desktop services that start-up creates, drives and destroys: the
// input manager, draw manager and window, resource manager, threaded input with its software
// cursor, the start picture and slide shows, and the system's boxes. The entry reaches all of
// them through this one seam, so the engine's own objects are wired in behind it.

#include <cstdint>
#include <string>

class KTStartupServices {
public:
    virtual ~KTStartupServices() = default;

    // Desktop and toolbox.
    virtual void SeedRandom(uint32_t seed) = 0;
    virtual void SwitchScreenSaverOff() = 0;
    virtual uint32_t GetDirectXVersion() = 0;  // 0x700 and above are enough
    // An error box (error icon); owned by the game's window or by nobody.
    virtual void ShowErrorBox(bool ownedByWindow, const std::string& text, const std::string& caption) = 0;
    // The system's box asking to retry a missing file; true for a retry.
    virtual bool AskRetryInSystemBox(const std::string& fileName) = 0;

    // Creation, in the entry's order.
    virtual void CreateInputManager() = 0;
    virtual void LoadWindowIcon(int32_t resourceId) = 0;
    virtual void CreateDrawManager(bool fullScreen) = 0;  // opens the window
    virtual void InitializeInput(uint32_t deviceMask) = 0;
    virtual void CreateResourceManager() = 0;
    virtual void CreateThreadedInput() = 0;
    virtual void InitializeDisplay(int32_t width, int32_t height, uint32_t flags) = 0;
    virtual void HideSystemCursor() = 0;
    virtual void SetWindowTitle(const std::string& title) = 0;
    virtual void ShowStartPicture(const std::string& name) = 0;
    virtual bool AttachResourceFile(const std::string& name) = 0;
    virtual bool AcquireInput() = 0;

    // The software cursor and the input thread.
    virtual void AttachCursor(int32_t target) = 0;
    virtual void SetThreadDrawing(bool on) = 0;
    virtual void SetCursorPosition(int32_t x, int32_t y) = 0;
    virtual void StartInputThread() = 0;
    virtual void SetCursor(int32_t cursor, bool animated) = 0;
    // The recoil kick of a shot: the cursor moves by a random offset kept inside its area.
    virtual void JitterCursor() = 0;
    virtual bool IsCursorOn() = 0;
    virtual void SetCursorOn(bool on) = 0;  // switching it on empties the input queue

    virtual void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) = 0;

    // The window's activation.
    virtual void UnacquireInput() = 0;
    virtual void ShowSystemCursor() = 0;  // once: one step up of the display count
    virtual bool IsWindowMinimised() = 0;
    virtual void RestoreWindow() = 0;   // shows it restored and waits until it is no longer minimised
    virtual void RestoreDisplay() = 0;  // the draw manager's surfaces and display mode
    virtual void PostQuitMessage(int32_t exitCode) = 0;
    virtual void PlaySlideShow(const std::string& name, int32_t secondsPerPicture) = 0;
    virtual void MinimiseWindow() = 0;
    // Hands at most one of the window's messages to the window procedure (waiting for one
    // when wait is set); false when none came.
    virtual bool PumpWindowMessage(bool wait) = 0;

    // Shut-down, in the entry's order.
    virtual void StopInputThread() = 0;  // suspends and stops it, deletes the threaded input
    virtual void DeleteResourceManager() = 0;
    virtual void DeleteInputManager() = 0;  // releases the devices first
    virtual void DestroyDrawManager() = 0;  // closes the window
    virtual void ReleaseWindowIcon() = 0;

    static KTStartupServices& Get();
    static void Set(KTStartupServices* services);  // nullptr: the stand-in (KTStandIns.h)
};
