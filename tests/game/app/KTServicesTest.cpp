#include "GameDataDouble.h"
#include "game/app/KTServices.h"

#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTCodes.h"
#include "game/app/KTInterfaceServices.h"
#include "game/app/KTScriptServices.h"
#include "game/app/KTStandIns.h"
#include "support/DemoRoadMenus.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/SilentInterface.h"

namespace {

TEST(Services, AScopeInstallsTheWholeSetAndPutsThePreviousOneBack)
{
    testsupport::DemoRoadMenus road;
    apptest::GameDataDouble data;
    testsupport::SilentSound sound;
    KTMissionWorldStandIn world;
    // Taken before any scope opens, to compare with what Get returns under a set that leaves this
    // seam out.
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
            EXPECT_EQ(KTServices::Current().menus, nullptr) << "a set replaces every seam";
        }
        // The inner scope has closed, so the outer set is back whole, including the menus that
        // were null inside.
        EXPECT_EQ(&KTMenuServices::Get(), &road);
        EXPECT_NE(&KTMissionWorldServices::Get(), &world);
    }
    EXPECT_EQ(KTServices::Current().sound, nullptr);
    EXPECT_EQ(KTServices::Current().menus, nullptr);
}

TEST(Services, WithoutTheScriptHostThereIsNoPostInitialize)
{
    ASSERT_EQ(KTServices::Current().script, nullptr);
    EXPECT_FALSE(KTScriptServices::Get().HasPostInitialize());
    // There is no result to check; the call only has to return.
    KTScriptServices::Get().CallPostInitialize();
}

// The interface has no stand-in: one used before it is installed ends the program.
TEST(Services, AnInterfaceUsedBeforeItIsInstalledIsFatal)
{
    // An empty set makes the interface null here, whatever was installed before.
    KTServiceScope scope(KTServiceSet{});
    testsupport::ExpectFatal([] { KTInterfaceServices::Get(); },
                             "The interface is used before it is installed");
    fixtures::SilentInterface silent;
    KTServiceSet set;
    set.ui = &silent;
    KTServiceScope installed(set);
    EXPECT_EQ(&KTInterfaceServices::Get(), &silent);
}

}  // namespace
