/*
 * Picks one macro out of a way point's raw bytes in two steps: ChoiceTableFor finds the table for
 * the route's direction, then ChooseMacro picks from that table by a percent. Both read through U8
 * and U16, which turn an offset past the end into false. The block and the macros point into the
 * way point's own command data, so that data must stay in place while they are used.
 */
#include "game/ai/KTWayPointBehaviour.h"

#include <algorithm>

#include "game/level/KTWayPoint.h"
#include "game/navigation/KTPath.h"

namespace {
// The macro commands after which the walker waits at the point.
constexpr uint8_t kTurn = 3;
constexpr uint8_t kWait = 4;
constexpr uint8_t kLeaveRoute = 7;
constexpr uint8_t kAction = 13;
constexpr uint8_t kTakePost = 18;
}  // namespace

KTWayPointBehaviour::KTWayPointBehaviour(const KTWayPoint& point)
    : m_data(point.commandData.data()),
      m_size(static_cast<uint32_t>(std::min<size_t>(point.commandData.size(), point.dataLength)))
{
}

bool KTWayPointBehaviour::U8(uint32_t offset, uint8_t& value) const
{
    if (offset >= m_size) return false;
    value = m_data[offset];
    return true;
}

bool KTWayPointBehaviour::U16(uint32_t offset, uint16_t& value) const
{
    // The sum cannot wrap, since the callers build their offsets from u16 values.
    if (offset + 2 > m_size) return false;
    value = static_cast<uint16_t>(m_data[offset] | m_data[offset + 1] << 8);
    return true;
}

bool KTWayPointBehaviour::ChoiceTableFor(const KTPath& route, uint16_t& table) const
{
    uint16_t entries = 0;
    uint8_t code = 0;
    if (!U16(0, entries) || !U8(2, code)) return false;
    if (route.AcceptsDirection(code)) return U16(3, table);
    // An entry is three bytes, a code and a u16 table offset, so the first starts at 2 and the
    // second at 5.
    if (entries == 2 && U8(5, code) && route.AcceptsDirection(code)) return U16(6, table);
    return false;
}

bool KTWayPointBehaviour::ChooseMacro(uint16_t table, uint8_t percent, KTWayPointMacro& macro) const
{
    uint16_t choices = 0;
    if (!U16(table, choices)) return false;
    uint32_t r = percent;
    for (uint32_t i = 0; i < choices; ++i) {
        const uint32_t at = table + 2u + 3u * i;
        uint8_t weight = 0;
        uint16_t offset = 0;
        if (!U8(at, weight) || !U16(at + 1, offset)) return false;
        // With weights 30 and 70, percent 30 takes the first choice, while 31 passes it with 1
        // left and takes the second.
        if (r > weight) {
            r -= weight;
            continue;
        }
        uint16_t length = 0;
        if (!U16(offset, length)) return false;
        macro.bytes = m_data + offset + 2;
        // The subtraction cannot go below zero, because U16 has just proved that offset + 2 lies
        // within the block.
        macro.length = static_cast<uint16_t>(std::min<uint32_t>(length, m_size - (offset + 2u)));
        macro.truncated = macro.length < length;
        return true;
    }
    return false;
}

bool KTWayPointBehaviour::Stops(const KTWayPointMacro& macro)
{
    for (uint16_t i = 0; i < macro.length; ++i) {
        switch (macro.bytes[i]) {
            case RunOn:
            case RunOff:
            case UprightOn:
            case UprightOff:
                // Goes on with the loop, not just the switch: 9, 4 stops the walker, 9, 17 does
                // not.
                continue;
            case kTurn:
            case kWait:
            case kLeaveRoute:
            case kAction:
            case kTakePost:
                return true;
            default:
                return false;
        }
    }
    return false;
}
