/*
 * Passes the mission start's steps on to the world, the campaign, the frame holder and the element
 * factory, looking each singleton up anew at every call and doing nothing where the owner is null.
 */
#include "game/world/KTMissionStartServices.h"

#include "game/data/KTCampaign.h"
#include "game/level/KTMissionScriptProxy.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTEngine.h"

KTMissionStartServices::KTMissionStartServices() = default;
KTMissionStartServices::~KTMissionStartServices() = default;

void KTMissionStartServices::StepColourCycles()
{
    if (KTFrameHolder* frames = KTFrameHolder::Instance()) frames->ColourCycles().Step();
}

void KTMissionStartServices::CenterViewOnElement(int32_t id)
{
    if (m_world) m_world->CenterViewOnElement(id);
}

int32_t KTMissionStartServices::ViewBand()
{
    return m_world ? static_cast<int32_t>(m_world->GetViewBand()) : 0;
}

// The proxy is a temporary around the borrowed world pointer and lasts for this one call.
void KTMissionStartServices::RunScriptInitialize()
{
    // The level load has bound the world to "StartUp" (and refused a level without it).
    if (m_world) KTMissionScriptProxy(m_world).Initialize();
}

void KTMissionStartServices::ResetMissionAggression()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    if (!campaign) return;
    campaign->SetMissionScore(0);
    campaign->SetSaveBonus(MissionSaveBonus);
}

// The id is resolved at the moment of the call, so one that names no element is dropped without a
// rating.
void KTMissionStartServices::RatePCAggression(int32_t pcId)
{
    if (!m_world) return;
    if (KTWorldElement* pc = m_world->FindById(pcId)) m_world->RatePCAggression(*pc);
}

void KTMissionStartServices::PlaceNpcsInitially()
{
    KTElementFactory* factory = KTElementFactory::Get();
    if (m_world && factory) factory->StartAI(*m_world);
}
