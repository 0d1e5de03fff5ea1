#pragma once
// The new-profile popup: a name and one of three difficulties, drawn over the caller's page on
// the caller's menu manager. It only collects the answer; the caller makes the profile. The
// confirm button stays hidden until a difficulty is chosen.

#include <cstdint>
#include <string>

#include "game/ui/KTMenuFocusButton.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"
#include "game/ui/KTWidgetEditField.h"

class KTMenuPopup : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kTitleText = 34, kNamePrompt = 63, kDefaultName = 64, kDifficultyPrompt = 67;
    static constexpr int32_t kFirstDifficultyText = 38;
    static constexpr int32_t kFirstChoicePicture = 389;
    static constexpr int32_t kConfirmPicture = 282, kCancelPicture = 283;
    static constexpr int32_t kConfirmTip = 211, kCancelTip = 212;
    static constexpr size_t kMaxName = 13;
    static constexpr int32_t kChoices = 3;

    explicit KTMenuPopup(KTMenuManager* manager);
    ~KTMenuPopup() override;

    // False when the page window cannot be made.
    bool Build();
    // 1 confirmed, 0 cancelled (or not answered yet).
    uint8_t GetResult() const { return m_result; }
    // The name as typed, blanks and all; an empty field gives the default name.
    std::u16string& GetName(std::u16string& out);
    // The first checked choice; 0 with none.
    int32_t GetDifficulty() const;
    void OnMessage(const QFUIMessage& message) override;

    KTWidgetEditField& NameField() { return m_name; }
    KTMenuFocusButtonEx& Choice(int32_t i) { return m_choices[i]; }
    KTMenuTextButton& ConfirmButton() { return m_confirm; }
    KTMenuTextButton& CancelButton() { return m_cancel; }

private:
    KTMenuButton m_title;
    KTMenuButton m_namePrompt;
    KTMenuButton m_difficultyPrompt;
    KTWidgetEditField m_name;
    KTMenuFocusButtonEx m_choices[kChoices];
    KTMenuButton m_labels[kChoices];
    KTMenuTextButton m_confirm;
    KTMenuTextButton m_cancel;
    uint8_t m_result = 0;
};
