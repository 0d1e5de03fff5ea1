#pragma once
// The flight of a thrown or launched object, worked out at once as one record per simulation
// step by stepping a ballistic point through the level and asking the grid's ray casts where
// it hits. The placement of the flying object keeps the records and takes the floor, sector
// and projection area the flight comes to rest on.

#include <cstdint>
#include <vector>

#include "QFLibNG/QFVector3.h"

class KTFastFindGrid;
class KTSector;
class KTSightObstacle;

// 24 bytes, saved raw with the placement.
struct KTTrajectoryRecord {
    float x = 0, y = 0, z = 0;
    // Quarter steps: 4 for a full step, the travelled part of the step for an impact, 1 for
    // the aim point appended at the end.
    int32_t ticks = 0;
    uint8_t impact = 0;
    uint8_t padding[3] = {0, 0, 0};
    int32_t result = 0;
};
static_assert(sizeof(KTTrajectoryRecord) == 24, "trajectory records are saved raw");

class KTTrajectory {
public:
    static constexpr uint16_t NoLayer = 0xFFFF;
    static constexpr int32_t ImpactResult = 10;
    static constexpr uint32_t MaxSteps = 50;

    std::vector<KTTrajectoryRecord> records;
    // Where the flight comes to rest; the placement takes them over. Flags: bit 1 says the world
    // position is valid.
    uint16_t layer = NoLayer;
    KTSector* sector = nullptr;
    KTSightObstacle* projectionArea = nullptr;
    uint32_t placementFlags = 1;

    // The velocity (per half step) that carries a point by displacement in n + 1 steps; n = 0
    // takes the fewest steps whose rise reaches arc. targetStep: the per-frame displacement of
    // a target element to lead, or null.
    static QFVector3 ComputeLaunchVelocity(const QFVector3& displacement, float arc, float g, uint32_t n,
                                           const QFVector3* targetStep);

    // bounce 0: the point falls until its first impact; otherwise it bounces, keeping bounce
    // of its speed, for at most MaxSteps steps.
    void Compute(const KTFastFindGrid& grid, const QFVector3& start, const QFVector3& velocity, float g,
                 float bounce);
    // Aims at target; true when the flight ends on a floor within 5 units of it (the target is
    // then appended as the last record).
    bool ComputeTo(const KTFastFindGrid& grid, const QFVector3& start, const QFVector3& target, float arc,
                   float g, float bounce);

private:
    void Append(const QFVector3& p, int32_t ticks, uint8_t impact, int32_t result);
    void PlaceEnd(const KTFastFindGrid& grid, const QFVector3& p, KTSightObstacle* obstacle);
};
