/*
 * Lists filled by the test answer the grid's paired calls, a count and then an item by index, for
 * the mobiles of the world and for the lines, points and obstacles of each mobile. The lists hold
 * borrowed pointers, so what they name must outlive the queries. Creating the world makes it
 * current, and destroying it leaves none current.
 */
#pragma once
// Stand-ins for the mission world and its moving elements, as the grid's queries ask them.

#include <vector>

#include "game/level/KTGridLine.h"
#include "game/level/KTLevelMobile.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTMapPoint.h"
#include "game/level/KTSightObstacle.h"

namespace leveltest {

class StandInMobile : public KTLevelMobile {
public:
    uint16_t floor = 0;
    QFGeoBoundingBox2D bounds, zoneBounds;
    std::vector<KTGridLine*> lines;
    std::vector<KTMapPoint*> points;
    std::vector<KTSightObstacle*> obstacles;

    uint16_t Floor() const override { return floor; }
    QFGeoBoundingBox2D Bounds() const override { return bounds; }
    QFGeoBoundingBox2D ZoneBounds() const override { return zoneBounds; }
    uint32_t ObstacleLineCount() const override { return static_cast<uint32_t>(lines.size()); }
    // The index is not checked here or in the accessors below; it must be less than the matching
    // count.
    KTGridLine* ObstacleLine(uint32_t i) const override { return lines[i]; }
    uint32_t ObstaclePointCount() const override { return static_cast<uint32_t>(points.size()); }
    KTMapPoint* ObstaclePoint(uint32_t i) const override { return points[i]; }
    uint32_t SightObstacleCount() const override { return static_cast<uint32_t>(obstacles.size()); }
    KTSightObstacle* SightObstacle(uint32_t i) const override { return obstacles[i]; }
};

// Installs itself as the running mission's world while alive.
class StandInWorld : public KTLevelWorld {
public:
    std::vector<KTLevelMobile*> mobiles;
    bool hasPlayer = true;
    // A square of side 20 centred on the origin, until a test sets another.
    QFGeoBoundingBox2D footprint{-10, -10, 10, 10};
    std::vector<int32_t> cursors;

    StandInWorld() { SetCurrent(this); }
    ~StandInWorld() override { SetCurrent(nullptr); }
    uint32_t MobileCount() const override { return static_cast<uint32_t>(mobiles.size()); }
    KTLevelMobile* Mobile(uint32_t i) const override { return mobiles[i]; }
    // Without a player, out keeps what the caller had in it, so the result must be checked before
    // the box is used.
    bool FirstPlayerFootprint(QFGeoBoundingBox2D& out) const override
    {
        if (hasPlayer) out = footprint;
        return hasPlayer;
    }
    // Keeps every index in call order, repeats included, so a test can check the whole sequence.
    void ShowAreaCursor(int32_t index) override { cursors.push_back(index); }
};

}  // namespace leveltest
