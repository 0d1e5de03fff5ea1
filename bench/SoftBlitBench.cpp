// The draw manager's software blits over viewports, 800x600 and 64x64, in pixels per second:
// the alpha blit's own loop (keyed green) beside its span forms (keyed red, keyed blue), the
// translucent, shaded and shadowed blits, and the doubled forms (per destination pixel).
//
// The ratio benchmarks time a blit and its yardstick in turn, in one run, and report
// ratio = our throughput / the yardstick's (higher is better):
//   alpha blits (a weight per pixel from the alpha surface): pixman r5g6b5 OVER r5g6b5 through
//     an a8 mask; doubled: a8r8g8b8 OVER r5g6b5 scaled by nearest pixel
//   translucent blits (one weight): r5g6b5 OVER r5g6b5 through a solid mask; doubled: the same
//     with the source scaled by nearest pixel
//   shaded and shadowed blits: no exact counterpart (a copy that darkens or tints under a
//     marker); closest: r5g6b5 SRC r5g6b5, nearest-scaled when doubled
//   doubled against unscaled: the doubled blit's rate per destination pixel against the same
//     blit unscaled.
//   against the copy: the plain copy of the same pixels, row by row.
//   widest against baseline: the blits' own lane loops in the widest set (AVX-512 or AVX2)
//     against SSE2.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "QFLibNG/QFSoftBlit.h"
#include "QFLibNG/QFSoftBlitRoutines.h"
#include "bench/BenchSupport.h"

#ifdef MG_HAVE_PIXMAN
#include "bench/PixmanYardstick.h"
#endif

