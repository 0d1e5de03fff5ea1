#include "game/level/KTSectorSightArea.h"

#include "game/level/KTSightObstacle.h"

KTSectorSightArea::KTSectorSightArea(KTSightObstacle& from) : KTSector(Kind), obstacle(&from)
{
    bounds = from.bounds;
    for (uint32_t i = 0; i < from.outline.Count(); ++i) {
        const QFVector3& v = from.outline.At(i);
        outline.Add(QFGeoPoint2D(v.x, v.y - v.z));
    }
    outline.GetConvexity();
}
