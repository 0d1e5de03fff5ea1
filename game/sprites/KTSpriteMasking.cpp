#include "game/sprites/KTSpriteMasking.h"

#include <algorithm>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#endif

#include "QFLibNG/QFViewport.h"

namespace {

// One axis: the mask's span of length extent starting delta pixels after the frame's start.
void Axis(int32_t delta, uint32_t extent, uint32_t frameExtent, uint32_t& skip, uint32_t& first,
          uint32_t& count)
{
    skip = first = count = 0;
    if (delta <= 0) {
        const uint32_t s = static_cast<uint32_t>(-static_cast<int64_t>(delta));
        if (s > extent) return;
        skip = s;
        count = std::min(extent - s, frameExtent);
    } else {
        const uint32_t d = static_cast<uint32_t>(delta);
        if (d > frameExtent) return;
        first = d;
        count = std::min(extent, frameExtent - d);
    }
}

// The overlap cut to what the viewport holds.
KTSpriteMasking::Overlap InViewport(KTSpriteMasking::Overlap o, const QFViewport& viewport)
{
    if (o.firstColumn >= viewport.width || o.firstRow >= viewport.height) return {};
    o.columns = std::min(o.columns, viewport.width - o.firstColumn);
    o.rows = std::min(o.rows, viewport.height - o.firstRow);
    return o;
}

// The eight covered flags of a mask byte, leftmost pixel first, as the bytes of one word.
struct ByteFlags {
    uint8_t flags[256][8];
    constexpr ByteFlags() : flags()
    {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i) flags[b][i] = static_cast<uint8_t>((b >> (7 - i)) & 1);
    }
};
constexpr ByteFlags kByteFlags;

// Flags from..to (mask columns, from the run's column) of a run whose groups are the bytes at
// group(0), group(1), ...
template <class Group>
void ExpandRun(uint8_t* flags, uint32_t skip, uint32_t column, uint32_t from, uint32_t to, Group&& group)
{
    uint32_t c = from;
    for (; c < to && (c & 7u); ++c) flags[c - skip] = kByteFlags.flags[group((c - column) / 8)][c & 7u];
    for (; c + 8 <= to; c += 8) std::memcpy(flags + (c - skip), kByteFlags.flags[group((c - column) / 8)], 8);
    for (; c < to; ++c) flags[c - skip] = kByteFlags.flags[group((c - column) / 8)][c & 7u];
}

}  // namespace

size_t KTSpriteMaskingFirstRow(const CKTMask& mask, const KTSpriteMasking::Overlap& overlap)
{
    size_t offset = 0;
    const size_t size = mask.byteMap.size();
    for (uint32_t row = 0; row < overlap.skipRows && offset < size; ++row)
        offset += size_t{mask.byteMap[offset]} + 1;
    return offset;
}

size_t KTSpriteMaskingCoveredRow(const CKTMask& mask, size_t offset, const KTSpriteMasking::Overlap& overlap,
                                 uint8_t* flags)
{
    std::memset(flags, 0, overlap.columns);
    const std::vector<uint8_t>& map = mask.byteMap;
    const size_t size = map.size();
    if (offset >= size) return size;
    const auto byteAt = [&](size_t i) -> uint8_t { return i < size ? map[i] : 0; };
    const size_t rowEnd = offset + 1 + map[offset];
    const auto maskWidth = static_cast<uint32_t>(mask.bounds.max.x - mask.bounds.min.x);
    const uint32_t skip = overlap.skipColumns;
    const uint32_t end = std::min(skip + overlap.columns, maskWidth);
    size_t p = offset + 1;
    uint32_t column = 0;  // mask column of the run's first pixel
    while (p < rowEnd && p < size && column < end) {
        const uint8_t header = map[p++];
        const uint32_t groups = header & 0x7Fu, run = 8u * groups;
        const bool solid = (header & 0x80u) != 0;
        const size_t data = p;
        p += solid ? 1 : groups;
        if (column + run > skip) {
            const uint32_t from = std::max(column, skip), to = std::min(column + run, end);
            if (solid) {
                const uint8_t pattern = byteAt(data);
                if (pattern == 0xFF) {
                    std::memset(flags + (from - skip), 1, to - from);
                } else if (pattern != 0) {
                    ExpandRun(flags, skip, column, from, to, [&](uint32_t) { return pattern; });
                }
            } else if (data + groups <= size) {
                const uint8_t* bytes = map.data() + data;
                ExpandRun(flags, skip, column, from, to, [&](uint32_t g) { return bytes[g]; });
            } else {
                ExpandRun(flags, skip, column, from, to, [&](uint32_t g) { return byteAt(data + g); });
            }
        }
        column += run;
    }
    return rowEnd;
}

uint16_t KTSpriteMasking::ColourKey(const QFViewport& viewport)
{
    return viewport.bitDepth == 16 ? 0x07C0 : 0x03E0;
}

KTSpriteMasking::Overlap KTSpriteMasking::Intersect(const CKTMask& mask, const QFGeoPoint2D& origin,
                                                    uint32_t width, uint32_t height)
{
    const float maskWidth = mask.bounds.max.x - mask.bounds.min.x;
    const float maskHeight = mask.bounds.max.y - mask.bounds.min.y;
    Overlap o;
    if (!(maskWidth > 0) || !(maskHeight > 0)) return o;
    const auto w = static_cast<uint32_t>(std::min(maskWidth, 65535.0f));
    const auto h = static_cast<uint32_t>(std::min(maskHeight, 65535.0f));
    const auto clampDelta = [](float d) { return static_cast<int32_t>(std::clamp(d, -1.0e8f, 1.0e8f)); };
    Axis(clampDelta(mask.bounds.min.x - origin.x), w, width, o.skipColumns, o.firstColumn, o.columns);
    Axis(clampDelta(mask.bounds.min.y - origin.y), h, height, o.skipRows, o.firstRow, o.rows);
    if (o.Empty()) return {};
    return o;
}

void KTSpriteMasking::Dither(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin,
                             uint32_t width, uint32_t height)
{
    const CKTMask* one = &mask;
    DitherAll(&one, 1, viewport, origin, width, height);
}

