#pragma once
// Builder of slide-show files (".pak") and of the start picture: picture records one after
// the other, with no header and no count.

#include <string>
#include <vector>

#include "tools/PictureFiles.h"

namespace fixtures {

// The pictures as records of the given compression (0 raw, 1 zlib, 2 bzip2).
std::string PakFile(const std::vector<Picture565>& pictures, uint32_t compression = 2);

// A test card for the builders' tests: a vertical colour ramp with a bright frame and a
// chequered band across the middle, different for each seed.
Picture565 CardPicture(uint16_t width, uint16_t height, uint32_t seed);

}  // namespace fixtures
