/*
 * Copies the box into a temporary surface, gathers that copy's pixels from the top row down and
 * deletes it, so the caller is left with plain values.
 */
#include "support/SurfacePixels.h"

#include <gtest/gtest.h>

namespace testsupport {

std::vector<uint16_t> ReadSurfacePixels(QFDrawManager& dm, int32_t id, const QFGeoBoundingBox2D& box,
                                        uint32_t blitFlags)
{
    const int w = int(box.max.x - box.min.x), h = int(box.max.y - box.min.y);
    const int32_t copy = dm.CreateSurface(uint16_t(w), uint16_t(h), 0);
    // Same size as the box, so with whole-number corners pixel (x, y) here is box.min + (x, y)
    // there.
    const QFGeoBoundingBox2D whole(0, 0, float(w), float(h));
    EXPECT_TRUE(dm.Blit(id, &box, copy, &whole, blitFlags));
    QFViewport v;
    EXPECT_TRUE(dm.LockViewport(copy, v));
    std::vector<uint16_t> out;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) out.push_back(v.PixelAt(uint16_t(x), uint16_t(y)));
    dm.UnlockViewport(v);
    dm.DeleteSurface(copy);
    return out;
}

}  // namespace testsupport
