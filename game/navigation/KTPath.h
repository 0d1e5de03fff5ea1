#pragma once
// The cursor with which one traveller (a mobile element, a character on duty) runs along one
// way of the network of ways, back and forth between its two ends, and the check of that way
// against the level's walls. The travellers own one each.

#include <cstdint>
#include <vector>

#include "game/level/KTHikingGuide.h"
#include "game/level/KTMapPosition.h"

class KTPositionInterface;
class QFFile;

// A position queued along the way.
struct KTPathStep {
    KTMapPosition position;
    uint32_t heading = 0;  // one of the 16 directions
    uint16_t distance = 0;
};

class KTPath {
public:
    using Way = KTHikingGuide::Way;

    uint32_t current = 0;
    uint32_t previous = 0;
    uint8_t forward = 1;
    Way* way = nullptr;  // the current guide's; not owned
    int32_t wayIndex = -1;
    std::vector<KTPathStep> queue;

    uint32_t GetPointCount() const { return way ? static_cast<uint32_t>(way->size()) : 0; }
    // -1 clears the way and keeps the cursor; another index takes the guide's way there and
    // rewinds to its first point, running forward. An index the guide does not have is refused
    // with a warning and changes nothing.
    bool SetWay(int32_t index);
    // The way's index in the guide, -1 when it holds none such; a way rewinds the cursor.
    void AssignWay(Way* newWay);
    void SetIndex(uint32_t index);
    // One step towards the end the cursor runs to, turning round at either end.
    void Advance();
    void AdvanceBackwards();
    // The point Advance would move to; the way must have a point.
    KTWayPoint* GetNextWayPoint() const;
    // Mode 1 is forward only, 2 backward only, anything else both.
    bool AcceptsDirection(uint8_t mode) const;
    void ClearQueue();
    // Tests every leg whose ends share layer and sector against the walls and the traveller's
    // footprint (its placement's), warns about each blocked one and has the debug overlay draw
    // it. True when every leg is clear.
    bool CheckObstacles(const KTPositionInterface& traveller) const;
    // The class signature, the indexes and the direction as a byte each, the way's index and
    // the queue. A loaded way index or point index the level does not have fails the read.
    bool SerializeStatus(QFFile& file);
};
