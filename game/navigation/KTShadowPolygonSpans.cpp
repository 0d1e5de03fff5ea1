// The span writers: one vertical span of the target surface blended from the map picture toward
// the fill colour, row by row, wherever the layer buffer shows no mask of the target's layer or
// above. The map pixel is weighted with shifts (0x1000000 is the fill colour alone), green
// keeps five significant bits in both pixel formats.
#include <algorithm>

#include "game/navigation/KTShadowPolygon.h"

namespace {

// Darkens or tints one column of the target picture by mixing the map's pixel with a fill colour,
// under a weight that changes linearly from row to row. The named span writers only pick a fixed
// combination of pixel format, dithering and scale, and all go through one template; the writer
// for span ends has its own path but the same blend and ramp. The surfaces, window, origins, layer
// buffer and fill colour are members that must be set before a call. The layer buffer is only read
// here, and since the source is always the map, writing a pixel twice replaces the result instead
// of deepening it.
constexpr int64_t Opaque = 0x1000000;

// Each channel is summed in the top bits of a 16-bit value, then masked and moved into place. The
// fill components must not exceed 255, or the product with a full weight overflows 32 bits. With
// red 255, weight 0x800000 and a black map pixel, the sum is 0x7F80, the mask leaves 0x7800, and
// the red field is 15.
uint16_t Blend565(uint16_t s, uint32_t a, uint32_t red, uint32_t green, uint32_t blue)
{
    const uint32_t inv = static_cast<uint32_t>(Opaque) - a;
    const uint32_t r5 = s >> 11, g6 = (s >> 5) & 63, b5 = s & 31;
    const uint32_t r = (((red * a) >> 16) + ((r5 * inv) >> 13)) & 0xF800;
    // Six-bit green needs a shift of 14, not 13, to reach the same scale as the fill. The mask
    // drops its lowest bit even at weight 0, so a map green of 33 comes out as 32.
    const uint32_t g = ((((green * a) >> 16) + ((g6 * inv) >> 14)) & 0xF800) >> 5;
    const uint32_t b = ((((blue * a) >> 16) + ((b5 * inv) >> 13)) & 0xF800) >> 11;
    return static_cast<uint16_t>(r | g | b);
}

// Green has five bits here, so all three channels share the shift of 13; bit 15 of the result
// stays clear.
uint16_t Blend555(uint16_t s, uint32_t a, uint32_t red, uint32_t green, uint32_t blue)
{
    const uint32_t inv = static_cast<uint32_t>(Opaque) - a;
    const uint32_t r5 = (s >> 10) & 31, g5 = (s >> 5) & 31, b5 = s & 31;
    const uint32_t r = ((((red * a) >> 16) + ((r5 * inv) >> 13)) & 0xF800) >> 1;
    const uint32_t g = ((((green * a) >> 16) + ((g5 * inv) >> 13)) & 0xF800) >> 6;
    const uint32_t b = ((((blue * a) >> 16) + ((b5 * inv) >> 13)) & 0xF800) >> 11;
    return static_cast<uint16_t>(r | g | b);
}

// The linear ramp can run past either end of the weight range; without the clamp the inverse
// weight in the blends would wrap around.
uint32_t Clamped(int64_t a) { return static_cast<uint32_t>(std::clamp<int64_t>(a, 0, Opaque)); }

}  // namespace

