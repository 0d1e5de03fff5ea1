#pragma once
// An animated piece of the level picture that switches the level between two states: a door
// that opens and closes, a gate, a hatch. Its effect element shows it; each state switches a
// set of masks, sight obstacles and patch sectors on, and a path mask may change the
// pathfinder's graph. The grid owns the patches through its floor lists, their objects through
// its tables, and saves them as their position in its patch table.
//
// A switch begins with PlayAnimation and ends with NextAnimation: the old state's objects stay
// on until the switch completes.

#include <cstdint>
#include <memory>
#include <string>

#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFVector.h"
#include "game/level/KTScriptable.h"

class CKTMask;
class KTFastFindGrid;
class KTGateBase;
class KTGreyZone;
class KTObjectProfile;
class KTPatchEffect;
class KTPatchSector;
class KTSector;
class KTSectorLookZone;
class KTSightObstacle;
class QFFile;

// What a patch asks of the mission world; the world installs itself while a mission runs.
class KTPatchWorld {
public:
    virtual ~KTPatchWorld() = default;
    // Sets the condition mask of the graph's sector; unless silent, actors on the changed part
    // of the graph step aside.
    virtual void SetSectorPathMask(int16_t floor, uint16_t sector, uint32_t mask, bool silent) = 0;
    // The background picture is rebuilt before the next view is drawn.
    virtual void RequestBackgroundRebuild() = 0;

    static KTPatchWorld* Current();
    static void SetCurrent(KTPatchWorld* world);
};

struct KTPatchState {
    QFVector<CKTMask*> masks;
    QFVector<KTSightObstacle*> sightObstacles;
    QFVector<KTPatchSector*> sectors;
    QFVector<KTPatchSector*> shownSectors;
    uint32_t animation = 600;
    uint32_t transition = 600;
};

class KTPatch : public KTScriptable {
public:
    static constexpr uint32_t NoAnimation = 600;
    // The states a door's patch is opened and closed with, which its class hears of.
    static constexpr uint32_t ClosedState = 0;
    static constexpr uint32_t OpenState = 1;

    QFVector<KTPatchState> states;
    KTPatchSector* triggerSector = nullptr;  // owned by the grid's sector table
    KTPatchSector* secondSector = nullptr;   // read and kept; used by nothing
    uint32_t currentState = 0;
    uint32_t targetState = 0;
    uint8_t autoOpen = 0;
    uint8_t locked = 0;
    uint8_t oneShot = 0;
    uint8_t spare = 0;
    uint8_t bake = 0;
    uint8_t realDoor = 0;
    int32_t linkedElement = -1;  // element id; nothing sets it
    uint8_t doorsOwned = 0;
    uint8_t drawSectors = 0;
    QFVector<KTGateBase*> doors;  // from the grid's gate table
    int16_t graphFloor = 0;
    uint16_t graphSector = 0;
    uint8_t hasPathMask = 0;
    uint32_t pathMask = 0;
    KTPatchEffect* effect = nullptr;  // owned by the patch until the world takes it
    uint16_t floor = 0;
    KTSector* sector = nullptr;
    QFGeoPoint2D position;
    QFList<int32_t> occupants;  // player characters in the trigger sector, by element id
    KTGreyZone* greyZone = nullptr;
    uint8_t greyZoneVisibility = 0;
    QFVector<KTSectorLookZone*> lookZones;  // owned by the grid's sector table
    // Set while the usable doors and zones are outlined in a frame; the scene clears it.
    uint8_t highlight = 0;

    KTPatch();
    ~KTPatch() override;

    // Reads one patch record; every index it carries is checked against its table.
    bool Load(QFFile& file, KTFastFindGrid& grid);
    // The record's script part: the class name, bound when scripts are on.
    bool LoadScript(QFFile& file);

    // Switches to the state; with notify, the class's "Open" (state 1) or "Close" (state 0)
    // hears of it and its result is the answer (0 when nothing runs, and when the state is the
    // current one).
    int32_t PlayAnimation(uint32_t state, bool notify);
    void NextAnimation(bool silent);
    void Stop();
    void Reset();
    void ActivateState(uint32_t state, bool silent);
    void BakeState(uint32_t state);

    void SetDoorKey(const KTObjectProfile* profile);
    void SetLocked(uint8_t flag);
    void SetDoorFlags(int32_t restrictions);
    void SetGreyZone(KTGreyZone* zone);
    KTSector* GetEffectSector() const;
    uint8_t GetGreyZoneShade() const;

    // The player characters in the trigger sector, by element id; a held human brings its
    // holder along.
    void AddOccupant(int32_t element);
    void RemoveOccupant(int32_t element);
    int32_t GetFirstOccupant();

    bool Serialize(QFFile& file, KTFastFindGrid& grid);

    // The world takes the effect element when it adds it; the patch keeps driving it.
    std::unique_ptr<KTPatchEffect> TakeEffect();

private:
    bool ReadState(QFFile& file, KTFastFindGrid& grid, KTPatchState& state, uint8_t on);
    // False when the record is cut short; a sector without points is dropped (out stays null).
    bool ReadSector(QFFile& file, KTFastFindGrid& grid, uint32_t kind, uint8_t on, KTPatchSector*& out);
    bool ReadLookZones(QFFile& file, KTFastFindGrid& grid);
    uint32_t CheckedAnimation(uint32_t id, const char* warning) const;
    void SwitchObjects(const KTPatchState& state, uint8_t on);

    std::unique_ptr<KTPatchEffect> m_ownedEffect;
};
