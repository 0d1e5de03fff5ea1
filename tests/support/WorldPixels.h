#pragma once
// What a world's view holds, read back from its surfaces: the tests of the scrolled background
// and of the effects painted into it compare the two.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "game/world/KTEngine.h"
#include "support/SurfacePixels.h"

namespace testsupport {

// The level picture under the view: what a full redraw at the current position shows.
inline std::vector<uint16_t> MapUnderView(QFDrawManager& draw, const KTEngine& world)
{
    const QFGeoPoint2D p = world.View().Position();
    const QFGeoVector2D size = world.View().Size();
    return ReadSurfacePixels(draw, world.mapSurface,
                             QFGeoBoundingBox2D(p.x, p.y, p.x + size.x, p.y + size.y));
}

// The background surface in view order: it holds the view turned about its wrap point.
inline std::vector<uint16_t> BackgroundInViewOrder(QFDrawManager& draw, const KTEngine& world)
{
    const int w = int(world.View().Size().x), h = int(world.View().Size().y);
    const std::vector<uint16_t> stored =
        ReadSurfacePixels(draw, world.backgroundSurface, QFGeoBoundingBox2D(0, 0, float(w), float(h)));
    std::vector<uint16_t> view(stored.size());
    const int wx = int(world.View().BackgroundWrap().x), wy = int(world.View().BackgroundWrap().y);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            view[size_t(y * w + x)] = stored[size_t(((y + wy) % h) * w + (x + wx) % w)];
    return view;
}

}  // namespace testsupport
