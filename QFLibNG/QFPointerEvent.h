#pragma once
// What the user-interface manager hands to widgets and controls for each routed input event.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

class QFKeyState;
class QFUserInterface;

struct QFPointerEvent {
    // After this event's pointer update, in screen pixels.
    QFGeoPoint2D position;
    int16_t wheel = 0;
    // The pointer's edge bits of this event (QFUIPointer).
    uint16_t edges = 0;
    QFKeyState* keys = nullptr;
    // The manager: controls reach the pointer capture through it.
    QFUserInterface* owner = nullptr;
};
