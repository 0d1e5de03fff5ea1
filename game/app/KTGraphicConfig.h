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

    // The class signature, the three switch bytes, then the screen size (x, y). False on any
    // failed field, the screen size's included (its own reader reports it).
    bool Serialize(QFFile& file);

    // While 0, an effect whose strength is 0 is not drawn.
    uint8_t zeroStrengthEffects = 1;
    // Handed to every element of a level when it loads; what it switches is the elements' own.
    uint8_t elementDisplaySwitch = 1;
    // Kept and edited with the others; nothing reads it.
    uint8_t spareSwitch = 1;
    // Width in x, height in y, pixels.
    QFGeoPoint2D screenSize{800.0f, 600.0f};
};
