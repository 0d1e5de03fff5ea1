#pragma once
// The menus of the road tests: the title plays the demo mission once and quits when the player
// comes back, the campaign map starts a new campaign in the mission's first entry "MA" (at most
// the given number of times, then it goes back to the title; 0: every time), and a missing
// file asks the box the test gives (no retry without one).

#include <cstdint>
#include <functional>
#include <string>

#include "game/app/KTCodes.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTMenuServices.h"

namespace testsupport {

class DemoRoadMenus : public KTMenuServices {
public:
    // "MA", the first mission of the demo campaign's tables.
    static constexpr uint32_t kDemoMission = uint32_t('M') | uint32_t('A') << 8;

    explicit DemoRoadMenus(int32_t mapPlays = 0) : m_mapPlays(mapPlays) {}

    KTTitleChoice RunTitleMenu() override
    {
        ++m_titleRuns;
        return KTTitleChoice{m_titleRuns == 1 ? TitleResult::Play : TitleResult::Quit, nullptr};
    }
    MapResult RunCampaignMap(KTPendingRequest&) override
    {
        if (m_mapPlays > 0 && ++m_mapRuns > m_mapPlays) return MapResult::BackToTitle;
        KTGameDataServices& data = KTGameDataServices::Get();
        data.StartNewCampaign();
        data.SelectMission(kDemoMission);
        return MapResult::Play;
    }
    void LoadExclamations() override {}
    void DestroyLocalizedResources() override {}
    bool AskRetryInGame(const std::string& fileName) override { return m_retryBox && m_retryBox(fileName); }
    void SetRetryBox(std::function<bool(const std::string&)> box) { m_retryBox = std::move(box); }

    int32_t TitleMenuRuns() const { return m_titleRuns; }

private:
    std::function<bool(const std::string&)> m_retryBox;
    int32_t m_titleRuns = 0;
    int32_t m_mapPlays, m_mapRuns = 0;
};

}  // namespace testsupport
