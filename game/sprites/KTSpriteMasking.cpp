#include "game/sprites/KTSpriteMasking.h"

#include <algorithm>
#include <cstring>
#include <vector>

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

// A row buffer of covered flags, kept between draws.
uint8_t* FlagBuffer(uint32_t columns)
{
    thread_local std::vector<uint8_t> buffer;
    if (buffer.size() < columns) buffer.resize(columns);
    return buffer.data();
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
    if (!viewport.pixels) return;
    const uint32_t phase = static_cast<uint32_t>(static_cast<int64_t>(origin.x + origin.y)) & 1u;
    const uint16_t key = ColourKey(viewport);
    const Overlap o = InViewport(Intersect(mask, origin, width, height), viewport);
    if (o.Empty()) return;
    uint8_t* flags = FlagBuffer(o.columns);
    size_t offset = KTSpriteMaskingFirstRow(mask, o);
    for (uint32_t r = 0; r < o.rows && offset < mask.byteMap.size(); ++r) {
        offset = KTSpriteMaskingCoveredRow(mask, offset, o, flags);
        const uint32_t y = o.firstRow + r;
        uint16_t* row = viewport.Row(static_cast<int32_t>(y)) + o.firstColumn;
        // Only the pixels of the odd squares: every second one from the first of them.
        for (uint32_t c = ((o.firstColumn + y + phase) & 1u) ? 0 : 1; c < o.columns; c += 2) {
            const auto keep = static_cast<uint16_t>(flags[c] - 1u);  // 0xFFFF when not covered
            row[c] = static_cast<uint16_t>((row[c] & keep) | (key & ~keep));
        }
    }
}

void KTSpriteMasking::Outline(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin,
                              uint32_t width, uint32_t height, uint16_t colour, uint16_t shadow)
{
    if (!viewport.pixels || (viewport.bitDepth != 15 && viewport.bitDepth != 16)) return;
    const uint16_t key = ColourKey(viewport);
    const Overlap o = InViewport(Intersect(mask, origin, width, height), viewport);
    if (o.Empty()) return;
    const auto isKey = [&](uint16_t v) { return v == key || v == shadow; };
    uint8_t* flags = FlagBuffer(o.columns);
    size_t offset = KTSpriteMaskingFirstRow(mask, o);
    for (uint32_t r = 0; r < o.rows && offset < mask.byteMap.size(); ++r) {
        offset = KTSpriteMaskingCoveredRow(mask, offset, o, flags);
        uint16_t* row = viewport.Row(static_cast<int32_t>(o.firstRow + r)) + o.firstColumn;
        for (uint32_t c = 0; c + 1 < o.columns; ++c) {
            if (!flags[c]) continue;
            // The pixel to the right is read before it is changed.
            row[c] = isKey(row[c]) == isKey(row[c + 1]) ? key : colour;
        }
        if (flags[o.columns - 1]) row[o.columns - 1] = key;
    }
}
