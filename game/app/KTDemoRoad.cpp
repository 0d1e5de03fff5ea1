#include "game/app/KTDemoRoad.h"

KTTitleChoice KTDemoRoad::RunTitleMenu()
{
    // Play first, quit when the player comes back.
    return KTTitleChoice{++m_titleRuns == 1 ? TitleResult::Play : TitleResult::Quit, nullptr};
}

MapResult KTDemoRoad::RunCampaignMap(KTPendingRequest&)
{
    // What the new-game page will do: a fresh group on the campaign's side, into its first mission.
    KTGameDataServices& data = KTGameDataServices::Get();
    data.StartNewCampaign();
    data.SelectMission(kDemoMission);
    return MapResult::Play;  // into the chosen mission
}
