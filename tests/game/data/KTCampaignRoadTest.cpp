// The whole program in this process with the real game data: the profiles start as a new
// "Player", the demo road's map makes the campaign's first mission current, its start saves
// "Restart", it runs until Escape; the second play goes on from the newest savegame, loaded as a
// whole, and everything is torn down with the campaign.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <optional>
#include <thread>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/app/KTStartupServices.h"
#include "game/data/KTCampaignServices.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformInput.h"
#include "support/DemoRoadMenus.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramRoad.h"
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
        // What a full load must put back from the savegame.
        if (++created == 2 && m_data.GetCampaign()) m_data.GetCampaign()->SetTotalScore(999);
        freshBriefings = !m_data.GetBriefingList().Contains(77);
    }
    void LoadSaveGame(KTSaveGame* slot) override
    {
        loaded.push_back(slot ? slot->GetName() : "");
        KTGameMissionServices::LoadSaveGame(slot);
        if (KTCampaign* campaign = m_data.GetCampaign()) scoreAfterLoad = campaign->GetTotalScore();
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
    int created = 0;
    std::vector<std::string> loaded;
    int32_t scoreAfterLoad = -1;

private:
    KTCampaignServices& m_data;
};

// The title menu plays twice, then quits; the map starts the demo mission.
class TwiceRoad : public testsupport::DemoRoadMenus {
public:
    KTTitleChoice RunTitleMenu() override
    {
        return KTTitleChoice{++runs <= 2 ? TitleResult::Play : TitleResult::Quit, nullptr};
    }
    int runs = 0;
};

class CampaignRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        setenv("MARROWGATE_CONFIG_DIR", (dir / "config").c_str(), 1);
        std::string error;
        ASSERT_TRUE(program.Install(dir.Path(), data, missions, road, error)) << error;
    }
    void TearDown() override
    {
        program.Uninstall();
        unsetenv("MARROWGATE_CONFIG_DIR");
    }

    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    KTCampaignServices data;
    WatchedMissions missions{data};
    TwiceRoad road;
    testsupport::ProgramRoadServices program;
};

TEST_F(CampaignRoad, TheDemoCampaignsFirstMissionRunsAndThenGoesOnFromItsSavegame)
{
    std::vector<SDL_Event> escape(2);
    escape[0].type = SDL_KEYDOWN;
    escape[1].type = SDL_KEYUP;
    for (SDL_Event& e : escape) e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    std::atomic<bool> sawMission{false};
    const int32_t code = testsupport::RunProgramWhilePushing(missions.running, escape, sawMission);

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(sawMission);
    EXPECT_EQ(road.runs, 3);
    EXPECT_EQ(missions.missionId, testsupport::DemoRoadMenus::kDemoMission);
    EXPECT_EQ(missions.missions, 4u);  // the demo tables
    EXPECT_EQ(missions.soldiers, 8u);
    EXPECT_LE(missions.stamp, 32767u);
    EXPECT_TRUE(missions.freshBriefings);
    // The real profiles: a new "Player" whose "Restart" slot the mission's start saved.
    ASSERT_NE(data.GetProfiles().GetCurrentProfile(), nullptr);
    EXPECT_EQ(data.GetProfiles().GetCurrentProfile()->GetName(), u"Player");
    KTSaveGame* restart = data.FindSlot("Restart");
    ASSERT_NE(restart, nullptr);
    EXPECT_EQ(restart->GetMissionId(), testsupport::DemoRoadMenus::kDemoMission);
    EXPECT_TRUE(std::filesystem::exists(dir.Path() / "Data" / "Savegame" / "Profile_000" / "Restart"));
    // The second play went on from the newer of "Continue" and "Restart", loaded as a whole.
    EXPECT_EQ(missions.created, 2);
    ASSERT_EQ(missions.loaded.size(), 1u);
    EXPECT_TRUE(missions.loaded[0] == "Continue" || missions.loaded[0] == "Restart") << missions.loaded[0];
    EXPECT_EQ(missions.scoreAfterLoad, 0);
    // Shut-down destroyed the campaign and everything the start-up made.
    EXPECT_EQ(data.GetCampaign(), nullptr);
    EXPECT_EQ(KTCampaign::GetInstance(), nullptr);
    EXPECT_EQ(KTGame::GetCurrent(), nullptr);
    EXPECT_EQ(QFThreadedInput::GetInstance(), nullptr);
    EXPECT_EQ(QFDrawManager::GetInstance(), nullptr);
}

}  // namespace
