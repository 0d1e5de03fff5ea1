#pragma once
// Writes the records of the mission's non-player characters: a civilian of "CIVI" and a soldier
// of "EVIL". Both begin with the profile id and the NPC's part (the actor's place, then the AI
// values, the script class, the legal status and the post); each class's own bytes follow.

#include <cstdint>
#include <string>
#include <vector>

#include "tools/ActorRecordFiles.h"

namespace fixtures {

// A profile id as the tables key it: four characters, the first in the lowest byte.
uint32_t ProfileIdOf(const std::string& fourCharacters);

// The NPC's part after the actor's bytes.
struct NpcTail {
    uint16_t aiValueA = 0, aiValueB = 0;
    std::string scriptClass;  // empty: no script flag
    bool scriptFlag = false;  // written as set when the class is named, or when this is set
    uint8_t legalStatus = 0;
    bool hasPost = false;
    uint16_t postX = 0, postY = 0, postSector = 0, postLayer = 0;
};

struct NpcRecord {
    ActorRecord actor;
    NpcTail npc;
};
// The actor's 22 bytes and the NPC's tail.
std::string NpcRecordBytes(const NpcRecord& record);

struct CivilianRecord {
    std::string profile = "CIV1";
    NpcRecord npc;
    uint8_t talkValue = 0;
    uint8_t talkFlag = 0;
    uint8_t escortable = 0;
    uint8_t raisesAlarm = 0;
};
std::string CivilianRecordBytes(const CivilianRecord& record);

// One carried object of a soldier: its profile id, the object's level byte and its count value
// (kept for keys and key codes). An entry marked as the end is written as the id -1 alone.
struct SoldierObjectEntry {
    std::string profile;
    uint8_t levelByte = 0;
    uint32_t count = 0;
    bool end = false;
};

struct SoldierRecord {
    std::string profile = "GAN1";
    NpcRecord npc;
    uint32_t unused = 0;
    std::vector<SoldierObjectEntry> objects;
    uint8_t attitude = 0;
};
std::string SoldierRecordBytes(const SoldierRecord& record);

}  // namespace fixtures
