#pragma once
// What the sprites read of the running mission's world: the colour its shadows are drawn in.
// The mission world implements it and registers itself while it exists.

#include <cstdint>

class KTSpriteWorld {
public:
    virtual ~KTSpriteWorld() = default;
    // Packed for the screen.
    virtual uint16_t GetShadowColour() const = 0;

    // The world of the running mission, or null.
    static KTSpriteWorld* Current();
    static void SetCurrent(KTSpriteWorld* world);
};