void KTSpriteMasking::Outline(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin,
                              uint32_t width, uint32_t height, uint16_t colour, uint16_t shadow)
{
    const CKTMask* one = &mask;
    OutlineAll(&one, 1, viewport, origin, width, height, colour, shadow);
}

namespace {

// A row of frame pixels as bit words, bit x % 64 of word x / 64 for column x. Mask bytes hold
// their leftmost pixel in bit 7, so their bits are turned round on the way in.
constexpr uint32_t WordBits = 64;

uint64_t ReverseBitsInBytes(uint64_t v)
{
    v = ((v >> 1) & 0x5555555555555555u) | ((v & 0x5555555555555555u) << 1);
    v = ((v >> 2) & 0x3333333333333333u) | ((v & 0x3333333333333333u) << 2);
    return ((v >> 4) & 0x0F0F0F0F0F0F0F0Fu) | ((v & 0x0F0F0F0F0F0F0F0Fu) << 4);
}

uint64_t Load64(const uint8_t* p)
{
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}

// Bits from..to - 1 of a word (from < to <= 64).
uint64_t Span(uint32_t from, uint32_t to)
{
    const uint64_t upTo = to >= WordBits ? ~uint64_t{0} : (uint64_t{1} << to) - 1;
    return upTo & ~((uint64_t{1} << from) - 1);
}

// One mask's walk down the frame: its overlap and the offset of its next row in the byte map.
struct MaskWalk {
    const CKTMask* mask = nullptr;
    KTSpriteMasking::Overlap overlap;
    size_t offset = 0;
    const uint64_t* prepared = nullptr;  // the mask's bit words at the walk's row, when it has them
    // The words of the frame's row the overlap reaches, the columns it holds in the first and the
    // last, and the mask column of frame column 0.
    uint32_t firstWord = 0, lastWord = 0;
    uint64_t firstMask = 0, lastMask = 0;
    int64_t shift = 0;
    bool Covers(uint32_t y) const { return y >= overlap.firstRow && y < overlap.firstRow + overlap.rows; }
};

// Buffers kept between draws.
struct RowBuffers {
    std::vector<uint8_t> bytes;  // one mask row's bytes from the overlap's first byte
    std::vector<uint64_t> covered, keys, toKey, toColour;
};

RowBuffers& Buffers(uint32_t columns)
{
    thread_local RowBuffers b;
    const size_t words = columns / WordBits + 2;
    if (b.covered.size() < words) {
        b.covered.resize(words);
        b.keys.resize(words);
        b.toKey.resize(words);
        b.toColour.resize(words);
    }
    const size_t bytes = columns / 8 + 64;
    if (b.bytes.size() < bytes) b.bytes.resize(bytes);
    return b;
}

// ORs the covered pixels of the mask row at offset into words (frame columns); answers the
// offset of the next row. The row's bytes over the overlap are gathered first, byte for byte as
// the mask holds them (its runs cover whole bytes of mask columns), then read a word at a time.
size_t AddCoveredRow(const CKTMask& mask, size_t offset, const KTSpriteMasking::Overlap& o, uint8_t* bytes,
                     uint64_t* words)
{
    const std::vector<uint8_t>& map = mask.byteMap;
    const size_t size = map.size();
    if (offset >= size) return size;
    const size_t rowEnd = offset + 1 + map[offset];
    const uint32_t skip = o.skipColumns, end = skip + o.columns;  // the overlap lies inside the mask
    const uint32_t base = skip & ~7u;
    const uint32_t byteCount = (end - base + 7) / 8;
    uint32_t written = 0;  // bytes gathered, from the overlap's first
    size_t p = offset + 1;
    uint32_t column = 0;  // mask column of the run's first pixel, a multiple of 8
    while (p < rowEnd && p < size && column < end) {
        const uint8_t header = map[p++];
        const uint32_t groups = header & 0x7Fu, run = 8u * groups;
        const bool solid = (header & 0x80u) != 0;
        const size_t data = p;
        p += solid ? 1 : groups;
        if (column + run > base) {
            const uint32_t from = std::max(column, base);
            const uint32_t n = std::min((column + run - from) / 8, byteCount - written);
            // Whole steps of 16 bytes: what a step writes past the run, the next run or the
            // clearing after the last one writes over.
            uint8_t* out = bytes + written;
            if (solid) {
                const uint64_t pattern = (data < size ? map[data] : 0) * 0x0101010101010101u;
                for (uint32_t i = 0; i < n; i += 16) {
                    std::memcpy(out + i, &pattern, 8);
                    std::memcpy(out + i + 8, &pattern, 8);
                }
            } else {
                const size_t at = data + (from - column) / 8;
                if (at + n + 16 <= size) {
                    for (uint32_t i = 0; i < n; i += 16) std::memcpy(out + i, map.data() + at + i, 16);
                } else {
                    for (uint32_t i = 0; i < n; ++i) out[i] = at + i < size ? map[at + i] : 0;
                }
            }
            written += n;
        }
        column += run;
    }
    // What no run reached is not covered; the word reads below look up to 16 bytes further.
    const uint64_t zero = 0;
    for (uint32_t i = written; i < byteCount + 16; i += 8) std::memcpy(bytes + i, &zero, 8);
    // Frame column x is bit x - firstColumn + (skip & 7) of the gathered bytes.
    const uint32_t first = o.firstColumn, last = first + o.columns;  // frame columns
    const int64_t shift = int64_t{skip & 7u} - first;
    for (uint32_t w = first / WordBits; w * WordBits < last; ++w) {
        const int64_t at = int64_t{w} * WordBits + shift;  // bit of the word's column 0
        uint64_t v;
        if (at >= 0) {
            const uint8_t* b = bytes + at / 8;
            const uint32_t r = static_cast<uint32_t>(at & 7);
            v = ReverseBitsInBytes(Load64(b)) >> r;
            if (r) v |= ReverseBitsInBytes(b[8]) << (WordBits - r);
        } else {
            v = ReverseBitsInBytes(Load64(bytes)) << static_cast<uint32_t>(-at);  // -at < 64
        }
        const uint32_t lo = std::max(first, w * WordBits) - w * WordBits;
        const uint32_t hi = std::min<uint64_t>(last, uint64_t{w + 1} * WordBits) - w * WordBits;
        words[w] |= v & Span(lo, hi);
    }
    return rowEnd;
}

// ORs the covered pixels of the walk's row of its mask's prepared bit words into words (frame
// columns).
inline void AddPreparedRow(const MaskWalk& walk, uint64_t* words)
{
    const uint64_t* source = walk.prepared;
    for (uint32_t w = walk.firstWord; w <= walk.lastWord; ++w) {
        const int64_t at = int64_t{w} * WordBits + walk.shift;
        uint64_t v;
        if (at >= 0) {
            const uint64_t* s = source + at / WordBits;
            const auto r = static_cast<uint32_t>(at % WordBits);
            v = s[0] >> r;
            if (r) v |= s[1] << (WordBits - r);
        } else {
            v = source[0] << static_cast<uint32_t>(-at);  // -at < 64
        }
        if (w == walk.firstWord) v &= walk.firstMask;
        if (w == walk.lastWord) v &= walk.lastMask;
        words[w] |= v;
    }
}

// AddPreparedRow for rows rows in turn, the first at out and each next words further on, with
// the walk's values held in locals; the walk ends at the row after them. With Assign the words
// the walk reaches are set, not ORed into (nothing need be cleared first).
template <bool Assign = false>
void AddPreparedRows(MaskWalk& walk, uint32_t rows, uint64_t* out, size_t words)
{
    const auto put = [](uint64_t* o, uint64_t v) {
        if (Assign)
            *o = v;
        else
            *o |= v;
    };
    const uint64_t* source = walk.prepared;
    const size_t stride = walk.mask->coveredWordsPerRow;
    const uint32_t firstWord = walk.firstWord, lastWord = walk.lastWord;
    const uint64_t firstMask = walk.firstMask, lastMask = walk.lastMask;
    const int64_t shift = walk.shift;
    walk.prepared += stride * rows;
    for (uint32_t w = firstWord; w <= lastWord; ++w) {
        const int64_t at = int64_t{w} * WordBits + shift;
        const uint64_t keep =
            (w == firstWord ? firstMask : ~uint64_t{0}) & (w == lastWord ? lastMask : ~uint64_t{0});
        uint64_t* o = out + w;
        if (at < 0) {
            const auto left = static_cast<uint32_t>(-at);  // < 64
            for (uint32_t r = 0; r < rows; ++r, o += words, source += stride)
                put(o, (source[0] << left) & keep);
            source -= stride * rows;
            continue;
        }
        const uint64_t* s = source + at / WordBits;
        const auto right = static_cast<uint32_t>(at % WordBits);
        if (right == 0) {
            for (uint32_t r = 0; r < rows; ++r, o += words, s += stride) put(o, s[0] & keep);
        } else {
            for (uint32_t r = 0; r < rows; ++r, o += words, s += stride)
                put(o, ((s[0] >> right) | (s[1] << (WordBits - right))) & keep);
        }
    }
}

// The prepared bit words of a mask whose box is width x height, when they are its current ones.
const uint64_t* PreparedBits(const CKTMask& mask)
{
    const float boxWidth = mask.bounds.max.x - mask.bounds.min.x;
    const float boxHeight = mask.bounds.max.y - mask.bounds.min.y;
    if (mask.coveredBits.empty() || !(boxWidth > 0) || !(boxHeight > 0)) return nullptr;
    const auto w = static_cast<uint32_t>(std::min(boxWidth, 65535.0f));
    const auto h = static_cast<uint32_t>(std::min(boxHeight, 65535.0f));
    const bool current = mask.coveredWordsPerRow == w / WordBits + 2 &&
                         mask.coveredBits.size() == size_t{mask.coveredWordsPerRow} * h;
    return current ? mask.coveredBits.data() : nullptr;
}

// The covered pixels of the walk's next row ORed into words; false once its byte map has ended.
__attribute__((always_inline)) inline bool AddNextRow(MaskWalk& w, uint8_t* bytes, uint64_t* words)
{
    if (w.prepared) {
        AddPreparedRow(w, words);
        w.prepared += w.mask->coveredWordsPerRow;
        return true;
    }
    if (w.offset >= w.mask->byteMap.size()) return false;
    w.offset = AddCoveredRow(*w.mask, w.offset, w.overlap, bytes, words);
    return true;
}

// The walks of the masks that meet the frame inside the viewport, each at its first row; the
// rows from top to bottom that any of them covers.
uint32_t StartWalks(const CKTMask* const* masks, size_t count, const QFViewport& viewport,
                    const QFGeoPoint2D& origin, uint32_t width, uint32_t height, std::vector<MaskWalk>& walks,
                    uint32_t& top)
{
    walks.clear();
    uint32_t bottom = 0;
    top = UINT32_MAX;
    for (size_t i = 0; i < count; ++i) {
        MaskWalk walk;
        walk.mask = masks[i];
        walk.overlap = InViewport(KTSpriteMasking::Intersect(*masks[i], origin, width, height), viewport);
        if (walk.overlap.Empty()) continue;
        const uint32_t first = walk.overlap.firstColumn, last = first + walk.overlap.columns;
        walk.firstWord = first / WordBits;
        walk.lastWord = (last - 1) / WordBits;
        walk.firstMask = ~uint64_t{0} << (first % WordBits);
        walk.lastMask = Span(0, last - walk.lastWord * WordBits);
        walk.shift = int64_t{walk.overlap.skipColumns} - first;
        walk.prepared = PreparedBits(*masks[i]);
        if (walk.prepared)
            walk.prepared += size_t{walk.overlap.skipRows} * masks[i]->coveredWordsPerRow;
        else
            walk.offset = KTSpriteMaskingFirstRow(*masks[i], walk.overlap);
        top = std::min(top, walk.overlap.firstRow);
        bottom = std::max(bottom, walk.overlap.firstRow + walk.overlap.rows);
        walks.push_back(walk);
    }
    return walks.empty() ? 0 : bottom;
}

// The columns, and the words holding them, that the walks reach.
uint32_t ColumnsOf(const std::vector<MaskWalk>& walks)
{
    uint32_t columns = 0;
    for (const MaskWalk& w : walks) columns = std::max(columns, w.overlap.firstColumn + w.overlap.columns);
    return columns;
}

// The eight pixels of each byte value as lanes of 0xFFFF where its bit is set.
struct ByteLanes {
    alignas(16) uint16_t lanes[256][8];
    constexpr ByteLanes() : lanes()
    {
        for (int b = 0; b < 256; ++b)
            for (int i = 0; i < 8; ++i) lanes[b][i] = ((b >> i) & 1) ? 0xFFFF : 0;
    }
};
constexpr ByteLanes kByteLanes;

// Pixels x of the row whose bits are set in ones (and in the word within) take the value one, and
// with Two those set in others the value other (the two sets apart); columns < columns only.
template <bool Two>
void WriteBits(uint16_t* row, const uint64_t* ones, uint64_t within, const uint64_t* others, uint32_t columns,
               uint16_t one, uint16_t other)
{
#if defined(__SSE2__)
    const __m128i vOne = _mm_set1_epi16(static_cast<short>(one)),
                  vOther = _mm_set1_epi16(static_cast<short>(other));
#endif
    for (uint32_t w = 0; w * WordBits < columns; ++w) {
        const uint64_t a = ones[w] & within, b = Two ? others[w] : 0;
        if ((a | b) == 0) continue;
        for (uint32_t g = 0; g < WordBits / 8; ++g) {
            const auto ga = static_cast<uint32_t>((a >> (8 * g)) & 0xFF),
                       gb = static_cast<uint32_t>((b >> (8 * g)) & 0xFF);
            if ((ga | gb) == 0) continue;
            const uint32_t x = w * WordBits + 8 * g;
            if (x >= columns) break;
#if defined(__SSE2__)
            if (x + 8 <= columns) {
                auto* at = reinterpret_cast<__m128i*>(row + x);
                const __m128i la = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteLanes.lanes[ga]));
                __m128i v = _mm_loadu_si128(at);
                if (Two) {
                    const __m128i lb = _mm_load_si128(reinterpret_cast<const __m128i*>(kByteLanes.lanes[gb]));
                    v = _mm_or_si128(_mm_andnot_si128(_mm_or_si128(la, lb), v),
                                     _mm_or_si128(_mm_and_si128(la, vOne), _mm_and_si128(lb, vOther)));
                } else {
                    v = _mm_or_si128(_mm_andnot_si128(la, v), _mm_and_si128(la, vOne));
                }
                _mm_storeu_si128(at, v);
                continue;
            }
#endif
            for (uint32_t i = 0; i < 8 && x + i < columns; ++i) {
                if ((ga >> i) & 1u) row[x + i] = one;
                if ((gb >> i) & 1u) row[x + i] = other;
            }
        }
    }
}

