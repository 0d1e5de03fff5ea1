#include "GameDataDouble.h"
#include "game/app/KTServices.h"

#include <gtest/gtest.h>

#include <type_traits>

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

}  // namespace
