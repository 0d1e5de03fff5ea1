#include "game/ui/KTMenuFocusPicture.h"

#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/QFUIPointer.h"
#include "RendererFixture.h"
#include "game/ui/KTMenuSlidingPicture.h"
#include "platform/PlatformClock.h"

using namespace renderertest;

namespace {

// The solid 60 x 40 state pictures of kButton at (20, 20): look 0 red, 1 green, 2 blue, 3 white.
const QFGeoBoundingBox2D kBox{20, 20, 80, 60};
constexpr uint16_t kLooks[4] = {kRed, kGreen, kBlue, kWhite};

QFPointerEvent At(float x, float y, uint16_t edges = 0)
{
    QFPointerEvent event;
    event.position = QFGeoPoint2D(x, y);
    event.edges = edges;
    return event;
}

class KTMenuFocusPictureTest : public ::testing::Test {
protected:
    void SetUp() override { platform::SetClock(&clock); }
    void TearDown() override { platform::SetClock(nullptr); }

    void Place(KTMenuBlinkPicture& p, uint32_t period)
    {
        p.CreateWithResource(u"", {kBox.min.x, kBox.min.y, kBox.min.x, kBox.min.y}, 0, kButton);
        p.SetDrawTarget(0);
        p.SetClock(&now);
        p.SetBlink(true, period);
    }
    // The record's status (-1: none); a control with something to draw is drawn.
    int32_t Collect(QFControl& c)
    {
        QFDrawRecord* record = c.CollectDraw(frame++);
        if (!record) return -1;
        if (record->status != QFDrawStatus::UpToDate) c.Update();
        return int32_t(record->status);
    }
    // The colour at the picture's centre.
    uint16_t Shown() { return s.At(s.Pixels(), 50, 40); }

    platform::SteppedClock clock{0};
    RendererScreen s;
    uint32_t now = 0;
    uint32_t frame = 0;
};

// Look by look the picture of that number, no caption.
TEST_F(KTMenuFocusPictureTest, AFocusPictureShowsThePictureOfItsLook)
{
    KTMenuFocusPicture p;
    p.CreateWithResource(u"caption", {20, 20, 20, 20}, 0, kButton);
    p.SetDrawTarget(0);
    EXPECT_EQ(p.Box(), kBox);
    for (auto [edges, look] : {std::pair{uint16_t(0), 1}, {uint16_t(0), 2}, {QFUIPointer::LeftHeld, 3}}) {
        if (look > 1) p.HandlePointer(At(50, 40, edges));
        s.screen.Fill(0, s.Back());
        EXPECT_EQ(p.GetState(), look);
        p.Update();
        EXPECT_EQ(Shown(), kLooks[look]);
    }
    p.SetVisible(false);
    p.Update();
    EXPECT_EQ(Shown(), kLooks[0]);
}

// An idle picture alternates its looks 1 and 2 each period; under the pointer it stops (the
// hover look, the phase kept), and it blinks on once the pointer leaves. A clock that stands
// still holds the phase.
TEST_F(KTMenuFocusPictureTest, ABlinkingPictureStopsUnderThePointer)
{
    KTMenuBlinkPicture p;
    Place(p, 100);
    struct Step {
        uint32_t now;
        float x;  // the pointer (off the picture at 150)
        bool phase;
        int32_t look;
        int32_t status;
    };
    const Step steps[] = {
        {99, 150, false, 1, 1},  // drawn first, in both back buffers; no period passed yet
        {99, 150, false, 1, 1},
        {99, 150, false, 1, 0},
        {100, 150, true, 2, 1},  // a phase change draws both back buffers again
        {100, 150, true, 2, 1},
        {100, 150, true, 2, 0},  // standing still
        {150, 150, true, 2, 0},
        {200, 150, false, 1, 1},
        {200, 150, false, 1, 1},
        {250, 50, false, 2, 1},  // hovered: the hover look, the phase kept
        {300, 50, false, 2, 1},
        {400, 50, false, 2, 0},
        {500, 50, false, 2, 0},
        {600, 150, true, 2, 1},  // left: blinking again, at once since the period has passed
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.now);
        now = step.now;
        p.HandlePointer(At(step.x, 40));
        EXPECT_EQ(Collect(p), step.status);
        EXPECT_EQ(p.Phase(), step.phase);
        EXPECT_EQ(p.GetState(), step.look);
        EXPECT_EQ(Shown(), kLooks[step.look]);
    }
    // Not blinking: the button's looks only.
    p.SetBlink(false, 100);
    now = 10000;
    Collect(p);
    EXPECT_EQ(p.GetState(), 1);
    EXPECT_TRUE(p.Phase());
}

