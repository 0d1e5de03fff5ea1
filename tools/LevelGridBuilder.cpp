/*
 * Creates lines, zones and sight obstacles and registers them in a grid that the builder owns
 * until Compile. The constructor sizes the grid, the shape methods fill it, and Compile builds the
 * cell tables and gives the grid away, so it comes last. Room and RandomWalls are made of Wall
 * calls. RoomWithDoor and FourRoomsLevel run the whole sequence for fixed layouts.
 */
#include "tools/LevelGridBuilder.h"

#include "QFLibNG/QFRandom.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorZone.h"
#include "game/level/KTSightObstacle.h"

namespace fixtures {

LevelGridBuilder::LevelGridBuilder(uint32_t columns, uint32_t mapRows, uint16_t floorCount)
{
    KTLevelCounters::ResetForMission();
    m_grid = std::make_unique<KTFastFindGrid>();
    m_grid->SetSize(columns, mapRows);
    m_grid->SetFloorCount(floorCount);
}

LevelGridBuilder::~LevelGridBuilder() = default;

KTSectorLine* LevelGridBuilder::Wall(uint16_t floor, QFGeoPoint2D p1, QFGeoPoint2D p2)
{
    auto* line = new KTSectorLine;
    line->Set(p1, p2, 0.0f, 5.0f, nullptr);
    m_grid->RegisterLine(line, floor, true);
    return line;
}

KTGridLine* LevelGridBuilder::Line(uint16_t floor, QFGeoPoint2D p1, QFGeoPoint2D p2, uint32_t kind)
{
    auto* line = new KTGridLine;
    line->Set(p1, p2, nullptr);
    line->kind = kind;
    m_grid->RegisterLine(line, floor, true);
    return line;
}

KTGridLine* LevelGridBuilder::Add(uint16_t floor, KTGridLine* line)
{
    m_grid->RegisterLine(line, floor, true);
    return line;
}

KTSectorZone* LevelGridBuilder::Zone(uint16_t floor, const std::vector<QFGeoPoint2D>& outline)
{
    auto* zone = new KTSectorZone;
    for (const QFGeoPoint2D& p : outline) zone->AddPoint(p);
    zone->outline.GetConvexity();
    // The corners and the layer are set before the zone, its lines and its points are registered
    // from it.
    zone->layer = floor;
    m_grid->RegisterSector(zone, floor, true);
    m_grid->RegisterSectorLines(zone, floor, true);
    m_grid->RegisterSectorPoints(zone, floor, true);
    return zone;
}

void LevelGridBuilder::Room(uint16_t floor, float left, float top, float size, float gapTop, float gapBottom)
{
    const float right = left + size, bottom = top + size;
    // Anticlockwise on the map, so every normal points into the room.
    Wall(floor, QFGeoPoint2D(right, top), QFGeoPoint2D(left, top));
    // Drawn downwards, the direction is (0, 1) and the normal (1, 0), which points into the room
    // from its left wall.
    Wall(floor, QFGeoPoint2D(left, top), QFGeoPoint2D(left, bottom));
    Wall(floor, QFGeoPoint2D(left, bottom), QFGeoPoint2D(right, bottom));
    // gapTop and gapBottom are map positions, not offsets from top. For RoomWithDoor the right
    // wall at x 320 becomes two pieces, y 320 to 224 and y 160 to 64.
    if (gapTop < gapBottom) {
        Wall(floor, QFGeoPoint2D(right, bottom), QFGeoPoint2D(right, gapBottom));
        Wall(floor, QFGeoPoint2D(right, gapTop), QFGeoPoint2D(right, top));
    } else {
        Wall(floor, QFGeoPoint2D(right, bottom), QFGeoPoint2D(right, top));
    }
}

KTSightObstacle* LevelGridBuilder::SightBox(float x0, float y0, float x1, float y1, float bottom, float top)
{
    KTSightObstacle* o = NewSightBox(x0, y0, x1, y1, bottom, top);
    m_grid->RegisterSightObstacle(o, 0, true);
    return o;
}

KTSightObstacle* LevelGridBuilder::NewSightBox(float x0, float y0, float x1, float y1, float bottom,
                                               float top)
{
    auto* o = new KTSightObstacle;
    // An underside below 0.1 counts as ground for the vertices; basePlane still takes bottom as
    // given.
    const float base = bottom < 0.1f ? 0.0f : bottom;
    o->AddVertex(QFVector3(x0, y0, top), base);
    o->AddVertex(QFVector3(x1, y0, top), base);
    o->AddVertex(QFVector3(x1, y1, top), base);
    o->AddVertex(QFVector3(x0, y1, top), base);
    o->outline.GetConvexity();
    // Three corners fix the plane; the fourth follows from them.
    o->topPlane.SetCorners(QFVector3(x0, y0, top), QFVector3(x1, y0, top), QFVector3(x0, y1, top));
    o->topPlane.Update();
    o->basePlane.SetCorners(QFVector3(x0, y0, bottom), QFVector3(x1, y0, bottom), QFVector3(x0, y1, bottom));
    o->basePlane.Update();
    return o;
}

void LevelGridBuilder::RandomWalls(uint16_t floor, uint32_t count, float maxLength)
{
    // One unit short of the right edge: 10 columns give 639.
    const float width = static_cast<float>(m_grid->Columns() * 64u) - 1.0f;
    const float height = m_grid->Bounds().max.y;
    auto unit = [] { return static_cast<float>(QFRandom()) / static_cast<float>(QF_RAND_MAX); };
    for (uint32_t i = 0; i < count; ++i) {
        const QFGeoPoint2D p1(unit() * width, unit() * height);
        // Each axis moves by up to maxLength either way, and the clamps below bring the end back
        // inside the level.
        QFGeoPoint2D p2(p1.x + (unit() * 2.0f - 1.0f) * maxLength, p1.y + (unit() * 2.0f - 1.0f) * maxLength);
        p2.x = p2.x < 0 ? 0 : (p2.x > width ? width : p2.x);
        p2.y = p2.y < 0 ? 0 : (p2.y > height ? height : p2.y);
        // Equal ends would leave the wall without a direction and so without a normal. The
        // one-unit step goes left, or right when p1 is too near x 0, so it stays inside.
        if (p1 == p2) p2.x = p1.x < 1 ? p1.x + 1 : p1.x - 1;
        Wall(floor, p1, p2);
    }
}

std::unique_ptr<KTFastFindGrid> LevelGridBuilder::Compile()
{
    m_grid->CompileCellTables();
    // m_grid is null from here on, so no shape can be added afterwards.
    return std::move(m_grid);
}

std::unique_ptr<KTFastFindGrid> LevelGridBuilder::RoomWithDoor()
{
    LevelGridBuilder b(10, 8, 2);
    for (uint16_t floor = 0; floor < 2; ++floor) b.Room(floor, 64, 64, 256, 160, 224);
    return b.Compile();
}

std::unique_ptr<KTFastFindGrid> FourRoomsLevel()
{
    // 16 cells of 64 units are 1024, so the edge from 1 to 1021 fits.
    LevelGridBuilder b(16, 16, 1);
    b.Room(0, 1, 1, 1020, 0, 0);  // the level's edge
    b.Room(0, 128, 128, 256, 200, 300);
    b.Room(0, 600, 128, 256, 200, 300);
    b.Room(0, 128, 600, 256, 650, 750);
    b.Room(0, 600, 600, 256, 650, 750);
    return b.Compile();
}

}  // namespace fixtures
