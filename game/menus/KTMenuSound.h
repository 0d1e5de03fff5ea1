#pragma once
// The sound options page: the two switches of the sound set-up as two pairs of choices and the
// five levels as sliders of ten steps, over a working copy of the current profile's sound
// configuration that reaches the profile only by OK after a change. The 3-D choice is offered
// only where the sound driver has hardware 3-D sound. Run tells whether anything was pressed, so
// that the caller can have the sound system apply the settings.

#include <cstdint>

#include "game/data/KTSoundConfig.h"
#include "game/ui/KTMenuFocusButton.h"
#include "game/ui/KTMenuFrameControl.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class KTPlayerProfile;
class QFUserInterface;

class KTMenuSound : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 271;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kChoicePicture = 277;
    static constexpr int32_t kStepPicture = 281;
    static constexpr int32_t kSliders = 5;
    static constexpr int32_t kSteps = 10;
    static constexpr int32_t kOkText = 15, kCancelText = 16, kTitleText = 33;
    // The first pair: plain sound, then 3-D with EAX or without; the second pair: the mixer's
    // quality, high then low.
    static constexpr int32_t kPlainText = 53, kEaxText = 54, kThreeDText = 55;
    static constexpr int32_t kHighQualityText = 56, kLowQualityText = 57;
    // The sliders' labels, top to bottom.
    static constexpr int32_t kFirstLabelText = 58;

    explicit KTMenuSound(KTMenuManager* manager);
    ~KTMenuSound() override;

    // On a manager of its own over the owner's interface: true when a choice or a slider was
    // pressed, even when the page was left by Cancel.
    static bool Run(QFUserInterface* owner);

    // False when the page window cannot be made.
    bool Build();
    // The choices and the sliders from the working configuration.
    void ShowConfig();
    void OnMessage(const QFUIMessage& message) override;

    // Level 0 to 4 of the configuration: music, dialogue, effects, speech and the fifth.
    static uint16_t& Level(KTSoundConfig& config, int32_t level);

    KTMenuTextButton& OkButton() { return m_ok; }
    KTMenuTextButton& CancelButton() { return m_cancel; }
    // Pair 0 or 1, choice 0 (A) or 1 (B).
    KTMenuFocusButtonEx& Choice(int32_t pair, int32_t choice) { return m_choices[pair][choice]; }
    KTMenuFrameControl& Slider(int32_t slider) { return m_sliders[slider]; }
    KTMenuButton& Label(int32_t slider) { return m_labels[slider]; }
    const KTSoundConfig& WorkingConfig() const { return m_working; }
    bool IsChanged() const { return m_changed != 0; }

private:
    uint8_t& Flag(int32_t pair) { return pair == 0 ? m_working.threeD : m_working.lowQuality; }

    KTMenuTextButton m_ok;
    KTMenuTextButton m_cancel;
    KTMenuFocusButtonEx m_choices[2][2];
    KTMenuFrameControl m_sliders[kSliders];
    KTMenuButton m_title;
    KTMenuButton m_labels[kSliders];
    KTPlayerProfile* m_profile = nullptr;
    KTSoundConfig m_working;
    uint8_t m_changed = 0;
};
