#pragma once
// The behaviour block of a way point, read in place from the point's command data: per direction
// of travel a table of macros chosen by weight. Every field is read little-endian from offsets
// that count from the block's start; a field that lies past the block's end reads as absent,
// so a damaged block gives no behaviour rather than bytes of something else.

#include <cstdint>

class KTPath;
class KTWayPoint;

// One macro of a choice table: its command bytes, at most to the end of the block.
struct KTWayPointMacro {
    const uint8_t* bytes = nullptr;
    uint16_t length = 0;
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
    static constexpr uint8_t RunOn = 9;
    static constexpr uint8_t RunOff = 10;
    static constexpr uint8_t UprightOn = 19;
    static constexpr uint8_t UprightOff = 20;

private:
    bool U8(uint32_t offset, uint8_t& value) const;
    bool U16(uint32_t offset, uint16_t& value) const;

    const uint8_t* m_data;
    uint32_t m_size;
};
