#pragma once
// A place from which a soldier can lie in wait, rated against a threat by what the eye and the
// ground see of it.

#include <cstdint>

#include "QFLibNG/QFVector3.h"
#include "game/level/KTMapPoint.h"

class KTFastFindGrid;

class KTCoverPoint : public KTMapPoint {
public:
    static constexpr float EyeHeight = 50.0f;

    QFVector3 eyePoint;
    QFVector3 groundPoint;
    uint8_t occupied = 0;

    // The AMBU record: x, y (signed 16-bit), sector index, floor; then the point on the floor
    // under it and the eye above that. A sector index beyond the grid's table is no sector.
    bool LoadRecord(QFFile& file, KTFastFindGrid& grid);
    // 1 when the eye sees the threat, 0 when only the ground does, 2 when neither.
    int32_t RateAgainst(const QFVector3& threat, const KTFastFindGrid& grid) const;
    bool SerializeStatus(QFFile& file);
};
