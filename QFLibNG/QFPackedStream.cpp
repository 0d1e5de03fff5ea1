/*
 * Unpacks 16-bit pixel streams, and frames stored as table codes, into a target whose rows may lie
 * apart. The public functions pack their arguments into a rule and its values and pass them to one
 * set of routines, chosen at the first call and kept for the rest of the process. In the baseline
 * set a stream row is filled first and its run of pixels is then written over the fill through the
 * rule. CheckPackedStream walks the same row layout without writing, to tell whether a stream fits
 * a given frame size.
 */
#include "QFLibNG/QFPackedStream.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Streams come from files and pools of any alignment: values are read through memcpy.
uint16_t Load16(const uint8_t* p)
{
    uint16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// The per-pixel rules, each in a one-pixel form and an eight-lane form that gives the same result
// lane by lane. Runs and rows of eight pixels or more are written in whole vectors, the last one
// overlapping the one before it (each rule depends on its own pixel only, so writing a pixel
// twice writes the same value).
struct Copy {
    uint16_t operator()(uint16_t v) const { return v; }
#if defined(__SSE2__)
    __m128i operator()(__m128i v) const { return v; }
#endif
};

struct NoShadow {
    uint16_t x;
    uint16_t operator()(uint16_t v) const { return v == x ? uint16_t(0) : v; }
#if defined(__SSE2__)
    __m128i operator()(__m128i v) const
    {
        // The comparison yields all ones in lanes equal to x, and andnot clears exactly those
        // lanes to 0.
        return _mm_andnot_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(short(x))), v);
    }
#endif
};

// Pixels equal to x or fill pass through unchanged; every other pixel becomes c, which leaves a
// one-colour shape.
struct Silhouette {
    uint16_t x, fill, c;
    uint16_t operator()(uint16_t v) const { return v == x || v == fill ? v : c; }
#if defined(__SSE2__)
    __m128i operator()(__m128i v) const
    {
        const __m128i keep = _mm_or_si128(_mm_cmpeq_epi16(v, _mm_set1_epi16(short(x))),
                                          _mm_cmpeq_epi16(v, _mm_set1_epi16(short(fill))));
        return _mm_or_si128(_mm_and_si128(keep, v), _mm_andnot_si128(keep, _mm_set1_epi16(short(c))));
    }
#endif
};

struct Shadow {
    uint16_t s;
    uint16_t operator()(uint16_t v) const
    {
        // An ordinary pixel that happens to equal s moves to s + 1, so that only marker pixels end
        // up as s. For s = 0xFFFF the sum wraps to 0, in the vector form too.
        return v == kQFShadowMarker ? s : v == s ? static_cast<uint16_t>(s + 1) : v;
    }
#if defined(__SSE2__)
    __m128i operator()(__m128i v) const
    {
        // s itself first, then the marker, so that a marker equal to s still becomes s.
        const __m128i vs = _mm_set1_epi16(short(s));
        const __m128i isS = _mm_cmpeq_epi16(v, vs);
        const __m128i isMarker = _mm_cmpeq_epi16(v, _mm_set1_epi16(short(kQFShadowMarker)));
        const __m128i raised = _mm_sub_epi16(v, isS);  // v + 1 where v == s
        return _mm_or_si128(_mm_and_si128(isMarker, vs), _mm_andnot_si128(isMarker, raised));
    }
#endif
};

