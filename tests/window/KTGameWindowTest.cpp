// The running mission's window on an X display: the task-switch command iconifies it, and the
// activation that restores it lets the frame loop go on.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "QFLibNG/QFDrawManager.h"
#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/data/KTCampaignServices.h"
#include "game/sprites/KTFrameHolderServices.h"

namespace {

// The world sends the task-switch command at its second tick and ends the mission at its fourth.
struct MinimisingWorld : KTGameServicesStandIn {
    EndCode UpdateWorld() override
    {
        ++ticks;
        if (ticks == 2) {
            KTMessageCode minimise(GameCommand::Minimise);
            KTMessenger::GetInstance()->Dispatch(minimise);
        }
        return ticks == 4 ? EndCode::ToCampaignMap : EndCode::None;
    }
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

}  // namespace

TEST(KTGameWindow, MinimiseIconifiesTheWindowAndRestoringResumesTheLoop)
{
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "runs under xvfb-run";
    setenv("MARROWGATE_WINDOWED", "1", 1);
    KTApplication::ResetFlags();
    KTEngineServices engine;
    MinimisingWorld world;
    KTCampaignServices data;  // no profile loaded: the default screen size
    KTServiceSet services;
    services.startup = &engine;
    services.gameData = &data;
    services.game = &world;
    KTFrameHolderServices sprites;  // no frame holder: nothing to release
    services.sprites = &sprites;
    KTServiceScope installed(services);
    engine.CreateDrawManager(false);
    engine.InitializeDisplay(800, 600, 1);
    ASSERT_NE(QFDrawManager::GetInstance(), nullptr);
    KTApplication::SetActive(true);
    {
        KTGame game(nullptr, nullptr, nullptr);
        std::atomic<bool> sawMinimised{false};
        std::thread desktop([&] {
            // The player brings the window back once it went to the task bar; the window
            // procedure's activation restores the window and the active flag.
            sawMinimised = WaitFor([&] { return world.ticks >= 2 && engine.IsWindowMinimised(); });
            WaitFor([] { return !KTApplication::IsActive(); });
            engine.RestoreWindow();
            KTApplication::SetActive(true);
        });
        const EndCode end = game.Run();
        desktop.join();
        EXPECT_TRUE(sawMinimised) << "the window was not minimised after the command";
        EXPECT_EQ(end, EndCode::ToCampaignMap);
        EXPECT_EQ(world.ticks, 4) << "the loop went on after the restore";
        EXPECT_FALSE(engine.IsWindowMinimised());
    }
    KTMessenger::DeleteInstance();
    engine.DestroyDrawManager();
    KTApplication::ResetFlags();
    unsetenv("MARROWGATE_WINDOWED");
}
