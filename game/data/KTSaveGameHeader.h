#pragma once
// The head of every savegame file: "GSTK", the header version, the mission id and (from
// version 15) the campaign stamp, followed by the archive version that governs the parts after
// it. The program writes version 18 in both places. After the header come the campaign's block
// (KTCampaign::Serialize) and, in a game savegame, the mission world's part (the shell's
// KTMissionWorldServices::SerializeWorld), which holds the world's own records and the level grid's
// saved status.

#include <cstdint>

#include "game/app/KTArchiveVersions.h"

class QFFile;

struct KTSaveGameHeader {
    static constexpr uint32_t kMagic =
        uint32_t('G') | uint32_t('S') << 8 | uint32_t('T') << 16 | uint32_t('K') << 24;
    static constexpr uint32_t kVersion = KTArchiveVersion::Written;
    static constexpr uint32_t kNewestReadable = KTArchiveVersion::NewestReadable;
    // The mission id a header keeps when its file cannot be read.
    static constexpr uint32_t kUnreadMission = 2989;

    KTSaveGameHeader() = default;
    KTSaveGameHeader(uint32_t mission, uint32_t stamp) : missionId(mission), campaignStamp(stamp) {}

    uint32_t magic = kMagic;
    uint32_t version = kVersion;
    uint32_t missionId = kUnreadMission;
    uint32_t campaignStamp = 0;
};

// Writes or reads the header and the archive version by the file's mode. Reading refuses (false,
// with a warning) a short file, a wrong magic, and a header or archive version above the newest
// readable one; the file's archive version is then the one read.
bool SerializeSaveGameHeader(QFFile& file, KTSaveGameHeader& header);
