/*
 * Turns a ProtoLevelRecord into the bytes of a level file, supplies one small ready-made level,
 * and runs KTProtoLevel's loaders over such a file. Small helpers append fields to a ByteWriter,
 * the body functions string them into records, and ProtoLevelFile wraps the results in tagged
 * chunks. Fields go out without names or padding, so the order of the writes is the format itself.
 * On the way back in, the next chunk's tag decides whether a loader takes the chunk or it is
 * skipped.
 */
#include "tools/ProtoLevelFiles.h"

#include <cstring>

#include "game/app/KTChunks.h"
#include "game/level/KTProtoLevel.h"
#include "tools/ByteWriter.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/FileWriting.h"
#include "tools/PathGraphBuilder.h"

namespace fixtures {

// The cast keeps the bit pattern, so a negative value goes out in two's complement: -2 is written
// as 0xFFFE.
void WriteI16(ByteWriter& out, int16_t v) { out.U16(static_cast<uint16_t>(v)); }

// The count has 16 bits, so an outline must stay at or below 65535 points for it to match the
// pairs that follow. An empty outline is just a zero count; a rectangle takes 2 + 4 * 4 = 18
// bytes.
void WriteOutline(ByteWriter& out, const OutlineRecord& points)
{
    out.U16(static_cast<uint16_t>(points.size()));
    for (const auto& [x, y] : points) WriteI16(out, x), WriteI16(out, y);
}

OutlineRecord BoxOutline(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

namespace {

void F32(ByteWriter& out, float v)
{
    uint32_t bits;
    // Copying the bytes gets at the float's bits without breaking the aliasing rules; 1.0f goes
    // out as 0x3F800000.
    std::memcpy(&bits, &v, sizeof bits);
    out.U32(bits);
}

// The element type picks the item width, so changing a record's vector from uint8_t to uint16_t
// also changes the file layout.
template <class T>
void List(ByteWriter& out, const std::vector<T>& items)
{
    out.U16(static_cast<uint16_t>(items.size()));
    for (T v : items) {
        if constexpr (sizeof(T) == 1)
            out.U8(v);
        else
            out.U16(v);
    }
}

void Ref(ByteWriter& out, const KTPathGraphRecord::CornerRef& r)
{
    out.U16(r.layer).U16(r.area).U16(r.group).U16(r.position);
}

OutlineRecord Box(int16_t x0, int16_t y0, int16_t x1, int16_t y1)
{
    return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Joins each corner to the next; the modulo leads the last one back to the first and closes the
// ring. The box from (64, 64) to (448, 448) gives four segments, the last from (64, 448) to (64,
// 64).
std::vector<std::array<int16_t, 4>> Walls(const OutlineRecord& o)
{
    std::vector<std::array<int16_t, 4>> walls;
    for (size_t i = 0; i < o.size(); ++i) {
        const auto& a = o[i];
        const auto& b = o[(i + 1) % o.size()];
        walls.push_back({a.first, a.second, b.first, b.second});
    }
    return walls;
}

}  // namespace

// No length is written, so a reader finds the next door by taking exactly these fields in this
// order. With 10 flag bytes, the outline and 20 bytes of points and sectors, a door with a
// rectangle takes 48 bytes and one without an outline 32.
std::string DoorRecordBytes(const DoorRecord& d)
{
    ByteWriter out;
    // The literal zeros hold places for which DoorRecord has no field; dropping one would shift
    // the rest of the record.
    out.U8(d.type).U8(d.restricted).U8(d.refusePCs).U8(0).U8(d.refuseSoldiers).U8(d.refuseCivilians);
    out.U8(d.otherPCs).U8(0).U8(d.otherSoldiers).U8(d.otherCivilians);
    WriteOutline(out, d.outline);
    WriteI16(out, d.bx), WriteI16(out, d.by);
    out.U16(d.bSector).U16(d.bFloor);
    WriteI16(out, d.px), WriteI16(out, d.py);
    WriteI16(out, d.ax), WriteI16(out, d.ay);
    out.U16(d.aSector).U16(d.aFloor);
    return out.Str();
}

// Nothing in these bytes names an index, so position gives the meaning. The sector ids used in
// DemoLevel follow the same walk, a group and then its zones: room A is 0, its zone 1, room B 2.
std::string MotionBody(const ProtoLevelRecord& level)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(level.floors.size()));
    for (const auto& groups : level.floors) {
        out.U16(static_cast<uint16_t>(groups.size()));
        for (const MotionGroupRecord& g : groups) {
            out.U8(g.lift ? 1 : 0).U32(g.level);
            WriteOutline(out, g.outline);
            out.U16(static_cast<uint16_t>(g.segments.size()));
            for (const auto& s : g.segments) {
                for (int16_t v : s) WriteI16(out, v);
            }
            out.U32(0);
            out.U16(static_cast<uint16_t>(g.zones.size()));
            for (const ZoneRecord& z : g.zones) {
                out.U32(z.level);
                WriteOutline(out, z.outline);
            }
        }
    }
    return out.Str();
}

// Writes the corners nested by layer, area and group, then the edges and the passages as flat
// lists. ProtoLevelFile puts this straight after MotionBody in one chunk with no mark between, so
// a wrong length in the motion part displaces the graph too.
std::string GraphBody(const KTPathGraphRecord& graph)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(graph.sizeClasses.size()));
    for (const auto& e : graph.sizeClasses) F32(out, e.x), F32(out, e.y);
    out.U16(static_cast<uint16_t>(graph.layers.size()));
    for (const auto& layer : graph.layers) {
        out.U16(static_cast<uint16_t>(layer.areas.size()));
        for (const auto& area : layer.areas) {
            out.U16(static_cast<uint16_t>(area.groups.size()));
            for (const auto& group : area.groups) {
                out.U16(static_cast<uint16_t>(group.corners.size()));
                for (const auto& c : group.corners) {
                    List(out, c.freeQuadrants);
                    WriteI16(out, c.x), WriteI16(out, c.y), WriteI16(out, c.sideBx), WriteI16(out, c.sideBy);
                    WriteI16(out, c.sideAx), WriteI16(out, c.sideAy);
                    out.U32(c.conditionMask);
                    List(out, c.edges);
                }
            }
        }
    }
    out.U16(static_cast<uint16_t>(graph.edges.size()));
    for (const auto& e : graph.edges) {
        Ref(out, e.target);
        Ref(out, e.owner);
        F32(out, e.cost);
        out.U32(e.conditionMask);
        List(out, e.passages);
    }
    out.U16(static_cast<uint16_t>(graph.passages.size()));
    for (const auto& p : graph.passages) {
        out.U8(p.kind);
        // Such an entry is its kind byte alone, though it still counts in the number of passages
        // above.
        if (p.kind == KTPathGraphRecord::NoPassage) continue;
        out.U8(p.targetQuadrants);
        List(out, p.ownerQuadrants);
        List(out, p.targetQuadrantList);
    }
    return out.Str();
}

