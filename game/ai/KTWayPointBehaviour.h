#pragma once
// The behaviour block of a way point, read in place from the point's command data: per direction
// of travel a table of macros chosen by weight. Every field is read little-endian from offsets
// that count from the block's start; a field that lies past the block's end reads as absent,
// so a damaged block gives no behaviour rather than bytes of something else.

#include <cstdint>

class KTPath;
class KTWayPoint;

// The commands of a way point's macro: one byte each, some followed by a u16 operand (marked).
namespace KTMacroCommand {
constexpr uint8_t Reverse = 0;
constexpr uint8_t PassPoint = 1;
constexpr uint8_t GoToPoint = 2;  // operand: a way-point index of the way
constexpr uint8_t Turn = 3;       // operand: a direction 0 to 15
constexpr uint8_t Wait = 4;       // operand: world ticks
constexpr uint8_t CheckForA = 5;  // retired
constexpr uint8_t CheckForB = 6;  // retired
constexpr uint8_t TakePostHere = 7;
constexpr uint8_t TakeWay = 8;  // operand: a way index
constexpr uint8_t RunOn = 9;
constexpr uint8_t RunOff = 10;
constexpr uint8_t LookLeft = 11;   // retired
constexpr uint8_t LookRight = 12;  // retired
constexpr uint8_t Act = 13;        // operand: an action
constexpr uint8_t WaitForRoute = 14;
constexpr uint8_t PatrolDirection = 15;  // retired
constexpr uint8_t PatrolStart = 16;      // retired
constexpr uint8_t End = 17;
constexpr uint8_t PostStance = 18;
constexpr uint8_t UprightOn = 19;
constexpr uint8_t UprightOff = 20;
// The command takes a u16 operand.
constexpr bool HasOperand(uint8_t code)
{
    return code == GoToPoint || code == Turn || code == Wait || code == TakeWay || code == Act;
}
}  // namespace KTMacroCommand

// One macro of a choice table: its command bytes, at most to the end of the block (truncated
// when the length it declares runs past it).
struct KTWayPointMacro {
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;
    bool truncated = false;
};

class KTWayPointBehaviour {
public:
    explicit KTWayPointBehaviour(const KTWayPoint& point);

    // The offset of the choice table of the first entry whose direction code the route accepts
    // (entry 2 only when the block has two); false when none does.
    bool ChoiceTableFor(const KTPath& route, uint16_t& table) const;
    // The choice the percent reaches, passing each whose weight it exceeds and taking that
    // weight off; false when it passes them all.
    bool ChooseMacro(uint16_t table, uint8_t percent, KTWayPointMacro& macro) const;
    // The macro stops the walker at the point: its first command other than a move-flag
    // command turns, waits, leaves the route, plays an action or takes the post's stance.
    static bool Stops(const KTWayPointMacro& macro);

    // The move-flag commands, which take no operand.
    static constexpr uint8_t RunOn = KTMacroCommand::RunOn;
    static constexpr uint8_t RunOff = KTMacroCommand::RunOff;
    static constexpr uint8_t UprightOn = KTMacroCommand::UprightOn;
    static constexpr uint8_t UprightOff = KTMacroCommand::UprightOff;
    // The bytes the block holds: its data, at most dataLength of them.
    const uint8_t* Data() const { return m_data; }
    uint32_t Size() const { return m_size; }

private:
    bool U8(uint32_t offset, uint8_t& value) const;
    bool U16(uint32_t offset, uint16_t& value) const;

    const uint8_t* m_data;
    uint32_t m_size;
};
