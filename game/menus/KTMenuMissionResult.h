#pragma once
// The result page over an ended mission: a titled text, page after page while it is longer
// than the page, with OK and, when asked for, a restart from the "Restart" savegame and the
// savegame list. The running game shows it for a lost mission, the world for the developer's
// show-all-results request. What the player chose outlives the page: the game reads the result
// pair and flag after the run.

#include <cstdint>
#include <string>
#include <vector>

#include "game/menus/KTMenuList.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFFont;
class QFUserInterface;

class KTMenuMissionResult : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 295;
    static constexpr int32_t kOkPicture = 282, kRestartPicture = 297, kLoadPicture = 296;
    static constexpr int32_t kOkText = 211, kRestartText = 215, kLoadText = 10, kTitleText = 29;
    static constexpr const char* kTitleFont = "MissionTitle";
    static constexpr const char* kBodyFont = "PopupScroll";
    static constexpr const char* kRestartSlot = "Restart";
    // The body's text alignment: justified.
    static constexpr int32_t kBodyAlignment = 4;
    // The page, its button row and the two texts' boxes, inside the page.
    static constexpr float kWidth = 496, kHeight = 463, kButtonRow = 384;
    static constexpr float kRestartOffset = 50, kLoadOffset = 100;
    static constexpr float kTitleLeft = 50, kTitleTop = 50, kTitleRight = 450, kTitleBottom = 200;
    static constexpr float kBodyLeft = 50, kBodyTop = 90, kBodyRight = 450, kBodyBottom = 375;
    // The mission result text of the localized resources.
    static constexpr int32_t kMissionResultKind = 1;
    // A load or restart: the code the result pair then holds, the savegame list's own.
    static constexpr int32_t kLoadCode = KTMenuList::LoadSlot;

    KTMenuMissionResult(KTMenuManager* manager, const std::u16string& text, uint8_t options);
    ~KTMenuMissionResult() override;

    // False when the window cannot be made.
    bool Build();
    void OnMessage(const QFUIMessage& message) override;

    void OnOk();
    void OnRestart();
    void OnLoad();

    // Pages through the text on the caller's manager until it is all read, or a load or
    // restart is chosen.
    static void Run(KTMenuManager* manager, const std::u16string& text, uint8_t options);
    // The result cleared, then the text on a manager over the game's interface root; with
    // options 1 the game's quick load key works meanwhile, and the manager's closing of every
    // page counts as a choice.
    static void Show(const std::u16string& text, uint8_t options);
    // Show with the current mission's result text.
    static void ShowMissionText(uint8_t options);
    // The mission's result text once per entry of the list, on one manager, until a choice.
    static void ShowList(const std::vector<int32_t>& list, uint8_t options);
    // The developer's display of every result text of the current mission: its second count of
    // texts, then its first, without restart or load.
    static void ShowAllResults();

    // The pair (code, the KTSaveGame to load) and the flag of the last run.
    static KTMenuPair* GetResultCell();
    static uint8_t GetResultFlag();

    // The text that did not fit, kept when OK was pressed; empty when all was read.
    const std::u16string& GetRemainingText() const { return m_remaining; }

    KTMenuTextButton& OkButton() { return m_ok; }
    KTMenuTextButton& RestartButton() { return m_restart; }
    KTMenuTextButton& LoadButton() { return m_load; }
    KTMenuButton& Title() { return m_title; }
    KTMenuButton& Body() { return m_body; }

    // The text with every word wider than the width cut into pieces that fit, one to a line,
    // so that no page shows a word clipped and every page moves the text on.
    static std::u16string BreakWideWords(const std::u16string& text, QFFont& font, int32_t width);

private:
    static void ClearResult();

    QFFont* m_titleFont = nullptr;
    QFFont* m_bodyFont = nullptr;
    KTMenuTextButton m_ok;
    KTMenuTextButton m_restart;
    KTMenuTextButton m_load;
    KTMenuButton m_title;
    KTMenuButton m_body;
    std::u16string m_titleText;
    std::u16string m_bodyText;
    uint8_t m_options = 0;
    std::u16string m_remaining;
};
