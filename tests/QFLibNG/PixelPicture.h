#pragma once
// 16-bit pictures with padded rows for the pixel kernels' tests: a frame of guard pixels around
// every row shows writes outside the rectangle.

#include <cstdint>
#include <random>
#include <vector>

#include "QFLibNG/QFViewport.h"

namespace pixeltest {

struct Picture {
    int32_t width = 0, height = 0, stride = 0;  // stride in pixels
    std::vector<uint16_t> pixels;

    Picture(int32_t w, int32_t h, uint16_t fill = 0)
        : width(w), height(h), stride(w + 11), pixels(size_t(stride) * (h + 2), fill)
    {
    }
    uint16_t* Row(int32_t y) { return pixels.data() + size_t(stride) * (y + 1) + 3; }
    uint16_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
    int32_t Pitch() const { return stride * 2; }
    // The step the same-size routines add after a row of n pixels.
    int32_t Step(int32_t n) const { return Pitch() - 2 * n; }
    QFViewport View(bool is565 = true, int32_t id = 2)
    {
        QFViewport v;
        v.surfaceId = id;
        v.width = static_cast<uint16_t>(width);
        v.height = static_cast<uint16_t>(height);
        v.pitch = Pitch();
        v.bitDepth = is565 ? 16 : 15;
        v.colourKey = is565 ? 0x07C0 : 0x03E0;
        v.pixels = Row(0);
        v.locked = 1;
        return v;
    }
};

// Random pixels with the given special values sprinkled at about one pixel in five each.
inline void Scatter(Picture& p, std::mt19937& rng, std::vector<uint16_t> specials = {})
{
    for (auto& px : p.pixels) {
        px = static_cast<uint16_t>(rng());
        if (!specials.empty() && rng() % 5 == 0) px = specials[rng() % specials.size()];
    }
}

}  // namespace pixeltest
