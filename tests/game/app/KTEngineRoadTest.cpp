// The whole program in this process over the engine's own objects: the window (headless), the
// devices, the input thread and a running (empty) mission, left with Escape pushed as SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>
#include <vector>

#include "GameDataDouble.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "RecordingServices.h"
#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformInput.h"
#include "support/DemoRoadMenus.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramRoad.h"
#include "tools/DemoTree.h"

namespace {

// Tells the player thread when a mission's frame loop runs.
class WatchedMissions : public KTGameMissionServices {
public:
    KTMissionEnd RunFrameLoop() override
    {
        running = true;
        KTMissionEnd end = KTGameMissionServices::RunFrameLoop();
        running = false;
        return end;
    }
    std::atomic<bool> running{false};
};

// A campaign of one mission: the map's choice becomes current.
class OneMissionCampaign : public apptest::GameDataDouble {
public:
    void SelectMission(uint32_t missionId) override { selected = missionId; }
    KTMissionEntry* GetCurrentMission() override
    {
        return selected == testsupport::DemoRoadMenus::kDemoMission ? apptest::FakeMission(selected)
                                                                    : nullptr;
    }
    uint32_t selected = 0;
};

class EngineRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(program.Install(world.dir.Path(), campaign, missions, road, error)) << error;
    }
    void TearDown() override { program.Uninstall(); }
    // Runs the program while a player pushes the events, again and again, once a mission runs.
    int32_t RunWhilePushing(std::vector<SDL_Event> events)
    {
        const int32_t code = testsupport::RunProgramWhilePushing(missions.running, events, sawMission);
        EXPECT_EQ(KTGame::GetCurrent(), nullptr);
        EXPECT_EQ(QFThreadedInput::GetInstance(), nullptr);
        EXPECT_EQ(QFInput::GetInstance(), nullptr);
        EXPECT_EQ(QFDrawManager::GetInstance(), nullptr);
        return code;
    }

    apptest::ScratchWorld world;
    WatchedMissions missions;
    testsupport::DemoRoadMenus road;
    OneMissionCampaign campaign;
    testsupport::ProgramRoadServices program;
    std::atomic<bool> sawMission{false};
};

TEST_F(EngineRoad, TheDemoMissionRunsUntilEscapeAndEverythingIsTornDown)
{
    std::vector<SDL_Event> escape(2);
    escape[0].type = SDL_KEYDOWN;
    escape[1].type = SDL_KEYUP;
    for (SDL_Event& e : escape) e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    EXPECT_EQ(RunWhilePushing(escape), 0);
    EXPECT_TRUE(sawMission);
    EXPECT_EQ(road.TitleMenuRuns(), 2);  // play, then quit when the mission came back
}

TEST_F(EngineRoad, ClosingTheWindowEndsTheMissionAndTheProgram)
{
    std::vector<SDL_Event> close(1);
    close[0].type = SDL_QUIT;
    EXPECT_EQ(RunWhilePushing(close), 0);
    EXPECT_TRUE(sawMission);
    EXPECT_EQ(road.TitleMenuRuns(), 1);
}

}  // namespace
