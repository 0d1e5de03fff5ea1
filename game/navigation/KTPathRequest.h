#pragma once
// A path request: made by a moving actor, searched on the pathfinder thread, handed back to
// the world once per tick. It names the actor and the order target by element id and the
// waiting movement element by sequence element id, so nothing dangles when either goes.

#include <bit>
#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

struct KTPathRequest {
    static constexpr int32_t NoElement = -1;

    int16_t layer = 0;
    int16_t sectorId = 0;
    QFGeoPoint2D start;
    QFGeoPoint2D goal;
    int32_t sequenceElementId = NoElement;
    int32_t actorId = NoElement;
    int32_t orderTargetId = NoElement;
    int16_t sizeClass = 0;
    uint32_t orderCode = 0;
    uint8_t reserved = 0;
    uint8_t priority = 1;  // 0 most urgent .. 3 least
    uint32_t orderValue = 0;
    uint8_t startMoved = 0;
    uint32_t failureTick = 0;
    // The walk's stop distance travels in orderValue, as the savegame keeps it.
    float StopDistance() const { return std::bit_cast<float>(orderValue); }
    void SetStopDistance(float distance) { orderValue = std::bit_cast<uint32_t>(distance); }
    // Main thread only: the actor's movement was cancelled; the answer is never delivered.
    bool cancelled = false;
};

// What the pathfinder needs of the requesting actor; the actors implement it.
class KTPathActor {
public:
    virtual ~KTPathActor() = default;
    virtual QFGeoBoundingBox2D Footprint() const = 0;
    virtual QFGeoPoint2D MapPoint() const = 0;
    virtual void StopCurrentAction(uint32_t code) = 0;
    virtual void StartIdle(uint32_t idle) = 0;
};
