#pragma once
// One stimulus the world dispatches (a noise, a cry, a shot): its kind, where it comes from, a
// value, the element that made it and how far it carries. The world builds one per dispatch,
// hands a copy to each NPC that hears it and keeps one in the developer view's noise list.

#include <cstdint>

#include "game/level/KTMapPosition.h"

struct KTPerception {
    KTMapPosition position;  // point, layer and area of the source
    uint32_t kind = 0;
    uint16_t range = 0;     // in map units
    float height = 0.0f;    // of the source above its point
    int32_t sourceId = -1;  // the element that made it, -1 for none
    uint32_t value = 0;
};
