/*
 * Lays rooms out on a square raster, puts gates between neighbours and has the gates linked with
 * one another. Chain, Route and Lattice run the same sequence: AddRooms, then Join or Connect for
 * the gates, then LinkAll. The order matters, because Connect reads the room table and m_columns,
 * and LinkAll sees just the gates already in the grid's table. Rooms and gates belong to the grid,
 * the connections to the builder.
 */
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
    // LinkAll's connections sit in no table of the grid, so they are freed here, while the gates
    // still exist.
    for (uint32_t i = 0; i < m_connections.Count(); ++i) delete m_connections.At(i);
    m_grid.reset();  // deletes the rooms and the doors
}

QFGeoPoint2D GateGraphBuilder::Centre(uint32_t room) const
{
    // Room 5 with 3 columns is column 2, row 1, so its centre is (250, 150).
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
    for (uint32_t i = 0; i < count; ++i) {
        auto* room = new KTSectorMotionArea;
        const auto column = static_cast<float>(i % columns), row = static_cast<float>(i / columns);
        room->bounds = QFGeoBoundingBox2D(column * RoomSize, row * RoomSize, (column + 1) * RoomSize,
                                          (row + 1) * RoomSize);
        room->layer = 0;
        // The room's id is its place in the table, as a level's reader makes it.
        m_grid->Sectors().Add(room);
        m_rooms.push_back(room);
    }
}

KTDoor* GateGraphBuilder::Join(uint32_t roomA, uint32_t roomB)
{
    auto* door = new KTDoor;
    door->restricted = 0;
    Connect(door, roomA, roomB);
    // Connect has to run first, since it works out the middle.
    door->doorPoint = door->middle;
    return door;
}

KTSectorLink* GateGraphBuilder::Connect(KTSectorLink* gate, uint32_t roomA, uint32_t roomB)
{
    const QFGeoPoint2D a = Centre(roomA), b = Centre(roomB);
    // Rooms 0 and 1 of a row have centres (50, 50) and (150, 50): the middle is (100, 50), end A
    // (90, 50) and end B (110, 50).
    gate->middle = QFGeoPoint2D((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
    // The strap points lie 10 units to either side of the middle.
    const QFGeoVector2D step((b.x - a.x) / RoomSize * 10.0f, (b.y - a.y) / RoomSize * 10.0f);
    gate->endA = KTMapPosition(gate->middle.x - step.x, gate->middle.y - step.y, 0, m_rooms[roomA]);
    gate->endB = KTMapPosition(gate->middle.x + step.x, gate->middle.y + step.y, 0, m_rooms[roomB]);
    gate->crossingCost = (gate->endB - gate->endA).Length(1.0f) + 50.0f;
    m_rooms[roomA]->AddLink(gate, false);
    m_rooms[roomB]->AddLink(gate, true);
    m_grid->Gates().Add(gate);
    return gate;
}

KTSectorLink* GateGraphBuilder::Gate(uint32_t index) const
{
    return static_cast<KTSectorLink*>(m_grid->Gates().At(index));
}

void GateGraphBuilder::Route(const std::vector<bool>& doors)
{
    const auto count = static_cast<uint32_t>(doors.size());
    // As many columns as rooms puts them in one row; an empty list gives a single room and no
    // gate.
    AddRooms(count + 1, count + 1);
    for (uint32_t i = 0; i < count; ++i) {
        if (doors[i])
            Join(i, i + 1);
        else
            Connect(new KTSectorLink, i, i + 1);
    }
    LinkAll();
}

void GateGraphBuilder::LinkAll()
{
    QFVector<KTGateBase*>& gates = m_grid->Gates();
    for (uint32_t i = 0; i < gates.Count(); ++i) {
        // Starting at i + 1 takes each pair once: 4 gates make 6 calls.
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
        // With 3 columns and 2 rows the doors come as 0-1, 0-3, 1-2, 1-4, 2-5, 3-4, 4-5.
        if (r % columns + 1 < columns) Join(r, r + 1);
        if (r / columns + 1 < rows) Join(r, r + columns);
    }
    LinkAll();
}

}  // namespace fixtures
