#pragma once
// The soldiers of the running mission at each alert level 0 to 2. The soldiers' AI moves them;
// they belong to one world: its construction clears them, and they follow the world's other
// numbers when a savegame is read into a fresh world beside the running one.

#include <array>
#include <cstdint>

struct KTAlertCounters {
    static inline std::array<int16_t, 3> soldiersAtLevel{};
    static void Reset() { soldiersAtLevel = {0, 0, 0}; }
};
