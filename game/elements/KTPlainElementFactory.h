#pragma once
// Makes every kind as a plain element of its kind and class code, until each class lands. A
// plain element answers the scene from its placement and posture and draws the throw line it
// keeps. A plain player character owns a sprite on its placement when the humans' sprite script
// is there and plays its profile's standing row each world step; it is shown standing on its
// point as the sprite's current frame, or without the script as the bank's standing figure of
// its facing (a yellow box when the bank has none), and that rectangle is its screen rectangle.

#include "game/world/KTElementFactory.h"

class KTPlainElementFactory : public KTElementFactory {
public:
    static constexpr float PcBoxWidth = 16.0f;
    static constexpr float PcBoxHeight = 40.0f;
    static constexpr uint16_t PcBoxColour = 0xFFE0;
    // The bank's first 16 frames are the standing figure in the 16 directions.
    static constexpr uint32_t StandingFrame(uint32_t direction) { return direction % 16; }
    // The player characters' sprite script and standing animation; their profiles by element id.
    static constexpr const char* PlayerScript = "humans";
    static constexpr uint32_t StandingAnimation = 0;
    static constexpr const char* PlayerProfiles[] = {"gangster_2", "gangster_3", "gangster_4"};

    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override;
};
