#pragma once
// Writes the record of a player character the mission file declares itself ("PRIS"): the
// actor's place, facing, initial action and area, the row of the soldiers' table it is made of,
// a reserved word, and the script class.

#include <cstdint>
#include <string>

#include "tools/ActorRecordFiles.h"

namespace fixtures {

struct PcRecord {
    // The actor's idle action is the initial action here (0: standing idle).
    ActorRecord actor{0, 0, 0, 0};
    uint32_t profileIndex = 0;  // the row of soldiers.csv
    uint32_t reserved = 0;
    std::string scriptClass;  // empty: no script flag
    bool scriptFlag = false;  // written as set when the class is named, or when this is set
};
std::string PcRecordBytes(const PcRecord& record);

}  // namespace fixtures
