/*
 * Appends two 32-bit words, a flag byte and, only when that flag is 1, a length-prefixed class
 * name to the actor's bytes.
 */
#include "tools/PcRecordFiles.h"

#include "tools/ByteWriter.h"

namespace fixtures {

std::string PcRecordBytes(const PcRecord& r)
{
    ByteWriter out;
    out.Bytes(ActorRecordBytes(r.actor)).U32(r.profileIndex).U32(r.reserved);
    const bool named = r.scriptFlag || !r.scriptClass.empty();
    out.U8(named ? 1 : 0);
    if (named) out.U16(static_cast<uint16_t>(r.scriptClass.size())).Bytes(r.scriptClass);
    return out.Str();
}

}  // namespace fixtures
