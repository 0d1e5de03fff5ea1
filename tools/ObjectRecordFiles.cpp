/*
 * Serialises objects lying on the map, wraps them in a counted "BONU" chunk and supplies the
 * demo's set. The chunk's count comes from the vector, so it matches the records that follow.
 */
#include "tools/ObjectRecordFiles.h"

#include "tools/ByteWriter.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/DemoTraining.h"
#include "tools/NpcRecordFiles.h"

namespace fixtures {

std::string BonusRecordBytes(const BonusRecord& r)
{
    ByteWriter out;
    out.U32(ProfileIdOf(r.profile)).U16(r.keyValue);
    // The cast keeps the bit pattern of a negative coordinate: -1 is written as 0xFFFF.
    out.U16(static_cast<uint16_t>(r.x)).U16(static_cast<uint16_t>(r.y));
    out.U32(r.direction).U32(r.unused).U16(r.area).U16(r.sector).U16(r.layer).U32(r.animation);
    out.U8(r.recordFlag).U8(r.evidenceFlag);
    return out.Str();
}

std::string BonusChunk(const std::vector<BonusRecord>& records)
{
    ChunkFileBuilder out;
    out.Begin("BONU", 2).U16(static_cast<uint16_t>(records.size()));
    for (const BonusRecord& record : records) out.Bytes(BonusRecordBytes(record));
    return out.End().Str();
}

std::vector<BonusRecord> DemoBonuses()
{
    // Room A is sector 0 on floor 0, from (64, 64) to (448, 448), its pillar at 300..320; the
    // player characters arrive at (256, 256) and (320, 320) facing the room's right side.
    BonusRecord revolver, ammo, grenade;
    // Fields left unset keep the record's defaults: sector 0 and layer 0, which is room A's floor,
    // and no projection area.
    revolver.profile = "REVO", revolver.x = 340, revolver.y = 240, revolver.direction = 4;
    ammo.profile = "AMMO", ammo.x = 380, ammo.y = 300;
    grenade.profile = "GREN", grenade.x = 400, grenade.y = 380;
    return {revolver, ammo, grenade, demo::TrainingUpgrade()};
}

}  // namespace fixtures
