#pragma once
// Makes the classes that have landed by their class codes (player characters, civilians,
// soldiers, effects, masked effects, mobiles, objects, bullets, targets), and every other kind as
// a plain element of its kind and class code, until each class lands. A plain element answers the
// scene from its placement and posture, draws the throw line it keeps and nothing else.

#include <cstdint>

#include "game/elements/KTElement.h"
#include "game/world/KTElementFactory.h"

class KTPlainElementFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override;
    // The player character's own reader.
    KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world) override;
    // The player character bound to its record with notice (one of its own when the savegame
    // names none, for its part to fill), the object made from its profile
    // (detected by the player characters) outside any world, the bullet prepared without a model.
    KTWorldElement* CreateSaved(KTElementClassCode code, KTStateHuman* character,
                                const KTObjectProfile* profile) override;
    bool SerializeAI(QFFile& file) override;
};