// The pixels of the row equal to key or shadow, as bits, columns < columns (the rest clear).
void KeyBits(const uint16_t* row, uint32_t columns, uint16_t key, uint16_t shadow, uint64_t* words)
{
    const uint32_t count = (columns + WordBits - 1) / WordBits;
    std::fill(words, words + count + 1, uint64_t{0});
    uint32_t x = 0;
#if defined(__SSE2__)
    const __m128i vKey = _mm_set1_epi16(static_cast<short>(key)),
                  vShadow = _mm_set1_epi16(static_cast<short>(shadow));
    for (; x + 16 <= columns; x += 16) {
        const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
        const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x + 8));
        const __m128i ka = _mm_or_si128(_mm_cmpeq_epi16(a, vKey), _mm_cmpeq_epi16(a, vShadow));
        const __m128i kb = _mm_or_si128(_mm_cmpeq_epi16(b, vKey), _mm_cmpeq_epi16(b, vShadow));
        const auto bits =
            static_cast<uint64_t>(static_cast<uint32_t>(_mm_movemask_epi8(_mm_packs_epi16(ka, kb))));
        words[x / WordBits] |= bits << (x % WordBits);
    }
#endif
    for (; x < columns; ++x)
        if (row[x] == key || row[x] == shadow) words[x / WordBits] |= uint64_t{1} << (x % WordBits);
}

