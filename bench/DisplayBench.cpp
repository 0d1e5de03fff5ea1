// Fill and keyed blit of an 800x600 frame beside memset/memcpy of the same bytes and SDL's own
// fill and colour-keyed blit on RGB565 surfaces (with SDL's run-length encoding on, the mode a
// user of SDL picks for sprites, and off; on a picture of short key runs and on one of
// silhouettes); the stretched blit of a 400x300 sprite-like picture
// onto 800x600 beside SDL_BlitScaled of the same picture; flip plus present per frame.
//
// The ratio benchmarks time ours and the yardstick in turn, in one run, and report
// ratio = our throughput / the yardstick's (higher is better).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "platform/PlatformDisplay.h"

namespace {

constexpr int kW = 800, kH = 600;
constexpr uint16_t kKey = 0x07C0;

// The two pictures of the keyed blits. Runs: about a third of the pixels are the key colour, in
// runs of 1 to 24, the worst case for SDL's run-length encoding. Silhouette: rows as characters
// and interface pieces have them, about 60 % key in two long margins whose widths change from
// row to row, round an opaque middle.
enum Picture : int { Runs = 0, Silhouette = 1 };

void MakeSource(uint16_t* pixels, int32_t pitch, int w = kW, int h = kH, Picture picture = Runs)
{
    std::mt19937 rng(7);
    for (int y = 0; y < h; ++y) {
        uint16_t* row = reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + y * pitch);
        if (picture == Silhouette) {
            const int left = int(w * (0.30 + 0.06 * std::sin(y / 23.0)));
            const int right = w - int(w * (0.30 + 0.06 * std::cos(y / 31.0)));
            for (int x = 0; x < w; ++x)
                row[x] = x < left || x >= right ? kKey : static_cast<uint16_t>(rng() | 0x8000);
            continue;
        }
        for (int x = 0; x < w;) {
            const int run = 1 + rng() % 24;
            const bool key = rng() % 3 == 0;
            for (int i = 0; i < run && x < w; ++i, ++x)
                row[x] = key ? kKey : static_cast<uint16_t>(rng() | 0x8000);
        }
    }
}

void Pixels(benchmark::State& state)
{
    state.SetItemsProcessed(state.iterations() * kW * kH);
    state.SetBytesProcessed(state.iterations() * kW * kH * 2);
}

// Our display with a sprite-like source of w x h (keyed) and an 800x600 destination.
struct OurBlit {
    platform::Display display;
    platform::DisplaySurfacePtr src, dst;
    OurBlit(int w, int h, Picture picture = Runs)
    {
        display.CreateSurface(uint16_t(w), uint16_t(h), platform::SurfacePlacement::SystemMemory, src);
        display.CreateSurface(kW, kH, platform::SurfacePlacement::SystemMemory, dst);
        uint16_t* p;
        int32_t pitch;
        src->Lock(p, pitch);
        MakeSource(p, pitch, w, h, picture);
        src->Unlock();
        src->SetColorKey(kKey);
        // The source's keyed stretches are built at its second keyed blit after a change; a
        // sprite is blitted many times between changes.
        Keyed();
        Keyed();
    }
    void Keyed() { display.Blit(*dst, nullptr, *src, nullptr, platform::BlitKeySource); }
    void Plain() { display.Blit(*dst, nullptr, *src, nullptr, 0); }
};

// SDL's RGB565 surfaces with the same source.
struct SdlBlit {
    SDL_Surface* src;
    SDL_Surface* dst;
    SdlBlit(int w, int h, bool keyed, bool rle, Picture picture = Runs)
        : src(SDL_CreateRGBSurfaceWithFormat(0, w, h, 16, SDL_PIXELFORMAT_RGB565)),
          dst(SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565))
    {
        MakeSource(static_cast<uint16_t*>(src->pixels), src->pitch, w, h, picture);
        if (keyed) SDL_SetColorKey(src, SDL_TRUE, kKey);
        SDL_SetSurfaceRLE(src, rle ? 1 : 0);
    }
    ~SdlBlit()
    {
        SDL_FreeSurface(src);
        SDL_FreeSurface(dst);
    }
    void Blit() { SDL_BlitSurface(src, nullptr, dst, nullptr); }
    void Scaled() { SDL_BlitScaled(src, nullptr, dst, nullptr); }
};

using Clock = std::chrono::steady_clock;

