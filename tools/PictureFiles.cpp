/*
 * Turns 16-bit pictures into byte strings. A picture's pixels are flattened to words, compressed
 * if asked, and passed to the function that writes the record header, which takes its fields
 * unchecked. The TGA writer stands apart and takes pixel bytes already laid out.
 */
#include "tools/PictureFiles.h"

#include <bzlib.h>
#include <zlib.h>

#include <stdexcept>

#include "tools/ByteWriter.h"

namespace fixtures {

Picture565 PatternPicture(uint16_t width, uint16_t height, uint32_t seed)
{
    Picture565 p{width, height, {}};
    p.pixels.resize(static_cast<size_t>(width) * height);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            // At seed 0 red runs from 0 in the first column to 31 in the last. The mask wraps
            // larger sums, and a width of 1 divides by 1 instead of 0.
            const uint32_t r = (x * 31 / (width > 1 ? width - 1 : 1) + seed) & 0x1F;
            const uint32_t g = (y * 63 / (height > 1 ? height - 1 : 1) + seed * 3) & 0x3F;
            const uint32_t b = (((x / 4) ^ (y / 4)) + seed) & 0x1F;
            p.pixels[y * width + x] = static_cast<uint16_t>((r << 11) | (g << 5) | b);
        }
    return p;
}

std::string PixelBytes(const Picture565& picture)
{
    ByteWriter w;
    for (uint16_t v : picture.pixels) w.U16(v);
    return w.Str();
}

std::string RawPictureRecord(uint16_t width, uint16_t height, uint32_t compression, uint32_t storedSize,
                             const std::string& data)
{
    return ByteWriter().U16(width).U16(height).U32(compression).U32(storedSize).Bytes(data).Str();
}

std::string PictureRecord(const Picture565& picture, uint32_t compression)
{
    const std::string raw = PixelBytes(picture);
    std::string packed;
    if (compression == 0) {
        packed = raw;
    } else if (compression == 1) {
        // length goes in as the buffer's worst-case size and comes back as the bytes used, to
        // which the string is then cut.
        uLongf length = compressBound(raw.size());
        packed.resize(length);
        if (compress(reinterpret_cast<Bytef*>(packed.data()), &length,
                     reinterpret_cast<const Bytef*>(raw.data()), raw.size()) != Z_OK)
            throw std::runtime_error("zlib compress failed");
        packed.resize(length);
    } else if (compression == 2) {
        // bzip2 asks for 1% plus 600 bytes over the source; the extra byte covers the rounded-down
        // division. 250 raw bytes get 853.
        unsigned int length = static_cast<unsigned int>(raw.size() + raw.size() / 100 + 601);
        packed.resize(length);
        // The bzip2 call takes a non-const source pointer, hence the copy.
        std::string source = raw;
        if (BZ2_bzBuffToBuffCompress(packed.data(), &length, source.data(),
                                     static_cast<unsigned int>(source.size()), 9, 0, 0) != BZ_OK)
            throw std::runtime_error("bzip2 compress failed");
        packed.resize(length);
    } else {
        throw std::invalid_argument("no such compression");
    }
    return RawPictureRecord(picture.width, picture.height, compression, static_cast<uint32_t>(packed.size()),
                            packed);
}

std::string TgaFile(uint16_t width, uint16_t height, uint8_t bits, const std::string& pixels,
                    uint8_t descriptor)
{
    return ByteWriter()
        .U8(0)
        .U8(0)
        .U8(2)
        .U16(0)
        .U16(0)
        .U8(0)
        .U16(0)
        .U16(0)
        .U16(width)
        .U16(height)
        .U8(bits)
        .U8(descriptor)
        .Bytes(pixels)
        .Str();
}

}  // namespace fixtures
