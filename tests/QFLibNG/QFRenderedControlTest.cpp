#include "QFLibNG/QFRenderedControl.h"

#include <gtest/gtest.h>

#include "ControlFixture.h"
#include "QFLibNG/QFUIRendererListbox.h"

using controltest::BitmapControl;
using controltest::ControlScreen;
using controltest::kPictures;
using controltest::kStateColours;
using controltest::TestControl;

namespace {

template <class Control>
void Place(Control& control, float x, float y, int32_t resource)
{
    control.CreateWithResource(u"Control", {x, y, x, y}, 1, resource);
    control.SetDrawTarget(0);
}

QFDrawStatus Status(QFControl& control, uint32_t frame) { return control.CollectDraw(frame)->status; }

}  // namespace

// After Invalidate the next CollectDraw reports a change even when nothing changed: a picture
// to draw, a box to clear for a state that draws nothing, both without a resource.
TEST(QFRenderedControl, InvalidateReportsTheNextDraw)
{
    ControlScreen s;
    const struct Case {
        int32_t resource;
        int32_t look;
        QFDrawStatus status;
    } cases[] = {
        {kPictures, 0, QFDrawStatus::Draw},
        {kPictures, QFUIRenderer::NoState, QFDrawStatus::Clear},
        {0, 0, QFDrawStatus::ClearAndDraw},
    };
    for (const Case& c : cases) {
        BitmapControl control;
        Place(control, 10, 10, c.resource);
        control.look = c.look;
        control.Update();
        control.CollectDraw(0);
        control.Invalidate();
        QFDrawRecord* record = control.CollectDraw(0);
        EXPECT_EQ(record->status, c.status) << "resource " << c.resource << " look " << c.look;
        EXPECT_EQ(record->control, &control);
        EXPECT_EQ(record->next, nullptr);
        EXPECT_EQ(record->box, control.GetRenderer().Box());
    }
    BitmapControl drawn;
    Place(drawn, 10, 10, kPictures);
    drawn.Update();
    EXPECT_EQ(Status(drawn, 0), QFDrawStatus::UpToDate);
    drawn.look = 1;
    EXPECT_EQ(Status(drawn, 0), QFDrawStatus::Draw);
}

// A button is cleared to the background before each change is drawn.
TEST(QFRenderedControl, ButtonChangesClearTheBoxFirst)
{
    ControlScreen s;
    TestControl<QFUIRendererButton> button;
    Place(button, 10, 10, kPictures);
    EXPECT_EQ(Status(button, 0), QFDrawStatus::ClearAndDraw);
    button.Update();
    EXPECT_EQ(Status(button, 0), QFDrawStatus::UpToDate);
    button.look = 2;
    EXPECT_EQ(Status(button, 0), QFDrawStatus::ClearAndDraw);
    button.Invalidate();
    button.look = 0;
    EXPECT_EQ(Status(button, 0), QFDrawStatus::ClearAndDraw);
    button.look = QFUIRenderer::NoState;
    EXPECT_EQ(Status(button, 0), QFDrawStatus::Clear);
}

// The caption and list-box renderers compare through tokens of their own.
TEST(QFRenderedControl, CaptionAndListTokens)
{
    ControlScreen s;
    TestControl<QFUIRendererFrame> caption;
    Place(caption, 10, 10, 0);
    caption.look = 1;
    EXPECT_EQ(Status(caption, 0), QFDrawStatus::UpToDate);  // no font: draws nothing, nothing drawn
    QFBitmapFont& font = s.AddFont("caption");
    caption.GetRenderer().SetFonts(nullptr, &font, nullptr, nullptr);
    EXPECT_EQ(Status(caption, 0), QFDrawStatus::Draw);
    caption.GetRenderer().SetDrawn(0, 2);  // the token of state 1 with its font
    EXPECT_EQ(Status(caption, 0), QFDrawStatus::UpToDate);
    caption.GetRenderer().SetRedrawAlways(true);
    EXPECT_EQ(Status(caption, 0), QFDrawStatus::ClearAndDraw);

    TestControl<QFUIRendererListbox> list;
    Place(list, 10, 10, kPictures);
    EXPECT_EQ(Status(list, 0), QFDrawStatus::ClearAndDraw);
    list.GetRenderer().SetDrawn(0, -1);
    EXPECT_EQ(Status(list, 0), QFDrawStatus::ClearAndDraw);
}

// Each back buffer keeps its own account: a state drawn into buffer 0 is still to be drawn
// into buffer 1, and after both the flips show it in either buffer.
TEST(QFRenderedControl, BothBackBuffersAreDrawn)
{
    ControlScreen s;
    BitmapControl control;
    Place(control, 10, 20, kPictures);
    const uint16_t back = texttest::kBack;
    const uint16_t red = kStateColours[0];
    s.screen.Fill(0, back);
    ASSERT_TRUE(s.screen->Flip());
    s.screen.Fill(0, back);

    EXPECT_EQ(Status(control, 0), QFDrawStatus::Draw);
    control.Update();
    auto px = s.screen.Pixels(0);
    EXPECT_EQ(s.screen.At(px, 12, 21), red);
    EXPECT_EQ(Status(control, 0), QFDrawStatus::UpToDate);
    ASSERT_TRUE(s.screen->Flip());

    EXPECT_EQ(Status(control, 1), QFDrawStatus::Draw);
    px = s.screen.Pixels(0);
    EXPECT_EQ(s.screen.At(px, 12, 21), back);  // the other buffer has not seen it yet
    control.Update();
    EXPECT_EQ(Status(control, 1), QFDrawStatus::UpToDate);
    ASSERT_TRUE(s.screen->Flip());

    for (uint32_t frame : {2u, 3u}) EXPECT_EQ(Status(control, frame), QFDrawStatus::UpToDate);
    for (bool primary : {false, true}) {
        px = s.screen.Pixels(0, primary);
        for (int y = 0; y < 4; ++y)
            for (int x = 0; x < 6; ++x) EXPECT_EQ(s.screen.At(px, 10 + x, 20 + y), red);
        EXPECT_EQ(s.screen.At(px, 16, 20), back);
    }
}
