// The frame holder's draws of one 64 x 96 frame, as a packed stream and as codes, in modes 4
// (shadows in the shadow colour) and 0 (shadows left out), on 5-6-5 and 5-5-5 screens, in pixels
// per second, beside memcpy of the frame's rectangle (64 x 96 x 2 bytes) in one run:
//   ratio = our throughput / memcpy's (higher is better; the target is 0.25 or more).
#include <benchmark/benchmark.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "bench/BenchSupport.h"
#include "bench/FigureFrame.h"
#include "game/sprites/KTFrameHolder.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/SpriteBankFiles.h"

namespace {

constexpr uint16_t W = 64, H = 96;

struct Bench {
    std::filesystem::path folder;
    fixtures::MemorySurfaceHost host;
    std::unique_ptr<KTFrameHolder> frames;
    std::vector<uint16_t> target;
    QFViewport view;
    uint16_t depth;

    explicit Bench(uint16_t bitDepth) : host(bitDepth), depth(bitDepth)
    {
        folder =
            std::filesystem::temp_directory_path() / ("marrowgate-framebench-" + std::to_string(bitDepth));
        fixtures::SpriteBank bank;
        const fixtures::Picture565 figure = bench::FigureFrame(W, H);
        std::vector<uint16_t> table;
        bank.frames.push_back(
            fixtures::BankFrame{W, H, fixtures::PackStream(figure), fixtures::kNoGroup, {}, {}});
        bank.frames.push_back(fixtures::BankFrame{W, H, fixtures::CodePicture(figure, table), 0, {}, {}});
        bank.groups.push_back(table);
        std::string error;
        fixtures::WriteSpriteBank(folder, bank, error);
        frames = bench::LoadBankIn(folder, host);
        frames->GetFramePixels(0);
        frames->GetFramePixels(1);
        target.resize(size_t{W} * H);
        view.width = W;
        view.height = H;
        view.pitch = 2 * W;
        view.bitDepth = bitDepth;
        view.colourKey = bitDepth == 16 ? 0x07C0 : 0x03E0;
        view.pixels = target.data();
    }
    ~Bench() { std::filesystem::remove_all(folder); }
};

Bench& For(uint16_t depth)
{
    static Bench b16(16), b15(15);
    return depth == 16 ? b16 : b15;
}

void Run(benchmark::State& state, uint16_t depth, uint32_t frame, int mode)
{
    Bench& b = For(depth);
    // The yardstick copies the frame's rectangle of 16-bit pixels, the bytes the draw writes.
    const size_t bytes = size_t{W} * H * 2;
    std::vector<uint8_t> source(bytes, 0x5A), copy(bytes);
    bench::Compare(
        state, double(W) * H,
        [&] {
            if (mode == 4)
                b.frames->BlitFrame(b.view, frame, 0.5f, KTFrameHolder::NoDictionary);
            else
                b.frames->BlitFrameNoShadow(b.view, frame, 0.5f, KTFrameHolder::NoDictionary);
            benchmark::DoNotOptimize(b.target.data());
        },
        [&] {
            std::memcpy(copy.data(), source.data(), bytes);
            benchmark::DoNotOptimize(copy.data());
        });
}

void StreamMode4At16(benchmark::State& s) { Run(s, 16, 0, 4); }
void StreamMode0At16(benchmark::State& s) { Run(s, 16, 0, 0); }
void CodedMode4At16(benchmark::State& s) { Run(s, 16, 1, 4); }
void CodedMode0At16(benchmark::State& s) { Run(s, 16, 1, 0); }
void StreamMode4At15(benchmark::State& s) { Run(s, 15, 0, 4); }
void StreamMode0At15(benchmark::State& s) { Run(s, 15, 0, 0); }
void CodedMode4At15(benchmark::State& s) { Run(s, 15, 1, 4); }
void CodedMode0At15(benchmark::State& s) { Run(s, 15, 1, 0); }

BENCHMARK(StreamMode4At16);
BENCHMARK(StreamMode0At16);
BENCHMARK(CodedMode4At16);
BENCHMARK(CodedMode0At16);
BENCHMARK(StreamMode4At15);
BENCHMARK(StreamMode0At15);
BENCHMARK(CodedMode4At15);
BENCHMARK(CodedMode0At15);

}  // namespace