// A rule followed by the 5-6-5 to 5-5-5 conversion of every pixel but those equal to leave.
template <class Rule>
struct Then555 {
    Rule rule;
    uint16_t leave;
    uint16_t operator()(uint16_t v) const
    {
        // leave is compared with the rule's result, not with the stream's pixel, so a value that
        // the rule itself produces can be kept from conversion.
        const uint16_t u = rule(v);
        // Red and green move down one bit and green loses its lowest bit, while blue stays in
        // place: 0xFFFF becomes 0x7FE0 | 0x1F = 0x7FFF.
        return u == leave ? u : static_cast<uint16_t>(((u & 0xFFC0) >> 1) | (u & 0x1F));
    }
#if defined(__SSE2__)
    __m128i operator()(__m128i v) const
    {
        const __m128i u = rule(v);
        const __m128i converted =
            _mm_or_si128(_mm_srli_epi16(_mm_and_si128(u, _mm_set1_epi16(short(0xFFC0))), 1),
                         _mm_and_si128(u, _mm_set1_epi16(0x1F)));
        const __m128i keep = _mm_cmpeq_epi16(u, _mm_set1_epi16(short(leave)));
        return _mm_or_si128(_mm_and_si128(keep, u), _mm_andnot_si128(keep, converted));
    }
#endif
};

void FillRow(uint16_t* t, size_t n, uint16_t fill)
{
#if defined(__SSE2__)
    if (n >= 8) {
        const __m128i f = _mm_set1_epi16(short(fill));
        size_t i = 0;
        for (; i + 8 <= n; i += 8) _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i), f);
        // For n = 13 the loop writes pixels 0 to 7 and this store writes 5 to 12, ending exactly
        // at the row's end. Rows shorter than eight take the plain loop, since a whole vector
        // would write beyond them.
        if (i < n) _mm_storeu_si128(reinterpret_cast<__m128i*>(t + n - 8), f);
        return;
    }
#endif
    for (size_t i = 0; i < n; ++i) t[i] = fill;
}

template <class Rule>
void RunRow(const uint8_t* s, uint16_t* t, size_t n, const Rule& rule)
{
#if defined(__SSE2__)
    if (n >= 8) {
        size_t i = 0;
        for (; i + 8 <= n; i += 8)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + i),
                             rule(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * i))));
        // The overlapped pixels are computed again from the stream, not from the target. Applying
        // a rule to its own output could change it: Shadow would turn a fresh s into s + 1.
        if (i < n)
            _mm_storeu_si128(reinterpret_cast<__m128i*>(t + n - 8),
                             rule(_mm_loadu_si128(reinterpret_cast<const __m128i*>(s + 2 * (n - 8)))));
        return;
    }
#endif
    for (size_t i = 0; i < n; ++i) t[i] = rule(Load16(s + 2 * i));
}

template <class Rule>
bool Unpack(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
            uint16_t fill, const Rule& rule);

#include "QFLibNG/QFPackedStreamDriver.h"

// Each row: the fill over the whole row, then the run over it.
template <class Rule>
struct Rows {
    Rule rule;
    uint16_t width, fill;
    void Fill(uint16_t* t) const { FillRow(t, width, fill); }
    void Run(const uint8_t* s, uint16_t* t, uint32_t first, uint32_t last) const
    {
        // The fill goes in as given, without passing through the rule or its 5-5-5 conversion.
        FillRow(t, width, fill);
        // Both columns are inclusive: first 3 and last 7 make a run of 5 pixels.
        RunRow(s, t + first, size_t{last - first} + 1, rule);
    }
};

template <class Rule>
bool Unpack(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
            uint16_t fill, const Rule& rule)
{
    return Walk(stream, bytes, target, skip, width, height, Rows<Rule>{rule, width, fill});
}

#if defined(__SSE2__)
// Two codes' entries side by side in one vector.
__m128i TwoEntries(const uint16_t* table, const uint16_t* codes)
{
    // A code selects four consecutive table values, so code 3 means table[12] to table[15]. Each
    // load takes just those 8 bytes and reads nothing behind the table's last entry.
    return _mm_unpacklo_epi64(
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 4 * size_t{codes[0]})),
        _mm_loadl_epi64(reinterpret_cast<const __m128i*>(table + 4 * size_t{codes[1]})));
}
#endif

