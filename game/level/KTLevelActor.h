#pragma once
// What the gates, lifts, buildings and light and material zones need of an actor beyond its
// place on the map: its character's objects, its shown flag, whether it is down, what it
// carries, and the lists of light zones and the ground material the level hands it. The actor
// classes implement it; nothing here keeps an actor beyond the call it was handed in.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTLevelElement.h"

class KTElement;
class KTLightZone;
class KTObjectProfile;
class KTSector;

class KTLevelActor : public KTLevelElement {
public:
    // The element's creation number, by which the level keeps it.
    virtual int32_t ElementId() const = 0;
    // Whether the character holds the object (the doors' key).
    virtual bool HoldsObject(const KTObjectProfile* object) const = 0;
    virtual bool IsShown() const = 0;
    virtual void SetShown(bool shown) = 0;
    virtual bool IsDead() const = 0;
    virtual bool IsUnconscious() const = 0;
    // The element a player character carries, and whether someone carries this one.
    virtual KTLevelActor* CarriedElement() const = 0;
    virtual bool IsCarried() const = 0;
    // The actor's floor and area, and its map point.
    virtual void SetArea(uint16_t floor, KTSector* area) = 0;
    virtual void SetMapPoint(const QFGeoPoint2D& point) = 0;
    // The light zones the actor stands in (a zone entered twice is in it twice).
    virtual QFVector<KTLightZone*>& LightZones() = 0;
    virtual void SetGroundMaterial(int32_t material) = 0;
    // The human that holds this one (takes it along), by element id; -1 when none.
    virtual int32_t HolderId() const { return -1; }
    // The world element this actor is, for the messages of the bus; null for an actor that is
    // none.
    virtual KTElement* AsElement() { return nullptr; }
};
