#pragma once
// The natives that ask what state a character is in (dead, knocked out, tied, out of action, a
// VIP, armed, its current action, inside a sector), mark humans invisible, show and hide
// elements, and move characters at once. Nothing is recorded: each acts on the world as it is
// called. "Human" here is a civilian, a soldier or a player character.

#include <cstdint>

namespace KTScriptStateNatives {

// Slots 75 to 78: the human's dead test; its record's knocked-out flag; tied or handcuffed
// (postures 6, 7 and their carried forms 11, 12); out of action (dead, tied, knocked out or
// handcuffed). An unregistered handle or another element is reported and false.
bool IsActorDead(uint32_t actor);
bool IsActorKO(uint32_t actor);
bool IsActorTied(uint32_t actor);
bool IsActorHS(uint32_t actor);
// Slot 247: the VIP value of the human's character profile is not 0 (no profile: none).
bool IsActorVIP(uint32_t actor);
// Slot 239: the human holds an object in hand.
bool IsActorHoldingWeapon(uint32_t actor);
// Slot 88: the current action of the sprite of a human or an object; 0, reported, for others.
int32_t GetAction(uint32_t actor);
// Slot 86: the actor stands in the sector (a building, a light zone or a script zone); with none,
// in a building's interior. Quietly false for anything it cannot tell.
bool IsActorInSector(uint32_t actor, uint32_t sector);

// Slots 148, 149: the human's invisible flag, set and read.
void SetInvisible(uint32_t actor, bool invisible);
bool IsInvisible(uint32_t actor);
// Slots 221 to 226: the shown flag of one element, of every element a script zone lists, and of
// every element of the world.
void ShowActor(uint32_t actor);
void HideActor(uint32_t actor);
void ShowAllActorInZone(uint32_t zone);
void HideAllActorInZone(uint32_t zone);
void SetAllDisplayFlags();
void ClearAllDisplayFlags();

// Slot 262: the actor nudged up or down in y, to come before or behind elements at its y.
void MoveActor(uint32_t actor, bool up);
// Slot 147: the first player character carrying the beam-me id put at the location's point, floor
// and sector at once; its orders are left as they are. Nothing for none or for no such character.
void BeamMe(uint32_t beamMeId, uint32_t location);

}  // namespace KTScriptStateNatives
