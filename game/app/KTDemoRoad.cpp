#include "game/app/KTDemoRoad.h"

KTTitleChoice KTDemoRoad::RunTitleMenu()
{
    // Play first, quit when the player comes back.
    return KTTitleChoice{++m_titleRuns == 1 ? TitleResult::Play : TitleResult::Quit, nullptr};
}

MapResult KTDemoRoad::RunCampaignMap(KTPendingRequest&)
{
    m_missionChosen = true;
    return MapResult::Play;
}

KTMissionEntry* KTDemoRoad::GetCurrentMission()
{
    if (!m_missionChosen) return nullptr;
    m_missionChosen = false;  // one mission turn
    return reinterpret_cast<KTMissionEntry*>(m_mission);
}
