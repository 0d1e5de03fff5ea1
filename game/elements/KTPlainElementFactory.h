#pragma once
// Makes every kind as a plain element of its kind and class code, until each class lands. A
// plain element answers the scene from its placement and posture and draws the throw line it
// keeps; a plain player character, which has no sprite yet, is shown standing on its point as
// the bank's standing figure of its facing (a yellow box when the bank has none), and that
// rectangle is its screen rectangle.

#include "game/world/KTElementFactory.h"

class KTPlainElementFactory : public KTElementFactory {
public:
    static constexpr float PcBoxWidth = 16.0f;
    static constexpr float PcBoxHeight = 40.0f;
    static constexpr uint16_t PcBoxColour = 0xFFE0;
    // The bank's first 16 frames are the standing figure in the 16 directions.
    static constexpr uint32_t StandingFrame(uint32_t direction) { return direction % 16; }

    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override;
};
