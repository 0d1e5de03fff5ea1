#include "tools/GateGraphBuilder.h"

#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorMotionArea.h"

namespace fixtures {

GateGraphBuilder::GateGraphBuilder()
{
    KTLevelCounters::ResetForMission();
    m_grid = std::make_unique<KTFastFindGrid>();
}

GateGraphBuilder::~GateGraphBuilder()
{
    for (uint32_t i = 0; i < m_connections.Count(); ++i) delete m_connections.At(i);
    m_grid.reset();  // deletes the doors before the rooms they name
}

QFGeoPoint2D GateGraphBuilder::Centre(uint32_t room) const
{
    return QFGeoPoint2D((static_cast<float>(room % m_columns) + 0.5f) * RoomSize,
                        (static_cast<float>(room / m_columns) + 0.5f) * RoomSize);
}

KTDoor* GateGraphBuilder::Door(uint32_t index) const
{
    return static_cast<KTDoor*>(m_grid->Gates().At(index));
}

uint32_t GateGraphBuilder::DoorCount() const { return m_grid->Gates().Count(); }

void GateGraphBuilder::AddRooms(uint32_t count, uint32_t columns)
{
    m_columns = columns;
    for (uint32_t i = 0; i < count; ++i) m_rooms.push_back(std::make_unique<KTSectorMotionArea>());
}

KTDoor* GateGraphBuilder::Join(uint32_t roomA, uint32_t roomB)
{
    auto* door = new KTDoor;
    door->restricted = 0;
    const QFGeoPoint2D a = Centre(roomA), b = Centre(roomB);
    door->doorPoint = QFGeoPoint2D((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    // The strap points lie 10 units to either side of the door point.
    const QFGeoVector2D step((b.x - a.x) / RoomSize * 10.0f, (b.y - a.y) / RoomSize * 10.0f);
    door->endA =
        KTMapPosition(door->doorPoint.x - step.x, door->doorPoint.y - step.y, 0, m_rooms[roomA].get());
    door->endB =
        KTMapPosition(door->doorPoint.x + step.x, door->doorPoint.y + step.y, 0, m_rooms[roomB].get());
    door->crossingCost = (door->endB - door->endA).Length(1.0f) + 50.0f;
    m_rooms[roomA]->AddLink(door, false);
    m_rooms[roomB]->AddLink(door, true);
    m_grid->Gates().Add(door);
    return door;
}

void GateGraphBuilder::LinkAll()
{
    QFVector<KTGateBase*>& gates = m_grid->Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        for (uint32_t j = i + 1; j < gates.Count(); ++j) gates.At(i)->LinkGates(*gates.At(j), m_connections);
    }
}

void GateGraphBuilder::Chain(uint32_t gates)
{
    AddRooms(gates + 1, gates + 1);
    for (uint32_t i = 0; i < gates; ++i) Join(i, i + 1);
    LinkAll();
}

void GateGraphBuilder::Lattice(uint32_t columns, uint32_t rows)
{
    AddRooms(columns * rows, columns);
    for (uint32_t r = 0; r < columns * rows; ++r) {
        if (r % columns + 1 < columns) Join(r, r + 1);
        if (r / columns + 1 < rows) Join(r, r + columns);
    }
    LinkAll();
}

}  // namespace fixtures