std::string SightObstacleRecordBytes(const KTSightObstacleRecord& r)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(r.corners.size()));
    for (const auto& c : r.corners) F32(out, c.x), F32(out, c.y), F32(out, c.base), F32(out, c.top);
    for (float v : r.box) F32(out, v);
    out.U8(r.areaByte);
    // The pair is present only when the area byte is non-zero, so a reader must test that byte
    // before going on.
    if (r.areaByte) WriteI16(out, r.sectorId), WriteI16(out, r.layer);
    out.U8(r.byteA).U8(r.byteB).U8(r.byteC).U8(r.byteD).U8(r.groundMaterial);
    List(out, r.materialZones);
    return out.Str();
}

// The corners and the box match SightObstacleRecordBytes byte for byte; the two forms part at the
// pair after the area byte. ProtoLevelFile writes the other form.
std::string LegacySightObstacleRecordBytes(const KTSightObstacleRecord& r, const LegacySightFields& legacy)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(r.corners.size()));
    for (const auto& c : r.corners) F32(out, c.x), F32(out, c.y), F32(out, c.base), F32(out, c.top);
    for (float v : r.box) F32(out, v);
    out.U8(r.areaByte);
    if (r.areaByte) WriteI16(out, r.layer), WriteI16(out, r.sectorId);
    out.U8(r.byteA).U8(r.byteB).U8(r.byteC).U8(r.groundMaterial);
    F32(out, legacy.heightSpeedFactor), F32(out, legacy.groundSpeedFactor);
    out.U8(legacy.flag);
    F32(out, legacy.dropped);
    return out.Str();
}

