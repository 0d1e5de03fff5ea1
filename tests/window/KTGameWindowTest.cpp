// The running mission's window on an X display: the task-switch command asks for it
// iconified, the game goes inactive only when the window says so, and input brings it back.
#include <SDL.h>
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <optional>
#include <thread>

#include "QFLibNG/QFDrawManager.h"
#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/data/KTCampaignServices.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "tools/SilentInterface.h"

namespace {

// The world sends the task-switch command at its second tick (and, when a window manager is
// played, the window's report that it went to the task bar) and ends the mission at its fourth.
struct MinimisingWorld : KTMissionWorldStandIn {
    EndCode UpdateWorld() override
    {
        ++ticks;
        if (ticks == 2) {
            KTMessageCode minimise(GameCommand::Minimise);
            KTMessenger::GetInstance()->Dispatch(minimise);
            if (iconify) Push(SDL_WINDOWEVENT, SDL_WINDOWEVENT_MINIMIZED);
        }
        return ticks == 4 ? EndCode::ToCampaignMap : EndCode::None;
    }
    static void Push(uint32_t type, uint8_t windowEvent = 0)
    {
        SDL_Event e{};
        e.type = type;
        if (type == SDL_WINDOWEVENT) e.window.event = windowEvent;
        if (type == SDL_KEYDOWN) e.key.keysym.scancode = SDL_SCANCODE_LSHIFT;
        SDL_PushEvent(&e);
    }
    bool iconify = false;
    std::atomic<int> ticks{0};
};

template <class Condition>
bool WaitFor(Condition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// The engine's window on the X display, the game's services installed, the game active.
struct WindowedGame {
    KTEngineServices engine;
    KTGameMissionServices missions;  // the coming back asks the running game to redraw
    MinimisingWorld world;
    KTCampaignServices data;  // no profile loaded: the default screen size
    KTServiceSet services;
    KTFrameHolderServices sprites;  // no frame holder: nothing to release
    testsupport::SilentSound sound;
    fixtures::SilentInterface ui;
    testsupport::SilentPages pages;
    std::optional<KTServiceScope> installed;
    WindowedGame()
    {
        setenv("MARROWGATE_WINDOWED", "1", 1);
        KTApplication::ResetFlags();
        services.startup = &engine;
        services.missions = &missions;
        services.gameData = &data;
        services.world = &world;
        services.sprites = &sprites;
        services.sound = &sound;
        services.ui = &ui;
        services.pages = &pages;
        installed.emplace(services);
        engine.CreateDrawManager(false);
        engine.InitializeDisplay(800, 600, 1);
        KTApplication::SetManagersReady(true);
        KTApplication::SetActive(true);
    }
    ~WindowedGame()
    {
        KTMessenger::DeleteInstance();
        engine.DestroyDrawManager();
        installed.reset();
        KTApplication::ResetFlags();
        unsetenv("MARROWGATE_WINDOWED");
    }
    // Runs the mission; a loop that stands still is ended after five seconds.
    EndCode Run(const std::function<void()>& desktop)
    {
        KTGame game(nullptr, nullptr, nullptr);
        std::atomic<bool> ended{false};
        std::thread player([&] {
            desktop();
            if (!WaitFor([&] { return ended.load(); })) KTApplication::RequestQuit();
        });
        const EndCode end = game.Run();
        ended = true;
        player.join();
        return end;
    }
};

}  // namespace

// Without a window manager (as on this X server) nothing iconifies the window: the command
// leaves the game running, and the loop goes on by itself.
TEST(KTGameWindow, MinimiseWithoutAWindowManagerLeavesTheLoopRunning)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    WindowedGame setup;
    ASSERT_NE(QFDrawManager::GetInstance(), nullptr);
    const EndCode end = setup.Run([] {});
    EXPECT_EQ(end, EndCode::ToCampaignMap);
    EXPECT_EQ(setup.world.ticks, 4) << "the loop stood still after the command";
    EXPECT_FALSE(setup.engine.IsWindowMinimised());
}

// A window manager that iconifies: the window's report makes the game inactive, and the first
// input the window gets afterwards makes it active again.
TEST(KTGameWindow, AMinimisedWindowComesBackWithInput)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    WindowedGame setup;
    ASSERT_NE(QFDrawManager::GetInstance(), nullptr);
    setup.world.iconify = true;
    std::atomic<bool> wentAway{false};
    const EndCode end = setup.Run([&] {
        wentAway = WaitFor([&] { return setup.world.ticks >= 2 && !KTApplication::IsActive(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(setup.world.ticks, 2) << "the world stood still while away";
        MinimisingWorld::Push(SDL_KEYDOWN);
    });
    EXPECT_TRUE(wentAway) << "the minimised window did not make the game inactive";
    EXPECT_EQ(end, EndCode::ToCampaignMap);
    EXPECT_EQ(setup.world.ticks, 4) << "the loop did not go on after the key";
    EXPECT_FALSE(setup.engine.IsWindowMinimised());
}
