#pragma once
// What the sprites read of the running mission's world: the colour its shadows are drawn in and
// whether it stands still. The mission world implements it and registers itself while it exists.

#include <cstdint>

class KTSpriteWorld {
public:
    virtual ~KTSpriteWorld() = default;
    // Packed for the screen.
    virtual uint16_t GetShadowColour() const = 0;
    // While frozen no sprite steps its animation.
    virtual bool IsFrozen() const { return false; }

    // The trails: whether the world runs slowed (the sprites keep their earlier states), and
    // the tick counter, advanced at every world tick, slowed or not, that picks the trail phase.
    virtual bool IsSlowed() const { return false; }
    virtual uint32_t TickCounter() const { return 0; }

    // The world of the running mission, or null.
    static KTSpriteWorld* Current();
    static void SetCurrent(KTSpriteWorld* world);
};
