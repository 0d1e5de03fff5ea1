#pragma once
// The mobile elements' level data: way-point programs assembled from their commands, and the
// CART records of the mission file.

#include <cstdint>
#include <string>
#include <vector>

#include "game/level/KTSightObstacleRecord.h"
#include "tools/PatchLevelFiles.h"
#include "tools/ProtoLevelFiles.h"

namespace fixtures {

// One command of a way-point program: the opcode and its operand bytes.
struct MobileCommand {
    uint8_t op = 0;
    std::string operands;
};
MobileCommand AnimationCommand(uint16_t id, uint8_t op = 0x80);  // 0x80 or 0x85
MobileCommand SpeedCommand(float speed);
MobileCommand AccelerateCommand(float target, uint16_t wayPoint);
MobileCommand PauseCommand(uint16_t value);
MobileCommand FlipCommand();
MobileCommand DirectionCommand(uint16_t direction);
MobileCommand RawCommand(uint8_t op);

struct MobileChoice {
    uint8_t percent = 100;
    std::vector<MobileCommand> commands;
};

// The header, the choice lists and the command lists, laid out in that order. A variant other
// than 2 has one condition and list; 2 has the second ones too.
struct WayPointProgram {
    int16_t variant = 1;
    uint8_t condition = 0;
    std::vector<MobileChoice> choices;
    uint8_t secondCondition = 0;
    std::vector<MobileChoice> secondChoices;
    // Added to the list's counter (a program that lies about its length).
    int16_t counterSlack = 0;
};
std::string AssembleWayPointProgram(const WayPointProgram& program);
// A program of one sure choice running the commands.
std::string AssembleCommands(const std::vector<MobileCommand>& commands);

struct CartRecord {
    std::vector<EffectRecord> parts;  // positions relative to the start way point
    std::vector<KTSightObstacleRecord> sightObstacles;
    OutlineRecord zone;
    uint8_t startStopped = 0;
    int16_t pivotX = 0, pivotY = 0;
    uint8_t autoOrient = 0;
    uint16_t way = 0;
    uint32_t startWayPoint = 0;
    uint16_t projectionArea = 0xFFFF;
};
std::string CartRecordBytes(const CartRecord& cart);
// The whole chunk, header included.
std::string CartChunk(const std::vector<CartRecord>& carts);

// The demo's ground effect: the glow of "demo_fx" lying in room A at (150, 170).
EffectRecord DemoGroundEffect();
// The demo's cart on the demo way (way 0), from its first point: one part, the cart of
// "demo_fx" centred on the way, a 40 x 24 zone round it. Point 0's program sets its speed.
CartRecord DemoCart();
// Way point 0's program: the cart's speed.
std::string DemoWayStartProgram();

}  // namespace fixtures
