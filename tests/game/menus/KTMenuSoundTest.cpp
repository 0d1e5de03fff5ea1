// The sound options page over a profile archive of our own and the sound system on the fake
// library: the 3-D choice by the driver's caps, the sliders shown from the levels, presses through
// the page driver then OK or Cancel, and sliders that keep to themselves.
#include "game/menus/KTMenuSound.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <vector>

#include "OptionPagesFixture.h"
#include "QFLibNG/QFInput.h"
#include "support/InstalledSound.h"
#include "support/SurfacePixels.h"

namespace {

using menutest::PageStep;
using optionpages::Spot;
using optionpages::T;

// Step i of the slider at y on the centred 800 x 600 page.
Spot StepSpot(float y, int32_t i)
{
    const float x = 110 + float(optionpages::kStepWidth) * float(i);
    return Spot(QFGeoBoundingBox2D(x + 5, y + 4, x + 15, y + 12));
}

class KTMenuSoundTest : public optionpages::OptionPagesTest {
protected:
    void Build()
    {
        page.reset();
        manager.reset();
        manager = std::make_unique<KTMenuManager>(0, KTMenuSound::kBackground, KTMenuSound::kFill, nullptr,
                                                  nullptr);
        page = std::make_unique<KTMenuSound>(manager.get());
        ASSERT_TRUE(page->Build());
    }
    void TearDown() override
    {
        page.reset();
        manager.reset();
        sound.reset();
        optionpages::OptionPagesTest::TearDown();
    }
    // Runs the page as the options page does, through KTMenuSound::Run.
    bool RunPage(const std::vector<PageStep>& steps)
    {
        bool answer = false;
        EXPECT_TRUE(driver->RunLoop(
            "sound", [&] { answer = KTMenuSound::Run(nullptr); }, steps));
        return answer;
    }
    // The pointer to the step, then its press and release.
    static void Press(std::vector<PageStep>& steps, const Spot& spot)
    {
        steps.push_back(PageStep::PointAt(spot));
        steps.push_back(PageStep::Wait());
        steps.push_back(PageStep::ClickButton(0));
        steps.push_back(PageStep::Wait());
    }

    std::optional<testsupport::InstalledSound> sound;
    std::unique_ptr<KTMenuManager> manager;
    std::unique_ptr<KTMenuSound> page;
};

TEST_F(KTMenuSoundTest, TheDriversCapsOfferTheThreeDChoice)
{
    const struct {
        bool installed, hardware3D, eax;
        bool shown;
        int32_t text;
    } cases[] = {
        {false, false, false, false, 55}, {true, false, false, false, 55}, {true, false, true, false, 54},
        {true, true, false, true, 55},    {true, true, true, true, 54},
    };
    // A profile that holds 3-D shows its choice checked, hidden or not.
    profile->sound.threeD = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.installed << c.hardware3D << c.eax);
        sound.reset();
        if (c.installed) {
            sound.emplace();
            sound->hardware3D = c.hardware3D;
            sound->eax = c.eax;
        }
        Build();
        EXPECT_EQ(page->IsChildHidden(&page->Choice(0, 1)), !c.shown);
        EXPECT_EQ(page->Choice(0, 1).Name(), T(c.text));
        EXPECT_EQ(page->Choice(0, 0).Name(), T(53));
        EXPECT_TRUE(page->Choice(0, 1).IsOn());
        EXPECT_FALSE(page->Choice(0, 0).IsOn());
        for (int32_t choice = 0; choice < 2; ++choice)
            EXPECT_FALSE(page->IsChildHidden(&page->Choice(1, choice)));
    }
}

