#pragma once
// The targets' level data: the TGET record of both level files, and the demo's target.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/ProtoLevelFiles.h"

namespace fixtures {

struct TargetRecord {
    int16_t x = 0, y = 0, z = 0;
    uint32_t direction = 0;
    uint32_t animation = 0;
    uint16_t projectionArea = 0xFFFF;
    uint16_t sector = 0;
    uint16_t layer = 0;
    std::string scriptFile = "demo_fx", profile = "target";
    uint32_t activationFlags = 0;  // 1 shot, 2 open, 8 hand, 16 exploded, 32 hit
    int16_t interactionX = 0, interactionY = 0;
    uint16_t interactionSector = 0, interactionLayer = 0;
    OutlineRecord outline;
    uint8_t shaded = 1;
    uint8_t hasScript = 0;
    std::string scriptClass;  // written only with hasScript
    uint8_t hasDebris = 0;
    uint32_t debrisType = 0;
    std::vector<std::array<float, 3>> debris;  // x, y, z as stored
    uint8_t npcDetection = 0;
    uint8_t shown = 1;
};
std::string TargetRecordBytes(const TargetRecord& target);

// The demo's lever in room A: a "target" of "demo_fx" at (400, 120), worked by hand from
// (400, 160), bound to the script class "Lever" (kDemoTargetClass) of the demo's script
// (tools/DemoScript.sasm).
constexpr const char* kDemoTargetClass = "Lever";
TargetRecord DemoTarget();

}  // namespace fixtures
