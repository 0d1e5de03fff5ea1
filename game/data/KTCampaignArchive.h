#pragma once
// The campaign's block of a savegame as read, before it is put in place: a load reads into one
// and only a load that went through as a whole hands it to the campaign, so a savegame that
// fails part way changes nothing. Fields that an older archive version does not hold are marked
// absent and keep the campaign's values.

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "game/data/KTMission.h"
#include "game/data/KTStateHuman.h"

class QFFile;

struct KTCampaignArchive {
    // Limits on the counts of one block.
    static constexpr int32_t kMaxMissions = 4096;
    static constexpr int32_t kMaxCharacters = 4096;
    static constexpr int32_t kMaxEquipment = 65536;

    int32_t currentIndex = -1;
    int32_t side = 0;
    int32_t totalScore = 0;
    int32_t missionScore = 0;
    uint32_t saveBonus = 0;
    std::vector<KTMission> missions;
    std::vector<std::unique_ptr<KTStateHuman>> roster;
    std::vector<int32_t> group;  // roster positions
    bool hasFallen = false;      // archive version 2
    std::vector<std::unique_ptr<KTStateHuman>> fallen;
    bool hasEquipment = false;                                // version 10
    std::vector<std::pair<uint32_t, std::string>> equipment;  // character profile id, object id
    std::array<int32_t, 5> upgradePoints{};
    int32_t reputation = 0;
    bool hasAccomplished = false;  // version 12
    int32_t missionsAccomplished = 0;
    bool hasStamp = false;  // version 15
    uint32_t stamp = 0;
    bool hasCustomValues = false;  // version 18
    std::array<int32_t, 10> customValues{};

    // Reads the block at the file's archive version; false with a warning at the first field,
    // record or section that fails.
    bool Read(QFFile& file);
};
