#include "game/level/KTSectorSightArea.h"

#include "game/level/KTSightObstacle.h"

KTSectorSightArea::KTSectorSightArea(KTSightObstacle& from) : KTSector(Kind), obstacle(&from)
{
    // The corners as seen on the screen, and so is the box.
    bounds = from.screenBox;
    for (uint32_t i = 0; i < from.points.Count(); ++i) {
        const KTSightObstaclePoint& p = from.points.At(i);
        outline.Add(QFGeoPoint2D(p.x, p.y - p.top));
    }
    outline.GetConvexity();
}
