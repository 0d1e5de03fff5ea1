#include "game/sprites/KTSpriteMasking.h"

#include <algorithm>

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

}  // namespace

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
    ForEachCovered(mask, InViewport(Intersect(mask, origin, width, height), viewport),
                   [&](uint32_t x, uint32_t y) {
                       if ((x + y + phase) & 1u) viewport.Row(static_cast<int32_t>(y))[x] = key;
                   });
}

void KTSpriteMasking::Outline(const CKTMask& mask, const QFViewport& viewport, const QFGeoPoint2D& origin,
                              uint32_t width, uint32_t height, uint16_t colour, uint16_t shadow)
{
    if (!viewport.pixels || (viewport.bitDepth != 15 && viewport.bitDepth != 16)) return;
    const uint16_t key = ColourKey(viewport);
    const Overlap overlap = InViewport(Intersect(mask, origin, width, height), viewport);
    const uint32_t last = overlap.firstColumn + overlap.columns - 1;
    const auto isKey = [&](uint16_t v) { return v == key || v == shadow; };
    ForEachCovered(mask, overlap, [&](uint32_t x, uint32_t y) {
        uint16_t* row = viewport.Row(static_cast<int32_t>(y));
        const uint16_t q = row[x];
        if (x == last) {
            row[x] = key;
            return;
        }
        const uint16_t r = row[x + 1];
        const bool qKey = isKey(q), rKey = isKey(r);
        row[x] = (qKey == rKey) ? key : colour;
    });
}
