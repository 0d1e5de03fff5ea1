/*
 * Drives the clickable menu pictures with hand-made pointer events and checks their answers, their
 * states and the pixels they leave on a test screen. Two templates run the same script over
 * several control classes, so these must behave alike. The answers depend on the one before,
 * because a control keeps its last message: the order of the calls in a script is part of the
 * test. The value pictures are checked through CollectDraw, which reports per back buffer whether
 * drawing is due, followed by Update, which draws. The last test is a plain table for the toggle
 * look function.
 */
#include <gtest/gtest.h>

#include "QFLibNG/QFKeyState.h"
#include "QFLibNG/QFUIPointer.h"
#include "RendererFixture.h"
#include "game/ui/KTMenuRenderedControls.h"
#include "game/ui/KTMenuStateWidget.h"
#include "game/ui/KTMenuToggleLook.h"

using namespace renderertest;

namespace {

constexpr uint16_t kClick = QFUIPointer::LeftClick;

// Without a key state the event can't carry a hot key, so calls that leave it out test the pointer
// alone.
QFPointerEvent At(float x, float y, uint16_t edges = 0, QFKeyState* keys = nullptr)
{
    QFPointerEvent event;
    event.position = QFGeoPoint2D(x, y);
    event.edges = edges;
    event.keys = keys;
    return event;
}

// Turns an answer into a number, with -1 for no answer, and checks on the way that the message
// names this control as its source and has no other message chained to it.
int32_t Code(QFUIMessage* answer, QFControl& control)
{
    if (!answer) return -1;
    EXPECT_EQ(answer->source, static_cast<void*>(&control));
    EXPECT_EQ(answer->next, nullptr);
    return static_cast<int32_t>(answer->code);
}

// Every clickable picture at (20, 20) over the half-keyed 6 x 4 pictures: the left half is the
// key, so (21, 21) is transparent and (24, 21) opaque.
template <class Control>
void CheckPushHandling()
{
    // Declared before the control, so the screen is there when the control is created and is
    // destroyed after it.
    RendererScreen s;
    Control w;
    // The box given is empty and takes the picture's size, which makes it (20, 20) to (26, 24).
    w.CreateWithResource(u"picture", {20, 20, 20, 20}, 5, kHalfKeyed);
    w.SetDrawTarget(0);
    w.SetHotKey(kHotKey);
    TappedKey tapped;

    // Hidden: nothing answered, the state kept, the hot key ignored.
    w.SetState(3);
    w.SetVisible(false);
    // The event holds both a click on an opaque pixel and the tapped hot key, so the null answer
    // rules out both ways of pressing.
    EXPECT_EQ(w.HandlePointer(At(24, 21, kClick, &tapped.keys)), nullptr);
    EXPECT_EQ(w.State(), 3);
    EXPECT_EQ(w.GetState(), QFUIRenderer::NoState);
    w.SetVisible(true);

    // A transparent pixel is no click and resets the state.
    EXPECT_EQ(Code(w.HandlePointer(At(21, 21, kClick)), w), -1);
    EXPECT_EQ(w.State(), QFControl::Normal);
    // The box's far edges are outside.
    EXPECT_EQ(Code(w.HandlePointer(At(26, 21, kClick)), w), -1);
    // The picture covers columns 20 to 25 and rows 20 to 23; x = 26 and y = 24 are the first ones
    // outside.
    EXPECT_EQ(Code(w.HandlePointer(At(24, 24, kClick)), w), -1);

    // A press answers 2, and 7 when the control's last message was already a press. Resting on the
    // picture writes 0, so the press after it is a first one again.
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21, kClick)), w), 2);
    EXPECT_EQ(Code(w.HandlePointer(At(25, 23, kClick)), w), 7);
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21)), w), 0);
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21, kClick)), w), 2);
    // The focus change overwrites the kept message, which is why the next press answers 2 and not
    // 7.
    w.SetFocused(true);
    EXPECT_EQ(w.Message().code, QFUIMessageCode::FocusChanged);
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21, kClick)), w), 2);

    // The hot key is looked at only off the picture.
    EXPECT_EQ(Code(w.HandlePointer(At(24, 21, 0, &tapped.keys)), w), 0);
    EXPECT_EQ(Code(w.HandlePointer(At(100, 100, 0, &tapped.keys)), w), 2);
    w.SetState(3);
    // The click misses on the key pixel but the hot key presses, and 7 follows the 2 just before.
    // The state stays 3 here, while the same miss without a hot key resets it.
    EXPECT_EQ(Code(w.HandlePointer(At(21, 21, kClick, &tapped.keys)), w), 7);
    EXPECT_EQ(w.State(), 3);  // the press never sets the state
}

