#pragma once
// The mission world's frame counter as the scene's fade states read it. The mission world
// implements this and registers itself for as long as a mission runs; outside a mission there
// is no clock, and readers take the counter as 0.

#include <cstdint>

class IWorldFrameClock {
public:
    virtual ~IWorldFrameClock() = default;
    // Increased by one at the start of every world update.
    virtual uint32_t GetFrameCounter() const = 0;

    // Null outside a mission.
    static IWorldFrameClock* GetInstance();
    static void SetInstance(IWorldFrameClock* clock);
    // The current counter, or 0 without a world.
    static uint32_t CurrentFrame();
};
