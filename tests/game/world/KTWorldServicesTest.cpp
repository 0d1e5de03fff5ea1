#include <gtest/gtest.h>

#include "WorldFixture.h"
#include "game/app/IWorldFrameClock.h"
#include "game/app/KTMessengerWorld.h"
#include "game/level/KTPlacementWorld.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTWorldServices.h"

using namespace worldtest;

namespace {

// An element the shell can name: its KTElement pointer is only compared, never used.
class NamedElement : public TestElement {
public:
    using TestElement::TestElement;
    KTElement* AsElement() override { return reinterpret_cast<KTElement*>(this); }
};

TEST(KTWorldServices, TheWorldAnswersTheBusForTheLengthOfTheMission)
{
    KTWorldServices services;
    EXPECT_EQ(KTMessengerWorld::Get(), nullptr);
    services.CreateWorld();
    ASSERT_NE(services.World(), nullptr);
    EXPECT_EQ(KTMessengerWorld::Get(), &services);
    EXPECT_EQ(KTPlacementWorld::Current(), services.World());

    auto* pc = new NamedElement(KTElementKind::PlayerCharacter);
    auto* other = new NamedElement(KTElementKind::PlayerCharacter);
    services.World()->AddElement(pc, true, true, -1);
    services.World()->AddElement(other, true, true, -1);
    services.World()->Selection().push_back(other->Id());
    EXPECT_EQ(services.GetPCCount(), 2u);
    EXPECT_EQ(services.GetPC(1), other->AsElement());
    EXPECT_EQ(services.GetPC(2), nullptr);
    EXPECT_TRUE(services.IsSelected(other->AsElement()));
    EXPECT_FALSE(services.IsSelected(pc->AsElement()));
    EXPECT_EQ(services.GetSelectionCount(), 1u);
    EXPECT_EQ(services.GetPlayerCharacters().size(), 2u);
    EXPECT_EQ(services.GetElementClass(pc->AsElement()), 12);

    EXPECT_EQ(services.UpdateWorld(), EndCode::None);
    EXPECT_EQ(services.GetWorldTickCount(), 1u);
    EXPECT_EQ(IWorldFrameClock::CurrentFrame(), 1u);
    EXPECT_EQ(services.SlowedWorldTicks(), KTEngine::FullReserve);

    services.DeleteWorld();
    EXPECT_EQ(KTMessengerWorld::Get(), nullptr);
    EXPECT_EQ(IWorldFrameClock::GetInstance(), nullptr);
    EXPECT_EQ(services.GetPCCount(), 0u);
    EXPECT_EQ(services.UpdateWorld(), EndCode::None);
}

}  // namespace

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"

namespace {

TEST(KTWorldServices, TheMissionsLevelLoadsWithItsScript)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(demo::WriteDemoTree(dir.Path(), error)) << error;
    const KTLaunchSettings saved = g_launchSettings;
    g_launchSettings.levelsFolder = (dir.Path() / "Data" / "Levels").string();
    g_launchSettings.scriptsOn = true;
    KTMissionProfile profile;
    profile.protoLevelName = "demo";
    profile.missionFileName = "demo";
    KTMission mission(&profile);
    struct Factory : KTElementFactory {
        KTWorldElement* Create(uint32_t kind, KTElementClassCode, bool) override
        {
            return new TestElement(kind);
        }
    } factory;
    KTElementFactory::Set(&factory);
    {
        KTWorldServices services;
        services.InitializeScript(g_launchSettings.levelsFolder + "\\demo.scb");
        services.CreateWorld();
        services.LoadLevel(&mission);
        EXPECT_EQ(services.World()->beamMePoints, 2u);
        // The demo's civilian, then, without a campaign nobody arrives: two empty entries.
        EXPECT_EQ(services.World()->ScriptObjects(), (std::vector<int32_t>{0, -1, -1}));
        services.StartMission();
        // The world's own script object, bound to the demo's "StartUp", ran its "Initialize",
        // which returns 7.
        ASSERT_TRUE(services.World()->IsBound());
        const QFSimpleVirtualMachine* script = services.World()->Machine();
        int32_t initialized = 0;
        script->GetReturnValue(&initialized);
        EXPECT_EQ(initialized, 7);
        for (int i = 0; i < 10; ++i) services.UpdateWorld();
        services.ShutdownScript();
    }
    KTElementFactory::Set(nullptr);
    g_launchSettings = saved;
    KTScriptable::SetScriptsOn(false);
}

}  // namespace
