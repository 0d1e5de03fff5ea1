// The demo mission's objects: the four lying in room A join the world from the mission file,
// hidden until a player character sees them, and a click on one sends the selected player
// character walking up to it and picking it up; the shooting training, picked up, goes to the
// campaign's shooting pool and not into the inventory.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>

#include "RecordingAI.h"
#include "game/app/KTCodes.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/sequences/KTSequence.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTWorldServices.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/NpcRecordFiles.h"
#include "tools/SilentInterface.h"

namespace {

TEST(KTDemoObjects, TheObjectsOfRoomALieInTheWorldAndAClickedOneIsWalkedToAndPickedUp)
{
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    KTElementsFactory factory;
    elementstest::RecordingAIScope recordingAI;
    KTElementFactory::Set(&factory);
    KTElementsPlayerControl control;
    std::unique_ptr<KTCampaign> campaign;
    {
        testsupport::CurrentDirIn cwd(dir.Path());
        campaign = std::make_unique<KTCampaign>();
    }
    {
        KTWorldServices services;
        services.CreateWorld();
        KTEngine& world = *services.World();
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = settings.missionFileName = "demo";
        settings.scriptsOn = false;
        demo::GroupLoadHost group;
        KTLevelLoad load(world, nullptr, settings, &group);
        ASSERT_TRUE(load.Run());
        services.StartPathFinder();

        KTElementObject* revolver = nullptr;
        KTElementObject* upgrade = nullptr;
        std::vector<std::string> lying;
        for (KTWorldElement* element : world.Elements()) {
            auto* object = dynamic_cast<KTElementObject*>(element);
            if (!object || object->ownerId >= 0) continue;
            const uint32_t id = object->profile->id;
            lying.push_back(std::string(reinterpret_cast<const char*>(&id), 4));
            if (id == fixtures::ProfileIdOf("REVO")) revolver = object;
            if (id == fixtures::ProfileIdOf("UPSH")) upgrade = object;
            EXPECT_TRUE(object->HasSprites());
        }
        std::sort(lying.begin(), lying.end());
        EXPECT_EQ(lying, (std::vector<std::string>{"AMMO", "GREN", "REVO", "UPSH"}));
        ASSERT_NE(revolver, nullptr);
        ASSERT_NE(upgrade, nullptr);

        // The group's character (the mission's own one waits deactivated in room B).
        ASSERT_FALSE(world.Selection().empty());
        const int32_t pcId = world.Selection().front();
        world.Selection() = {pcId};
        auto* pc = dynamic_cast<KTElementActorHuman*>(world.FindById(pcId));
        ASSERT_NE(pc, nullptr);
        // Seen once the world has stepped: the player characters stand in room A.
        for (int i = 0; i < 5; ++i) services.UpdateWorld();
        EXPECT_TRUE(revolver->IsDisplayed());
        // The player character that sees it is its watcher.
        const std::vector<int32_t>& pcs = world.PlayerCharacters();
        EXPECT_NE(std::find(pcs.begin(), pcs.end(), revolver->detectorId), pcs.end());
        // The click on it: the character walks up to it and picks it up when it arrives, the
        // test handing nothing on.
        const QFGeoPoint2D at = revolver->Placement().mapPosition;
        world.SetPointerPosition(
            KTMapPosition(at.x, at.y - 5.0f, revolver->Placement().layer, revolver->Placement().sector));
        world.OnLeftClick();
        ASSERT_EQ(world.ActedOnElement(), revolver->Id());
        for (int i = 0; i < 2000 && revolver->ownerId < 0; ++i) services.UpdateWorld();
        EXPECT_EQ(revolver->ownerId, pcId);
        EXPECT_TRUE(pc->HasInventoryObject(revolver->Id()));
        EXPECT_FALSE(revolver->InWorld());
        const QFGeoPoint2D reached = pc->Placement().mapPosition;
        EXPECT_LT(std::hypot(reached.x - at.x, reached.y - at.y), 20.0f);
        // Nothing is left over for a later walk to hand on.
        EXPECT_FALSE(pc->followUpSequence);

        // The training: walked to and taken, it raises the campaign's shooting pool by its amount.
        for (int i = 0; i < 5; ++i) services.UpdateWorld();
        ASSERT_EQ(campaign->GetValue(0), 0);
        const QFGeoPoint2D training = upgrade->Placement().mapPosition;
        world.SetPointerPosition(KTMapPosition(training.x, training.y - 5.0f, upgrade->Placement().layer,
                                               upgrade->Placement().sector));
        world.OnLeftClick();
        ASSERT_EQ(world.ActedOnElement(), upgrade->Id());
        for (int i = 0; i < 3000 && upgrade->InWorld(); ++i) services.UpdateWorld();
        EXPECT_FALSE(upgrade->InWorld());
        EXPECT_FALSE(pc->HasInventoryObject(upgrade->Id()));
        EXPECT_EQ(campaign->GetValue(0), upgrade->profile->amount);
        EXPECT_GT(campaign->GetValue(0), 0);
        services.StopPathFinder();
        services.DeleteWorld();
    }
    KTElementFactory::Set(nullptr);
}

}  // namespace
