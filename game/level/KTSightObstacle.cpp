#include "game/level/KTSightObstacle.h"

#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorSightArea.h"

KTSightObstacle::KTSightObstacle() : serial(KTLevelCounters::sightObstacleSerial++) {}

void KTSightObstacle::AddVertex(const QFVector3& vertex)
{
    outline.Add(vertex);
    footprint.Add(QFGeoPoint2D(vertex.x, vertex.y));
    bounds.Extend(QFGeoPoint2D(vertex.x, vertex.y));
}

KTSectorSightArea* KTSightObstacle::Clone()
{
    sightArea = new KTSectorSightArea(*this);
    return sightArea;
}
