// The whole program in this process over the engine's own objects: the window (headless), the
// devices, the input thread and a running (empty) mission, left with Escape pushed as SDL events.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "RecordingServices.h"
#include "game/app/KTApplication.h"
#include "game/app/KTDemoRoad.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameMissionServices.h"
#include "platform/PlatformInput.h"
#include "tools/DemoTree.h"

namespace {

TEST(EngineRoad, TheDemoMissionRunsUntilEscapeAndEverythingIsTornDown)
{
    apptest::ScratchWorld world;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(world.dir.Path(), error)) << error;
    ClearSearchPaths();
    KTApplication::ResetFlags();
    platform::InputSystem::Get().ResetForTests();

    KTEngineServices engine;
    KTGameMissionServices missions;
    KTDemoRoad road;
    KTStartupServices::Set(&engine);
    KTMissionServices::Set(&missions);
    KTMenuServices::Set(&road);
    KTGameDataServices::Set(&road);

    // Escape is pressed and released, again and again, once a mission runs.
    std::atomic<bool> done{false};
    std::atomic<bool> sawMission{false};
    std::thread player([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!KTGame::GetCurrent()) continue;
            sawMission = true;
            for (uint32_t type : {uint32_t(SDL_KEYDOWN), uint32_t(SDL_KEYUP)}) {
                SDL_Event e{};
                e.type = type;
                e.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
                SDL_PushEvent(&e);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = KTApplication::Run("");
    done = true;
    player.join();

    EXPECT_EQ(code, 0);
    EXPECT_TRUE(sawMission);
    EXPECT_EQ(road.TitleMenuRuns(), 2);  // play, then quit when the mission came back
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    EXPECT_EQ(KTGame::GetCurrent(), nullptr);
    EXPECT_EQ(QFThreadedInput::GetInstance(), nullptr);
    EXPECT_EQ(QFInput::GetInstance(), nullptr);
    EXPECT_EQ(QFDrawManager::GetInstance(), nullptr);

    KTGameDataServices::Set(nullptr);
    KTMenuServices::Set(nullptr);
    KTMissionServices::Set(nullptr);
    KTStartupServices::Set(nullptr);
    KTApplication::ResetFlags();
    ClearSearchPaths();
    SetFileNotFoundCallback(nullptr);
    platform::InputSystem::Get().ResetForTests();
}

}  // namespace
