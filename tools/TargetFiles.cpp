/*
 * Serializes a target into the level record and fills in the demo's lever. The order of the writer
 * calls is the record's layout, so a moved or dropped field shifts what follows it. Strings go out
 * behind a 16-bit length and floats as their bit patterns.
 */
#include "tools/TargetFiles.h"

#include <cstring>

#include "tools/ByteWriter.h"

namespace fixtures {

namespace {

void Text(ByteWriter& out, const std::string& text)
{
    // The length has 16 bits, so a text must stay below 65536 bytes to match it.
    out.U16(static_cast<uint16_t>(text.size()));
    out.Bytes(text);
}

void Float(ByteWriter& out, float value)
{
    uint32_t bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    out.U32(bits);
}

}  // namespace

std::string TargetRecordBytes(const TargetRecord& t)
{
    ByteWriter out;
    WriteI16(out, t.x), WriteI16(out, t.y), WriteI16(out, t.z);
    out.U32(t.direction).U32(t.animation).U16(t.projectionArea);
    out.U16(t.sector).U16(t.layer);
    Text(out, t.scriptFile);
    Text(out, t.profile);
    out.U32(t.activationFlags);
    WriteI16(out, t.interactionX), WriteI16(out, t.interactionY);
    out.U16(t.interactionSector).U16(t.interactionLayer);
    WriteOutline(out, t.outline);
    out.U8(t.shaded);
    out.U8(t.hasScript);
    if (t.hasScript) Text(out, t.scriptClass);
    out.U8(t.hasDebris);
    // The flag byte above is written either way, the block only when it is set: two points then
    // add 4 + 4 + 24 bytes.
    if (t.hasDebris) {
        out.U32(t.debrisType).U32(static_cast<uint32_t>(t.debris.size()));
        for (const auto& point : t.debris)
            for (float v : point) Float(out, v);
    }
    out.U8(t.npcDetection).U8(t.shown);
    return out.Str();
}

TargetRecord DemoTarget()
{
    TargetRecord lever;
    lever.x = 400, lever.y = 120;
    lever.sector = 0;
    lever.activationFlags = 8;
    lever.interactionX = 400, lever.interactionY = 160;
    lever.interactionSector = 0;
    lever.hasScript = 1;
    lever.scriptClass = kDemoTargetClass;
    return lever;
}

}  // namespace fixtures
