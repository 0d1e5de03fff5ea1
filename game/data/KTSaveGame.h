#pragma once
// A savegame slot of a player profile: a name for two files in the profile's folder, the
// savegame and its thumbnail (the name with "_t"), and the description the player sees. The
// mission id and the file time are read back from the savegame file on every refresh: the files
// are the truth and the slots an index of them.

#include <cstdint>
#include <string>

class KTSaveGameManager;
class QFFile;

class KTSaveGame {
public:
    // The reserved slots, each used by one mechanism of the game.
    static constexpr const char* kContinue = "Continue";
    static constexpr const char* kExQuickSave = "ExQuickSave";
    static constexpr const char* kQuickSave = "QuickSave";
    static constexpr const char* kRestart = "Restart";
    static constexpr const char* kHidden = "Dadozorida";
    // Mission id before any file was read.
    static constexpr uint32_t kNoMission = 0xFFFFFFFF;

    explicit KTSaveGame(KTSaveGameManager& owner);  // to be read
    KTSaveGame(KTSaveGameManager& owner, const std::string& name, const std::u16string& description);

    // A slot name that may become a file of the profile folder: a reserved name or
    // "Savegame_" and digits. Nothing else (no separator, no "..") ever names a file.
    static bool IsValidName(const std::string& name);

    const std::string& GetName() const { return m_fileName; }
    std::string GetFileName() const;           // folder\name
    std::string GetThumbnailFileName() const;  // folder\name_t
    // Milliseconds since 1970 of the savegame's last write; 0 until a file was read.
    int64_t GetFileTime() const { return m_fileTime; }
    uint32_t GetMissionId() const { return m_missionId; }
    const std::u16string& GetDescription() const { return m_description; }
    void SetDescription(const std::u16string& text) { m_description = text; }

    bool IsNamedContinue() const { return m_fileName == kContinue; }
    bool IsNamedRestart() const { return m_fileName == kRestart; }
    bool IsHiddenSlot() const { return m_fileName == kHidden; }
    bool IsFixedSlot() const;

    // Copies the other slot's savegame, then its thumbnail, onto this slot's files; a missing
    // source leaves that target as it was. Then refreshes.
    void CopyFilesFrom(const KTSaveGame& other);
    // The file's last-write time and its header's mission id, taken from the header's field even
    // when the header is refused; nothing changes without a file.
    void RefreshFromFile();
    bool IsNewerThan(const KTSaveGame& other) const { return m_fileTime > other.m_fileTime; }

    // The slot record (signature, name, thumbnail name, description), then a refresh. Reading
    // refuses a name that is not a slot name, or a thumbnail name that is not its own.
    bool Serialize(QFFile& file);

private:
    KTSaveGameManager* m_owner;
    uint32_t m_missionId = kNoMission;
    std::string m_fileName;
    std::string m_thumbnailName;
    std::u16string m_description;
    int64_t m_fileTime = 0;
};
