#pragma once
// One order of a command: walk (or play in place) an animation towards a target point. Orders
// are numbered from one counter, so that a sprite can tell a new order from the one it is
// already walking; a copy is a new order and takes the next number.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

class KTSequenceElement;
class QFFile;

class KTOrder {
public:
    static constexpr uint32_t NoAnimation = 600;

    KTOrder();
    // Every field of other, with a number of its own.
    KTOrder(const KTOrder& other);
    KTOrder& operator=(const KTOrder&) = delete;
    virtual ~KTOrder() = default;

    // The number the next order will take.
    static int32_t NextSerial();
    static void ResetSerials(int32_t next);
    // A reused order: a new number, so that the sprite starts it afresh.
    void RenewId();

    // The order's record by the archive's direction; the owner is the reader's (not saved).
    bool Serialize(QFFile& file, KTSequenceElement* owner);
    // The order counter, saved before any order so that numbers go on from it after a load.
    static bool SerializeStaticStuff(QFFile& file);

    uint32_t animation = NoAnimation;
    QFGeoPoint2D target;  // (0, 0): the animation plays in place
    float arrivalDistance = 0.0f;
    int32_t directionOffset = 0;  // the order's mode: 8 slow walk, +-4 steps round a corner
    int32_t targetElement = -1;   // element id, -1 for none
    uint8_t reached = 0;          // the action reached its key frame
    int32_t serial;
    KTSequenceElement* movement = nullptr;  // the command holding the order, not owned
};
