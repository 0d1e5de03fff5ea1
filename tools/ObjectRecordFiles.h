#pragma once
// Writes the records of the objects lying on the mission's map: the chunk "BONU" (version 2, a
// u16 count of records) and its records, field by field as the object reads them.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct BonusRecord {
    std::string profile = "REVO";  // the object profile id's four characters
    uint16_t keyValue = 0;         // the count of a key or a key code
    int16_t x = 0, y = 0;
    uint32_t direction = 0;
    uint32_t unused = 0;
    uint16_t area = 0xFFFF;  // projection area index, 0xFFFF for none
    uint16_t sector = 0;
    uint16_t layer = 0;
    uint32_t animation = 0;
    uint8_t recordFlag = 0;
    uint8_t evidenceFlag = 0;
};
// The record's 30 bytes.
std::string BonusRecordBytes(const BonusRecord& record);
std::string BonusChunk(const std::vector<BonusRecord>& records);

// The demo's objects lying in room A: a revolver, its ammunition, a grenade and the shooting
// training.
std::vector<BonusRecord> DemoBonuses();

}  // namespace fixtures
