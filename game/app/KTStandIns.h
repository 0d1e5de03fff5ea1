#pragma once
// The one stand-in of each service seam: what answers while no owner has registered its
// implementation. Together they play the game's least road: start-up without the engine's
// objects, a title menu whose only choice is to quit, a silent sound system, and an empty
// mission (a world that never ends, an interface that takes no event and an in-game menu that
// leaves for the title). Test doubles derive from them and replace only what they watch.
//
// The game data (player profiles, savegames, campaign) and the sprites (the frame holder) have
// no stand-in: the program installs the real ones before it starts, and a use without it is a fatal error.
// The seams of the running mission's world (KTMessengerWorld, IWorldFrameClock) have none either: outside a
// mission there is none, and their readers say what they do without one.

#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTGameServices.h"
#include "game/app/KTMenuServices.h"
#include "game/app/KTMissionServices.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTStartupServices.h"

// Start-up without the engine's objects: nothing is drawn, the boxes write to stderr and
// answer no, a resource file counts as attached when it exists, and no window message comes.
class KTStartupStandIn : public KTStartupServices {
public:
    void SeedRandom(uint32_t) override {}
    void SwitchScreenSaverOff() override {}
    uint32_t GetDirectXVersion() override { return 0x700; }
    void ShowErrorBox(bool ownedByWindow, const std::string& text, const std::string& caption) override;
    bool AskRetryInSystemBox(const std::string&) override { return false; }
    void CreateInputManager() override {}
    void LoadWindowIcon(int32_t) override {}
    void CreateDrawManager(bool) override {}
    void InitializeInput(uint32_t) override {}
    void CreateResourceManager() override {}
    void CreateThreadedInput() override {}
    void InitializeDisplay(int32_t, int32_t, uint32_t) override {}
    void HideSystemCursor() override {}
    void SetWindowTitle(const std::string&) override {}
    void ShowStartPicture(const std::string&) override {}
    bool AttachResourceFile(const std::string& name) override;
    bool AcquireInput() override { return true; }
    void AttachCursor(int32_t) override {}
    void SetThreadDrawing(bool) override {}
    void SetCursorPosition(int32_t, int32_t) override {}
    void StartInputThread() override {}
    void SetCursor(int32_t, bool) override {}
    bool IsCursorOn() override { return m_cursorOn; }
    void SetCursorOn(bool on) override { m_cursorOn = on; }
    void SetDisplayMode(int32_t, int32_t, int32_t) override {}
    void UnacquireInput() override {}
    void ShowSystemCursor() override {}
    bool IsWindowMinimised() override { return false; }
    void RestoreWindow() override {}
    void RestoreDisplay() override {}
    void PostQuitMessage(int32_t) override {}
    void PlaySlideShow(const std::string&, int32_t) override {}
    void MinimiseWindow() override {}
    bool PumpWindowMessage(bool wait) override;
    void StopInputThread() override {}
    void DeleteResourceManager() override {}
    void DeleteInputManager() override {}
    void DestroyDrawManager() override {}
    void ReleaseWindowIcon() override {}

private:
    bool m_cursorOn = false;
};

// Without menu pages the player's only choice is to quit.
class KTMenuStandIn : public KTMenuServices {
public:
    KTTitleChoice RunTitleMenu() override { return KTTitleChoice{TitleResult::Quit, nullptr}; }
    MapResult RunCampaignMap(KTPendingRequest&) override { return MapResult::BackToTitle; }
    void LoadExclamations() override {}
    void DestroyLocalizedResources() override {}
    bool AskRetryInGame(const std::string&) override { return false; }
};

// A silent sound system that always starts; test doubles replace what they watch.
class KTSoundStandIn : public KTSoundServices {
public:
    void CreateSound() override {}
    bool Initialize(std::string&) override { return true; }
    void StartMenuMusic() override {}
    void SetMode(SoundMode, bool) override {}
    void DestroySound() override {}
    KTSoundOutput* GetOutputHandle() override { return nullptr; }
};

// A mission that ends at once, back to the title menu.
class KTMissionStandIn : public KTMissionServices {
public:
    void CreateGame(KTMissionEntry*) override {}
    void AutoSaveAtStart(bool) override {}
    void LoadSaveGame(KTSaveGame*) override {}
    void ClearTranslatorKeys() override {}
    void InvalidateWorldBackground() override {}
    KTMissionEnd RunFrameLoop() override { return KTMissionEnd{EndCode::QuitToTitle, nullptr}; }
    void DeleteGame() override {}
};

