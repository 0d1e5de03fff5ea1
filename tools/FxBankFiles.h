#pragma once
// FXBK sound banks for the sound fixtures, the fuzz seeds and the demo tree: groups (by
// material or random, with their members) and single samples, written field by field.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

struct FxBankRecord {
    uint32_t kind = 2;  // 0 by material, 1 random, 2 single; others carry nothing more
    uint32_t id = 0;
    uint16_t silenceWeight = 0;
    std::vector<std::string> names;  // a single's one name, or the group's members
};

class FxBankBuilder {
public:
    FxBankBuilder& Group(uint32_t kind, uint32_t id, uint16_t silenceWeight,
                         const std::vector<std::string>& members);
    FxBankBuilder& Single(uint32_t id, const std::string& name);
    FxBankBuilder& Record(const FxBankRecord& record);
    // The record count written in the head; by default the true one (a group and its n
    // members count n + 1).
    FxBankBuilder& RecordCount(uint32_t count);
    FxBankBuilder& Magic(uint32_t magic);
    std::string Build() const;

private:
    std::vector<FxBankRecord> m_records;
    uint32_t m_magic = 0x4B425846;
    bool m_countGiven = false;
    uint32_t m_count = 0;
};

// Each fatal case of the readers, as a whole file: wrong magic, a duplicate group, an FX id
// above 0xFFFF, a short record; and for the menu bank a record of another kind.
std::string FxBankWrongMagic();
std::string FxBankDuplicateGroup();
std::string FxBankInvalidId();
std::string FxBankShortRecord();
std::string MenuBankWrongKind();

// The demo tree's banks and samples below root: "Data/Sounds/drybarrel.fxg",
// "Data/Sounds/menu/menu.fxg" with short tone samples beside them, and the exclamation
// samples "Data/Sounds/Exclamations/hey.wav" and "stop.wav".
bool WriteDemoSoundFiles(const std::string& root, std::string& error);

}  // namespace fixtures