// A hidden push picture still draws, with 255: nothing lands and nothing is recorded.
template <class Control>
void CheckHiddenPushDrawsNothing()
{
    RendererScreen s;
    Control w;
    w.CreateWithResource(u"picture", {20, 20, 20, 20}, 5, kHalfKeyed);
    w.SetDrawTarget(0);
    w.SetVisible(false);
    w.Update();
    const auto px = s.Pixels();
    // Columns 20 to 22 are the key and would show the back colour anyway; 23 to 25 are the ones
    // that would give a drawn picture away.
    for (int x = 20; x < 26; ++x) EXPECT_EQ(s.At(px, x, 21), s.Back());
    EXPECT_EQ(w.GetRenderer().Drawn(0), 0);
}

}  // namespace

// The checks sit in a shared template, so a failure reports the same place for each class; the
// trace names the class that failed.
TEST(KTMenuPushHandling, EveryClickablePictureTakesThePointerAlike)
{
    {
        SCOPED_TRACE("state widget");
        CheckPushHandling<KTMenuStateWidget>();
    }
    {
        SCOPED_TRACE("push button");
        CheckPushHandling<KTMenuPushButton>();
    }
    {
        SCOPED_TRACE("icon button base");
        CheckPushHandling<KTMenuIconButtonBase>();
    }
    {
        SCOPED_TRACE("portrait");
        CheckPushHandling<KTMenuPortraitWidget>();
    }
    {
        SCOPED_TRACE("value widget");
        CheckPushHandling<KTMenuValueWidget>();
    }
    {
        SCOPED_TRACE("icon button");
        CheckPushHandling<KTMenuIconButton>();
    }
}

TEST(KTMenuPushHandling, HiddenPushPicturesHandTheirRenderer255)
{
    CheckHiddenPushDrawsNothing<KTMenuPushButton>();
    CheckHiddenPushDrawsNothing<KTMenuIconButtonBase>();
    CheckHiddenPushDrawsNothing<KTMenuPortraitWidget>();
}

