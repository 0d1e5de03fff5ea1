#pragma once
// The outline of a projection area as a sector, so the grid can find the raised surface under
// a point: the obstacle's vertices drawn at their height, (x, y - z).

#include "game/level/KTSector.h"

class KTSightObstacle;

class KTSectorSightArea : public KTSector {
public:
    static constexpr uint32_t Kind = KTSectorKind::SightArea;  // 0x20

    KTSightObstacle* obstacle = nullptr;  // not owned

    KTSectorSightArea() : KTSector(Kind) {}
    explicit KTSectorSightArea(KTSightObstacle& from);
};
