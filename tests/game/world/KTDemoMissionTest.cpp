#include <gtest/gtest.h>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "WorldFixture.h"
#include "game/elements/KTElementsFactory.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramAI.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/SilentInterface.h"

using namespace worldtest;

namespace {

class DemoFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override
    {
        // The level's and the patches' effects, the cart, the civilian, the soldier and the objects
        // read their records as they do.
        if (KTElementKind::CategoryOf(kind) == KTElementCategory::Effect ||
            code == KTElementClassCode::Mobile || code == KTElementClassCode::Civilian ||
            code == KTElementClassCode::Soldier || code == KTElementClassCode::Object)
            return KTElementsFactory().Create(kind, code, shown);
        auto* element = new TestElement(kind);
        element->SetClassCode(code);
        return element;
    }  // The mission's own player character reads its record as its class does.
    KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world) override
    {
        return KTElementsFactory().LoadFromMission(file, world);
    }
};

TEST(KTDemoMission, LoadsWithItsStartUpScriptAndRuns250Steps)
{
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    const std::string levels = (dir.Path() / "Data" / "Levels").string();
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
    DemoFactory factory;
    KTElementFactory::Set(&factory);
    testsupport::ProgramAI programAI;
    {
        KTEngine world(nullptr, 800, 600);
        const KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        demo::GroupLoadHost group;
        KTLevelLoad load(world, nullptr, settings, &group);
        ASSERT_TRUE(load.Run());
        EXPECT_EQ(world.beamMePoints, 2u);
        // The two arrival points' characters and the mission's own one.
        EXPECT_EQ(world.PlayerCharacters().size(), 3u);
        EXPECT_EQ(world.Grid().Columns(), 16u);
        EXPECT_EQ(world.buildingTenants.size(), 1u);
        // Scripts on: the world is bound to "StartUp", and the demo way's script point to
        // "Guard".
        EXPECT_TRUE(KTScriptable::ScriptsOn());
        EXPECT_TRUE(world.IsBound());
        uint32_t bound = 0;
        for (uint32_t w = 0; w < world.Ways().WayCount(); ++w)
            for (const auto& point : *world.Ways().WayAt(w))
                if (point->IsBound()) ++bound;
        EXPECT_EQ(bound, 1u);
        for (int i = 0; i < 250; ++i) ASSERT_EQ(world.Update(), EndCode::None);
        EXPECT_EQ(world.WorldTime(), 250u);
    }
    KTElementFactory::Set(nullptr);
    QFSimpleVirtualMachine::Shutdown();
    KTScriptable::SetScriptsOn(false);
}

}  // namespace
