// The road of one key: SDL_PushEvent on the main thread, the window's platform thread pumps it
// into the keyboard, the notification wakes the input thread, which queues the record, and the
// main thread pops it. Reported as the median and 99th percentile in microseconds. Then the
// frame loop's pacing against its 40 ms pass, on the system clock, as the overshoot of each
// pass over 40 ms.
//
// SDL's dummy video driver has no event source of its own, so its poll costs next to nothing and
// the figures would show the dummy driver rather than our event path: with a display (run it
// under xvfb-run) the benchmark takes the x11 driver, and SDL_VIDEODRIVER still chooses when set.
// The driver it ran on is the benchmark's label.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFThreadedInput.h"
#include "bench/BenchSupport.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGame.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/data/KTCampaignServices.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformWindow.h"
#include "tests/support/SilentPages.h"
#include "tests/support/SilentSound.h"
#include "tools/SilentInterface.h"

namespace {

using Clock = std::chrono::steady_clock;

double Percentile(std::vector<double> values, double fraction)
{
    if (values.empty()) return 0.0;
    std::sort(values.begin(), values.end());
    const size_t index = std::min(values.size() - 1, size_t(fraction * double(values.size() - 1) + 0.5));
    return values[index];
}

void PushToPop(benchmark::State& state)
{
    setenv("SDL_VIDEODRIVER", std::getenv("DISPLAY") ? "x11" : "dummy", 0);
    platform::DisplayWindow window;
    std::string error;
    if (!window.Open(platform::WindowOptions{}, error)) {
        state.SkipWithError(error.c_str());
        return;
    }
    QFInput input;
    input.Init(0x45, &window);
    QFThreadedInput threaded;
    threaded.Start();
    const char* driver = SDL_GetCurrentVideoDriver();
    state.SetLabel(std::string("video driver ") + (driver ? driver : "none"));
    // The thread acquires the devices once it has set their notifications.
    while (!input.IsAcquired()) SDL_Delay(1);

    std::vector<double> micros;
    QFMouseRecord mouse;
    uint8_t keys[256] = {};
    bool down = true;
    for (auto _ : state) {
        SDL_Event e{};
        e.type = down ? SDL_KEYDOWN : SDL_KEYUP;
        e.key.keysym.scancode = SDL_SCANCODE_A;
        down = !down;
        const auto start = Clock::now();
        SDL_PushEvent(&e);
        while (!threaded.PopEvent(mouse, keys)) {
        }
        micros.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
    threaded.Stop();
    state.counters["median_us"] = Percentile(micros, 0.5);
    state.counters["p99_us"] = Percentile(micros, 0.99);
}
BENCHMARK(PushToPop)->Iterations(bench::Smoke() ? 20 : 2000)->UseRealTime();

// The empty mission's passes, each measured from one world tick to the next; the tick itself
// does a little work, as a real one would.
class TimedWorld : public KTMissionWorldStandIn {
public:
    EndCode UpdateWorld() override
    {
        ticks.push_back(Clock::now());
        SDL_Delay(3);
        return int32_t(ticks.size()) > passes ? EndCode::ToCampaignMap : EndCode::None;
    }
    std::vector<Clock::time_point> ticks;
    int passes = 0;
};

void PacingOvershoot(benchmark::State& state)
{
    KTApplication::ResetFlags();
    KTApplication::SetActive(true);
    TimedWorld world;
    world.passes = int(state.range(0));
    // The frame loop asks the game data for the screen; no profile loaded gives the default.
    KTCampaignServices data;
    KTServiceSet services;
    services.gameData = &data;
    services.world = &world;
    KTFrameHolderServices sprites;  // no frame holder: nothing to release
    services.sprites = &sprites;
    testsupport::SilentSound sound;  // the pacing is measured without a mixer thread
    services.sound = &sound;
    testsupport::SilentPages pages;  // the frame loop closes the loading screen
    services.pages = &pages;
    fixtures::SilentInterface ui;  // the frame loop routes the pointer through it
    services.ui = &ui;
    const KTServiceScope installed(services);
    std::vector<double> overshoot;
    for (auto _ : state) {
        world.ticks.clear();
        KTGame game(nullptr, nullptr, nullptr);
        game.Run();
        for (size_t i = 1; i < world.ticks.size(); ++i)
            overshoot.push_back(
                std::chrono::duration<double, std::milli>(world.ticks[i] - world.ticks[i - 1]).count() -
                double(KTGame::kPassMs));
    }
    KTApplication::ResetFlags();
    state.counters["median_overshoot_ms"] = Percentile(overshoot, 0.5);
    state.counters["p99_overshoot_ms"] = Percentile(overshoot, 0.99);
    state.counters["max_overshoot_ms"] = Percentile(overshoot, 1.0);
}
BENCHMARK(PacingOvershoot)
    ->Arg(bench::Smoke() ? 3 : 50)
    ->Iterations(bench::Smoke() ? 1 : 3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace
