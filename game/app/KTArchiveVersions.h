#pragma once
// The savegame archive versions, each named for what it added. A Serialize writes or reads a
// field only from the version that added it, so that an older savegame still reads.

#include <cstdint>

namespace KTArchiveVersion {
// The campaign block: the fallen characters.
constexpr uint32_t CampaignFallen = 2;
// A player character's highlighted flag.
constexpr uint32_t PcHighlighted = 6;
// The campaign block: the group's equipment.
constexpr uint32_t CampaignEquipment = 10;
// The campaign block: the count of missions accomplished.
constexpr uint32_t MissionsAccomplished = 12;
// An object's seen ticks and detector.
constexpr uint32_t ObjectSeenTicks = 4;
// A grey zone's visited flag.
constexpr uint32_t GreyZoneVisited = 14;
// The campaign stamp (in the campaign block and the savegame header), and an element's
// seen-once byte.
constexpr uint32_t CampaignStamp = 15;
constexpr uint32_t ElementSeenOnce = 15;
// A bound patch's script state.
constexpr uint32_t PatchScriptState = 17;
// The campaign block: the script's custom values.
constexpr uint32_t CampaignCustomValues = 18;

// A presence byte and a byte count before every script state, so that a reader without scripts
// steps over it.
constexpr uint32_t ScriptStatePresence = 19;
// The world's part: its time, the sound system after the elements, the second end element.
constexpr uint32_t WorldTime = 11;
constexpr uint32_t SoundAfterElements = 13;
constexpr uint32_t SecondEndElement = 16;

// An NPC's AI record: its hiding place (in versions 3 and 6, and from the next), and from it
// the never-surrender flag before it.
constexpr uint32_t AIHidePoint = 3;
constexpr uint32_t AIHidePointAgain = 6;
constexpr uint32_t AINeverSurrender = 7;
// A civilian's AI record: its hostage flag.
constexpr uint32_t BonhomieHostage = 8;

// The version this program writes, in the savegame header and for the parts after it.
constexpr uint32_t Written = ScriptStatePresence;
// The newest a file may carry.
constexpr uint32_t NewestReadable = Written;
}  // namespace KTArchiveVersion
