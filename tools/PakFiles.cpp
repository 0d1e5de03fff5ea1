/*
 * Joins picture records into one byte string and draws seeded test cards whose pixels depend on
 * nothing but size and seed.
 */
#include "tools/PakFiles.h"

namespace fixtures {

std::string PakFile(const std::vector<Picture565>& pictures, uint32_t compression)
{
    std::string bytes;
    for (const Picture565& picture : pictures) bytes += PictureRecord(picture, compression);
    return bytes;
}

Picture565 CardPicture(uint16_t width, uint16_t height, uint32_t seed)
{
    Picture565 picture{width, height, std::vector<uint16_t>(size_t(width) * height)};
    const uint32_t hue = seed % 3;
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // The ramp runs from 0 in the top row to 31 in the bottom one, the range of a five-bit
            // channel. A picture one row high would otherwise divide by zero.
            const uint32_t ramp = height > 1 ? y * 31 / (height - 1) : 0;
            uint16_t pixel = hue == 0   ? uint16_t(ramp << 11)
                             : hue == 1 ? uint16_t(ramp << 6)
                                        : uint16_t(ramp);
            // Adding 8 on the left avoids an unsigned wrap when a side is shorter than 8; such a
            // picture is all frame.
            const bool frame = x < 8 || y < 8 || x + 8 >= width || y + 8 >= height;
            const bool band = y > height * 2 / 5 && y < height * 3 / 5 && x > width / 8 && x < width * 7 / 8;
            if (frame)
                pixel = 0xFFFF;
            else if (band)
                pixel = ((x / 16 + y / 16 + seed) % 2) ? 0xFFFF : 0x8410;
            picture.pixels[size_t(y) * width + x] = pixel;
        }
    return picture;
}

}  // namespace fixtures
