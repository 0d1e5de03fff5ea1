#pragma once
// A world for the view's drawing tests: its level picture is a pattern of the given size, and
// its view lies inside the back buffer at (40, 30).

#include <memory>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFViewport.h"
#include "game/world/KTEngine.h"

namespace worldtest {

inline uint16_t MapPixel(int x, int y) { return static_cast<uint16_t>((x * 7 + y * 131) ^ (y << 5)); }

inline std::unique_ptr<KTEngine> MakePatternedWorld(QFDrawManager& draw, QFDrawManagerSurfaces& host,
                                                    uint16_t viewW, uint16_t viewH, uint16_t levelW,
                                                    uint16_t levelH, int32_t bandH = 0, int32_t bandG = 0,
                                                    const KTWorldCompanions& companions = {})
{
    auto world = std::make_unique<KTEngine>(&host, viewW, viewH, companions);
    world->levelSize = QFGeoVector2D(levelW, levelH);
    world->View().SetBands(bandH, bandG);
    world->View().SetScreenOffset(QFGeoPoint2D(40, 30));
    world->mapSurface = draw.CreateSurface(levelW, levelH, 0);
    QFViewport v;
    if (draw.LockViewport(world->mapSurface, v)) {
        for (int y = 0; y < levelH; ++y)
            for (int x = 0; x < levelW; ++x) v.Row(y)[x] = MapPixel(x, y);
        draw.UnlockViewport(v);
    }
    return world;
}

}  // namespace worldtest
