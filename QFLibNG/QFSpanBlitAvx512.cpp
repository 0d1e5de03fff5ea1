// The span routines and the software blits' own loops thirty-two pixels at a time in AVX-512
// registers (F and BW). This file alone is built for them, and everything in it has internal
// linkage, so no code of it runs unless the processor has both (QFSpanBlit.cpp and
// QFSoftBlit.cpp ask before they pick these).
#include "QFLibNG/QFSoftBlitRoutines.h"
#include "QFLibNG/QFSpanBlit.h"
#include "QFLibNG/QFSpanReference.h"

const QFSpanRoutines* QFSpanRoutinesAvx512();
const QFSoftBlitRoutines* QFSoftBlitRoutinesAvx512();

#if defined(__AVX512F__) && defined(__AVX512BW__)
#include <immintrin.h>

namespace {
namespace lanes32 {

typedef uint16_t V32 __attribute__((vector_size(64)));
using V = V32;

constexpr int kLanes = 32;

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
// The packs work within each 128-bit quarter, giving the quarters' 64-bit halves as
// a0 b0 a1 b1 a2 b2 a3 b3; the permute puts them back in order. (The zero-masked forms of the
// permute and the shift, with every lane kept: GCC 12 warns of the plain forms' undefined
// operand.)
inline V InOrder(__m512i packed)
{
    return reinterpret_cast<V>(
        _mm512_maskz_permutexvar_epi64(0xFF, _mm512_setr_epi64(0, 2, 4, 6, 1, 3, 5, 7), packed));
}
inline V EvenLanes(V a, V b)
{
    const __m512i low = _mm512_set1_epi32(0xFFFF);
    return InOrder(_mm512_packus_epi32(_mm512_and_si512(reinterpret_cast<__m512i>(a), low),
                                       _mm512_and_si512(reinterpret_cast<__m512i>(b), low)));
}
// Even lanes of a, odd lanes of b.
inline V LastEvenLanes(V a, V b)
{
    const __m512i low = _mm512_set1_epi32(0xFFFF);
    return InOrder(_mm512_packus_epi32(_mm512_and_si512(reinterpret_cast<__m512i>(a), low),
                                       _mm512_maskz_srli_epi32(0xFFFF, reinterpret_cast<__m512i>(b), 16)));
}
template <int Shift>
inline V EvenLanesSaturated(V a, V b)
{
    const __m512i low = _mm512_set1_epi32(0xFFFF);
    __m512i x = _mm512_and_si512(reinterpret_cast<__m512i>(a), low);
    __m512i y = _mm512_and_si512(reinterpret_cast<__m512i>(b), low);
    if (Shift) {
        x = _mm512_add_epi32(x, x);
        y = _mm512_add_epi32(y, y);
    }
    return InOrder(_mm512_packs_epi32(x, y));
}
inline V MinSmall(V a, V b)
{
    return reinterpret_cast<V>(_mm512_min_epu16(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
inline V MulHigh(V a, V b)
{
    return reinterpret_cast<V>(
        _mm512_mulhi_epi16(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
inline V MulHighU(V a, V b)
{
    return reinterpret_cast<V>(
        _mm512_mulhi_epu16(reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b)));
}
inline V DoubleLow(V a)
{
    return __builtin_shufflevector(a, a, 0, 0, 1, 1, 2, 2, 3, 3, 4, 4, 5, 5, 6, 6, 7, 7, 8, 8, 9, 9, 10, 10,
                                   11, 11, 12, 12, 13, 13, 14, 14, 15, 15);
}
inline V DoubleHigh(V a)
{
    return __builtin_shufflevector(a, a, 16, 16, 17, 17, 18, 18, 19, 19, 20, 20, 21, 21, 22, 22, 23, 23, 24,
                                   24, 25, 25, 26, 26, 27, 27, 28, 28, 29, 29, 30, 30, 31, 31);
}
#include "QFLibNG/QFPixelLanesLoops.h"

// The kept lanes as a mask register: a compare and a blend in place of the bitwise select,
// which takes a compare, a move from the mask register and a three-way logic operation.
#define QF_SPAN_STORE_KEYED
inline void StoreKeyed(uint16_t* p, V s, V d, V r, V key)
{
    const __mmask32 keep =
        _mm512_cmpeq_epi16_mask(reinterpret_cast<__m512i>(s), reinterpret_cast<__m512i>(key));
    Store(p, reinterpret_cast<V>(
                 _mm512_mask_blend_epi16(keep, reinterpret_cast<__m512i>(r), reinterpret_cast<__m512i>(d))));
}

// The last n (below 32) pixels of a row through masked loads and stores: nothing past them is
// read or written (the other lanes load as 0), and the stores skip the lanes whose source is
// the key when Keyed. This takes no copy through the stack and no branch per pixel, which at a
// row's end cost as much as a dozen full vectors.
#define QF_SPAN_MASKED_TAIL
inline __mmask32 FirstLanes(int n) { return (__mmask32{1} << n) - 1; }
inline V LoadFirst(const uint16_t* p, int n)
{
    return reinterpret_cast<V>(_mm512_maskz_loadu_epi16(FirstLanes(n), p));
}
template <bool Keyed>
inline void StoreFirst(uint16_t* p, V s, V r, V key, int n)
{
    __mmask32 lanes = FirstLanes(n);
    if (Keyed)
        lanes &= _mm512_cmpneq_epi16_mask(reinterpret_cast<__m512i>(s), reinterpret_cast<__m512i>(key));
    _mm512_mask_storeu_epi16(p, lanes, reinterpret_cast<__m512i>(r));
}

}  // namespace lanes32

using namespace lanes32;
#include "QFLibNG/QFSpanBlitKernels.h"

const QFSpanRoutines kAvx512 = QF_SPAN_ROUTINE_SET("avx512");

namespace softblit {
#include "QFLibNG/QFSoftBlitKernels.h"
const QFSoftBlitRoutines kSoftAvx512 = QF_SOFT_BLIT_ROUTINE_SET("avx512");
}  // namespace softblit

}  // namespace

const QFSpanRoutines* QFSpanRoutinesAvx512() { return &kAvx512; }
const QFSoftBlitRoutines* QFSoftBlitRoutinesAvx512() { return &softblit::kSoftAvx512; }
#else
const QFSpanRoutines* QFSpanRoutinesAvx512() { return nullptr; }
const QFSoftBlitRoutines* QFSoftBlitRoutinesAvx512() { return nullptr; }
#endif