// Rows: 1 every row, 2 the dithered rows. Block: x and y count 2 x 2 blocks of the target.
// Half: every second row, read and written at half resolution.
template <bool Rgb555, int Rows, bool Block, bool Half>
void KTShadowPolygon::WriteSpanOf(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step)
{
    if (y1 <= y0 || !targetView.pixels || !mapView.pixels || layerBuffer.empty()) return;
    int32_t y = y0;
    // Keeps only pixels whose x + y is even, so neighbouring columns use alternate rows and form a
    // chequerboard.
    if (Rows == 2 && ((y + x) & 1)) {
        ++y;
        if (y >= y1) return;
    }
    const int32_t rowStep = Rows == 2 || Half ? 2 : 1;

    // What the window, the layer buffer and both surfaces hold, in the span's own rows.
    const int32_t mapX = x + originX + (Half ? 1 : 0);
    const int32_t bufferX = Half ? x / 2 : x, halfWidth = (bufferWidth + 1) / 2;
    const int32_t outX = Block ? 2 * x : Half ? x / 2 : x;
    const int32_t outWidth = Block ? 2 : 1;
    if (x < window[0] || x > window[1] || mapX < 0 || mapX >= mapView.width || bufferX < 0 ||
        bufferX >= (Half ? halfWidth : bufferWidth) || outX < 0 || outX + outWidth > targetView.width)
        return;
    // Both limits are inclusive, and y1 itself belongs to the span: 10 to 12 covers three rows
    // when nothing clips it.
    int32_t lo = std::max({window[2], -originY - (Half ? 1 : 0), 0});
    int32_t hi =
        std::min({window[3], y1, static_cast<int32_t>(mapView.height) - 1 - originY - (Half ? 1 : 0)});
    if (Half) {
        hi =
            std::min({hi, 2 * ((bufferHeight + 1) / 2) - 1, 2 * static_cast<int32_t>(targetView.height) - 1});
    } else if (Block) {
        hi = std::min({hi, bufferHeight - 1, static_cast<int32_t>(targetView.height) / 2 - 1});
    } else {
        hi = std::min({hi, bufferHeight - 1, static_cast<int32_t>(targetView.height) - 1});
    }
    // Skips whole row steps so that the dither parity survives clipping: from y 4 with lo 9 and a
    // step of 2, y becomes 10, not 9.
    if (y < lo) y += (lo - y + rowStep - 1) / rowStep * rowStep;
    if (y > hi) return;

    // Measured from the unclipped y0, so clipping or the dither offset does not shift the ramp.
    // The 64-bit product keeps long or steep spans from overflowing.
    int64_t opacity = a + static_cast<int64_t>(y - y0) * step;
    const int64_t opacityStep = static_cast<int64_t>(step) * rowStep;
    const auto stamp = static_cast<int8_t>(layer);
    for (; y <= hi; y += rowStep, opacity += opacityStep) {
        const size_t bufferIndex = Half
                                       ? static_cast<size_t>(y / 2) * static_cast<size_t>(halfWidth) + bufferX
                                       : static_cast<size_t>(y) * static_cast<size_t>(bufferWidth) + bufferX;
        // The comparison is signed: a buffer byte of 0xFF counts as -1 and lies below layer 0.
        if (static_cast<int8_t>(layerBuffer[bufferIndex]) >= stamp) continue;
        const uint16_t source = mapView.Row(y + originY + (Half ? 1 : 0))[mapX];
        const uint32_t weight = Clamped(opacity);
        const uint16_t value = Rgb555 ? Blend555(source, weight, fillRed, fillGreen, fillBlue)
                                      : Blend565(source, weight, fillRed, fillGreen, fillBlue);
        if (Block) {
            // Window, map and layer buffer are addressed by block, the target by pixel: block (5,
            // 7) fills columns 10 and 11 of rows 14 and 15.
            targetView.Row(2 * y)[outX] = value;
            targetView.Row(2 * y)[outX + 1] = value;
            targetView.Row(2 * y + 1)[outX] = value;
            targetView.Row(2 * y + 1)[outX + 1] = value;
        } else {
            targetView.Row(Half ? y / 2 : y)[outX] = value;
        }
    }
}

void KTShadowPolygon::WriteSpan565(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<false, 1, false, false>(l, x, y0, y1, a, s);
}

void KTShadowPolygon::WriteSpan555(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<true, 1, false, false>(l, x, y0, y1, a, s);
}

void KTShadowPolygon::WriteSpanDithered565(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<false, 2, false, false>(l, x, y0, y1, a, s);
}

void KTShadowPolygon::WriteSpanDithered555(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<true, 2, false, false>(l, x, y0, y1, a, s);
}

// The ramp advances once per block row, so both pixel rows of a block share one weight.
void KTShadowPolygon::WriteSpanBlock565(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<false, 1, true, false>(l, x, y0, y1, a, s);
}

void KTShadowPolygon::WriteSpanBlock555(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<true, 1, true, false>(l, x, y0, y1, a, s);
}

void KTShadowPolygon::WriteSpanBlockDithered565(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a,
                                                int32_t s)
{
    WriteSpanOf<false, 2, true, false>(l, x, y0, y1, a, s);
}

void KTShadowPolygon::WriteSpanBlockDithered555(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a,
                                                int32_t s)
{
    WriteSpanOf<true, 2, true, false>(l, x, y0, y1, a, s);
}

// Only rows are stepped by two here; x is merely halved, so columns 6 and 7 both land on target
// column 3.
void KTShadowPolygon::WriteSpanHalf565(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<false, 1, false, true>(l, x, y0, y1, a, s);
}

void KTShadowPolygon::WriteSpanHalf555(uint8_t l, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t s)
{
    WriteSpanOf<true, 1, false, true>(l, x, y0, y1, a, s);
}

// Writes just the rows y0 and y1, at full resolution, choosing the pixel format at run time. Each
// end is clipped on its own, so one outside the window does not suppress the other.
void KTShadowPolygon::WriteSpanEnds(uint8_t layer, int32_t x, int32_t y0, int32_t y1, int32_t a, int32_t step)
{
    if (y1 <= y0 || !targetView.pixels || !mapView.pixels || layerBuffer.empty()) return;
    const int32_t mapX = x + originX;
    if (x < window[0] || x > window[1] || x < 0 || x >= bufferWidth || x >= targetView.width || mapX < 0 ||
        mapX >= mapView.width)
        return;
    auto one = [&](int32_t y, int64_t opacity) {
        const int32_t mapY = y + originY;
        if (y < window[2] || y > window[3] || y < 0 || y >= bufferHeight || y >= targetView.height ||
            mapY < 0 || mapY >= mapView.height)
            return;
        if (static_cast<int8_t>(layerBuffer[static_cast<size_t>(y) * static_cast<size_t>(bufferWidth) + x]) >=
            static_cast<int8_t>(layer))
            return;
        const uint16_t source = mapView.Row(mapY)[mapX];
        const uint32_t weight = Clamped(opacity);
        targetView.Row(y)[x] = spans555 ? Blend555(source, weight, fillRed, fillGreen, fillBlue)
                                        : Blend565(source, weight, fillRed, fillGreen, fillBlue);
    };
    one(y0, a);
    // The same weight the full span reaches at y1.
    one(y1, a + static_cast<int64_t>(y1 - y0) * step);
}