// Value 3 shows picture 3 (white) while visible; hidden, the box is cleared and nothing drawn;
// the same value again leaves both back buffers up to date.
TEST(KTMenuValuePictures, ShowThePictureOfTheirValue)
{
    // Both 16-bit formats are run because the same colour has different bits in each; Colour gives
    // the value for the screen in use.
    for (PixelFormat16 format : {PixelFormat16::Rgb565, PixelFormat16::Rgb555}) {
        SCOPED_TRACE(int(format));
        RendererScreen s(format);
        KTMenuIconButton w;
        w.CreateWithResource(u"icon", {10, 10, 10, 10}, 5, kButton);
        w.SetDrawTarget(0);
        EXPECT_EQ(w.GetValue(), 0);
        w.SetValue(3);
        EXPECT_EQ(w.GetValue(), 3);
        EXPECT_EQ(w.GetState(), 3);
        // Each back buffer has its own drawn record, so one change of value has to be drawn once
        // for frame 0 and once for frame 1.
        for (uint32_t frame : {0u, 1u}) {
            EXPECT_EQ(w.CollectDraw(frame)->status, QFDrawStatus::Draw);
            w.Update();
        }
        auto px = s.Pixels();
        EXPECT_EQ(s.At(px, 10, 10), s.Colour(kWhite));
        // The 60 x 40 picture starts at (10, 10), so this is its last pixel.
        EXPECT_EQ(s.At(px, 69, 49), s.Colour(kWhite));
        w.SetValue(3);
        EXPECT_EQ(w.CollectDraw(0)->status, QFDrawStatus::UpToDate);
        EXPECT_EQ(w.CollectDraw(1)->status, QFDrawStatus::UpToDate);
        w.SetValue(1);
        EXPECT_EQ(w.CollectDraw(0)->status, QFDrawStatus::Draw);

        w.SetVisible(false);
        EXPECT_EQ(w.GetState(), QFUIRenderer::NoState);
        EXPECT_EQ(w.CollectDraw(0)->status, QFDrawStatus::Clear);
        // The screen is filled by hand to play the part of the clearing, so that a hidden picture
        // drawn by Update would show.
        s.screen.Fill(0, s.Back());
        w.Update();
        px = s.Pixels();
        EXPECT_EQ(s.At(px, 30, 30), s.Back());
    }
}

// The button and portrait value pictures answer their value too, and draw it.
TEST(KTMenuValuePictures, ButtonAndPortraitAnswerTheirValue)
{
    RendererScreen s;
    KTMenuValueWidget button;
    button.CreateWithResource(u"gauge", {10, 10, 10, 10}, 5, kButton);
    button.SetDrawTarget(0);
    button.SetValue(2);
    EXPECT_EQ(button.GetState(), 2);
    // The status is collected before drawing, as in the frames above; after Update the same frame
    // must be up to date.
    button.CollectDraw(0);
    button.Update();
    EXPECT_NE(s.At(s.Pixels(), 30, 30), s.Back());
    EXPECT_EQ(button.CollectDraw(0)->status, QFDrawStatus::UpToDate);
    button.SetVisible(false);
    EXPECT_EQ(button.GetState(), QFUIRenderer::NoState);

    KTMenuTextPanel panel;
    panel.CreateWithResource(u"face", {100, 10, 100, 10}, 6, kPortrait);
    panel.SetDrawTarget(0);
    panel.SetValue(1);
    EXPECT_EQ(panel.GetState(), 1);
    panel.SetVisible(false);
    EXPECT_EQ(panel.GetState(), QFUIRenderer::NoState);
}

// The toggle states 5 to 10 under the enabled and active flags.
TEST(KTToggleLook, MapsTheToggleStates)
{
    struct Case {
        int32_t state;
        bool visible, enabled, active;
        int32_t look;
    };
    // The look depends on the flags as well as the state: 5 gives 2 when enabled, 1 when disabled
    // and 0 when hidden. Without the active flag, 5 and 8 keep their enabled look, while 6, 9 and
    // a disabled 5 give 255. State 0, outside the toggle range, gives 255 even with all flags set.
    const Case cases[] = {
        {5, false, true, true, 0},   {5, true, true, true, 2},     {5, true, false, true, 1},
        {6, true, true, true, 1},    {7, true, true, true, 1},     {8, true, true, true, 4},
        {8, true, false, true, 3},   {9, true, true, true, 3},     {10, true, true, true, 3},
        {5, true, true, false, 2},   {8, true, true, false, 4},    {6, true, true, false, 255},
        {9, true, true, false, 255}, {5, true, false, false, 255}, {0, true, true, true, 255},
    };
    // The row's inputs are printed on failure, the flags as digits: the first row reads "5 011".
    for (const Case& c : cases)
        EXPECT_EQ(KTToggleLook(c.state, c.visible, c.enabled, c.active), c.look)
            << c.state << ' ' << c.visible << c.enabled << c.active;
}
