/*
 * Draws a thick antialiased line by walking its major axis one column at a time, with steep lines
 * handled as shallow ones. The top and bottom edges are carried from column to column; each step
 * yields the one or two pixels an edge crosses with their coverage, which are blended, and the
 * pixels between the edges are stored plainly. Since the edges carry state, the columns must be
 * stepped in order, even those outside the viewport.
 */
#include "QFLibNG/QFWideLine.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

struct Rgb8 {
    uint32_t r, g, b;
};

Rgb8 Unpack(bool is565, uint16_t c)
{
    // The channels are scaled to eight bits with the low bits zero, so 5-6-5 white 0xFFFF becomes
    // 248, 252, 248, and Pack gives the same pixel back.
    if (is565) return {(c / 256u) & 0xF8u, (c / 8u) & 0xFCu, (c * 8u) & 0xF8u};
    return {(c / 128u) & 0xF8u, (c / 4u) & 0xF8u, (c * 8u) & 0xF8u};
}

uint16_t Pack(bool is565, Rgb8 c)
{
    if (is565) return static_cast<uint16_t>(((c.r & 0xF8u) << 8) | ((c.g & 0xFCu) << 3) | (c.b / 8u));
    return static_cast<uint16_t>(((c.r & 0xF8u) << 7) | ((c.g & 0xF8u) << 2) | (c.b / 8u));
}

// One long edge of the band: its row and the fraction of the row above the edge.
struct Edge {
    int64_t row;
    float f;
};

// The pixels an edge passes in one column: one or two rows, each with its coverage out of 256
// for the top or the bottom edge.
struct Pass {
    int64_t row[2];
    int32_t weight[2];
    int count;
};

int32_t Weight(float w) { return std::clamp(static_cast<int32_t>(w), 0, 256); }

Pass Step(Edge& e, float s, float r, bool top)
{
    Pass p{};
    const float f = e.f, g = f + s;
    // While the edge stays in its row, the covered part is a trapezoid: f 0.25 and g 0.75 give 128
    // of 256 for either edge. A horizontal line always ends here, so its infinite r is not used.
    if ((s >= 0 && g <= 1) || (s < 0 && g >= 0)) {
        p.count = 1;
        p.row[0] = e.row;
        p.weight[0] = Weight(top ? (2 - f - g) * 128 : (f + g) * 128);
        e.f = g;
        return p;
    }
    p.count = 2;
    if (s >= 0) {
        // t is the part of the column before the edge enters the next row; the triangles cut off
        // on either side give the areas. With s 0.5 and f 0.75, t is 0.5, both areas are 16, the
        // top edge weighs 16 and 240, and f becomes 0.25.
        const float t = (1 - f) * r;
        const float upper = 128 * t * (1 - f), lower = 128 * (1 - t) * (g - 1);
        p.row[0] = e.row;
        p.row[1] = e.row + 1;
        p.weight[0] = Weight(top ? upper : 256 - upper);
        p.weight[1] = Weight(top ? 256 - lower : lower);
        e.f = g - 1;
        e.row += 1;
    } else {
        const float t = -f * r;
        e.row -= 1;
        const float upper = 128 * (1 - t) * (-g), lower = 128 * t * f;
        p.row[0] = e.row;
        p.row[1] = e.row + 1;
        p.weight[0] = Weight(top ? upper : 256 - upper);
        p.weight[1] = Weight(top ? 256 - lower : lower);
        e.f = 1 + g;
    }
    return p;
}

// The bound keeps the later casts to 64-bit integers in range.
bool Usable(float v) { return std::isfinite(v) && std::fabs(v) < 1.0e9f; }

}  // namespace

bool QFWideLine::Draw(const QFViewport& viewport, float x0, float y0, float x1, float y1, float thickness,
                      uint16_t colour)
{
    if (x0 == x1 && y0 == y1) return false;
    if (!Usable(x0) || !Usable(y0) || !Usable(x1) || !Usable(y1) || !Usable(thickness)) return false;
    const bool is565 = viewport.bitDepth != 15;
    const Rgb8 line = Unpack(is565, colour);
    float dx = x1 - x0, dy = y1 - y0;
    // Steep lines are shallow ones with x and y exchanged.
    const bool steep = !(std::fabs(dy) < std::fabs(dx));
    float sx = x0, sy = y0;
    if (steep) {
        std::swap(dx, dy);
        std::swap(sx, sy);
    }
    if (dx < 0) {  // walk from the end with the smaller major coordinate
        sx = steep ? y1 : x1;
        sy = steep ? x1 : y1;
        dx = -dx;
        dy = -dy;
    }
    const float s = dy / dx, r = dx / dy;
    const float length = std::sqrt(dx * dx + dy * dy);
    const float nx = -dy / length, ny = dx / length;
    // The band's extent across the major axis, longer than the thickness on a slope: dx 4 and dy 3
    // give 0.6 * 0.75 + 0.8 = 1.25 times the thickness.
    const float height = thickness * (std::fabs(nx * s) + std::fabs(ny));
    const float yT = sy - height / 2, yB = yT + height;
    Edge topEdge{static_cast<int64_t>(yT), 0}, bottomEdge{static_cast<int64_t>(yB), 0};
    topEdge.f = yT - static_cast<float>(topEdge.row);
    bottomEdge.f = yB - static_cast<float>(bottomEdge.row);
    const int64_t first = static_cast<int64_t>(sx), columns = static_cast<int64_t>(dx) + 1;

    auto pixel = [&](int64_t major, int64_t minor) -> uint16_t* {
        const int64_t x = steep ? minor : major, y = steep ? major : minor;
        if (x < 0 || y < 0 || x >= viewport.width || y >= viewport.height) return nullptr;
        return viewport.Row(static_cast<int32_t>(y)) + x;
    };
    auto blend = [&](int64_t major, int64_t minor, int32_t a) {
        uint16_t* p = pixel(major, minor);
        if (!p) return;
        const Rgb8 d = Unpack(is565, *p);
        // A weight of 256 leaves b zero, so full coverage stores exactly the line's colour.
        const uint32_t b = 256 - static_cast<uint32_t>(a), ua = static_cast<uint32_t>(a);
        *p = Pack(is565, {line.r * ua / 256 + d.r * b / 256, line.g * ua / 256 + d.g * b / 256,
                          line.b * ua / 256 + d.b * b / 256});
    };
    for (int64_t i = 0; i < columns; ++i) {
        const int64_t column = first + i;
        const Pass top = Step(topEdge, s, r, true), bottom = Step(bottomEdge, s, r, false);
        for (int k = 0; k < top.count; ++k) blend(column, top.row[k], top.weight[k]);
        // Interior pixels are plain stores; only those inside the viewport are visited.
        const int64_t limit = steep ? viewport.width : viewport.height;
        const int64_t from = std::max<int64_t>(top.row[top.count - 1] + 1, 0),
                      to = std::min(bottom.row[0], limit);
        for (int64_t m = from; m < to; ++m)
            if (uint16_t* p = pixel(column, m)) *p = colour;
        for (int k = 0; k < bottom.count; ++k) blend(column, bottom.row[k], bottom.weight[k]);
    }
    return true;
}