// Each code stands for four neighbouring pixels of one row, and the codes of successive rows
// follow one another without a gap. With noShadow set, table values equal to shadow are written as
// replacement.
void WriteCodes(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                const uint16_t* table, bool noShadow, uint16_t shadow, uint16_t replacement)
{
    // Rounded up to whole codes: a width of 10 takes 3 codes and writes 12 pixels, so the target
    // needs room for the rounded width in every row.
    const uint32_t perRow = (uint32_t(width) + 3) / 4;
#if defined(__SSE2__)
    const __m128i vShadow = _mm_set1_epi16(short(shadow)), vReplacement = _mm_set1_epi16(short(replacement));
#endif
    for (uint16_t y = 0; y < height; ++y) {
        uint16_t* d = target;
        uint32_t i = 0;
#if defined(__SSE2__)
        if (noShadow) {
            for (; i + 2 <= perRow; i += 2, d += 8, codes += 2) {
                const __m128i v = TwoEntries(table, codes);
                const __m128i isShadow = _mm_cmpeq_epi16(v, vShadow);
                _mm_storeu_si128(
                    reinterpret_cast<__m128i*>(d),
                    _mm_or_si128(_mm_and_si128(isShadow, vReplacement), _mm_andnot_si128(isShadow, v)));
            }
        } else {
            for (; i + 2 <= perRow; i += 2, d += 8, codes += 2)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(d), TwoEntries(table, codes));
        }
#endif
        // Takes the odd code left over by the vector loops, or the whole row when SSE2 is not
        // compiled in.
        for (; i < perRow; ++i, d += 4) {
            const uint16_t* entry = table + 4 * size_t{*codes++};
            for (int k = 0; k < 4; ++k) d[k] = noShadow && entry[k] == shadow ? replacement : entry[k];
        }
        // The distance is in bytes: four 16-bit pixels make 8 per code. skip is therefore counted
        // from the end of the rounded row, not from width; for a width of 10 it is added to 24.
        // The 64-bit sum keeps a wide row plus a large skip from overflowing.
        target = AdvanceRow(target, int64_t{8} * perRow + skip);
    }
}

const QFPackedStreamSet kBaseline{"base", UnpackWith, WriteCodes};

}  // namespace

// A null result means the set is not available, and only the baseline is offered.
const QFPackedStreamSet* QFPackedStreamSetAvx512();

// Lists the usable sets, the baseline first. Callers must stay below count, because the second
// entry is null when there is no wide set.
const QFPackedStreamSet* const* QFPackedStreamSets(size_t& count)
{
    static const QFPackedStreamSet* sets[2] = {&kBaseline, nullptr};
    // The initialiser runs once, even with several threads calling, and it fills sets[1] before n
    // exists, so a count of 2 is never seen with an empty second entry.
    static const size_t n = [] {
        if (const QFPackedStreamSet* wide = QFPackedStreamSetAvx512()) {
            sets[1] = wide;
            return size_t{2};
        }
        return size_t{1};
    }();
    count = n;
    return sets;
}

namespace {

const QFPackedStreamSet& Chosen()
{
    static const QFPackedStreamSet* chosen = [] {
        size_t count = 0;
        const QFPackedStreamSet* const* sets = QFPackedStreamSets(count);
        // The last set is the preferred one, so the order in QFPackedStreamSets decides which is
        // used. count is at least 1, which keeps the index valid.
        return sets[count - 1];
    }();
    return *chosen;
}

bool Run(QFStreamRule rule, const QFStreamRuleValues& values, const void* stream, size_t bytes,
         uint16_t* target, int32_t skip, uint16_t width, uint16_t height)
{
    return Chosen().unpack(rule, values, stream, bytes, target, skip, width, height);
}

}  // namespace

bool UnpackStream16(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                    uint16_t height, uint16_t fill)
{
    return Run(QFStreamRule::Copy, {fill}, stream, bytes, target, skip, width, height);
}

