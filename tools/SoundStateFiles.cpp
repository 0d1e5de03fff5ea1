/*
 * Lays out the sound state field by field in a fixed order, with the archive version deciding
 * which optional fields appear.
 */
#include "tools/SoundStateFiles.h"

#include <cstring>

#include "tools/ByteWriter.h"
#include "tools/SaveGameFiles.h"

namespace fixtures {

namespace {

uint32_t Bits(float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, 4);
    return bits;
}

}  // namespace

std::string SoundStateBytes(const SoundStateFields& f, uint32_t archiveVersion)
{
    ByteWriter out;
    out.U8(f.soundOn ? 1 : 0);
    // With sound off the state is this single byte.
    if (!f.soundOn) return out.Str();
    out.Bytes(ClassSignatureBytes("KTSound"));
    // Version 6 has no mode, although 5 and 7 do.
    if (archiveVersion == 5 || archiveVersion >= 7) out.U32(uint32_t(f.mode));
    out.U8(1).U8(0).U8(1);
    out.Bytes(ClassSignatureBytes("KTSoundGeometry")).U32(Bits(f.listenerX)).U32(Bits(f.listenerY));
    out.U32(uint32_t(f.band));
    out.U8(f.musicMode).U16(0);
    for (uint32_t fade : f.fades) out.U32(fade);
    out.U8(f.intro ? 1 : 0).U16(f.loopIndex).U32(f.musicMs);
    out.Bytes(ClassSignatureBytes("KTSoundSourceManager")).U16(0);
    if (archiveVersion >= 13) out.U32(0);
    return out.U8(0).Str();
}

}  // namespace fixtures
