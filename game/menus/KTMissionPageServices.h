#pragma once
// The pages the running mission opens and the localized texts they own, as the menus give them:
// the loading screen and the current mission's and actors' texts. The pages not built yet keep
// their least answers: the in-game menu leaves for the title menu, no debriefing or result page
// shows, a quick load of another mission goes ahead without asking, and the dialogues and
// popups a script's sequence asks for are not shown.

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
    bool RunDebriefing(EndCode& code, KTSaveGame*& slot) override;
    bool RunMissionResult(const std::u16string& text, EndCode& code, KTSaveGame*& slot) override;
    bool AskQuickLoadOtherMission() override { return true; }
    void RunDialogue(int32_t) override {}
    void RunPopup(int32_t) override {}
    void ResetPopupText() override {}
    PopupText GetPopupText(int32_t number, std::u16string& text) override;
    bool GetMissionText(int32_t number, std::u16string& text) override;
    int32_t GetActorLineCount(uint32_t actorId, int32_t kind) override;
    std::u16string GetActorLine(uint32_t actorId, int32_t kind, int32_t index) override;

    KTLoadingScreen& LoadingScreen() { return m_loading; }

private:
    KTLoadingScreen m_loading;
    bool m_loadingShown = false;
};
