#pragma once
// The road scripts/play takes until the menu pages exist: the title menu plays once and quits
// when the player comes back; the campaign map makes the demo campaign's first mission current.
// Everything else is the stand-ins' (KTStandIns.h), and the mission itself is an empty one.

#include "game/app/KTStandIns.h"

class KTDemoRoad : public KTMenuStandIn {
public:
    // "M1", the first Mafia mission of the demo tables.
    static constexpr uint32_t kDemoMission = uint32_t('M') | uint32_t('1') << 8;

    KTTitleChoice RunTitleMenu() override;
    MapResult RunCampaignMap(KTPendingRequest& request) override;

    int32_t TitleMenuRuns() const { return m_titleRuns; }

private:
    int32_t m_titleRuns = 0;
};
