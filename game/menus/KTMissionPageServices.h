#pragma once
// The pages the running mission opens and the localized texts they own, as the menus give them:
// the loading screen, the in-game menu (the diary), the newspaper of a won mission, the result
// page of a lost one, the dialogues and popups a script or its sequence asks for, and the current
// mission's and actors' texts, and the debriefing of a won mission while the world asks for one.
// A quick load of another mission asks first, in a message box over the game's interface.

#include "game/app/KTPageServices.h"
#include "game/menus/KTLoadingScreen.h"

class KTMissionPageServices : public KTPageServices {
public:
    explicit KTMissionPageServices(KTLoadingScreen::FontSource fonts = {});

    void ShowLoadingScreen(KTMissionEntry* mission, float limit) override;
    void SetLoadingProgress(float progress) override;
    void AdvanceLoadingProgress(float step) override;
    void CloseLoadingScreen() override;
    KTPendingRequest RunInGameMenu(bool& displayChanged) override;
    // The debriefing over the game's interface with the interface's portraits; false while the
    // world's debriefing flag is clear (or without a world).
    bool RunDebriefing(EndCode& code, KTSaveGame*& slot) override;
    // The result page with options (text empty: the mission's own result text); true when the
    // player loaded or restarted (code Load and the slot) or a game key closed the page (code
    // None: the game goes on with the end code the key set).
    bool RunMissionResult(const std::u16string& text, EndCode& code, KTSaveGame*& slot) override;
    // Over the game's interface root, in the whole screen.
    void RunNewspaper() override;
    // Menu text 171 over the game's interface root (none outside a mission): true for yes.
    bool AskQuickLoadOtherMission() override;
    // The dialogue page over the game's interface.
    void RunDialogue(int32_t dialogueId) override;
    // The popup text's pages over the game's interface.
    void RunPopup(int32_t textId) override;
    // No popup series is remembered: the next popup darkens the screen again.
    void ResetPopupText() override;
    PopupText GetPopupText(int32_t number, std::u16string& text) override;
    bool GetMissionText(int32_t number, std::u16string& text) override;
    int32_t GetActorLineCount(uint32_t actorId, int32_t kind) override;
    std::u16string GetActorLine(uint32_t actorId, int32_t kind, int32_t index) override;

    KTLoadingScreen& LoadingScreen() { return m_loading; }

private:
    KTLoadingScreen m_loading;
    bool m_loadingShown = false;
};
