#pragma once
// The player profiles page: up to ten profiles, one editable line each (the name, then the
// difficulty and the completion), with choose, new, rename and delete. Every change is saved to
// the profile archive at once; the page closes only when a profile is chosen. Deleting removes
// the profile's own numbered folder; a typed name is only ever a name.

#include <cstdint>
#include <string>

#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuTextButton.h"
#include "game/ui/KTWidgetEditField.h"

class KTPlayerProfile;
class KTPlayerProfileManager;
class QFUserInterface;

class KTMenuProfiles : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kLines = 10;
    static constexpr size_t kMaxName = 13;
    static constexpr int32_t kBackground = 273;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kQuestionPicture = 252;
    static constexpr int32_t kChooseText = 5, kNewText = 6, kRenameText = 7, kDeleteText = 8;
    static constexpr int32_t kDeleteQuestion = 166;
    static constexpr const char16_t* kDefaultName = u"Player";

    explicit KTMenuProfiles(KTMenuManager* manager);
    ~KTMenuProfiles() override;

    // On a manager of its own over the owner's interface.
    static void Run(QFUserInterface* owner);

    // False when the page window cannot be made.
    bool Build();
    void OnMessage(const QFUIMessage& message) override;

    void RefreshLines();
    void UpdateButtons();
    // The first line in the selected, pressed, editing or pointed-at state; -1 for none.
    int16_t GetSelectedLine();
    static std::u16string FormatProfileLine(const KTPlayerProfile& profile);
    void SelectLine(int32_t line);

    KTMenuTextButton& ChooseButton() { return m_choose; }
    KTMenuTextButton& NewButton() { return m_new; }
    KTMenuTextButton& RenameButton() { return m_rename; }
    KTMenuTextButton& DeleteButton() { return m_delete; }
    KTWidgetEditField& Line(int32_t i) { return m_lines[i]; }

private:
    void ShowProfile(int32_t line, const KTPlayerProfile& profile);
    void OnDelete();
    void OnNew();
    void OnNameEdited(int32_t line);
    int32_t LineOf(const void* source) const;
    void SaveProfiles();

    KTMenuTextButton m_choose;
    KTMenuTextButton m_new;
    KTMenuTextButton m_rename;
    KTMenuTextButton m_delete;
    KTWidgetEditField m_lines[kLines];
    KTPlayerProfileManager* m_profiles = nullptr;
};
