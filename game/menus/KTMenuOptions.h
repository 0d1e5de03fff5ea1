#pragma once
// The options page, reached from the title menu, the campaign map, the in-game menu, the
// debriefing, the speakeasy and the sportsclub: a title, a short text of what this machine has
// (processor and memory), and four buttons: graphics, sound, keys and back. It owns no setting
// itself: it runs the sub-pages, switches the display at once when the screen size changed (and
// then builds itself again at the new size), and tells its caller whether something changed.

#include <cstdint>
#include <string>

#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class QFUserInterface;

class KTMenuOptions : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 273;
    static constexpr uint16_t kFill = 0;
    static constexpr int32_t kButtonPicture = 167;
    static constexpr int32_t kTitleText = 31;
    static constexpr int32_t kGraphicsText = 18, kSoundText = 19, kKeysText = 20, kBackText = 17;
    // The labels and units of the information text.
    static constexpr int32_t kProcessorLabel = 42, kMemoryLabel = 43, kMemoryUnit = 44, kClockUnit = 45;
    static constexpr const char16_t* kInformationFormat = u"%s : %S, %i %s\n%s : %i %s";

    explicit KTMenuOptions(KTMenuManager* manager);
    ~KTMenuOptions() override;

    // Runs the page modally over the owner (the calling page's interface root) until back is
    // pressed; the page is built again at once whenever a new screen size was applied. True
    // when the graphics or the sound page reported a change during the run (a new screen size
    // included): the caller then compares the profile's screen size with the one before.
    static bool Run(QFUserInterface* owner);

    // False when the page window cannot be made.
    bool Build();
    void OnMessage(const QFUIMessage& message) override;

    // The processor's vendor and clock and the physical memory, in the menu texts' words;
    // the clock is 0 on a processor without a cycle counter.
    static std::u16string GetSystemInfoText();

    bool IsChanged() const { return m_changed != 0; }
    // Set when a new screen size was applied: the next pass of Run builds the page again.
    static bool IsRebuildPending();

    KTMenuButton& Title() { return m_title; }
    KTMenuButton& Information() { return m_information; }
    KTMenuTextButton& GraphicsButton() { return m_graphics; }
    KTMenuTextButton& SoundButton() { return m_sound; }
    KTMenuTextButton& KeysButton() { return m_keys; }
    KTMenuTextButton& BackButton() { return m_back; }

private:
    void OnGraphics();
    void OnSound();
    void OnKeys();
    // The display, the cursor's area and a running mission's interface and view at the size.
    static void ApplyScreenSize(uint16_t width, uint16_t height);

    KTMenuButton m_title;
    KTMenuButton m_information;
    KTMenuTextButton m_graphics;
    KTMenuTextButton m_sound;
    KTMenuTextButton m_keys;
    KTMenuTextButton m_back;
    uint8_t m_changed = 0;
};
