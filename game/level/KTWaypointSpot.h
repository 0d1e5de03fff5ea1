#pragma once
// A candidate place the soldiers' AI chooses among by distance.

#include "game/level/KTMapPoint.h"

class KTFastFindGrid;

class KTWaypointSpot : public KTMapPoint {
public:
    // The WPSP record: x, y (signed 16-bit), sector index, floor.
    bool LoadRecord(QFFile& file, KTFastFindGrid& grid);
};
