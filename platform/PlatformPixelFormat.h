#pragma once
// The two 16-bit pixel layouts the game draws in.

#include <cstdint>

namespace platform {

enum class PixelFormat16 { Rgb565, Rgb555 };

struct PixelMasks {
    uint32_t red;
    uint32_t green;
    uint32_t blue;
};

constexpr PixelMasks MasksOf(PixelFormat16 format)
{
    return format == PixelFormat16::Rgb565 ? PixelMasks{0xF800, 0x07E0, 0x001F}
                                           : PixelMasks{0x7C00, 0x03E0, 0x001F};
}

// 8-bit channels to a pixel of the format (the low bits are dropped).
constexpr uint16_t PackPixel(PixelFormat16 format, uint8_t r, uint8_t g, uint8_t b)
{
    return format == PixelFormat16::Rgb565
               ? static_cast<uint16_t>(((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3))
               : static_cast<uint16_t>(((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3));
}

}  // namespace platform
