#pragma once
// A pointer message (category 1); the position is in screen pixels.

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessage.h"

class KTMessagePoint : public KTMessage {
public:
    // Bits of a button message's value.
    enum Buttons : int32_t {
        LeftClick = PointerButton::LeftClick,
        RightClick = PointerButton::RightClick,
        LeftDoubleClick = PointerButton::LeftDoubleClick,
        RightDoubleClick = PointerButton::RightDoubleClick,
        LeftHeld = PointerButton::LeftHeld,
        RightHeld = PointerButton::RightHeld,
    };

    KTMessagePoint(PointerCode pointerCode, const QFGeoPoint2D& at, int32_t number = 0)
        : KTMessage(MessageCategory::Pointer, number), code(pointerCode), position(at)
    {
    }

    PointerCode code;
    QFGeoPoint2D position;
};