// With period 0 every collection changes the phase, whatever the clock says.
TEST_F(KTMenuFocusPictureTest, PeriodZeroTogglesAtEveryCollection)
{
    KTMenuBlinkPicture p;
    Place(p, 0);
    std::vector<bool> phases;
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(Collect(p), 1);
        phases.push_back(p.Phase());
    }
    EXPECT_EQ(phases, (std::vector<bool>{true, false, true, false}));
}

// A child is drawn again whenever its parent is, though it did not change itself; it is updated
// with the parent while shown and invalidated with it. A null child is ignored.
TEST_F(KTMenuFocusPictureTest, ChildrenRedrawWithTheirParent)
{
    KTMenuBlinkPicture p;
    Place(p, 100);
    KTMenuFocusPicture child, hidden;
    child.CreateWithResource(u"", {100, 20, 100, 20}, 0, kButton);
    hidden.CreateWithResource(u"", {100, 70, 100, 70}, 0, kButton);
    for (KTMenuFocusPicture* c : {&child, &hidden}) c->SetDrawTarget(0);
    hidden.SetVisible(false);
    p.AddChild(&child);
    p.AddChild(nullptr);
    p.AddChild(&hidden);
    ASSERT_EQ(p.Children().size(), 2u);
    auto childStatus = [&](uint32_t f) { return int32_t(child.CollectDraw(f)->status); };

    now = 50;
    s.screen.Fill(0, s.Back());
    EXPECT_EQ(Collect(p), 1);
    EXPECT_EQ(Collect(p), 1);
    EXPECT_EQ(Collect(p), 0);
    // The parent's updates drew the shown child, not the hidden one.
    auto px = s.Pixels();
    EXPECT_EQ(s.At(px, 130, 40), kLooks[1]);
    EXPECT_EQ(s.At(px, 130, 90), s.Back());
    for (uint32_t f : {frame, frame + 1}) {
        child.CollectDraw(f);
        child.Update();
    }
    EXPECT_EQ(childStatus(frame), 0);
    EXPECT_EQ(Collect(p), 0);  // nothing of the parent drawn: the child stays up to date
    EXPECT_EQ(childStatus(frame), 0);

    // The pointer lights the parent: drawn again, and so is the child.
    p.HandlePointer(At(50, 40));
    EXPECT_EQ(int32_t(p.CollectDraw(frame)->status), 1);
    EXPECT_EQ(childStatus(frame), 1);
    EXPECT_EQ(childStatus(frame + 1), 1);
    for (uint32_t f : {frame, frame + 1}) {
        child.CollectDraw(f);
        child.Update();
    }
    EXPECT_EQ(childStatus(frame), 0);
    p.Invalidate();
    EXPECT_EQ(childStatus(frame), 1);
}

