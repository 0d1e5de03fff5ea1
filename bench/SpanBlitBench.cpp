// The span routines on a full 800x600 frame and on 64x64 sprites beside pixman doing the same
// work, in one run: each ratio benchmark times our routine and its yardstick in turn, call by
// call, and reports ratio = our throughput / the yardstick's (higher is better) next to both
// rates in pixels per second. Counterparts, per destination pixel:
//   AlphaMask, BlendMask   same size: r5g6b5 OVER r5g6b5 through an a8 mask (exact: a weight per pixel)
//   DarkenMask             same size: solid black OVER r5g6b5 through an a8 mask (exact)
//   BlendSelf              no exact counterpart (the weight is the source's own blue); closest:
//                          a8r8g8b8 OVER r5g6b5, whose weight also travels with the source
//   Tint                   same size: a translucent solid colour OVER r5g6b5 (exact when the
//                          tint runs in place, as the polygon filling does)
//   Shade, ShadeKeyed      no exact counterpart (a copy that darkens under a marker); closest:
//                          r5g6b5 SRC r5g6b5, the copy alone
//   x2 and Half            the blends: a8r8g8b8 OVER r5g6b5 scaled by nearest pixel (2 or 0.5);
//                          Shade, ShadeKeyed and Tint: no exact counterpart, the nearest-scaled
//                          r5g6b5 SRC copy
// BM_RatioHalfVsCopy holds the halved routines to the bare nearest-scaled copy as well. Built
// without pixman the ratio benchmarks are left out and only our rates remain.

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "QFLibNG/QFSpanBlit.h"
#include "bench/BenchSupport.h"

#ifdef MG_HAVE_PIXMAN
#include "bench/PixmanYardstick.h"
#endif

