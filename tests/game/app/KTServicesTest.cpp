#include "GameDataDouble.h"
#include "game/app/KTServices.h"

#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTCodes.h"
#include "game/app/KTScriptServices.h"
#include "game/app/KTStandIns.h"
#include "support/SilentSound.h"

namespace {

TEST(Services, AScopeInstallsTheWholeSetAndPutsThePreviousOneBack)
{
    KTMenuStandIn road(true);
    apptest::GameDataDouble data;
    testsupport::SilentSound sound;
    KTMissionWorldStandIn world;
    KTStartupServices* const standInStartup = &KTStartupServices::Get();
    {
        KTServiceSet set;
        set.menus = &road;
        set.gameData = &data;
        set.sound = &sound;
        KTServiceScope outer(set);
        EXPECT_EQ(&KTMenuServices::Get(), &road);
        EXPECT_EQ(&KTGameDataServices::Get(), &data);
        EXPECT_EQ(&KTSoundServices::Get(), &sound);
        EXPECT_EQ(&KTStartupServices::Get(), standInStartup);  // not in the set: the stand-in
        {
            KTServiceSet inner;
            inner.world = &world;
            KTServiceScope scope(inner);
            EXPECT_EQ(&KTMissionWorldServices::Get(), &world);
            EXPECT_NE(&KTMenuServices::Get(), &road) << "a set replaces every seam";
        }
        EXPECT_EQ(&KTMenuServices::Get(), &road);
        EXPECT_NE(&KTMissionWorldServices::Get(), &world);
    }
    EXPECT_NE(&KTMenuServices::Get(), &road);
    EXPECT_EQ(KTServices::Current().sound, nullptr);
    EXPECT_EQ(KTServices::Current().menus, nullptr);
}

TEST(Services, WithoutTheScriptHostThereIsNoPostInitialize)
{
    ASSERT_EQ(KTServices::Current().script, nullptr);
    EXPECT_FALSE(KTScriptServices::Get().HasPostInitialize());
    KTScriptServices::Get().CallPostInitialize();
}

// Until the interface's pointer exists, the stand-in's follows the mouse's moves and stops at
// the screen's edges, where the view's edge scrolling takes over.
TEST(Services, TheStandInPointerFollowsTheMouseInsideTheScreen)
{
    struct SmallScreen : apptest::GameDataDouble {
        void GetScreenSize(float& width, float& height) override
        {
            width = 640.0f;
            height = 480.0f;
        }
    } data;
    KTServiceSet set;
    set.gameData = &data;
    KTServiceScope scope(set);
    KTInterfaceStandIn game;
    game.SetPointerPosition(QFGeoPoint2D(100, 100));
    struct Move {
        int16_t dx, dy;
        QFGeoPoint2D after;
    } moves[] = {{25, -40, {125, 60}}, {-200, 0, {0, 60}}, {1000, 1000, {639, 479}}, {-1, -1, {638, 478}}};
    for (const Move& m : moves) {
        QFMouseRecord mouse;
        mouse.dx = m.dx;
        mouse.dy = m.dy;
        EXPECT_FALSE(game.RouteEvent(mouse, nullptr, false));
        EXPECT_EQ(game.GetPointerPosition(), m.after) << m.dx << "," << m.dy;
    }
}

// The world reads clicks, double clicks and drags from the stand-in's edges until the
// interface's pointer exists: a release clicks, a second release within 15 routed events is a
// double click (the left one ends its window, the right one keeps it), a button down is held.
TEST(Services, TheStandInTurnsButtonsIntoClicksDoubleClicksAndHolds)
{
    KTServiceSet set;
    apptest::GameDataDouble data;
    set.gameData = &data;
    KTServiceScope scope(set);
    using namespace PointerButton;
    struct Step {
        uint8_t left, right;
        int32_t edges;
    };
    const struct Case {
        const char* name;
        std::vector<Step> steps;
    } cases[] = {
        {"left click", {{1, 0, LeftHeld}, {1, 0, LeftHeld}, {0, 0, LeftClick}, {0, 0, 0}}},
        {"left double, then a click again",
         {{1, 0, LeftHeld},
          {0, 0, LeftClick},
          {1, 0, LeftHeld},
          {0, 0, LeftDoubleClick},
          {1, 0, LeftHeld},
          {0, 0, LeftClick}}},
        {"right triple",
         {{0, 1, RightHeld},
          {0, 0, RightClick},
          {0, 1, RightHeld},
          {0, 0, RightDoubleClick},
          {0, 1, RightHeld},
          {0, 0, RightDoubleClick}}},
        {"both held", {{1, 1, LeftHeld | RightHeld}, {0, 1, LeftClick | RightHeld}}},
    };
    for (const Case& c : cases) {
        KTInterfaceStandIn game;
        for (size_t i = 0; i < c.steps.size(); ++i) {
            QFMouseRecord mouse;
            mouse.button0 = c.steps[i].left;
            mouse.button1 = c.steps[i].right;
            game.RouteEvent(mouse, nullptr, false);
            EXPECT_EQ(game.GetPointerButtons(), c.steps[i].edges) << c.name << ", step " << i;
        }
    }

    // A second release up to 14 routed events after the first doubles it; 15 after, it clicks.
    for (int later : {14, 15}) {
        KTInterfaceStandIn game;
        QFMouseRecord down, up;
        down.button0 = 1;
        game.RouteEvent(down, nullptr, false);
        game.RouteEvent(up, nullptr, false);
        for (int i = 1; i < later; ++i) game.RouteEvent(down, nullptr, false);
        game.RouteEvent(up, nullptr, false);
        EXPECT_EQ(game.GetPointerButtons(), later == 14 ? LeftDoubleClick : LeftClick) << later;
    }
}

}  // namespace
