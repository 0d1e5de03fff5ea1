#pragma once
// The natives that count and fetch the player characters (the world's list, in its order), ask
// and change the player's selection, and make a player character crouch. Selection changes go
// over the message bus as element commands, so that the world and the interface see them as
// they see a player's click.

#include <cstdint>

namespace KTScriptPCNatives {

// Slots 174, 175: the number of player characters; the one at the index (none outside the list,
// without a word).
int32_t GetNumberOfPCs();
uint32_t GetPCByIndex(int32_t index);
// Slot 187: the player characters that are not dead.
int32_t GetNumberOfLivingPCs();
// Slot 188: every player character that is not dead is inside the zone (IsCharacterInside's
// test); true with none.
bool AreAllLivingPCsInside(uint32_t zone);

// Slot 189: the player character is selected; anything else is reported and, as scripts expect,
// true.
bool IsPCSelected(uint32_t pc);
// Slots 190, 191: the number of selected characters; the one at the index (none, reported,
// outside the selection).
int32_t GetNumberOfSelectedPCs();
uint32_t GetSelectedPC(int32_t index);
// Slot 98: code 31 selects every character (element command 13 with none), 0 deselects every
// one (19 with none); another code is reported and posts nothing. True in every case.
bool Select(int32_t code);
// Slot 197: the character selected alone (13) or deselected (19); with none, all of them.
void SelectPC(uint32_t pc, bool select);
// Slot 192: the character walks from now on, crouched.
void MakePCCrouched(uint32_t pc);
// Slot 196: there are no types of player characters: reported, and -1.
int32_t GetPCType(uint32_t pc);
// Slot 198: obsolete: reported, and false.
bool HasAnyActionSelected(uint32_t ignored);

}  // namespace KTScriptPCNatives
