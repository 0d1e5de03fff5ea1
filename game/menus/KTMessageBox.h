#pragma once
// The game's one modal question page: a framed message over one or two text buttons, run by the
// caller's menu manager like any other page. Button 1 (Return, keypad Enter) confirms and gives
// result 1, button 2 (Escape) declines and gives 2; the result stays 0 until one is pressed.
// The file layer asks through AskRetry, once the intro has played, whether a missing file should
// be looked for again.

#include <cstdint>
#include <string>

#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class KTMessageBox : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kPicture = 252;        // the background of every message box
    static constexpr int32_t kButtonPicture = 167;  // both buttons
    static constexpr uint16_t kFill = 255;          // around a box on a manager of its own
    static constexpr int32_t kYesText = 209;        // button 1's default label
    static constexpr int32_t kNoText = 210;         // button 2's default label
    static constexpr const char* kFont = "Loading";
    static constexpr uint32_t kButtonSpacing = 18;
    // Button 1's distance above the page's bottom edge.
    static constexpr float kButtonRise = 70;
    // The message's box inside the page.
    static constexpr float kTextLeft = 70, kTextTop = 30, kTextRight = 70, kTextBottom = 50;
    // A longer message is cut here.
    static constexpr size_t kMaxText = 2047;

    // The text's alignment bits.
    enum Alignment : int32_t { Left = 1, Centred = 2, Justified = 4, Right = 8 };

    KTMessageBox(KTMenuManager* manager, const std::u16string& text, int32_t picture);
    ~KTMessageBox() override;

    // The window from the background picture's size and the controls in it; false when the
    // picture's size cannot be read, and then the box closes as soon as it is opened.
    bool Layout();
    // Index 1 or 2; any other does nothing.
    void SetButtonText(int32_t index, const std::u16string& text);
    // Index 1 or 2 hides or shows that button; in any case the buttons shown are placed again
    // as a centred row.
    void ShowButton(int32_t index, bool visible);
    void SetTextAlignment(int32_t code);
    // 0 until a button is pressed, then 1 or 2.
    int32_t GetResult() const { return m_result; }

    void OnMessage(const QFUIMessage& message) override;
    void UpdateFrame() override;

    // A box with the default labels on the caller's manager, opened modally: true for button 1.
    static bool Run(KTMenuManager* manager, const std::u16string& text, int32_t picture);
    // The file layer's question on a manager of its own: true for "Retry".
    static bool AskRetry(const std::string& fileName);
    // A one-button "OK" box on a manager of its own.
    static void ShowNotice(const std::string& text);

    KTMenuButton& Message() { return m_message; }
    KTMenuTextButton& Button(int32_t index) { return index == 2 ? m_second : m_first; }

private:
    KTMenuTextButton* ButtonAt(int32_t index);
    void PlaceRow();

    QFFont* m_font = nullptr;
    KTMenuButton m_message;
    KTMenuTextButton m_second;
    KTMenuTextButton m_first;
    int32_t m_result = 0;
    bool m_laidOut = false;
    bool m_shown[2] = {true, true};
};
