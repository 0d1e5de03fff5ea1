/*
 * Lets mission scripts change and query the running level: doors, patches, buildings, room
 * lighting, sector heights and the occupants of script zones. Small lookups turn a handle into a
 * typed object or null, and the natives then act on it, some ignoring a bad handle and others
 * reporting it. The state lives in the level objects themselves, not here. Some changes need a
 * follow-up step in a fixed order, such as updating elements after a sector's height is set.
 */
#include "game/script/KTScriptLevelNatives.h"

#include "game/data/KTProfileManager.h"
#include "game/level/KTDoor.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTGridList.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchEffect.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTNativeChecks.h"
#include "game/script/KTScript.h"
#include "game/world/KTEngine.h"
#include "game/world/KTWorldElement.h"

namespace KTScriptLevelNatives {

using KTScriptNatives::CheckedElement;
using KTScriptNatives::Warn;

namespace {

// The kind tag is what makes the static_cast valid: a gate marked Door has to be a KTDoor. Other
// gates and unknown handles give null.
KTDoor* Door(uint32_t handle)
{
    KTGateBase* gate = KTScript::Gate(handle);
    return gate && gate->kind == KTGateKind::Door ? static_cast<KTDoor*>(gate) : nullptr;
}

// False means either that the bit is clear or that the handle names no door.
bool DoorFlag(uint32_t handle, int32_t bit)
{
    const KTDoor* door = Door(handle);
    return door && (door->restrictions & bit) != 0;
}

void SetDoorFlag(uint32_t handle, int32_t bit, bool value)
{
    KTDoor* door = Door(handle);
    if (!door) return;
    // With restrictions of 5, setting mask 2 gives 7, and clearing mask 1 from 7 gives 6, so the
    // other groups keep their setting.
    if (value)
        door->restrictions |= bit;
    else
        door->restrictions &= ~bit;
}

// The patch when it is a real door, else null with the text reported.
KTPatch* RealDoor(uint32_t handle, int32_t line, const char* text)
{
    KTPatch* patch = KTScript::Patch(handle);
    if (patch && patch->realDoor) return patch;
    Warn(line, "%s", text);
    return nullptr;
}

// A building, a light zone or a script zone: the handles that name a sector.
KTSector* Sector(uint32_t handle)
{
    // The lookups are tried in turn and the first match wins; the last one's null becomes the
    // result when none fits.
    if (KTSectorBuilding* building = KTScript::Building(handle)) return building;
    if (KTSector* zone = KTScript::LightZone(handle)) return zone;
    return KTScript::Zone(handle);
}

void SetHeight(uint32_t handle, float height)
{
    KTSector* sector = Sector(handle);
    KTEngine* world = KTScript::World();
    if (!sector || !world) return;
    // Stored before the loop so that every UpdateHeight below runs with the new value in place.
    sector->height = height;
    // The count is taken once, as 16 bits: an element an update adds is not visited.
    const uint16_t count = static_cast<uint16_t>(world->Elements().size());
    // The live size is tested as well as the fixed count, so an update that shortens the list
    // cannot push the index past its end.
    for (uint16_t i = 0; i < count && i < world->Elements().size(); ++i) {
        KTWorldElement* element = world->Elements()[i];
        if (!element) continue;
        const KTElementCategory category = KTElementKind::CategoryOf(element->Kind());
        if (category == KTElementCategory::Human || category == KTElementCategory::Object)
            element->UpdateHeight();
    }
}

// The floor the grid keeps buildings on, which tenants take: the highest of the level's floors.
uint16_t BuildingFloor(const KTFastFindGrid& grid)
{
    // Floors count from 0: a grid of three gives 2. An empty grid gives 0, where subtracting 1
    // would wrap to 65535 in 16 bits.
    return static_cast<uint16_t>(grid.FloorCount() > 0 ? grid.FloorCount() - 1 : 0);
}

void InvalidateBackground()
{
    if (KTEngine* world = KTScript::World()) world->View().SetBackgroundValid(false);
}

}  // namespace

// True means that the door refuses this group, not that it lets the group through.
bool GetDoorFirstFlag(uint32_t door) { return DoorFlag(door, KTDoorRefuse::PlayerCharacters); }
bool GetDoorSecondFlag(uint32_t door) { return DoorFlag(door, KTDoorRefuse::Civilians); }
bool GetDoorThirdFlag(uint32_t door) { return DoorFlag(door, KTDoorRefuse::Soldiers); }
void SetDoorFirstFlag(uint32_t door, bool value) { SetDoorFlag(door, KTDoorRefuse::PlayerCharacters, value); }
void SetDoorSecondFlag(uint32_t door, bool value) { SetDoorFlag(door, KTDoorRefuse::Civilians, value); }
void SetDoorThirdFlag(uint32_t door, bool value) { SetDoorFlag(door, KTDoorRefuse::Soldiers, value); }

bool IsDoorUnlockable(uint32_t /*any*/)
{
    Warn(__LINE__, "Obsolote (IsDoorUnlockable)");
    return false;
}

void SetDoorUnlockable(uint32_t /*first*/, uint32_t /*second*/)
{
    Warn(__LINE__, "Obsolote (SetDoorUnlockable)");
}

void SetDoorKey(uint32_t door, uint32_t profileId)
{
    KTDoor* d = Door(door);
    if (!d) {
        Warn(__LINE__, "OJE ! Script Error (SetDoorKey) : Invalid door.");
        return;
    }
    const KTProfileManager* profiles = KTProfileManager::GetInstance();
    // An unknown id, or a missing profile manager, clears the key the door had instead of keeping
    // it.
    d->key = profiles ? profiles->FindObjectProfile(profileId) : nullptr;
}

void SetDoorActivation(bool value, uint32_t door)
{
    KTDoor* d = Door(door);
    if (!d) {
        Warn(__LINE__, "Door for activation not found !");
        return;
    }
    // A door without a sector of its own is passed over silently; only an unknown door is
    // reported.
    if (d->doorSector) d->doorSector->active = value ? 1 : 0;
}

void LockRealDoor(uint32_t patch, bool lock)
{
    KTPatch* p = RealDoor(patch, __LINE__,
                          "O JE ! Script Error: Trying to lock a patch that appears not to be a real door.");
    // Goes through SetLocked instead of writing the locked flag, because the patch's doors have to
    // be locked along with it.
    if (p) p->SetLocked(lock ? 1 : 0);
}

void SetRealDoorState(uint32_t patch, bool open)
{
    KTPatch* p =
        RealDoor(patch, __LINE__,
                 "O JE ! Script Error: Trying to open/close a patch that appears not to be a real door.");
    // The lock is not consulted here, so this native asks for the animation on a locked door as
    // well.
    if (p) p->PlayAnimation(open ? KTPatch::OpenState : KTPatch::ClosedState, true);
}

bool IsRealDoorLocked(uint32_t patch)
{
    const KTPatch* p = RealDoor(
        patch, __LINE__, "O JE ! Script Error: You asked a patch if it was locked but it ain't a real door.");
    // False also comes back for a patch that is no real door, after the report.
    return p && p->locked != 0;
}

void ResetPatch(uint32_t patch)
{
    if (KTPatch* p = KTScript::Patch(patch)) p->Reset();
}

void SetAttachedActive(uint32_t patch, bool value)
{
    KTPatch* p = KTScript::Patch(patch);
    if (p && p->effect) p->effect->SetActive(value);
}

void SetBuildingState(uint32_t building, bool state)
{
    KTSectorBuilding* b = KTScript::Building(building);
    if (!b) return;
    b->active = state ? 1 : 0;
    // Only doors follow the building; a link with no gate or another kind of gate is skipped. A
    // state of true writes 1 both to the building's active and to each door's restricted.
    for (uint32_t i = 0; i < b->links.Count(); ++i) {
        KTGateBase* gate = b->links.At(i).gate;
        if (gate && gate->kind == KTGateKind::Door) gate->restricted = state ? 1 : 0;
    }
}

void MarkBuilding(uint32_t building)
{
    if (KTSectorBuilding* b = KTScript::Building(building)) b->notify = 1;
}

void PutActorInsideBuilding(uint32_t actor, uint32_t building)
{
    // One text serves two cases: the check of the actor handle just below, and a valid element
    // that turns out not to be human.
    constexpr const char* kNull = "CA VA PAS LA TETE ? Trying to put actor NULL inside a building !";
    KTWorldElement* element = CheckedElement(actor, __LINE__, kNull);
    if (!element) return;
    KTLevelActor* human = KTElementKind::CategoryOf(element->Kind()) == KTElementCategory::Human
                              ? element->AsLevelActor()
                              : nullptr;
    if (!human) {
        Warn(__LINE__, "%s", kNull);
        return;
    }
    KTSectorBuilding* b = KTScript::Building(building);
    KTEngine* world = KTScript::World();
    // Tested before the first change, so an unknown building leaves the human in play where it
    // was.
    if (!b || !world) return;
    // The order matters. The human leaves play, then gets its floor and building, then its map
    // point, and only then is the placement updated from these values. OnEnter comes last so that
    // the building takes in a human already in position.
    element->SetInWorld(false);
    human->SetArea(BuildingFloor(world->Grid()), b);
    // Without a first link or a gate on it, the human keeps its old map point.
    if (b->links.Count() > 0 && b->links.At(0).gate) human->SetMapPoint(b->links.At(0).gate->endA);
    human->UpdatePlacement();
    b->OnEnter(human, nullptr);
}

void IlluminateRoom(uint32_t location, bool lit)
{
    constexpr const char* kNoPoint = "O JE ! Script error (IlluminateRoom) : Location is not a point !";
    const KTMapPointRef* point = KTScript::Point(location);
    KTEngine* world = KTScript::World();
    // With three floors, a point on layer 2 passes and one on layer 3 is reported. A missing world
    // gets the same text.
    if (!point || !world || point->layer > BuildingFloor(world->Grid())) {
        Warn(__LINE__, "%s", kNoPoint);
        return;
    }
    KTGridList<KTSector> rooms;
    world->Grid().CollectSectorsAt(rooms, static_cast<int16_t>(point->layer), *point,
                                   KTSectorMotionArea::Kind);
    // Only the first motion area found at the point is used, and the list is tested for empty
    // before it is indexed.
    KTSectorMotionArea* room = rooms.IsEmpty() ? nullptr : AsMotionArea(rooms[0]);
    if (!room) {
        Warn(__LINE__, "O JE ! Script error (IlluminateRoom) : No motion area was found !");
        return;
    }
    // Lighting is done by counting an occupant in or out rather than by setting a switch, so
    // repeated calls add up and each lit call needs its own unlit one.
    if (room->greyZone) {
        if (lit)
            room->greyZone->Enter();
        else
            room->greyZone->Leave();
    }
    // Runs after Enter or Leave so that the zones told about it find the new occupancy, and runs
    // even when the room has no grey zone.
    room->NotifyGreyZones();
    InvalidateBackground();
}

// A script value of 40 is stored as a height of 2. ResetSectorHeight stores 0, not the height the
// sector had before.
void SetSectorHeight(uint32_t sector, float height) { SetHeight(sector, 0.05f * height); }
void ResetSectorHeight(uint32_t sector) { SetHeight(sector, 0.0f); }

int32_t GetNumberOfActorsInSector(uint32_t zone)
{
    // Handle 0 counts quietly as an empty zone; any other handle that is no script zone is
    // reported.
    if (zone == 0) return 0;
    KTSectorScript* sector = KTScript::Zone(zone);
    if (!sector) {
        Warn(__LINE__, "Script Error: trying to call GetNumberOfActorsInSector for a non-sector.");
        return 0;
    }
    return static_cast<int32_t>(sector->occupants.Count());
}

uint32_t GetActorInSector(uint32_t zone, int32_t index)
{
    if (zone == 0) return 0;
    KTSectorScript* sector = KTScript::Zone(zone);
    if (!sector) {
        Warn(__LINE__, "Script Error: trying to call GetActorInSector for a non-sector.");
        return 0;
    }
    // The sign is tested before the cast, which would turn -1 into a huge index. Valid indices run
    // from 0 to the count less 1, and the list is read live, so an earlier count may no longer
    // hold.
    if (index < 0 || static_cast<uint32_t>(index) >= sector->occupants.Count()) {
        Warn(__LINE__, "Script Error: trying to call GetActorInSector with invalid index.");
        return 0;
    }
    return KTScriptHandle::Element(sector->occupants.At(index));
}

}  // namespace KTScriptLevelNatives
