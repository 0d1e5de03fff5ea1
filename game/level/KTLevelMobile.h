#pragma once
// What the grid's collectors need of a moving element: its obstacles move with it, so they are
// not in the grid's cells.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class KTGridLine;
class KTMapPoint;
class KTSightObstacle;

class KTLevelMobile {
public:
    virtual ~KTLevelMobile() = default;
    virtual uint16_t Floor() const = 0;
    virtual QFGeoBoundingBox2D Bounds() const = 0;
    // The bounding box of the element's own zone sector.
    virtual QFGeoBoundingBox2D ZoneBounds() const = 0;
    virtual uint32_t ObstacleLineCount() const = 0;
    virtual KTGridLine* ObstacleLine(uint32_t index) const = 0;
    virtual uint32_t ObstaclePointCount() const = 0;
    virtual KTMapPoint* ObstaclePoint(uint32_t index) const = 0;
    virtual uint32_t SightObstacleCount() const = 0;
    virtual KTSightObstacle* SightObstacle(uint32_t index) const = 0;
};