// A chunk is written even when its list is empty, as a zero count, so a default record still gives
// a file with the full set of tags.
std::string ProtoLevelFile(const ProtoLevelRecord& level)
{
    ChunkFileBuilder file;
    file.Begin("MOVE", 1).Bytes(MotionBody(level)).Bytes(GraphBody(level.graph)).End();

    ByteWriter mat;
    mat.U16(static_cast<uint16_t>(level.materials.size()));
    for (const MaterialRecord& m : level.materials) {
        mat.U8(m.material);
        WriteOutline(mat, m.outline);
    }
    file.Begin("MAT ", 1).Bytes(mat.Str()).End();

    ByteWriter sight;
    List(sight, level.defaultMaterials);
    sight.U16(static_cast<uint16_t>(level.obstacles.size()));
    for (const auto& o : level.obstacles) sight.Bytes(SightObstacleRecordBytes(o));
    file.Begin("SGHT", 2).Bytes(sight.Str()).End();

    ByteWriter bonds;
    bonds.U16(static_cast<uint16_t>(level.bonds.size()));
    for (const BondRecord& b : level.bonds) {
        WriteI16(bonds, b.x1), WriteI16(bonds, b.y1), WriteI16(bonds, b.x2), WriteI16(bonds, b.y2);
        bonds.U16(b.areaA).U16(b.areaB).U16(b.floor);
    }
    file.Begin("BOND", 1).Bytes(bonds.Str()).End();

    ByteWriter lifts;
    lifts.U16(static_cast<uint16_t>(level.lifts.size()));
    for (const LiftRecord& l : level.lifts) {
        lifts.U16(l.sector).U16(0).U8(l.type).U16(static_cast<uint16_t>(l.doors.size()));
        for (const DoorRecord& d : l.doors) lifts.Bytes(DoorRecordBytes(d));
        WriteI16(lifts, l.level);
    }
    file.Begin("LIFT", 2).Bytes(lifts.Str()).End();

    ByteWriter buildings;
    buildings.U16(static_cast<uint16_t>(level.buildings.size()));
    for (const BuildingEntry& b : level.buildings) {
        buildings.U32(b.kind);
        // Kinds 0 to 2 carry a door list. An entry of kind 3, say, ends after its four kind bytes,
        // and doors set in it are left out.
        if (b.kind > 2) continue;
        buildings.U16(static_cast<uint16_t>(b.doors.size()));
        for (const DoorRecord& d : b.doors) buildings.Bytes(DoorRecordBytes(d));
    }
    file.Begin("BUIL", 4).Bytes(buildings.Str()).End();

    ByteWriter lights;
    lights.U16(static_cast<uint16_t>(level.lights.size()));
    for (const LightRecord& l : level.lights) {
        WriteOutline(lights, l.outline);
        F32(lights, l.x), F32(lights, l.y), F32(lights, l.z);
        WriteI16(lights, l.strength);
        lights.U16(static_cast<uint16_t>(l.links.size()));
        for (uint16_t s : l.links) lights.U16(s).U16(0);
    }
    file.Begin("LZ2 ", 1).Bytes(lights.Str()).End();

    ByteWriter corners;
    corners.U16(static_cast<uint16_t>(level.corners.size()));
    for (const CornerRecord& c : level.corners) {
        WriteOutline(corners, c.outline);
        WriteOutline(corners, c.polyline);
        corners.U16(c.area).U16(c.floor);
    }
    file.Begin("CORN", 1).Bytes(corners.Str()).End();
    return file.Str();
}

