#pragma once
// The player's three graphic switches and screen size.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

class QFFile;

class KTGraphicConfig {
public:
    KTGraphicConfig() = default;
    KTGraphicConfig(const KTGraphicConfig&) = default;
    KTGraphicConfig& operator=(const KTGraphicConfig&) = default;

    // The class signature, the three switch bytes, then the screen size (x, y). False on a
    // failed switch byte; a failure of the screen size is not reported to the caller.
    bool Serialize(QFFile& file);

    // While 0, an effect of strength 0 is not drawn.
    uint8_t switch1 = 1;
    // Handed to every element of a level when it loads.
    uint8_t switch2 = 1;
    uint8_t switch3 = 1;
    // Width in x, height in y, pixels.
    QFGeoPoint2D screenSize{800.0f, 600.0f};
};
