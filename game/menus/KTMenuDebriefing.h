#pragma once
// The debriefing after an accomplished mission, over the still running game: the mission's
// debriefing text and five figures of the campaign and the mission on the left, and for each
// character of the team (the interface's portraits, borrowed for the run and shown in a column
// at the right edge) its five skills as rows of pips, its experience counters and score. An
// animation then works through the team one character at a time: the carried objects go, the
// character is healed, a skill whose points reached 100 rises a level (with its jingle), the
// counters count up from their values before the mission to the booked ones, and a character
// whose score reaches 10 is promoted. The spoken debriefing plays meanwhile. Continue, quit
// and save finish the animation silently first; the page hands the game a result pair.
// Main thread only.

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "game/data/KTStateHuman.h"
#include "game/ui/KTMenuKeyboardPage.h"
#include "game/ui/KTMenuPair.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTMenuStaticText.h"
#include "game/ui/KTMenuTextButton.h"

class KTElementActorPC;
class KTWidgetPortrait;
class QFUserInterface;

class KTMenuDebriefing : public KTMenuKeyboardPage {
public:
    // The result codes, end codes of the running mission: the run starts with Accomplished;
    // continue gives GoOn, a campaign-ending promotion CampaignEnded (the game takes the mission
    // as lost), quit QuitToTitle, a load the savegame list's LoadSlot with its slot.
    enum Code : int32_t { GoOn = 0, CampaignEnded = 1, Accomplished = 2, QuitToTitle = 6 };

    static constexpr size_t kSlots = 5;
    static constexpr size_t kSkillRows = 5;
    static constexpr size_t kPips = 5;
    static constexpr size_t kCounters = 4;
    static constexpr float kBand = 113;
    static constexpr uint32_t kPeriodMs = 1000;
    static constexpr uint32_t kCountingPeriodMs = 333;
    // Frames a changed text stays marked.
    static constexpr uint32_t kMarkFrames = 2;
    // The score that promotes, which the score line never shows exceeded.
    static constexpr int32_t kPromotionScore = 10;
    static constexpr int32_t kHealthyLife = 100;

    static constexpr int32_t kContinueText = 9, kLoadText = 10, kSaveText = 11, kOptionsText = 12,
                             kQuitText = 14;
    static constexpr int32_t kButtonPicture = 255;
    static constexpr int32_t kEmblemPicture = 299, kSeparatorPicture = 336, kFramePicture = 337,
                             kRankPicture = 338, kPipPicture = 8222;
    // Figures: the reward, the save bonus, the total, the civilians harmed, the standing.
    static constexpr int32_t kFigureTexts[5] = {410, 411, 409, 357, 350};
    // The counter lines by side (side 0 has no fourth), and the score line.
    static constexpr int32_t kNoText = -1;
    static constexpr int32_t kCounterTexts[2][kCounters] = {{359, 358, 360, kNoText}, {362, 361, 363, 364}};
    static constexpr int32_t kScoreText = 366;
    static constexpr const char* kFont = "Version";
    static constexpr const char* kPromotionFont = "InfoScroll";
    // The mission's result text of kind 0.
    static constexpr int32_t kDebriefingKind = 0;
    static constexpr const char* kVoiceFolder = "Data\\Sounds\\";
    static constexpr const char* kVoiceEnding = "_debriefing.wav";

    // Pip states of picture 8222.
    enum Pip : int32_t { Owned = 0, Gained = 1, NotOwned = 2, Promoted = 3 };
    // Text alignments of the frame renderer.
    static constexpr int32_t kAlignLeft = 1, kAlignRight = 8;

    explicit KTMenuDebriefing(KTMenuManager* manager);
    // The controls and the portraits leave the page; the voice stops.
    ~KTMenuDebriefing() override;

    // On a manager over the game's interface root: built with the portraits, run modally, the
    // portraits given their column back; the result pair.
    static KTMenuPair Run(std::vector<KTWidgetPortrait*> portraits);

    // False when the window cannot be made. The portraits move into the page (at most five
    // count) and the mission's aggression is booked into the characters' records.
    bool Build(std::vector<KTWidgetPortrait*> portraits);
    void OnMessage(const QFUIMessage& message) override;
    void UpdateFrame() override;
    // One step of the animation; false once it is over.
    bool Step(bool withSound);

