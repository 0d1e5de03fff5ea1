#pragma once
// One order of a movement: walk (or play in place) an animation towards a target point. Orders
// are numbered from one counter, so that a sprite can tell a new order from the one it is
// already walking; a copy is a new order and takes the next number.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

class KTSequenceElementMovement;

class KTOrder {
public:
    static constexpr uint32_t NoAnimation = 600;

    KTOrder();
    // Every field of other, with a number of its own.
    KTOrder(const KTOrder& other);
    KTOrder& operator=(const KTOrder&) = delete;

    // The number the next order will take.
    static int32_t NextSerial();

    uint32_t animation = NoAnimation;
    QFGeoPoint2D target;  // (0, 0): the animation plays in place
    float arrivalDistance = 0.0f;
    int32_t directionOffset = 0;
    int32_t targetElement = -1;  // element id, -1 for none
    int32_t serial;
    KTSequenceElementMovement* movement = nullptr;  // the movement holding the order, not owned
};
