#pragma once
// A dialogue of the current level played over the running mission: a modal page that shows the
// dialogue's sentences one at a time, each with its text, its speaker's portrait and its voice
// on the sound system's dialogue stream, and closes after the last one. While a voice plays the
// speaker's mouth follows the stream's level. The texts, voices and speakers come from the
// current mission's localized resources. The game's own sounds are lowered while the page lives.
// Main thread only; the voice's end is polled on a menu timer.

#include <cstdint>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFGeoPoint2D.h"
#include "QFLibNG/QFMissionRecord.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class KTSound;

class KTMenuDialogue : public KTMenuKeyboardPage {
public:
    static constexpr int32_t kBackground = 339;
    static constexpr int32_t kNextPicture = 282, kClosePicture = 283;
    static constexpr int32_t kNextText = 217, kCloseText = 218;
    static constexpr const char* kFont = "PopupScroll";
    // Justified rows, beside the portrait's corner kept free.
    static constexpr int32_t kAlignment = 4;
    static constexpr uint32_t kReservedWidth = 130, kReservedHeight = 170;
    static constexpr uint32_t kTimerMs = 100;
    static constexpr uint32_t kButtonGap = 8;
    inline static const QFGeoBoundingBox2D kPageBox{0, 0, 496, 463};
    inline static const QFGeoBoundingBox2D kSentenceBox{50, 50, 450, 350};
    inline static const QFGeoBoundingBox2D kPortraitBox{330, 50, 450, 210};
    inline static const QFGeoPoint2D kButtonsAt{0, 384};

    // The speakers' portraits by speaker number; higher numbers take the last entry. Each
    // picture's states 0 to 4 are the mouth from shut to wide open.
    static constexpr int32_t kSpeakers = 16;
    static int32_t SpeakerPortrait(uint32_t speaker);
    static void SetSpeakerPortrait(uint32_t speaker, int32_t picture);
    // The pictures the game's table starts with: one per speaker, from this id on.
    static constexpr int32_t kFirstSpeakerPicture = 460;

    // The mouth for a dialogue level (left plus right): below each bound the state of its index,
    // 4 above the last.
    static constexpr float kMouthBounds[4] = {0.01f, 0.02f, 0.15f, 0.30f};
    static int32_t MouthState(float level);
    // So many ticks in a row with the mouth unchanged and it moves at random.
    static constexpr uint32_t kStillTicks = 3;

    static constexpr const char16_t* kInvalidText = u"Invalid dialogue ID...";
    static constexpr const char16_t* kNoSentenceText =
        u"Unable to retrieve the sentence text : invalide resource !";
    static constexpr const char16_t* kNoSentenceSound =
        u"Unable to retreive the sentence sound : invalide resource !";

    // The page on the caller's manager, run until it closes; a dialogue without sentences opens
    // nothing.
    static void Run(KTMenuManager* manager, int32_t id);
    // Over the game's interface (the script native).
    static void RunOverInterface(int32_t id);
    // Every dialogue of the current mission, in id order.
    static void PlayAll();
    static void PlayList(const std::vector<int32_t>& ids);
    // The current mission's dialogue record; null, with a warning, for none.
    static const QFMissionItem* GetDialogue(int32_t id);

    KTMenuDialogue(KTMenuManager* manager, int32_t id);
    ~KTMenuDialogue() override;

    // False only when the window cannot be made. Shows the first sentence.
    bool Build();
    void OnMessage(const QFUIMessage& message) override;
    // The next sentence shown and spoken; past the last one the page closes.
    void NextSentence();
    // The sentence's text, voice file name and speaker; false past the last sentence.
    bool PlaySentence(int32_t index, std::u16string& text, std::string& voice, uint32_t& speaker) const;
    // Every timer tick: the next sentence once the voice has ended, else the mouth.
    void OnTimer();
    void UpdateMouth();

    // True once the step past the last sentence was taken.
    bool HasEnded() const { return m_ended; }
    int32_t SentenceIndex() const { return m_index; }
    int32_t TimerId() const { return m_timer; }
    const QFMissionItem* Dialogue() const { return m_dialogue; }
    KTMenuTextButton& NextButton() { return m_next; }
    KTMenuTextButton& CloseButton() { return m_close; }
    KTMenuTextArea& SentenceText() { return m_sentence; }
    KTMenuTextPanel& Portrait() { return m_portrait; }

private:
    // The voice handed to the dialogue stream; false when none plays.
    bool PlayVoice(const std::string& name);

    KTMenuTextButton m_close;
    KTMenuTextButton m_next;
    KTMenuTextArea m_sentence;
    KTMenuTextPanel m_portrait;
    const QFMissionItem* m_dialogue = nullptr;
    int32_t m_index = -1;
    int32_t m_timer = -1;
    uint32_t m_repeat = 0;
    KTSound* m_sound = nullptr;
    bool m_voicePlaying = false;
    bool m_ended = false;
};
