#pragma once
// One walkable area of a floor as the pathfinder sees it: its main sector (a motion area or a
// lift), the segments that bound it and its zones. The motion chunk makes two per area: one
// holding every zone, and an empty twin where the pathfinder keeps the zones switched off.

#include "QFLibNG/QFGeoSegment2D.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFVector.h"

class KTSectorMotionArea;
class KTSectorZone;

using KTSegmentList = QFVector<QFGeoSegment2D>;

struct KTMotionArea {
    QFList<KTSectorZone*> zones;  // not owned: the grid's
    KTSectorMotionArea* mainSector = nullptr;
    KTSegmentList outline;
};
