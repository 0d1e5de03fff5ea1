#pragma once
// Builders of the player profile archive ("FORP") and of savegame headers, field by field, for
// tests and fuzz seeds.

#include <cstdint>
#include <string>
#include <vector>

namespace fixtures {

// The 16 bytes of a class's signature.
std::string ClassSignatureBytes(const std::string& className);

// magic, header version, mission id, the stamp (only from version 15) and the archive version.
std::string SaveGameHeaderBytes(const std::string& magic, uint32_t version, uint32_t missionId,
                                uint32_t stamp, uint32_t archiveVersion);

struct SlotRecord {
    std::string name;
    std::string thumbnail;  // empty: name + "_t"
    std::u16string description;
};

struct ProfileRecord {
    int32_t number = 0;
    int32_t score = 0;
    int32_t reserved = 100;
    int32_t spare = 0;
    int32_t progress = 0;
    int32_t difficulty = 1;
    std::u16string name = u"Player";
    float width = 800.0f;
    float height = 600.0f;
    int32_t runningSlotNumber = 0;
    std::vector<SlotRecord> slots;
};

struct ProfileArchive {
    std::string magic = "FORP";
    uint32_t version = 6;
    int32_t nextNumber = 1;
    std::vector<ProfileRecord> profiles;
    int32_t current = 0;

    std::string Build() const;
};

// A campaign block at archive version 18 without missions or characters: the current index,
// side, scores and values given, empty lists.
std::string EmptyCampaignBlockBytes(int32_t side, int32_t totalScore, uint32_t stamp);

// One profile record as the archive holds it.
std::string ProfileRecordBytes(const ProfileRecord& profile);

}  // namespace fixtures
