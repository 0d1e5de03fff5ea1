#pragma once
// The graphics options: the screen size (800 x 600 or 1024 x 768) and the three graphic
// switches of the current player profile. The page edits a working copy taken when it is made
// and writes it back only on OK after a press; it never changes the display itself (the options
// page does, when the stored size differs afterwards). The profile archive is not written here.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/app/KTGraphicConfig.h"
#include "game/ui/KTMenuFocusButton.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFUserInterface;

class KTMenuGraphics : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 271;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kChoicePicture = 277;
    static constexpr int32_t kTitleText = 32, kSizeLabelText = 46, kSwitchesLabelText = 49;
    static constexpr int32_t kOkText = 15, kCancelText = 16;
    static constexpr int32_t kSizes = 2, kSwitches = 3;
    static constexpr int32_t kSizeTexts[kSizes] = {47, 48};
    static constexpr int32_t kSwitchTexts[kSwitches] = {50, 51, 52};
    // The only sizes offered, as (width, height).
    static constexpr uint16_t kSizeWidths[kSizes] = {800, 1024};
    static constexpr uint16_t kSizeHeights[kSizes] = {600, 768};
    static constexpr const char* kEnabledFont = "MenuOptionsEnabled";
    static constexpr const char* kDisabledFont = "MenuOptionsDisabled";

    // The working copy is the current profile's configuration (the defaults without one).
    explicit KTMenuGraphics(KTMenuManager* manager);
    ~KTMenuGraphics() override;

    // On a manager of its own over the owner (the calling page's interface root); true when a
    // size or a switch was pressed, whether the page was left with OK or Cancel.
    static bool Run(QFUserInterface* owner);

    // False when the page window cannot be made.
    bool Build();
    void OnMessage(const QFUIMessage& message) override;
    // The working configuration onto the choices and the switches; an unknown width checks no
    // size and warns.
    void ShowConfig();
    // OK: the page closes; after a press the working copy goes into the current profile, the
    // input queue is emptied and the interface's pointer takes the input's cursor.
    void Apply();

    // The configuration byte a switch edits: switch 0 (text 50) the second, 1 (51) the third,
    // 2 (52) the first.
    static uint8_t& SwitchByte(KTGraphicConfig& config, int32_t index);

    bool IsChanged() const { return m_changed != 0; }
    const KTGraphicConfig& WorkingConfig() const { return m_working; }
    KTMenuTextButton& OkButton() { return m_ok; }
    KTMenuTextButton& CancelButton() { return m_cancel; }
    KTMenuFocusButtonEx& SizeChoice(int32_t i) { return m_sizes[i]; }
    KTMenuFocusButton& Switch(int32_t i) { return m_switches[i]; }

private:
    void ChooseSize(int32_t index);

    KTMenuButton m_title;
    KTMenuButton m_sizeLabel;
    KTMenuButton m_switchesLabel;
    KTMenuTextButton m_ok;
    KTMenuTextButton m_cancel;
    KTMenuFocusButtonEx m_sizes[kSizes];
    KTMenuFocusButton m_switches[kSwitches];
    KTGraphicConfig m_working;
    uint8_t m_changed = 0;
};
