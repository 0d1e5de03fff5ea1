#pragma once
// The masked form of the effect: a visible part that a mobile element carries. It is drawn
// through the level's masks, only while its owner is in the world, and stands still while its
// owner has stopped.

#include <cstdint>

#include "game/elements/KTElementFX.h"

class KTElementFXMasked : public KTElementFX {
public:
    KTElementFXMasked();

    void Display(int32_t surface, const QFGeoBoundingBox2D& view, const QFGeoPoint2D& offset) override;
    bool Update() override;
    using KTElementFX::Serialize;
    bool Serialize(QFFile& file) override;

    float animationRate = 1.0f;
    int32_t ownerId = -1;  // the mobile element it belongs to, -1 for none
};
