// The card list's scroll bar: steps from the thumb dragged, from clicks beside the thumb and
// from the keys while it has the keyboard, Space reported, and its draw records.
#include "game/ui/KTMenuCardWidget.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFPointerEvent.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/QFUserInterface.h"
#include "RendererFixture.h"
#include "game/ui/KTDragDropManager.h"

using namespace renderertest;

namespace {

constexpr uint16_t kHeld = QFUIPointer::LeftHeld, kClick = QFUIPointer::LeftClick;

// A key state in whose last update the key went down.
struct KeyDown {
    QFKeyState keys{250};
    explicit KeyDown(uint32_t code)
    {
        uint8_t raw[QFKeyState::kKeys] = {};
        keys.Update(raw);
        raw[code] = 0x80;
        keys.Update(raw);
    }
};

// The bar at (100, 10), 68 long: caps of 7, a track of 54. A list of 4 with 1 visible gives a
// thumb of 24 (the pieces' 30 less what the middle pieces cannot fill) and 10 pixels a step.
class CardWidget : public ::testing::Test {
protected:
    void SetUp() override { bar.Setup({100, 10}, 68, kScrollbar); }
    void TearDown() override { KTDragDropManager::DeleteInstance(); }
    QFPointerEvent At(float x, float y, uint16_t edges, QFKeyState* keys = nullptr)
    {
        QFPointerEvent event;
        event.position = QFGeoPoint2D(x, y);
        event.edges = edges;
        event.keys = keys;
        event.owner = &ui;
        return event;
    }
    // The thumb's top on the screen.
    float ThumbTop() { return bar.GetRenderer().Box().min.y + bar.GetRenderer().ThumbBox().min.y; }

    RendererScreen screen;
    QFUserInterface ui;
    KTMenuCardWidget bar;
};

TEST_F(CardWidget, SetupMakesTheControlAtTheBarsBox)
{
    EXPECT_EQ(bar.Box(), QFGeoBoundingBox2D(100, 10, 108, 78));
    EXPECT_EQ(bar.Id(), -1);
    bar.SetRange(4, 0, 1);
    EXPECT_EQ(bar.PixelsPerStep(), 10.0f);
    bar.SetRange(3, 0, 5);
    EXPECT_EQ(bar.PixelsPerStep(), 0.0f);
}

// Dragged 25 pixels: two steps, five pixels kept, so six more make the third.
TEST_F(CardWidget, AThumbDraggedTwentyFivePixelsGivesTwoStepsAndKeepsFive)
{
    bar.SetRange(4, 0, 1);
    const float top = ThumbTop() + 2;
    EXPECT_EQ(bar.HandlePointer(At(104, top, kHeld)), nullptr);
    ASSERT_TRUE(bar.IsDragging());
    EXPECT_EQ(ui.GetCapture(), &bar);
    bar.HandlePointer(At(104, top + 25, kHeld));
    EXPECT_EQ(bar.TakeScroll(), 2);
    EXPECT_EQ(bar.TakeScroll(), 0);
    bar.HandlePointer(At(104, top + 30, kHeld));
    EXPECT_EQ(bar.TakeScroll(), 0);
    // Off the bar the drag goes on: the bar holds the pointer.
    bar.HandlePointer(At(300, top + 31, kHeld));
    EXPECT_EQ(bar.TakeScroll(), 1);
    bar.HandlePointer(At(104, top + 12, kClick));
    EXPECT_FALSE(bar.IsDragging());
    EXPECT_EQ(ui.GetCapture(), nullptr);
    EXPECT_EQ(bar.TakeScroll(), -1);
}

// While the whole list shows no step has a length: no division, no step.
TEST_F(CardWidget, WithZeroPixelsPerStepADragCountsNoSteps)
{
    bar.SetRange(2, 0, 6);
    const float top = ThumbTop() + 2;
    bar.HandlePointer(At(104, top, kHeld));
    ASSERT_TRUE(bar.IsDragging());
    for (float dy : {5.0f, 25.0f, 40.0f, -30.0f}) bar.HandlePointer(At(104, top + dy, kHeld));
    bar.HandlePointer(At(104, top + 40, 0));
    EXPECT_EQ(bar.TakeScroll(), 0);
    EXPECT_FALSE(bar.IsDragging());
}

TEST_F(CardWidget, ClicksAboveAndBelowTheThumbStepByOne)
{
    bar.SetRange(4, 1, 1);
    const float top = ThumbTop();
    ASSERT_GT(top, 20.0f);
    const struct {
        float y;
        uint16_t edges;
        int32_t steps;
    } cases[] = {{top - 3, kClick, -1},
                 {top + 30, kClick, 1},
                 {top + 30, QFUIPointer::LeftDoubleClick, 1},
                 {top + 5, kClick, 0},
                 {top - 3, 0, 0}};
    for (const auto& c : cases) {
        bar.HandlePointer(At(104, c.y, c.edges));
        EXPECT_EQ(bar.TakeScroll(), c.steps) << c.y;
    }
    // Outside the bar a click counts nothing.
    bar.HandlePointer(At(150, top - 3, kClick));
    EXPECT_EQ(bar.TakeScroll(), 0);
}

TEST_F(CardWidget, UpAndDownCountOnlyWhileItHasTheKeyboardAndSpaceGivesFifteen)
{
    KeyDown up(200), down(208), space(KTMenuCardWidget::kSpaceKey);
    bar.HandlePointer(At(0, 0, 0, &up.keys));
    bar.HandlePointer(At(0, 0, 0, &down.keys));
    EXPECT_EQ(bar.TakeKeyScroll(), 0);
    EXPECT_EQ(bar.SetFocused(uint8_t(1)), nullptr);
    EXPECT_TRUE(bar.HasKeyboard());
    EXPECT_EQ(bar.GetControl(), &bar);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(bar.HandlePointer(At(0, 0, 0, &down.keys)), nullptr);
    EXPECT_EQ(bar.HandlePointer(At(0, 0, 0, &up.keys)), nullptr);
    EXPECT_EQ(bar.TakeKeyScroll(), 2);
    EXPECT_EQ(bar.TakeKeyScroll(), 0);
    bar.SetFocused(uint8_t(0));
    bar.HandlePointer(At(0, 0, 0, &up.keys));
    EXPECT_EQ(bar.TakeKeyScroll(), 0);
    EXPECT_EQ(bar.TakeScroll(), 0);

    QFUIMessage* answer = bar.HandlePointer(At(0, 0, 0, &space.keys));
    ASSERT_NE(answer, nullptr);
    EXPECT_EQ(int32_t(answer->code), 15);
    EXPECT_EQ(answer->source, static_cast<void*>(&bar));
    EXPECT_EQ(answer->value, 0);
}

// The bar is drawn again after each new range, once per back buffer, and not otherwise.
TEST_F(CardWidget, ANewRangeRedrawsBothBackBuffersOnce)
{
    bar.SetDrawTarget(0);
    bar.SetRange(4, 0, 1);
    for (uint32_t frame : {0u, 1u}) {
        EXPECT_EQ(bar.CollectDraw(frame)->status, QFDrawStatus::ClearAndDraw) << frame;
        bar.Update();
        EXPECT_EQ(bar.CollectDraw(frame)->status, QFDrawStatus::UpToDate) << frame;
    }
    EXPECT_EQ(bar.CollectDraw(2)->status, QFDrawStatus::UpToDate);
    bar.SetRange(4, 2, 1);
    EXPECT_EQ(bar.CollectDraw(3)->status, QFDrawStatus::ClearAndDraw);
}

}  // namespace
