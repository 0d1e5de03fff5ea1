#pragma once
// The popup texts of the running level: a text of the current mission's popup table shown over
// the in-game interface, page after page, until the player has read all of it. The first popup
// of a world tick darkens the mission's screen behind it; more popups in the same tick (a
// script showing several) keep the screen as it is. Started by the script native, by a popup
// element of a sequence and by the developer's request to show every popup text of the level.
// Main thread only; each popup runs a modal loop inside the world's update.

#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFFont;

class KTPopup : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kButtonPicture = 282;
    static constexpr int32_t kButtonText = 211;
    static constexpr const char* kDefaultFont = "PopupScroll";
    // The text layout's alignment bits: 1 left, 2 centred, 4 justified, 8 right.
    static constexpr int32_t kJustified = 4;
    inline static const QFGeoBoundingBox2D kPageBox{0, 0, 496, 463};
    inline static const QFGeoBoundingBox2D kTextBox{50, 50, 450, 375};
    inline static const QFGeoPoint2D kButtonAt{0, 380};

    // Shown in place of a text that cannot be had.
    static constexpr const char16_t* kNoTexts = u"No popup texts for the current level !";
    static constexpr const char16_t* kNoTable = u"Unable to find the text...";
    static constexpr const char16_t* kInvalidId = u"Invalid popup text ID...";

    // One popup text of the current level over the game's interface.
    static void ShowText(int32_t id);
    // Every popup text of the current level, one after the other.
    static void ShowAllLevelTexts();
    // The texts in turn on one menu manager.
    static void ShowTexts(const std::vector<int32_t>& ids);
    // A given text shown as a popup text is (no font name: the popup font).
    static void ShowString(const std::u16string& text, const std::string& fontName, int32_t alignment);
    // The pages of one popup text on the manager; the world's tick is then the last series'.
    static void RunPages(KTMenuManager* manager, int32_t id);
    // The pages of the text, each opened modally, each from the first word the one before did
    // not show, until nothing is left or a page closed without its button.
    static void RunPagesForText(KTMenuManager* manager, std::u16string text, const std::string& fontName,
                                int32_t alignment);
    // The text of a popup id, or the error text that stands in for it.
    static void GetPopupText(std::u16string& text, int32_t id);
    // True when a mission world exists and its tick is not the last popup series'.
    static bool IsFirstInTick();
    // No popup series is remembered (the game's start and every savegame loaded).
    static void ForgetLastTick();
    // The world tick of the last popup series; -1 for none.
    static int64_t LastTick();

    KTPopup(KTMenuManager* manager, const std::u16string& text, const std::string& fontName,
            int32_t alignment);
    ~KTPopup() override;

    // The window and its controls; false when the window cannot be made.
    bool Layout();
    // Empty until the button is pressed: then what the page could not show.
    const std::u16string& GetRemainingText() const { return m_remaining; }
    // Keeps what did not fit and closes the page.
    void OnContinue();
    void OnMessage(const QFUIMessage& message) override;

    KTMenuTextButton& ContinueButton() { return m_continue; }
    KTMenuTextArea& TextArea() { return m_textArea; }
    const std::u16string& Text() const { return m_text; }

    // The text with every word wider than the width cut into pieces that fit it, so that each
    // page shows at least a piece of every word it reaches.
    static std::u16string BreakLongWords(const std::u16string& text, QFFont& font, int32_t width);

private:
    QFFont* m_font = nullptr;
    KTMenuTextButton m_continue;
    KTMenuTextArea m_textArea;
    KTMenuIconButtonBase m_icon;  // built and destroyed with the page, never placed
    std::u16string m_text;
    std::u16string m_remaining;
    int32_t m_alignment = kJustified;
};
