#pragma once
// The road scripts/play takes until the menu pages and the campaign exist: the title menu
// plays the demo mission once and quits when it comes back; the campaign has that one mission.
// Everything else is the stand-ins' (KTStandIns.h), and the mission itself is an empty one.

#include "game/app/KTStandIns.h"

class KTDemoRoad : public KTMenuStandIn, public KTGameDataStandIn {
public:
    KTTitleChoice RunTitleMenu() override;
    MapResult RunCampaignMap(KTPendingRequest& request) override;
    KTMissionEntry* GetCurrentMission() override;

    int32_t TitleMenuRuns() const { return m_titleRuns; }

private:
    int32_t m_titleRuns = 0;
    bool m_missionChosen = false;
    // The demo mission is named by an address only: nothing here reads a mission record.
    alignas(8) unsigned char m_mission[8] = {};
};
