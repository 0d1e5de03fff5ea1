/*
 * Turns actor and mission records into flat binary strings, field after field, with no chunk
 * framing and no checks on the contents.
 */
#include "tools/LocalizedTableFiles.h"

#include "tools/ByteWriter.h"

namespace fixtures {

std::string ActorFile(const QFActorRecord& r)
{
    ByteWriter w;
    // Takes exactly four bytes of the tag, zeros included, so the numbers after it start at a
    // fixed offset.
    w.Bytes(std::string(r.tag, 4))
        .U32(r.wordA)
        .U32(r.wordB)
        .U32(r.stringTable)
        .U32(static_cast<uint32_t>(r.lines.size()));
    for (const auto& line : r.lines) {
        w.U32(static_cast<uint32_t>(line.size()));
        for (uint32_t v : line) w.U32(v);
    }
    return w.Str();
}

std::string MissionFile(const QFMissionRecord& r)
{
    ByteWriter w;
    w.U32(r.textTable).U32(r.value).U32(static_cast<uint32_t>(r.items.size()));
    for (const auto& item : r.items) {
        w.U32(item.first).U32(item.second).U32(static_cast<uint32_t>(item.values.size()));
        for (uint32_t v : item.values) w.U32(v);
    }
    w.U32(static_cast<uint32_t>(r.group.size())).U32(r.groupHead);
    for (uint32_t v : r.group) w.U32(v);
    // The words and the pair have no count in front, so a reader must already know their lengths.
    for (uint32_t v : r.words) w.U32(v);
    for (uint32_t v : r.pair) w.U32(v);
    return w.Str();
}

uint32_t FourCharId(const char (&c)[5])
{
    // The casts to uint8_t stop a negative char from spreading its sign bits; "ABCD" gives
    // 0x44434241.
    return static_cast<uint8_t>(c[0]) | (static_cast<uint8_t>(c[1]) << 8) |
           (static_cast<uint8_t>(c[2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(c[3])) << 24);
}

}  // namespace fixtures
