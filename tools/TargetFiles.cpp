#include "tools/TargetFiles.h"

#include <cstring>

#include "tools/ByteWriter.h"

namespace fixtures {

namespace {

void Text(ByteWriter& out, const std::string& text)
{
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

const char* const kDemoTargetScript =
    "class Lever\n"
    "member int Count 0\n"
    "member int Who 4\n"
    "function Initialize\n"
    " beginfunction 4, 0\n"
    " return\n"
    "function ActivatedByHand\n"
    " beginfunction 12, 0\n"
    " assignconsti S0, 1\n"
    " addi H0, H0, S0\n"
    " getparam S0, 0\n"
    " assignconsti S4, 0\n"
    " addi H4, S0, S4\n"
    // The door between the rooms is the level's real door, patch 0, locked from the start:
    // unlocked, shut (state 0) it opens, open it shuts.
    " assignconsti S0, 0\n"
    " nativeparam S0\n"
    " nativecall GetPatch\n"
    " nativegetreturn S0\n"
    " nativeparam S0\n"
    " assignconsti S4, 0\n"
    " nativeparam S4\n"
    " nativecall LockRealDoor\n"
    " nativeparam S0\n"
    " nativecall IsPatchPlaying\n"
    " nativegetreturn S4\n"
    " assignconsti S8, 1\n"
    " subi S8, S8, S4\n"
    " nativeparam S0\n"
    " nativeparam S8\n"
    " nativecall SetRealDoorState\n"
    // The first goal is reached, the second given: cross into room B.
    " assignconsti S4, 1\n"
    " nativeparam S4\n"
    " nativecall AcknowledgeShortBriefing\n"
    " assignconsti S4, 2\n"
    " nativeparam S4\n"
    " nativeparam S4\n"
    " nativecall AddShortBriefing\n"
    // The door's sound (the level's source 1) plays from now on.
    " assignconsti S4, 1\n"
    " nativeparam S4\n"
    " nativecall GetSoundSource\n"
    " nativegetreturn S4\n"
    " nativeparam S4\n"
    " nativecall EnableSoundSource\n"
    // Room B's soldier (script id 4) takes a post beside the door (location 1), facing it (west).
    " assignconsti S0, 4\n"
    " nativeparam S0\n"
    " nativecall GetActor\n"
    " nativegetreturn S0\n"
    " assignconsti S4, 1\n"
    " nativeparam S4\n"
    " nativecall GetLocation\n"
    " nativegetreturn S4\n"
    " nativeparam S0\n"
    " nativeparam S4\n"
    " assignconsti S8, 12\n"
    " nativeparam S8\n"
    " nativecall SetPost\n"
    " return\n";

}  // namespace fixtures
