#pragma once
// The pages the running mission opens (the loading screen, the in-game menu, the debriefing,
// the mission result and the message box before a quick load) and the localized texts of the
// current mission and level that those pages own.

#include <cstdint>
#include <string>

#include "game/app/KTCodes.h"
#include "game/app/KTGameDataServices.h"

struct KTMissionEntry;
class KTSaveGame;

class KTPageServices {
public:
    virtual ~KTPageServices() = default;

    // The loading screen over the whole display: shown for a total of limit, its progress set
    // or advanced by a loader's step (each redraws it), and closed.
    virtual void ShowLoadingScreen(KTMissionEntry* mission, float limit) = 0;
    virtual void SetLoadingProgress(float progress) = 0;
    virtual void AdvanceLoadingProgress(float step) = 0;
    virtual void CloseLoadingScreen() = 0;
    // The in-game menu, the diary page over the mission's interface, once: its result pair,
    // the end code it chose (Restart, QuitToTitle, Load, Save; None to resume) with the slot to
    // load or save; displayChanged when the page changed the display settings instead (the
    // mission then opens it again).
    virtual KTPendingRequest RunInGameMenu(bool& displayChanged) = 0;
    // The debriefing page after a won mission; false when the world has it switched off, else
    // the page's (end code, slot).
    virtual bool RunDebriefing(EndCode& code, KTSaveGame*& slot) = 0;
    // The result page of a failed mission with its text (empty: the mission's own result
    // text); true when the player chose something, with the page's (end code, slot).
    virtual bool RunMissionResult(const std::u16string& text, EndCode& code, KTSaveGame*& slot) = 0;
    // The question (text 171) before a quick load of another mission; true to go on.
    virtual bool AskQuickLoadOtherMission() = 0;

    // The newspaper page of a won mission, over the whole screen.
    virtual void RunNewspaper() {}
    // The pages a mission script's recorded sequence opens over the running mission, each run
    // until the player closes it: the dialogue with that id and the popup with that text.
    virtual void RunDialogue(int32_t dialogueId) = 0;
    virtual void RunPopup(int32_t textId) = 0;
    // The current popup text index back to none.
    virtual void ResetPopupText() = 0;
    enum class PopupText { NoTexts, TableNotLoaded, NoSuchText, Found };
    // The text with that number of the current level's popup texts.
    virtual PopupText GetPopupText(int32_t number, std::u16string& text) = 0;
    // The text with that number of the current mission's text table; false without one.
    virtual bool GetMissionText(int32_t number, std::u16string& text) = 0;

    // The localized lines of an actor table (a character profile's speech id): how many of the
    // line kind there are (0 for an unknown actor or kind), and the text of one of them.
    virtual int32_t GetActorLineCount(uint32_t actorId, int32_t kind) = 0;
    virtual std::u16string GetActorLine(uint32_t actorId, int32_t kind, int32_t index) = 0;

    static KTPageServices& Get();
    // The menus install theirs before the program starts; a use without it is a fatal error.
    static void Set(KTPageServices* services);
};
