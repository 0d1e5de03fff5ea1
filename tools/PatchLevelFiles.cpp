/*
 * Serialises patches, grey zones and door data into level chunks, builds the demo's set of them,
 * and reads such a file back. The record functions turn one structure into bytes; the chunk
 * functions put a 16-bit count before the records and wrap the result in a tagged, versioned
 * chunk. Several fields exist only for certain values of earlier ones, so the writing order and
 * the conditions together form the format. The demo file is the proto-level followed by the patch
 * and grey-zone chunks, which the reading loop hands out by tag.
 */
#include "tools/PatchLevelFiles.h"

#include "game/app/KTChunks.h"
#include "game/level/KTPatchLevel.h"
#include "game/level/KTProtoLevel.h"
#include "tools/ByteWriter.h"
#include "tools/ChunkFileBuilder.h"

namespace fixtures {

namespace {

// Text is stored as a 16-bit length and the characters, with no terminator. An empty text is just
// two zero bytes.
void Name(ByteWriter& out, const std::string& text)
{
    out.U16(static_cast<uint16_t>(text.size()));
    out.Bytes(text);
}

}  // namespace

std::string EffectRecordBytes(const EffectRecord& e)
{
    ByteWriter out;
    Name(out, e.scriptFile);
    Name(out, e.profile);
    WriteI16(out, e.x), WriteI16(out, e.y);
    out.U16(e.height);
    out.U8(e.shaded).U8(e.inWorld).U8(e.alwaysShown);
    WriteOutline(out, e.outline);
    WriteI16(out, 0), WriteI16(out, 0);
    out.U16(e.sector).U16(0);
    return out.Str();
}

// Writes the common part, both states, and then a tail that depends on the kind of patch. A real
// door has look zones; other patches have the trigger, the second outline and the doors-owned
// byte. Fields of the other kind are dropped silently, so setting a trigger on a real door changes
// nothing in the output.
std::string PatchRecordBytes(const PatchRecord& p)
{
    ByteWriter out;
    out.U8(p.realDoor);
    out.Bytes(EffectRecordBytes(p.effect));
    out.U8(p.autoOpen).U32(p.pathMaskCode);
    // The graph position follows only a non-zero code. Writing it for code 0 would shift every
    // later field by four bytes.
    if (p.pathMaskCode != 0) out.U16(p.graphSector).U16(p.graphFloor);
    WriteI16(out, p.x), WriteI16(out, p.y);
    out.U16(p.sector).U16(p.firstFloor);
    out.U8(p.repeat).U8(p.bake).U8(p.spare).U32(2);
    for (const PatchStateRecord& s : p.states) {
        out.U32(s.animation).U32(s.transition);
        out.U16(static_cast<uint16_t>(s.masks.size()));
        for (const auto& [floor, index] : s.masks) out.U16(floor).U16(index);
        out.U16(static_cast<uint16_t>(s.sightObstacles.size()));
        for (uint16_t index : s.sightObstacles) out.U16(index);
        // The three outlines go out without a count, so an unused one must still be written, as an
        // empty outline.
        for (const OutlineRecord& sector : s.sectors) WriteOutline(out, sector);
    }
    if (!p.realDoor) {
        WriteOutline(out, p.trigger);
        WriteOutline(out, p.second);
        out.U8(p.doorsOwned);
    }
    out.U16(static_cast<uint16_t>(p.doors.size()));
    for (uint16_t d : p.doors) out.U16(d);
    out.U16(p.floor);
    if (p.realDoor) {
        out.U32(static_cast<uint32_t>(p.lookZones.size()));
        for (const LookZoneRecord& z : p.lookZones) {
            WriteOutline(out, z.outline);
            out.U16(z.area).U16(z.floor);
        }
    }
    // The byte tells whether a class name follows; with an empty name nothing comes after it.
    out.U8(p.scriptClass.empty() ? 0 : 1);
    if (!p.scriptClass.empty()) Name(out, p.scriptClass);
    return out.Str();
}

std::string GreyZoneRecordBytes(const GreyZoneRecord& z)
{
    ByteWriter out;
    out.U16(z.x).U16(z.y).U16(z.w).U16(z.h);
    out.U32(static_cast<uint32_t>(z.mask.size())).Bytes(z.mask);
    out.U32(static_cast<uint32_t>(z.patch));
    // Only a zone bound to no patch lists its areas. The -1 is stored as 0xFFFFFFFF, and for a
    // zone with a patch the areas vector is ignored.
    if (z.patch == -1) {
        out.U16(static_cast<uint16_t>(z.areas.size()));
        for (uint16_t a : z.areas) out.U16(a).U16(0);
    }
    return out.Str();
}

std::string PatchChunk(const std::vector<PatchRecord>& patches)
{
    ByteWriter body;
    body.U16(static_cast<uint16_t>(patches.size()));
    for (const PatchRecord& p : patches) body.Bytes(PatchRecordBytes(p));
    ChunkFileBuilder file;
    file.Begin("PAT ", 12).Bytes(body.Str()).End();
    return file.Str();
}

std::string GreyZoneChunk(const std::vector<GreyZoneRecord>& zones)
{
    ByteWriter body;
    body.U16(static_cast<uint16_t>(zones.size()));
    for (const GreyZoneRecord& z : zones) body.Bytes(GreyZoneRecordBytes(z));
    ChunkFileBuilder file;
    file.Begin("GRYZ", 1).Bytes(body.Str()).End();
    return file.Str();
}

std::string DoorDataChunk(const std::vector<DoorDataRecord>& records)
{
    ByteWriter body;
    body.U16(static_cast<uint16_t>(records.size()));
    for (const DoorDataRecord& r : records)
        body.U32(r.patch).U32(r.profile).U8(r.soldiers).U8(r.civilians).U32(r.state);
    ChunkFileBuilder file;
    file.Begin("RDOR", 1).Bytes(body.Str()).End();
    return file.Str();
}

std::string FullMask(uint16_t w, uint16_t h)
{
    // Rows start on a byte boundary and their bits fill from the highest down. A width of 20 takes
    // 3 bytes a row, FF FF F0, so 16 rows make 48 bytes; the four spare bits stay clear.
    const size_t perRow = (w + 7u) / 8u;
    std::string mask(perRow * h, '\0');
    for (size_t row = 0; row < h; ++row) {
        for (uint32_t bit = 0; bit < w; ++bit)
            mask[row * perRow + bit / 8] |= static_cast<char>(0x80u >> (bit % 8));
    }
    return mask;
}

std::vector<PatchRecord> DemoPatches(const std::string& doorScript)
{
    PatchRecord door;
    door.realDoor = 1;
    door.effect.x = 480, door.effect.y = 256;
    door.effect.sector = 2;
    door.x = 480, door.y = 256;
    door.sector = 0;
    // A state carries the transition that leads into it: closed, state 0, has the closing
    // transition 4, and open, state 1, has the opening transition 3.
    door.states[0].animation = 1, door.states[0].transition = 4;
    door.states[0].sightObstacles = {1};
    door.states[0].sectors[0] = BoxOutline(456, 232, 504, 280);
    door.states[1].animation = 2, door.states[1].transition = 3;
    door.states[1].sectors[1] = BoxOutline(456, 200, 504, 232);
    door.doors = {kDemoDoorGate};
    // The outline lies in room A, while area 2 on floor 0 names the room looked into.
    door.lookZones = {{BoxOutline(380, 224, 440, 288), 2, 0}};
    door.scriptClass = doorScript;

    PatchRecord hatch;
    hatch.effect.x = 650, hatch.effect.y = 150;
    hatch.effect.sector = 2;
    hatch.autoOpen = 1;
    hatch.pathMaskCode = 7;  // path mask 3
    hatch.graphSector = 2, hatch.graphFloor = 0;
    hatch.x = 650, hatch.y = 150;
    hatch.sector = 2;
    hatch.states[0].animation = 5;
    hatch.states[1].animation = 6;
    hatch.states[1].sectors[0] = BoxOutline(620, 120, 680, 180);
    hatch.trigger = BoxOutline(600, 100, 700, 200);
    hatch.doorsOwned = 0;
    return {door, hatch};
}

std::vector<GreyZoneRecord> DemoGreyZones()
{
    GreyZoneRecord room;
    room.x = 600, room.y = 64, room.w = 64, room.h = 32;
    room.mask = FullMask(64, 32);
    room.areas = {2};
    GreyZoneRecord behindDoor;
    behindDoor.x = 416, behindDoor.y = 224, behindDoor.w = 20, behindDoor.h = 16;
    behindDoor.mask = FullMask(20, 16);
    // This is the door's index in the demo's patch list, so the door must stay first there. Having
    // a patch also makes this a door zone, written without areas.
    behindDoor.patch = 0;
    return {room, behindDoor};
}

std::string DemoPatchLevelFile(const std::string& doorScript)
{
    return ProtoLevelFile(DemoLevel()) + PatchChunk(DemoPatches(doorScript)) + GreyZoneChunk(DemoGreyZones());
}

void ReadPatchLevel(QFFile& file, KTProtoLevel& level, KTPatchLevel& patches)
{
    // The tag is only peeked at, so each pass has to read or skip its chunk, or the loop would
    // meet the same tag again. The proto-level's readers get the first chance, and the switch sees
    // just what they decline.
    while (const std::optional<uint32_t> tag = PeekChunkTag(file)) {
        if (ReadProtoLevelChunk(file, level, *tag)) continue;
        switch (*tag) {
            case KTChunkTag("PAT "):
                patches.LoadPatches(file);
                break;
            case KTChunkTag("GRYZ"):
                patches.LoadGreyZones(file);
                break;
            case KTChunkTag("RDOR"):
                patches.LoadDoors(file, nullptr);
                break;
            default:
                SkipChunk(file);
                break;
        }
    }
}

}  // namespace fixtures
