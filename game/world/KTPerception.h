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

// The kinds of stimulus the world sends out. Kind 1 is given a range but sent by nobody; kind 6
// is never heard.
namespace KTStimulusKind {
constexpr uint32_t Shot = 0;
constexpr uint32_t Unused1 = 1;
constexpr uint32_t Footsteps = 2;  // a human's noise source
constexpr uint32_t Cry = 3;
constexpr uint32_t Explosion = 4;
constexpr uint32_t LandingObject = 5;
constexpr uint32_t Silent = 6;
}  // namespace KTStimulusKind
