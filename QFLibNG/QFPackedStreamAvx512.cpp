// The packed stream writers thirty-two pixels at a time in AVX-512 registers, every row's end one
// masked step, and the code writers with AVX-512's masked blends. This file alone is built for
// AVX-512 (F, BW, VL), and everything in it has internal linkage, so no code of it runs unless the processor
// has them (QFPackedStream.cpp asks before it picks these).
#include <cstring>

#include "QFLibNG/QFPackedStream.h"

const QFPackedStreamSet* QFPackedStreamSetAvx512();

#if defined(__AVX512F__) && defined(__AVX512BW__) && defined(__AVX512VL__)
#include <immintrin.h>

namespace {

uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

__m512i Splat(uint16_t v) { return _mm512_set1_epi16(static_cast<short>(v)); }

// The first n of 32 lanes, n from 0 to 32.
__mmask32 FirstLanes(size_t n) { return static_cast<__mmask32>((uint64_t{1} << n) - 1); }

struct Copy {
    __m512i operator()(__m512i v) const { return v; }
};

struct NoShadow {
    uint16_t x;
    __m512i operator()(__m512i v) const
    {
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(v, Splat(x)), v, _mm512_setzero_si512());
    }
};

struct Silhouette {
    uint16_t x, fill, c;
    __m512i operator()(__m512i v) const
    {
        const __mmask32 keep = _mm512_cmpeq_epi16_mask(v, Splat(x)) | _mm512_cmpeq_epi16_mask(v, Splat(fill));
        return _mm512_mask_blend_epi16(keep, Splat(c), v);
    }
};

struct Shadow {
    uint16_t s;
    __m512i operator()(__m512i v) const
    {
        // s itself first, then the marker, so that a marker equal to s still becomes s.
        const __m512i vs = Splat(s);
        const __m512i raised = _mm512_mask_add_epi16(v, _mm512_cmpeq_epi16_mask(v, vs), v, Splat(1));
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(v, Splat(kQFShadowMarker)), raised, vs);
    }
};

template <class Rule>
struct Then555 {
    Rule rule;
    uint16_t leave;
    __m512i operator()(__m512i v) const
    {
        const __m512i u = rule(v);
        const __m512i converted = _mm512_or_si512(_mm512_and_si512(_mm512_srli_epi16(u, 1), Splat(0x7FE0)),
                                                  _mm512_and_si512(u, Splat(0x001F)));
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(u, Splat(leave)), converted, u);
    }
};

void FillRow(uint16_t* t, size_t n, uint16_t fill)
{
    const __m512i f = Splat(fill);
    size_t i = 0;
    for (; i + 32 <= n; i += 32) _mm512_storeu_si512(t + i, f);
    if (i < n) _mm512_mask_storeu_epi16(t + i, FirstLanes(n - i), f);
}

template <class Rule>
void RunRow(const uint8_t* s, uint16_t* t, size_t n, const Rule& rule)
{
    size_t i = 0;
    for (; i + 32 <= n; i += 32) _mm512_storeu_si512(t + i, rule(_mm512_loadu_si512(s + 2 * i)));
    if (i < n) {
        const __mmask32 rest = FirstLanes(n - i);
        _mm512_mask_storeu_epi16(t + i, rest, rule(_mm512_maskz_loadu_epi16(rest, s + 2 * i)));
    }
}

// The fill over the whole row, then the run over it: fewer steps than writing each pixel once
// under masks built for every step.
template <class Rule>
void WriteRow(const uint8_t* s, uint16_t* t, uint16_t width, uint16_t first, size_t count, uint16_t fill,
              const Rule& rule)
{
    FillRow(t, width, fill);
    RunRow(s, t + first, count, rule);
}

#include "QFLibNG/QFPackedStreamDriver.h"

// Four codes a step, their entries loaded one by one (the gathers of this width cost more than
// plain loads on processors that split their vectors) and the shadow replaced under a mask.
void WriteCodesNoShadow(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width,
                        uint16_t height, const uint16_t* table, uint16_t shadow, uint16_t replacement)
{
    const uint32_t perRow = (uint32_t(width) + 3) / 4;
    const __m256i vShadow = _mm256_set1_epi16(short(shadow)),
                  vReplacement = _mm256_set1_epi16(short(replacement));
    const auto entry = [&](uint16_t code) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 4 * size_t{code}));
    };
    const auto rule = [&](__m256i v) {
        return _mm256_mask_blend_epi16(_mm256_cmpeq_epi16_mask(v, vShadow), v, vReplacement);
    };
    for (uint16_t y = 0; y < height; ++y) {
        uint16_t* d = target;
        uint32_t i = 0;
        for (; i + 4 <= perRow; i += 4, d += 16, codes += 4) {
            const __m128i low = _mm_unpacklo_epi64(entry(codes[0]), entry(codes[1]));
            const __m128i high = _mm_unpacklo_epi64(entry(codes[2]), entry(codes[3]));
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d),
                                rule(_mm256_inserti128_si256(_mm256_castsi128_si256(low), high, 1)));
        }
        for (; i < perRow; ++i, d += 4) {
            const __m256i v = rule(_mm256_castsi128_si256(entry(*codes++)));
            _mm_storel_epi64(reinterpret_cast<__m128i*>(d), _mm256_castsi256_si128(v));
        }
        target = AdvanceRow(target, int64_t{8} * perRow + skip);
    }
}

// Plain copies two codes a store: joining four in one register costs more than the store it saves.
void WriteCodesPlain(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                     const uint16_t* table)
{
    const uint32_t perRow = (uint32_t(width) + 3) / 4;
    const auto entry = [&](uint16_t code) {
        return _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 4 * size_t{code}));
    };
    for (uint16_t y = 0; y < height; ++y) {
        uint16_t* d = target;
        uint32_t i = 0;
        for (; i + 2 <= perRow; i += 2, d += 8, codes += 2)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d),
                             _mm_unpacklo_epi64(entry(codes[0]), entry(codes[1])));
        if (i < perRow) _mm_storel_epi64(reinterpret_cast<__m128i*>(d), entry(*codes++));
        target = AdvanceRow(target, int64_t{8} * perRow + skip);
    }
}

void WriteCodes(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                const uint16_t* table, bool noShadow, uint16_t shadow, uint16_t replacement)
{
    if (noShadow)
        WriteCodesNoShadow(codes, target, skip, width, height, table, shadow, replacement);
    else
        WriteCodesPlain(codes, target, skip, width, height, table);
}

const QFPackedStreamSet kAvx512{"avx512", UnpackWith, WriteCodes};

}  // namespace

const QFPackedStreamSet* QFPackedStreamSetAvx512()
{
    __builtin_cpu_init();
    const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                     __builtin_cpu_supports("avx512vl");
    return has ? &kAvx512 : nullptr;
}
#else
const QFPackedStreamSet* QFPackedStreamSetAvx512() { return nullptr; }
#endif
