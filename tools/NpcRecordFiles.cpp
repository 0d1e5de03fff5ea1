/*
 * Serialises civilians and soldiers into byte strings, field after field without padding. Both put
 * the profile id first, then the shared NPC block, then their own bytes, so the order of the calls
 * is the file format.
 */
#include "tools/NpcRecordFiles.h"

#include "tools/ByteWriter.h"

namespace fixtures {

// Text beyond four characters is ignored and a shorter one leaves the high bytes zero. "CIV1"
// becomes 0x31564943.
uint32_t ProfileIdOf(const std::string& text)
{
    uint32_t id = 0;
    for (size_t i = 0; i < 4 && i < text.size(); ++i) id |= uint32_t(uint8_t(text[i])) << (8 * i);
    return id;
}

std::string NpcRecordBytes(const NpcRecord& record)
{
    const NpcTail& n = record.npc;
    ByteWriter out;
    out.Bytes(ActorRecordBytes(record.actor)).U16(n.aiValueA).U16(n.aiValueB);
    // A set flag with an empty class still writes a length of zero, which lets a caller produce
    // that case.
    const bool named = n.scriptFlag || !n.scriptClass.empty();
    out.U8(named ? 1 : 0);
    if (named) out.U16(static_cast<uint16_t>(n.scriptClass.size())).Bytes(n.scriptClass);
    out.U8(n.legalStatus).U8(n.hasPost ? 1 : 0);
    if (n.hasPost) out.U16(n.postX).U16(n.postY).U16(n.postSector).U16(n.postLayer);
    return out.Str();
}

std::string CivilianRecordBytes(const CivilianRecord& r)
{
    ByteWriter out;
    out.U32(ProfileIdOf(r.profile)).Bytes(NpcRecordBytes(r.npc));
    out.U8(r.talkValue).U8(r.talkFlag).U8(r.escortable).U8(r.raisesAlarm);
    return out.Str();
}

std::string SoldierRecordBytes(const SoldierRecord& r)
{
    ByteWriter out;
    out.U32(ProfileIdOf(r.profile)).Bytes(NpcRecordBytes(r.npc)).U32(r.unused);
    out.U8(static_cast<uint8_t>(r.objects.size()));
    for (const SoldierObjectEntry& object : r.objects) {
        // The end marker goes out alone, yet it counts in the number written above, and entries
        // after it are still written.
        if (object.end) {
            out.U32(0xFFFFFFFF);
            continue;
        }
        out.U32(ProfileIdOf(object.profile)).U8(object.levelByte).U32(object.count);
    }
    out.U8(r.attitude);
    return out.Str();
}

}  // namespace fixtures
