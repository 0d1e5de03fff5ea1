// The demo mission's objects: the three lying in room A join the world from the mission file,
// hidden until a player character sees them, and one the selected player character is told to
// take (the click's interaction) is walked to and picked up once the walk hands its pick-up
// over.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "game/app/KTCodes.h"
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

namespace {

TEST(KTDemoObjects, TheObjectsOfRoomALieInTheWorldAndAClickedOneIsWalkedToAndPickedUp)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    KTElementsFactory factory;
    KTElementFactory::Set(&factory);
    KTElementsPlayerControl control;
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
        std::vector<std::string> lying;
        for (KTWorldElement* element : world.Elements()) {
            auto* object = dynamic_cast<KTElementObject*>(element);
            if (!object || object->ownerId >= 0) continue;
            const uint32_t id = object->profile->id;
            lying.push_back(std::string(reinterpret_cast<const char*>(&id), 4));
            if (id == fixtures::ProfileIdOf("REVO")) revolver = object;
            EXPECT_TRUE(object->HasSprites());
        }
        std::sort(lying.begin(), lying.end());
        EXPECT_EQ(lying, (std::vector<std::string>{"AMMO", "GREN", "REVO"}));
        ASSERT_NE(revolver, nullptr);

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
        const QFGeoPoint2D at = revolver->Placement().mapPosition;
        ASSERT_TRUE(revolver->AcceptsInteraction(KTElementObject::ActorInteraction,
                                                 QFGeoPoint2D(at.x, at.y - 5.0f), pcId));
        ASSERT_TRUE(revolver->Interact(KTElementObject::ActorInteraction, at, pcId, 1));
        // The walk to it keeps the pick-up for its arrival.
        for (int i = 0; i < 2000 && (!pc->followUpSequence || pc->currentCommand); ++i)
            services.UpdateWorld();
        ASSERT_TRUE(pc->followUpSequence);
        ASSERT_EQ(pc->followUpSequence->ElementCount(), 1u);
        KTSequenceElement& pickUp = pc->followUpSequence->ElementAt(0);
        EXPECT_EQ(pickUp.type, static_cast<int32_t>(ActorCommand::PickUp));
        EXPECT_EQ(pickUp.FieldOr(KTCommandField::Item, -1), revolver->Id());
        const QFGeoPoint2D reached = pc->Placement().mapPosition;
        EXPECT_LT(std::hypot(reached.x - at.x, reached.y - at.y), 20.0f);
        // The walk's end hands it over (the mission's sequence manager does it once it lands).
        ASSERT_TRUE(pc->TakeFollowUp());
        for (int i = 0; i < 500 && revolver->ownerId < 0; ++i) services.UpdateWorld();
        EXPECT_EQ(revolver->ownerId, pcId);
        EXPECT_TRUE(pc->HasInventoryObject(revolver->Id()));
        EXPECT_FALSE(revolver->InWorld());
        services.StopPathFinder();
        services.DeleteWorld();
    }
    KTElementFactory::Set(nullptr);
}

}  // namespace
