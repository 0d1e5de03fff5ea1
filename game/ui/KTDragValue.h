#pragma once
// A world element as a drag's object or payload: its id + 1, so that 0 stays "none" and an
// element that dies during the drag is not found any more, where an address would dangle.

#include <cstdint>
#include <limits>

struct KTDragValue {
    // Id -1 (no element) gives 0.
    static constexpr uint64_t FromElement(int32_t elementId)
    {
        return elementId < 0 ? 0 : static_cast<uint64_t>(elementId) + 1;
    }
    // The element id, -1 for none (0, or a value no element id gives).
    static constexpr int32_t ToElement(uint64_t value)
    {
        if (value == 0 || value - 1 > static_cast<uint64_t>(std::numeric_limits<int32_t>::max())) return -1;
        return static_cast<int32_t>(value - 1);
    }
};
