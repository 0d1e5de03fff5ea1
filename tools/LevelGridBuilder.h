#pragma once
// Builds a compiled fast find grid in memory, for tests and benchmarks: zones, walls, plain
// lines, rooms with a door gap and random walls.

#include <cstdint>
#include <memory>
#include <utility>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"

class KTFastFindGrid;
class KTGridLine;
class KTSectorLine;
class KTSectorZone;
class KTSightObstacle;

namespace fixtures {

class LevelGridBuilder {
public:
    // A grid of columns x mapRows cells (64 units each) with floors 0 to floorCount. Resets the
    // mission's id counters, so ids start at 0.
    LevelGridBuilder(uint32_t columns, uint32_t mapRows, uint16_t floorCount);
    ~LevelGridBuilder();

    // An obstacle line (kind 130, band 0 to 5) from p1 to p2; its free side is where its
    // normal (direction.y, -direction.x) points: a wall drawn left to right faces -y.
    KTSectorLine* Wall(uint16_t floor, QFGeoPoint2D p1, QFGeoPoint2D p2);
    KTGridLine* Line(uint16_t floor, QFGeoPoint2D p1, QFGeoPoint2D p2, uint32_t kind);
    // A line of the caller's class, registered as it is (the grid owns it).
    KTGridLine* Add(uint16_t floor, KTGridLine* line);
    // A zone with its outline, registered with its lines and corner points.
    KTSectorZone* Zone(uint16_t floor, const std::vector<QFGeoPoint2D>& outline);
    // A square room whose walls face inwards, with a door gap in its right wall between gapTop and
    // gapBottom (no gap when they are equal).
    void Room(uint16_t floor, float left, float top, float size, float gapTop, float gapBottom);
    // A sight obstacle (flags 3) over the box from (x0, y0) to (x1, y1) with flat top and
    // underside; an underside of 0 stands on the ground. Its outline runs clockwise on the map
    // (y down), so every wall's normal points out. Callers may change its fields until Compile.
    KTSightObstacle* SightBox(float x0, float y0, float x1, float y1, float bottom, float top);
    // The same obstacle registered in no grid, for a grid of the caller's or a mobile element;
    // the caller owns it until a grid does.
    static KTSightObstacle* NewSightBox(float x0, float y0, float x1, float y1, float bottom, float top);
    // count walls of up to maxLength, anywhere inside the level, from QFRandom; the free side
    // faces either way.
    void RandomWalls(uint16_t floor, uint32_t count, float maxLength);

    // Compiles the cell tables and hands the grid over.
    std::unique_ptr<KTFastFindGrid> Compile();

    // The fixture most tests use: a 10 x 8 level with two floors holding the same room
    // (64..320 square) with a door gap in its right wall at y 160..224.
    static std::unique_ptr<KTFastFindGrid> RoomWithDoor();

private:
    std::unique_ptr<KTFastFindGrid> m_grid;
};

// A walled square of 1020 units with four square rooms inside, two on each floor band: the
// level the anticollision tests and benchmarks walk.
std::unique_ptr<KTFastFindGrid> FourRoomsLevel();

}  // namespace fixtures
