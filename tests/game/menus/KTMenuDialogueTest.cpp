// The dialogue page run as a player runs it: the sentences following their voices, Next and
// Close with the keys bound to them, the speaker's portrait and mouth, the page without sound,
// an invalid dialogue, the sentences that play no voice, and every dialogue of the level.
#include "game/menus/KTMenuDialogue.h"

#include <gtest/gtest.h>

#include "LevelPagesFixture.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/app/KTServices.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/world/KTEngine.h"

namespace {

// The field of a sequence's dialogue element that names its dialogue.
constexpr int32_t kDialogueElementField = 24;

using menutest::PageStep;

class KTMenuDialogueTest : public levelpages::LevelPagesTest {
protected:
    struct Seen {
        int32_t index;
        std::u16string text;
        int32_t portrait;
        bool lowered;
    };
    // Runs the dialogue over the steps (nothing more when they are spent), noting each pass's
    // sentence; every voice that has run out has had its end told before the pass goes on.
    bool Play(int32_t id, std::vector<PageStep> steps, uint32_t budget = 200)
    {
        seen.clear();
        platform::AudioStream waited = 0;
        uint32_t ends = 0;
        driver->onPass = [&, this](KTMenuManager& manager, uint32_t) {
            if (sound.dialogue.handle && sound.dialogue.handle != waited &&
                !library.IsPlaying(sound.dialogue.channel)) {
                waited = sound.dialogue.handle;
                EXPECT_TRUE(library.WaitForEndCallbacks(++ends, 5000));
            }
            if (KTMenuDialogue* page = Top<KTMenuDialogue>(manager))
                seen.push_back({page->SentenceIndex(), page->SentenceText().GetRenderer().Text(),
                                page->Portrait().GetRenderer().ResourceId(), sound.ducked});
        };
        KTMenuManager manager(0, 0, 1, 1, nullptr, nullptr);
        const bool closed = driver->RunLoop(
            "dialogue", [&] { KTMenuDialogue::Run(&manager, id); }, std::move(steps), budget);
        driver->onPass = nullptr;
        return closed;
    }
    // The sentences in the order they were shown, each once.
    std::vector<std::u16string> Shown() const
    {
        std::vector<std::u16string> texts;
        for (const Seen& s : seen)
            if (texts.empty() || texts.back() != s.text) texts.push_back(s.text);
        return texts;
    }
    std::vector<Seen> seen;
};

TEST_F(KTMenuDialogueTest, ThreeSentencesFollowTheirVoicesAndThePageClosesAfterTheThird)
{
    ASSERT_TRUE(Play(0, {}));
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"first line", u"second line", u"third line"}));
    EXPECT_EQ(VoicesOpened(), (std::vector<std::string>{"one.wav", "two.wav", "three.wav"}));
    // Each sentence stayed while its voice (0.3 s, 19 passes of 16 ms) played; the end is seen
    // on the next timer tick (100 ms).
    for (int32_t index = 0; index < 3; ++index) {
        const auto passes =
            std::count_if(seen.begin(), seen.end(), [&](const Seen& s) { return s.index == index; });
        EXPECT_GE(passes, 18) << index;
        EXPECT_LE(passes, 19 + 8) << index;
    }
    // Speakers 0, 1 and 20, the last one taking the table's last entry.
    const int32_t portraits[] = {levelpages::kPortraits, levelpages::kPortraits + 1,
                                 levelpages::kPortraits + 15};
    for (const Seen& s : seen) EXPECT_EQ(s.portrait, portraits[s.index]) << s.index;
    // The game's sounds are low while the page lives, and back when it has gone.
    EXPECT_TRUE(std::all_of(seen.begin(), seen.end(), [](const Seen& s) { return s.lowered; }));
    EXPECT_FALSE(sound.ducked);
    EXPECT_EQ(sound.dialogue.handle, 0u) << "the page stopped its voice";
}

TEST_F(KTMenuDialogueTest, NextStopsTheVoiceAndPlaysTheNextSentenceAtOnce)
{
    KTMenuDialogue* page = nullptr;
    driver->onPass = [&](KTMenuManager& manager, uint32_t) { page = Top<KTMenuDialogue>(manager); };
    KTMenuManager manager(0, 0, 1, 1, nullptr, nullptr);
    KTMenuDialogue dialogue(&manager, 0);
    ASSERT_TRUE(dialogue.Build());
    ASSERT_TRUE(
        driver->Run(dialogue, {PageStep::Wait(), PageStep::Wait(), PageStep::ClickOn(dialogue.NextButton()),
                               PageStep::Wait(), PageStep::Press(QFScanCode::Escape)}));
    EXPECT_EQ(dialogue.SentenceIndex(), 1);
    EXPECT_EQ(dialogue.SentenceText().GetRenderer().Text(), u"second line");
    EXPECT_EQ(VoicesOpened(), (std::vector<std::string>{"one.wav", "two.wav"}));
    EXPECT_EQ(library.CountCalls("StopStream"), 1u) << "the first voice, at Next";
}

