// Fill and keyed blit of an 800x600 frame beside memset/memcpy of the same bytes and SDL's own
// fill and colour-keyed blit on RGB565 surfaces; flip plus present per frame.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "platform/PlatformDisplay.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr uint16_t kKey = 0x07C0;

// A sprite-like source: about a third of its pixels are the key colour, in runs.
void MakeSource(uint16_t* pixels, int32_t pitch)
{
    std::mt19937 rng(7);
    for (int y = 0; y < kH; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
        for (int x = 0; x < kW;) {
            const int run = 1 + rng() % 24;
            const bool key = rng() % 3 == 0;
            for (int i = 0; i < run && x < kW; ++i, ++x) row[x] = key ? kKey : static_cast<uint16_t>(rng() | 0x8000);
        }
    }
}

void Pixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kW * kH);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}

void BM_DisplayFill(benchmark::State& state)
{
    platform::Display display;
    platform::DisplaySurfacePtr s;
    display.CreateSurface(kW, kH, platform::SurfacePlacement::SystemMemory, s);
    uint16_t c = 0;
    for (auto _ : state) {
        display.Fill(*s, nullptr, ++c, platform::BlitWait);
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

void BM_Memset(benchmark::State& state)
{
    std::vector<uint16_t> d(kW * kH);
    int c = 0;
    for (auto _ : state) {
        std::memset(d.data(), ++c, d.size() * 2);
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

void BM_SdlFillRect(benchmark::State& state)
{
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    Uint32 c = 0;
    for (auto _ : state) {
        SDL_FillRect(s, nullptr, ++c & 0xFFFF);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(s);
    Pixels(state);
}

void BM_DisplayKeyedBlit(benchmark::State& state)
{
    platform::Display display;
    platform::DisplaySurfacePtr src, dst;
    display.CreateSurface(kW, kH, platform::SurfacePlacement::SystemMemory, src);
    display.CreateSurface(kW, kH, platform::SurfacePlacement::SystemMemory, dst);
    uint16_t* p;
    int32_t pitch;
    src->Lock(p, pitch);
    MakeSource(p, pitch);
    src->Unlock();
    src->SetColorKey(kKey);
    for (auto _ : state) {
        display.Blit(*dst, nullptr, *src, nullptr, platform::BlitKeySource);
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

// The same through the draw manager: id lookup, the destination's lock and the flag handling.
void BM_DrawManagerKeyedBlit(benchmark::State& state)
{
    QFDrawManager dm;
    dm.Init(kW, kH, 1);
    const int32_t src = dm.CreateSurface(kW, kH, 0);
    QFViewport v;
    dm.LockViewport(src, v);
    MakeSource(v.pixels, v.pitch);
    dm.UnlockViewport(v);
    dm.SetColorKey(src, kKey);
    for (auto _ : state) {
        dm.Blit(src, nullptr, 0, nullptr, QFBLIT_COLORKEY);
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

void BM_DisplayStretchedBlit(benchmark::State& state)
{
    platform::Display display;
    platform::DisplaySurfacePtr src, dst;
    display.CreateSurface(kW / 2, kH / 2, platform::SurfacePlacement::SystemMemory, src);
    display.CreateSurface(kW, kH, platform::SurfacePlacement::SystemMemory, dst);
    for (auto _ : state) {
        display.Blit(*dst, nullptr, *src, nullptr, 0);
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

void BM_Memcpy(benchmark::State& state)
{
    std::vector<uint16_t> s(kW * kH, 1), d(kW * kH);
    for (auto _ : state) {
        std::memcpy(d.data(), s.data(), s.size() * 2);
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

void BM_SdlKeyedBlit(benchmark::State& state)
{
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    MakeSource(static_cast<uint16_t*>(src->pixels), src->pitch);
    SDL_SetColorKey(src, SDL_TRUE, kKey);
    for (auto _ : state) {
        SDL_BlitSurface(src, nullptr, dst, nullptr);
        benchmark::ClobberMemory();
    }
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    Pixels(state);
}

// One frame: flip, and wait until the platform thread has shown it in the window.
void BM_FlipAndPresent(benchmark::State& state)
{
    QFDrawManager dm;
    dm.Init(kW, kH, 1);
    platform::DisplayWindow* window = dm.GetWindow();
    uint16_t c = 0;
    for (auto _ : state) {
        dm.Fill(0, nullptr, ++c, 0);
        const uint64_t shown = window->PresentedCount();
        dm.Flip();
        window->WaitPresented(shown + 1, 1000);
    }
}

}  // namespace

BENCHMARK(BM_DisplayFill);
BENCHMARK(BM_Memset);
BENCHMARK(BM_SdlFillRect);
BENCHMARK(BM_DisplayKeyedBlit);
BENCHMARK(BM_DrawManagerKeyedBlit);
BENCHMARK(BM_SdlKeyedBlit);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_DisplayStretchedBlit);
BENCHMARK(BM_FlipAndPresent)->Unit(benchmark::kMillisecond);
