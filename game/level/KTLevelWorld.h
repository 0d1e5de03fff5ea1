#pragma once
// What the level asks of the mission world; the world installs itself while a mission runs.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"

class KTLevelActor;
class KTLevelMobile;

class KTLevelWorld {
public:
    virtual ~KTLevelWorld() = default;
    virtual uint32_t MobileCount() const = 0;
    virtual KTLevelMobile* Mobile(uint32_t index) const = 0;
    // The current footprint of the mission's first player character, local to its position;
    // false when the mission has none.
    virtual bool FirstPlayerFootprint(QFGeoBoundingBox2D& footprint) const = 0;
    // 0: the zones' cursor, 1: the walkable areas' cursor.
    virtual void ShowAreaCursor(int32_t index) = 0;
    // The actor of that element id, or null; the level keeps actors by id only.
    virtual KTLevelActor* FindActor(int32_t /*id*/) const { return nullptr; }
    // The mission's actors in list order, and the world's tick (one per world update).
    virtual uint32_t ActorCount() const { return 0; }
    virtual KTLevelActor* Actor(uint32_t /*index*/) const { return nullptr; }
    virtual uint32_t WorldTick() const { return 0; }
    // Selects the pointer's cursor through the input layer, with the software cursor's blend
    // values at 40 and 0, as the area cursors do.
    virtual void SetPointerCursor(uint16_t /*cursor*/) {}
    // Whether a player character that is present, alive and conscious stands within the range
    // of the point, the y difference divided by the view's slant (0.81915206) first. The
    // default looks through the mission's actors, taking every actor as present.
    virtual bool IsPlayerCharacterNear(const QFGeoPoint2D& point, float range) const;

    // The world of the running mission, or null.
    static KTLevelWorld* Current();
    static void SetCurrent(KTLevelWorld* world);
};
