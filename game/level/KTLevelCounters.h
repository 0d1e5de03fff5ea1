#pragma once
// The running numbers of level objects. Sector ids, line ids and sight obstacle serial numbers
// start again at 0 with every mission (the mission world resets them when it is built), so that
// ids equal the positions in the grid's tables. Repulsive point ids only grow: the mission world
// saves and restores that counter with its own state.

#include <cstdint>

struct KTLevelCounters {
    static uint32_t sectorId;
    static uint32_t lineId;
    static uint32_t sightObstacleSerial;
    static uint32_t repulsivePointId;

    // Sector, line and sight obstacle numbers back to 0; the repulsive point ids run on.
    static void ResetForMission();
};
