#pragma once
// The new-game page: a player with no savegame chooses the side the campaign starts on; the
// campaign is set up anew on it, its first open mission selected, and the intro plays after.
// It has no back button and binds no key of its own.

#include <cstdint>

#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFUserInterface;

class KTMenuNewGame : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 272;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 255;
    static constexpr int32_t kSidePictures[2] = {346, 347};
    static constexpr int32_t kSideTexts[2] = {222, 223};
    static constexpr int32_t kTitleText = 224;

    explicit KTMenuNewGame(KTMenuManager* manager);
    ~KTMenuNewGame() override;

    // The side choice on a manager of its own over the owner, then the intro.
    static void Run(QFUserInterface* owner);

    bool Build();
    void OnMessage(const QFUIMessage& message) override;
    // Each side's picture lights while its button is under the pointer or has the focus.
    void UpdateFrame() override;
    // The campaign reset to the side (the missions' states kept), its first open mission
    // selected, a new campaign set up; the page closes.
    void ChooseSide(int32_t side);

    KTMenuTextButton& SideButton(int32_t side) { return m_buttons[side & 1]; }
    KTMenuValueWidget& SidePicture(int32_t side) { return m_pictures[side & 1]; }

private:
    KTMenuButton m_title;
    KTMenuTextButton m_buttons[2];
    KTMenuValueWidget m_pictures[2];
};
