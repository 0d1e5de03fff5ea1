#pragma once
// The natives of the level's sound sources and of the mission's control: script messages sent
// at once, the script's own object, random numbers, a debug print, the victory test asked for,
// the bus's display toggle, the civilian victims, a screen fade, group colours, and the table's
// reserved slots that take their arguments and do nothing.
//
// The sound natives do nothing and succeed while the sound library is not up. A sound source
// handle names a slot of the sound-source manager, so that a removed source names an empty
// slot rather than freed memory.

#include <cstdint>

namespace KTScriptMissionNatives {

// Slot 7: the source of the manager's slot, also kept as the host's last source; an empty slot
// is reported and gives 0. While the library is not up: the last source, silently.
uint32_t GetSoundSource(int32_t index);
// Slots 130 to 134; true in every case.
bool StopLoopingSounds();
// The listener at the map point in the middle of the view, in that point's band.
bool UpdateSoundListener();
bool EnableSoundSource(uint32_t source);
bool StopSoundSource(uint32_t source);
bool RemoveSoundSource(uint32_t source);

// Slots 95, 96: a send-message command for the human (or, with none, the mission script) run
// in a sequence of its own at once; another element is reported.
void SendMessage(uint32_t actor, int32_t value);
void SendMessageWithArguments(uint32_t actor, int32_t value, int32_t first, int32_t second);
// Slot 64: the element whose handler runs; none for the mission's own.
uint32_t GetSelf();
// Slot 144: the shared generator's next value modulo n; 0 for n of 0.
int32_t Random(int32_t n);
// Slot 145: the number on the developer console.
void PrintNumber(int32_t number);
// Slot 25: the mission asks "CheckVictoryCondition" at the next whole second.
void RequestVictoryCheck();
// Slots 92, 93: the bus's display toggle; set by posting game command 32 only when it differs.
bool GetMessengerToggle();
void SetMessengerToggle(bool wanted);
// Slot 261: the civilians the player characters harmed.
int32_t GetNumberOfCivilianVictims();
// Slot 201: the screen faded to dark and back in 2 * steps presented pictures, then restored.
void FadeOutIn(int32_t steps);
// Slot 227: group slot 0 to 15 takes the colour as a pixel of the screen's format.
void SetGroupColour(int32_t slot, int32_t red, int32_t green, int32_t blue);

// The reserved slots: arguments taken and ignored.
bool ReservedNative52(uint32_t);
bool ReservedNative57(uint32_t, uint32_t, uint32_t);
uint32_t ReservedNative97();
void ReservedNative138(uint32_t);
uint32_t ReservedNative142();
void ReservedNative158(uint32_t, uint32_t, uint32_t);
bool ReservedNative169(uint32_t, uint32_t);
bool ReservedNative170(uint32_t);
uint32_t ReservedNative171();
bool ReservedNative195(uint32_t);
// Warns on every call.
void ReservedNative202(uint32_t, uint32_t);
void ReservedNative220(uint32_t, uint32_t);

}  // namespace KTScriptMissionNatives