TEST_F(KTMenuDialogueTest, LevelsGiveTheMouthsAndThreeStillTicksMoveItAtRandom)
{
    KTMenuManager manager(0, 0, 1, 1, nullptr, nullptr);
    KTMenuDialogue page(&manager, 0);
    ASSERT_TRUE(page.Build());
    const platform::AudioStream voice = sound.dialogue.handle;
    ASSERT_NE(voice, 0u);
    const struct {
        float level;
        int32_t mouth;
    } cases[] = {{0.005f, 0}, {0.015f, 1}, {0.1f, 2}, {0.2f, 3}, {0.5f, 4}, {0.0f, 0}};
    for (const auto& c : cases) {
        ASSERT_TRUE(library.SetStreamLevels(voice, c.level / 2, c.level / 2));
        page.UpdateMouth();
        EXPECT_EQ(page.Portrait().GetValue(), c.mouth) << c.level;
    }
    // Mouth 4 three ticks in a row after it opened: the third gives the generator's 0 or 1.
    for (uint32_t seed : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(seed);
        ASSERT_TRUE(library.SetStreamLevels(voice, 0.25f, 0.25f));
        page.UpdateMouth();
        ASSERT_EQ(page.Portrait().GetValue(), 4);
        QFSeedRandom(seed);
        const int32_t expected = QFRandom() % 2;
        QFSeedRandom(seed);
        page.UpdateMouth();
        page.UpdateMouth();
        EXPECT_EQ(page.Portrait().GetValue(), 4);
        page.UpdateMouth();
        EXPECT_EQ(page.Portrait().GetValue(), expected);
    }
}

