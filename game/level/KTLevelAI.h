#pragma once
// The level's points for the soldiers' AI: cover points, seek points and waypoint spots, in
// three program-wide lists that own their points, and the reader of the mission's "AI  " chunk
// that fills them. Every level load empties all three before the mission file is read, so no
// list names sectors of a grid that is gone.

#include <cstdint>
#include <memory>
#include <vector>

#include "game/level/KTCoverPoint.h"
#include "game/level/KTSeekPoint.h"
#include "game/level/KTWaypointSpot.h"

class KTFastFindGrid;
class QFFile;

namespace KTLevelAI {

std::vector<std::unique_ptr<KTCoverPoint>>& CoverPoints();
std::vector<std::unique_ptr<KTSeekPoint>>& SeekPoints();
std::vector<std::unique_ptr<KTWaypointSpot>>& WaypointSpots();

// Before the mission file's chunks.
void ClearForLevel();
// Merges a search point into the seek points: the last that takes it, else a new one.
void MergeSearchPoint(const KTMapPosition& position, uint32_t direction);

// The "AI  " chunk: sub-chunks AMBU (cover points), REIN (reinforcement doors, read and passed
// over here), SEAR (search points) and WPSP (waypoint spots, each sub-chunk replacing the
// last); any other sub-chunk is skipped.
void LoadAIData(QFFile& file, KTFastFindGrid& grid);

}  // namespace KTLevelAI
