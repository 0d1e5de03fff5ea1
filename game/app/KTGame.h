#pragma once
// One running mission: made when a mission starts, its frame loop run until it returns an end
// code, deleted then. It owns the input translator and, through the mission's services, the
// mission world; it listens to the message bus. One process-wide pointer names it while it
// exists.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTCodes.h"
#include "game/app/KTDebugOverlay.h"
#include "game/app/KTLayoutTextRenderer.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMissionSaves.h"
#include "game/app/KTOnScreenTexts.h"

struct KTMissionEntry;
class KTElement;
class KTGameInputTranslator;
class KTSaveGame;
class KTSoundServices;
class QFFile;

class KTGame;
extern KTGame* g_pKTGame;

class KTGame : public KTMessageListener, public KTMissionSaveHost {
public:
    // The pass lengths the loop holds, in milliseconds.
    static constexpr uint32_t kPassMs = 40;
    static constexpr uint32_t kSlowPassMs = 240;

    // Builds and starts the mission; threadedInput and sound are not owned (either may be null).
    KTGame(KTMissionEntry* mission, QFThreadedInput* threadedInput, KTSoundServices* sound);
    ~KTGame() override;
    KTGame(const KTGame&) = delete;
    KTGame& operator=(const KTGame&) = delete;

    static KTGame* GetCurrent() { return g_pKTGame; }

    bool HandleEvent(KTMessage& message) override;

    // The frame loop: returns the end code (Accomplished, FailedToMap, ToCampaignMap,
    // QuitToTitle or Load); QuitToTitle also when the program quits.
    EndCode Run();
    void Draw(bool cursorOn, bool flip);
    // Minimises the window and leaves the application inactive.
    void Minimise();

    KTGameInputTranslator* GetInputTranslator() const { return m_inputTranslator.get(); }
    void PostEvent(GameCommand code);
    void SetUiCaptured(bool taken);
    void OnDisplayChanged();
    KTElement* GetPortraitActor(uint16_t index);

    // The play timer, standing still during menus.
    uint32_t GetTimerElapsed() const;

    EndCode GetEndCode() const { return m_endCode; }
    void SetEndCode(EndCode code, KTSaveGame* argument = nullptr);
    KTSaveGame* GetEndArgument() const { return m_endArgument; }
    bool IsPostInitializeDone() const { return m_saves.postInitializeDone; }
    void SetPostInitializeDone(bool done) { m_saves.postInitializeDone = done; }
    uint16_t GetScreenWidth() const { return m_screenWidth; }
    uint16_t GetScreenHeight() const { return m_screenHeight; }
    uint32_t GetTickTime() const { return m_tickTime; }
    const uint32_t* GetFrameTimes() const { return m_frameTimes; }
    uint32_t GetInterfaceDrawTime() const { return m_interfaceDrawTime; }
    // The next frame selects the cursor (the drag-and-drop manager asks for one).
    void SetPendingCursor(uint16_t cursor) { m_pendingCursor = cursor; }
    uint16_t GetPendingCursor() const { return m_pendingCursor; }
    KTSoundServices* GetSound() const { return m_sound; }

    // Savegames: the slot's file, the "Restart" save at the start and the mission's own block.
    bool SerializeGame(uint32_t missionId, uint32_t campaignStamp, KTSaveGame* slot, bool save);
    bool AutoSaveAtStart(bool save);
    bool Serialize(QFFile& file);
    // QuickSave, QuickLoad and Screenshot.
    void QuickSave();
    void QuickLoad();
    void TakeScreenshot();
    // The in-game menu with the play timer standing still; a save it chose is made at once.
    void RunInGameMenu();
    // InGameMenu: the menu at once, the world's drawing target ready and the sound in menu mode.
    void OpenInGameMenu();
    // EnterCode, EndEnterCode and ResetInput: the developer console's code entry, its end, input reset.
    void EnterCode();
    void EndEnterCode();
    void ResetInputState();
    // The ids of the elements whose portrait flag FlagPortrait set.
    const std::vector<int32_t>& GetFlaggedPortraits() const { return m_flaggedPortraits; }
    uint32_t GetMissionId() const;
    KTMessageHistory& GetHistory() { return m_history; }
    // On-screen texts (drawn and aged by each frame) and the debug overlay.
    void ShowText(const std::u16string& text, int32_t frames) override;
    void DrawSubtitles();
    // Lines of the message history: plain, a speaker's, a character's profile line, a line of
    // the level's popup texts (title id -1: the character speaks, or nobody without one).
    void AddToHistory(const std::u16string& text);
    void AddSpeakerLine(const std::u16string& speaker, const std::u16string& text);
    void AddElementLine(KTElement* element, int32_t titleId, int32_t row, int32_t column);
    void AddPopupLine(KTElement* element, int32_t titleId, int32_t number);
    // Short briefings: given and shown, the record's reset at the level load, acknowledged with
    // a line shown and kept once the mission has run ten ticks.
    void ShowShortBriefing(int32_t id, bool active, bool marked);
    void ClearShortBriefing();
    bool ShowShortBriefingLine(int32_t id);
    void DrawDebugOverlay();
    const KTOnScreenTexts& GetOnScreenTexts() const { return m_onScreenTexts; }
    KTMissionSaves& GetSaves() { return m_saves; }

    // The savegames' view of the mission.
    bool SerializeWorld(QFFile& file) override;
    void StopTimer() override;
    void StartTimer() override;
    void RequestInGameMenu() override { m_inGameMenuRequest = true; }
    // After a load: the portraits follow the loaded selection, the popup texts start again.
    void RestoreAfterLoad() override;
    void ResetInput() override;
    void BeginDraw() override;
    bool WriteThumbnail(QFFile& file) override;

    // The banner printed on the console overlay with the debug banner switched on.
    static std::string BannerText();

private:
    // What a pending end code does at the top of a pass; true when Run returns result.
    bool HandleEndCode(EndCode& result);
    void HandleGameCommand(GameCommand code);
    void HandleElementCommand(ElementCommand code, KTElement* element, int32_t value, void* second);
    void SetCursorPulse(bool on);
    void HandleInputEvents();
    void ReadScreenSize();

    uint16_t m_screenWidth = 800;
    uint16_t m_screenHeight = 600;
    uint16_t m_pendingCursor = CursorId::NoPending;
    QFThreadedInput* m_threadedInput = nullptr;
    KTSoundServices* m_sound = nullptr;
    KTMissionEntry* m_mission = nullptr;
    std::unique_ptr<KTGameInputTranslator> m_inputTranslator;
    bool m_worldMade = false;
    uint32_t m_tickTime = 0;
    uint32_t m_viewDrawTime = 0;
    uint32_t m_interfaceDrawTime = 0;
    uint32_t m_frameTimes[10] = {};
    uint32_t m_passStart = 0;
    bool m_inGameMenuRequest = false;
    bool m_resumePending = true;
    bool m_interfaceTookInput = false;
    uint8_t m_keyState[256] = {};
    QFMouseRecord m_pointerRecord;
    EndCode m_endCode = EndCode::None;
    KTSaveGame* m_endArgument = nullptr;
    uint32_t m_playTimerStart = 0;
    KTMessageHistory m_history;
    KTMissionSaves m_saves{*this, m_history};
    KTLayoutTextRenderer m_textRenderer;
    KTOnScreenTexts m_onScreenTexts{m_textRenderer};
    KTDebugOverlay m_overlay;
    bool m_savedSoftwareCursor = false;
    std::vector<int32_t> m_flaggedPortraits;
};
