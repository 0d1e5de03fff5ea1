// The span routines and the software blits' own loops sixteen pixels at a time in AVX2 registers. This file
// alone is built for AVX2, and everything in it has internal linkage, so no code of it runs unless the
// processor has AVX2 (QFSpanBlit.cpp asks before it picks these).
#include "QFLibNG/QFSoftBlitRoutines.h"
#include "QFLibNG/QFSpanBlit.h"
#include "QFLibNG/QFSpanReference.h"

const QFSpanRoutines* QFSpanRoutinesAvx2();

#if defined(__AVX2__)
#include <immintrin.h>

namespace {
namespace lanes16 {

typedef uint16_t V16 __attribute__((vector_size(32)));
using V = V16;

constexpr int kLanes = 16;

inline V Load(const uint16_t* p)
{
    V v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint16_t* p, V v) { __builtin_memcpy(p, &v, sizeof v); }
inline V Splat(uint32_t x) { return V{} + static_cast<uint16_t>(x); }
inline V Equal(V a, V b) { return reinterpret_cast<V>(a == b); }
inline V Select(V mask, V yes, V no) { return (yes & mask) | (no & ~mask); }
// The pixel pairs as 32-bit lanes: the wanted half of each, an unsigned pack (within each
// 128-bit half) and the quarters put back in order.
inline V PackHalves(__m256i x, __m256i y)
{
    return reinterpret_cast<V>(_mm256_permute4x64_epi64(_mm256_packus_epi32(x, y), 0xD8));
}
inline V EvenLanes(V a, V b)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    return PackHalves(_mm256_and_si256(reinterpret_cast<__m256i>(a), low),
                      _mm256_and_si256(reinterpret_cast<__m256i>(b), low));
}
// Even lanes of a, odd lanes of b.
inline V LastEvenLanes(V a, V b)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    return PackHalves(_mm256_and_si256(reinterpret_cast<__m256i>(a), low),
                      _mm256_srli_epi32(reinterpret_cast<__m256i>(b), 16));
}
template <int Shift>
inline V EvenLanesSaturated(V a, V b)
{
    const __m256i low = _mm256_set1_epi32(0xFFFF);
    __m256i x = _mm256_and_si256(reinterpret_cast<__m256i>(a), low);
    __m256i y = _mm256_and_si256(reinterpret_cast<__m256i>(b), low);
    if (Shift) {
        x = _mm256_add_epi32(x, x);
        y = _mm256_add_epi32(y, y);
    }
    return reinterpret_cast<V>(_mm256_permute4x64_epi64(_mm256_packs_epi32(x, y), 0xD8));
}
inline V MinSmall(V a, V b)
{
    return reinterpret_cast<V>(_mm256_min_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
inline V MulHigh(V a, V b)
{
    return reinterpret_cast<V>(
        _mm256_mulhi_epi16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
inline V MulHighU(V a, V b)
{
    return reinterpret_cast<V>(
        _mm256_mulhi_epu16(reinterpret_cast<__m256i>(a), reinterpret_cast<__m256i>(b)));
}
inline V DoubleLow(V a)
{
    return __builtin_shufflevector(a, a, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7);
}
inline V DoubleHigh(V a)
{
    return __builtin_shufflevector(a, a, 8, 8, 9, 9, 10, 10, 11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
}
#include "QFLibNG/QFPixelLanesLoops.h"

}  // namespace lanes16

using namespace lanes16;
#include "QFLibNG/QFSpanBlitKernels.h"

const QFSpanRoutines kAvx2 = QF_SPAN_ROUTINE_SET("avx2");

// The software blits' own loops in the same lanes.
namespace softblit {
#include "QFLibNG/QFSoftBlitKernels.h"
const QFSoftBlitRoutines kSoftAvx2 = QF_SOFT_BLIT_ROUTINE_SET("avx2");
}  // namespace softblit

}  // namespace

const QFSpanRoutines* QFSpanRoutinesAvx2() { return &kAvx2; }
const QFSoftBlitRoutines* QFSoftBlitRoutinesAvx2() { return &softblit::kSoftAvx2; }
#else
const QFSpanRoutines* QFSpanRoutinesAvx2() { return nullptr; }
const QFSoftBlitRoutines* QFSoftBlitRoutinesAvx2() { return nullptr; }
#endif
