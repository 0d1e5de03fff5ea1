#pragma once
// The natives that give the number of a thing a script holds: its place in the list its getter
// by index reads (GetActor, GetGate, GetPatch, GetBuilding, GetWay, GetSoundSource), so that a
// script can keep it in a global and get the thing back. A zone has no such getter; its number
// only tells zones apart. Each searches its list from the front and gives -1 when the thing is
// not in it.

#include <cstdint>

namespace KTScriptIndexNatives {

// Slot 10: the element's place in the registry of script objects; one that is not registered,
// its place among the mission's mobile elements (not counting the registry: GetActor takes the
// registry's size plus that value).
int32_t GetActorIndex(uint32_t actor);
// Slots 11, 12, 15, 16: the place in the grid's gate, patch and building tables and in the way
// table.
int32_t GetGateIndex(uint32_t gate);
int32_t GetPatchIndex(uint32_t patch);
int32_t GetBuildingIndex(uint32_t building);
int32_t GetWayIndex(uint32_t way);
// Slot 13: the zone's place among the level's script sectors.
int32_t GetZoneIndex(uint32_t zone);
// Slot 14: -1 without a word while the sound library is not up; otherwise the source's slot,
// or -1 reported for a handle that names no source.
int32_t GetSoundSourceIndex(uint32_t source);

}  // namespace KTScriptIndexNatives
