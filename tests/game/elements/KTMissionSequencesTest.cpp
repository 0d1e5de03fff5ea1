// The running mission's sequence manager: the mission world's side makes one current for each
// world it builds and ends it with the world; player characters' and NPCs' commands sent
// through it reach them in the loaded demo world and walk them to their goals.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "QFLibNG/QFFile.h"
#include "RecordingAI.h"
#include "RunningGameServices.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTArchive.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/elements/KTElementActor.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/KTElementKind.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTBeamMePoint.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTWorldServices.h"
#include "support/DemoTreeCopy.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/SilentInterface.h"

namespace {

constexpr uint32_t kRun = 21;

// A human that walks with a running animation of a hundred 4-unit steps in every direction; a
// civilian's level record is read past (profile id, the actor's place, the NPC's tail and the
// four flags), a player character's has none.
class Walker : public KTElementActor {
public:
    Walker(uint32_t kind, bool shown) : KTElementActor(kind, shown)
    {
        index.fill(KTNoRow);
        index[kRun] = 0;
        auto* table = new KTAnimationTable(16);
        for (KTAnimationRow& row : *table) {
            row.Resize(100);
            for (uint32_t i = 0; i < 100; ++i) row.steps[i] = 4;
        }
        sprite.table = table;
        sprite.ownsTable = 1;
        sprite.index = &index;
        m_placement.footprintBox = QFGeoBoundingBox2D(-8, -6, 8, 6);
        SetPosture(KTPosture::Standing);
    }
    bool LoadFromLevel(QFFile& file, KTEngine& world) override
    {
        if (!KTElementKind::IsCivilian(Kind())) return true;
        uint32_t profile = 0;
        uint16_t route = 0, alertRoute = 0;
        uint8_t scriptFlag = 0, status = 0, post = 0;
        if (file.ReadWriteValue(profile) < 0 || !KTElementActor::LoadFromLevel(file, world) ||
            file.ReadWriteValue(route) < 0 || file.ReadWriteValue(alertRoute) < 0 ||
            file.ReadWriteValue(scriptFlag) < 0)
            return false;
        std::string scriptName;
        if (scriptFlag == 1 && !SerializeString(file, scriptName)) return false;
        if (file.ReadWriteValue(status) < 0 || file.ReadWriteValue(post) < 0) return false;
        uint8_t rest[8] = {};
        if (post == 1 && file.ReadWrite(rest, 8) != 0) return false;
        return file.ReadWrite(rest, 4) == 0;
    }
    void Display() override {}
    // The group's characters stand at their arrival points.
    void PrepareForMission(const KTBeamMePoint& point) override
    {
        m_placement.layer = point.layer;
        m_placement.sector = point.sector;
        m_placement.projectionArea = point.projectionArea;
        m_placement.direction = m_placement.targetDirection = static_cast<int32_t>(point.direction & 0xF);
        m_placement.SetMapPosition(
            KTMapPosition(point.position.x, point.position.y, point.layer, point.sector));
    }
    int32_t SelectAnimationA(const KTSequenceElement&) override { return kRun; }
    KTAnimationIndex index{};
};

class WalkerFactory : public KTElementFactory {
public:
    KTWorldElement* Create(uint32_t kind, KTElementClassCode code, bool shown) override
    {
        // The soldier is of its own class.
        if (KTElementKind::CategoryOf(kind) == KTElementCategory::Human &&
            code != KTElementClassCode::Soldier) {
            auto* walker = new Walker(kind, shown);
            walker->SetClassCode(code);
            return walker;
        }
        return KTElementsFactory().Create(kind, code, shown);
    }  // The mission's own player character reads its record as its class does.
    KTWorldElement* LoadFromMission(QFFile& file, KTEngine& world) override
    {
        return KTElementsFactory().LoadFromMission(file, world);
    }
};

// A go-to of the actor sent through the current manager, as the player's orders and the AI
// send theirs.
void SendGoTo(int32_t actor, const QFGeoPoint2D& goal, KTSector* sector)
{
    auto command = std::make_unique<KTSequenceElementMovement>(1, static_cast<int32_t>(ActorCommand::GoTo),
                                                               actor, 0, 1.0f);
    command->targetPosition = KTMapPosition(goal.x, goal.y, 0, sector);
    KTSequenceManager::Current()->CreateSequence(std::move(command));
}

TEST(KTMissionSequences, CommandsSentThroughTheMissionsManagerWalkItsActors)
{
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    WalkerFactory factory;
    elementstest::RecordingAIScope recordingAI;
    KTElementFactory::Set(&factory);
    {
        KTWorldServices services;
        EXPECT_EQ(KTSequenceManager::Current(), nullptr);
        services.CreateWorld();
        KTEngine& world = *services.World();
        EXPECT_EQ(KTSequenceManager::Current(), &world.SequenceManager());
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = "demo";
        settings.missionFileName = "demo";
        settings.scriptsOn = false;
        demo::GroupLoadHost group;
        KTLevelLoad load(world, nullptr, settings, &group);
        ASSERT_TRUE(load.Run());
        // The mission's own player character first, then the group's.
        ASSERT_EQ(world.PlayerCharacters().size(), 3u);
        ASSERT_FALSE(world.Npcs().empty());
        services.StartPathFinder();

        // The first player character and the first NPC each go 40 units along x.
        struct Goal {
            int32_t id;
            QFGeoPoint2D at;
        };
        std::vector<Goal> goals;
        for (int32_t id : {world.PlayerCharacters()[1], world.Npcs()[0]}) {
            auto* actor = dynamic_cast<Walker*>(world.FindById(id));
            ASSERT_NE(actor, nullptr);
            // The manager resolves the actor by its id in this world.
            EXPECT_EQ(world.SequenceManager().FindActor(id), actor);
            const QFGeoPoint2D from = actor->Placement().mapPosition;
            goals.push_back({id, QFGeoPoint2D(from.x + 40.0f, from.y)});
            SendGoTo(id, goals.back().at, actor->Placement().sector);
        }
        auto arrived = [&] {
            for (const Goal& goal : goals) {
                const QFGeoPoint2D at =
                    static_cast<KTElement*>(world.FindById(goal.id))->Placement().mapPosition;
                if (std::hypot(at.x - goal.at.x, at.y - goal.at.y) > 4.0f) return false;
            }
            return true;
        };
        for (int i = 0; i < 2000 && !arrived(); ++i) ASSERT_EQ(services.UpdateWorld(), EndCode::None);
        EXPECT_TRUE(arrived());
        services.StopPathFinder();
        services.DeleteWorld();
        EXPECT_EQ(KTSequenceManager::Current(), nullptr);
    }
    KTElementFactory::Set(nullptr);
}

// The group order on the demo mission: its two player characters, selected together, are sent
// by one order to the point; a pair gathers on the circle about it, the one farther from the
// circle's first spot taking it. Each gets its own walk there, closed by command 98.
TEST(KTMissionSequences, AGroupOrderSendsBothCharactersToTheirSpots)
{
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    WalkerFactory factory;
    elementstest::RecordingAIScope recordingAI;
    KTElementFactory::Set(&factory);
    {
        KTWorldServices services;
        services.CreateWorld();
        KTEngine& world = *services.World();
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = "demo";
        settings.missionFileName = "demo";
        settings.scriptsOn = false;
        demo::GroupLoadHost group;
        KTLevelLoad load(world, nullptr, settings, &group);
        ASSERT_TRUE(load.Run());
        // The group's two characters; the mission's own one waits deactivated in room B.
        std::vector<KTElement*> pcs;
        std::vector<int32_t> groupIds;
        for (int32_t id : world.PlayerCharacters()) {
            auto* pc = static_cast<KTElement*>(world.FindById(id));
            if (!pc->IsActivated()) continue;
            pcs.push_back(pc);
            groupIds.push_back(id);
            KTMessageData add(ElementCommand::AddToSelection, pcs.back());
            KTMessenger::GetInstance()->Dispatch(add);
        }
        ASSERT_EQ(pcs.size(), 2u);
        ASSERT_EQ(world.Selection(), groupIds);
        // Halfway between them (they stand at (256, 256) and (320, 320)), 80 units further
        // down, on the ground they stand on.
        const QFGeoPoint2D point(288, 368);
        KTSector* ground = pcs[0]->Placement().sector;
        world.View().SetHoveredSector(ground);
        KTSequenceManager& manager = world.SequenceManager();
        const uint32_t before = manager.SequenceCount();
        world.OrderSelectionTo(KTMapPosition(point.x, point.y, 0, ground), false, 19, false);
        ASSERT_EQ(manager.SequenceCount(), before + 2);
        const QFGeoPoint2D spots[] = {{288, 345}, {288, 391}};
        for (uint32_t i = 0; i < 2; ++i) {
            KTSequence& walk = manager.SequenceAt(before + i);
            ASSERT_EQ(walk.ElementCount(), 2u);
            EXPECT_EQ(walk.ElementAt(0).actorId, pcs[i]->Id());
            EXPECT_EQ(walk.ElementAt(0).type, static_cast<int32_t>(ActorCommand::GoTo));
            EXPECT_EQ(walk.ElementAt(1).type, static_cast<int32_t>(ActorCommand::CloseMovement));
            EXPECT_NEAR(walk.ElementAt(0).targetPosition.x, spots[i].x, 0.01f);
            EXPECT_NEAR(walk.ElementAt(0).targetPosition.y, spots[i].y, 0.01f);
            EXPECT_EQ(walk.ElementAt(0).targetPosition.sector, ground);
        }
        services.DeleteWorld();
    }
    KTElementFactory::Set(nullptr);
}

// The diary commands of a script reach the running mission's history: an exclamation the
// speaker's line, a popup text its text alone (here what the mission says when its level has
// no popup texts); both end at once.
TEST(KTMissionSequences, DiaryCommandsAddTheirLinesToTheHistory)
{
    fixtures::SilentInterfaceScope silentInterface;
    elementstest::RunningGameServices services;
    KTWorldServices& world = services.world;
    {
        KTGame game(nullptr, nullptr, nullptr);
        ASSERT_NE(world.World(), nullptr);
        KTSequenceElementGeneric exclamation(1, static_cast<int32_t>(WorldCommand::AddExclamationToDiary),
                                             -1);
        exclamation.AddField(19, 3);
        exclamation.AddField(21, 0);
        exclamation.AddField(0, -1);
        KTSequenceElementGeneric popup(2, static_cast<int32_t>(WorldCommand::AddPopupTextToDiary), -1);
        popup.AddField(23, 4);
        world.World()->RunSequence(exclamation);
        ASSERT_EQ(game.GetHistory().Lines().size(), 1u);
        world.World()->RunSequence(popup);
        ASSERT_EQ(game.GetHistory().Lines().size(), 2u);
        EXPECT_EQ(game.GetHistory().Lines()[1], u"No popup texts for the current level !");
        EXPECT_EQ(exclamation.state, KTCommandState::Done);
        EXPECT_EQ(popup.state, KTCommandState::Done);
    }
    KTMessenger::DeleteInstance();
    KTApplication::ResetFlags();
}

}  // namespace
