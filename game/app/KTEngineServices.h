#pragma once
// The game's own start-up services: the engine's objects behind the start-up seam. The program
// installs them before the entry runs; tests keep the stand-in or a recording double. Every
// operation of the seam is implemented here, so one the engine lacks says so where it is.

#include <memory>
#include <optional>

#include "game/app/KTStartupServices.h"
#include "platform/PlatformWindowMessages.h"

class QFResourceManager;

class KTEngineServices : public KTStartupServices {
public:
    KTEngineServices();
    ~KTEngineServices() override;

    // With a fixed seed (a test's), the random numbers start from it whatever the caller gives.
    void SeedRandom(uint32_t seed) override;
    void FixSeed(std::optional<uint32_t> seed) { m_fixedSeed = seed; }
    void SwitchScreenSaverOff() override;
    uint32_t GetDirectXVersion() override;
    void ShowErrorBox(bool ownedByWindow, const std::string& text, const std::string& caption) override;
    bool AskRetryInSystemBox(const std::string& fileName) override;

    void LoadWindowIcon(int32_t resourceId) override;
    void ReleaseWindowIcon() override;
    void CreateDrawManager(bool fullScreen) override;
    void InitializeDisplay(int32_t width, int32_t height, uint32_t flags) override;
    void SetWindowTitle(const std::string& title) override;
    void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
    void RestoreDisplay() override;
    void DestroyDrawManager() override;
    void HideSystemCursor() override;
    void ShowSystemCursor() override;
    void PostQuitMessage(int32_t exitCode) override;

    // The window's state and its messages.
    void MinimiseWindow() override;
    bool IsWindowMinimised() override;
    void RestoreWindow() override;
    bool PumpWindowMessage(bool wait) override;
    void ShowStartPicture(const std::string& name) override;
    void PlaySlideShow(const std::string& name, int32_t secondsPerPicture) override;

    // The keyboard and mouse, and the input thread with its software cursor.
    void CreateInputManager() override;
    void InitializeInput(uint32_t deviceMask) override;
    void CreateThreadedInput() override;
    bool AcquireInput() override;
    void UnacquireInput() override;
    void AttachCursor(int32_t target) override;
    void SetThreadDrawing(bool on) override;
    void SetCursorPosition(int32_t x, int32_t y) override;
    void SetCursor(int32_t cursor, bool animated) override;
    void JitterCursor() override;
    void StartInputThread() override;
    bool IsCursorOn() override;
    void SetCursorOn(bool on) override;
    void StopInputThread() override;
    void DeleteInputManager() override;

    void CreateResourceManager() override;
    bool AttachResourceFile(const std::string& name) override;
    void DeleteResourceManager() override;

private:
    std::unique_ptr<QFResourceManager> m_resources;
    std::optional<uint32_t> m_fixedSeed;
    // Closing and the focus, for the window procedure.
    platform::WindowMessageQueue m_windowMessages;
};
