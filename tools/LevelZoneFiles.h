#pragma once
// Writes the level's remaining chunks as their readers take them: the proto-level's jump zones
// ("JZ  ") and obstacle masks (MASK), the mission file's script chunk (SCRP), network of ways
// (PWAY) and AI points ("AI  " with AMBU, REIN, SEAR and WPSP). Also the demo level's zones and
// mission, the whole two files, and stand-ins for the mission world's chunk loops over them.

#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "tools/PatchLevelFiles.h"
#include "tools/ProtoLevelFiles.h"

class KTFastFindGrid;
class KTHikingGuide;
class KTLevelZoneReader;
class KTPatchLevel;
class QFFile;

namespace fixtures {

struct JumpLineRecord {
    int16_t x1 = 0, y1 = 0, h1 = 0, x2 = 0, y2 = 0, h2 = 0;
    uint16_t zone = 0;
};
struct JumpZoneRecord {
    OutlineRecord outline;
    uint16_t area = 0, floor = 0;
    uint8_t jumpFlag = 0;
};
struct JumpPairRecord {
    JumpLineRecord a, b;
    uint8_t value = 0;
};
struct MaskRecord {
    uint16_t floor = 0;
    uint8_t flags = 0;
    OutlineRecord outline1, outline2;  // written when flags 1, 2 say so
    int16_t x = 0, y = 0, width = 0, height = 0;
    std::string byteMap;
    std::vector<uint16_t> obstacles;  // written when flag 16 says so
};
struct LevelZonesRecord {
    std::vector<JumpZoneRecord> jumpZones;
    std::vector<JumpPairRecord> jumpPairs;
    std::vector<MaskRecord> masks;
    std::vector<PatchRecord> patches;
    std::vector<GreyZoneRecord> greyZones;
};

struct PlaceRecord {
    int16_t x = 0, y = 0;
    uint16_t sector = 0xFFFF, floor = 0;
};
struct SearchRecord {
    PlaceRecord place;
    uint16_t direction = 0;
};
struct ReinforcementRecord {
    int16_t x = 0, y = 0;
    uint32_t direction = 0;
    uint16_t sector = 0, floor = 0;
};
struct WayPointRecord {
    PlaceRecord place;
    uint8_t hasScript = 0;
    std::string data;
};
// One sub-chunk of "AI  ": its tag and body.
struct AIChunkRecord {
    std::string tag;
    std::string body;
};
struct ScriptSectorRecord {
    OutlineRecord outline;
    uint16_t value = 0, floor = 0;
    uint8_t hasScript = 0;
    std::string className;  // written when hasScript says so
};
struct MissionRecord {
    std::vector<PlaceRecord> scriptPoints;
    std::vector<ScriptSectorRecord> scriptSectors;
    std::vector<DoorDataRecord> doorData;
    std::vector<std::vector<WayPointRecord>> ways;
    std::vector<AIChunkRecord> ai;
};

std::string JumpZoneBody(const LevelZonesRecord& zones);
std::string MaskBody(const LevelZonesRecord& zones);
std::string PlacesBody(const std::vector<PlaceRecord>& places);  // AMBU and WPSP
std::string SearchBody(const std::vector<SearchRecord>& points);
std::string ReinforcementBody(const std::vector<ReinforcementRecord>& records);
std::string WaysBody(const std::vector<std::vector<WayPointRecord>>& ways);
std::string WayPointBytes(const WayPointRecord& point);
std::string AIBody(const std::vector<AIChunkRecord>& chunks);
std::string ScriptBody(const MissionRecord& mission);

// The proto-level with its jump zones, masks, patches and grey zones after its other chunks,
// and the mission file: the outer "LWMI" chunk holding SCRP, RDOR, PWAY and "AI  ".
std::string FullProtoLevelFile(const ProtoLevelRecord& level, const LevelZonesRecord& zones);
std::string MissionFile(const MissionRecord& mission);

// The demo level's two jump zones (in room C on floor 1 and room A below it, joined by one pair
// of lines), its masks, the patches and grey zones of the patch builder; and its mission: a
// script point and a script sector in room A, the way out in room B, the patches' door data, one way across
// room B, one round room A's pillar and the civilian's way across room A with a pause at its middle point,
// cover, search and waypoint points, and a reinforcement entry at the level's bottom edge.
LevelZonesRecord DemoLevelZones();
// The class of the demo's way out, a script zone at room B's far corner: location 2.
constexpr const char* kDemoExitClass = "Exit";
constexpr int32_t kDemoExitLocation = 2;
MissionRecord DemoMission();
bool WriteDemoMission(const std::filesystem::path& root, std::string& error);

// The mission world's chunk loops: every reader in file order, unknown tags skipped.
void ReadFullProtoLevel(QFFile& file, KTProtoLevel& level, KTLevelZoneReader& zones, KTPatchLevel& patches);
void ReadMission(QFFile& file, KTFastFindGrid& grid, KTLevelZoneReader& zones, KTPatchLevel& patches,
                 KTHikingGuide& ways);

}  // namespace fixtures
