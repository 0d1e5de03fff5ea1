// The packed stream writers thirty-two pixels at a time in AVX-512 registers (a row of up to 64
// columns in two masked reads and two stores, a wider row's end one masked step), and the code
// writers eight codes a store. This file alone is built for AVX-512 (F, BW, VL), and everything in
// it has internal linkage, so no code of it runs unless the processor has them (QFPackedStream.cpp
// asks before it picks these).
#include <cstring>
#include <type_traits>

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

// A constant of a rule, kept in its register for the whole walk: left visible, the compiler
// builds it again from a general register in every row.
__m512i Held(uint16_t v)
{
    __m512i r = Splat(v);
    __asm__("" : "+v"(r));
    return r;
}

// The first n of 32 lanes, n from 0 to 32.
__mmask32 FirstLanes(size_t n) { return static_cast<__mmask32>((uint64_t{1} << n) - 1); }

// Each rule keeps its values splatted, and besides its lane form has a row form: the lanes in k
// read from p under the rule, the others the fill f.
struct Copy {
    __m512i operator()(__m512i v) const { return v; }
    __m512i Row(__mmask32 k, const void* p, __m512i f) const { return _mm512_mask_loadu_epi16(f, k, p); }
};

struct NoShadow {
    __m512i x;
    explicit NoShadow(uint16_t value) : x(Splat(value)) {}
    __m512i operator()(__m512i v) const
    {
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(v, x), v, _mm512_setzero_si512());
    }
    __m512i Row(__mmask32 k, const void* p, __m512i f) const
    {
        const __m512i v = _mm512_mask_loadu_epi16(f, k, p);
        return _mm512_mask_mov_epi16(v, _mm512_mask_cmpeq_epi16_mask(k, v, x), _mm512_setzero_si512());
    }
};

struct Silhouette {
    __m512i x, fill, c;
    Silhouette(uint16_t xValue, uint16_t fillValue, uint16_t colour)
        : x(Splat(xValue)), fill(Splat(fillValue)), c(Splat(colour))
    {
    }
    __m512i operator()(__m512i v) const
    {
        const __mmask32 keep = _mm512_cmpeq_epi16_mask(v, x) | _mm512_cmpeq_epi16_mask(v, fill);
        return _mm512_mask_blend_epi16(keep, c, v);
    }
    __m512i Row(__mmask32 k, const void* p, __m512i f) const
    {
        const __m512i v = _mm512_mask_loadu_epi16(f, k, p);
        const __mmask32 paint =
            _mm512_mask_cmpneq_epi16_mask(_mm512_mask_cmpneq_epi16_mask(k, v, x), v, fill);
        return _mm512_mask_mov_epi16(v, paint, c);
    }
};

struct Shadow {
    __m512i s, marker = Held(kQFShadowMarker), one = Held(1);
    uint16_t colour;
    explicit Shadow(uint16_t value) : s(Splat(value)), colour(value) {}
    __m512i operator()(__m512i v) const
    {
        // s itself first, then the marker, so that a marker equal to s still becomes s.
        const __m512i raised = _mm512_mask_add_epi16(v, _mm512_cmpeq_epi16_mask(v, s), v, one);
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(v, marker), raised, s);
    }
    __m512i Row(__mmask32 k, const void* p, __m512i f) const
    {
        const __m512i v = _mm512_mask_loadu_epi16(f, k, p);
        const __mmask32 isS = _mm512_mask_cmpeq_epi16_mask(k, v, s),
                        isMarker = _mm512_mask_cmpeq_epi16_mask(k, v, marker);
        return _mm512_mask_mov_epi16(_mm512_mask_add_epi16(v, isS, v, one), isMarker, s);
    }
};

template <class Rule>
struct Then555 {
    Rule rule;
    __m512i leave, top = Held(0xFFE0);
    uint16_t left;
    Then555(const Rule& r, uint16_t leaveValue) : rule(r), leave(Splat(leaveValue)), left(leaveValue) {}
    // Bits 15 to 5 from v >> 1 (its bit 15 is 0), bits 4 to 0 from v.
    __m512i Convert(__m512i v) const
    {
        return _mm512_ternarylogic_epi32(top, _mm512_srli_epi16(v, 1), v, 0xCA);
    }
    __m512i operator()(__m512i v) const
    {
        const __m512i u = rule(v);
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(u, leave), Convert(u), u);
    }
    // The fill is converted already: only the run's lanes are.
    __m512i Row(__mmask32 k, const void* p, __m512i f) const
    {
        const __m512i u = rule.Row(k, p, f);
        return _mm512_mask_mov_epi16(u, _mm512_mask_cmpneq_epi16_mask(k, u, leave), Convert(u));
    }
};

