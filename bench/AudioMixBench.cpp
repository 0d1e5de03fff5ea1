// One second of sound at 44.1 kHz from 32 voices, as the mixer makes it for the device: each
// voice a 22.05 kHz sample resampled to its own frequency (linear interpolation), with its own
// volume and pan, summed into stereo 16-bit. Beside it, in one run:
//   SdlMix     32 SDL_MixAudioFormat passes over buffers already resampled and panned to the
//              device format (the work SDL would do once the resampling is done elsewhere);
//   PlainSum   the same 32 buffers summed with a plain saturating loop.
// Ratio times ours and SdlMix in turn and reports ours / SDL in time (lower is better; the aim
// is below 2, and below 20 ms for our second of sound).

#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "platform/PlatformAudio.h"
#include "tools/WavFiles.h"

namespace {

constexpr uint32_t kRate = 44100;
constexpr int kVoices = 32;

struct Voices {
    std::filesystem::path dir;
    platform::MixerAudioLibrary lib;
    std::vector<int16_t> out = std::vector<int16_t>(kRate * 2);

    Voices()
    {
        dir = std::filesystem::temp_directory_path() /
              ("audiomixbench-" + std::to_string(std::random_device{}()));
        std::filesystem::create_directories(dir);
        lib.SetOutput(platform::AudioOutputType::Null);
        lib.SetMixer(platform::AudioMixerType::Quality);
        if (!lib.Init(int32_t(kRate), kVoices, 0)) throw std::runtime_error(lib.ErrorText());
        for (int i = 0; i < kVoices; ++i) {
            std::string name = std::to_string(i);
            name += ".wav";
            const std::string path = (dir / name).string();
            fixtures::WriteToneWav(path, 22050 * 2, {22050, 1, 16}, 200.0 + 37.0 * i, 12000);
            const platform::AudioSample s = lib.LoadSample(
                platform::audio::kFreeSampleSlot, path, platform::audio::k2D | platform::audio::kLoopNormal);
            const int32_t h = lib.PlaySound(platform::audio::kFreeChannel, s, true);
            lib.SetFrequency(h, 16000 + 1000 * i);
            lib.SetPan(h, i * 8);
            lib.SetVolume(h, 120 + 4 * i);
            lib.SetPaused(h, false);
        }
    }
    ~Voices() { std::filesystem::remove_all(dir); }
    void Mix() { lib.Render(out.data(), kRate); }
};

// The voices as the device format already: one second of stereo 16-bit each.
struct Converted {
    std::vector<std::vector<int16_t>> buffers;
    std::vector<int16_t> dst = std::vector<int16_t>(kRate * 2);

    Converted()
    {
        for (int i = 0; i < kVoices; ++i) {
            const std::vector<int16_t> mono = fixtures::Tone(kRate, kRate, 200.0 + 37.0 * i, 12000 / 8);
            std::vector<int16_t> stereo(kRate * 2);
            for (uint32_t k = 0; k < kRate; ++k) stereo[2 * k] = stereo[2 * k + 1] = mono[k];
            buffers.push_back(std::move(stereo));
        }
    }
    void Sdl()
    {
        std::fill(dst.begin(), dst.end(), 0);
        for (const auto& b : buffers)
            SDL_MixAudioFormat(reinterpret_cast<Uint8*>(dst.data()), reinterpret_cast<const Uint8*>(b.data()),
                               AUDIO_S16SYS, Uint32(b.size() * 2), SDL_MIX_MAXVOLUME);
    }
    void Plain()
    {
        std::fill(dst.begin(), dst.end(), 0);
        for (const auto& b : buffers)
            for (size_t k = 0; k < dst.size(); ++k)
                dst[k] = int16_t(std::clamp(dst[k] + b[k], -32768, 32767));
    }
};

void Report(benchmark::State& state) { state.SetItemsProcessed(int64_t(state.iterations()) * kRate); }

void BM_Ours32Voices(benchmark::State& state)
{
    Voices v;
    for (auto _ : state) {
        v.Mix();
        benchmark::DoNotOptimize(v.out.data());
    }
    Report(state);
}
BENCHMARK(BM_Ours32Voices)->Unit(benchmark::kMillisecond);

void BM_SdlMix32Passes(benchmark::State& state)
{
    Converted c;
    for (auto _ : state) {
        c.Sdl();
        benchmark::DoNotOptimize(c.dst.data());
    }
    Report(state);
}
BENCHMARK(BM_SdlMix32Passes)->Unit(benchmark::kMillisecond);

void BM_PlainSaturatingSum32(benchmark::State& state)
{
    Converted c;
    for (auto _ : state) {
        c.Plain();
        benchmark::DoNotOptimize(c.dst.data());
    }
    Report(state);
}
BENCHMARK(BM_PlainSaturatingSum32)->Unit(benchmark::kMillisecond);

void BM_RatioOursVsSdl(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    Voices v;
    Converted c;
    double ours = 0, sdl = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        v.Mix();
        benchmark::ClobberMemory();
        const auto t1 = Clock::now();
        c.Sdl();
        benchmark::ClobberMemory();
        const auto t2 = Clock::now();
        ours += std::chrono::duration<double>(t1 - t0).count();
        sdl += std::chrono::duration<double>(t2 - t1).count();
    }
    const double n = double(state.iterations());
    state.counters["ours_ms"] = ours / n * 1000;
    state.counters["sdl_ms"] = sdl / n * 1000;
    state.counters["ratio"] = ours / sdl;
}
BENCHMARK(BM_RatioOursVsSdl)->Unit(benchmark::kMillisecond);

}  // namespace