TEST_F(KTMenuDialogueTest, WithoutSoundOnlyNextCloseAndTheirKeysMoveThePageOn)
{
    g_launchSettings.soundOn = false;
    struct Case {
        const char* what;
        std::function<std::vector<PageStep>(KTMenuDialogue&)> steps;
        int32_t lastIndex;
    };
    const std::vector<PageStep> wait(40, PageStep::Wait());
    auto then = [&](std::vector<PageStep> more) {
        std::vector<PageStep> steps = wait;
        steps.insert(steps.end(), more.begin(), more.end());
        return steps;
    };
    const Case cases[] = {
        {"Return, keypad Enter and Next to the end",
         [&](KTMenuDialogue& page) {
             return then({PageStep::Press(QFScanCode::Return), PageStep::Wait(),
                          PageStep::Press(QFScanCode::KeypadEnter), PageStep::Wait(),
                          PageStep::ClickOn(page.NextButton())});
         },
         3},
        {"Escape", [&](KTMenuDialogue&) { return then({PageStep::Press(QFScanCode::Escape)}); }, 0},
        {"Close", [&](KTMenuDialogue& page) { return then({PageStep::ClickOn(page.CloseButton())}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        KTMenuManager manager(0, 0, 1, 1, nullptr, nullptr);
        KTMenuDialogue page(&manager, 0);
        ASSERT_TRUE(page.Build());
        EXPECT_EQ(page.TimerId(), -1);
        int32_t indexAfterWaiting = -1;
        driver->onPass = [&](KTMenuManager&, uint32_t pass) {
            if (pass == 40) indexAfterWaiting = page.SentenceIndex();
        };
        ASSERT_TRUE(driver->Run(page, c.steps(page)));
        driver->onPass = nullptr;
        EXPECT_EQ(indexAfterWaiting, 0) << "nothing moves the page on by itself";
        EXPECT_EQ(page.SentenceIndex(), c.lastIndex);
        EXPECT_EQ(page.HasEnded(), c.lastIndex == 3);
    }
}

TEST_F(KTMenuDialogueTest, AnInvalidDialogueWarnsAndShowsItsTextUntilClosed)
{
    {
        testsupport::CollectWarnings warnings;
        std::vector<PageStep> steps(30, PageStep::Wait());
        steps.push_back(PageStep::Press(QFScanCode::Return));
        steps.insert(steps.end(), 10, PageStep::Wait());
        steps.push_back(PageStep::Press(QFScanCode::Escape));
        ASSERT_TRUE(Play(9, steps));
        EXPECT_EQ(warnings.Count("Warning : Trying to play an invalid dialogue. The current level has no "
                                 "dialogue withe ID 9."),
                  1u);
        ASSERT_GE(seen.size(), 41u) << "the page stayed open until Escape";
        EXPECT_EQ(Shown(), std::vector<std::u16string>{KTMenuDialogue::kInvalidText});
        EXPECT_TRUE(VoicesOpened().empty());
    }
    // No description of the current mission: the other warning, the same page.
    campaign->SelectMission(fixtures::FourCharId("ML\0\0"));
    testsupport::CollectWarnings warnings;
    ASSERT_TRUE(Play(0, {PageStep::Wait(), PageStep::Press(QFScanCode::Escape)}));
    EXPECT_EQ(warnings.Count("Warning : Unable to get a dialogue."), 1u);
    EXPECT_EQ(Shown(), std::vector<std::u16string>{KTMenuDialogue::kInvalidText});
}

TEST_F(KTMenuDialogueTest, ADialogueWithoutSentencesOpensNothing)
{
    KTMenuManager manager(0, 0, 1, 1, nullptr, nullptr);
    ASSERT_TRUE(driver->RunLoop(
        "empty dialogue", [&] { KTMenuDialogue::Run(&manager, 1); }, {}, 10));
    EXPECT_EQ(driver->Passes(), 0u);
    EXPECT_FALSE(sound.ducked);
}

// A sentence without a voice, with a missing voice file, with a name that leaves the text folder
// or an absolute one plays nothing (the missing ones warned by name) and counts as spoken; a
// sentence its resources lack shows both messages.
TEST_F(KTMenuDialogueTest, SentencesWithoutAVoiceToPlayPlayNothing)
{
    testsupport::CollectWarnings warnings;
    testsupport::WriteFile(root / "Data/up.wav",
                           fixtures::WavBytes(fixtures::WavFormat{}, std::vector<int16_t>(100)));
    ASSERT_TRUE(Play(2, {}));
    EXPECT_EQ(Shown(), (std::vector<std::u16string>{u"no voice", u"gone", u"up", u"rooted",
                                                    std::u16string(KTMenuDialogue::kNoSentenceText) +
                                                        KTMenuDialogue::kNoSentenceSound}));
    EXPECT_TRUE(VoicesOpened().empty());
    for (const char* name : {"gone.wav", "..\\up.wav", "\\rooted.wav"})
        EXPECT_TRUE(warnings.Saw(std::string("\"") + name + "\"")) << name;
    EXPECT_FALSE(warnings.Saw("\"\"")) << "an empty name is no voice, not a missing one";
}

TEST_F(KTMenuDialogueTest, PlayAllRunsEveryDialogueInIdOrder)
{
    WriteMission({levelpages::LevelPagesTest::Dialogues()[0],
                  QFMissionItem{levelpages::kSentences + 10, levelpages::kVoices + 10, {1}}},
                 0);
    std::vector<std::u16string> firsts;
    const KTMenuDialogue* last = nullptr;
    driver->onPass = [&](KTMenuManager& manager, uint32_t) {
        const KTMenuDialogue* page = Top<KTMenuDialogue>(manager);
        if (page && page != last)
            firsts.push_back(const_cast<KTMenuDialogue*>(page)->SentenceText().GetRenderer().Text());
        last = page;
    };
    std::vector<PageStep> steps;
    for (int i = 0; i < 3; ++i)
        steps.insert(steps.end(), {PageStep::Wait(), PageStep::Press(QFScanCode::Escape)});
    ASSERT_TRUE(driver->RunLoop(
        "every dialogue", [] { KTMenuDialogue::PlayAll(); }, steps));
    EXPECT_EQ(firsts, (std::vector<std::u16string>{u"first line", u"no voice"}));

    // A level without dialogues runs no page.
    WriteMission({}, 0);
    ASSERT_TRUE(driver->RunLoop(
        "no dialogue", [] { KTMenuDialogue::PlayAll(); }, {}, 10));
    EXPECT_EQ(driver->Passes(), 0u);
}

// A sequence's dialogue element (its field 24), run by the world through the running mission's
// pages, and a script's dialogue through those pages open the same page; the element is done
// after it.
TEST_F(KTMenuDialogueTest, TheEnginesElementAndTheMissionPagesRunTheDialogue)
{
    KTMissionPageServices pages;
    KTServiceSet set = KTServices::Current();
    set.pages = &pages;
    KTServiceScope installed(set);
    KTEngine world(nullptr, 800, 600);
    KTSequenceElementGeneric element;
    element.type = int32_t(WorldCommand::PlayDialog);
    element.AddField(kDialogueElementField, int32_t(0));
    element.state = KTCommandState::Running;
    ASSERT_TRUE(driver->RunLoop("element", [&] { world.RunSequence(element); },
                                {PageStep::Wait(), PageStep::Press(QFScanCode::Escape)}));
    EXPECT_EQ(element.state, KTCommandState::Done);
    ASSERT_TRUE(driver->RunLoop("script", [&] { pages.RunDialogue(0); },
                                {PageStep::Wait(), PageStep::Press(QFScanCode::Escape)}));
    EXPECT_EQ(VoicesOpened(), (std::vector<std::string>{"one.wav", "one.wav"}));
}

}  // namespace