// The parts refer to one another by plain numbers that nothing here checks. Sector ids come from
// the order in which groups and zones are added, so a new group ahead of the lift would move it
// off 3 and leave the lift record and the doors pointing at the wrong sectors.
ProtoLevelRecord DemoLevel()
{
    ProtoLevelRecord level;
    const OutlineRecord roomA = Box(64, 64, 448, 448), roomB = Box(512, 64, 960, 448),
                        lift = Box(64, 512, 256, 704);
    const OutlineRecord roomC = Box(64, 64, 448, 448);
    level.floors.resize(2);
    level.floors[0].push_back({false, 0x1, roomA, Walls(roomA), {{0x4, Box(128, 128, 192, 192)}}});
    level.floors[0].push_back({false, 0x1, roomB, Walls(roomB), {}});
    level.floors[0].push_back({true, 0x1, lift, Walls(lift), {}});
    level.floors[1].push_back({false, 0x1, roomC, Walls(roomC), {}});

    // The graph of the builder: one size class; room A's zone stands as a block.
    PathLevelPlan plan;
    // The plan repeats the rectangles of level.floors in the same order, with the last flag
    // marking the lift. A room moved in one place must be moved in the other, or the graph no
    // longer fits the motion data.
    plan.sizeClasses = {{10.0f, 8.0f}};
    plan.floors = {{{{64, 64, 448, 448}, {{{128, 128, 192, 192}, 0x4}}},
                    {{512, 64, 960, 448}, {}},
                    {{64, 512, 256, 704}, {}, true}},
                   {{{64, 64, 448, 448}, {}}}};
    level.graph = BuildPathGraph(plan);

    level.materials = {{3, Box(600, 100, 700, 200)}, {200, Box(600, 250, 700, 300)}};
    level.defaultMaterials = {0};
    KTSightObstacleRecord platform;
    platform.corners = {{800, 300, 0, 20}, {900, 300, 0, 20}, {900, 400, 0, 20}, {800, 400, 0, 20}};
    // Lowest x, y and height, then the highest; this has to be kept in step with the corners by
    // hand.
    const float platformBox[6] = {800, 300, 0, 900, 400, 20};
    std::copy(std::begin(platformBox), std::end(platformBox), platform.box);
    // Without the area byte the sector and layer would not reach the file. Sector 2 is room B,
    // whose rectangle encloses the platform.
    platform.areaByte = 1, platform.sectorId = 2, platform.layer = 0;
    platform.byteA = 1, platform.byteB = 1, platform.byteD = 1, platform.groundMaterial = 5;
    platform.materialZones = {1};
    KTSightObstacleRecord pillar;
    pillar.corners = {{300, 300, 0, 80}, {320, 300, 0, 80}, {320, 320, 0, 80}};
    const float pillarBox[6] = {300, 300, 0, 320, 320, 80};
    std::copy(std::begin(pillarBox), std::end(pillarBox), pillar.box);
    pillar.byteA = 1, pillar.byteB = 1;
    level.obstacles = {platform, pillar};
    level.bonds = {{800, 350, 780, 350, 0, 0xFFFF, 0}};

    LiftRecord liftRecord;
    liftRecord.sector = 3;
    liftRecord.type = 3;
    DoorRecord toA;
    toA.type = 4;
    toA.outline = Box(128, 464, 192, 496);
    // Point b lies in room A, p in the gap and a in the lift: y runs 420, 480, 540, while the room
    // ends at 448 and the lift starts at 512.
    toA.bx = 160, toA.by = 420, toA.bSector = 0, toA.bFloor = 0;
    toA.px = 160, toA.py = 480;
    toA.ax = 160, toA.ay = 540, toA.aSector = 3, toA.aFloor = 0;
    // The copy keeps the type and the lift's own side, sector 3 on floor 0; the b side now leads
    // to room C.
    DoorRecord toC = toA;
    toC.outline.clear();
    toC.bx = 256, toC.by = 256, toC.bSector = 4, toC.bFloor = 1;
    toC.px = 160, toC.py = 600;
    toC.ax = 160, toC.ay = 630;
    liftRecord.doors = {toA, toC};
    liftRecord.level = -2;
    level.lifts = {liftRecord};

    DoorRecord door;
    door.outline = Box(448, 224, 512, 288);
    // Points b and a stand 68 to either side of x 480, the middle of the gap between the rooms,
    // which runs from 448 to 512.
    door.bx = 548, door.by = 256, door.bSector = 2, door.bFloor = 0;
    door.px = 480, door.py = 256;
    door.ax = 412, door.ay = 256, door.aSector = 0, door.aFloor = 0;
    DoorRecord entrance;
    entrance.outline = Box(704, 432, 768, 448);
    entrance.bx = 736, entrance.by = 400, entrance.bSector = 2, entrance.bFloor = 0;
    entrance.px = 736, entrance.py = 440;
    entrance.ax = 736, entrance.ay = 480;
    level.buildings = {{1, {door}}, {0, {entrance}}};

    level.lights = {{{{156, 256}, {256, 156}, {356, 256}, {256, 356}}, 256, 256, 0, 10, {4}}};
    // Room C upstairs has loose corner lines along its lower wall, where the figures keep to
    // the wall; room B, which the group walks into through the door, has none: two characters
    // meeting in an area with them step apart by a fall.
    level.corners = {{Box(64, 64, 96, 96), {{64, 64}, {96, 96}}, 0, 0},
                     {{}, {{64, 440}, {256, 440}, {448, 440}}, 4, 1}};
    return level;
}

