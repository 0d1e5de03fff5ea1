#pragma once
// The natives that read and steer the AI of the non-player characters (alert level, state, a
// soldier's attitude, legal status, patrol path, post, the AI lock) and tune their behaviour
// (remarks, walking or running, custom values, speak messages, hostages and prey, escorts,
// surrender, flee points, static repulsive points, the actor script's event filter, the clear
// line to a human). Each acts at once; nothing is recorded. "NPC" is a civilian or a soldier.

#include <cstdint>

namespace KTScriptAINatives {

// The script's numbers of the AI states where they differ from the AI's own.
namespace KTScriptAIState {
constexpr int32_t Sleeping = 0;
constexpr int32_t Default = 1;
constexpr int32_t Wondering = 2;
constexpr int32_t Seeking = 3;
constexpr int32_t Menacing = 4;
constexpr int32_t Fleeing = 5;
constexpr int32_t Attacking = 6;
constexpr int32_t Surrendering = 7;
// Not an AI state: the default state in its substate 15.
constexpr int32_t DefaultSubstate15 = 8;
}  // namespace KTScriptAIState

// The script's number of an AI state (0 for one it has none for), and back (-1 for none).
int32_t ScriptStateOf(int32_t aiState);

// Slots 105 to 108: over the world's NPC list.
bool IsAnyCivilianDead();
bool IsAnySoldierDead();
int32_t GetMaxSoldierAlertLevel();
int32_t GetMaxCivilianAlertLevel();
// Slots 109 to 114.
bool SetAlertState(uint32_t npc, int32_t level);
int32_t GetAlertState(uint32_t npc);
bool SetAIState(uint32_t npc, int32_t scriptState);
int32_t GetAIState(uint32_t npc);
bool SetAttitude(uint32_t soldier, int32_t attitude);
int32_t GetAttitude(uint32_t soldier);
// Slots 115 to 117: they check their arguments and change nothing.
bool SetAILevel(uint32_t npc, int32_t a, int32_t b);
void StareAtActor(uint32_t npc, uint32_t target, bool flag);
void StareAtLocation(uint32_t npc, uint32_t location, bool flag);
// Slots 118 to 122.
void SetPatrolPath(uint32_t npc, int32_t pathIndex);
void SetPost(uint32_t npc, uint32_t location, int32_t direction);
void LockAI(uint32_t npc, bool mode);
void UnlockAI(uint32_t npc);
// Every decision is reported as illegal: none can be forced.
void ForceBattleDecision(uint32_t soldier, uint32_t decision);
// Slots 233, 234.
int32_t GetLegalStatus(uint32_t npc);
void SetLegalStatus(uint32_t npc, int32_t value);

// Slot 91: the NPC's clear line to the human.
bool NPCSeesActor(uint32_t npc, uint32_t human);
// Slot 94: the actor script's "FilterAIEvent" with the element and the code; false when no
// handler can run, else whether it answered non-zero.
bool CallFilterAIEvent(uint32_t actor, uint32_t element, int32_t code);
// Slot 124: styles 1 and 3 run, every other walks.
void SetPathWalkingStyle(uint32_t npc, int32_t style);
// Slots 162, 163: index 0 to 9; -1 on error.
int32_t GetNPCCustomValue(uint32_t npc, int32_t index);
void SetNPCCustomValue(uint32_t npc, int32_t index, int32_t value);
// Slot 176: checks the soldier only.
void SwitchToAlertPath(uint32_t soldier);
// Slots 177, 178, 180.
int32_t CreateRepulsivePoint(uint32_t location, int32_t inner, int32_t band, uint32_t flags);
void SetPatrolBand(int32_t value);
void RemoveRepulsivePoint(int32_t id);
// Slot 203: remark ids below 28.
void ForbidNPCRemark(uint32_t npc, int32_t remark, bool forbid);
// Slots 213, 232: the message repeated (mode 0) or said once (mode 1).
void SetSpeakMessage(uint32_t npc, int32_t message);
void SetSpeakMessageOnce(uint32_t npc, int32_t message);
// Slots 235, 236.
void MakeCivilianHostage(uint32_t civilian, bool hostage);
void MakeCivilianPrey(uint32_t civilian, bool prey);
// Slots 240, 241.
bool IsEscortable(uint32_t civilian);
void SetEscortable(uint32_t civilian, bool value);
// Slot 258: none clears the flee point.
bool SetFleePoint(uint32_t npc, uint32_t location);
// Slot 260.
bool NeverGiveUpNeverSurrender(uint32_t civilian, bool never);

}  // namespace KTScriptAINatives
