#pragma once
// One player on this computer: a name, a difficulty, two key sets, the sound and graphic
// settings, the campaign figures taken from the campaign, and the savegame slots, whose files lie
// in the profile's own folder "<savegame folder>\Profile_NNN" (named by the number only).

#include <cstdint>
#include <string>

#include "game/app/KTGraphicConfig.h"
#include "game/app/KTKeyConfig.h"
#include "game/data/KTSaveGameManager.h"
#include "game/data/KTSoundConfig.h"

class QFFile;

class KTPlayerProfile : public KTSaveGameManager {
public:
    // A limit on the name's UTF-16 units in an archive.
    static constexpr uint32_t kMaxNameUnits = 4096;
    // The widest and highest screen a saved screen size may name.
    static constexpr uint32_t kMaxScreenSide = 16384;

    // To be read: number 0, difficulty 1, no folder made.
    explicit KTPlayerProfile(std::string savegameFolder);
    // A new profile; its folder is made.
    KTPlayerProfile(std::string savegameFolder, int32_t number, const std::u16string& name,
                    int32_t difficulty);

    std::string GetFolder() const override;
    void EnsureFolder() const;
    // The folder's files and then the folder; sub-folders are left.
    void DeleteFolder() const;

    int32_t GetNumber() const { return m_number; }
    int32_t GetDifficulty() const { return m_difficulty; }
    void SetDifficulty(int32_t difficulty) { m_difficulty = difficulty; }
    int32_t GetScore() const { return m_score; }
    int32_t GetReservedCounter() const { return m_reserved; }
    int32_t GetProgress() const { return m_progress; }
    const std::u16string& GetName() const { return m_name; }
    void SetName(const std::u16string& name) { m_name = name; }
    // Menu texts 38, 39, 40; the middle one for any other level.
    static std::u16string GetDifficultyText(int32_t level);

    // The campaign's total score and accomplished missions (as percent, 5 each).
    void TakeCampaignTotals(int32_t totalScore, int32_t missionsAccomplished);
    void SetGraphicConfig(const KTGraphicConfig& config) { graphics = config; }

    // The profile record; every part's failure fails it. Reading makes the folder when missing,
    // and a screen size that is not finite or outside 1..kMaxScreenSide becomes 800 x 600 with a
    // warning.
    bool Serialize(QFFile& file);
    // Key configuration n (1 or 2) into its key set file ("data\configuration\keyset<n>.cfg"),
    // the key configuration's record; the old file stays unless the new one is whole. False,
    // with a warning, for another n or a file that cannot be written.
    bool WriteKeySetFile(int32_t n) const;

    KTKeyConfig keys1;
    KTKeyConfig keys2;
    KTSoundConfig sound;
    KTGraphicConfig graphics;

private:
    void KeepDisplayableScreenSize();

    std::string m_savegameFolder;
    int32_t m_number = 0;
    int32_t m_difficulty = 1;
    int32_t m_score = 0;
    int32_t m_reserved = 0;
    int32_t m_progress = 0;
    int32_t m_spare = 0;
    std::u16string m_name;
};
