#include "game/world/KTMissionStartServices.h"

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/world/KTEngine.h"

KTMissionStartServices::KTMissionStartServices() = default;
KTMissionStartServices::~KTMissionStartServices() = default;

void KTMissionStartServices::CenterViewOnElement(int32_t id)
{
    if (m_world) m_world->CenterViewOnElement(id);
}

int32_t KTMissionStartServices::ViewBand()
{
    return m_world ? static_cast<int32_t>(m_world->GetViewBand()) : 0;
}

void KTMissionStartServices::RunScriptInitialize()
{
    // The level load has already refused a level without "StartUp" while scripts are on.
    m_script = std::make_unique<QFSimpleVirtualMachine>();
    if (m_script->Bind("StartUp") && m_script->HasFunction("Initialize"))
        m_script->CallFunction("Initialize");
}
