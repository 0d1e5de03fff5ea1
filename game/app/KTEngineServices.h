#pragma once
// The game's own start-up services: the engine's objects behind the start-up seam. The program
// installs them before the entry runs; tests keep the stand-in or a recording double.

#include <memory>

#include "game/app/KTStartupServices.h"
#include "platform/PlatformWindowMessages.h"

class QFResourceManager;

class KTEngineServices : public KTStartupStandIn {
public:
    KTEngineServices();
    ~KTEngineServices() override;

    // Registers the services with the seam for the rest of the run (or until Uninstall).
    void Install();
    void Uninstall();

    void SeedRandom(uint32_t seed) override;
    void ShowErrorBox(bool ownedByWindow, const std::string& text, const std::string& caption) override;
    bool AskRetryInSystemBox(const std::string& fileName) override;

    void CreateDrawManager(bool fullScreen) override;
    void InitializeDisplay(int32_t width, int32_t height, uint32_t flags) override;
    void SetWindowTitle(const std::string& title) override;
    void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
    void RestoreDisplay() override;
    void DestroyDrawManager() override;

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
    void SetCursorPosition(int32_t x, int32_t y) override;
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
    // Closing and the focus, for the window procedure.
    platform::WindowMessageQueue m_windowMessages;
};
