/*
 * Packs the fields without padding, low byte first, in a fixed order; signed values keep their
 * bits, so x = -2 becomes FE FF.
 */
#include "tools/ActorRecordFiles.h"

#include "tools/ByteWriter.h"

namespace fixtures {

std::string ActorRecordBytes(const ActorRecord& r)
{
    ByteWriter out;
    out.U16(static_cast<uint16_t>(r.x)).U16(static_cast<uint16_t>(r.y)).U32(r.direction);
    out.U32(static_cast<uint32_t>(r.idleAction)).U16(r.projectionArea).U16(r.sector).U16(r.layer);
    out.U32(static_cast<uint32_t>(r.soundValue));
    return out.Str();
}

}  // namespace fixtures
