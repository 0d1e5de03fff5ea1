#pragma once
// A pointer message (category 1): 1 move, 2 wheel step, 3 buttons, 4 wheel delta, 5 move; the
// position is in screen pixels.

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTMessage.h"

class KTMessagePoint : public KTMessage {
public:
    // Bits of a button message's value.
    enum Buttons : int32_t {
        LeftClick = 0x01,
        RightClick = 0x02,
        LeftDoubleClick = 0x08,
        RightDoubleClick = 0x10,
        LeftHeld = 0x40,
        RightHeld = 0x80,
    };

    KTMessagePoint(int32_t code, const QFGeoPoint2D& position, int32_t value = 0)
        : KTMessage(Pointer, value), code(code), position(position)
    {
    }

    int32_t code;
    QFGeoPoint2D position;
};
