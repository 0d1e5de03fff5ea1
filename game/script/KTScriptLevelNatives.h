#pragma once
// The natives that change the level while a mission runs: who a door lets through, its key and
// its sector, real doors (patches whose gates are doors) locked, opened and closed, patches
// reset, buildings switched and marked, actors put inside buildings, rooms lit, sector heights,
// and the elements of a script zone. A door is named by its gate handle, a building by its
// building handle, a zone by its location handle; a sector by a building, light zone or zone
// handle. A null or unknown door, patch, building or sector given to a native that lists no
// test of it does nothing and gives false or 0.

#include <cstdint>

namespace KTScriptLevelNatives {

// Slots 150, 152, 153: bits 0 (player characters), 1 (civilians) and 2 (soldiers) of the door's
// refusals; slots 154, 156, 157 set or clear one bit and leave the others.
bool GetDoorFirstFlag(uint32_t door);
bool GetDoorSecondFlag(uint32_t door);
bool GetDoorThirdFlag(uint32_t door);
void SetDoorFirstFlag(uint32_t door, bool value);
void SetDoorSecondFlag(uint32_t door, bool value);
void SetDoorThirdFlag(uint32_t door, bool value);
// Slots 151, 155: obsolete; they say so and change nothing.
bool IsDoorUnlockable(uint32_t any);
void SetDoorUnlockable(uint32_t first, uint32_t second);
// Slot 230: the door's key becomes the object profile of that id, none when no profile has it.
void SetDoorKey(uint32_t door, uint32_t profileId);
// Slot 159: the enabled flag of the door's own sector.
void SetDoorActivation(bool value, uint32_t door);

// Slots 193, 214, 194: a real door locked or unlocked with all its doors; opened (state 1) or
// closed (state 0) with its class told; its locked flag. A patch that is no real door is
// reported.
void LockRealDoor(uint32_t patch, bool lock);
void SetRealDoorState(uint32_t patch, bool open);
bool IsRealDoorLocked(uint32_t patch);
// Slot 228: the patch back on its first animation; slot 186: its animation element on or off.
void ResetPatch(uint32_t patch);
void SetAttachedActive(uint32_t patch, bool value);

// Slot 140: the building's enabled flag and that of every door of it; slot 204: marked, so that
// player characters entering it are announced (nothing clears the mark).
void SetBuildingState(uint32_t building, bool state);
void MarkBuilding(uint32_t building);
// Slot 139: a human taken out of play into the building, at its first door's inner end on the
// grid's building floor, and taken in as a tenant.
void PutActorInsideBuilding(uint32_t actor, uint32_t building);
// Slot 219: the room at the point counts an occupant in (lit) or out; its door zones are told
// and the background is redrawn.
void IlluminateRoom(uint32_t location, bool lit);

// Slots 207, 208: the sector's height, 0.05 times the value or 0; every human and object of the
// world then updates its height.
void SetSectorHeight(uint32_t sector, float height);
void ResetSectorHeight(uint32_t sector);
// Slots 167, 168: the elements inside a script zone, counted and by index.
int32_t GetNumberOfActorsInSector(uint32_t zone);
uint32_t GetActorInSector(uint32_t zone, int32_t index);

}  // namespace KTScriptLevelNatives
