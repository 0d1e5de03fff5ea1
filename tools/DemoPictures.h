#pragma once
// What the demo tree's picture builders share: the transparent key colour and the record form
// in which the demo's resource files keep their pictures.

#include <cstdint>
#include <string>

#include "tools/PictureDrawing.h"
#include "tools/PictureFiles.h"

namespace demo {

// Pure green: transparent on every surface the game creates.
inline constexpr uint16_t kKey = 0x07C0;

// A picture as the demo's resource files keep it (compression 2).
inline std::string Record(const fixtures::Picture565& p) { return fixtures::PictureRecord(p, 2); }

}  // namespace demo
