#pragma once
// Writes proto-level files as the level's chunk readers take them: the motion chunk with the
// pathfinder's graph, material zones, sight obstacles, bonds, lifts, buildings and their doors,
// light zones and corners. Also the small demo level (two rooms joined by a door, a lift
// between two floors, a building) and a stand-in for the mission world's chunk loop.

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "game/level/KTPathGraphRecord.h"
#include "game/level/KTSightObstacleRecord.h"

class KTProtoLevel;
class QFFile;

namespace fixtures {
class ByteWriter;
}

namespace fixtures {

using OutlineRecord = std::vector<std::pair<int16_t, int16_t>>;

struct DoorRecord {
    uint8_t type = 0, restricted = 1;
    uint8_t refusePCs = 0, refuseSoldiers = 0, refuseCivilians = 0;
    uint8_t otherPCs = 0, otherSoldiers = 0, otherCivilians = 0;
    OutlineRecord outline;
    int16_t bx = 0, by = 0;
    uint16_t bSector = 0, bFloor = 0;
    int16_t px = 0, py = 0;
    int16_t ax = 0, ay = 0;
    uint16_t aSector = 0, aFloor = 0;
};

struct ZoneRecord {
    uint32_t level = 0;
    OutlineRecord outline;
};

struct MotionGroupRecord {
    bool lift = false;
    uint32_t level = 0;
    OutlineRecord outline;
    std::vector<std::array<int16_t, 4>> segments;
    std::vector<ZoneRecord> zones;
};

struct LiftRecord {
    uint16_t sector = 0;
    uint8_t type = 1;
    std::vector<DoorRecord> doors;
    int16_t level = 0;
};

struct BuildingEntry {
    uint32_t kind = 0;  // 0 building, 1 door list, 2 building part; others carry nothing
    std::vector<DoorRecord> doors;
};

struct CornerRecord {
    OutlineRecord outline;
    OutlineRecord polyline;
    uint16_t area = 0, floor = 0;
};

struct MaterialRecord {
    uint8_t material = 0;
    OutlineRecord outline;
};

struct LightRecord {
    OutlineRecord outline;
    float x = 0, y = 0, z = 0;
    int16_t strength = 0;
    std::vector<uint16_t> links;
};

struct BondRecord {
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint16_t areaA = 0xFFFF, areaB = 0xFFFF;
    uint16_t floor = 0;
};

struct ProtoLevelRecord {
    std::vector<std::vector<MotionGroupRecord>> floors;
    KTPathGraphRecord graph;
    std::vector<MaterialRecord> materials;
    std::vector<uint16_t> defaultMaterials;
    std::vector<KTSightObstacleRecord> obstacles;
    std::vector<BondRecord> bonds;
    std::vector<LiftRecord> lifts;
    std::vector<BuildingEntry> buildings;
    std::vector<LightRecord> lights;
    std::vector<CornerRecord> corners;
};

// The body of each chunk (without its header), and the whole file: MOVE, "MAT ", SGHT, BOND,
// LIFT, BUIL, "LZ2 ", CORN, in the order the readers need.
std::string MotionBody(const ProtoLevelRecord& level);
std::string GraphBody(const KTPathGraphRecord& graph);
std::string SightObstacleRecordBytes(const KTSightObstacleRecord& record);
// The older form of a sight obstacle record: the pair as layer then sector id, no byte D and no
// material zones, then the two speed factors, the legacy byte and one float more.
struct LegacySightFields {
    float heightSpeedFactor = 1.0f, groundSpeedFactor = 1.0f;
    uint8_t flag = 0;
    float dropped = 0.0f;
};
std::string LegacySightObstacleRecordBytes(const KTSightObstacleRecord& record,
                                           const LegacySightFields& legacy);
std::string DoorRecordBytes(const DoorRecord& door);
std::string ProtoLevelFile(const ProtoLevelRecord& level);

// The demo level on a grid of 16 x 12 cells with two floors. Sectors by id: 0 room A, 1 a zone
// of room A, 2 room B, 3 the lift (type 3, players only), all on floor 0; 4 room C on floor 1;
// 5 the outside sector. Room A and room B share the door list's door; the lift joins room A
// (door 0 of the lift) and room C (door 1); the building is reached from room B.
ProtoLevelRecord DemoLevel();
constexpr uint32_t kDemoColumns = 16, kDemoRows = 12;
bool WriteDemoLevel(const std::filesystem::path& root, std::string& error);

// Runs the level's readers over the file's chunks in file order, skipping tags they do not
// know, as the mission world's loader does.
void ReadProtoLevel(QFFile& file, KTProtoLevel& level);

// Loads the chunk of that tag when it is one of the proto level's own; false leaves it unread
// for the other readers of a fuller file.
bool ReadProtoLevelChunk(QFFile& file, KTProtoLevel& level, uint32_t tag);

// Record pieces the other level builders write the same way: a signed 16-bit field, and an
// outline as a u16 point count and x, y pairs.
void WriteI16(ByteWriter& out, int16_t v);
void WriteOutline(ByteWriter& out, const OutlineRecord& points);
// The axis-aligned rectangle from (x0, y0) to (x1, y1), corners in that winding.
OutlineRecord BoxOutline(int16_t x0, int16_t y0, int16_t x1, int16_t y1);

}  // namespace fixtures