    void OnContinue();
    void OnLoad();
    void OnSave();
    void OnOptions();
    void OnQuit();

    // The slot's portrait in its active look; the list's size selects the end.
    void SelectPortrait(size_t slot);
    void UpdateCounterText(size_t slot, size_t counter);
    // Each portrait back where the interface had it when the page took it.
    void RestorePortraits();

    // "Data\Sounds\" + the id's characters (lowest byte first, up to the first zero) + ending.
    static std::string VoicePath(uint32_t missionId);

    const KTMenuPair& GetResult() const { return m_result; }
    const std::vector<KTWidgetPortrait*>& Portraits() const { return m_portraits; }
    size_t CurrentSlot() const { return m_current; }
    uint32_t Period() const { return m_period; }
    const KTStateHuman::Counters& ShownCounters(size_t slot) const { return m_shown[slot]; }

    KTMenuTextButton& ContinueButton() { return m_continue; }
    KTMenuTextButton& LoadButton() { return m_load; }
    KTMenuTextButton& SaveButton() { return m_save; }
    KTMenuTextButton& OptionsButton() { return m_options; }
    KTMenuTextButton& QuitButton() { return m_quit; }
    KTMenuValueWidget& Emblem() { return m_emblem; }
    KTMenuIconButtonBase& Frame() { return m_frame; }
    KTMenuIconButtonBase& Separator(size_t k) { return m_separators[k]; }
    // 0 the debriefing text, 1 to 5 the figures.
    KTMenuButton& Text(size_t k) { return m_texts[k]; }
    KTMenuValueWidget& PipAt(size_t slot, size_t row, size_t pip) { return m_pips[slot][row][pip]; }
    KTMenuButton& Label(size_t slot, size_t row) { return m_labels[slot][row]; }
    KTMenuButton& CounterLine(size_t slot, size_t counter) { return m_counterLines[slot][counter]; }
    KTMenuButton& ScoreLine(size_t slot) { return m_scoreLines[slot]; }
    KTMenuIconButton& RankMark(size_t slot) { return m_rankMarks[slot]; }
    // Whether the build made that slot's rows, counter line, score line or rank mark.
    bool HasRows(size_t slot) const { return m_hasRows[slot]; }
    bool HasCounterLine(size_t slot, size_t counter) const { return m_hasCounter[slot][counter]; }
    bool HasScoreLine(size_t slot) const { return m_hasScore[slot]; }
    bool HasRankMark(size_t slot) const { return m_hasRank[slot]; }
    bool IsPromoted(size_t slot) const { return m_promoted[slot]; }

private:
    // The character the slot's portrait is bound to in the running world, or null.
    KTElementActorPC* PcOf(size_t slot) const;
    // Every step without sound until the animation is over.
    void Finish();
    void MakeText(KTMenuButton& text, const std::u16string& caption, const QFGeoBoundingBox2D& box,
                  QFFont* font, int32_t alignment);
    void PlayVoice();

    KTMenuPair m_result;
    std::vector<KTWidgetPortrait*> m_portraits;
    std::vector<QFGeoBoundingBox2D> m_homes;
    size_t m_current = 0;
    uint32_t m_lastStep = 0;
    std::array<KTStateHuman::Counters, kSlots> m_shown{};
    uint32_t m_period = kPeriodMs;
    uint32_t m_markCountdown = 0;

    KTMenuTextButton m_continue, m_load, m_save, m_options, m_quit;
    KTMenuValueWidget m_emblem;
    KTMenuIconButtonBase m_frame;
    std::array<KTMenuIconButtonBase, 4> m_separators;
    std::array<KTMenuButton, 6> m_texts;
    std::array<std::array<std::array<KTMenuValueWidget, kPips>, kSkillRows>, kSlots> m_pips;
    std::array<std::array<KTMenuButton, kSkillRows>, kSlots> m_labels;
    std::array<std::array<KTMenuButton, kCounters>, kSlots> m_counterLines;
    std::array<KTMenuButton, kSlots> m_scoreLines;
    std::array<KTMenuIconButton, kSlots> m_rankMarks;
    std::array<bool, kSlots> m_hasRows{}, m_hasScore{}, m_hasRank{}, m_promoted{};
    std::array<std::array<bool, kCounters>, kSlots> m_hasCounter{};
    QFFont* m_font = nullptr;
};
