#pragma once
// The natives that give objects to humans and take them away, ask what a human carries and
// whether a bonus object was picked up, and drive targets. A valid human or object is a
// registered element of that category; the object comes first where both are taken.

#include <cstdint>

namespace KTScriptInventoryNatives {

// Slot 229: the object joins the human's inventory, the human its owner.
void AddObjectToInventory(uint32_t object, uint32_t human);
// Slot 237: the object out of the human's hand when it holds it, then out of the inventory; an
// object the human does not carry is reported.
void RemoveObjectFromInventory(uint32_t object, uint32_t human);
// Slot 248: the first carried object of that object profile removed as above; false, quietly,
// when the human carries none.
bool RemoveProfileFromInventory(uint32_t profileId, uint32_t human);
// Slot 250: the human's can-collect test (a player character asks the object's profile).
bool CanTakeObject(uint32_t object, uint32_t human);
// Slot 209: whether the human carries an object of that profile; none is false quietly.
bool HasObjectOfProfile(uint32_t human, uint32_t profileId);
// Slot 259: the human carries nothing.
bool IsInventoryEmpty(uint32_t human);
// Slot 183: the object's picked-up value is set.
bool IsBonusItemPickedUp(uint32_t object);
// Slot 238: the target's value, 0 or 1.
void SetTargetValue(uint32_t target, bool value);
// Slot 257: the target holds that animation on its last frame as its destruction; an animation
// its sprite lacks is reported and false.
bool SetTargetDestroyed(uint32_t target, uint32_t animationId);

}  // namespace KTScriptInventoryNatives
