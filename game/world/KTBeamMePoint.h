#pragma once
// An arrival point of the player's group, read from the mission file. The list lives only while
// the level loads: the campaign fills the slots, and a player character is made at every point
// that received a member.

#include <cstdint>
#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/data/KTCharacterSlot.h"

class KTSector;
class KTSightObstacle;

class KTBeamMePoint : public KTCharacterSlot {
public:
    // Every member fits every point.
    bool Accepts(const KTStateHuman&) const override { return true; }

    QFGeoPoint2D position;
    uint16_t layer = 0;
    KTSector* sector = nullptr;
    KTSightObstacle* projectionArea = nullptr;
    uint8_t groundMaterial = 0;
    uint32_t direction = 0;  // low four bits used
    uint32_t index = 0;      // its position in the chunk: the beam-me id
    uint16_t flags = 0;      // ten bits
    uint32_t idleValue = 0;
    std::string scriptClass;
};
