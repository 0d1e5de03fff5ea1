#pragma once
// Writes the actor's part of a character record in a mission file: the 22 bytes the actor reads
// for its place, facing, idle and area.

#include <cstdint>
#include <string>

namespace fixtures {

struct ActorRecord {
    int16_t x = 0, y = 0;
    uint32_t direction = 0;  // the low four bits are the facing
    int32_t idleAction = 600;
    uint16_t projectionArea = 0xFFFF;  // none
    uint16_t sector = 0;
    uint16_t layer = 0;
    int32_t soundValue = 0;
};

std::string ActorRecordBytes(const ActorRecord& record);

}  // namespace fixtures