#if defined(__x86_64__) && defined(__GNUC__)
#define KT_MASK_WIDE_WRITES 1
// The same writes and key bits with AVX-512's masked stores and compares, 32 pixels a step;
// compiled for those instructions alone and run only where the processor has them.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void WriteBitsWide(uint16_t* row, const uint64_t* ones,
                                                                        uint64_t within,
                                                                        const uint64_t* others,
                                                                        uint32_t columns, uint16_t one,
                                                                        uint16_t other)
{
    const __m512i vOne = _mm512_set1_epi16(static_cast<short>(one));
    const __m512i vOther = _mm512_set1_epi16(static_cast<short>(other));
    for (uint32_t x = 0; x < columns; x += 32) {
        const uint32_t n = std::min(32u, columns - x);
        const __mmask32 lanes = n == 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << n) - 1);
        const auto a = static_cast<__mmask32>((ones[x / WordBits] & within) >> (x % WordBits)) & lanes;
        if (a) _mm512_mask_storeu_epi16(row + x, a, vOne);
        if (others) {
            const auto b = static_cast<__mmask32>(others[x / WordBits] >> (x % WordBits)) & lanes;
            if (b) _mm512_mask_storeu_epi16(row + x, b, vOther);
        }
    }
}

bool HasWideWrites()
{
    static const bool has = [] {
        __builtin_cpu_init();
        return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
               __builtin_cpu_supports("avx512vl");
    }();
    return has;
}
#else
bool HasWideWrites() { return false; }
#endif

bool g_wideWrites = true;

bool Wide() { return g_wideWrites && HasWideWrites(); }

}  // namespace

