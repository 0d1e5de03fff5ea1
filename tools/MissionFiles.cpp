/*
 * Builds a level's files for the demo: a proto-level, a mission and three pictures. The chunk
 * functions append to the caller's ChunkFileBuilder and close the chunk they open, so nesting
 * follows from calling them between the caller's own Begin and End. MissionFile joins them from a
 * MissionSpec, whose ready-framed strings are copied in as they are. The demo functions return
 * fixed records that refer to the same sectors, ways and positions, so a change in one may need a
 * change in another.
 */
#include "tools/MissionFiles.h"

#include <fstream>
#include <utility>

#include "tools/FileWriting.h"
#include "tools/LevelPainter.h"
#include "tools/LevelZoneFiles.h"
#include "tools/MobileFiles.h"
#include "tools/NpcRecordFiles.h"
#include "tools/ObjectRecordFiles.h"
#include "tools/PictureFiles.h"
#include "tools/SoundSourceFiles.h"
#include "tools/TargetFiles.h"

namespace fixtures {

namespace {
// The length goes first in 16 bits and no terminator follows, so the text must stay below 65536
// bytes.
void String(ChunkFileBuilder& b, const std::string& text)
{
    b.U16(static_cast<uint16_t>(text.size())).Bytes(text);
}
}  // namespace

void HeadChunk(ChunkFileBuilder& b, uint32_t levelId, const std::string& mapName)
{
    b.Begin("HEAD", 3).U32(levelId).U32(0);
    String(b, mapName);
    b.U32(0).End();
}

void MiscChunk(ChunkFileBuilder& b, uint32_t levelId, uint32_t defaultMaterial)
{
    b.Begin("MISC", 2).U32(levelId).U8(0).U32(defaultMaterial).End();
}

void BeamMeChunk(ChunkFileBuilder& b, const std::vector<BeamMeSpec>& points)
{
    b.Begin("GOOD", 3).U16(static_cast<uint16_t>(points.size()));
    for (const BeamMeSpec& p : points) {
        // The casts keep the bit pattern of negative coordinates: -1 is written as 0xFFFF.
        b.U16(static_cast<uint16_t>(p.x)).U16(static_cast<uint16_t>(p.y)).U32(p.direction).U32(p.idle);
        b.U16(p.projectionArea).U16(p.sector).U16(p.layer).U32(p.material);
        // The lowest bit goes first: flags of 5 give the bytes 1, 0, 1 and then seven zeros. Bits
        // above the tenth are dropped.
        for (int bit = 0; bit < 10; ++bit) b.U8((p.flags >> bit) & 1);
        // This byte tells whether a name follows, so an empty name costs one byte and has no
        // length field.
        b.U8(p.scriptClass.empty() ? 0 : 1);
        if (!p.scriptClass.empty()) String(b, p.scriptClass);
        b.U8(0);
    }
    b.End();
}

void ElementRecordsChunk(ChunkFileBuilder& b, const char (&tag)[5], uint32_t version,
                         const std::vector<std::string>& records)
{
    b.Begin(tag, version).U16(static_cast<uint16_t>(records.size()));
    // No length is written between records, so a record of the wrong size would shift all that
    // follow it in the chunk.
    for (const std::string& record : records) b.Bytes(record);
    b.End();
}

void ElementGroupChunk(ChunkFileBuilder& b, const std::vector<BeamMeSpec>& points,
                       const std::vector<std::string>& subChunks)
{
    // The extra 1 counts the "GOOD" chunk, which is written even when there are no points.
    b.Begin("ELEM", 2).U16(static_cast<uint16_t>(1 + subChunks.size()));
    BeamMeChunk(b, points);
    for (const std::string& chunk : subChunks) b.Bytes(chunk);
    b.End();
}

void TenantsChunk(ChunkFileBuilder& b, const std::vector<std::vector<uint16_t>>& buildings)
{
    b.Begin("GUYS", 2).U16(static_cast<uint16_t>(buildings.size()));
    for (const auto& tenants : buildings) {
        // A building without tenants still writes its count of 0 and the closing byte, so the
        // buildings stay matched to their positions in the list.
        b.U16(static_cast<uint16_t>(tenants.size()));
        for (uint16_t index : tenants) b.U16(index);
        b.U8(0);
    }
    b.End();
}

std::string MissionFile(const MissionSpec& spec)
{
    ChunkFileBuilder b;
    // The outer chunk stays open until the last part is in, which places the others inside it. An
    // empty string in the spec adds nothing.
    b.Begin("LWMI", 1);
    HeadChunk(b, spec.levelId, spec.mapName);
    b.Bytes(spec.extraChunks);
    ElementGroupChunk(b, spec.points, spec.elementSubChunks);
    if (!spec.tenants.empty()) TenantsChunk(b, spec.tenants);
    b.Bytes(spec.trailingChunks);
    b.End();
    return b.Str();
}

bool WriteLevelPictures(const std::filesystem::path& folder, const std::string& name, const Picture565& map,
                        std::string& error)
{
    auto write = [&](const std::string& file, const Picture565& picture) {
        // The stream creates no folders, so the folder must exist already; a file of the same name
        // is emptied first.
        std::ofstream out(folder / file, std::ios::binary | std::ios::trunc);
        out << PictureRecord(picture, 1);
        if (!out) {
            error = (folder / file).string() + ": cannot write";
            return false;
        }
        return true;
    };
    // An eighth of each side, rounded down but never 0: 1024 gives 128, and 5 gives 1.
    const uint16_t mw = static_cast<uint16_t>(map.width / 8 ? map.width / 8 : 1);
    const uint16_t mh = static_cast<uint16_t>(map.height / 8 ? map.height / 8 : 1);
    const Picture565 small = ShrinkPicture(map, mw, mh);
    // The first failure ends the chain, and pictures written before it stay on disk.
    return write(name + ".map", map) && write(name + ".min", small) && write(name + "_PO.min", small);
}

bool WriteLevelPictures(const std::filesystem::path& folder, const std::string& name, uint16_t width,
                        uint16_t height, std::string& error)
{
    return WriteLevelPictures(folder, name, PaintLevel({}, {}, width, height).picture, error);
}

CivilianRecord DemoCivilian()
{
    CivilianRecord civilian;
    civilian.profile = "CIV1";
    civilian.npc.actor.x = 240, civilian.npc.actor.y = 90;
    civilian.npc.actor.direction = 4;
    civilian.npc.actor.sector = 0;
    civilian.npc.actor.idleAction = 0;
    // Its own way across room A; no alert route.
    civilian.npc.npc.aiValueA = 2;
    civilian.npc.npc.aiValueB = 0xFFFF;
    civilian.talkFlag = 1;
    civilian.escortable = 1;
    return civilian;
}

SoldierRecord DemoSoldier()
{
    SoldierRecord soldier;
    soldier.profile = "FED1";
    NpcRecord& npc = soldier.npc;
    npc.actor.x = 880, npc.actor.y = 160;
    // Its back to the prisoner, who comes from the room's west; on its post from the start, where
    // it takes its revolver in hand.
    npc.actor.direction = 4;
    npc.actor.idleAction = 0;
    npc.actor.sector = 2;
    // On its post: neither a duty route nor an alert route.
    npc.npc.aiValueA = 0xFFFF;
    npc.npc.aiValueB = 0xFFFF;
    npc.npc.hasPost = true;
    // The post repeats the actor's own position and sector, which is what puts the soldier on it
    // from the start; move both together.
    npc.npc.postX = 880, npc.npc.postY = 160, npc.npc.postSector = 2;
    soldier.objects = {{"REVO", 0, 0, false}};
    soldier.attitude = 2;
    return soldier;
}

PcRecord DemoPrisoner()
{
    PcRecord pc;
    // Sector 2 is the soldier's too, and an x of 700 against 880 puts the prisoner to its west,
    // behind the soldier's back.
    pc.actor.x = 700, pc.actor.y = 300;
    pc.actor.direction = 12;
    pc.actor.sector = 2;
    pc.profileIndex = 3;
    return pc;
}

MissionSpec DemoMissionSpec()
{
    MissionSpec mission;
    mission.levelId = kDemoLevelId;
    mission.mapName = "demo";
    BeamMeSpec first, second;
    first.x = 256, first.y = 256, first.direction = 4;
    second.x = 320, second.y = 320, second.direction = 6;
    mission.points = {first, second};
    // A civilian walking its way across room A, and a soldier with a revolver standing on its
    // post in room B.
    ChunkFileBuilder civilians, soldiers, pcs;
    // Each element chunk gets a builder of its own, because ElementGroupChunk counts and copies
    // finished strings.
    ElementRecordsChunk(civilians, "CIVI", 6, {CivilianRecordBytes(DemoCivilian())});
    ElementRecordsChunk(soldiers, "EVIL", 6, {SoldierRecordBytes(DemoSoldier())});
    // The lever in room A and the mission's own player character in room B, after the
    // characters so that their saved indexes stay.
    ChunkFileBuilder targets;
    ElementRecordsChunk(targets, "TGET", 7, {TargetRecordBytes(DemoTarget())});
    ElementRecordsChunk(pcs, "PRIS", 1, {PcRecordBytes(DemoPrisoner())});
    mission.elementSubChunks = {civilians.Str(), soldiers.Str(), targets.Str(), pcs.Str()};
    // The building stands empty: the civilian lives in room A.
    mission.tenants = {{}};
    // The chunks inside the zone builder's mission file, past its outer chunk's header.
    constexpr size_t OuterHeader = 12;
    MissionRecord record = DemoMission();
    // Added at the end, so the points already in the record keep their positions.
    record.scriptPoints.push_back({580, 230, 2, 0});
    // Without the outer header, the inner chunks are still framed and can sit directly in this
    // mission's outer chunk. The cut is right only while that header takes 12 bytes.
    mission.extraChunks = MissionFile(record).substr(OuterHeader);
    // The cart, once the ways are read, and the objects lying in room A.
    mission.trailingChunks = CartChunk({DemoCart()}) + BonusChunk(DemoBonuses());
    return mission;
}

PaintedLevel PaintDemoLevel() { return PaintLevel(DemoLevel(), DemoLevelZones(), 1024, 768); }

// Takes the painted level from the caller, so that one painting can serve both the masks and the
// picture.
LevelZonesRecord DemoMissionLevelZones(const PaintedLevel& painted)
{
    LevelZonesRecord zones = DemoLevelZones();
    zones.masks = painted.masks;
    return zones;
}

bool WriteDemoMissionFiles(const std::filesystem::path& root, std::string& error)
{
    const std::filesystem::path folder = root / "Data" / "Levels";
    ChunkFileBuilder proto;
    proto.Begin("LWPL", 1);
    MiscChunk(proto, kDemoLevelId, 0);
    // Painted once for two uses: its masks go into the proto-level here, and its picture is
    // written at the end.
    const PaintedLevel painted = PaintDemoLevel();
    proto.Bytes(FullProtoLevelFile(DemoLevel(), DemoMissionLevelZones(painted)));
    // The ground effect, once the grid's sectors are read.
    ElementRecordsChunk(proto, "ANIM", 2, {EffectRecordBytes(DemoGroundEffect())});
    SoundChunk(proto, DemoSoundSources());
    proto.End();
    const MissionSpec mission = DemoMissionSpec();
    // Both chunk files come before the pictures. The first failure ends the work, so a "demo.lwp"
    // may be left without its mission.
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"demo.lwp", proto.Str()},
                                      std::pair<std::string, std::string>{"demo.lwm", MissionFile(mission)}})
        if (!WriteFileBytes(folder / name, bytes, error)) return false;
    return WriteLevelPictures(folder, "demo", painted.picture, error);
}

}  // namespace fixtures
