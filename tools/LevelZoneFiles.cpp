/*
 * Turns the level's zone and mission records into the bytes of two chunk files, supplies the
 * demo's records, and reads such files back through the game's own loaders. The body functions
 * write a 16-bit count and then the records, and the two file functions wrap those bodies in
 * tagged chunks. Field order and the flags that switch optional fields on form the contract
 * between the two sides, so a change to a body needs the same change in its loader.
 */
#include "tools/LevelZoneFiles.h"

#include "game/app/KTChunks.h"
#include "game/level/KTHikingGuide.h"
#include "game/level/KTLevelAI.h"
#include "game/level/KTLevelZoneReader.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTProtoLevel.h"
#include "tools/ByteWriter.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/FileWriting.h"
#include "tools/MacroAssembler.h"
#include "tools/MobileFiles.h"

namespace fixtures {

namespace {

// Writes eight bytes, four 16-bit values. A sector left at its default goes out as 0xFFFF.
void Place(ByteWriter& out, const PlaceRecord& p)
{
    WriteI16(out, p.x), WriteI16(out, p.y);
    out.U16(p.sector).U16(p.floor);
}

void Line(ByteWriter& out, const JumpLineRecord& l)
{
    WriteI16(out, l.x1), WriteI16(out, l.y1), WriteI16(out, l.h1), WriteI16(out, l.x2), WriteI16(out, l.y2),
        WriteI16(out, l.h2);
    out.U16(l.zone);
}

}  // namespace

// Both lists write their count even when empty, so a level without jump zones still gets a valid
// body of four zero bytes.
std::string JumpZoneBody(const LevelZonesRecord& zones)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(zones.jumpZones.size()));
    for (const JumpZoneRecord& z : zones.jumpZones) {
        WriteOutline(out, z.outline);
        out.U16(z.area).U16(z.floor).U8(z.jumpFlag);
    }
    out.U16(static_cast<uint16_t>(zones.jumpPairs.size()));
    for (const JumpPairRecord& p : zones.jumpPairs) {
        Line(out, p.a);
        Line(out, p.b);
        out.U8(p.value);
    }
    return out.Str();
}

// The flags byte goes out ahead of the optional fields because it tells which of them follow. A
// filled outline or obstacle list whose bit is clear is left out silently, so whoever builds a
// record must keep flags and fields in step.
std::string MaskBody(const LevelZonesRecord& zones)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(zones.masks.size()));
    for (const MaskRecord& m : zones.masks) {
        out.U16(m.floor).U8(m.flags);
        if (m.flags & 1) WriteOutline(out, m.outline1);
        if (m.flags & 2) WriteOutline(out, m.outline2);
        WriteI16(out, m.x), WriteI16(out, m.y), WriteI16(out, m.width), WriteI16(out, m.height);
        // The length field has 16 bits, so a byte map must stay below 65536 bytes for the two to
        // agree.
        out.U16(static_cast<uint16_t>(m.byteMap.size())).Bytes(m.byteMap);
        if (m.flags & 16) {
            out.U16(static_cast<uint16_t>(m.obstacles.size()));
            for (uint16_t o : m.obstacles) out.U16(o);
        }
    }
    return out.Str();
}

std::string PlacesBody(const std::vector<PlaceRecord>& places)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(places.size()));
    for (const PlaceRecord& p : places) Place(out, p);
    return out.Str();
}

std::string SearchBody(const std::vector<SearchRecord>& points)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(points.size()));
    for (const SearchRecord& p : points) {
        Place(out, p.place);
        out.U16(p.direction);
    }
    return out.Str();
}

std::string ReinforcementBody(const std::vector<ReinforcementRecord>& records)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(records.size()));
    for (const ReinforcementRecord& r : records) {
        WriteI16(out, r.x), WriteI16(out, r.y);
        // The zeros after the direction hold six bytes that the record has no field for. They must
        // stay, or sector and floor would move forward; a record takes 18 bytes in all.
        out.U32(r.direction).U32(0).U16(0).U16(r.sector).U16(r.floor);
    }
    return out.Str();
}

// The data's length is written whatever hasScript says, so a point without data takes 11 bytes:
// eight of place, the flag and a zero length. The two fields are independent: the demo has points
// with data whose hasScript is 0.
std::string WayPointBytes(const WayPointRecord& point)
{
    ByteWriter out;
    Place(out, point.place);
    out.U8(point.hasScript).U16(static_cast<uint16_t>(point.data.size())).Bytes(point.data);
    return out.Str();
}

std::string WaysBody(const std::vector<std::vector<WayPointRecord>>& ways)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(ways.size()));
    for (const auto& way : ways) {
        out.U16(static_cast<uint16_t>(way.size()));
        for (const WayPointRecord& p : way) out.Bytes(WayPointBytes(p));
    }
    return out.Str();
}