void KTSpriteMasking::DitherAll(const CKTMask* const* masks, size_t count, const QFViewport& viewport,
                                const QFGeoPoint2D& origin, uint32_t width, uint32_t height)
{
    if (!viewport.pixels || count == 0) return;
    const uint32_t phase = static_cast<uint32_t>(static_cast<int64_t>(origin.x + origin.y)) & 1u;
    const uint16_t key = ColourKey(viewport);
    thread_local std::vector<MaskWalk> walks;
    uint32_t top = 0;
    const uint32_t bottom = StartWalks(masks, count, viewport, origin, width, height, walks, top);
    if (walks.empty()) return;
    const uint32_t columns = ColumnsOf(walks);
    RowBuffers& b = Buffers(columns);
    const size_t words = columns / WordBits + 1;
    // The covered bits of all the frame's rows, gathered mask by mask: each mask's rows are read
    // in one run, and a row's bits are written once when all are in.
    thread_local std::vector<uint64_t> frameBits;
    frameBits.assign(size_t{bottom - top} * words, 0);
    for (MaskWalk& w : walks) {
        uint64_t* out = frameBits.data() + size_t{w.overlap.firstRow - top} * words;
        if (w.prepared) {
            AddPreparedRows(w, w.overlap.rows, out, words);
            continue;
        }
        for (uint32_t r = 0; r < w.overlap.rows && AddNextRow(w, b.bytes.data(), out); ++r) out += words;
    }
    const bool wide = Wide();
    for (uint32_t y = top; y < bottom; ++y) {
        const uint64_t* bits = frameBits.data() + size_t{y - top} * words;
        // The odd squares of the checkerboard: columns x with x + y + phase odd.
        const uint64_t squares = ((y + phase) & 1u) ? 0x5555555555555555u : 0xAAAAAAAAAAAAAAAAu;
        uint16_t* row = viewport.Row(static_cast<int32_t>(y));
#if defined(KT_MASK_WIDE_WRITES)
        if (wide) {
            WriteBitsWide(row, bits, squares, nullptr, columns, key, key);
            continue;
        }
#endif
        WriteBits<false>(row, bits, squares, nullptr, columns, key, key);
    }
    (void)wide;
}

namespace {

// A figure one word wide is outlined in passes over all its rows at once: the key bits of every
// row, then each mask in turn over every row, then the writes. A row's steps wait on each other
// (each mask reads the key bits the masks before it left), but rows are independent, so the
// steps of many rows overlap.
struct NarrowMask {
    uint64_t notLast;      // the overlap's last column clear: it has no right neighbour
    const uint64_t* bits;  // covered bits, one word a row from the frame's top, clear where it does not reach
};
struct NarrowRows {
    const QFViewport& viewport;
    uint32_t top, rows;  // rows from top; the row arrays hold them rounded up to a multiple of 8
    uint32_t columns;
    uint16_t key, shadow, colour;
    bool colourIsKey;
};
constexpr uint32_t RowBlock = 8;

// The masks in turn over rows rows (a multiple of the lanes of V, a row a lane): a covered pixel
// takes the colour where it and its right neighbour differ in being the key, otherwise the key;
// the key bits follow. From the key bits of each row to the pixels to key and to colour.
template <class V>
__attribute__((always_inline)) inline void CombineRows(const NarrowRows& f, const NarrowMask* masks,
                                                       size_t count, uint32_t rows, const uint64_t* keys,
                                                       uint64_t* toKey, uint64_t* toColour)
{
    constexpr uint32_t lanes = sizeof(V) / sizeof(uint64_t);
    for (uint32_t r = 0; r < rows; r += lanes) {
        V kw, tk{}, tc{};
        std::memcpy(&kw, keys + r, sizeof kw);
        for (size_t m = 0; m < count; ++m) {
            V c;
            std::memcpy(&c, masks[m].bits + r, sizeof c);
            const V edge = (kw ^ (kw >> 1)) & masks[m].notLast;
            const V coloured = c & edge, keyed = c & ~edge;
            tk = (tk & ~c) | keyed;
            tc = (tc & ~c) | coloured;
            kw = (kw & ~c) | (f.colourIsKey ? c : keyed);
        }
        std::memcpy(toKey + r, &tk, sizeof tk);
        std::memcpy(toColour + r, &tc, sizeof tc);
    }
}
// Rows as lanes: two in SSE2's registers, eight in AVX-512's.
using Lanes2 = uint64_t __attribute__((vector_size(16)));
using Lanes8 = uint64_t __attribute__((vector_size(64)));

void OutlineNarrow(const NarrowRows& f, const NarrowMask* masks, size_t count, uint64_t* keys,
                   uint64_t* toKey, uint64_t* toColour)
{
    uint64_t k[2];
    for (uint32_t r = 0; r < f.rows; ++r) {
        KeyBits(f.viewport.Row(static_cast<int32_t>(f.top + r)), f.columns, f.key, f.shadow, k);
        keys[r] = k[0];
    }
    const uint32_t padded = (f.rows + RowBlock - 1) / RowBlock * RowBlock;
    for (uint32_t r = f.rows; r < padded; ++r) keys[r] = 0;
    CombineRows<Lanes2>(f, masks, count, padded, keys, toKey, toColour);
    for (uint32_t r = 0; r < f.rows; ++r) {
        if ((toKey[r] | toColour[r]) == 0) continue;
        WriteBits<true>(f.viewport.Row(static_cast<int32_t>(f.top + r)), toKey + r, ~uint64_t{0},
                        toColour + r, f.columns, f.key, f.colour);
    }
}

#if defined(KT_MASK_WIDE_WRITES)
// The same with AVX-512: 32 pixels a compare and a masked store, and the masks' steps over eight
// rows at once, a row a 64-bit lane.
__attribute__((target("avx512f,avx512bw,avx512vl"))) void OutlineNarrowWide(const NarrowRows& f,
                                                                            const NarrowMask* masks,
                                                                            size_t count, uint64_t* keys,
                                                                            uint64_t* toKey,
                                                                            uint64_t* toColour)
{
    const __m512i vKey = _mm512_set1_epi16(static_cast<short>(f.key));
    const __m512i vShadow = _mm512_set1_epi16(static_cast<short>(f.shadow));
    const __m512i vColour = _mm512_set1_epi16(static_cast<short>(f.colour));
    const uint32_t n0 = std::min(32u, f.columns), n1 = f.columns - n0;
    const __mmask32 lanes0 = n0 == 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << n0) - 1);
    const __mmask32 lanes1 = n1 == 32 ? ~__mmask32{0} : static_cast<__mmask32>((1u << n1) - 1);
    const uint32_t padded = (f.rows + RowBlock - 1) / RowBlock * RowBlock;
    for (uint32_t r = 0; r < f.rows; ++r) {
        const uint16_t* row = f.viewport.Row(static_cast<int32_t>(f.top + r));
        const __m512i v0 = _mm512_maskz_loadu_epi16(lanes0, row);
        uint64_t kw = _mm512_mask_cmpeq_epi16_mask(lanes0, v0, vKey) |
                      _mm512_mask_cmpeq_epi16_mask(lanes0, v0, vShadow);
        if (n1) {
            const __m512i v1 = _mm512_maskz_loadu_epi16(lanes1, row + 32);
            kw |= uint64_t{_mm512_mask_cmpeq_epi16_mask(lanes1, v1, vKey) |
                           _mm512_mask_cmpeq_epi16_mask(lanes1, v1, vShadow)}
                  << 32;
        }
        keys[r] = kw;
    }
    for (uint32_t r = f.rows; r < padded; ++r) keys[r] = 0;
    CombineRows<Lanes8>(f, masks, count, padded, keys, toKey, toColour);
    for (uint32_t r = 0; r < f.rows; ++r) {
        const uint64_t tk = toKey[r], tc = toColour[r];
        if ((tk | tc) == 0) continue;
        uint16_t* row = f.viewport.Row(static_cast<int32_t>(f.top + r));
        if (const auto a = static_cast<__mmask32>(tk)) _mm512_mask_storeu_epi16(row, a, vKey);
        if (const auto b = static_cast<__mmask32>(tc)) _mm512_mask_storeu_epi16(row, b, vColour);
        if (const auto a = static_cast<__mmask32>(tk >> 32)) _mm512_mask_storeu_epi16(row + 32, a, vKey);
        if (const auto b = static_cast<__mmask32>(tc >> 32)) _mm512_mask_storeu_epi16(row + 32, b, vColour);
    }
}
#endif

