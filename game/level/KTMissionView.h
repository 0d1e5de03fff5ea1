#pragma once
// What the marks drawn over the level ask of the mission world's view: its frame counter, which
// paces their animations, and the blit value it draws the scene with. The world installs itself
// while a mission runs.

#include <cstdint>

class KTMissionView {
public:
    virtual ~KTMissionView() = default;
    // Rises by one per frame of the mission world.
    virtual uint32_t FrameCounter() const = 0;
    virtual uint16_t BlitValue() const = 0;

    // The view of the running mission, or null.
    static KTMissionView* Current();
    static void SetCurrent(KTMissionView* view);
};
