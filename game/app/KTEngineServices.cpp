#include "game/app/KTEngineServices.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFResourceManager.h"
#include "platform/PlatformMessageBox.h"

KTEngineServices::KTEngineServices() = default;

KTEngineServices::~KTEngineServices()
{
    Uninstall();
    DeleteResourceManager();
    DestroyDrawManager();
}

void KTEngineServices::Install() { KTStartupServices::Set(this); }

void KTEngineServices::Uninstall()
{
    if (&KTStartupServices::Get() == this) KTStartupServices::Set(nullptr);
}

void KTEngineServices::SeedRandom(uint32_t seed) { QFSeedRandom(seed); }

void KTEngineServices::ShowErrorBox(bool, const std::string& text, const std::string& caption)
{
    platform::ShowMessageBox(text, caption, platform::MessageBoxButtons::Ok, platform::MessageBoxIcon::Error);
}

void KTEngineServices::CreateDrawManager(bool fullScreen)
{
    if (!QFDrawManager::GetInstance()) new QFDrawManager(fullScreen ? 1 : 0);
}

void KTEngineServices::InitializeDisplay(int32_t width, int32_t height, uint32_t flags)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->Init(uint16_t(width), uint16_t(height), flags);
}

void KTEngineServices::SetWindowTitle(const std::string& title)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->SetWindowTitle(title);
}

void KTEngineServices::SetDisplayMode(int32_t width, int32_t height, int32_t bitsPerPixel)
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance())
        draw->SetResolution(uint16_t(width), uint16_t(height), uint16_t(bitsPerPixel));
}

void KTEngineServices::RestoreDisplay()
{
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->Restore();
}

void KTEngineServices::DestroyDrawManager() { delete QFDrawManager::GetInstance(); }

void KTEngineServices::CreateResourceManager()
{
    if (!m_resources && QFDrawManager::GetInstance()) m_resources = std::make_unique<QFResourceManager>();
}

bool KTEngineServices::AttachResourceFile(const std::string& name)
{
    return m_resources && m_resources->AddResourceFile(name);
}

void KTEngineServices::DeleteResourceManager() { m_resources.reset(); }
