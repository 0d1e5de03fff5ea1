#pragma once
// The frame holder's colour cycles. The mission start steps them once; the cycles themselves
// are not yet drawn, so a step only moves the set's position on.

#include <cstdint>

class KTColourCycleSet {
public:
    // Advances every cycle by one step.
    void Step() { ++m_position; }
    // Steps taken since the set was made.
    uint32_t Position() const { return m_position; }

private:
    uint32_t m_position = 0;
};
