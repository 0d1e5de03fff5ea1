/*
 * Lays out profile archives, savegame headers and an empty campaign block field by field through
 * ByteWriter. The order of the writer calls is the format, so moving one moves each field after
 * it. Blocks for campaigns, profiles and their nested parts open with the 16-byte signature of
 * their class, and ProfileArchive::Build joins one ProfileRecordBytes result per profile between
 * its header and the current index.
 */
#include "tools/SaveGameFiles.h"

#include <cstring>

#include "game/app/KTArchive.h"
#include "tools/ByteWriter.h"

namespace fixtures {

namespace {

ByteWriter& Str16(ByteWriter& out, const std::string& text)
{
    return out.U16(uint16_t(text.size())).Bytes(text);
}

// The count is in UTF-16 units, so a surrogate pair counts as two, and it must fit 16 bits.
ByteWriter& Wide16(ByteWriter& out, const std::u16string& text)
{
    out.U16(uint16_t(text.size()));
    for (char16_t unit : text) out.U16(uint16_t(unit));
    return out;
}

// Writes the float's bit pattern, not a converted value: 800.0f goes out as 0x44480000. memcpy
// gets the bits without breaking the aliasing rules.
ByteWriter& Float(ByteWriter& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return out.U32(bits);
}

}  // namespace

std::string ClassSignatureBytes(const std::string& className)
{
    const QFMd5 digest = ComputeClassSignature(className);
    return std::string(reinterpret_cast<const char*>(digest.Digest()), 16);
}

std::string SaveGameHeaderBytes(const std::string& magic, uint32_t version, uint32_t missionId,
                                uint32_t stamp, uint32_t archiveVersion)
{
    ByteWriter out;
    // A longer magic is cut to 4 bytes; a shorter one is not padded, so the fields after it move
    // forward.
    out.Bytes(magic.substr(0, 4)).U32(version).U32(missionId);
    if (version >= 15) out.U32(stamp);
    return out.U32(archiveVersion).Str();
}

std::string EmptyCampaignBlockBytes(int32_t side, int32_t totalScore, uint32_t stamp)
{
    ByteWriter out;
    out.Bytes(ClassSignatureBytes("KTCampaign"))
        .U32(uint32_t(-1))
        .U32(uint32_t(side))
        .U32(uint32_t(totalScore));
    out.U32(0).U32(0);                       // mission score, save bonus
    out.U32(0).U32(0).U32(0).U32(0).U32(0);  // missions, roster, group, fallen, equipment
    for (int i = 0; i < 5; ++i) out.U32(0);  // upgrade points
    out.U32(100).U32(0).U32(stamp);          // reputation, missions accomplished, stamp
    for (int i = 0; i < 10; ++i) out.U32(uint32_t(i));
    return out.Str();
}

std::string ProfileRecordBytes(const ProfileRecord& p)
{
    ByteWriter out;
    out.Bytes(ClassSignatureBytes("KTPlayerProfile"));
    out.U32(uint32_t(p.number)).U32(uint32_t(p.score)).U32(uint32_t(p.reserved)).U32(uint32_t(p.spare));
    out.U32(uint32_t(p.progress)).U32(uint32_t(p.difficulty));
    for (int set = 0; set < 2; ++set) {
        out.U16(2);
        for (int key = 0; key < 16; ++key) out.U16(uint16_t(key + 1));
    }
    out.Bytes(ClassSignatureBytes("KTSoundConfig")).U8(0).U8(0);
    for (int level = 0; level < 4; ++level) out.U16(9);
    out.U16(5);
    out.Bytes(ClassSignatureBytes("KTGraphicConfig")).U8(1).U8(1).U8(1);
    Float(out, p.width);
    Float(out, p.height);
    // The profile name has a 32-bit count, so Wide16 with its 16-bit count cannot write it.
    out.U32(uint32_t(p.name.size()));
    for (char16_t unit : p.name) out.U16(uint16_t(unit));
    out.Bytes(ClassSignatureBytes("KTSaveGameManager"))
        .U32(uint32_t(p.runningSlotNumber))
        .U32(uint32_t(p.slots.size()));
    for (const SlotRecord& slot : p.slots) {
        out.Bytes(ClassSignatureBytes("KTSaveGame"));
        Str16(out, slot.name);
        // A slot "a" without a thumbnail gets "a_t", so an empty thumbnail name cannot be written.
        Str16(out, slot.thumbnail.empty() ? slot.name + "_t" : slot.thumbnail);
        Wide16(out, slot.description);
    }
    return out.Str();
}

std::string ProfileArchive::Build() const
{
    ByteWriter out;
    out.Bytes(magic.substr(0, 4)).U32(version).U32(uint32_t(nextNumber)).U32(uint32_t(profiles.size()));
    for (const ProfileRecord& profile : profiles) out.Bytes(ProfileRecordBytes(profile));
    return out.U32(uint32_t(current)).Str();
}

}  // namespace fixtures
