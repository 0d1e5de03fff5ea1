#pragma once
// The key configuration page: the sixteen actions' keys in a list that edits a working copy of
// the current profile's active set, the two ready sets read from their files and the player's
// own set. OK makes the working set the active one (and the own one when it was edited), saves
// the profile archive and hands the keys to a running mission's input translator; Back leaves
// the profile as it was. Choosing a ready set after edits keeps the edits as the own set.

#include <cstdint>

#include "game/app/KTKeyConfig.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuTextButton.h"
#include "game/ui/KTWidgetKeyConfig.h"

class KTPlayerProfile;
class QFUserInterface;

class KTMenuKeyConfig : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 275;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kListPicture = 278;
    static constexpr int32_t kOkText = 15, kBackText = 16;
    static constexpr int32_t kFirstSetText = 21, kSecondSetText = 22, kOwnSetText = 23;

    explicit KTMenuKeyConfig(KTMenuManager* manager);
    ~KTMenuKeyConfig() override;

    // On a manager of its own over the owner's interface; the profile carries the result.
    static void Run(QFUserInterface* owner);

    // False when the page window cannot be made.
    bool Build();
    void OnMessage(const QFUIMessage& message) override;

    KTMenuTextButton& OkButton() { return m_ok; }
    KTMenuTextButton& FirstSetButton() { return m_firstSet; }
    KTMenuTextButton& SecondSetButton() { return m_secondSet; }
    KTMenuTextButton& OwnSetButton() { return m_ownSet; }
    KTMenuTextButton& BackButton() { return m_back; }
    KTWidgetKeyConfig& KeyList() { return m_list; }
    const KTKeyConfig& WorkingConfig() const { return m_working; }

private:
    void OnOk();
    // Ready set 0 or 1 into the working set, the edits first kept as the own set.
    void TakeReadySet(uint16_t preset);
    void KeepEditsAsOwnSet();

    KTMenuTextButton m_ok;
    KTMenuTextButton m_firstSet;
    KTMenuTextButton m_secondSet;
    KTMenuTextButton m_ownSet;
    KTMenuTextButton m_back;
    KTWidgetKeyConfig m_list;
    KTPlayerProfile* m_profile = nullptr;
    KTKeyConfig m_working;
};
