#pragma once
// The game's own start-up services: the engine's objects behind the start-up seam. The program
// installs them before the entry runs; tests keep the stand-in or a recording double.

#include <memory>

#include "game/app/KTStartupServices.h"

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

    void CreateDrawManager(bool fullScreen) override;
    void InitializeDisplay(int32_t width, int32_t height, uint32_t flags) override;
    void SetWindowTitle(const std::string& title) override;
    void SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel) override;
    void RestoreDisplay() override;
    void DestroyDrawManager() override;

    void CreateResourceManager() override;
    bool AttachResourceFile(const std::string& name) override;
    void DeleteResourceManager() override;

private:
    std::unique_ptr<QFResourceManager> m_resources;
};