// Each slider shows its level: effects, dialogue, music, speech and the fifth, top to bottom; a
// value past the last step selects none.
TEST_F(KTMenuSoundTest, TheSlidersShowTheirLevels)
{
    profile->sound = KTSoundConfig{9, 0, 5, 10, 0xFFFF, 0, 1};
    Build();
    const struct {
        float y;
        int32_t selected;
    } sliders[] = {{290, 5}, {330, 0}, {370, 9}, {410, -1}, {450, -1}};
    for (int32_t i = 0; i < KTMenuSound::kSliders; ++i) {
        SCOPED_TRACE(i);
        KTMenuFrameControl& slider = page->Slider(i);
        EXPECT_EQ(slider.Count(), 10);
        EXPECT_EQ(slider.GetSelectedStep(), sliders[i].selected);
        EXPECT_EQ(slider.Box().min, QFGeoPoint2D(110, sliders[i].y));
        EXPECT_EQ(page->Label(i).Name(), T(58 + i));
        EXPECT_EQ(page->Label(i).Box().min, QFGeoPoint2D(110, sliders[i].y - 20));
    }
    EXPECT_FALSE(page->Choice(1, 0).IsOn());
    EXPECT_TRUE(page->Choice(1, 1).IsOn());
}

// The labels' boxes reach over the sliders below them: the steps still show once the page is
// drawn, each in its picture (the selected one in its selected idle picture).
TEST_F(KTMenuSoundTest, TheStepsShowOverTheLabels)
{
    profile->sound = KTSoundConfig{9, 0, 5, 10, 4, 0, 0};
    Build();
    std::vector<uint16_t> screen;
    driver->onPass = [&](KTMenuManager&, uint32_t pass) {
        if (pass == 6)
            screen = testsupport::ReadSurfacePixels(*QFDrawManager::GetInstance(), 0, {0, 0, 800, 600});
    };
    std::vector<PageStep> steps(8, PageStep::Wait());
    steps.push_back(PageStep::Press(QFScanCode::Escape));
    ASSERT_TRUE(driver->Run(*page, steps));
    driver->onPass = nullptr;
    ASSERT_EQ(screen.size(), 800u * 600u);
    // The fixture's step pictures are solid 0x1000 * (picture + 1).
    const auto at = [&](float y, int32_t step) {
        const QFGeoPoint2D centre = StepSpot(y, step).Box().Center();
        return screen[size_t(centre.y) * 800 + size_t(centre.x)];
    };
    EXPECT_EQ(at(290, 5), 0x5000);
    EXPECT_EQ(at(290, 0), 0x2000);
    EXPECT_EQ(at(450, 4), 0x5000);
    EXPECT_EQ(at(450, 9), 0x2000);
    EXPECT_EQ(at(410, 9), 0x2000);
}

// A press changes the working set only; Cancel answers true and keeps the profile, OK copies.
TEST_F(KTMenuSoundTest, PressesThenCancelOrOk)
{
    const KTSoundConfig before = profile->sound;
    const Spot musicStep3 = StepSpot(370, 3), effectsStep7 = StepSpot(290, 7);
    {
        SCOPED_TRACE("a step, then Escape");
        std::vector<PageStep> steps{PageStep::Wait(), PageStep::Wait()};
        Press(steps, musicStep3);
        steps.push_back(PageStep::Press(QFScanCode::Escape));
        steps.push_back(PageStep::Wait());
        EXPECT_TRUE(RunPage(steps));
        EXPECT_EQ(profile->sound.musicLevel, before.musicLevel);
        EXPECT_EQ(profile->sound.effectsLevel, before.effectsLevel);
    }
    {
        SCOPED_TRACE("nothing, then Return");
        EXPECT_FALSE(RunPage({PageStep::Wait(), PageStep::Press(QFScanCode::Return), PageStep::Wait()}));
    }
    {
        SCOPED_TRACE("two sliders and the low quality, then Return");
        std::vector<PageStep> steps{PageStep::Wait(), PageStep::Wait()};
        Press(steps, musicStep3);
        Press(steps, effectsStep7);
        steps.push_back(PageStep::Press(QFScanCode::Return));
        steps.push_back(PageStep::Wait());
        EXPECT_TRUE(RunPage(steps));
        EXPECT_EQ(profile->sound.musicLevel, 3);
        EXPECT_EQ(profile->sound.effectsLevel, 7);
        EXPECT_EQ(profile->sound.dialogueLevel, before.dialogueLevel);
        EXPECT_EQ(profile->sound.speechLevel, before.speechLevel);
        EXPECT_EQ(profile->sound.fifthLevel, before.fifthLevel);
    }
}

