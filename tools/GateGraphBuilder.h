#pragma once
// Builds gate graphs in memory for the link search's tests and benchmark: walkable areas joined
// by doors that anybody may pass (or plain passages), either in a chain or as a lattice of
// rooms with a door between every two neighbours. The doors sit in the grid's gate table and are linked.

#include <cstdint>
#include <memory>
#include <vector>

#include "QFLibNG/QFVector.h"
#include "game/level/KTGateBase.h"

class KTDoor;
class KTFastFindGrid;
class KTSectorLink;
class KTSectorMotionArea;

namespace fixtures {

class GateGraphBuilder {
public:
    // Room r of the lattice is a square of this side at column r % columns, row r / columns.
    static constexpr float RoomSize = 100.0f;

    GateGraphBuilder();
    ~GateGraphBuilder();
    GateGraphBuilder(const GateGraphBuilder&) = delete;
    GateGraphBuilder& operator=(const GateGraphBuilder&) = delete;

    // gates doors in a row: door i has end A in room i and end B in room i + 1.
    void Chain(uint32_t gates);
    // A chain as above whose gate i is a door when doors[i], else a plain passage (a link of
    // gate kind 0, which anybody crosses without opening anything).
    void Route(const std::vector<bool>& doors);
    // columns x rows rooms; doors to the right neighbour, then to the one below, room by room.
    void Lattice(uint32_t columns, uint32_t rows);

    KTFastFindGrid& Grid() { return *m_grid; }
    KTSectorMotionArea* Room(uint32_t index) const { return m_rooms[index]; }
    uint32_t RoomCount() const { return static_cast<uint32_t>(m_rooms.size()); }
    QFGeoPoint2D Centre(uint32_t room) const;
    KTDoor* Door(uint32_t index) const;
    KTSectorLink* Gate(uint32_t index) const;
    uint32_t DoorCount() const;

private:
    void AddRooms(uint32_t count, uint32_t columns);
    KTDoor* Join(uint32_t roomA, uint32_t roomB);
    // The gate between the two rooms, linked into both; a door or a plain passage.
    KTSectorLink* Connect(KTSectorLink* gate, uint32_t roomA, uint32_t roomB);
    void LinkAll();

    std::unique_ptr<KTFastFindGrid> m_grid;
    std::vector<KTSectorMotionArea*> m_rooms;  // in the grid's sector table, which owns them
    uint32_t m_columns = 1;
    QFVector<KTGateConnection*> m_connections;
};

}  // namespace fixtures
