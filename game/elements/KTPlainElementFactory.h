#pragma once
// Makes the classes that have landed by their class codes (player characters, civilians,
// soldiers, effects, masked effects, mobiles), and every other kind as a plain element of its
// kind and class code, until each class lands. A plain element answers the scene from its
// placement and posture, draws the throw line it keeps and nothing else.

#include <cstdint>

#include "game/elements/KTElement.h"
#include "game/world/KTElementFactory.h"

class KTObjectProfile;

class KTPlainElementFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override;
    // The player character's own reader.
    KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world) override;
};

// A carried object of a character's level record, until objects have their class: an element
// of kind 3 (code 0x0301) that answers its profile and keeps what the record gives it (the
// level byte, and the count of a key).
class KTPlainObject : public KTElement {
public:
    explicit KTPlainObject(const KTObjectProfile* objectProfile);
    const KTObjectProfile* GetObjectProfile() const override { return profile; }

    const KTObjectProfile* profile;  // a row of the profile tables, not owned
    uint8_t levelByte = 0;
    uint32_t count = 0;
    int32_t ownerId = -1;  // the human carrying it
};
