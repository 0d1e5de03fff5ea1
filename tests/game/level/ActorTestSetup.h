/*
 * Plain public fields stand behind the actor's interface: a test sets them to shape the answers
 * and reads them back to see what the level code wrote through the setters. The world maps ids to
 * actors it does not own, so each actor must outlive its use there. An actor's id has to be set
 * before it is added, because the map takes its key at that moment.
 */
#pragma once
// A recording stand-in for an actor as the gates, lifts, buildings and zones ask it, and a world
// that finds the stand-ins by id.

#include <map>

#include "LevelTestSetup.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelWorld.h"

namespace leveltest {

constexpr uint32_t kPlayer = 12, kCivilian = 4, kSoldier = 20;

class StandInActor : public KTLevelActor {
public:
    int32_t id = 0;
    uint32_t kindWord = kPlayer;
    KTMapPosition position;
    KTSightObstacle* area = nullptr;
    const KTObjectProfile* held = nullptr;
    bool shown = true, dead = false, unconscious = false, carried = false;
    StandInActor* carrying = nullptr;
    uint16_t floor = 0;
    KTSector* sector = nullptr;
    QFVector<KTLightZone*> lights;
    int32_t material = -1;
    KTElement* element = nullptr;  // what the bus's messages name; never dereferenced here

    StandInActor(int32_t id_ = 0, uint32_t kind = kPlayer) : id(id_), kindWord(kind) {}

    uint32_t KindWord() const override { return kindWord; }
    KTMapPosition MapPosition() const override { return position; }
    KTSightObstacle* ProjectionArea() const override { return area; }
    QFGeoVector2D MotionVector() const override { return {}; }
    void ChangeProjectionArea(KTSightObstacle* a) override { area = a; }
    // Nothing is deferred: what SetMapPoint and SetArea write can be read back at once, without
    // this call.
    void UpdatePlacement() override {}
    int32_t ElementId() const override { return id; }
    // The null check matters because held is null by default: without it, asking about a null
    // object would answer true for an actor with empty hands. Profiles are compared by address,
    // not by content.
    bool HoldsObject(const KTObjectProfile* object) const override { return object && object == held; }
    bool IsShown() const override { return shown; }
    void SetShown(bool s) override { shown = s; }
    bool IsDead() const override { return dead; }
    bool IsUnconscious() const override { return unconscious; }
    // This and IsCarried read separate fields, so a test that sets up a carrying pair sets
    // carrying on one actor and carried on the other.
    KTLevelActor* CarriedElement() const override { return carrying; }
    bool IsCarried() const override { return carried; }
    void SetArea(uint16_t f, KTSector* s) override
    {
        floor = f;
        sector = s;
    }
    // Only x and y change. A position of (10, 20, 5) moved to the point (30, 40) becomes (30, 40,
    // 5).
    void SetMapPoint(const QFGeoPoint2D& p) override
    {
        position.x = p.x;
        position.y = p.y;
    }
    // Hands out the list itself, so changes made by the caller show in the field.
    QFVector<KTLightZone*>& LightZones() override { return lights; }
    void SetGroundMaterial(int32_t m) override { material = m; }
    KTElement* AsElement() override { return element; }
};

// Installs itself as the running mission's world and finds the actors it was given by id.
class ActorWorld : public KTLevelWorld {
public:
    std::map<int32_t, StandInActor*> actors;

    ActorWorld() { SetCurrent(this); }
    // Leaves no current world rather than the one before, so two of these should not overlap in
    // life.
    ~ActorWorld() override { SetCurrent(nullptr); }
    // A second actor with the same id replaces the first, which includes two left at the default
    // id 0.
    void Add(StandInActor& a) { actors[a.id] = &a; }
    uint32_t MobileCount() const override { return 0; }
    KTLevelMobile* Mobile(uint32_t) const override { return nullptr; }
    bool FirstPlayerFootprint(QFGeoBoundingBox2D&) const override { return false; }
    void ShowAreaCursor(int32_t) override {}
    // Looks up with find, so an unknown id gives null and adds no entry.
    KTLevelActor* FindActor(int32_t id) const override
    {
        auto it = actors.find(id);
        return it == actors.end() ? nullptr : it->second;
    }
};

}  // namespace leveltest