// Then555<Shadow> in fewer steps for rows of up to 64 columns. After the shadow rule only a
// marker (now s) equals s, which the conversion leaves: so a marker becomes s, s itself the
// converted s + 1, and every other pixel its conversion. The lanes outside a row's run are read
// as a value whose conversion is the fill: every fill with bit 15 clear has one (the conversion
// never sets it), and a fill with bit 15 set is drawn through Then555<Shadow>.
struct ShadowThen555 {
    __m512i s, marker = Held(kQFShadowMarker), top = Held(0xFFE0), raised;
    explicit ShadowThen555(uint16_t value)
        : s(Splat(value)),
          raised(Splat(static_cast<uint16_t>(((static_cast<uint16_t>(value + 1) & 0xFFC0) >> 1) |
                                             (static_cast<uint16_t>(value + 1) & 0x1F))))
    {
    }
    static bool Fits(uint16_t fill) { return (fill & 0x8000) == 0; }
    static uint16_t Unconverted(uint16_t fill)
    {
        return static_cast<uint16_t>(((fill & 0x7FE0) << 1) | (fill & 0x1F));
    }
    // top ? v >> 1 : v, bit by bit, in the register of v >> 1 (top is kept).
    __m512i Convert(__m512i v) const
    {
        return _mm512_ternarylogic_epi32(_mm512_srli_epi16(v, 1), v, top, 0xE4);
    }
    // f: the unconverted fill.
    __m512i Row(__mmask32 k, const void* p, __m512i f) const
    {
        const __m512i v = _mm512_mask_loadu_epi16(f, k, p);
        const __m512i c = _mm512_mask_mov_epi16(Convert(v), _mm512_mask_cmpeq_epi16_mask(k, v, s), raised);
        return _mm512_mask_mov_epi16(c, _mm512_mask_cmpeq_epi16_mask(k, v, marker), s);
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

template <class Rule>
bool Unpack(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
            uint16_t fill, const Rule& rule);

#include "QFLibNG/QFPackedStreamDriver.h"

// Rows wider than 64 columns: the fill over the whole row, then the run over it.
template <class Rule>
struct WideRows {
    Rule rule;
    uint16_t width, fill;
    void Fill(uint16_t* t) const { FillRow(t, width, fill); }
    void Run(const uint8_t* s, uint16_t* t, uint32_t first, uint32_t last) const
    {
        FillRow(t, width, fill);
        RunRow(s, t + first, size_t{last - first} + 1, rule);
    }
};

// Rows of up to 64 columns are written whole, each half once: the run is read in its columns
// under a mask (the lanes outside it are never read, so nothing before or after the stream is
// touched) and the fill takes the others. Whole: exactly 64 columns, no store mask.
// rowFill: what a run's row reads outside the run, which the rule turns into the fill.
template <class Rule, bool Whole>
struct NarrowRows {
    Rule rule;
    __m512i fill, rowFill;
    __mmask32 low, high;  // the row's columns in each half
    NarrowRows(const Rule& r, uint16_t width, uint16_t fillValue, uint16_t rowFillValue)
        : rule(r),
          fill(Splat(fillValue)),
          rowFill(Splat(rowFillValue)),
          low(static_cast<__mmask32>(width >= 32 ? ~0u : (1u << width) - 1)),
          high(static_cast<__mmask32>(width >= 64   ? ~0u
                                      : width <= 32 ? 0u
                                                    : (1u << (width - 32)) - 1))
    {
    }
    void Store(uint16_t* t, __m512i a, __m512i b) const
    {
        if (Whole) {
            _mm512_storeu_si512(t, a);
            _mm512_storeu_si512(t + 32, b);
        } else {
            _mm512_mask_storeu_epi16(t, low, a);
            _mm512_mask_storeu_epi16(t + 32, high, b);
        }
    }
    void Fill(uint16_t* t) const { Store(t, fill, fill); }
    void Run(const uint8_t* s, uint16_t* t, uint32_t first, uint32_t last) const
    {
        const uint64_t run = (~uint64_t{0} << first) & (~uint64_t{0} >> (63 - last));
        const uintptr_t column0 = reinterpret_cast<uintptr_t>(s) - 2 * uintptr_t{first};
        Store(t, rule.Row(static_cast<__mmask32>(run), reinterpret_cast<const void*>(column0), rowFill),
              rule.Row(static_cast<__mmask32>(run >> 32), reinterpret_cast<const void*>(column0 + 64),
                       rowFill));
    }
};

template <class Rule>
bool UnpackNarrow(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                  uint16_t height, uint16_t fill, uint16_t rowFill, const Rule& rule)
{
    if (width == 64)
        return Walk(stream, bytes, target, skip, width, height,
                    NarrowRows<Rule, true>(rule, width, fill, rowFill));
    return Walk(stream, bytes, target, skip, width, height,
                NarrowRows<Rule, false>(rule, width, fill, rowFill));
}

template <class Rule>
bool Unpack(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
            uint16_t fill, const Rule& rule)
{
    if (width > 64)
        return Walk(stream, bytes, target, skip, width, height, WideRows<Rule>{rule, width, fill});
    if constexpr (std::is_same_v<Rule, Then555<Shadow>>) {
        if (rule.left == rule.rule.colour && ShadowThen555::Fits(fill))
            return UnpackNarrow(stream, bytes, target, skip, width, height, fill,
                                ShadowThen555::Unconverted(fill), ShadowThen555(rule.left));
    }
    return UnpackNarrow(stream, bytes, target, skip, width, height, fill, fill, rule);
}

// Eight codes a 512-bit store (EightEntries); then four, two and one code at the row's end, their
// entries loaded by pairs into 128-bit halves (the gathers cost more than plain loads on
// processors that split their vectors).
__m128i TwoEntries(const uint16_t* table, uint16_t a, uint16_t b)
{
    const __m128i low = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 4 * size_t{a}));
    return _mm_castpd_si128(
        _mm_loadh_pd(_mm_castsi128_pd(low), reinterpret_cast<const double*>(table + 4 * size_t{b})));
}

