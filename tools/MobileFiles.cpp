/*
 * Encodes way point programs and cart records as bytes. The small command functions pair an op
 * with its operand bytes, and AssembleWayPointProgram places such commands behind a header and one
 * or two choice lists that point to them by offset from the program's start. Carts mix framed
 * chunks with bare fields, some of them present only when a flag is set. The demo functions at the
 * end supply fixed records built with the same helpers.
 */
#include "tools/MobileFiles.h"

#include <cstring>

#include "tools/ByteWriter.h"
#include "tools/ChunkFileBuilder.h"

namespace fixtures {

namespace {

std::string U16Bytes(uint16_t v) { return ByteWriter().U16(v).Str(); }

std::string F32Bytes(float v)
{
    // Copying with memcpy takes the float's bits without breaking the aliasing rules: 1.5 becomes
    // 0x3FC00000.
    uint32_t bits = 0;
    std::memcpy(&bits, &v, sizeof bits);
    return ByteWriter().U32(bits).Str();
}

}  // namespace

MobileCommand AnimationCommand(uint16_t id, uint8_t op) { return {op, U16Bytes(id)}; }
MobileCommand SpeedCommand(float speed) { return {0x81, F32Bytes(speed)}; }
MobileCommand AccelerateCommand(float target, uint16_t wayPoint)
{
    // The four bytes of the target speed come before the two of the way point, six operand bytes
    // in all.
    return {0x82, F32Bytes(target) + U16Bytes(wayPoint)};
}
MobileCommand PauseCommand(uint16_t value) { return {0x83, U16Bytes(value)}; }
MobileCommand FlipCommand() { return {0x84, {}}; }
MobileCommand DirectionCommand(uint16_t direction) { return {0x86, U16Bytes(direction)}; }
// Adds no operands, even for an op to which the functions above give some.
MobileCommand RawCommand(uint8_t op) { return {op, {}}; }

std::string AssembleWayPointProgram(const WayPointProgram& program)
{
    const bool two = program.variant == 2;
    // Two bytes of variant, one of condition and two of list offset make 5; a second condition and
    // offset add 3.
    const size_t header = two ? 8 : 5;
    const auto listSize = [](const std::vector<MobileChoice>& choices) { return 2 + 3 * choices.size(); };
    const size_t firstList = header, secondList = firstList + listSize(program.choices);
    // Holds the offset where the next command body will land. It starts past the lists, so their
    // sizes must be known before the first choice is written.
    size_t commands = secondList + (two ? listSize(program.secondChoices) : 0);
    ByteWriter lists, bodies;
    const auto writeList = [&](const std::vector<MobileChoice>& choices) {
        lists.U16(static_cast<uint16_t>(choices.size()));
        for (const MobileChoice& choice : choices) {
            lists.U8(choice.percent).U16(static_cast<uint16_t>(commands));
            ByteWriter body;
            size_t length = 0;
            // A command counts its op byte and its operands; the two bytes of the counter itself
            // are left out.
            for (const MobileCommand& c : choice.commands) length += 1 + c.operands.size();
            // The slack changes only the stored count. Offsets follow the body's real size, so
            // later choices are still found.
            body.U16(static_cast<uint16_t>(static_cast<int16_t>(length) + program.counterSlack));
            for (const MobileCommand& c : choice.commands) body.U8(c.op).Bytes(c.operands);
            // For a single SpeedCommand in a program with one list, the list starts at 5 and the
            // body at 10 with a length of 5, and the program ends at 17, given no slack.
            commands += body.Size();
            bodies.Bytes(body.Str());
        }
    };
    // The first list must be written first, since secondList was worked out as the place where it
    // ends.
    writeList(program.choices);
    if (two) writeList(program.secondChoices);
    ByteWriter out;
    out.U16(static_cast<uint16_t>(program.variant))
        .U8(program.condition)
        .U16(static_cast<uint16_t>(firstList));
    if (two) out.U8(program.secondCondition).U16(static_cast<uint16_t>(secondList));
    return out.Bytes(lists.Str()).Bytes(bodies.Str()).Str();
}

std::string AssembleCommands(const std::vector<MobileCommand>& commands)
{
    WayPointProgram program;
    // A single choice of 100 percent, so the commands have no alternative.
    program.choices = {{100, commands}};
    return AssembleWayPointProgram(program);
}

std::string CartRecordBytes(const CartRecord& cart)
{
    ChunkFileBuilder out;
    out.Begin("ANIM", 2).U16(static_cast<uint16_t>(cart.parts.size()));
    for (const EffectRecord& part : cart.parts) out.Bytes(EffectRecordBytes(part));
    out.End();
    out.Begin("SGHT", 2).U16(static_cast<uint16_t>(cart.sightObstacles.size()));
    for (const KTSightObstacleRecord& obstacle : cart.sightObstacles)
        out.Bytes(SightObstacleRecordBytes(obstacle));
    out.End();
    ByteWriter rest;
    // From here the fields have no frame of their own, so only their order and the flags tell a
    // reader where each one is.
    WriteOutline(rest, cart.zone);
    rest.U16(0).U16(0).U8(cart.startStopped);
    // The pivot is present only after a set flag. Both flags share one pivot, so it is written
    // twice when both are set and not at all when neither is.
    if (cart.startStopped) {
        WriteI16(rest, cart.pivotX);
        WriteI16(rest, cart.pivotY);
    }
    rest.U8(cart.autoOrient);
    if (cart.autoOrient) {
        WriteI16(rest, cart.pivotX);
        WriteI16(rest, cart.pivotY);
    }
    rest.U16(cart.way).U32(cart.startWayPoint).U32(0).U16(cart.projectionArea);
    return out.Str() + rest.Str();
}

std::string CartChunk(const std::vector<CartRecord>& carts)
{
    ChunkFileBuilder out;
    out.Begin("CART", 2).U16(static_cast<uint16_t>(carts.size()));
    for (const CartRecord& cart : carts) out.Bytes(CartRecordBytes(cart));
    return out.End().Str();
}

EffectRecord DemoGroundEffect()
{
    EffectRecord glow;
    glow.scriptFile = "demo_fx";
    glow.profile = "glow";
    glow.x = 150;
    glow.y = 170;
    glow.sector = 0;
    return glow;
}

CartRecord DemoCart()
{
    EffectRecord part;
    part.scriptFile = "demo_fx";
    part.profile = "cart";
    part.x = -20;
    part.y = -12;
    part.sector = 2;
    CartRecord cart;
    cart.parts = {part};
    // The box reaches 20 and 12 to either side of zero, and the part's position is its first
    // corner; change them together.
    cart.zone = BoxOutline(-20, -12, 20, 12);
    cart.way = 0;
    cart.startWayPoint = 0;
    return cart;
}

std::string DemoWayStartProgram() { return AssembleCommands({SpeedCommand(1.5f)}); }

}  // namespace fixtures
