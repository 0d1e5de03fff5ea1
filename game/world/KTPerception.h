#pragma once
// One stimulus the world sends out (a shot, a cry, an explosion, a landing object): what it is,
// where it happened, the value it carries, who made it and how far it carries. The world builds
// one per dispatch and hands each listener a copy; the AI keeps its copies in its stimulus list.

#include <cstdint>

#include "game/level/KTMapPosition.h"

// The kinds of stimulus. Kind 1 is given a range but sent by nobody; kind 6 is never heard.
namespace KTStimulusKind {
constexpr uint32_t Shot = 0;
constexpr uint32_t Unused1 = 1;
constexpr uint32_t Cry = 3;
constexpr uint32_t Explosion = 4;
constexpr uint32_t LandingObject = 5;
constexpr uint32_t Silent = 6;
}  // namespace KTStimulusKind

struct KTPerception {
    uint32_t kind = KTStimulusKind::Shot;
    KTMapPosition position;
    int32_t value = 0;      // the height of the source for shots, explosions and landings
    int32_t sourceId = -1;  // the element that made it, -1 for none
    uint16_t range = 0;     // map units
};