// A marker hands out a record only for the two back buffers after each change: a change of
// interaction state, an invalidation or a blink phase. Hovered it keeps blinking (drawn at each
// phase) though it shows the hover look; a keyboard look alone is not collected again.
TEST_F(KTMenuFocusPictureTest, AMarkerIsCollectedTwicePerChange)
{
    KTMenuMarkerButton m;
    Place(m, 100);
    now = 50;
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Collect(m), -1);
    EXPECT_EQ(Collect(m), -1);

    m.HandlePointer(At(50, 40));  // hovered
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Shown(), kLooks[2]);
    EXPECT_EQ(Collect(m), -1);
    for (uint32_t t : {100u, 200u}) {
        SCOPED_TRACE(t);
        now = t;
        const bool before = m.Phase();
        EXPECT_EQ(Collect(m), 1);
        EXPECT_NE(m.Phase(), before);
        EXPECT_EQ(m.GetState(), 2);
        EXPECT_EQ(Collect(m), 1);
        EXPECT_EQ(Collect(m), -1);
    }

    m.HandlePointer(At(150, 40));  // idle again, the phase look
    now = 250;
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Collect(m), -1);
    m.SetBlink(false, 100);
    m.SetFocused(uint8_t(1));
    EXPECT_EQ(m.GetState(), 2);
    EXPECT_EQ(Collect(m), -1);
    m.Invalidate();
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Shown(), kLooks[2]);
    EXPECT_EQ(Collect(m), 1);
    EXPECT_EQ(Collect(m), -1);
}

// The opening: the picture in a box growing around the centre, full on the last step, then a
// plain picture's drawing.
TEST_F(KTMenuFocusPictureTest, TheSlidingPictureOpensFromItsCentre)
{
    struct Pass {
        uint32_t steps;
        uint32_t pass;  // from 1
        QFGeoBoundingBox2D box;
    };
    const Pass passes[] = {
        {1, 1, kBox},
        {50, 1, {49.4f, 39.6f, 50.6f, 40.4f}},
        {50, 25, {35, 30, 65, 50}},
        {50, 49, {20.6f, 20.4f, 79.4f, 59.6f}},
        {50, 50, kBox},
        {4, 3, {27.5f, 25, 72.5f, 55}},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.steps * 100 + pass.pass);
        KTMenuSlidingPicture p;
        ASSERT_TRUE(p.Create(u"logo", {20, 20, 20, 20}, 0, kButton, pass.steps));
        p.SetDrawTarget(0);
        EXPECT_EQ(p.Box(), kBox);
        for (uint32_t i = 1; i <= pass.pass; ++i) {
            s.screen.Fill(0, s.Back());
            EXPECT_EQ(Collect(p), 1);
        }
        const QFGeoBoundingBox2D& box = p.GetRenderer().Box();
        EXPECT_NEAR(box.min.x, pass.box.min.x, 1e-3);
        EXPECT_NEAR(box.min.y, pass.box.min.y, 1e-3);
        EXPECT_NEAR(box.max.x, pass.box.max.x, 1e-3);
        EXPECT_NEAR(box.max.y, pass.box.max.y, 1e-3);
        const auto px = s.Pixels();
        if (pass.box.max.x - pass.box.min.x > 10) {
            EXPECT_EQ(s.At(px, 50, 40), s.Colour(kRed));
        }
        EXPECT_EQ(s.At(px, int(pass.box.min.x) - 1, 40), s.Back());
        if (pass.box == kBox) {
            EXPECT_EQ(s.At(px, 20, 20), s.Colour(kRed));
        }
    }

    // Over: both back buffers drawn once more, then up to date like any picture.
    KTMenuSlidingPicture p;
    ASSERT_TRUE(p.Create(u"logo", {20, 20, 20, 20}, 0, kButton, 2));
    p.SetDrawTarget(0);
    EXPECT_EQ(Collect(p), 1);
    EXPECT_EQ(Collect(p), 1);
    EXPECT_EQ(p.Remaining(), 0u);
    EXPECT_EQ(Collect(p), 1);
    EXPECT_EQ(Collect(p), 0);
    EXPECT_EQ(Collect(p), 0);
    EXPECT_EQ(p.GetRenderer().Box(), kBox);
}

}  // namespace