// The covered bits of the walk's rows for a figure one word wide: one word a row from the
// frame's top (top) to rows, clear where the mask does not reach; each word written once.
void NarrowBits(MaskWalk& w, uint32_t top, uint32_t rows, uint8_t* bytes, uint64_t* out)
{
    const uint32_t first = w.overlap.firstRow - top;
    std::fill(out, out + first, uint64_t{0});
    uint32_t r = 0;
    if (w.prepared) {
        AddPreparedRows<true>(w, w.overlap.rows, out + first, 1);
        r = w.overlap.rows;
    } else {
        for (; r < w.overlap.rows; ++r) {
            out[first + r] = 0;
            if (!AddNextRow(w, bytes, out + first + r)) break;
        }
    }
    std::fill(out + first + r, out + rows, uint64_t{0});
}

// A figure wider than a word is outlined in the same passes. Its row arrays hold the rows in
// blocks of eight, each word of a block's rows side by side, so that a vector of eight 64-bit
// lanes holds one word of eight rows.

// Where word w of row r lies in a row array of words words a row.
inline size_t LaneAt(uint32_t r, uint32_t w, uint32_t words)
{
    return (size_t{r / RowBlock} * words + w) * RowBlock + r % RowBlock;
}

struct LaneMask {
    const uint64_t* bits;  // covered bits, clear where the mask does not reach
    uint32_t lastWord;     // the word of the overlap's last column, which has no right neighbour
    uint64_t notLast;      // that column clear
};
struct LaneRows {
    const QFViewport& viewport;
    uint32_t top, rows;  // rows from top; the row arrays hold them rounded up to a multiple of 8
    uint32_t words, columns;
    uint16_t key, shadow, colour;
    bool colourIsKey;
};

// Lane vectors in and out of the row arrays, and one mask's step over word i of the lanes' rows;
// next is the word after it (clear past the row's last) as the masks before this one left it.
// Inlined into each caller, so that they take the caller's instruction set.
template <class V>
__attribute__((always_inline)) inline void LoadLanes(V& v, const uint64_t* p)
{
    std::memcpy(&v, p, sizeof v);
}
template <class V>
__attribute__((always_inline)) inline void StoreLanes(uint64_t* p, const V& v)
{
    std::memcpy(p, &v, sizeof v);
}
template <class V>
__attribute__((always_inline)) inline void LaneStep(const LaneMask& m, uint32_t i, size_t at,
                                                    bool colourIsKey, V& kw, const V& next, V& tk, V& tc)
{
    V c;
    LoadLanes(c, m.bits + at);
    const uint64_t notLast = i == m.lastWord ? m.notLast : ~uint64_t{0};
    const V edge = (kw ^ ((kw >> 1) | (next << (WordBits - 1)))) & notLast;
    const V coloured = c & edge, keyed = c & ~edge;
    tk = (tk & ~c) | keyed;
    tc = (tc & ~c) | coloured;
    kw = (kw & ~c) | (colourIsKey ? c : keyed);
}

// The masks in turn over all rows (eight rows a step, or fewer lanes in V), Words words a row
// (0: f.words): a covered pixel takes the colour where it and its right neighbour differ in
// being the key, otherwise the key; the key bits follow. From the key bits of each row (changed
// on the way) to the pixels to key and to colour.
template <class V, uint32_t Words>
__attribute__((always_inline)) inline void CombineLaneRows(const LaneRows& f, const LaneMask* masks,
                                                           size_t count, uint64_t* keys, uint64_t* toKey,
                                                           uint64_t* toColour)
{
    constexpr uint32_t lanes = sizeof(V) / sizeof(uint64_t);
    const uint32_t words = Words ? Words : f.words;
    const uint32_t padded = (f.rows + RowBlock - 1) / RowBlock * RowBlock;
    for (size_t block = 0; block < padded / RowBlock; ++block) {
        const size_t base = block * words * RowBlock;
        for (uint32_t l = 0; l < RowBlock; l += lanes) {
            if constexpr (Words > 0) {
                // The block's words held in registers through all the masks.
                V kw[Words + 1], tk[Words], tc[Words];
                for (uint32_t i = 0; i < Words; ++i) {
                    LoadLanes(kw[i], keys + base + i * RowBlock + l);
                    tk[i] = tc[i] = V{};
                }
                kw[Words] = V{};
                for (size_t m = 0; m < count; ++m)
                    for (uint32_t i = 0; i < Words; ++i)
                        LaneStep<V>(masks[m], i, base + i * RowBlock + l, f.colourIsKey, kw[i], kw[i + 1],
                                    tk[i], tc[i]);
                for (uint32_t i = 0; i < Words; ++i) {
                    StoreLanes<V>(toKey + base + i * RowBlock + l, tk[i]);
                    StoreLanes<V>(toColour + base + i * RowBlock + l, tc[i]);
                }
            } else {
                for (uint32_t i = 0; i < words; ++i) {
                    StoreLanes<V>(toKey + base + i * RowBlock + l, V{});
                    StoreLanes<V>(toColour + base + i * RowBlock + l, V{});
                }
                for (size_t m = 0; m < count; ++m) {
                    V kw;
                    LoadLanes(kw, keys + base + l);
                    for (uint32_t i = 0; i < words; ++i) {
                        const size_t at = base + i * RowBlock + l;
                        V next{}, tk, tc, k = kw;
                        if (i + 1 < words) LoadLanes(next, keys + at + RowBlock);
                        LoadLanes(tk, toKey + at);
                        LoadLanes(tc, toColour + at);
                        LaneStep<V>(masks[m], i, at, f.colourIsKey, k, next, tk, tc);
                        StoreLanes<V>(toKey + at, tk);
                        StoreLanes<V>(toColour + at, tc);
                        StoreLanes<V>(keys + at, k);
                        kw = next;
                    }
                }
            }
        }
    }
}

