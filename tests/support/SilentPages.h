#pragma once
// The running mission's pages for the tests of their callers: the loading screen is silent, the
// in-game menu leaves for the title menu, no debriefing or result page, a quick load of another
// mission goes ahead without asking, and no text tables (nor actor lines) are loaded. The
// dialogues and popups a script's sequence asked for are only kept, in order, by their ids.
// Doubles that watch some calls derive from it and replace only those.

#include <cstdint>
#include <string>
#include <vector>

#include "game/app/KTPageServices.h"

namespace testsupport {

class SilentPages : public KTPageServices {
public:
    void ShowLoadingScreen(KTMissionEntry*, float) override {}
    void SetLoadingProgress(float) override {}
    void AdvanceLoadingProgress(float) override {}
    void CloseLoadingScreen() override {}
    KTPendingRequest RunInGameMenu(bool&) override { return {EndCode::QuitToTitle, nullptr}; }
    bool RunDebriefing(EndCode&, KTSaveGame*&) override { return false; }
    bool RunMissionResult(const std::u16string&, EndCode&, KTSaveGame*&) override { return false; }
    bool AskQuickLoadOtherMission() override { return true; }
    void RunDialogue(int32_t dialogueId) override { dialoguesRun.push_back(dialogueId); }
    void RunPopup(int32_t textId) override { popupsRun.push_back(textId); }
    void ResetPopupText() override {}
    PopupText GetPopupText(int32_t, std::u16string&) override { return PopupText::NoTexts; }
    bool GetMissionText(int32_t, std::u16string&) override { return false; }
    int32_t GetActorLineCount(uint32_t, int32_t) override { return 0; }
    std::u16string GetActorLine(uint32_t, int32_t, int32_t) override { return {}; }
    std::vector<int32_t> dialoguesRun, popupsRun;
};

// Silent pages installed for their lifetime alone (where no service set is).
class InstalledPages : public SilentPages {
public:
    InstalledPages() { KTPageServices::Set(this); }
    ~InstalledPages() override { KTPageServices::Set(nullptr); }
};

}  // namespace testsupport
