/*
 * Puts one object behind six service seams, so that start-up, menu and mission code can run while
 * a test reads what it called and in which order. A test constructs RecordingServices, fills in
 * the scripted fields, runs the code and compares log. SelectMission, LoadCampaignFromSaveGame and
 * RunCampaignMap write currentMission and GetCurrentMission hands it back, so the chosen mission
 * carries over from menu to mission. Slots and missions are made-up addresses that the log turns
 * back into names and ids. ScratchWorld separately moves the process into a folder of its own and
 * back.
 */
#pragma once
// Stand-ins for every service the entry calls: each call is logged by name (with its
// arguments), and the answers of the menus, the missions and the slots are scripted.

#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "CodeNames.h"
#include "GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTChunks.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMenuServices.h"
#include "game/app/KTMissionServices.h"
#include "game/app/KTServices.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTSpriteServices.h"
#include "game/app/KTStandIns.h"
#include "game/app/KTStartupServices.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"

namespace apptest {

// Slots and missions are never looked into here: distinct addresses are enough.
inline KTSaveGame* FakeSlot(int n)
{
    // Slot 1 becomes 0x10040. Numbers from 0 to 1023 stay below 0x20000, where the missions begin,
    // so a slot cannot equal a mission. These addresses may be compared and used as map keys, but
    // not dereferenced.
    return reinterpret_cast<KTSaveGame*>(static_cast<uintptr_t>(0x10000 + 64 * n));
}
inline KTMissionEntry* FakeMission(uint32_t id)
{
    // Mission 3 becomes 0x200C0, and id 0 gives 0x20000 rather than null, so mission 0 differs
    // from no mission. MissionName undoes this sum: change the base or the step in both.
    return reinterpret_cast<KTMissionEntry*>(static_cast<uintptr_t>(0x20000 + 64 * id));
}

// The six interfaces share one log, which makes the order of calls across services testable.
// Queries such as IsCursorOn, FindSlot and GetMissionId answer without an entry, so asking them
// more often does not change the expected log. Game data and sound calls not overridden here fall
// to GameDataDouble and SilentSound and leave no entry either.
class RecordingServices : public KTStartupServices,
                          public GameDataDouble,
                          public KTSpriteServices,
                          public testsupport::SilentSound,
                          public KTMenuServices,
                          public KTMissionServices {
public:
    RecordingServices() : m_installed(Seams())
    {
        // The flags and the launch settings are globals that outlive a test, so both are put back
        // before the code under test runs.
        KTApplication::ResetFlags();
        g_launchSettings = KTLaunchSettings{};
        g_launchSettings.SetDefaults();
    }
    ~RecordingServices() override { KTApplication::ResetFlags(); }

    std::vector<std::string> log;

    // Scripted answers.
    uint32_t directXVersion = 0x700;
    bool attachSucceeds = true;
    bool soundStarts = true;
    // Taken from the front, one for each run of the title menu; once used up, the answer Quit
    // tells a loop round the menu to stop.
    std::deque<KTTitleChoice> titleChoices;  // quit when empty
    std::deque<MapResult> mapResults;        // back to the title when empty
    std::deque<KTMissionEnd> missionEnds;    // back to the title when empty
    std::map<std::string, KTSaveGame*> slots;
    std::map<KTSaveGame*, uint32_t> slotMissions;
    KTSaveGame* newerSlot = nullptr;  // IsNewerThan answers true only for this one
    KTMissionEntry* currentMission = nullptr;
    // Three cases: no value leaves currentMission as it is, a null pointer clears it, another
    // pointer replaces it.
    std::optional<KTMissionEntry*> missionAfterMap;  // the mission the map makes current
    bool cursorOn = false;
    bool minimised = false;
    std::function<void()> duringTitle;      // runs inside the title menu, as window messages would
    std::function<void()> duringFrameLoop;  // likewise inside a mission's frame loop

    // KTStartupServices
    void SeedRandom(uint32_t) override { Log("SeedRandom"); }
    void SwitchScreenSaverOff() override { Log("SwitchScreenSaverOff"); }
    uint32_t GetDirectXVersion() override { return Log("GetDirectXVersion"), directXVersion; }
    void ShowErrorBox(bool owned, const std::string& text, const std::string& caption) override
    {
        Log("ShowErrorBox(" + std::string(owned ? "window" : "none") + "," + text + "," + caption + ")");
    }
    bool AskRetryInSystemBox(const std::string& name) override
    {
        return Log("AskRetryInSystemBox(" + name + ")"), false;
    }
    void CreateInputManager() override { Log("CreateInputManager"); }
    void LoadWindowIcon(int32_t id) override { Log("LoadWindowIcon(" + std::to_string(id) + ")"); }
    void CreateDrawManager(bool full) override { Log("CreateDrawManager(" + std::to_string(full) + ")"); }
    void InitializeInput(uint32_t mask) override { Log("InitializeInput(" + std::to_string(mask) + ")"); }
    void CreateResourceManager() override { Log("CreateResourceManager"); }
    void CreateThreadedInput() override { Log("CreateThreadedInput"); }
    void InitializeDisplay(int32_t w, int32_t h, uint32_t flags) override
    {
        Log("InitializeDisplay(" + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(flags) +
            ")");
    }
    void HideSystemCursor() override { Log("HideSystemCursor"); }
    void SetWindowTitle(const std::string& title) override { Log("SetWindowTitle(" + title + ")"); }
    void ShowStartPicture(const std::string& name) override { Log("ShowStartPicture(" + name + ")"); }
    bool AttachResourceFile(const std::string& name) override
    {
        return Log("AttachResourceFile(" + name + ")"), attachSucceeds;
    }
    bool AcquireInput() override { return Log("AcquireInput"), true; }
    void AttachCursor(int32_t target) override { Log("AttachCursor(" + std::to_string(target) + ")"); }
    void SetThreadDrawing(bool on) override { Log("SetThreadDrawing(" + std::to_string(on) + ")"); }
    void SetCursorPosition(int32_t x, int32_t y) override
    {
        Log("SetCursorPosition(" + std::to_string(x) + "," + std::to_string(y) + ")");
    }
    void StartInputThread() override { Log("StartInputThread"); }
    void SetCursor(int32_t cursor, bool animated) override
    {
        Log("SetCursor(" + std::to_string(cursor) + "," + std::to_string(animated) + ")");
    }
    void JitterCursor() override { Log("JitterCursor"); }
    bool IsCursorOn() override { return cursorOn; }
    void SetCursorOn(bool on) override
    {
        // Kept as well as logged, so the next IsCursorOn answers with it and code that switches
        // the cursor sees its own change.
        cursorOn = on;
        Log("SetCursorOn(" + std::to_string(on) + ")");
    }
    void SetDisplayMode(int32_t w, int32_t h, int32_t bits) override
    {
        Log("SetDisplayMode(" + std::to_string(w) + "," + std::to_string(h) + "," + std::to_string(bits) +
            ")");
    }
    void PlaySlideShow(const std::string& name, int32_t seconds) override
    {
        Log("PlaySlideShow(" + name + "," + std::to_string(seconds) + ")");
    }
    void UnacquireInput() override { Log("UnacquireInput"); }
    void ShowSystemCursor() override { Log("ShowSystemCursor"); }
    bool IsWindowMinimised() override { return minimised; }
    void RestoreWindow() override { Log("RestoreWindow"); }
    void RestoreDisplay() override { Log("RestoreDisplay"); }
    void PostQuitMessage(int32_t code) override { Log("PostQuitMessage(" + std::to_string(code) + ")"); }
    void StopInputThread() override { Log("StopInputThread"); }
    void DeleteResourceManager() override { Log("DeleteResourceManager"); }
    void DeleteInputManager() override { Log("DeleteInputManager"); }
    void DestroyDrawManager() override { Log("DestroyDrawManager"); }
    void ReleaseWindowIcon() override { Log("ReleaseWindowIcon"); }
    void MinimiseWindow() override { Log("MinimiseWindow"); }
    bool PumpWindowMessage(bool) override { return false; }

    // KTGameDataServices
    void LoadPlayerProfiles() override { Log("LoadPlayerProfiles"); }
    void GetScreenSize(float& w, float& h) override
    {
        // Truncation gives 1024 where rounding would give 1025, so a test can tell the two apart.
        w = 1024.9f;  // stored as floats, used truncated
        h = 768.0f;
    }
    KTSaveGame* FindSlot(const std::string& name) override
    {
        auto it = slots.find(name);
        return it == slots.end() ? nullptr : it->second;
    }
    bool IsNewerThan(KTSaveGame* slot, KTSaveGame*) override { return slot == newerSlot; }
    // The [] enters an unknown slot with mission 0, so it answers 0 and raises no error.
    uint32_t GetMissionId(KTSaveGame* slot) override { return slotMissions[slot]; }
    void CreateCampaign() override { Log("CreateCampaign"); }
    void DestroyCampaign() override { Log("DestroyCampaign"); }
    void SelectMission(uint32_t id) override
    {
        Log("SelectMission(" + std::to_string(id) + ")");
        currentMission = FakeMission(id);
    }
    KTMissionEntry* GetCurrentMission() override { return currentMission; }
    void LoadCampaignFromSaveGame(KTSaveGame* slot) override
    {
        Log("LoadCampaignFromSaveGame(" + SlotName(slot) + ")");
        currentMission = FakeMission(slotMissions[slot]);
    }

    // KTSpriteServices
    void CreateFrameHolder() override { Log("CreateFrameHolder"); }
    void LoadSpriteBank() override { Log("LoadSpriteBank"); }
    void ReleaseAllFrames() override { Log("ReleaseAllFrames"); }
    void DestroyFrameHolder() override { Log("DestroyFrameHolder"); }
    void DeleteSpriteScriptor() override { Log("DeleteSpriteScriptor"); }

    // KTSoundServices: the calls the tests watch; the others are the silent sound's.
    void CreateSound() override { Log("CreateSound"); }
    bool Initialize(std::string& cause) override
    {
        Log("InitializeSound");
        if (!soundStarts) cause = "no device";
        return soundStarts;
    }
    void StartMenuMusic() override { Log("StartMenuMusic"); }
    void SetMode(SoundMode mode, bool) override { Log("SetSoundMode(" + Name(mode) + ")"); }
    void DestroySound() override { Log("DestroySound"); }
    void Activate(KTMissionEntry*) override { Log("ActivateSound"); }
    void Deactivate() override { Log("DeactivateSound"); }
    void PlayJingle(Jingle jingle) override { Log("PlayJingle(" + Name(jingle) + ")"); }

    // KTMenuServices
    KTTitleChoice RunTitleMenu() override
    {
        Log("RunTitleMenu");
        // The hook runs before the queue is looked at, so it may itself push the choice that this
        // run returns. What it triggers is logged after RunTitleMenu.
        if (duringTitle) duringTitle();
        if (titleChoices.empty()) return KTTitleChoice{TitleResult::Quit, nullptr};
        KTTitleChoice choice = titleChoices.front();
        titleChoices.pop_front();
        return choice;
    }
    MapResult RunCampaignMap(KTPendingRequest&) override
    {
        Log("RunCampaignMap");
        // Applied on each run, even with no result queued, and before returning, so the caller
        // finds the mission already current. The pending request is left untouched.
        if (missionAfterMap) currentMission = *missionAfterMap;
        if (mapResults.empty()) return MapResult::BackToTitle;
        MapResult result = mapResults.front();
        mapResults.pop_front();
        return result;
    }
    void LoadExclamations() override { Log("LoadExclamations"); }
    void DestroyLocalizedResources() override { Log("DestroyLocalizedResources"); }
    bool AskRetryInGame(const std::string& name) override
    {
        return Log("AskRetryInGame(" + name + ")"), false;
    }

    // KTMissionServices
    void CreateGame(KTMissionEntry* mission) override { Log("CreateGame(" + MissionName(mission) + ")"); }
    void AutoSaveAtStart(bool restart) override { Log("AutoSaveAtStart(" + std::to_string(restart) + ")"); }
    void LoadSaveGame(KTSaveGame* slot) override { Log("LoadSaveGame(" + SlotName(slot) + ")"); }
    void ClearTranslatorKeys() override { Log("ClearTranslatorKeys"); }
    void InvalidateWorldBackground() override { Log("InvalidateWorldBackground"); }
    KTMissionEnd RunFrameLoop() override
    {
        Log("RunFrameLoop");
        if (duringFrameLoop) duringFrameLoop();
        if (missionEnds.empty()) return KTMissionEnd{EndCode::QuitToTitle, nullptr};
        KTMissionEnd end = missionEnds.front();
        missionEnds.pop_front();
        return end;
    }
    void DeleteGame() override { Log("DeleteGame"); }

    std::string SlotName(KTSaveGame* slot) const
    {
        // Looks up the name from the handle. If two names share a handle, the first in sort order
        // is returned. A handle that was not entered gives "?", which shows up in the log instead
        // of failing.
        for (const auto& [name, s] : slots)
            if (s == slot) return name;
        return slot ? "?" : "null";
    }
    static std::string MissionName(KTMissionEntry* mission)
    {
        if (!mission) return "null";
        // 0x200C0 less 0x20000 is 192, and 192 / 64 is mission 3. The pointer must come from
        // FakeMission for the number to mean anything.
        return std::to_string((reinterpret_cast<uintptr_t>(mission) - 0x20000) / 64);
    }

private:
    void Log(const std::string& entry) { log.push_back(entry); }
    KTServiceSet Seams()
    {
        // For each seam this converts to a different base, which is allowed from the constructor's
        // initialiser because the bases are complete by then. Seams not named here, such as world
        // and ui, keep the values of a fresh set.
        KTServiceSet set;
        set.startup = this;
        set.gameData = this;
        set.sprites = this;
        set.sound = this;
        set.menus = this;
        set.missions = this;
        return set;
    }
    // Must stay the last member: it is built after the log and the queues and destroyed before
    // them, so they exist for as long as it does.
    KTServiceScope m_installed;
};

// Runs the test in a scratch folder that is also the settings folder.
class ScratchWorld {
public:
    // m_old takes the folder before the body leaves it. Working folder and environment belong to
    // the whole process, so two of these objects may be nested but not interleaved.
    ScratchWorld() : m_old(std::filesystem::current_path())
    {
        std::filesystem::current_path(dir.Path());
        // Copied into a string before setenv, because the pointer from getenv may not survive a
        // change of the variable.
        if (const char* old = std::getenv("MARROWGATE_CONFIG_DIR")) m_oldConfig = old;
        setenv("MARROWGATE_CONFIG_DIR", (dir / "config").c_str(), 1);
    }
    ~ScratchWorld()
    {
        // The process leaves the scratch folder before dir is destroyed, which happens after this
        // body. A variable that was unset before is removed again rather than left empty, since
        // getenv tells the two apart.
        std::filesystem::current_path(m_old);
        if (m_oldConfig)
            setenv("MARROWGATE_CONFIG_DIR", m_oldConfig->c_str(), 1);
        else
            unsetenv("MARROWGATE_CONFIG_DIR");
    }
    testsupport::ScratchDir dir;

private:
    std::filesystem::path m_old;
    std::optional<std::string> m_oldConfig;
};

}  // namespace apptest