// An empty mission: nothing to load, a world that never ends its mission and whose savegame
// data is only the mission's block, no player characters or portraits, an interface that takes
// no event, no debriefing or result page, a quick load of another mission that goes ahead
// without asking, a console line editor that ends the line at the first key, and an in-game
// menu (opened by Escape) that leaves for the title menu.
class KTGameServicesStandIn : public KTGameServices {
public:
    void CreateWorld() override {}
    void DeleteWorld() override {}
    void LoadLevel(KTMissionEntry*) override {}
    void InitMembers() override {}
    void StartPathFinder() override {}
    void StopPathFinder() override {}
    void StartMission() override {}
    EndCode UpdateWorld() override { return EndCode::None; }
    void UpdateView() override {}
    void UpdateDragDrop() override {}
    void SetStatusMessage(int32_t, int32_t) override {}
    void StartMobileSounds() override {}
    bool IsLeftHeld() override { return false; }
    bool IsRightHeld() override { return false; }
    uint32_t SlowedWorldTicks() override { return 0; }
    void InitializeInterface(const std::string&, const std::string&) override {}
    // No control takes the event; the pointer follows the mouse's moves inside the screen, as
    // the software cursor does, so that the screen's edges scroll the view.
    bool RouteEvent(QFMouseRecord& mouse, uint8_t* keys, bool busy) override;
    QFGeoPoint2D GetPointerPosition() override { return m_pointer; }
    uint16_t GetPointerButtons() override { return 0; }
    void SetPointerPosition(const QFGeoPoint2D& position) override { m_pointer = position; }
    void SetPointerHotSpot(const QFGeoPoint2D&) override {}
    KTElement* GetPortraitActor(uint16_t) override { return nullptr; }
    void UpdateInterface() override {}
    void UpdateClock(uint32_t) override {}
    void SetTooltips(const std::string&, uint32_t) override {}
    bool IsDragging() override { return false; }
    void ActivateLevelSounds(KTMissionEntry*) override {}
    void DeactivateLevelSounds() override {}
    void SetSoundMode(SoundMode, bool) override {}
    void UpdateSound() override {}
    void InitializeScript(const std::string&) override {}
    void ShutdownScript() override {}
    bool HasPostInitialize() override { return false; }
    void CallPostInitialize() override {}
    void ShowLoadingScreen(KTMissionEntry*, float) override {}
    void SetLoadingProgress(float) override {}
    void CloseLoadingScreen() override {}
    KTPendingRequest RunInGameMenu(bool&) override { return {EndCode::QuitToTitle, nullptr}; }
    void PrintConsoleMarkup(const std::string&) override {}
    void GiveConsoleWorld() override {}
    void ResetPopupText() override {}
    void DeleteMissionSingletons() override {}
    std::string GetScriptName(KTMissionEntry*) override { return "demo.scb"; }
    std::string GetProtoLevelName(KTMissionEntry*) override { return "demo"; }
    void PlayJingle(Jingle) override {}
    bool RunDebriefing(EndCode&, KTSaveGame*&) override { return false; }
    bool RunMissionResult(const std::u16string&, EndCode&, KTSaveGame*&) override { return false; }
    bool AreAllPCsOut() override { return false; }
    bool GetLostPCName(std::u16string&) override { return false; }
    bool GetEndFlag() override { return false; }
    bool AskQuickLoadOtherMission() override { return true; }
    bool SerializeWorld(QFFile& file) override;
    std::vector<KTElement*> GetPlayerCharacters() override { return {}; }
    bool IsBandFlagged(KTElement*, int32_t) override { return false; }
    bool HasPortrait(KTElement*) override { return false; }
    void ActivatePortrait(KTElement*) override {}
    void DeactivatePortrait(KTElement*) override {}
    bool PortraitOperation9(KTElement*) override { return false; }
    bool IsInSelection(KTElement*) override { return false; }
    bool HasPersistentStateFlag(KTElement*) override { return false; }
    void SetPortraitOperation13(KTElement*, bool) override {}
    void RefreshPortrait(KTElement*) override {}
    void NotifySelectedInventories(void*) override {}
    void SetPortraitFlag(KTElement*, uint8_t) override {}
    void SetFloorFromView() override {}
    bool CheatConsoleKey(uint16_t) override { return false; }
    void ResetInterfaceInput() override {}
    void RefreshElementsConfig() override {}
    void BeginDraw() override {}
    int32_t GetElementClass(KTElement*) override { return 0; }
    std::u16string GetActorText(KTElement*, int32_t, int32_t) override { return {}; }
    std::u16string GetCharacterName(KTElement*) override { return {}; }
    PopupText GetPopupText(int32_t, std::u16string&) override { return PopupText::NoTexts; }
    bool GetMissionText(int32_t, std::u16string&) override { return false; }
    uint32_t GetWorldTickCount() override { return 0; }

private:
    QFGeoPoint2D m_pointer{400.0f, 300.0f};
};