TEST_F(KTMenuSoundTest, ChoicesSetTheirFlags)
{
    sound.emplace();
    sound->hardware3D = true;
    Build();
    const auto press = [&](QFControl& control) {
        page->OnMessage(QFUIMessage{QFUIMessageCode::Activated, &control, 0, nullptr});
    };
    press(page->Choice(0, 1));
    press(page->Choice(1, 1));
    EXPECT_EQ(page->WorkingConfig().threeD, 1);
    EXPECT_EQ(page->WorkingConfig().lowQuality, 1);
    press(page->Choice(1, 0));
    EXPECT_EQ(page->WorkingConfig().lowQuality, 0);
    EXPECT_TRUE(page->IsChanged());
    EXPECT_EQ(profile->sound.threeD, 0);
    press(page->OkButton());
    EXPECT_EQ(profile->sound.threeD, 1);
    EXPECT_EQ(profile->sound.lowQuality, 0);
}

// A slider's answer sets its own level from its selected step, or leaves it without one; the
// other sliders keep their steps.
TEST_F(KTMenuSoundTest, SlidersKeepToThemselves)
{
    profile->sound = KTSoundConfig{4, 6, 2, 12, 5, 0, 0};
    Build();
    const auto answer = [&](int32_t slider) {
        page->OnMessage(QFUIMessage{QFUIMessageCode::Activated, &page->Slider(slider), 0, nullptr});
    };
    answer(3);
    EXPECT_EQ(page->WorkingConfig().speechLevel, 12);
    EXPECT_TRUE(page->IsChanged());
    page->Slider(1).SelectStep(8);
    answer(1);
    EXPECT_EQ(page->WorkingConfig().dialogueLevel, 8);
    const int32_t expected[] = {2, 8, 4, -1, 5};
    for (int32_t i = 0; i < KTMenuSound::kSliders; ++i)
        EXPECT_EQ(page->Slider(i).GetSelectedStep(), expected[i]) << i;
    EXPECT_EQ(page->WorkingConfig().musicLevel, 4);
    EXPECT_EQ(page->WorkingConfig().effectsLevel, 2);
    // Through the pointer: a step of the fifth slider.
    const Spot fifthStep1 = StepSpot(450, 1);
    std::vector<PageStep> steps{PageStep::Wait(), PageStep::Wait()};
    Press(steps, fifthStep1);
    steps.push_back(PageStep::ClickOn(page->CancelButton()));
    steps.push_back(PageStep::Wait());
    ASSERT_TRUE(driver->Run(*page, steps));
    const int32_t after[] = {2, 8, 4, -1, 1};
    for (int32_t i = 0; i < KTMenuSound::kSliders; ++i)
        EXPECT_EQ(page->Slider(i).GetSelectedStep(), after[i]) << i;
    EXPECT_EQ(page->WorkingConfig().fifthLevel, 1);
    EXPECT_EQ(profile->sound.fifthLevel, 5);
}

// The sound and the key configuration pages, opened over another page, stand on their own
// pictures (the fixture's are solid 0x0002 and 0x0001), not on a copy of the screen.
TEST_F(KTMenuSoundTest, TheSoundAndKeysPagesOpenOverTheirOwnPictures)
{
    struct Case {
        int32_t picture;
        uint16_t fill;
        bool sound;
        uint16_t colour;
    };
    for (const Case& c : {Case{KTMenuSound::kBackground, KTMenuSound::kFill, true, 0x0002},
                          Case{KTMenuKeyConfig::kBackground, KTMenuKeyConfig::kFill, false, 0x0001}}) {
        SCOPED_TRACE(c.picture);
        const QFGeoBoundingBox2D screen(0, 0, 800, 600);
        draw->Fill(0, &screen, 0x5555, 0);
        KTMenuManager own(0, c.picture, c.fill, nullptr, nullptr);
        std::unique_ptr<KTMenuKeyboardPage> opened;
        if (c.sound)
            opened = std::make_unique<KTMenuSound>(&own);
        else
            opened = std::make_unique<KTMenuKeyConfig>(&own);
        EXPECT_EQ(testsupport::ReadSurfacePixels(*draw, own.GetUIRoot()->GetBackgroundSurface(),
                                                 QFGeoBoundingBox2D(5, 5, 6, 6)),
                  std::vector<uint16_t>{c.colour});
    }
}

}  // namespace
