// One repositioning pass of the sound system's pending requests, as a frame makes it when the
// listener has moved: 100 requests (50 of polyline sources of 8 points, 50 long effects), 32 of
// them playing on the mixer's 32 channels, the others out of earshot. Ours is the whole pass of
// the requests (timing, repositioning and starting, with the channel records and the checks of
// every handle); beside it, in one run, the plain loop that computes the same attributes and
// hands them to the same channels with no bookkeeping. Reports µs per pass for both and their
// ratio (ours / plain in time; the aim is below 1.5, and below 1 ms for ours).

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <random>
#include <vector>

#include "game/app/KTLaunchSettings.h"
#include "game/sound/KTSound.h"
#include "platform/PlatformAudio.h"
#include "platform/PlatformClock.h"
#include "tools/FxBankFiles.h"
#include "tools/WavFiles.h"

namespace {

constexpr int kSources = 50, kEffects = 50, kPlaying = 32;

struct Scene {
    std::filesystem::path dir;
    platform::SteppedClock clock{1000000000};
    platform::MixerAudioLibrary library;
    std::unique_ptr<KTSound> sound;

    Scene()
    {
        dir = std::filesystem::temp_directory_path() /
              ("soundrepositionbench-" + std::to_string(std::random_device{}()));
        g_launchSettings.soundsFolder = dir.string();
        platform::SetClock(&clock);
        library.SetOutput(platform::AudioOutputType::Null);
        if (!library.Init(44100, kPlaying, 0)) throw std::runtime_error(library.ErrorText());
        sound = std::make_unique<KTSound>(library);
        sound->libraryUp = sound->levelActive = true;
        sound->ResizeChannels(library.MaxChannels());
        sound->SetListener(QFGeoPoint2D{2000, 2000}, 0);

        const fixtures::WavFormat format{11025, 1, 16};
        fixtures::WriteToneWav((dir / "longeffect.wav").string(), 11025 * 3, format);
        for (int i = 0; i < kSources; ++i) {
            char name[32];
            std::snprintf(name, sizeof name, "snd_%03d.wav", i);
            fixtures::WriteToneWav((dir / name).string(), 11025, format);
        }
        sound->cache.ReadFxBank(fixtures::FxBankBuilder().Single(1, "longeffect").Build(), "bank");
        std::vector<uint32_t> ids;
        for (int i = 0; i < kSources; ++i) ids.push_back(uint32_t(i));
        sound->cache.LoadLevelSamples(ids);

        // Half of each kind near the listener, the rest beyond their far distance.
        std::mt19937 random(7);
        std::uniform_real_distribution<float> spread(-300.0f, 300.0f);
        for (int i = 0; i < kSources; ++i) {
            auto source = std::make_unique<KTSoundSource>();
            source->sampleId = i;
            source->kind = KTSoundSource::Continuous;
            source->nearDistance = 100;
            source->farDistance = 700;
            source->nearVolume = 255;
            source->curve = 1;
            const float base = i < kPlaying / 2 ? 2000.0f : 9000.0f;
            std::vector<QFGeoPoint2D> points;
            for (int p = 0; p < 8; ++p)
                points.push_back(QFGeoPoint2D{base + spread(random), base + spread(random)});
            source->SetPoints(points);
            KTSoundSource* kept = source.get();
            sound->AddSource(source);
            kept->enabled = 1;
            sound->StartSource(*kept);
        }
        for (int i = 0; i < kEffects; ++i) {
            const float base = i < kPlaying / 2 ? 2000.0f : 9000.0f;
            sound->PlayElementSound(1, QFGeoPoint2D{base + spread(random), base + spread(random)}, 0);
        }
        sound->UpdateRequests();
    }
    ~Scene()
    {
        sound.reset();
        platform::SetClock(nullptr);
        std::filesystem::remove_all(dir);
    }

    void Ours()
    {
        sound->attributeRefresh = true;
        sound->UpdateRequests();
    }
    // The same attributes to the same channels, and nothing else.
    void Plain()
    {
        for (const KTSoundRequest& r : sound->Requests()) {
            const KTSoundPlace place{r.kind, r.position, r.source ? &r.source->shape : nullptr};
            KTSoundAttributes a;
            if (!sound->geometry.ComputeAttributes(place, false, a) || r.channel < 0) continue;
            KTSoundGeometry::ToChannel2D(a);
            library.SetPan(r.channel, a.pan255);
            library.SetVolume(r.channel, a.volume255);
            library.SetPriority(r.channel, a.priority);
        }
    }
};

void Reposition(benchmark::State& state)
{
    Scene scene;
    int playing = 0;
    for (const KTSoundRequest& r : scene.sound->Requests()) playing += r.channel >= 0;
    using Clock = std::chrono::steady_clock;
    double ours = 0, plain = 0;
    constexpr int kCalls = 16;
    for (auto _ : state) {
        scene.Ours();
        const auto t0 = Clock::now();
        for (int i = 0; i < kCalls; ++i) scene.Ours();
        const auto t1 = Clock::now();
        scene.Plain();
        const auto t2 = Clock::now();
        for (int i = 0; i < kCalls; ++i) scene.Plain();
        const auto t3 = Clock::now();
        ours += std::chrono::duration<double, std::micro>(t1 - t0).count();
        plain += std::chrono::duration<double, std::micro>(t3 - t2).count();
    }
    const double passes = double(kCalls) * double(state.iterations());
    state.counters["requests"] = double(scene.sound->Requests().size());
    state.counters["playing"] = playing;
    state.counters["ours_us"] = ours / passes;
    state.counters["plain_us"] = plain / passes;
    state.counters["ratio"] = ours / plain;
}
BENCHMARK(Reposition)->Unit(benchmark::kMicrosecond);

}  // namespace