// The count stands in front of the sub-chunks, inside the body that MissionFile wraps in its own
// chunk.
std::string AIBody(const std::vector<AIChunkRecord>& chunks)
{
    ChunkFileBuilder out;
    out.U16(static_cast<uint16_t>(chunks.size()));
    for (const AIChunkRecord& c : chunks) {
        char tag[5] = {' ', ' ', ' ', ' ', 0};
        // A short tag keeps its trailing spaces and a longer one is cut to four characters, so
        // "AB" becomes "AB  ".
        for (size_t i = 0; i < 4 && i < c.tag.size(); ++i) tag[i] = c.tag[i];
        // The cast presents the local buffer as the const five-character array, terminator
        // included, that a four-letter literal would be.
        out.Begin(reinterpret_cast<const char(&)[5]>(tag), 1).Bytes(c.body).End();
    }
    return out.Str();
}

std::string ScriptBody(const MissionRecord& mission)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(mission.scriptPoints.size()));
    for (const PlaceRecord& p : mission.scriptPoints) Place(out, p);
    out.U16(static_cast<uint16_t>(mission.scriptSectors.size()));
    for (const ScriptSectorRecord& s : mission.scriptSectors) {
        WriteOutline(out, s.outline);
        out.U16(s.value).U16(s.floor).U8(s.hasScript);
        // Length and name are both absent when hasScript is 0. For "Exit" the length is 4, with no
        // terminator after the name.
        if (s.hasScript) out.U16(static_cast<uint16_t>(s.className.size())).Bytes(s.className);
    }
    return out.Str();
}

// The jump zone and mask chunks are written even when their lists are empty, but the patch and
// grey zone chunks only when there is something in them.
std::string FullProtoLevelFile(const ProtoLevelRecord& level, const LevelZonesRecord& zones)
{
    ChunkFileBuilder file;
    file.Begin("JZ  ", 3).Bytes(JumpZoneBody(zones)).End();
    file.Begin("MASK", 1).Bytes(MaskBody(zones)).End();
    std::string bytes = ProtoLevelFile(level) + file.Str();
    if (!zones.patches.empty()) bytes += PatchChunk(zones.patches);
    if (!zones.greyZones.empty()) bytes += GreyZoneChunk(zones.greyZones);
    return bytes;
}

std::string MissionFile(const MissionRecord& mission)
{
    ChunkFileBuilder file;
    // This chunk stays open until the last End, which makes all the chunks between its children.
    // Each Begin needs its own End before that.
    file.Begin("LWMI", 1);
    file.Begin("SCRP", 1).Bytes(ScriptBody(mission)).End();
    if (!mission.doorData.empty()) {
        // The door data arrives as a whole chunk with its tag, so it is added as raw bytes; a
        // Begin and End around it would nest it one level too deep.
        const std::string rdor = DoorDataChunk(mission.doorData);
        file.Bytes(rdor);
    }
    file.Begin("PWAY", 2).Bytes(WaysBody(mission.ways)).End();
    file.Begin("AI  ", 1).Bytes(AIBody(mission.ai)).End();
    file.End();
    return file.Str();
}

LevelZonesRecord DemoLevelZones()
{
    LevelZonesRecord zones;
    // Room C (sector 4, floor 1) over room A (sector 0, floor 0): a jump down along y = 440.
    zones.jumpZones = {{BoxOutline(80, 400, 200, 440), 4, 1, 1}, {BoxOutline(80, 400, 200, 440), 0, 0, 0}};
    JumpPairRecord pair;
    // The two lines cover the same stretch and differ in their h values, 100 against 0, and in the
    // zone, which follows the order of the jumpZones list above.
    pair.a = {80, 440, 100, 200, 440, 100, 0};
    pair.b = {80, 440, 0, 200, 440, 0, 1};
    pair.value = 7;
    zones.jumpPairs = {pair};

    MaskRecord wall;
    wall.floor = 0;
    wall.flags = 1 | 4;
    wall.outline1 = {{64, 300}, {448, 300}};
    wall.x = 64, wall.y = 200, wall.width = 384, wall.height = 100;
    // Two rows: three full groups by a run, then one group with its leftmost pixel.
    wall.byteMap = std::string("\x02\x83\xFF\x02\x01\x80", 6);
    MaskRecord pillar;
    pillar.floor = 0;
    // Bit 2 writes outline2 and bit 16 the obstacle list; without bit 16 the index set below would
    // never reach the file.
    pillar.flags = 2 | 16;
    pillar.outline2 = {{300, 300}, {320, 300}};
    pillar.x = 300, pillar.y = 240, pillar.width = 20, pillar.height = 80;
    pillar.byteMap = std::string("\x02\x81\xFF", 3);
    pillar.obstacles = {1};
    zones.masks = {wall, pillar};
    zones.patches = DemoPatches();
    zones.greyZones = DemoGreyZones();
    return zones;
}

