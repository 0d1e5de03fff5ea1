#pragma once
// Reading a rectangle of a draw-manager surface back as pixels, row by row: through a copy, so
// that the back buffer (id 0) and the primary (with QFBLIT_SOURCEPRIMARY) read like any other.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"

namespace testsupport {

std::vector<uint16_t> ReadSurfacePixels(QFDrawManager& dm, int32_t id, const QFGeoBoundingBox2D& box,
                                        uint32_t blitFlags = 0);

}  // namespace testsupport
