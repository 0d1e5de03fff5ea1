#include "game/app/KTDemoRoad.h"

KTTitleChoice KTDemoRoad::RunTitleMenu()
{
    // Play first, quit when the player comes back.
    return KTTitleChoice{++m_titleRuns == 1 ? 2 : 1, nullptr};
}

int32_t KTDemoRoad::RunCampaignMap(KTPendingRequest&)
{
    m_missionChosen = true;
    return 3;  // go on, into the chosen mission
}

void KTDemoRoad::GetScreenSize(float& width, float& height)
{
    width = 800.0f;
    height = 600.0f;
}

KTMissionEntry* KTDemoRoad::GetCurrentMission()
{
    if (!m_missionChosen) return nullptr;
    m_missionChosen = false;  // one mission turn
    return reinterpret_cast<KTMissionEntry*>(m_mission);
}
