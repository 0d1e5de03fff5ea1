/*
 * Gives the program-wide counters their storage, zero at start-up, and zeroes three of them per
 * mission.
 */
#include "game/level/KTLevelCounters.h"

uint32_t KTLevelCounters::sectorId = 0;
uint32_t KTLevelCounters::lineId = 0;
uint32_t KTLevelCounters::sightObstacleSerial = 0;
uint32_t KTLevelCounters::repulsivePointId = 0;

void KTLevelCounters::ResetForMission()
{
    sectorId = 0;
    lineId = 0;
    sightObstacleSerial = 0;
}
