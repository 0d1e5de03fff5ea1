#pragma once
// The natives that tell the player things and keep state beyond the mission: diary lines of a
// character's exclamation or of the level's popup texts, popup texts shown in the level, short
// briefings given and acknowledged, the campaign's ten values, the test of the campaign's first
// side, the automatic save and the player's difficulty. They act at once through the running
// game and the campaign; without a running game (or campaign) they do nothing.

#include <cstdint>

namespace KTScriptCampaignNatives {

// Slots 242, 243: the speaker's exclamation (id, variant) as a diary line under its own name, or
// under the menu text of the name id; only a registered PC, or a registered NPC for the named one.
void AddExclamationToDiary(uint32_t pc, int32_t exclamation, int32_t variant);
void AddExclamationToDiaryNamed(uint32_t npc, int32_t name, int32_t exclamation, int32_t variant);
// Slots 244, 249: the level's popup text as a diary line without a name, or under the menu text
// of the name id (-1: the registered human's own name).
void AddPopupTextToDiary(int32_t text);
void AddPopupTextToDiaryNamed(uint32_t human, int32_t name, int32_t text);
// Slot 165: the popup page runs with the text, then the bus resets its input (game command 39).
void ShowPopupText(int32_t text);
// Slots 22, 212: the briefing added (state 1, or 2 marked) unless a list has it; its lines shown.
void AddShortBriefing(int32_t briefing, bool active);
void AddShortBriefingMarked(int32_t briefing, bool active);
// Slot 23: the briefing acknowledged unless marked; its line shown from the tenth tick on.
void AcknowledgeShortBriefing(int32_t briefing);

// Slot 146: 5, although GetCampaignValue and SetCampaignValue take indexes 0 to 9 (scripts
// compiled against the count rely on both).
int32_t GetNumberOfCampaignValues();
// Slots 160, 161: a campaign value; an index outside 0 to 9 is reported (get gives 0).
int32_t GetCampaignValue(int32_t index);
void SetCampaignValue(int32_t index, int32_t value);
// Slot 255: no mission of the first side (an id not beginning with P) is still undone.
bool AreAllMafiaMissionsDone();
// Slot 256: the game saved into the "Oskmurdagu" slot with the first side's missions done in
// the file; the running campaign's entries keep their state words.
void AutoSaveGame();
// Slot 184: the current player profile's difficulty, 0 to 2.
int32_t GetDifficultyLevel();

}  // namespace KTScriptCampaignNatives