// The rows past the last in the row arrays' last block are worked like the others and never
// written; their key bits are cleared.
void ClearPaddingKeys(const LaneRows& f, uint64_t* keys)
{
    for (uint32_t r = f.rows; r % RowBlock; ++r)
        for (uint32_t w = 0; w < f.words; ++w) keys[LaneAt(r, w, f.words)] = 0;
}

// Row is scratch of words + 1 words, tk and tc of words.
void OutlineLanes(const LaneRows& f, const LaneMask* masks, size_t count, uint64_t* keys, uint64_t* toKey,
                  uint64_t* toColour, uint64_t* row, uint64_t* tk, uint64_t* tc)
{
    const uint32_t words = f.words;
    for (uint32_t r = 0; r < f.rows; ++r) {
        KeyBits(f.viewport.Row(static_cast<int32_t>(f.top + r)), f.columns, f.key, f.shadow, row);
        for (uint32_t w = 0; w < words; ++w) keys[LaneAt(r, w, words)] = row[w];
    }
    ClearPaddingKeys(f, keys);
    CombineLaneRows<Lanes2, 0>(f, masks, count, keys, toKey, toColour);
    for (uint32_t r = 0; r < f.rows; ++r) {
        uint64_t any = 0;
        for (uint32_t w = 0; w < words; ++w) {
            tk[w] = toKey[LaneAt(r, w, words)];
            tc[w] = toColour[LaneAt(r, w, words)];
            any |= tk[w] | tc[w];
        }
        if (any)
            WriteBits<true>(f.viewport.Row(static_cast<int32_t>(f.top + r)), tk, ~uint64_t{0}, tc, f.columns,
                            f.key, f.colour);
    }
}

#if defined(KT_MASK_WIDE_WRITES)
// The same with AVX-512: 32 pixels a compare and a masked store, and the masks' steps over eight
// rows at once; Words words a row (0: f.words), so that a row's words are worked out once.
template <uint32_t Words>
__attribute__((target("avx512f,avx512bw,avx512vl"))) void OutlineLanesWide(const LaneRows& f,
                                                                           const LaneMask* masks,
                                                                           size_t count, uint64_t* keys,
                                                                           uint64_t* toKey,
                                                                           uint64_t* toColour)
{
    const __m512i vKey = _mm512_set1_epi16(static_cast<short>(f.key));
    const __m512i vShadow = _mm512_set1_epi16(static_cast<short>(f.shadow));
    const __m512i vColour = _mm512_set1_epi16(static_cast<short>(f.colour));
    const uint32_t words = Words ? Words : f.words;
    // The pixels of the row in each half of its last word.
    const uint32_t tail = f.columns - (words - 1) * WordBits;
    const auto lanesOf = [](uint32_t n) {
        return n >= 32 ? ~__mmask32{0} : static_cast<__mmask32>((uint64_t{1} << n) - 1);
    };
    const __mmask32 last0 = lanesOf(tail), last1 = lanesOf(tail > 32 ? tail - 32 : 0);
    for (uint32_t r = 0; r < f.rows; ++r) {
        const uint16_t* row = f.viewport.Row(static_cast<int32_t>(f.top + r));
        for (uint32_t w = 0; w < words; ++w) {
            const uint32_t x = w * WordBits;
            const bool lastWord = w + 1 == words;
            const __mmask32 lanes0 = lastWord ? last0 : ~__mmask32{0},
                            lanes1 = lastWord ? last1 : ~__mmask32{0};
            const __m512i v0 = _mm512_maskz_loadu_epi16(lanes0, row + x);
            uint64_t kw = _mm512_mask_cmpeq_epi16_mask(lanes0, v0, vKey) |
                          _mm512_mask_cmpeq_epi16_mask(lanes0, v0, vShadow);
            if (lanes1) {
                const __m512i v1 = _mm512_maskz_loadu_epi16(lanes1, row + x + 32);
                kw |= uint64_t{_mm512_mask_cmpeq_epi16_mask(lanes1, v1, vKey) |
                               _mm512_mask_cmpeq_epi16_mask(lanes1, v1, vShadow)}
                      << 32;
            }
            keys[LaneAt(r, w, words)] = kw;
        }
    }
    ClearPaddingKeys(f, keys);
    CombineLaneRows<Lanes8, Words>(f, masks, count, keys, toKey, toColour);
    for (uint32_t r = 0; r < f.rows; ++r) {
        uint16_t* row = f.viewport.Row(static_cast<int32_t>(f.top + r));
        for (uint32_t w = 0; w < words; ++w) {
            const uint64_t tk = toKey[LaneAt(r, w, words)], tc = toColour[LaneAt(r, w, words)];
            if ((tk | tc) == 0) continue;
            uint16_t* at = row + w * WordBits;
            if (const auto a = static_cast<__mmask32>(tk)) _mm512_mask_storeu_epi16(at, a, vKey);
            if (const auto b = static_cast<__mmask32>(tc)) _mm512_mask_storeu_epi16(at, b, vColour);
            if (const auto a = static_cast<__mmask32>(tk >> 32)) _mm512_mask_storeu_epi16(at + 32, a, vKey);
            if (const auto b = static_cast<__mmask32>(tc >> 32))
                _mm512_mask_storeu_epi16(at + 32, b, vColour);
        }
    }
}
#endif