bool UnpackStreamNoShadow16(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                            uint16_t height, uint16_t fill, uint16_t x)
{
    return Run(QFStreamRule::NoShadow, {fill, x}, stream, bytes, target, skip, width, height);
}

bool UnpackStreamSilhouette16(const void* stream, size_t bytes, uint16_t* target, int32_t skip,
                              uint16_t width, uint16_t height, uint16_t fill, uint16_t x, uint16_t c)
{
    return Run(QFStreamRule::Silhouette, {fill, x, c}, stream, bytes, target, skip, width, height);
}

bool UnpackStreamShadow16(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                          uint16_t height, uint16_t fill, uint16_t s)
{
    // The values go by position: fill, x, c, then s. Shadow uses neither x nor c, so zeros hold
    // their places.
    return Run(QFStreamRule::Shadow, {fill, 0, 0, s}, stream, bytes, target, skip, width, height);
}

bool UnpackStream16To555(const void* stream, size_t bytes, uint16_t* target, int32_t skip, uint16_t width,
                         uint16_t height, uint16_t fill, uint16_t leave)
{
    // leave travels in the fourth place, the one that carries s for the shadow rules.
    return Run(QFStreamRule::CopyTo555, {fill, 0, 0, leave}, stream, bytes, target, skip, width, height);
}

bool UnpackStreamShadow16To555(const void* stream, size_t bytes, uint16_t* target, int32_t skip,
                               uint16_t width, uint16_t height, uint16_t fill, uint16_t s)
{
    return Run(QFStreamRule::ShadowTo555, {fill, 0, 0, s}, stream, bytes, target, skip, width, height);
}

void WriteFrameCodes(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width, uint16_t height,
                     const uint16_t* table)
{
    // With the flag false the two trailing zeros are not looked at, so table values of 0 are
    // written unchanged.
    Chosen().codes(codes, target, skip, width, height, table, false, 0, 0);
}

void WriteFrameCodesNoShadow(const uint16_t* codes, uint16_t* target, int32_t skip, uint16_t width,
                             uint16_t height, const uint16_t* table, uint16_t shadow, uint16_t replacement)
{
    Chosen().codes(codes, target, skip, width, height, table, true, shadow, replacement);
}

// Follows the row headers from the first row to the last and stops at the first that does not fit.
// reason is written only on failure and otherwise keeps what it held.
bool CheckPackedStream(const void* data, size_t bytes, uint16_t width, uint16_t height, std::string& reason)
{
    const uint8_t* stream = static_cast<const uint8_t*>(data);
    // Positions are counted in 16-bit values; an odd last byte is left out.
    const size_t values = bytes / 2;
    size_t at = 0;
    for (uint32_t y = 0; y < height; ++y) {
        // at never passes values, because each advance is checked first, so this unsigned
        // subtraction cannot wrap.
        if (values - at < 2) {
            reason = "row " + std::to_string(y) + " starts past the end of the data";
            return false;
        }
        const uint16_t first = Load16(stream + 2 * at), last = Load16(stream + 2 * at + 2);
        at += 2;
        // Two 0xFFFF values mark a row without a run, and nothing follows them. This test has to
        // come before the range check, which would refuse 0xFFFF for any width.
        if (first == 0xFFFF && last == 0xFFFF) continue;
        // last is inclusive, so in a frame 10 wide a run from 3 to 9 passes and one from 3 to 10
        // is refused.
        if (first > last || last >= width) {
            reason = "row " + std::to_string(y) + " runs from column " + std::to_string(first) + " to " +
                     std::to_string(last) + " in a frame " + std::to_string(width) + " wide";
            return false;
        }
        const size_t run = size_t(last - first) + 1;
        if (values - at < run) {
            reason = "row " + std::to_string(y) + " runs past the end of the data";
            return false;
        }
        at += run;
    }
    // Data left over behind the last row is accepted, and with a height of 0 any data passes.
    return true;
}
