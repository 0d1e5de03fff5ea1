#pragma once
// The natives that ask what kind of element a handle names, switch elements on and off, and
// drive the scenery's animations and the level's patches (doors and the other animated parts of
// the background).

#include <cstdint>

namespace KTScriptElementNatives {

// Slots 68, 67, 69, 70, 71, 72: the element's kind word decides (a human, an object, a player
// character, a non-player character, a soldier, a civilian). None is false without a word; a
// handle the registry does not hold is reported.
bool IsActorCharacter(uint32_t actor);
bool IsActorObject(uint32_t actor);
bool IsActorPC(uint32_t actor);
bool IsActorNPC(uint32_t actor);
bool IsActorSoldier(uint32_t actor);
bool IsActorCivilian(uint32_t actor);
// Slot 66: an effect (scenery animations and targets are effects); no registry test, no word.
bool IsActorAnimation(uint32_t actor);

// Slot 185: the element's active flag.
bool IsActorActive(uint32_t actor);
// Slots 125, 126, 60: for a registered effect its active flag, read or set, and its sprite back
// on the first frame of its current animation; anything else is reported and false.
bool IsAnimationActive(uint32_t animation);
bool SetAnimationState(uint32_t animation, bool active);
bool RewindAnimation(uint32_t animation);
// Slots 100, 99: a mobile element shown or hidden with all its parts; a player character taking
// part in play or not (told to the bus; a character leaving it forgets its three sequence slots);
// any other element's active flag.
bool Activate(uint32_t actor);
bool Deactivate(uint32_t actor);

// Slots 127, 128, 129: the patch rests in another state than 0; switches to the state, with its
// class told of an opening or closing; stops and rests. The two changes redraw the background.
// A handle that names no patch of the level is reported and false.
bool IsPatchPlaying(uint32_t patch);
bool PlayPatch(uint32_t patch, uint32_t state);
bool StopPatch(uint32_t patch);

}  // namespace KTScriptElementNatives