namespace {

struct Surface {
    bench::SurfacePixels<uint16_t> pixels;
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

enum Op {
    AlphaGreen,
    AlphaRed,
    AlphaBlue,
    Translucent,
    TranslucentKeyed,
    Software,
    Shadowed,
    TranslucentX2,
    AlphaGreenX2,
    SoftwareX2
};
const char* const kOpNames[] = {"AlphaGreen", "AlphaRed", "AlphaBlue",     "Translucent",  "TranslucentKeyed",
                                "Software",   "Shadowed", "TranslucentX2", "AlphaGreenX2", "SoftwareX2"};

struct Blits {
    Surface src, dst, mask;
    QFBlitBox half;
    Blits(int w, int h)
        : src(w, h, 2, 1), dst(w, h, 3, 2), mask(w, h, 4, 3), half{0, 0, float(w / 2), float(h / 2)}
    {
    }
    void Run(Op op)
    {
        switch (op) {
            case AlphaGreen:
                QFSoftBlit::AlphaBlit(src.view, nullptr, dst.view, nullptr, src.view, 0x0201);
                break;
            case AlphaRed:
                QFSoftBlit::AlphaBlit(src.view, nullptr, dst.view, nullptr, src.view, 0x0101);
                break;
            case AlphaBlue:
                QFSoftBlit::AlphaBlit(src.view, nullptr, dst.view, nullptr, mask.view, 0x0001);
                break;
            case Translucent:
                QFSoftBlit::Translucent(src.view, nullptr, dst.view, nullptr, 60, 0);
                break;
            case TranslucentKeyed:
                QFSoftBlit::Translucent(src.view, nullptr, dst.view, nullptr, 60, 1);
                break;
            case Software:
                QFSoftBlit::Software(src.view, nullptr, dst.view, nullptr, 0x001F, 50, 1);
                break;
            case Shadowed:
                QFSoftBlit::Shadowed(src.view, nullptr, dst.view, nullptr, 0x001F, 50, 0xF800, 0);
                break;
            // Doubled: the source's top-left quarter onto the whole destination.
            case TranslucentX2:
                QFSoftBlit::Translucent(src.view, &half, dst.view, nullptr, 60, 0);
                break;
            case AlphaGreenX2:
                QFSoftBlit::AlphaBlit(src.view, &half, dst.view, nullptr, src.view, 0x0201);
                break;
            case SoftwareX2:
                QFSoftBlit::Software(src.view, &half, dst.view, nullptr, 0x001F, 50, 1);
                break;
        }
    }
};

void BM_SoftBlit(benchmark::State& state)
{
    const auto op = Op(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    Blits b(w, h);
    for (auto _ : state) {
        b.Run(op);
        benchmark::ClobberMemory();
    }
    state.counters["Mpix/s"] =
        benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

// A doubled blit against the same blit unscaled, both per destination pixel.
void BM_DoubledVsUnscaled(benchmark::State& state)
{
    const auto doubled = Op(state.range(0));
    const Op unscaled = doubled == TranslucentX2  ? Translucent
                        : doubled == AlphaGreenX2 ? AlphaGreen
                                                  : Software;
    const int w = int(state.range(1)), h = int(state.range(2));
    Blits a(w, h), b(w, h);
    state.SetLabel(std::string(kOpNames[doubled]) + " vs " + kOpNames[unscaled]);
    bench::Compare(
        state, double(w) * h, [&] { a.Run(doubled); }, [&] { b.Run(unscaled); });
}

// A blit against the plain copy of the same pixels (row by row, the destination's size), the
// limit of a loop that reads and writes each pixel once.
void BM_RatioVsCopy(benchmark::State& state)
{
    const auto op = Op(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    Blits ours(w, h), theirs(w, h);
    state.SetLabel(std::string(kOpNames[op]) + " vs the copy");
    bench::Compare(
        state, double(w) * h, [&] { ours.Run(op); },
        [&] {
            for (int y = 0; y < h; ++y)
                std::memcpy(theirs.dst.view.Row(y), theirs.src.view.Row(y), 2 * size_t(w));
        });
}

// The blits' own lane loops in the widest set the processor runs against the baseline's.
void BM_WidestVsBaseline(benchmark::State& state)
{
    const auto op = Op(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    int count = 0;
    const QFSoftBlitRoutines* const* sets = QFSoftBlitRoutineSets(count);
    Blits ours(w, h), theirs(w, h);
    state.SetLabel(std::string(kOpNames[op]) + ", " + sets[count - 1]->name + " vs " + sets[0]->name);
    bench::Compare(
        state, double(w) * h,
        [&] {
            QFSoftBlit::ChooseLoops(nullptr);
            ours.Run(op);
        },
        [&] {
            QFSoftBlit::ChooseLoops(sets[0]);
            theirs.Run(op);
        });
    QFSoftBlit::ChooseLoops(nullptr);
}

// The frame and a sprite; the smoke run takes the sprite alone.
std::vector<std::pair<int, int>> Sizes()
{
    if (bench::Smoke()) return {{64, 64}};
    return {{800, 600}, {64, 64}};
}

void OwnLoopArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"op", "w", "h"});
    for (int op : {AlphaGreen, Translucent, TranslucentKeyed, Shadowed, TranslucentX2, AlphaGreenX2})
        for (auto [w, h] : Sizes()) b->Args({op, w, h});
}

#ifdef MG_HAVE_PIXMAN
// The pixels the yardstick's images are made over; they outlive the images.
struct PixmanPixels {
    std::vector<uint32_t> argb;
    std::vector<uint8_t> a8;
};
struct Pixman : PixmanPixels, bench::PixmanImages {};

void NearestDouble(pixman_image_t* image)
{
    pixman_transform_t t;
    pixman_transform_init_scale(&t, pixman_double_to_fixed(0.5), pixman_double_to_fixed(0.5));
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// The yardstick of a blit (see the table at the top), over surfaces like the blit's own.
void MakeYardstick(Pixman& p, Blits& b, Op op, int w, int h)
{
    p.w = w;
    p.h = h;
    const int pitch = b.src.view.pitch;
    p.dst = pixman_image_create_bits(PIXMAN_r5g6b5, w, h, reinterpret_cast<uint32_t*>(b.dst.pixels.data()),
                                     pitch);
    auto src565 = [&](int sw, int sh) {
        return pixman_image_create_bits(PIXMAN_r5g6b5, sw, sh,
                                        reinterpret_cast<uint32_t*>(b.src.pixels.data()), pitch);
    };
    switch (op) {
        case AlphaGreen:
        case AlphaRed:
        case AlphaBlue: {
            const int stride = (w + 3) & ~3;
            p.a8.resize(size_t(stride) * h);
            for (size_t i = 0; i < p.a8.size(); ++i) p.a8[i] = uint8_t(b.mask.pixels[i]);
            p.src = src565(w, h);
            p.mask =
                pixman_image_create_bits(PIXMAN_a8, w, h, reinterpret_cast<uint32_t*>(p.a8.data()), stride);
            break;
        }
        case Translucent:
        case TranslucentKeyed:
        case TranslucentX2: {
            const pixman_color_t weight{0, 0, 0, 0x9999};
            p.src = op == TranslucentX2 ? src565(w / 2, h / 2) : src565(w, h);
            p.mask = pixman_image_create_solid_fill(&weight);
            if (op == TranslucentX2) NearestDouble(p.src);
            break;
        }
        case AlphaGreenX2: {
            p.argb.resize(size_t(w / 2) * (h / 2));
            std::mt19937 rng(5);
            for (auto& v : p.argb) v = uint32_t(rng());
            p.src = pixman_image_create_bits(PIXMAN_a8r8g8b8, w / 2, h / 2, p.argb.data(), (w / 2) * 4);
            NearestDouble(p.src);
            break;
        }
        case Software:
        case Shadowed:
        case SoftwareX2:
            p.op = PIXMAN_OP_SRC;
            p.src = op == SoftwareX2 ? src565(w / 2, h / 2) : src565(w, h);
            if (op == SoftwareX2) NearestDouble(p.src);
            break;
    }
}

void BM_Ratio(benchmark::State& state)
{
    const auto op = Op(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    Blits ours(w, h), theirs(w, h);
    Pixman p;
    MakeYardstick(p, theirs, op, w, h);
    const bool exact = op != Software && op != Shadowed && op != SoftwareX2;
    state.SetLabel(std::string(kOpNames[op]) + (exact ? "" : " (no exact counterpart)"));
    bench::Compare(
        state, double(w) * h, [&] { ours.Run(op); }, p);
}
#endif

void Args(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"op", "w", "h"});
    for (int op = AlphaGreen; op <= SoftwareX2; ++op)
        for (auto [w, h] : Sizes()) b->Args({op, w, h});
}

void DoubledArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"op", "w", "h"});
    for (int op = TranslucentX2; op <= SoftwareX2; ++op)
        for (auto [w, h] : Sizes()) b->Args({op, w, h});
}

}  // namespace

BENCHMARK(BM_SoftBlit)->Apply(Args);
BENCHMARK(BM_DoubledVsUnscaled)->Apply(DoubledArgs);
BENCHMARK(BM_RatioVsCopy)->Apply(Args);
BENCHMARK(BM_WidestVsBaseline)->Apply(OwnLoopArgs);
#ifdef MG_HAVE_PIXMAN
BENCHMARK(BM_Ratio)->Apply(Args);
#endif
