// The span routines on a full 800x600 frame and on 64x64 sprites, in pixels per second, beside a
// memcpy of the same destination bytes and beside pixman doing the closest operation: r5g6b5 OVER
// r5g6b5 through an a8 mask (the mask blends), and a nearest-neighbour 2x scale (the x2 routines).

#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <vector>

#include "QFLibNG/QFSpanBlit.h"

#ifdef MG_HAVE_PIXMAN
#include <pixman.h>
#endif

namespace {

struct Buffers {
    int w, h, pitch;  // pitch in pixels, padded like a surface
    std::vector<uint16_t> src, dst, mask;
    Buffers(int width, int height) : w(width), h(height), pitch(width + 32)
    {
        std::mt19937 rng(1);
        const size_t n = size_t(pitch) * (2 * height + 2);
        src.resize(n);
        dst.resize(n);
        mask.resize(n);
        for (size_t i = 0; i < n; ++i) {
            src[i] = rng() % 5 == 0 ? 0x07C0 : rng() % 7 == 0 ? 0x001F : uint16_t(rng());
            dst[i] = uint16_t(rng());
            mask[i] = uint16_t(rng());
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

// state.range: 0 family, 1 scale (0 same, 1 x2, 2 half), 2 width, 3 height (of the destination).
void BM_Span(benchmark::State& state)
{
    const auto family = Family(state.range(0));
    const int scale = int(state.range(1)), w = int(state.range(2)), h = int(state.range(3));
    Buffers b(2 * w, 2 * h);
    const bool same = scale == 0;
    const int32_t sa = same ? b.PitchBytes() - 2 * w : b.PitchBytes();
    for (auto _ : state) {
        const uint16_t* s = b.src.data();
        uint16_t* d = b.dst.data();
        const uint16_t* m = b.mask.data();
        switch (family) {
        case Shade: QFSpanTables::shade[0][scale](s, d, w, h, sa, sa, 128, 0x001F); break;
        case ShadeKeyed: QFSpanTables::shadeKeyed[0][scale](s, d, w, h, sa, sa, 128, 0x001F); break;
        case AlphaMask: QFSpanTables::alphaMask[0][scale](s, d, m, w, h, sa, sa, sa); break;
        case DarkenMask: QFSpanTables::darkenMask[0][scale](s, d, m, w, h, sa, sa, sa); break;
        case BlendMask: QFSpanTables::blendMask[0][scale](s, d, m, w, h, sa, sa, sa); break;
        case BlendSelf: QFSpanTables::blendSelf[0][scale](s, d, w, h, sa, sa); break;
        case Tint: {
            const int count = scale == 1 ? w / 2 : scale == 2 ? 2 * w : w;
            const int rows = scale == 1 ? h / 2 : h;
            for (int y = 0; y < rows; ++y)
                QFSpanTables::tint[0][scale](s + size_t(y) * b.pitch * (scale == 2 ? 2 : 1),
                                             d + size_t(y) * b.pitch * (scale == 1 ? 2 : 1), b.PitchBytes(), count,
                                             0x204060, 128);
            break;
        }
        }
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
        for (int y = 0; y < h; ++y) std::memcpy(&b.dst[size_t(y) * b.pitch], &b.src[size_t(y) * b.pitch], 2 * size_t(w));
        benchmark::ClobberMemory();
    }
    SetRate(state, w, h);
}

#ifdef MG_HAVE_PIXMAN
pixman_image_t* Image(pixman_format_code_t f, int w, int h, void* bits, int strideBytes)
{
    return pixman_image_create_bits(f, w, h, static_cast<uint32_t*>(bits), strideBytes);
}

// r5g6b5 OVER r5g6b5 through an a8 mask: the per-pixel weighted blend the mask routines do.
void BM_PixmanOverA8(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    Buffers b(w, h);
    const int a8Stride = (w + 3) & ~3;
    std::vector<uint8_t> alpha(size_t(a8Stride) * h);
    for (size_t i = 0; i < alpha.size(); ++i) alpha[i] = uint8_t(b.mask[i]);
    pixman_image_t* src = Image(PIXMAN_r5g6b5, w, h, b.src.data(), b.PitchBytes());
    pixman_image_t* dst = Image(PIXMAN_r5g6b5, w, h, b.dst.data(), b.PitchBytes());
    pixman_image_t* mask = Image(PIXMAN_a8, w, h, alpha.data(), a8Stride);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_OVER, src, mask, dst, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    pixman_image_unref(mask);
    SetRate(state, w, h);
}

// Nearest-neighbour scaling of r5g6b5 into r5g6b5 to a destination of w x h: doubled (the x2
// routines) or halved (the Half routines), by state.range(2) = 2 or 0.5 x 100.
void BM_PixmanNearest(benchmark::State& state)
{
    const int w = int(state.range(0)), h = int(state.range(1));
    const bool doubled = state.range(2) == 200;
    Buffers b(2 * w, 2 * h);
    const int sw = doubled ? w / 2 : 2 * w, sh = doubled ? h / 2 : 2 * h;
    pixman_image_t* src = Image(PIXMAN_r5g6b5, sw, sh, b.src.data(), b.PitchBytes());
    pixman_image_t* dst = Image(PIXMAN_r5g6b5, w, h, b.dst.data(), b.PitchBytes());
    pixman_transform_t t;
    const pixman_fixed_t step = pixman_double_to_fixed(doubled ? 0.5 : 2.0);
    pixman_transform_init_scale(&t, step, step);
    pixman_image_set_transform(src, &t);
    pixman_image_set_filter(src, PIXMAN_FILTER_NEAREST, nullptr, 0);
    for (auto _ : state) {
        pixman_image_composite32(PIXMAN_OP_SRC, src, nullptr, dst, 0, 0, 0, 0, 0, 0, w, h);
        benchmark::ClobberMemory();
    }
    pixman_image_unref(src);
    pixman_image_unref(dst);
    SetRate(state, w, h);
}
#endif

void SpanArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"family", "scale", "w", "h"});
    for (int family = Shade; family <= Tint; ++family)
        for (int scale = 0; scale < 3; ++scale)
            for (auto [w, h] : {std::pair{800, 600}, std::pair{64, 64}}) b->Args({family, scale, w, h});
}

void SizeArgs(benchmark::internal::Benchmark* b)
{
    b->ArgNames({"w", "h"});
    b->Args({800, 600});
    b->Args({64, 64});
}

}  // namespace

BENCHMARK(BM_Span)->Apply(SpanArgs);
BENCHMARK(BM_Memcpy)->Apply(SizeArgs);
#ifdef MG_HAVE_PIXMAN
BENCHMARK(BM_PixmanOverA8)->Apply(SizeArgs);
BENCHMARK(BM_PixmanNearest)->ArgNames({"w", "h", "scale%"})->Args({800, 600, 200})->Args({64, 64, 200})
    ->Args({800, 600, 50})->Args({64, 64, 50});
#endif
