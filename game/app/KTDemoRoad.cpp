#include "game/app/KTDemoRoad.h"

KTTitleChoice KTDemoRoad::RunTitleMenu()
{
    // Play first, quit when the player comes back.
    return KTTitleChoice{++m_titleRuns == 1 ? TitleResult::Play : TitleResult::Quit, nullptr};
}

MapResult KTDemoRoad::RunCampaignMap(KTPendingRequest&)
{
    KTGameDataServices::Get().SelectMission(kDemoMission);
    return MapResult::Play;  // into the chosen mission
}
