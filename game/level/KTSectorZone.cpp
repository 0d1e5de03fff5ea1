/*
 * Turns a zone's outline into one line per edge, starting with the closing edge from last corner
 * to first, and its corners into repulsive points.
 */
#include "game/level/KTSectorZone.h"

#include "game/level/KTLevelWorld.h"
#include "game/level/KTSectorLine.h"

void KTSectorZone::BuildLines(QFVector<KTGridLine*>& lines)
{
    const uint32_t n = outline.PointCount();
    if (n == 0) return;
    QFGeoPoint2D previous = outline.Point(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        auto* line = new KTSectorLine;
        line->Set(previous, outline.Point(i), 0.0f, 5.0f, this);
        lines.Add(line);
        previous = outline.Point(i);
    }
}

void KTSectorZone::BuildRepulsivePoints(QFVector<KTRepulsivePoint*>& points) { BuildCornerPoints(points, 1); }

void KTSectorZone::SetPointerCursor(int32_t, const QFVector<KTLevelElement*>&)
{
    // Without a current world the cursor stays as it is.
    if (KTLevelWorld* world = KTLevelWorld::Current()) world->ShowAreaCursor(0);
}
