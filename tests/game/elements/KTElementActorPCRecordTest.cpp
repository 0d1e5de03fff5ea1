// How a player character enters a mission (a record of the mission's "PRIS" chunk, the
// initial actions) and its savegame record: the round trip, the older archive without the
// highlighted flag, the slots emptied before a load, and a failed part failing the record.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "PcDisplayFixture.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTArchiveVersions.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptable.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/world/KTBeamMePoint.h"
#include "tools/PcRecordFiles.h"
#include "tools/ProfileTables.h"

namespace {

class PcRecordTest : public pcdisplaytest::PcTest {
protected:
    PcRecordTest()
    {
        // The demo's tables with a ninth soldier row that names no figure.
        fixtures::ProfileTableSet set = fixtures::DemoProfileTables();
        fixtures::AddCharacterRow(set.soldiers, {"PRI1"});
        set.soldiers.Set(3, "");
        std::string error;
        EXPECT_TRUE(set.Write(level.dir.Path() / "tables", error)) << error;
        tables = std::make_unique<KTProfileManager>((level.dir.Path() / "tables").string());
        warnings.Clear();
    }
    std::string Path() const { return (level.dir.Path() / "pc").string(); }
    // Reads the records one after the other, as the world's loader does.
    std::vector<std::unique_ptr<KTElementActorPC>> ReadPris(const std::vector<fixtures::PcRecord>& records)
    {
        std::string bytes;
        for (const fixtures::PcRecord& r : records) bytes += fixtures::PcRecordBytes(r);
        testsupport::WriteFile(Path(), bytes);
        QFFile file;
        EXPECT_EQ(file.Open(Path(), QFFile::ModeRead), 0);
        std::vector<std::unique_ptr<KTElementActorPC>> made;
        for (size_t i = 0; i < records.size(); ++i)
            made.emplace_back(KTElementActorPC::LoadFromMission(file));
        EXPECT_EQ(file.Position(), bytes.size());
        return made;
    }
    bool Save(KTElementActorPC& from, uint32_t version = KTArchiveVersion::Written)
    {
        QFFile file;
        EXPECT_EQ(file.Open(Path(), QFFile::ModeWrite), 0);
        file.SetVersion(version);
        return from.Serialize(file);
    }
    bool Load(KTElementActorPC& into, uint32_t version = KTArchiveVersion::Written)
    {
        QFFile file;
        EXPECT_EQ(file.Open(Path(), QFFile::ModeRead), 0);
        file.SetVersion(version);
        return into.Serialize(file);
    }
    // Both sequences of the slot hold a walk.
    void Fill(KTElementActorPC& character, uint32_t slot)
    {
        auto* main = new KTSequence();
        main->AddElement(std::make_unique<KTSequenceElementMovement>(1, 32, character.Id(), 0, 1.0f));
        auto* followUp = new KTSequence();
        followUp->AddElement(std::make_unique<KTSequenceElement>(2, 98, character.Id()));
        ASSERT_TRUE(character.SetSequenceSlot(main, followUp, slot, 5));
    }

