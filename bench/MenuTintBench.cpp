// The menu manager's tint of a captured 800 x 600 screen (every pixel scaled, its saturation and
// value kept under the menus' hue), beside a plain per-pixel scaling of the three channels of
// the same pixels without the colour-space round trip, in one run. Both start from the same
// random pixels (the worst case: every 16-bit value can occur), copied back before each call.
// Reports each call in milliseconds and ratio = the scaling's time / the tint's (the tint is
// within 4x of it while the ratio is at least 0.25).
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFViewport.h"
#include "game/ui/KTMenuManager.h"

namespace {

struct Screen {
    std::unique_ptr<QFDrawManager> dm;
    int32_t surface = -1;
    std::vector<uint16_t> original;

    Screen()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 0);
        dm = std::make_unique<QFDrawManager>();
        dm->Init(800, 600, 1);
        surface = dm->CreateSurface(800, 600, 0);
        original.resize(800 * 600);
        std::mt19937 rng(7);
        for (uint16_t& p : original) p = uint16_t(rng());
    }
    void Reset()
    {
        QFViewport v;
        dm->LockViewport(surface, v);
        for (int y = 0; y < v.height; ++y) std::memcpy(v.Row(y), &original[size_t(y) * 800], 800 * 2);
        dm->UnlockViewport(v);
    }
    // The scaling alone: red x 2 x factor, green and blue x factor, packed again.
    void Scale(float factor)
    {
        QFViewport v;
        dm->LockViewport(surface, v);
        for (int y = 0; y < v.height; ++y) {
            uint16_t* row = v.Row(y);
            for (int x = 0; x < v.width; ++x) {
                const uint16_t p = row[x];
                const float r = float(p >> 11) / 32.0f * 2.0f * factor;
                const float g = float((p >> 5) & 0x3F) / 64.0f * factor;
                const float b = float(p & 0x1F) / 32.0f * factor;
                row[x] = uint16_t((uint32_t(r * 32.0f) & 0x1F) << 11 | (uint32_t(g * 64.0f) & 0x3F) << 5 |
                                  (uint32_t(b * 32.0f) & 0x1F));
            }
        }
        dm->UnlockViewport(v);
    }
};

void BM_TintBesideScaling(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Screen screen;
    double tTint = 0, tScale = 0;
    for (auto _ : state) {
        screen.Reset();
        const auto t0 = Clock::now();
        KTMenuManager::TintSurface(screen.surface, KTMenuManager::kTintHue, KTMenuManager::kTintFactor);
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        screen.Reset();
        const auto t2 = Clock::now();
        screen.Scale(KTMenuManager::kTintFactor);
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        tTint += std::chrono::duration<double>(t1 - t0).count();
        tScale += std::chrono::duration<double>(t3 - t2).count();
    }
    const auto n = double(state.iterations());
    state.counters["tint_ms"] = tTint / n * 1e3;
    state.counters["scaling_ms"] = tScale / n * 1e3;
    state.counters["ratio"] = tScale / tTint;
}
BENCHMARK(BM_TintBesideScaling)->Unit(benchmark::kMillisecond);

}  // namespace
