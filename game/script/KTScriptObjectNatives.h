#pragma once
// The natives that hand a script its handles (elements by script id or beam-me id; gates,
// patches, buildings, ways, light zones and places by their index in the level's tables), keep
// the mission's script globals, and offer the general services: logic, the mission parameter,
// the dialogue page, the code prompt and a reserved slot. Index -1 is none everywhere it is
// taken; another index outside its table is reported and gives none.

#include <cstdint>

namespace KTScriptObjectNatives {

// Slot 0: the globals grow to index + 16 entries when the index lies beyond them, then the value
// is stored. A negative index is reported and changes nothing.
void InitScriptGlobal(int32_t index, int32_t value);
// Slot 1: stores into an existing global; another index is reported.
void SetScriptGlobal(int32_t index, int32_t value);
// Slot 2: the global's value; -1, reported, for an index outside them.
int32_t GetScriptGlobal(int32_t index);

// Slot 3: the registry's entry below its size (none for an empty entry), then the mission's
// mobile elements in the order they were added.
uint32_t GetActor(int32_t scriptId);
// Slots 4, 5, 8, 9: the level's gate, patch, building and way by index.
uint32_t GetGate(int32_t index);
uint32_t GetPatch(int32_t index);
uint32_t GetBuilding(int32_t index);
uint32_t GetWay(int32_t index);
// Slot 6: the level's script location of that id; an empty entry is reported.
uint32_t GetLocation(int32_t locationId);
// Slot 164: the first player character, in the world's order, that arrived at the beam-me point;
// none without a word when none did. An id beyond the mission's points is reported.
uint32_t GetBeamMe(uint32_t beamMeId);
// Slot 205: the light zone of that index; any index outside the table is reported.
uint32_t GetLightZone(int32_t index);
// Slot 206: the light zone's index in the level's table; -1 for anything else.
int32_t GetLightZoneIndex(uint32_t lightZone);
// Slot 65: the entries of the registry of script objects.
int32_t GetScriptObjectCount();

// Slots 73, 74: the value is 0; the two values have the same 32 bits (floats by their bits).
bool Not(uint32_t value);
bool AreEqual(uint32_t a, uint32_t b);
// Slot 24: the mission world keeps the value for the mission's result.
void SetMissionParameter(int32_t value);
// Slot 17: the dialogue page for that id, over the interface, until the player closes it.
void ShowDialogue(int32_t dialogueId);
// Slot 21: the console shown and the screen presented, then game command 29 opens the code
// prompt.
void OpenCodeEntry();
// Slot 123: does nothing.
void ReservedNative123(uint32_t first, uint32_t second);

}  // namespace KTScriptObjectNatives
