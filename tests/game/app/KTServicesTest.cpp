#include "GameDataDouble.h"
#include "game/app/KTServices.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFThreadedInput.h"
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

}  // namespace
