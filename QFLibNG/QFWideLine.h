#pragma once
// A line of a given thickness drawn straight into a locked surface, its long edges antialiased
// by area coverage and its ends cut square; and the packing of 8-bit colours into pixels.

#include <cstdint>

#include "QFLibNG/QFViewport.h"

class QFWideLine {
public:
    // False when the two points are equal (or not finite); pixels outside the viewport are left.
    static bool Draw(const QFViewport& viewport, float x0, float y0, float x1, float y1, float thickness,
                     uint16_t colour);

    // 8-bit red, green and blue as a pixel of bit depth 16 (5-6-5) or 15 (5-5-5).
    static constexpr uint16_t PackRGB(uint16_t bitDepth, uint8_t red, uint8_t green, uint8_t blue)
    {
        if (bitDepth == 16)
            return static_cast<uint16_t>(((red * 256) & 0xF800) | ((green * 8) & 0x07E0) | (blue / 8));
        return static_cast<uint16_t>(((red * 128) & 0x7C00) | ((green * 4) & 0x03E0) | (blue / 8));
    }
};
