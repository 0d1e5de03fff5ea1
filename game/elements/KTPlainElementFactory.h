#pragma once
// Makes every kind as a plain element of its kind and class code, until each class lands.

#include "game/world/KTElementFactory.h"

class KTPlainElementFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override;
};
