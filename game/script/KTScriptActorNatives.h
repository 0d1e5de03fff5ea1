#pragma once
// The natives that read and set where an actor stands and which way it looks, stop it, read and
// set its posture, action state and illumination, change what a player character may do, and
// hurt an actor. "Human" here is a civilian, a soldier or a player character.

#include <cstdint>

namespace KTScriptActorNatives {

// Slot 83: a new point of the world's locations where the actor stands (point, floor, sector);
// none, reported, for an unregistered actor.
uint32_t GetActorLocation(uint32_t actor);
// Slot 84: none takes the actor off the map (inactive and off-map; a present player character
// loses its presence, an NPC's AI is locked); a point puts it there, back on the map first. A
// location of another kind is reported after the actor came back, and the actor stays.
bool SetActorLocation(uint32_t actor, uint32_t location);
// Slots 81, 82: the sprite's direction (0 to 15); set with direction & 15, a mobile element
// turning all its parts and a target redrawn.
int32_t GetActorDirection(uint32_t actor);
bool SetActorDirection(uint32_t actor, int32_t direction);
// Slot 90: a human's current action stopped.
bool StopActor(uint32_t actor);
// Slot 87: 1 while the actor runs (action state 3), else 0.
int32_t GetMovementStyle(uint32_t actor);
// Slots 79, 80: a human's posture (-1 when refused); set below 16, then the actor idles.
int32_t GetActorPosture(uint32_t actor);
void SetActorPosture(uint32_t actor, int32_t posture);
// Slots 199, 200: a human's action state (-1 when refused); set below 7, then the actor idles.
int32_t GetActorActionState(uint32_t actor);
void SetActorActionState(uint32_t actor, int32_t state);
// Slots 104, 103: property 0 is a human's illumination in percent (100 is full light); -1 and
// false when refused.
int32_t GetIllumination(uint32_t actor, int32_t property);
bool SetIllumination(uint32_t actor, int32_t property, int32_t value);
// Slot 101: a player character's action 0 to 5 offered (element command 30) or withdrawn (29).
bool SetActionAvailable(uint32_t pc, int32_t action, bool available);
// Slot 102: checks its handle only and changes nothing: always false.
bool SetCharacterAvailable(uint32_t pc, int32_t value);
// Slot 89: a hit of amount (the second amount 100 with the flag, else 0) on a human, launched at
// once as a sequence of its own, outside any open recording.
void InflictPain(uint32_t actor, int32_t amount, bool flag);

}  // namespace KTScriptActorNatives
