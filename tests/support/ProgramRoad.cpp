#include "support/ProgramRoad.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "QFLibNG/QFFile.h"
#include "game/app/KTApplication.h"
#include "platform/PlatformInput.h"

namespace testsupport {

void ResetProgramState()
{
    ClearSearchPaths();
    KTApplication::ResetFlags();
    platform::InputSystem::Get().ResetForTests();
}

void EndProgramState()
{
    ResetProgramState();
    SetFileNotFoundCallback(nullptr);
}

int32_t RunProgramWhilePushing(const std::atomic<bool>& missionRunning, const std::vector<SDL_Event>& events,
                               std::atomic<bool>& sawMission)
{
    std::atomic<bool> done{false};
    std::thread player([&] {
        while (!done) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (!missionRunning) continue;
            sawMission = true;
            for (SDL_Event e : events) {
                SDL_PushEvent(&e);
                std::this_thread::sleep_for(std::chrono::milliseconds(60));
            }
        }
    });
    const auto start = std::chrono::steady_clock::now();
    const int32_t code = KTApplication::Run({});
    done = true;
    player.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
    return code;
}

}  // namespace testsupport
