#pragma once
// Writes the level chunks of patches and what hangs on them: "PAT " (patch records with their
// effect element records), GRYZ (grey zones) and the mission file's RDOR (door data of the
// patches). Also the demo level with a real door patch on its door between rooms A and B, an
// auto-opening trigger patch in room B, a door grey zone and a plain one, and a stand-in for
// the mission world's chunk loop over both kinds of chunks.

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/ProtoLevelFiles.h"

class KTPatchLevel;
class KTProtoLevel;
class QFFile;

namespace fixtures {

// The effect element's level record, its sprite's part first.
struct EffectRecord {
    std::string scriptFile = "patches", profile = "door";
    int16_t x = 0, y = 0;
    uint16_t height = 0;
    uint8_t shaded = 1, inWorld = 1, alwaysShown = 0;
    OutlineRecord outline;
    uint16_t sector = 0;
};

struct PatchStateRecord {
    uint32_t animation = 600, transition = 600;
    std::vector<std::pair<uint16_t, uint16_t>> masks;  // floor, index
    std::vector<uint16_t> sightObstacles;
    OutlineRecord sectors[3];
};

struct LookZoneRecord {
    OutlineRecord outline;
    uint16_t area = 0xFFFF, floor = 0;
};

struct PatchRecord {
    uint8_t realDoor = 0;
    EffectRecord effect;
    uint8_t autoOpen = 0;
    uint32_t pathMaskCode = 0;
    uint16_t graphSector = 0, graphFloor = 0;
    int16_t x = 0, y = 0;
    uint16_t sector = 0, firstFloor = 0;
    uint8_t repeat = 1, bake = 0, spare = 0;
    PatchStateRecord states[2];
    OutlineRecord trigger, second;  // not a real door
    uint8_t doorsOwned = 1;         // not a real door
    std::vector<uint16_t> doors;
    uint16_t floor = 0;
    std::vector<LookZoneRecord> lookZones;  // real door
    std::string scriptClass;                // empty: no script
};

struct GreyZoneRecord {
    uint16_t x = 0, y = 0, w = 0, h = 0;
    std::string mask;
    int32_t patch = -1;
    std::vector<uint16_t> areas;  // plain zones
};

struct DoorDataRecord {
    uint32_t patch = 0;
    uint32_t profile = 0;
    uint8_t soldiers = 1, civilians = 1;
    uint32_t state = 1;
};

std::string EffectRecordBytes(const EffectRecord& effect);
std::string PatchRecordBytes(const PatchRecord& patch);
std::string GreyZoneRecordBytes(const GreyZoneRecord& zone);
// Whole chunks, header included.
std::string PatchChunk(const std::vector<PatchRecord>& patches);
std::string GreyZoneChunk(const std::vector<GreyZoneRecord>& zones);
std::string DoorDataChunk(const std::vector<DoorDataRecord>& records);
// A mask of whole rows with every bit of the rectangle set.
std::string FullMask(uint16_t w, uint16_t h);

// The demo level's gate of the door between rooms A and B (the building chunk's door list).
constexpr uint16_t kDemoDoorGate = 2;
// Patch 0: a real door on that gate, animations 1 (closed) and 2 (open) with transition 3 to
// open and 4 to close, a mask-free state switch of sight obstacle 1 (the pillar, on while
// closed), a look zone in room A onto room B, script class "DemoDoor" when asked for.
// Patch 1: an auto-opening hatch in room B whose trigger sector is Box(600, 100, 700, 200) on
// floor 0; state 1 has a patch sector, no transitions.
std::vector<PatchRecord> DemoPatches(const std::string& doorScript = "");
// Grey zone 0 hides room B's corner (600, 64)-(664, 96), a plain zone of room B; zone 1 is the
// door zone of patch 0 over (416, 224)-(436, 240).
std::vector<GreyZoneRecord> DemoGreyZones();
// The demo level followed by its "PAT " and GRYZ chunks.
std::string DemoPatchLevelFile(const std::string& doorScript = "");

// The mission world's loop over a proto-level or mission file: the proto-level's readers, the
// patch, grey-zone and door readers; unknown tags are skipped.
void ReadPatchLevel(QFFile& file, KTProtoLevel& level, KTPatchLevel& patches);

}  // namespace fixtures
