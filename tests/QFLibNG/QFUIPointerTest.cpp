#include "QFLibNG/QFUIPointer.h"

#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/QFThreadedInput.h"
#include "ScreenFixture.h"

namespace {

enum Button { Left, Right, Middle };

QFMouseRecord Buttons(bool down, Button which)
{
    QFMouseRecord m;
    (which == Left ? m.button0 : which == Right ? m.button1 : m.button2) = down ? 1 : 0;
    return m;
}

// The edge bits of each release of a button, after `gaps` updates with the button up between
// one release and the next press.
std::vector<uint16_t> Releases(Button which, const std::vector<int>& gaps, bool longWindow = false)
{
    QFUIPointer pointer;
    pointer.SetDrawTarget(0);
    std::vector<uint16_t> edges;
    for (int gap : gaps) {
        for (int i = 0; i < gap; ++i) pointer.Update(Buttons(false, which), longWindow);
        pointer.Update(Buttons(true, which), longWindow);
        pointer.Update(Buttons(false, which), longWindow);
        edges.push_back(pointer.Edges());
    }
    return edges;
}

}  // namespace

// The position never leaves the screen: surface 0's size, or 800 x 600 without a draw manager.
TEST(QFUIPointer, PositionIsClampedToTheScreen)
{
    {
        QFUIPointer pointer;
        pointer.SetDrawTarget(0);
        EXPECT_EQ(pointer.ClampBox(), QFGeoBoundingBox2D(0, 0, 800, 600));
        QFMouseRecord far;
        far.dx = 30000;
        far.dy = -30000;
        pointer.Update(far, false);
        EXPECT_EQ(pointer.Position(), QFGeoPoint2D(799, 0));
    }
    screentest::Screen screen(320, 200);
    QFUIPointer pointer;
    EXPECT_TRUE(pointer.Place({5, 5}, {2, 3}));
    pointer.SetDrawTarget(0);
    QFMouseRecord move;
    move.dx = 1000;
    move.dy = 1000;
    pointer.Update(move, false);
    EXPECT_EQ(pointer.Position(), QFGeoPoint2D(319, 199));
    EXPECT_EQ(pointer.HotSpot(), QFGeoPoint2D(2, 3));
    pointer.SetPosition({-4, 500});  // not clamped until asked
    pointer.ClampPosition();
    EXPECT_EQ(pointer.Position(), QFGeoPoint2D(0, 199));
}

TEST(QFUIPointer, ClicksAndDoubleClicks)
{
    using P = QFUIPointer;
    const struct Case {
        const char* what;
        Button button;
        std::vector<int> gaps;
        bool longWindow;
        std::vector<uint16_t> edges;
    } cases[] = {
        // Press and release take two updates: a gap of 12 puts the second release 14 later.
        {"left double click", Left, {0, 12, 0}, false, {P::LeftClick, P::LeftDoubleClick, P::LeftClick}},
        {"left too slow", Left, {0, 13}, false, {P::LeftClick, P::LeftClick}},
        {"right triple click",
         Right,
         {0, 0, 0},
         false,
         {P::RightClick, P::RightDoubleClick, P::RightDoubleClick}},
        {"middle double click", Middle, {0, 0}, false, {P::MiddleClick, P::MiddleDoubleClick}},
        {"long window", Left, {0, 147}, true, {P::LeftClick, P::LeftDoubleClick}},
        {"long window too slow", Left, {0, 148}, true, {P::LeftClick, P::LeftClick}},
        {"middle never long", Middle, {0, 13}, true, {P::MiddleClick, P::MiddleClick}},
    };
    for (const Case& c : cases) EXPECT_EQ(Releases(c.button, c.gaps, c.longWindow), c.edges) << c.what;
}

// Left and right held report in every update, the middle button only when it goes down.
TEST(QFUIPointer, HeldButtons)
{
    QFUIPointer pointer;
    pointer.SetDrawTarget(0);
    QFMouseRecord held;
    held.button0 = held.button2 = 1;
    std::vector<uint16_t> edges;
    for (int i = 0; i < 3; ++i) {
        pointer.Update(held, false);
        edges.push_back(pointer.Edges());
    }
    EXPECT_EQ(edges, (std::vector<uint16_t>{QFUIPointer::LeftHeld | QFUIPointer::MiddlePressed,
                                            QFUIPointer::LeftHeld, QFUIPointer::LeftHeld}));
    pointer.Update(Buttons(true, Right), false);
    EXPECT_EQ(pointer.Edges(), QFUIPointer::LeftClick | QFUIPointer::MiddleClick | QFUIPointer::RightHeld);
}

// Reset forgets the buttons and the double-click windows.
TEST(QFUIPointer, ResetForgetsButtonsAndWindows)
{
    QFUIPointer pointer;
    pointer.SetDrawTarget(0);
    pointer.Update(Buttons(true, Left), false);
    pointer.Update(Buttons(false, Left), false);
    pointer.Update(Buttons(true, Left), false);
    pointer.Reset();
    EXPECT_EQ(pointer.Edges(), 0);
    pointer.Update(Buttons(false, Left), false);
    EXPECT_EQ(pointer.Edges(), 0);  // the press before the reset is forgotten
    pointer.Update(Buttons(true, Left), false);
    pointer.Update(Buttons(false, Left), false);
    EXPECT_EQ(pointer.Edges(), QFUIPointer::LeftClick);
}