// Besides the totals, the fastest single run of each side: a machine shared with other work
// slows some runs of either, and the best of each shows the two undisturbed.
void Compare(benchmark::State& state, const std::function<void()>& ours,
             const std::function<void()>& yardstick)
{
    double tOurs = 0, tYard = 0, bestOurs = 1e30, bestYard = 1e30;
    for (auto _ : state) {
        // Each side runs once untimed first, so that both are timed with their data in cache.
        ours();
        benchmark::ClobberMemory();
        const auto t0 = Clock::now();
        ours();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        yardstick();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        yardstick();
        benchmark::ClobberMemory();
        const auto t3 = Clock::now();
        const double ourRun = std::chrono::duration<double>(t1 - t0).count();
        const double yardRun = std::chrono::duration<double>(t3 - t2).count();
        tOurs += ourRun;
        tYard += yardRun;
        bestOurs = std::min(bestOurs, ourRun);
        bestYard = std::min(bestYard, yardRun);
    }
    const double pixels = double(kW) * kH * double(state.iterations());
    state.counters["ours_Mpix/s"] = pixels / tOurs / 1e6;
    state.counters["yardstick_Mpix/s"] = pixels / tYard / 1e6;
    state.counters["ratio"] = tYard / tOurs;
    state.counters["best_ratio"] = bestYard / bestOurs;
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
    OurBlit b(kW, kH);
    for (auto _ : state) {
        b.Keyed();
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
    OurBlit b(kW / 2, kH / 2);
    for (auto _ : state) {
        b.Plain();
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

// state.range(0): SDL's run-length encoding on (1) or off (0).
void BM_SdlKeyedBlit(benchmark::State& state)
{
    SdlBlit b(kW, kH, true, state.range(0) != 0);
    for (auto _ : state) {
        b.Blit();
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

void BM_SdlBlitScaled(benchmark::State& state)
{
    SdlBlit b(kW / 2, kH / 2, false, false);
    for (auto _ : state) {
        b.Scaled();
        benchmark::ClobberMemory();
    }
    Pixels(state);
}

// Keyed blit 800x600 against SDL_BlitSurface, state.range(0): SDL's RLE on (1) or off (0),
// state.range(1): the picture, state.range(2): our blit by the source's keyed stretches (1) or
// through every pixel (0; a source held locked is blitted so, as its pixels may be changing).
void BM_RatioKeyedVsSdl(benchmark::State& state)
{
    const Picture picture = Picture(state.range(1));
    OurBlit ours(kW, kH, picture);
    SdlBlit sdl(kW, kH, true, state.range(0) != 0, picture);
    const bool stretches = state.range(2) != 0;
    uint16_t* p;
    int32_t pitch;
    if (!stretches) ours.src->Lock(p, pitch);
    state.SetLabel(std::string(picture == Silhouette ? "silhouette, " : "runs, ") +
                   (state.range(0) ? "SDL RLE on" : "SDL RLE off") + (stretches ? "" : ", every pixel"));
    Compare(
        state, [&] { ours.Keyed(); }, [&] { sdl.Blit(); });
    if (!stretches) ours.src->Unlock();
}

// Keyed blit against a memcpy of the frame's bytes, state.range(0): the picture.
void BM_RatioKeyedVsMemcpy(benchmark::State& state)
{
    const Picture picture = Picture(state.range(0));
    OurBlit ours(kW, kH, picture);
    std::vector<uint16_t> s(kW * kH, 1), d(kW * kH);
    state.SetLabel(picture == Silhouette ? "silhouette" : "runs");
    Compare(
        state, [&] { ours.Keyed(); }, [&] { std::memcpy(d.data(), s.data(), s.size() * 2); });
}

// The stretched blit 400x300 to 800x600 against SDL_BlitScaled of the same picture.
void BM_RatioStretchedVsSdl(benchmark::State& state)
{
    OurBlit ours(kW / 2, kH / 2);
    SdlBlit sdl(kW / 2, kH / 2, false, false);
    Compare(
        state, [&] { ours.Plain(); }, [&] { sdl.Scaled(); });
}

void BM_RatioFillVsSdl(benchmark::State& state)
{
    platform::Display display;
    platform::DisplaySurfacePtr s;
    display.CreateSurface(kW, kH, platform::SurfacePlacement::SystemMemory, s);
    SDL_Surface* t = SDL_CreateRGBSurfaceWithFormat(0, kW, kH, 16, SDL_PIXELFORMAT_RGB565);
    uint16_t c = 0;
    Compare(
        state, [&] { display.Fill(*s, nullptr, ++c, platform::BlitWait); },
        [&] { SDL_FillRect(t, nullptr, c); });
    SDL_FreeSurface(t);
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
BENCHMARK(BM_SdlKeyedBlit)->ArgName("rle")->Arg(1)->Arg(0);
BENCHMARK(BM_Memcpy);
BENCHMARK(BM_DisplayStretchedBlit);
BENCHMARK(BM_SdlBlitScaled);
BENCHMARK(BM_RatioKeyedVsSdl)
    ->ArgNames({"rle", "silhouette", "stretches"})
    ->ArgsProduct({{1, 0}, {0, 1}, {1, 0}});
BENCHMARK(BM_RatioKeyedVsMemcpy)->ArgName("silhouette")->Arg(0)->Arg(1);
BENCHMARK(BM_RatioStretchedVsSdl);
BENCHMARK(BM_RatioFillVsSdl);
BENCHMARK(BM_FlipAndPresent)->Unit(benchmark::kMillisecond);