// The covered bits of the walk's rows into a row array from the frame's top (top) to rows (a
// multiple of 8), clear where the mask does not reach; row is scratch of words + 1 words.
void LaneBits(MaskWalk& w, uint32_t top, uint32_t rows, uint32_t words, uint8_t* bytes, uint64_t* row,
              uint64_t* out)
{
    const uint32_t first = w.overlap.firstRow - top;
    std::fill(out, out + size_t{rows} * words, uint64_t{0});
    if (w.prepared) {
        // Word by word down the rows, as AddPreparedRows reads them.
        const uint64_t* source = w.prepared;
        const size_t stride = w.mask->coveredWordsPerRow;
        w.prepared += stride * w.overlap.rows;
        for (uint32_t i = w.firstWord; i <= w.lastWord; ++i) {
            const int64_t at = int64_t{i} * WordBits + w.shift;
            const uint64_t keep = (i == w.firstWord ? w.firstMask : ~uint64_t{0}) &
                                  (i == w.lastWord ? w.lastMask : ~uint64_t{0});
            const auto left = static_cast<uint32_t>(at < 0 ? -at : 0);  // < 64
            const auto right = static_cast<uint32_t>(at < 0 ? 0 : at % WordBits);
            const uint64_t* s = source + (at < 0 ? 0 : at / WordBits);
            for (uint32_t r = 0; r < w.overlap.rows; ++r, s += stride) {
                const uint64_t v = at < 0  ? s[0] << left
                                   : right ? (s[0] >> right) | (s[1] << (WordBits - right))
                                           : s[0];
                out[LaneAt(first + r, i, words)] = v & keep;
            }
        }
        return;
    }
    for (uint32_t r = 0; r < w.overlap.rows; ++r) {
        std::fill(row, row + words + 1, uint64_t{0});
        if (!AddNextRow(w, bytes, row)) break;
        for (uint32_t i = w.firstWord; i <= w.lastWord; ++i) out[LaneAt(first + r, i, words)] = row[i];
    }
}

}  // namespace

void KTSpriteMasking::OutlineAll(const CKTMask* const* masks, size_t count, const QFViewport& viewport,
                                 const QFGeoPoint2D& origin, uint32_t width, uint32_t height, uint16_t colour,
                                 uint16_t shadow)
{
    if (!viewport.pixels || count == 0 || (viewport.bitDepth != 15 && viewport.bitDepth != 16)) return;
    const uint16_t key = ColourKey(viewport);
    const bool colourIsKey = colour == key || colour == shadow;
    thread_local std::vector<MaskWalk> walks;
    uint32_t top = 0;
    const uint32_t bottom = StartWalks(masks, count, viewport, origin, width, height, walks, top);
    const uint32_t columns = ColumnsOf(walks);
    RowBuffers& b = Buffers(columns);
    if (walks.empty()) return;
    const uint32_t rows = bottom - top;
    // Every mask's covered bits of its rows first, mask by mask (each mask's rows read in one
    // run); then the row arrays: the key bits, the pixels to key and to colour.
    thread_local std::vector<uint64_t> bits, rowArrays;
    if (columns <= WordBits) {
        const uint32_t padded = (rows + RowBlock - 1) / RowBlock * RowBlock;
        thread_local std::vector<NarrowMask> narrow;
        if (bits.size() < walks.size() * padded) bits.resize(walks.size() * padded);
        if (rowArrays.size() < 3 * size_t{padded}) rowArrays.resize(3 * size_t{padded});
        narrow.clear();
        for (size_t m = 0; m < walks.size(); ++m) {
            MaskWalk& w = walks[m];
            uint64_t* out = bits.data() + m * padded;
            NarrowBits(w, top, padded, b.bytes.data(), out);
            const uint32_t last = w.overlap.firstColumn + w.overlap.columns - 1;
            narrow.push_back({~(uint64_t{1} << last), out});
        }
        const NarrowRows f{viewport, top, rows, columns, key, shadow, colour, colourIsKey};
        uint64_t* keys = rowArrays.data();
#if defined(KT_MASK_WIDE_WRITES)
        if (Wide())
            return OutlineNarrowWide(f, narrow.data(), narrow.size(), keys, keys + padded, keys + 2 * padded);
#endif
        return OutlineNarrow(f, narrow.data(), narrow.size(), keys, keys + padded, keys + 2 * padded);
    }
    const uint32_t words = (columns + WordBits - 1) / WordBits;
    const size_t lanes = size_t{(rows + RowBlock - 1) / RowBlock * RowBlock} * words;
    thread_local std::vector<LaneMask> laneMasks;
    if (bits.size() < walks.size() * lanes) bits.resize(walks.size() * lanes);
    if (rowArrays.size() < 3 * lanes) rowArrays.resize(3 * lanes);
    laneMasks.clear();
    for (size_t m = 0; m < walks.size(); ++m) {
        MaskWalk& w = walks[m];
        uint64_t* out = bits.data() + m * lanes;
        LaneBits(w, top, static_cast<uint32_t>(lanes / words), words, b.bytes.data(), b.covered.data(), out);
        const uint32_t last = w.overlap.firstColumn + w.overlap.columns - 1;
        laneMasks.push_back({out, last / WordBits, ~(uint64_t{1} << (last % WordBits))});
    }
    const LaneRows f{viewport, top, rows, words, columns, key, shadow, colour, colourIsKey};
    uint64_t* keys = rowArrays.data();
#if defined(KT_MASK_WIDE_WRITES)
    if (Wide()) {
        const auto outline = words == 2 ? OutlineLanesWide<2> : OutlineLanesWide<0>;
        return outline(f, laneMasks.data(), laneMasks.size(), keys, keys + lanes, keys + 2 * lanes);
    }
#endif
    OutlineLanes(f, laneMasks.data(), laneMasks.size(), keys, keys + lanes, keys + 2 * lanes, b.keys.data(),
                 b.toKey.data(), b.toColour.data());
}

bool KTSpriteMaskingWideWrites(bool enable)
{
    const bool was = g_wideWrites;
    g_wideWrites = enable;
    return was;
}
