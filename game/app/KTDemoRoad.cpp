#include "game/app/KTDemoRoad.h"

KTTitleChoice KTDemoRoad::RunTitleMenu()
{
    // Play first, quit when the player comes back.
    return KTTitleChoice{++m_titleRuns == 1 ? 2 : 1, nullptr};
}

int32_t KTDemoRoad::RunCampaignMap(KTPendingRequest&)
{
    KTGameDataServices::Get().SelectMission(kDemoMission);
    return 3;  // go on, into the chosen mission
}