namespace {

struct Buffers {
    int w, h, pitch;  // pitch in pixels, padded like a surface
    bench::SurfacePixels<uint16_t> src, dst, mask;
    std::vector<uint32_t> argb;  // the source with an alpha, for the yardsticks
    std::vector<uint8_t> a8;
    Buffers(int width, int height) : w(width), h(height), pitch(width + 32)
    {
        std::mt19937 rng(1);
        const size_t n = size_t(pitch) * (2 * height + 2);
        src.resize(n);
        dst.resize(n);
        mask.resize(n);
        argb.resize(n);
        a8.resize(n);
        for (size_t i = 0; i < n; ++i) {
            src[i] = rng() % 5 == 0 ? 0x07C0 : rng() % 7 == 0 ? 0x001F : uint16_t(rng());
            dst[i] = uint16_t(rng());
            mask[i] = uint16_t(rng());
            argb[i] = uint32_t(rng());
            a8[i] = uint8_t(mask[i]);
        }
    }
    int32_t PitchBytes() const { return pitch * 2; }
};

void SetRate(benchmark::State& state, int w, int h)
{
    state.counters["Mpix/s"] =
        benchmark::Counter(double(w) * h * double(state.iterations()) / 1e6, benchmark::Counter::kIsRate);
}

enum Family { Shade, ShadeKeyed, AlphaMask, DarkenMask, BlendMask, BlendSelf, Tint };
const char* const kFamilyNames[] = {"Shade",     "ShadeKeyed", "AlphaMask", "DarkenMask",
                                    "BlendMask", "BlendSelf",  "Tint"};

// One call of a family's 5-6-5 routine of the scale on a destination of w x h.
void RunSpan(Buffers& b, Family family, int scale, int w, int h)
{
    const bool same = scale == 0;
    const int32_t sa = same ? b.PitchBytes() - 2 * w : b.PitchBytes();
    const uint16_t* s = b.src.data();
    uint16_t* d = b.dst.data();
    const uint16_t* m = b.mask.data();
    switch (family) {
        case Shade:
            QFSpanTables::shade[0][scale](s, d, w, h, sa, sa, 128, 0x001F);
            break;
        case ShadeKeyed:
            QFSpanTables::shadeKeyed[0][scale](s, d, w, h, sa, sa, 128, 0x001F);
            break;
        case AlphaMask:
            QFSpanTables::alphaMask[0][scale](s, d, m, w, h, sa, sa, sa);
            break;
        case DarkenMask:
            QFSpanTables::darkenMask[0][scale](s, d, m, w, h, sa, sa, sa);
            break;
        case BlendMask:
            QFSpanTables::blendMask[0][scale](s, d, m, w, h, sa, sa, sa);
            break;
        case BlendSelf:
            QFSpanTables::blendSelf[0][scale](s, d, w, h, sa, sa);
            break;
        case Tint: {
            // Rows of the destination's width: x2 writes blocks from half as many source pixels.
            const int count = scale == 1 ? w / 2 : scale == 2 ? 2 * w : w;
            const int rows = scale == 1 ? h / 2 : h;
            for (int y = 0; y < rows; ++y)
                QFSpanTables::tint[0][scale](s + size_t(y) * b.pitch * (scale == 2 ? 2 : 1),
                                             d + size_t(y) * b.pitch * (scale == 1 ? 2 : 1), b.PitchBytes(),
                                             count, 0x204060, 128);
            break;
        }
    }
}

// state.range: 0 family, 1 scale (0 same, 1 x2, 2 half), 2 width, 3 height (of the destination).
void BM_Span(benchmark::State& state)
{
    const auto family = Family(state.range(0));
    const int scale = int(state.range(1)), w = int(state.range(2)), h = int(state.range(3));
    Buffers b(2 * w, 2 * h);
    for (auto _ : state) {
        RunSpan(b, family, scale, w, h);
        benchmark::DoNotOptimize(b.dst.data());
        benchmark::ClobberMemory();
    }
    SetRate(state, w, h);
}

void BM_Memcpy(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Buffers b(w, h);
    for (auto _ : state) {
        for (int y = 0; y < h; ++y)
            std::memcpy(&b.dst[size_t(y) * b.pitch], &b.src[size_t(y) * b.pitch], 2 * size_t(w));
        benchmark::ClobberMemory();
    }
    SetRate(state, w, h);
}

// The unscaled routines against the plain copy of the same pixels, row by row: the limit of a
// routine that reads and writes each pixel once.
void BM_RatioVsCopy(benchmark::State& state)
{
    const auto family = Family(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    Buffers ours(2 * w, 2 * h), theirs(2 * w, 2 * h);
    state.SetLabel(std::string(kFamilyNames[family]) + " vs the copy");
    bench::Compare(
        state, double(w) * h, [&] { RunSpan(ours, family, 0, w, h); },
        [&] {
            for (int y = 0; y < h; ++y)
                std::memcpy(&theirs.dst[size_t(y) * theirs.pitch], &theirs.src[size_t(y) * theirs.pitch],
                            2 * size_t(w));
        });
}

#ifdef MG_HAVE_PIXMAN
pixman_image_t* Image(pixman_format_code_t f, int w, int h, void* bits, int strideBytes)
{
    return pixman_image_create_bits(f, w, h, static_cast<uint32_t*>(bits), strideBytes);
}

using Pixman = bench::PixmanImages;

pixman_image_t* Solid(uint16_t a, uint16_t r, uint16_t g, uint16_t b)
{
    const pixman_color_t c{r, g, b, a};
    return pixman_image_create_solid_fill(&c);
}

void Scale(pixman_image_t* image, double factor)
{
    pixman_transform_t t;
    const pixman_fixed_t step = pixman_double_to_fixed(1.0 / factor);
    pixman_transform_init_scale(&t, step, step);
    pixman_image_set_transform(image, &t);
    pixman_image_set_filter(image, PIXMAN_FILTER_NEAREST, nullptr, 0);
}

// The yardstick of a family and scale on a destination of w x h (see the table at the top).
void MakeYardstick(Pixman& p, Buffers& b, Family family, int scale, int w, int h, bool copyOnly = false)
{
    p.w = w;
    p.h = h;
    p.dst = Image(PIXMAN_r5g6b5, w, h, b.dst.data(), b.PitchBytes());
    const bool copy = copyOnly || family == Shade || family == ShadeKeyed || (family == Tint && scale != 0);
    const int sw = scale == 1   ? w / 2
                   : scale == 2 ? 2 * w
                                : w,
              sh = scale == 1   ? h / 2
                   : scale == 2 ? 2 * h
                                : h;
    if (copy) {
        p.op = PIXMAN_OP_SRC;
        p.src = Image(PIXMAN_r5g6b5, sw, sh, b.src.data(), b.PitchBytes());
    } else if (scale != 0 || family == BlendSelf) {
        p.src = Image(PIXMAN_a8r8g8b8, sw, sh, b.argb.data(), b.pitch * 4);
    } else if (family == Tint) {
        p.src = Solid(0x8000, 0x2000, 0x4000, 0x6000);
    } else if (family == DarkenMask) {
        p.src = Solid(0xFFFF, 0, 0, 0);
        p.mask = Image(PIXMAN_a8, w, h, b.a8.data(), b.pitch);
    } else {
        p.src = Image(PIXMAN_r5g6b5, w, h, b.src.data(), b.PitchBytes());
        p.mask = Image(PIXMAN_a8, w, h, b.a8.data(), b.pitch);
    }
    if (scale != 0) Scale(p.src, scale == 1 ? 2.0 : 0.5);
}

void BM_Ratio(benchmark::State& state)
{
    const auto family = Family(state.range(0));
    const int scale = int(state.range(1)), w = int(state.range(2)), h = int(state.range(3));
    Buffers ours(2 * w, 2 * h), theirs(2 * w, 2 * h);
    Pixman p;
    MakeYardstick(p, theirs, family, scale, w, h);
    const bool exact =
        family == AlphaMask || family == BlendMask || family == DarkenMask || (family == Tint && scale == 0);
    state.SetLabel(std::string(kFamilyNames[family]) + (exact ? "" : " (no exact counterpart)"));
    bench::Compare(
        state, double(w) * h, [&] { RunSpan(ours, family, scale, w, h); }, p);
}

// The halved routines against the bare nearest-scaled copy (r5g6b5 SRC r5g6b5 at 0.5), a
// yardstick that does less than any of them: it reads no destination and computes nothing.
void BM_RatioHalfVsCopy(benchmark::State& state)
{
    const auto family = Family(state.range(0));
    const int w = int(state.range(1)), h = int(state.range(2));
    Buffers ours(2 * w, 2 * h), theirs(2 * w, 2 * h);
    Pixman p;
    MakeYardstick(p, theirs, family, 2, w, h, true);
    state.SetLabel(std::string(kFamilyNames[family]) + " Half vs the nearest-scaled copy");
    bench::Compare(
        state, double(w) * h, [&] { RunSpan(ours, family, 2, w, h); }, p);
}
#endif

// The frame and a sprite; the smoke run takes the sprite alone.
std::vector<std::pair<int, int>> Sizes()
{
    if (bench::Smoke()) return {{64, 64}};
    return {{800, 600}, {64, 64}};
}

void FamilySizeArgs(benchmark::internal::Benchmark* b, std::initializer_list<int> families)
{
    b->ArgNames({"family", "w", "h"});
    for (auto [w, h] : Sizes())
        for (int family : families) b->Args({family, w, h});
}

void SpanArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"family", "scale", "w", "h"});
    for (int family = Shade; family <= Tint; ++family)
        for (int scale = 0; scale < 3; ++scale)
            for (auto [w, h] : Sizes()) b->Args({family, scale, w, h});
}

void SizeArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"w", "h"});
    for (auto [w, h] : Sizes()) b->Args({w, h});
}

}  // namespace

BENCHMARK(BM_Span)->Apply(SpanArgs);
BENCHMARK(BM_Memcpy)->Apply(SizeArgs);
BENCHMARK(BM_RatioVsCopy)->Apply([](benchmark::internal::Benchmark* b) {
    FamilySizeArgs(b, {Shade, ShadeKeyed, AlphaMask, DarkenMask, BlendMask, BlendSelf, Tint});
});
#ifdef MG_HAVE_PIXMAN
BENCHMARK(BM_Ratio)->Apply(SpanArgs);
BENCHMARK(BM_RatioHalfVsCopy)->Apply([](benchmark::internal::Benchmark* b) {
    FamilySizeArgs(b, {AlphaMask, DarkenMask, BlendMask, BlendSelf, Tint});
});
#endif
