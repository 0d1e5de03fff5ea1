#pragma once
// Every player profile, the current one and the profile archive "<savegame folder>\Profiles"
// ("FORP", version 6) that keeps them. The archive is replaced whole by each save: a save that
// fails leaves the old archive as it was. The input translator plays the current profile's
// active key set: every change of the current profile hands it the new one's (the preset without
// one), and a manager that goes takes its profiles' keys back from it.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "game/data/KTPlayerProfile.h"

class KTPlayerProfileManager {
public:
    static constexpr uint32_t kMagic =
        uint32_t('F') | uint32_t('O') << 8 | uint32_t('R') << 16 | uint32_t('P') << 24;
    static constexpr uint32_t kVersion = 6;
    static constexpr uint32_t kMaxProfiles = 1000;

    // An empty folder name means the launch settings' savegame folder.
    explicit KTPlayerProfileManager(std::string savegameFolder = std::string());
    ~KTPlayerProfileManager();

    // The game's profiles: the ones the campaign services own while they live; null otherwise.
    static KTPlayerProfileManager* GetInstance();
    static void SetInstance(KTPlayerProfileManager* manager);
    // The game's current profile; null without profiles or a current one.
    static KTPlayerProfile* Current();
    // The current profile's display size; without one, a new profile's.
    static QFGeoPoint2D CurrentScreenSize();
    KTPlayerProfileManager(const KTPlayerProfileManager&) = delete;
    KTPlayerProfileManager& operator=(const KTPlayerProfileManager&) = delete;

    const std::string& GetSaveGameFolder() const { return m_folder; }
    std::string GetArchiveName() const { return m_folder + "\\Profiles"; }

    // Reads the archive; without a usable one, makes the default profile. Afterwards there is a
    // profile and a current one. True when an archive was read or the default one was saved.
    bool Load();
    bool Save();
    // Numbered from the next profile number; neither current nor saved.
    KTPlayerProfile* CreateProfile(const std::u16string& name, int32_t difficulty);
    // "Player" on difficulty 1, current, with the first-run flag; the archive is saved.
    bool CreateDefaultProfiles();
    // Deletes the profile and its folder. When it was current, profile 0 becomes current.
    bool DeleteProfile(KTPlayerProfile* profile);
    bool DeleteProfileAt(size_t index);
    int32_t IndexOf(const KTPlayerProfile* profile) const;
    KTPlayerProfile* GetCurrentProfile() const { return m_current; }
    KTPlayerProfile* GetProfile(size_t index) const;
    size_t GetProfileCount() const { return m_profiles.size(); }
    void SelectProfile(size_t index);
    void SetCurrentProfile(KTPlayerProfile* profile);
    bool HasProfileNamed(const std::u16string& name) const;
    bool ContainsProfile(const KTPlayerProfile* profile) const;
    int32_t GetNextNumber() const { return m_nextNumber; }
    bool IsFirstRun() const { return m_firstRun; }
    void ClearFirstRun() { m_firstRun = false; }

private:
    bool ReadArchive();
    // The current profile's active keys to the input translator, the preset without one.
    void PublishKeys();
    bool HoldsTranslatorKeys() const;
    // One above the highest "Profile_NNN" folder there is, at least the next number.
    int32_t NumberAboveFolders() const;

    std::string m_folder;
    bool m_folderGiven = false;  // else the launch settings' one, taken again at each load
    int32_t m_nextNumber = 0;
    std::vector<std::unique_ptr<KTPlayerProfile>> m_profiles;
    KTPlayerProfile* m_current = nullptr;
    bool m_firstRun = false;
};
