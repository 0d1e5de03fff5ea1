#pragma once
// The running mission's savegames: the slot file (header, campaign, world with the mission's
// own block inside), the "Restart" save at the start, the "Continue" mirror, the quick save's
// "QuickSave"/"ExQuickSave" pair and the mission's block (flags, short briefings, history).
// A save goes to a temporary file that replaces the slot only when complete; a load reads the
// campaign into a pending copy that is put in place only when the world's data went through.

#include <cstdint>
#include <memory>
#include <string>

#include "game/app/KTOnScreenTexts.h"

class KTSaveGame;
class QFFile;

// What the savegames need of the running mission and its world.
class KTMissionSaveHost {
public:
    virtual ~KTMissionSaveHost() = default;
    // The world's part of the savegame, which calls KTMissionSaves::SerializeBlock inside.
    virtual bool SerializeWorld(QFFile& file) = 0;
    virtual void BeginDraw() {}
    // One packed picture of the world's thumbnail; false when there is none.
    virtual bool WriteThumbnail(QFFile&) { return false; }
    virtual void StopTimer() {}
    virtual void StartTimer() {}
    virtual void ShowText(const std::u16string&, int32_t) {}
    virtual void RestoreAfterLoad() {}
    virtual void RequestInGameMenu() {}
    // GameCommand::ResetInput: the bus and the mission clear their input state.
    virtual void ResetInput() {}
};

class KTMissionSaves {
public:
    // Reserved slot names and the menu texts of their descriptions.
    static constexpr const char* kContinue = "Continue";
    static constexpr const char* kRestart = "Restart";
    static constexpr const char* kQuickSave = "QuickSave";
    static constexpr const char* kExQuickSave = "ExQuickSave";

    KTMissionSaves(KTMissionSaveHost& host, KTMessageHistory& history) : m_host(host), m_history(history) {}

    // True when the world's data went through.
    bool SerializeGame(uint32_t missionId, uint32_t campaignStamp, KTSaveGame* slot, bool save);
    bool AutoSaveAtStart(bool save, uint32_t missionId);
    // A slot that is neither "Continue" nor "Restart" is copied into "Continue"; the map screen
    // mirrors its saves too.
    static void MirrorIntoContinueSlot(KTSaveGame* slot);
    // The quick save (GameCommand::QuickSave): the old "QuickSave" survives as "ExQuickSave".
    bool QuickSave(uint32_t missionId);
    // The slot a quick load takes ("ExQuickSave" in the alternate mode); null without one.
    static KTSaveGame* QuickLoadSlot(bool alternateMode);
    // Each save during a mission costs 10 of the campaign's save bonus, down to 0.
    static void LowerSaveBonus();

    // The mission's block inside the world's data. Reading keeps what it read aside (the flags
    // and the history; the short briefings wait with the campaign): a savegame load puts it in
    // place, and posts the input reset, only when the whole file went through.
    bool SerializeBlock(QFFile& file);

    bool savedFlagA = false;
    bool savedFlagB = false;
    bool postInitializeDone = false;

private:
    // The block the load read: its flags and history in place, the input reset posted.
    void ApplyReadBlock();

    struct ReadBlock {
        bool savedFlagA = false;
        bool savedFlagB = false;
        bool postInitializeDone = false;
        KTMessageHistory history;
    };

    KTMissionSaveHost& m_host;
    KTMessageHistory& m_history;
    std::unique_ptr<ReadBlock> m_readBlock;  // read by the load under way, not yet applied
};
