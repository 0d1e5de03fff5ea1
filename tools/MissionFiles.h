#pragma once
// Builders of the mission file (".lwm") and of the level pictures: the head, the element group
// with its arrival points, the building tenants, and the ".map" and ".min" pictures.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/ChunkFileBuilder.h"
#include "tools/LevelPainter.h"
#include "tools/NpcRecordFiles.h"
#include "tools/PcRecordFiles.h"

namespace fixtures {

// One arrival point of the player's group ("GOOD").
struct BeamMeSpec {
    int16_t x = 0, y = 0;
    uint32_t direction = 0;
    uint32_t idle = 0;
    uint16_t projectionArea = 0xFFFF;
    uint16_t sector = 0;
    uint16_t layer = 0;
    uint32_t material = 0;
    uint16_t flags = 0;       // ten bits, one byte each in the file
    std::string scriptClass;  // empty: no name
};

void HeadChunk(ChunkFileBuilder& b, uint32_t levelId, const std::string& mapName);
void MiscChunk(ChunkFileBuilder& b, uint32_t levelId, uint32_t defaultMaterial);
void BeamMeChunk(ChunkFileBuilder& b, const std::vector<BeamMeSpec>& points);
// An element chunk ("PRIS", "TGET", "CIVI", "EVIL", "CART", "BONU", "ANIM"): the count, then
// each record as its element class writes it.
void ElementRecordsChunk(ChunkFileBuilder& b, const char (&tag)[5], uint32_t version,
                         const std::vector<std::string>& records);
// "ELEM" holding "GOOD" and then the other sub-chunks (already framed).
void ElementGroupChunk(ChunkFileBuilder& b, const std::vector<BeamMeSpec>& points,
                       const std::vector<std::string>& subChunks = {});
// Per building, the tenants' saved element indexes.
void TenantsChunk(ChunkFileBuilder& b, const std::vector<std::vector<uint16_t>>& buildings);

struct MissionSpec {
    uint32_t levelId = 1;
    std::string mapName = "demo";
    std::vector<BeamMeSpec> points;
    // Framed sub-chunks of "ELEM" after "GOOD".
    std::vector<std::string> elementSubChunks;
    std::vector<std::vector<uint16_t>> tenants;  // no "GUYS" when empty
    // Chunks placed after "HEAD", before the element group (already framed).
    std::string extraChunks;
    // Chunks placed after the element group and the tenants (already framed).
    std::string trailingChunks;
};
// "LWMI" with "HEAD", the extra chunks, "ELEM", "GUYS" and the trailing chunks.
std::string MissionFile(const MissionSpec& spec);

// The pictures of a level: name.map, and name.min and name_PO.min, the map scaled down to an
// eighth of its sides.
bool WriteLevelPictures(const std::filesystem::path& folder, const std::string& name, const Picture565& map,
                        std::string& error);
// The same for a level of that size with nothing on its ground.
bool WriteLevelPictures(const std::filesystem::path& folder, const std::string& name, uint16_t width,
                        uint16_t height, std::string& error);

// The demo mission's script point beside the door in room B, where the lever sends the soldier
// (location 1, after room A's point), and its way out, which comes after it (location 3).
constexpr int32_t kDemoPostLocation = 1;
constexpr int32_t kDemoMissionExitLocation = 3;

// The demo's civilian (a "CIV1" the player may talk to, the building's tenant) and soldier (a
// "GAN1" carrying a "REVO", posted in room B).
CivilianRecord DemoCivilian();
SoldierRecord DemoSoldier();
// The demo mission's own player character: a "GAN4" standing in room B, which the mission
// keeps deactivated until its script lets the player lead it.
PcRecord DemoPrisoner();

// The demo mission as the mission world loads it: the proto-level (the demo level's geometry,
// zones, masks, patches and grey zones, with "MISC", in the outer chunk "LWPL"), the mission
// ("HEAD", the demo mission's script, door, way and AI chunks, two arrival points in room A,
// the civilian, the soldier, the lever in room A, the mission's own player character, the
// building with the civilian as its tenant), and the 1024 x 768 pictures painted from the
// level's records.
constexpr uint32_t kDemoLevelId = 1;
MissionSpec DemoMissionSpec();
// The demo level's picture and masks. The demo mission's level zones carry those masks in place
// of the level zones' own, so that what a figure walks behind is what the picture shows.
PaintedLevel PaintDemoLevel();
LevelZonesRecord DemoMissionLevelZones(const PaintedLevel& painted);
bool WriteDemoMissionFiles(const std::filesystem::path& root, std::string& error);

}  // namespace fixtures
