// The draw manager's software blits over viewports, 800x600 and 64x64, in pixels per second:
// the alpha blit's own loop (keyed green) beside its span forms (keyed red, keyed blue), the
// translucent, shaded and shadowed blits, and the doubled forms (per destination pixel).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "QFLibNG/QFSoftBlit.h"

namespace {

struct Surface {
    std::vector<uint16_t> pixels;
    QFViewport view;
    Surface(int w, int h, int id, uint32_t seed)
    {
        const int pitch = w + 32;
        pixels.resize(size_t(pitch) * h);
        std::mt19937 rng(seed);
        for (auto& p : pixels) p = rng() % 5 == 0 ? 0x07C0 : rng() % 7 == 0 ? 0x001F : uint16_t(rng());
        view.surfaceId = id;
        view.width = uint16_t(w);
        view.height = uint16_t(h);
        view.pitch = pitch * 2;
        view.bitDepth = 16;
        view.colourKey = 0x07C0;
        view.pixels = pixels.data();
        view.locked = 1;
    }
};

enum Op { AlphaGreen, AlphaRed, AlphaBlue, Translucent, TranslucentKeyed, Software, Shadowed, TranslucentX2, AlphaGreenX2, SoftwareX2 };

void BM_SoftBlit(benchmark::State& state)
{
    const auto op = Op(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    Surface src(w, h, 2, 1), dst(w, h, 3, 2), mask(w, h, 4, 3);
    const QFBlitBox half{0, 0, float(w / 2), float(h / 2)};
    for (auto _ : state) {
        switch (op) {
        case AlphaGreen: QFSoftBlit::AlphaBlit(src.view, nullptr, dst.view, nullptr, src.view, 0x0201); break;
        case AlphaRed: QFSoftBlit::AlphaBlit(src.view, nullptr, dst.view, nullptr, src.view, 0x0101); break;
        case AlphaBlue: QFSoftBlit::AlphaBlit(src.view, nullptr, dst.view, nullptr, mask.view, 0x0001); break;
        case Translucent: QFSoftBlit::Translucent(src.view, nullptr, dst.view, nullptr, 60, 0); break;
        case TranslucentKeyed: QFSoftBlit::Translucent(src.view, nullptr, dst.view, nullptr, 60, 1); break;
        case Software: QFSoftBlit::Software(src.view, nullptr, dst.view, nullptr, 0x001F, 50, 1); break;
        case Shadowed: QFSoftBlit::Shadowed(src.view, nullptr, dst.view, nullptr, 0x001F, 50, 0xF800, 0); break;
        // Doubled: the source's top-left quarter onto the whole destination.
        case TranslucentX2: QFSoftBlit::Translucent(src.view, &half, dst.view, nullptr, 60, 0); break;
        case AlphaGreenX2: QFSoftBlit::AlphaBlit(src.view, &half, dst.view, nullptr, src.view, 0x0201); break;
        case SoftwareX2: QFSoftBlit::Software(src.view, &half, dst.view, nullptr, 0x001F, 50, 1); break;
        }
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"op", "w", "h"});
    for (int op = AlphaGreen; op <= SoftwareX2; ++op)
        for (auto [w, h] : {std::pair{800, 600}, std::pair{64, 64}}) b->Args({op, w, h});
}

}  // namespace

BENCHMARK(BM_SoftBlit)->Apply(Args);
