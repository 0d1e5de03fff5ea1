// The sound options' slider steps: the slider's steps made by CreateSteps (boxes, ring, the
// slider's box), a step's pointer states and answers, its pictures, and the slider's selection.
#include "game/ui/KTMenuSoundStep.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuControlFixture.h"
#include "QFLibNG/QFUIPointer.h"
#include "RendererFixture.h"
#include "game/ui/KTMenuFrameControl.h"

using menusound::AnswerCode;
using renderertest::kButton;

namespace {

constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick,
                   kDouble = QFUIPointer::LeftDoubleClick;

class KTMenuSoundStepTest : public menusound::MenuControlTest {
protected:
    KTMenuSoundStep& Step(KTMenuFrameControl& slider, int32_t i)
    {
        return *static_cast<KTMenuSoundStep*>(slider.Segment(i));
    }
};

// Ten steps of the 60 x 40 picture from (110, 290): side by side, a ring, the slider over them.
TEST_F(KTMenuSoundStepTest, CreateStepsLaysARing)
{
    KTMenuFrameControl slider;
    ASSERT_TRUE(slider.CreateSteps(u"", QFGeoBoundingBox2D(110, 290), 0, kButton, 10));
    ASSERT_EQ(slider.Count(), 10);
    EXPECT_EQ(slider.Box(), QFGeoBoundingBox2D(110, 290, 710, 330));
    for (int32_t i = 0; i < 10; ++i) {
        KTMenuSoundStep& step = Step(slider, i);
        EXPECT_EQ(step.Box(), QFGeoBoundingBox2D(110 + 60 * i, 290, 170 + 60 * i, 330)) << i;
        EXPECT_EQ(step.Link(), &Step(slider, (i + 1) % 10)) << i;
        EXPECT_FALSE(step.IsSelected());
    }
    EXPECT_EQ(slider.GetSelectedStep(), -1);
    // The value under the pointer follows the steps.
    slider.HandlePointer(At(110 + 60 * 9 + 5, 300, 0));
    EXPECT_EQ(slider.Value(), 9);
}

TEST_F(KTMenuSoundStepTest, SelectingAStepUnselectsOnlyItsOwnRing)
{
    KTMenuFrameControl first, second;
    ASSERT_TRUE(first.CreateSteps(u"", QFGeoBoundingBox2D(0, 0), 0, kButton, 10));
    ASSERT_TRUE(second.CreateSteps(u"", QFGeoBoundingBox2D(0, 100), 0, kButton, 10));
    second.SelectStep(4);
    const struct {
        int32_t index, selected;
    } cases[] = {{9, 9}, {0, 0}, {3, 3}, {10, -1}, {-1, -1}, {5, 5}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.index);
        first.SelectStep(c.index);
        EXPECT_EQ(first.GetSelectedStep(), c.selected);
        int32_t lit = 0;
        for (int32_t i = 0; i < 10; ++i) lit += Step(first, i).IsSelected() ? 1 : 0;
        EXPECT_EQ(lit, c.selected < 0 ? 0 : 1);
        EXPECT_EQ(second.GetSelectedStep(), 4);
    }
    // A click on a step selects it and unselects the one before, in its slider only.
    KTMenuSoundStep& step = Step(first, 7);
    const float x = step.Box().min.x + 5, y = step.Box().min.y + 5;
    EXPECT_EQ(AnswerCode(step.HandlePointer(At(x, y, 0)), step), 0);
    EXPECT_EQ(AnswerCode(step.HandlePointer(At(x, y, kHeld)), step), -1);
    EXPECT_EQ(AnswerCode(step.HandlePointer(At(x, y, kClick)), step), 2);
    EXPECT_EQ(first.GetSelectedStep(), 7);
    EXPECT_FALSE(Step(first, 5).IsSelected());
    EXPECT_EQ(second.GetSelectedStep(), 4);
}

// Pointer scripts over one step at (0, 0)-(60, 40): its states and answers.
TEST_F(KTMenuSoundStepTest, PointerStates)
{
    struct Move {
        float x;
        uint16_t edges;
        int32_t code, state;
    };
    const struct {
        const char* name;
        std::vector<Move> moves;
        bool selected;
    } scripts[] = {
        {"over, then out", {{10, 0, 0, 1}, {20, 0, -1, 1}, {80, 0, -1, 0}}, false},
        {"over, held, clicked", {{10, 0, 0, 1}, {10, kHeld, -1, 3}, {10, kClick, 2, 1}}, true},
        {"entering held presses", {{10, kHeld, 0, 3}, {10, kClick, 2, 1}}, true},
        {"held, then out, then a click elsewhere",
         {{10, 0, 0, 1}, {10, kHeld, -1, 3}, {80, kHeld, -1, 0}, {80, kClick, -1, 0}},
         false},
        {"a click without a press", {{10, 0, 0, 1}, {10, kClick, -1, 1}}, false},
        {"a quick second click releases as a double click",
         {{10, 0, 0, 1}, {10, kHeld, -1, 3}, {10, kDouble, 2, 1}},
         true},
    };
    for (const auto& script : scripts) {
        SCOPED_TRACE(script.name);
        KTMenuFrameControl slider;
        ASSERT_TRUE(slider.CreateSteps(u"", QFGeoBoundingBox2D(0, 0), 0, kButton, 2));
        KTMenuSoundStep& step = Step(slider, 0);
        for (const Move& m : script.moves) {
            EXPECT_EQ(AnswerCode(step.HandlePointer(At(m.x, 20, m.edges)), step), m.code);
            EXPECT_EQ(step.State(), m.state);
        }
        EXPECT_EQ(step.IsSelected(), script.selected);
    }
    // A hidden step takes nothing.
    KTMenuSoundStep step;
    step.CreateWithResource(u"", QFGeoBoundingBox2D(0, 0), 0, kButton);
    step.SetVisible(false);
    EXPECT_EQ(step.HandlePointer(At(10, 20, 0)), nullptr);
    EXPECT_EQ(step.State(), 0);
}

// The pictures: idle 1, over or released 2, pressed 3, three more when selected; 0 hidden; an
// idle unselected step of an inactive control draws nothing.
TEST_F(KTMenuSoundStepTest, Pictures)
{
    const struct {
        int32_t state;
        bool selected, visible, active;
        int32_t picture;
    } cases[] = {
        {0, false, true, true, 1},  {1, false, true, true, 2},    {2, false, true, true, 2},
        {3, false, true, true, 3},  {0, true, true, true, 4},     {1, true, true, true, 5},
        {2, true, true, true, 5},   {3, true, true, true, 6},     {0, false, false, true, 0},
        {3, true, false, true, 0},  {0, false, true, false, 255}, {0, true, true, false, 4},
        {1, false, true, false, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << c.selected << c.visible << c.active);
        KTMenuSoundStep step;
        step.CreateWithResource(u"", QFGeoBoundingBox2D(0, 0), 0, kButton);
        step.SetState(c.state);
        step.Select(c.selected);
        step.SetVisible(c.visible);
        step.SetActive(c.active);
        EXPECT_EQ(step.GetState(), c.picture);
    }
}

}  // namespace