    std::unique_ptr<KTProfileManager> tables;
};

constexpr uint32_t PrisonerRow = 8;

fixtures::PcRecord Prisoner(const std::string& script = "", bool flag = false)
{
    fixtures::PcRecord r;
    r.actor.x = 300, r.actor.y = 200;
    r.actor.direction = 0x25;  // facing 5
    r.actor.idleAction = 377;
    r.actor.sector = 0;
    r.actor.layer = 0;
    r.actor.soundValue = 3;
    r.profileIndex = PrisonerRow;
    r.reserved = 0xDEADBEEF;
    r.scriptClass = script;
    r.scriptFlag = flag;
    return r;
}

// With no projection area (0xFFFF) neither area test runs; a flag without a name and, with the
// scripts off, a name read and left unbound, each leave the next record where it starts.
TEST_F(PcRecordTest, PrisRecordsArePlacedMadeOfTheirProfileAndReadWhole)
{
    const bool scripts = KTScriptable::ScriptsOn();
    KTScriptable::SetScriptsOn(false);
    auto made = ReadPris({Prisoner(), Prisoner("Guard"), Prisoner()});
    KTScriptable::SetScriptsOn(scripts);
    ASSERT_EQ(made.size(), 3u);
    for (const auto& character : made) {
        ASSERT_NE(character, nullptr);
        EXPECT_EQ(character->Placement().mapPosition.x, 300.0f);
        EXPECT_EQ(character->Placement().mapPosition.y, 200.0f);
        EXPECT_EQ(character->Placement().direction, 5);
        EXPECT_EQ(character->Placement().targetDirection, 5);
        EXPECT_EQ(character->Placement().projectionArea, nullptr);
        EXPECT_EQ(character->Placement().material, 3);
        EXPECT_EQ(character->Placement().sector, level.world->Grid().Sectors().At(0));
        // Its own record of the row it names.
        ASSERT_NE(character->CharacterRecord(), nullptr);
        EXPECT_EQ(character->CharacterRecord(), character->ownRecord.get());
        EXPECT_EQ(character->CharacterRecord()->GetProfile(), tables->GetSoldierTable()[PrisonerRow].get());
        EXPECT_FALSE(character->HasScriptClass());
        // Initial action 377: tied, stance normal.
        EXPECT_EQ(character->Posture(), KTHumanPosture::Tied);
        EXPECT_EQ(character->stance, KTStance::Normal);
    }
    EXPECT_FALSE(warnings.Saw("projection area"));
}

TEST_F(PcRecordTest, ABadPrisRecordIsRefusedWithItsReason)
{
    testsupport::WriteFile(Path(), fixtures::PcRecordBytes(Prisoner("", true)));
    testsupport::ExpectFatal(
        [&] {
            QFFile file;
            ASSERT_EQ(file.Open(Path(), QFFile::ModeRead), 0);
            delete KTElementActorPC::LoadFromMission(file);
        },
        "Script error: a scripted object had no valid script class name.");
    fixtures::PcRecord noRow = Prisoner();
    noRow.profileIndex = 99;
    testsupport::WriteFile(Path(), fixtures::PcRecordBytes(noRow));
    QFFile file;
    ASSERT_EQ(file.Open(Path(), QFFile::ModeRead), 0);
    EXPECT_EQ(KTElementActorPC::LoadFromMission(file), nullptr);
    EXPECT_TRUE(warnings.Saw("names soldier profile 99"));
    testsupport::WriteFile(Path(), fixtures::PcRecordBytes(Prisoner()).substr(0, 20));
    QFFile cut;
    ASSERT_EQ(cut.Open(Path(), QFFile::ModeRead), 0);
    EXPECT_EQ(KTElementActorPC::LoadFromMission(cut), nullptr);
}

// A member of the group placed at its arrival point: in the mission, its point, floor, area,
// ground and facing, its beam-me id and its portrait shown, started on the point's action.
TEST_F(PcRecordTest, TheTeamRecordPlacesItsMember)
{
    KTBeamMePoint point;
    point.position = QFGeoPoint2D(210, 180);
    point.layer = 0;
    point.sector = level.Area();
    point.groundMaterial = 2;
    point.direction = 0x13;
    point.index = 4;
    point.idleValue = 0;
    std::unique_ptr<KTStateHuman> member = std::make_unique<KTStateHuman>(&profile);
    point.member = member.get();
    auto* arriving = new KTElementActorPC();
    const uint32_t sequences = manager.SequenceCount();
    arriving->PrepareForMission(point);
    level.world->AddElement(arriving, true, true, -1);
    EXPECT_TRUE(member->IsInMission());
    EXPECT_EQ(arriving->CharacterRecord(), member.get());
    EXPECT_EQ(arriving->beamMeId, 4u);
    EXPECT_EQ(arriving->Placement().mapPosition.x, 210.0f);
    EXPECT_EQ(arriving->Placement().mapPosition.y, 180.0f);
    EXPECT_EQ(arriving->Placement().sector, level.Area());
    EXPECT_EQ(arriving->Placement().material, 2);
    EXPECT_EQ(arriving->Placement().direction, 3);
    EXPECT_EQ(arriving->Placement().targetDirection, 3);
    EXPECT_TRUE(portraits.visible[arriving]);
    EXPECT_FALSE(arriving->HasScriptClass());
    EXPECT_GT(manager.SequenceCount(), sequences) << "its initial action started";
}

// A team member enters with the objects the campaign keeps for it: each is made anew in the
// world as the character's inventory, and what the record carried in the world it left (an id
// of that world's) is not carried on.
TEST_F(PcRecordTest, TheTeamMemberCarriesTheCampaignsObjects)
{
    testsupport::ScratchDir game;
    testsupport::CurrentDirIn here{game.Path()};
    std::string error;
    ASSERT_TRUE(fixtures::DemoProfileTables().Write(game.Path() / "Data/Configuration", error)) << error;
    KTCampaign campaign;
    const KTObjectProfile* revolver =
        campaign.GetProfiles().FindObjectProfile(KTProfileManager::ParseProfileId("REVO"));
    ASSERT_NE(revolver, nullptr);
    auto* carried = new KTElementObject(KTElementKind::Object, false);
    ASSERT_TRUE(carried->InitFromProfile(revolver, nullptr, level.world.get(), 0));
    auto owned = std::make_unique<KTStateHuman>(&profile);
    KTStateHuman* member = owned.get();
    member->AddItem(carried->Id());
    campaign.AddToRoster(std::move(owned));
    campaign.AddToGroup(member);
    ASSERT_EQ(campaign.GetGroupEquipment().count(member), 1u);
    member->RemoveItem(carried->Id());
    member->AddItem(9999);  // an element of the world the member left

    KTBeamMePoint point;
    point.position = QFGeoPoint2D(210, 180);
    point.sector = level.Area();
    point.member = member;
    auto* arriving = new KTElementActorPC();
    arriving->BindCharacter(member);  // as the team loader binds it before the placement
    arriving->PrepareForMission(point);
    level.world->AddElement(arriving, true, true, -1);
    ASSERT_EQ(arriving->GetInventoryCount(), 1u);
    const int32_t id = arriving->GetInventoryObject(0);
    EXPECT_NE(id, carried->Id());
    auto* made = dynamic_cast<KTElementObject*>(static_cast<KTElement*>(level.world->FindById(id)));
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(made->GetObjectProfile(), revolver);
    EXPECT_EQ(made->ownerId, arriving->Id());
    EXPECT_FALSE(made->InWorld());

    // A savegame makes its carried objects again itself: the character it makes takes none.
    const size_t elements = level.world->Elements().size();
    std::unique_ptr<KTWorldElement> saved(
        KTElementsFactory().CreateSaved(KTElementClassCode::PlayerCharacter, member, nullptr));
    ASSERT_NE(saved, nullptr);
    EXPECT_EQ(level.world->Elements().size(), elements);
}

TEST_F(PcRecordTest, InitialActionsSetPostureAndStance)
{
    struct Case {
        uint32_t code;
        uint16_t posture;
        int32_t stance;
    };
    const Case cases[] = {{0, 1, 1}, {4, 1, 0}, {7, 2, 0}, {377, 6, 0}, {425, 1, 0}, {5, 1, 0}};
    for (const Case& c : cases) {
        pc->SetActionState(KTHumanPosture::Crouched, KTStance::Running);
        warnings.Clear();
        pc->SetInitialAction(c.code);
        EXPECT_EQ(pc->Posture(), c.posture) << c.code;
        EXPECT_EQ(pc->stance, c.stance) << c.code;
        EXPECT_EQ(warnings.Saw("ACHTUNG : Unknown initial action 5 !"), c.code == 5) << c.code;
    }
}

TEST_F(PcRecordTest, TheRecordComesBackWhole)
{
    std::unique_ptr<KTStateHuman> otherRecord;
    KTElementActorPC* target = Add(profile, otherRecord, QFGeoPoint2D(180, 150));
    pc->beamMeId = 3;
    pc->afterImageCounter = 8;
    pc->afterImagePoint = QFGeoPoint2D(11.5f, -4.0f);
    pc->highlighted = 1;
    pc->SetActivated(false);
    Fill(*pc, 1);
    ASSERT_TRUE(pc->SetSlotInteraction(2, target->Id(), 8, 4));
    pc->slotRunning[0] = 1;
    pc->pendingTargetId = target->Id();
    pc->reinforcementCountdown = 42;
    pc->teamIndex = 2;
    pc->restZone = level.Area();
    pc->seenSoldiers = 3;
    portraits.visible[pc] = true;
    portraits.ratings[pc] = 7;
    record->AddLifePoints(-4);
    ASSERT_TRUE(Save(*pc));

    // Read into a character whose slots hold sequences: they go first.
    Fill(*target, 0);
    pcdisplaytest::Commands commands;
    ASSERT_TRUE(Load(*target));
    EXPECT_EQ(target->beamMeId, 3u);
    EXPECT_EQ(target->afterImageCounter, 8u);
    EXPECT_EQ(target->afterImagePoint.x, 11.5f);
    EXPECT_EQ(target->afterImagePoint.y, -4.0f);
    EXPECT_EQ(target->highlighted, 1);
    EXPECT_EQ(target->activated, 0);
    EXPECT_EQ(target->slotMain[0], nullptr);
    EXPECT_EQ(target->slotFollowUp[0], nullptr);
    EXPECT_EQ(target->slotRunning[0], 1);
    ASSERT_NE(target->slotMain[1], nullptr);
    ASSERT_NE(target->slotFollowUp[1], nullptr);
    EXPECT_EQ(target->slotMain[1]->ElementCount(), 1u);
    EXPECT_EQ(target->slotFollowUp[1]->ElementAt(0).type, 98);
    EXPECT_EQ(target->slotValue[1], 5u);
    EXPECT_EQ(target->slotCode[2], KTSlotCode::Interaction);
    EXPECT_EQ(target->slotTarget[2], target->Id());
    EXPECT_EQ(target->slotFlags[2], 8);
    EXPECT_EQ(target->pendingTargetId, target->Id());
    EXPECT_EQ(target->reinforcementCountdown, 42);
    EXPECT_EQ(target->teamIndex, 2u);
    EXPECT_EQ(target->restZone, level.Area());
    EXPECT_EQ(target->seenSoldiers, 3u);
    EXPECT_TRUE(portraits.visible[target]);
    EXPECT_EQ(portraits.ratings[target], 7);
    EXPECT_EQ(otherRecord->GetLifePoints(), 6);
    // The restored flag reaches the interface and the world.
    EXPECT_EQ(commands.seen, std::vector<std::string>{"12:0"});
}

TEST_F(PcRecordTest, AnArchiveBeforeVersionSixKeepsTheHighlightedFlag)
{
    std::unique_ptr<KTStateHuman> otherRecord;
    KTElementActorPC* target = Add(profile, otherRecord, QFGeoPoint2D(180, 150));
    for (const uint32_t version : {5u, 6u}) {
        pc->highlighted = 0;
        target->highlighted = 1;
        ASSERT_TRUE(Save(*pc, version));
        ASSERT_TRUE(Load(*target, version));
        EXPECT_EQ(target->highlighted, version < 6 ? 1 : 0) << version;
    }
}

// A part that fails fails the record: the portrait's, or a file cut short.
TEST_F(PcRecordTest, AFailedPartFailsTheRecord)
{
    portraits.portraitPartWorks = false;
    EXPECT_FALSE(Save(*pc));
    EXPECT_TRUE(warnings.Saw("the portrait's part failed"));
    portraits.portraitPartWorks = true;
    ASSERT_TRUE(Save(*pc));
    const std::string bytes = testsupport::ReadFile(Path());
    testsupport::WriteFile(Path(), bytes.substr(0, bytes.size() - 2));
    EXPECT_FALSE(Load(*pc));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

}  // namespace
