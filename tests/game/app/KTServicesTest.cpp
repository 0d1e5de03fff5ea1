#include "GameDataDouble.h"
#include "game/app/KTServices.h"

#include <gtest/gtest.h>

#include <type_traits>

#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTDemoRoad.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTStandIns.h"

// The real implementations answer every operation themselves: none inherits a stand-in's
// silence for an operation it forgot.
static_assert(!std::is_base_of_v<KTStartupStandIn, KTEngineServices>);
static_assert(!std::is_base_of_v<KTMissionStandIn, KTGameMissionServices>);
static_assert(!std::is_abstract_v<KTEngineServices>);

namespace {

TEST(Services, AScopeInstallsTheWholeSetAndPutsThePreviousOneBack)
{
    KTDemoRoad road;
    apptest::GameDataDouble data;
    KTSoundStandIn sound;
    KTGameServicesStandIn game;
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
            inner.game = &game;
            KTServiceScope scope(inner);
            EXPECT_EQ(&KTGameServices::Get(), &game);
            EXPECT_NE(&KTMenuServices::Get(), &road) << "a set replaces every seam";
        }
        EXPECT_EQ(&KTMenuServices::Get(), &road);
        EXPECT_NE(&KTGameServices::Get(), &game);
    }
    EXPECT_NE(&KTMenuServices::Get(), &road);
    EXPECT_NE(&KTSoundServices::Get(), &sound);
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
    KTGameServicesStandIn game;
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