bool WriteDemoLevel(const std::filesystem::path& root, std::string& error)
{
    return WriteFileBytes(root / "Data" / "Levels" / "demo.lwp", ProtoLevelFile(DemoLevel()), error);
}

// True means that the tag was known and its loader was called; it says nothing about how the
// loading went. The trailing spaces in "MAT " and "LZ2 " are part of the tags.
bool ReadProtoLevelChunk(QFFile& file, KTProtoLevel& level, uint32_t tag)
{
    switch (tag) {
        case KTChunkTag("MOVE"):
            level.LoadMotionChunk(file);
            return true;
        case KTChunkTag("SGHT"):
            level.LoadSightObstacles(file);
            return true;
        case KTChunkTag("BOND"):
            level.LoadBonds(file);
            return true;
        case KTChunkTag("MAT "):
            level.LoadMaterials(file);
            return true;
        case KTChunkTag("LIFT"):
            level.LoadLifts(file);
            return true;
        case KTChunkTag("BUIL"):
            level.LoadBuildings(file);
            return true;
        case KTChunkTag("LZ2 "):
            level.LoadLightZones(file);
            return true;
        case KTChunkTag("CORN"):
            level.LoadCorners(file);
            return true;
        default:
            return false;
    }
}

void ReadProtoLevel(QFFile& file, KTProtoLevel& level)
{
    // The loop ends when the optional is empty, whatever the tag's value. It moves on because the
    // loader or SkipChunk takes the chunk; otherwise the same tag would come up again.
    while (const std::optional<uint32_t> tag = PeekChunkTag(file)) {
        if (!ReadProtoLevelChunk(file, level, *tag)) SkipChunk(file);
    }
}

}  // namespace fixtures
