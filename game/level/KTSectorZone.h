#pragma once
// A zone inside a walkable area (a hole, a blocked place): its edges are obstacle lines and its
// convex corners repulsive points. The walkable areas derive from it.

#include "game/level/KTSector.h"

class KTSectorZone : public KTSector {
public:
    static constexpr uint32_t Kind = KTSectorKind::ZoneFamily | KTSectorKind::Zone;  // 0x42

    KTSectorZone() : KTSector(Kind) {}

    // One sector line per edge, band 0 to 5.
    void BuildLines(QFVector<KTGridLine*>& lines) override;
    // A point at every corner that turns positively (c > 0); the walkable areas take the others.
    void BuildRepulsivePoints(QFVector<KTRepulsivePoint*>& points) override;
    void SetPointerCursor(int32_t mode, const QFVector<KTLevelElement*>& selected) override;
};
