#pragma once
// The base of the obstacle masks as the grid sees them: a box, a kind word, an active byte and
// the two pixel tests the sprite drawing asks.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class CKTMask {
public:
    QFGeoBoundingBox2D bounds;
    uint32_t kind = 0;
    uint8_t active = 1;

    virtual ~CKTMask() = default;
    virtual bool HitTest(const QFGeoPoint2D& /*point*/) const { return false; }
    virtual bool IsOpaqueAt(const QFGeoPoint2D& /*point*/, bool /*flag*/) const { return false; }
};
