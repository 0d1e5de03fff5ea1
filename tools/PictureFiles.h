#pragma once
// Builders of picture files: the engine's picture record and uncompressed TGA files.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// A 5-6-5 picture in memory, rows top first.
struct Picture565 {
    uint16_t width = 0;
    uint16_t height = 0;
    std::vector<uint16_t> pixels;
};

// A width x height picture with a recognisable pattern that varies by position and seed.
Picture565 PatternPicture(uint16_t width, uint16_t height, uint32_t seed = 0);

// The pixel bytes as stored (little-endian words).
std::string PixelBytes(const Picture565& picture);

// A picture record of compression 0 (raw), 1 (zlib) or 2 (bzip2, block size 9).
std::string PictureRecord(const Picture565& picture, uint32_t compression);

// A record with header fields and data as given, for records that are wrong on purpose.
std::string RawPictureRecord(uint16_t width, uint16_t height, uint32_t compression, uint32_t storedSize,
                             const std::string& data);

// A TGA file: 18-byte header, then the rows as given (pixels holds height rows of
// width x bits / 8 bytes, in file order).
std::string TgaFile(uint16_t width, uint16_t height, uint8_t bits, const std::string& pixels,
                    uint8_t descriptor = 1);

}  // namespace fixtures
