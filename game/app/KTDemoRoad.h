#pragma once
// The road scripts/play takes until the menu pages exist: the title menu plays once and quits
// when the player comes back; the campaign map makes the demo campaign's first mission current.
// The mission itself is an empty one (the running mission's stand-in services).

#include "game/app/KTGameDataServices.h"
#include "game/app/KTMenuServices.h"

class KTDemoRoad : public KTMenuServices {
public:
    // "M1", the first Mafia mission of the demo tables.
    static constexpr uint32_t kDemoMission = uint32_t('M') | uint32_t('1') << 8;

    KTTitleChoice RunTitleMenu() override;
    int32_t RunCampaignMap(KTPendingRequest& request) override;
    void LoadExclamations() override {}
    void DestroyLocalizedResources() override {}
    bool AskRetryInGame(const std::string&) override { return false; }

    int32_t TitleMenuRuns() const { return m_titleRuns; }

private:
    int32_t m_titleRuns = 0;
};
