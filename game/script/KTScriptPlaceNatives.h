#pragma once
// The natives that move the camera over the map, measure between places, make new places
// between two others, ask who stands in a script zone, and let a script correct the zones' and
// the buildings' bookkeeping of who is inside. Places are locations: points (kind 0), script
// lines (1) and script zones (2).

#include <cstdint>

namespace KTScriptPlaceNatives {

// Slots 18, 19: the camera glides to show the point in the middle of the view (KTScript::
// ComputeCameraOrigin), at speed 2.0 or the given one. Slot 20: the view jumps there, the
// background is drawn again and the floor of the view's band is announced (game command 50).
// None, or a location that is no point, is reported and false.
bool ScrollCameraTo(uint32_t location);
bool MoveCameraTo(uint32_t location, float speed);
bool JumpCameraTo(uint32_t location);

// Slot 143: the distance between two points, truncated; floors and sectors are not compared.
// 0, reported, when either is no point.
int32_t GetDistance(uint32_t from, uint32_t to);
// Slot 173: a new point of the world's locations at a + (b - a) * fraction, on a's floor and
// sector; none, reported, when either is no point or the two lie on other floors or sectors.
uint32_t ComputeLocationBetween(uint32_t a, uint32_t b, float fraction);

// Slot 85: the element is listed in the zone (an object only while it is active); none and a
// zone of none are false quietly, another location is reported.
bool IsCharacterInside(uint32_t element, uint32_t zone);
// Slot 181: every player character of the world is inside (true for none).
bool AreAllPCsInside(uint32_t zone);
// Slot 141: the first element listed in the zone; none when it is empty.
uint32_t IsAnyCharacterInside(uint32_t zone);
// Slot 182: no soldier in the zone can still fight (active, alive, conscious, not lying down or
// tied and not carried).
bool AreAllEnemiesInsideHS(uint32_t zone);

// Slot 135: a human standing in a building is taken out of it.
bool CleanActorFromBuilding(uint32_t actor);
// Slots 136, 137: a human's entry of the zone's list removed, or confirmed; the zone's handlers
// are not called. Adding refuses an actor the zone does not list (the zone lists each element
// inside it once, as it counts them in and out).
bool RemoveActorFromScriptZone(uint32_t actor, uint32_t zone);
bool AddActorToScriptZone(uint32_t actor, uint32_t zone);

}  // namespace KTScriptPlaceNatives