__m256i FourEntries(const uint16_t* table, const uint16_t* codes)
{
    const __m128i low = TwoEntries(table, codes[0], codes[1]);
    return _mm256_inserti128_si256(_mm256_zextsi128_si256(low), TwoEntries(table, codes[2], codes[3]), 1);
}

// Eight entries, each broadcast from memory into its own lane under a mask: loads and blends
// only, no shuffles (pairs put together into halves ran slower). Two chains of four, joined at
// the end, keep each chain of blends short.
__m512i EightEntries(const uint16_t* table, const uint16_t* codes)
{
    auto entry = [&](int k) {
        long long v;
        std::memcpy(&v, table + 4 * size_t{codes[k]}, 8);
        return v;
    };
    __m512i low = _mm512_set1_epi64(entry(0)), high = _mm512_set1_epi64(entry(4));
    for (int k = 1; k < 4; ++k) {
        low = _mm512_mask_set1_epi64(low, static_cast<__mmask8>(1u << k), entry(k));
        high = _mm512_mask_set1_epi64(high, static_cast<__mmask8>(16u << k), entry(4 + k));
    }
    return _mm512_mask_blend_epi64(0xF0, low, high);
}

// Without shadows, the entries equal to the shadow are replaced under a mask before each store.
struct CodeCopy {
    template <class V>
    V operator()(V v) const
    {
        return v;
    }
};

struct CodeNoShadow {
    uint16_t shadow, replacement;
    __m512i operator()(__m512i v) const
    {
        return _mm512_mask_blend_epi16(_mm512_cmpeq_epi16_mask(v, Splat(shadow)), v, Splat(replacement));
    }
    __m256i operator()(__m256i v) const
    {
        return _mm256_mask_blend_epi16(_mm256_cmpeq_epi16_mask(v, _mm256_set1_epi16(short(shadow))), v,
                                       _mm256_set1_epi16(short(replacement)));
    }
    __m128i operator()(__m128i v) const
    {
        return _mm_mask_blend_epi16(_mm_cmpeq_epi16_mask(v, _mm_set1_epi16(short(shadow))), v,
                                    _mm_set1_epi16(short(replacement)));
    }
};

template <class Rule>
void WriteCodesWith(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                    const uint16_t* table, const Rule& rule)
{
    const uint32_t perRow = (uint32_t(width) + 3) / 4;
    for (uint16_t y = 0; y < height; ++y) {
        uint16_t* d = target;
        uint32_t i = 0;
        for (; i + 8 <= perRow; i += 8, d += 32) _mm512_storeu_si512(d, rule(EightEntries(table, codes + i)));
        if (i + 4 <= perRow) {
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(d), rule(FourEntries(table, codes + i)));
            i += 4, d += 16;
        }
        if (i + 2 <= perRow) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(d), rule(TwoEntries(table, codes[i], codes[i + 1])));
            i += 2, d += 8;
        }
        if (i < perRow)
            _mm_storel_epi64(
                reinterpret_cast<__m128i*>(d),
                rule(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 4 * size_t{codes[i]}))));
        codes += perRow;
        target = AdvanceRow(target, int64_t{8} * perRow + skip);
    }
}

void WriteCodes(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                const uint16_t* table, bool noShadow, uint16_t shadow, uint16_t replacement)
{
    if (noShadow)
        WriteCodesWith(codes, target, skip, width, height, table, CodeNoShadow{shadow, replacement});
    else
        WriteCodesWith(codes, target, skip, width, height, table, CodeCopy{});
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