MissionRecord DemoMission()
{
    MissionRecord mission;
    mission.scriptPoints = {{300, 300, 0, 0}};
    // The zone in room A, then the way out: room B's far corner, beyond the platform, bound to
    // "Exit" so that it counts who walks in and out (location 2).
    mission.scriptSectors = {{BoxOutline(100, 100, 250, 250), 5, 0, 0, ""},
                             {BoxOutline(904, 320, 956, 444), 0, 0, 1, kDemoExitClass}};
    mission.doorData = {{0, 0, 1, 0, 1}};
    WayPointRecord p0{{600, 150, 2, 0}, 0, DemoWayStartProgram()};
    WayPointRecord p1{{800, 150, 2, 0}, 0, ""};
    // The explicit length 6 keeps the closing zero byte in the data; built from the literal alone,
    // the string would stop at five characters.
    WayPointRecord p2{{548, 256, 2, 0}, 1, std::string("Guard\0", 6)};
    // Round the pillar of room A (300..320 both ways), closed on its first point, so that a
    // traveller running back and forth walks round it and back.
    std::vector<WayPointRecord> round;
    // The first point names its type, and the list's element type is deduced from it. The
    // coordinates are therefore ints and need the casts below, since braces refuse a narrowing
    // conversion.
    for (auto [x, y] : {std::pair{270, 270}, {350, 270}, {350, 350}, {270, 350}, {270, 270}})
        round.push_back({{static_cast<int16_t>(x), static_cast<int16_t>(y), 0, 0}, 0, ""});
    // The civilian's own way along room A's north wall, clear of the lever: at its middle point
    // it turns, waits a while and runs on.
    const std::string pause = AssembleBehaviour(
        "entry both\n"
        "choice 100\n"
        "  turn 12\n"
        "  wait 60\n"
        "  run on\n");
    const std::vector<WayPointRecord> civilian = {
        {{240, 90, 0, 0}, 0, ""}, {{330, 90, 0, 0}, 0, pause}, {{430, 90, 0, 0}, 0, ""}};
    mission.ways = {{p0, p1, p2}, round, civilian};
    mission.ai = {
        {"AMBU", PlacesBody({{300, 200, 0, 0}, {700, 350, 2, 0}})},
        {"REIN", ReinforcementBody({{900, 400, 0, 2, 0}})},
        {"SEAR", SearchBody({{{200, 200, 0, 0}, 3}, {{205, 203, 0, 0}, 7}, {{600, 300, 2, 0}, 0}})},
        {"WPSP", PlacesBody({{150, 150, 0, 0}, {650, 150, 2, 0}})},
    };
    return mission;
}

bool WriteDemoMission(const std::filesystem::path& root, std::string& error)
{
    const std::filesystem::path dir = root / "Data" / "Levels";
    std::error_code ec;
    // This overload reports through ec and does not throw. The code is not looked at here, so a
    // directory that could not be made shows up as a failed write below.
    std::filesystem::create_directories(dir, ec);
    const std::pair<std::filesystem::path, std::string> files[] = {
        {dir / "demo.lwp", FullProtoLevelFile(DemoLevel(), DemoLevelZones())},
        {dir / "demo.lwm", MissionFile(DemoMission())},
    };
    // Stops at the first failure, so the proto-level may already be on disk when writing the
    // mission fails.
    for (const auto& [path, bytes] : files)
        if (!WriteFileBytes(path, bytes, error)) return false;
    return true;
}

void ReadFullProtoLevel(QFFile& file, KTProtoLevel& level, KTLevelZoneReader& zones, KTPatchLevel& patches)
{
    while (const std::optional<uint32_t> tag = PeekChunkTag(file)) {
        // The proto-level's own reader gets the first try at each chunk, and true means it has
        // taken it. Every path through the loop must consume the chunk, or the next peek would
        // find the same tag again.
        if (ReadProtoLevelChunk(file, level, *tag)) continue;
        switch (*tag) {
            case KTChunkTag("JZ  "):
                zones.LoadJumpZones(file);
                break;
            case KTChunkTag("MASK"):
                zones.LoadMasks(file);
                break;
            case KTChunkTag("PAT "):
                patches.LoadPatches(file);
                break;
            case KTChunkTag("GRYZ"):
                patches.LoadGreyZones(file);
                break;
            default:
                SkipChunk(file);
                break;
        }
    }
}

void ReadMission(QFFile& file, KTFastFindGrid& grid, KTLevelZoneReader& zones, KTPatchLevel& patches,
                 KTHikingGuide& ways)
{
    // The level AI is reached through static calls and not through a parameter, so what an earlier
    // level left there is cleared before any chunk is read.
    KTLevelAI::ClearForLevel();
    // Tag and version match what MissionFile opens. The loop then walks the children, and EndChunk
    // closes the outer chunk once no further tag is found.
    BeginChunk(file, KTChunkTag("LWMI"), 1);
    while (const std::optional<uint32_t> tag = PeekChunkTag(file)) {
        switch (*tag) {
            case KTChunkTag("SCRP"):
                zones.LoadScriptSectors(file);
                break;
            case KTChunkTag("RDOR"):
                patches.LoadDoors(file, nullptr);
                break;
            // MissionFile writes no patches into a mission, but a mission that carries them is
            // read by the same loader as the proto-level's.
            case KTChunkTag("PAT "):
                patches.LoadPatches(file);
                break;
            case KTChunkTag("PWAY"):
                ways.LoadChunk(file);
                break;
            case KTChunkTag("AI  "):
                KTLevelAI::LoadAIData(file, grid);
                break;
            default:
                SkipChunk(file);
                break;
        }
    }
    EndChunk(file);
}

}  // namespace fixtures
