#pragma once
// The natives that record a sequence: Start opens a recording, each Record... native appends
// its element (a walk appends the run of steps its route needs) with the current recording
// level as its group, IncrementSequenceLevel opens the next group and Thanx hands the sequence
// to the world's sequence manager. The recording state is the script host's (KTScript).
//
// Styles of the walks: 0 walk, 1 run, 2 and 3 the same with the command class of a move's steps
// set (6, or 7 for a move near), which decides what cancels them; anything above 3 is refused.
// A refusal is a warning and false; what a walk reserved before its style was refused stays
// reserved.

#include <cstdint>

namespace KTRecordingNatives {

// Slots 26 to 28.
bool Start();
bool Thanx();
uint32_t IncrementSequenceLevel();

// Slots of the elements without a walk, in the order of the table.
bool RecordScrollCameraTo(uint32_t location);
bool RecordJumpCameraTo(uint32_t location);
bool RecordActionAvailable(uint32_t actor, int32_t action, bool available);
bool RecordCharacterAvailable(uint32_t actor, bool available);
bool RecordLockCameraOn(uint32_t element);
bool RecordClearCameraLock();
bool RecordPlayDialog(int32_t dialogue);
bool RecordMoveCameraTo(uint32_t location, int32_t scroll);
void RecordSendMessage(uint32_t actor, int32_t value);
void RecordSendMessageWithArguments(uint32_t actor, int32_t value, int32_t first, int32_t second);
bool RecordTurnTo(uint32_t actor, uint32_t location);
bool RecordPlayAnim(uint32_t actor, int32_t animation);
bool RecordPlayAnimLoop(uint32_t actor, int32_t animation);
bool RecordPlayAnimFreeze(uint32_t actor, int32_t animation);
bool RecordLockAI(uint32_t actor);
bool RecordUnlockAI(uint32_t actor);
bool RecordLockUser();
bool RecordUnLockUser();
bool RecordTimer(int32_t ticks);
bool RecordSurrender(uint32_t actor);
bool RecordReplaceAnim(uint32_t actor, int32_t animation, int32_t replacement);
bool RecordRestoreAnim(uint32_t actor, int32_t animation);
bool RecordSpeakVariant(uint32_t actor, uint32_t speech, int32_t variant, bool flag);
bool RecordLeaveCorpse(uint32_t taker);
bool RecordSpeak(uint32_t actor, uint32_t speech, bool flag);
void RecordDisplayPopupText(int32_t text);
void RecordFreezeAll(bool freeze);
bool RecordTurn(uint32_t actor, int32_t direction);
bool RecordSitDown(uint32_t actor);
void RecordLockRealDoor(uint32_t door, bool lock);
void RecordSetRealDoorState(uint32_t door, bool open);
void RecordStopActor(uint32_t actor);
bool RecordDestroyTarget(uint32_t target);
bool RecordSpeakSubtitled(uint32_t actor, uint32_t speech, bool flag);
bool RecordSpeakVariantSubtitled(uint32_t actor, uint32_t speech, int32_t variant, bool flag);
bool RecordAddExclamationToDiary(uint32_t pc, int32_t exclamation, int32_t variant);
bool RecordAddExclamationToDiaryNamed(uint32_t npc, int32_t name, int32_t exclamation, int32_t variant);
bool RecordAddPopupTextToDiary(int32_t text);
bool RecordAddPopupTextToDiaryNamed(uint32_t human, int32_t name, int32_t text);
bool RecordMoveActor(uint32_t actor, bool up);

// The walks. Each actor's walk starts where its previous walk of the recording ends
// (KTScript::FindReservedLocation); the level ends at the group of the walk's last step.
// A walk for which no route is found appends nothing, keeps the level and gives false.
bool RecordMove(uint32_t actor, uint32_t location, uint32_t style);
bool RecordMoveNear(uint32_t actor, uint32_t location, uint32_t style, int32_t distance);
// To the door nearest the point within 300, of any building.
bool RecordEnterBuilding(uint32_t actor, uint32_t location, uint32_t style);
// One step that follows the target and stops at the distance; the message variants then send
// the receiver (or the mission script) the message when the actor arrives.
bool RecordSeekActor(uint32_t actor, uint32_t target, uint32_t style, float distance);
bool RecordSeekActorMessage(uint32_t actor, uint32_t target, uint32_t style, float distance,
                            uint32_t receiver, int32_t value);
bool RecordSeekActorMessageWithArguments(uint32_t actor, uint32_t target, uint32_t style, float distance,
                                         uint32_t receiver, int32_t value, int32_t first, int32_t second);
// Direction -1 is the actor's facing. Entering puts an actor new to the recording beyond the
// map's edge behind the point, seen from that direction, and records its walk in; leaving
// records the walk to the point and on off the edge ahead of it.
bool RecordEnterGame(uint32_t actor, uint32_t location, int32_t direction, uint32_t style);
bool RecordLeaveGame(uint32_t actor, uint32_t location, int32_t direction, uint32_t style);
// The walk from where the actor stands to the real door's first gate, then opening or closing
// it; the level is left as it was.
void RecordActorSetRealDoorState(uint32_t actor, uint32_t door, bool open, uint32_t style);

}  // namespace KTRecordingNatives
