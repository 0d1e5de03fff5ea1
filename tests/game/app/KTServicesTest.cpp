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

// The stand-in answers from the toolkit's interface, which takes no event: its pointer exists
// from the first routed event on, follows the mouse's moves and stops at the screen's edges
// (where the view's edge scrolling takes over), and its buttons are the pointer's edges.
TEST(Services, TheStandInPointerIsTheToolkitsPointer)
{
    KTServiceSet set;
    apptest::GameDataDouble data;
    set.gameData = &data;
    KTServiceScope scope(set);
    using namespace PointerButton;
    KTInterfaceStandIn game;
    uint8_t keys[256] = {};
    QFMouseRecord none;
    game.SetPointerPosition(QFGeoPoint2D(100, 100));  // no pointer yet
    EXPECT_EQ(game.GetPointerPosition(), QFGeoPoint2D(0, 0));
    EXPECT_EQ(game.GetPointerButtons(), 0);
    EXPECT_FALSE(game.RouteEvent(none, keys, true));
    game.SetPointerPosition(QFGeoPoint2D(100, 100));
    struct Move {
        int16_t dx, dy;
        QFGeoPoint2D after;
    } moves[] = {{25, -40, {125, 60}}, {-200, 0, {0, 60}}, {1000, 1000, {799, 599}}, {-1, -1, {798, 598}}};
    for (const Move& m : moves) {
        QFMouseRecord mouse;
        mouse.dx = m.dx;
        mouse.dy = m.dy;
        EXPECT_FALSE(game.RouteEvent(mouse, keys, false));
        EXPECT_EQ(game.GetPointerPosition(), m.after) << m.dx << "," << m.dy;
    }

    QFMouseRecord down;
    down.button0 = 1;
    down.button1 = 1;
    game.RouteEvent(down, keys, false);
    EXPECT_EQ(game.GetPointerButtons(), LeftHeld | RightHeld);
    down.button0 = 0;
    game.RouteEvent(down, keys, false);
    EXPECT_EQ(game.GetPointerButtons(), LeftClick | RightHeld);
    game.ResetInterfaceInput();
    EXPECT_EQ(game.GetPointerButtons(), 0);
    game.RouteEvent(none, keys, false);
    EXPECT_EQ(game.GetPointerButtons(), 0);  // the reset forgot the held right button
}

}  // namespace
