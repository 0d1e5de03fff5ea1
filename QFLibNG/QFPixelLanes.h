#pragma once
// Eight 16-bit pixels in one vector register (SSE2 on x86-64, NEON elsewhere) and the row loops
// that run a pixel operation over them; the span routines and the software blits share them.
// Rows end with the same vector code run on a zero-padded copy of their last pixels, so a row's
// tail gives the bits of its body.
//
// An operation is a type with `static constexpr bool kMask` (whether it reads a third surface)
// and `V operator()(V source, V destination, V mask, V& keep) const`, which gives the computed
// pixels and sets keep to all ones in the lanes whose destination stays.

#include <cstdint>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace qfpixel {

typedef uint16_t V8 __attribute__((vector_size(16)));
using V = V8;

constexpr int kLanes = 8;

inline V8 Load(const uint16_t* p)
{
    V8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint16_t* p, V8 v) { std::memcpy(p, &v, sizeof v); }
inline V8 Splat(uint32_t x) { return V8{} + static_cast<uint16_t>(x); }
inline V8 Equal(V8 a, V8 b) { return reinterpret_cast<V8>(a == b); }
inline V8 Select(V8 mask, V8 yes, V8 no) { return (yes & mask) | (no & ~mask); }
// Lanes 0, 2, .. 14 of a and b together, and lanes 0, 2, 4, 6 of a with 1, 3, 5, 7 of b. SSE2
// has no word shuffle across registers: the pixel pairs are taken as 32-bit lanes, the wanted
// half is sign-extended in place, and a signed pack, exact for those values, joins them.
#if defined(__SSE2__)
inline V8 EvenLanes(V8 a, V8 b)
{
    const __m128i x = _mm_srai_epi32(_mm_slli_epi32(reinterpret_cast<__m128i>(a), 16), 16);
    const __m128i y = _mm_srai_epi32(_mm_slli_epi32(reinterpret_cast<__m128i>(b), 16), 16);
    return reinterpret_cast<V8>(_mm_packs_epi32(x, y));
}
inline V8 LastEvenLanes(V8 a, V8 b)
{
    const __m128i x = _mm_srai_epi32(_mm_slli_epi32(reinterpret_cast<__m128i>(a), 16), 16);
    const __m128i y = _mm_srai_epi32(reinterpret_cast<__m128i>(b), 16);
    return reinterpret_cast<V8>(_mm_packs_epi32(x, y));
}
// The even lanes, each doubled Shift (0 or 1) times, as 32-bit lanes, then no more than 0x7FFF:
// the signed pack's saturation gives the limit for free.
template <int Shift>
inline V8 EvenLanesSaturated(V8 a, V8 b)
{
    const __m128i low = _mm_set1_epi32(0xFFFF);
    __m128i x = _mm_and_si128(reinterpret_cast<__m128i>(a), low);
    __m128i y = _mm_and_si128(reinterpret_cast<__m128i>(b), low);
    if (Shift) {
        x = _mm_add_epi32(x, x);
        y = _mm_add_epi32(y, y);
    }
    return reinterpret_cast<V8>(_mm_packs_epi32(x, y));
}
// The smaller of each pair of lanes, for values below 0x8000.
inline V8 MinSmall(V8 a, V8 b)
{
    return reinterpret_cast<V8>(_mm_min_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
// The high half of each signed 16-bit product: (a x b) / 65536 rounded down.
inline V8 MulHigh(V8 a, V8 b)
{
    return reinterpret_cast<V8>(_mm_mulhi_epi16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
// The high half of each unsigned 16-bit product.
inline V8 MulHighU(V8 a, V8 b)
{
    return reinterpret_cast<V8>(_mm_mulhi_epu16(reinterpret_cast<__m128i>(a), reinterpret_cast<__m128i>(b)));
}
#else
inline V8 MulHighU(V8 a, V8 b)
{
    typedef uint32_t U8 __attribute__((vector_size(32)));
    const U8 p = __builtin_convertvector(a, U8) * __builtin_convertvector(b, U8);
    return __builtin_convertvector(p >> 16, V8);
}
inline V8 MulHigh(V8 a, V8 b)
{
    typedef int16_t S8 __attribute__((vector_size(16)));
    typedef int32_t W8 __attribute__((vector_size(32)));
    const W8 p = __builtin_convertvector(reinterpret_cast<S8>(a), W8) *
                 __builtin_convertvector(reinterpret_cast<S8>(b), W8);
    return reinterpret_cast<V8>(__builtin_convertvector(p >> 16, S8));
}
inline V8 EvenLanes(V8 a, V8 b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14); }
inline V8 LastEvenLanes(V8 a, V8 b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6, 9, 11, 13, 15); }
template <int Shift>
inline V8 EvenLanesSaturated(V8 a, V8 b)
{
    const V8 e = EvenLanes(a, b);
    return Select(reinterpret_cast<V8>(e > (0x7FFF >> Shift)), V8{} + 0x7FFF, e << Shift);
}
inline V8 MinSmall(V8 a, V8 b) { return Select(reinterpret_cast<V8>(a < b), a, b); }
#endif
inline V8 DoubleLow(V8 a) { return __builtin_shufflevector(a, a, 0, 0, 1, 1, 2, 2, 3, 3); }
inline V8 DoubleHigh(V8 a) { return __builtin_shufflevector(a, a, 4, 4, 5, 5, 6, 6, 7, 7); }

#include "QFLibNG/QFPixelLanesLoops.h"

}  // namespace qfpixel
