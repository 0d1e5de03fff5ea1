// The whole program in this process with the real campaign built from the demo tables: the
// demo road's map makes the first mission current, it runs until Escape, and everything is torn
// down with the campaign.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTDemoRoad.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTServices.h"
#include "game/app/KTStartupServices.h"
#include "game/data/KTCampaignServices.h"
#include "platform/PlatformInput.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"

namespace {

// What the running missions saw of the game data.
class WatchedMissions : public KTGameMissionServices {
public:
    explicit WatchedMissions(KTCampaignServices& data) : m_data(data) {}
    void CreateGame(KTMissionEntry* mission) override
    {
        missionId = m_data.GetMissionIdOf(mission);
        if (KTCampaign* campaign = m_data.GetCampaign()) {
            missions = campaign->GetMissions().size();
            soldiers = campaign->GetProfiles().GetSoldierTable().size();
            stamp = campaign->GetStamp();
        }
        // A briefing left from before must not reach the new mission.
        if (KTShortBriefings* briefings = m_data.GetShortBriefings()) briefings->Add(77, true, false);
        KTGameMissionServices::CreateGame(mission);
        freshBriefings = !m_data.GetBriefingList().Contains(77);
    }
    KTMissionEnd RunFrameLoop() override
    {
        running = true;
        KTMissionEnd end = KTGameMissionServices::RunFrameLoop();
        running = false;
        return end;
    }
    std::atomic<bool> running{false};
    uint32_t missionId = 0;
    size_t missions = 0, soldiers = 0;
    uint32_t stamp = 0xFFFFFFFF;
    bool freshBriefings = false;

private:
    KTCampaignServices& m_data;
};

class CampaignRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
        setenv("MARROWGATE_CONFIG_DIR", (dir / "config").c_str(), 1);
        ClearSearchPaths();
        KTApplication::ResetFlags();
        platform::InputSystem::Get().ResetForTests();
        KTServiceSet services;
        services.startup = &engine;
        services.gameData = &data;
        services.missions = &missions;
        services.menus = &road;
        installed.emplace(services);
    }
    void TearDown() override
    {
        installed.reset();
        KTApplication::ResetFlags();
        ClearSearchPaths();
        SetFileNotFoundCallback(nullptr);
        platform::InputSystem::Get().ResetForTests();
        unsetenv("MARROWGATE_CONFIG_DIR");
    }

    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    KTEngineServices engine;
    KTCampaignServices data;
    WatchedMissions missions{data};
    KTDemoRoad road;
    std::optional<KTServiceScope> installed;
};

TEST_F(CampaignRoad, TheDemoCampaignsFirstMissionRunsUntilEscape)
{
    std::atomic<bool> done{false}, sawMission{false};
    std::thread player([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!missions.running) continue;
            sawMission = true;
            for (int i = 0; i < 2; ++i) {
                SDL_Event e{};
                e.type = i == 0 ? SDL_KEYDOWN : SDL_KEYUP;
                e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&e);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = KTApplication::Run({});
    done = true;
    player.join();

    EXPECT_EQ(code, 0);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_TRUE(sawMission);
    EXPECT_EQ(road.TitleMenuRuns(), 2);
    EXPECT_EQ(missions.missionId, KTDemoRoad::kDemoMission);
    EXPECT_EQ(missions.missions, 4u);  // the demo tables
    EXPECT_EQ(missions.soldiers, 8u);
    EXPECT_LE(missions.stamp, 32767u);
    EXPECT_TRUE(missions.freshBriefings);
    // Shut-down destroyed the campaign and everything the start-up made.
    EXPECT_EQ(data.GetCampaign(), nullptr);
    EXPECT_EQ(KTCampaign::GetInstance(), nullptr);
    EXPECT_EQ(KTGame::GetCurrent(), nullptr);
    EXPECT_EQ(QFThreadedInput::GetInstance(), nullptr);
    EXPECT_EQ(QFDrawManager::GetInstance(), nullptr);
}

}  // namespace
