// The civilian: an escorted civilian following its escort, the escort taken and ended by
// clicks, a bribe's cursor and price, the talk's answer, the reporter's flash, death ending
// escortability, and the CIVI record read back from our writer.
#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTCodes.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/sequences/KTOrder.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "support/DemoTreeCopy.h"
#include "support/SilentDebugDraw.h"
#include "tools/MissionFiles.h"
#include "tools/NpcRecordFiles.h"

#include "NpcFixture.h"

namespace {

// Opens what the tests must reach from outside: the placement, to stand the civilian anywhere
// without a level record, and the recording AI, whose event list shows what the civilian told it.
class Civilian : public KTElementActorCivilian {
public:
    Civilian() : KTElementActorCivilian(true) {}
    elementstest::RecordingAI& Mind() { return elementstest::RecordingAI::Of(*this); }
    KTPositionInterface& Where() { return m_placement; }
};

// A player character of a side.
class Pc : public humantest::TestHuman {
public:
    explicit Pc(int32_t playerSide) : TestHuman(KTElementKind::PlayerCharacter), side(playerSide) {}
    int32_t GetSide() const override { return side; }
    int32_t side;
};

// Fills the level of NpcTest with civilians and player characters. The elements get bare pointers
// to man, bribe and the entries of records, which are members so that they stay valid for the
// whole test body.
class KTElementActorCivilianTest : public npctest::NpcTest {
protected:
    Civilian& AddCivilian(const QFVector3& at = QFVector3(150, 150, 0))
    {
        auto* civilian = new Civilian;
        civilian->profile = &man;
        // The vector holds pointers, so a record stays at its address when later civilians make
        // the vector grow, and the bare pointer in character remains good.
        records.push_back(std::make_unique<KTStateHuman>(&man));
        civilian->character = records.back().get();
        civilian->Where().sector = level.Area();
        civilian->Where().worldPosition = at;
        // Only the world position is marked valid before Update, which leaves the map position to
        // be worked out from it.
        civilian->Where().placementFlags = KTPlacementValid::World;
        civilian->Where().Update();
        civilian->SetPosture(KTHumanPosture::Standing);
        // Profile, record, placement and posture are all set before the world takes the civilian.
        // The pointer is handed over here and the tests never delete it.
        level.world->AddElement(civilian, false, true, -1);
        return *civilian;
    }
    Pc& AddPc(const QFVector3& at, int32_t side = 0)
    {
        auto* pc = new Pc(side);
        pc->Where().sector = level.Area();
        pc->PlaceAt(at);
        level.world->AddElement(pc, false, true, -1);
        return *pc;
    }
    // The walks registered for the actor: their type, target and follow-up's first element.
    std::vector<KTSequenceElement*> WalksOf(int32_t actorId)
    {
        std::vector<KTSequenceElement*> walks;
        for (uint32_t i = 0; i < manager.SequenceCount(); ++i) {
            KTSequence& sequence = manager.SequenceAt(i);
            // The count is checked first because an empty sequence has no element 0. Only the
            // first element is examined, so a Follow further down a sequence is not found.
            if (sequence.ElementCount() > 0 && sequence.ElementAt(0).actorId == actorId &&
                sequence.ElementAt(0).type == static_cast<int32_t>(ActorCommand::Follow))
                walks.push_back(&sequence.ElementAt(0));
        }
        return walks;
    }
    // Gives the codes in the order the AI recorded them. Nothing clears that list, so a later
    // expectation in the same test repeats the earlier events.
    std::vector<int32_t> Events(Civilian& civilian)
    {
        std::vector<int32_t> events;
        for (const KTStimulus& s : civilian.Mind().events) events.push_back(s.event);
        return events;
    }
    // A bribe of that many pieces in the character's hands.
    void GiveBribe(Pc& pc, uint32_t pieces)
    {
        // All bribe objects share this one profile. Each call writes the same values again, so
        // objects made earlier are not disturbed.
        bribe.type = KTObjectType::Stuff;
        bribe.subtype = KTObjectSubtype::Bribe;
        bribe.skill = KTSkill::Charisma;
        auto* object = new KTElementObject();
        object->InitFromProfile(&bribe, nullptr, nullptr, 0);
        object->count = static_cast<int32_t>(pieces);
        level.world->AddElement(object, false, true, -1);
        // The object goes straight into the hand, without a walk or a pick-up, and its id is read
        // only after the world has taken it.
        pc.heldObjectId = object->Id();
    }

    KTCharacterProfile man;
    KTObjectProfile bribe;
    std::vector<std::unique_ptr<KTStateHuman>> records;
};

TEST_F(KTElementActorCivilianTest, AnEscortedCivilianStandingStillFollowsBeyond115UnitsOrFromAnotherSector)
{
    struct Row {
        float distance;
        bool otherSector;
        bool follows;
    };
    // In the same sector 116 units start a walk and 115 do not, so the limit itself is excluded.
    // From another sector even 10 units are enough, but there is an upper bound: 299990 still
    // follows and 300010 no longer does.
    const Row rows[] = {
        {116, false, true},   {115, false, false},   {115, true, true},
        {299990, true, true}, {300010, true, false}, {10, true, true},
    };
    for (const Row& row : rows) {
        // Each row adds a new pair and the earlier ones stay in the world. WalksOf filters by
        // actor id, which keeps the rows apart.
        Civilian& civilian = AddCivilian();
        Pc& pc = AddPc(QFVector3(150 + row.distance, 150, 0));
        // A null sector differs from the one the player character stands in, and that is enough to
        // count as another sector.
        if (row.otherSector) civilian.Where().sector = nullptr;
        civilian.escortable = 1;
        civilian.escortId = pc.Id();
        KTOrder standing;
        standing.animation = 0;
        // Running the standing order is what makes the civilian check its distance, so the test
        // needs no world tick.
        civilian.RunAction(&standing);
        const std::vector<KTSequenceElement*> walks = WalksOf(civilian.Id());
        ASSERT_EQ(walks.size(), row.follows ? 1u : 0u) << row.distance << " " << row.otherSector;
        if (!row.follows) continue;
        const KTSequenceElement& walk = *walks[0];
        EXPECT_EQ(walk.targetElement, pc.Id());
        // The walk ends at 100 units, 15 below the distance that starts one, so a civilian that
        // has just arrived does not set off again at its escort's first small step.
        EXPECT_EQ(walk.stopDistance, 100.0f);
        EXPECT_EQ(walk.flags, 512u);
        ASSERT_TRUE(walk.followUp && walk.followUp->ElementCount() == 1);
        EXPECT_EQ(walk.followUp->ElementAt(0).type, static_cast<int32_t>(ActorCommand::Idle));
    }
    // Not escortable, nobody follows.
    Civilian& civilian = AddCivilian();
    // At 350 units the escort is far enough away to be followed, so only the escortable flag,
    // which is not set here, can explain that no walk appears.
    civilian.escortId = AddPc(QFVector3(500, 150, 0)).Id();
    KTOrder standing;
    standing.animation = 0;
    civilian.RunAction(&standing);
    EXPECT_TRUE(WalksOf(civilian.Id()).empty());
}

TEST_F(KTElementActorCivilianTest, ASecondClickOfItsEscortEndsTheEscortAndAnotherCharacterTakesItOver)
{
    Civilian& civilian = AddCivilian();
    civilian.escortable = 1;
    // The civilian stands at x 150, so the first character is 30 units away and the second 10. The
    // choice between them below rests on this.
    Pc& first = AddPc(QFVector3(180, 150, 0));
    Pc& second = AddPc(QFVector3(160, 150, 0));
    const QFGeoPoint2D point(150, 150);
    // A reference to the world's own list, so each assignment below changes who is selected in the
    // world.
    auto& selection = level.world->Selection();
    selection = {first.Id()};
    EXPECT_TRUE(civilian.Interact(2, point, first.Id(), 0));
    EXPECT_EQ(civilian.GetEscort(), first.Id());
    EXPECT_EQ(Events(civilian), std::vector<int32_t>{KTAIEvent::EscortStart});
    // With both selected the nearer one alone leads it: the first is refused.
    selection = {first.Id(), second.Id()};
    EXPECT_FALSE(civilian.Interact(2, point, first.Id(), 0));
    EXPECT_TRUE(civilian.Interact(2, point, second.Id(), 0));
    EXPECT_EQ(civilian.GetEscort(), second.Id());
    // Passing from one escort to another sends the AI no event: the list still holds the single
    // start from the first click.
    EXPECT_EQ(Events(civilian), std::vector<int32_t>{KTAIEvent::EscortStart});
    // Both are still selected and the second is the nearer, so its click is accepted. As it
    // already leads the civilian, the click ends the escort, resets the id to -1 and sends
    // EscortEnd.
    EXPECT_TRUE(civilian.Interact(2, point, second.Id(), 0));
    EXPECT_EQ(civilian.GetEscort(), -1);
    EXPECT_EQ(Events(civilian), (std::vector<int32_t>{KTAIEvent::EscortStart, KTAIEvent::EscortEnd}));
    // The cursors: free to lead, then led by another.
    civilian.SetInteractionCursor(2, second.Id());
    EXPECT_EQ(level.world->ShownCursor(), CursorId::CivilianEscort);
    // Written directly, so no click or event is involved. The cursor is then asked for the second
    // character while the first one leads.
    civilian.escortId = first.Id();
    civilian.SetInteractionCursor(2, second.Id());
    EXPECT_EQ(level.world->ShownCursor(), CursorId::CivilianEscortTaken);
}

TEST_F(KTElementActorCivilianTest, ABribeOnAnEmptyQueueIsRefusedShows325AndIsStillTakenWithoutAWalk)
{
    Civilian& civilian = AddCivilian();
    Pc& pc = AddPc(QFVector3(180, 150, 0));
    // Ten pieces cover even the highest price, 6 at skill 0, so the refusal comes from the empty
    // queue and not from too small a bribe.
    GiveBribe(pc, 10);
    EXPECT_FALSE(civilian.AcceptsInteraction(2, QFGeoPoint2D(150, 150), pc.Id()));
    civilian.SetInteractionCursor(2, pc.Id());
    EXPECT_EQ(level.world->ShownCursor(), CursorId::CivilianBribeShort);
    EXPECT_TRUE(civilian.Interact(2, QFGeoPoint2D(150, 150), pc.Id(), 0));
    // The click counts as answered, yet no Follow sequence is registered for the player character.
    // A true result from Interact therefore does not prove that a walk was started.
    EXPECT_TRUE(WalksOf(pc.Id()).empty());
}

TEST_F(KTElementActorCivilianTest, TheBribesPriceIsSixLessTheSkillBelowFiveAndOneFromFive)
{
    struct Row {
        uint32_t skill, pieces;
        int32_t price;
        uint16_t cursor;
    };
    // With skill 2 the price is 6 - 2 = 4, so 4 pieces are enough and 3 are short. Skill 0 costs 6
    // and skill 4 costs 2. At skill 5 the price is 1, which no pieces at all cannot meet.
    const Row rows[] = {
        {2, 4, 4, CursorId::CivilianBribe}, {2, 3, 4, CursorId::CivilianBribeShort},
        {0, 6, 6, CursorId::CivilianBribe}, {4, 2, 2, CursorId::CivilianBribe},
        {5, 1, 1, CursorId::CivilianBribe}, {5, 0, 1, CursorId::CivilianBribeShort},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(KTElementActorCivilian::BribePrice(static_cast<int32_t>(row.skill)), row.price)
            << row.skill;
        Civilian& civilian = AddCivilian();
        // Something must be queued first. With an empty queue the cursor shows the short bribe
        // however many pieces are held, and the rows could not tell the prices apart.
        civilian.QueueInteraction(1, civilian.Id(), 1, 0);
        Pc& pc = AddPc(QFVector3(180, 150, 0));
        pc.record->SetSkillLevel(KTSkill::Charisma, row.skill);
        GiveBribe(pc, row.pieces);
        civilian.SetInteractionCursor(2, pc.Id());
        EXPECT_EQ(level.world->ShownCursor(), row.cursor) << row.skill << " " << row.pieces;
        // Offered: the character walks up to the civilian and bribes it.
        EXPECT_TRUE(civilian.Interact(2, QFGeoPoint2D(150, 150), pc.Id(), 0));
        // The rows that fall short of the price expect the same walk and the same Bribe follow-up.
        // Only the cursor distinguishes them.
        const std::vector<KTSequenceElement*> walks = WalksOf(pc.Id());
        ASSERT_EQ(walks.size(), 1u);
        ASSERT_TRUE(walks[0]->followUp && walks[0]->followUp->ElementCount() == 1);
        EXPECT_EQ(walks[0]->followUp->ElementAt(0).type, static_cast<int32_t>(ActorCommand::Bribe));
    }
}

// The talk is the click's answer once the walk to the civilian is handed over, so that no move
// order of the same click replaces it.
TEST_F(KTElementActorCivilianTest, ATalkAnswersTrueOnceTheWalkToTheCivilianIsHandedOver)
{
    Civilian& civilian = AddCivilian();
    civilian.talkFlag = 1;
    Pc& cop = AddPc(QFVector3(200, 150, 0), 1);
    civilian.SetInteractionCursor(2, cop.Id());
    EXPECT_EQ(level.world->ShownCursor(), CursorId::CivilianTalk);
    EXPECT_TRUE(civilian.Interact(2, QFGeoPoint2D(150, 150), cop.Id(), 0));
    const std::vector<KTSequenceElement*> walks = WalksOf(cop.Id());
    ASSERT_EQ(walks.size(), 1u);
    EXPECT_EQ(walks[0]->targetElement, civilian.Id());
    // The cop already stands exactly 50 units away and a walk is registered all the same, because
    // the talk hangs on it as its follow-up.
    EXPECT_EQ(walks[0]->stopDistance, 50.0f);
    ASSERT_TRUE(walks[0]->followUp && walks[0]->followUp->ElementCount() == 1);
    // The partner's id is stored in the derived element, so the base reference has to be cast.
    // Casting a pointer gives null on a wrong type, which the next check reports.
    const auto* talk = dynamic_cast<KTSequenceElementDerived*>(&walks[0]->followUp->ElementAt(0));
    ASSERT_NE(talk, nullptr);
    EXPECT_EQ(talk->type, static_cast<int32_t>(ActorCommand::FacePartner));
    EXPECT_EQ(talk->value, civilian.Id());
    // A character of the other side is not offered the talk.
    Pc& gangster = AddPc(QFVector3(200, 150, 0), 0);
    // The gangster stands where the cop stood and differs only in its side, so distance cannot be
    // the reason that no walk is registered.
    civilian.Interact(2, QFGeoPoint2D(150, 150), gangster.Id(), 0);
    EXPECT_TRUE(WalksOf(gangster.Id()).empty());
}

TEST_F(KTElementActorCivilianTest, AReportersFlashLightsWhoStandsInFrontWithin300)
{
    // The civilian only points to this profile, so the type is set before it is created and is in
    // place from the start.
    man.characterType = KTCharacterType::Reporter;
    Civilian& reporter = AddCivilian(QFVector3(400, 300, 0));
    // Facing along +x.
    reporter.Where().direction = static_cast<int32_t>(QFGeoVector2D(1, 0).Sector16(1.0f));
    // The reporter is at x 400, so near is 299 units ahead and far 301, one on each side of the
    // limit. The other two are 100 units away, well within reach, so their direction alone
    // decides.
    Pc& near = AddPc(QFVector3(699, 300, 0));
    Pc& far = AddPc(QFVector3(701, 300, 0));
    Pc& behind = AddPc(QFVector3(300, 300, 0));
    Pc& aside = AddPc(QFVector3(400, 400, 0));
    reporter.FlashOnlookers();
    EXPECT_EQ(near.lightOverrideTicks, 3);
    EXPECT_EQ(far.lightOverrideTicks, 0);
    EXPECT_EQ(behind.lightOverrideTicks, 0);
    // Square to its facing: four steps away, still lit.
    EXPECT_EQ(aside.lightOverrideTicks, 3);
    // The reporter stands at distance 0 from itself and must not be lit by its own flash.
    EXPECT_EQ(reporter.lightOverrideTicks, 0);
}

TEST_F(KTElementActorCivilianTest, AKilledEscortableCivilianIsNoLongerEscortableAndKeepsItsEscort)
{
    Civilian& civilian = AddCivilian();
    Pc& pc = AddPc(QFVector3(200, 150, 0));
    civilian.SetEscortable(true);
    civilian.SetEscort(pc.Id(), true);
    EXPECT_TRUE(civilian.IsEscortable());
    civilian.Die(-1, -1);
    EXPECT_FALSE(civilian.IsEscortable());
    // Death takes away only the escortable flag. The escort's id stays, so code that reads
    // GetEscort must not conclude from it that the civilian can still be led.
    EXPECT_EQ(civilian.GetEscort(), pc.Id());
    EXPECT_EQ(civilian.GetSide(), 1);
    EXPECT_TRUE(civilian.MatchesClassMask(0x2));
    // This mask holds every bit except 0x2, so together with the check above it shows that no
    // other class bit matches a civilian.
    EXPECT_FALSE(civilian.MatchesClassMask(~0x2u));
}

// The dot that travels from an escorted civilian to its escort, ten units further each frame,
// through the debug drawing.
TEST_F(KTElementActorCivilianTest, TheEscortDotTravelsTenUnitsAFrameAndStartsAgainPastTheEscort)
{
    // Notes the distance as it is passed in, before the civilian moves the dot on. The parameter
    // is a reference, but this drawing leaves it unchanged, so the steps recorded come from the
    // civilian alone.
    struct Dots : testsupport::SilentDebugDraw {
        void DrawTravellingDot(const QFGeoPoint2D& from, const QFGeoPoint2D& to, float& distance, float h,
                               uint16_t colour) override
        {
            EXPECT_EQ(h, 2.0f);
            EXPECT_EQ(colour, 0xABCD);
            ends.emplace_back(from, to);
            distances.push_back(distance);
        }
        std::vector<std::pair<QFGeoPoint2D, QFGeoPoint2D>> ends;
        std::vector<float> distances;
    } dots;
    KTLevelDebugDraw::SetCurrent(&dots);
    Civilian& civilian = AddCivilian();
    Pc& pc = AddPc(QFVector3(175, 150, 0));
    civilian.SetEscortable(true);
    civilian.SetEscort(pc.Id(), false);
    // Starting from a known 0 makes the first recorded distance 0.
    civilian.escortLinePhase = 0.0f;
    bool skip = true;
    for (int frame = 0; frame < 4; ++frame) civilian.PrepareOverheadIcons(skip);
    // The current drawing is a bare pointer to a local object, so it is taken back before dots
    // goes out of scope. It also sets up the last step, which runs without a drawing.
    KTLevelDebugDraw::SetCurrent(nullptr);
    // 25 units apart: 0, 10, 20, then past the escort it starts again.
    EXPECT_EQ(dots.distances, (std::vector<float>{0, 10, 20, 0}));
    // After 20 the next step gives 30, which is past the 25 units, so the fourth frame draws at 0
    // and then moves on to 10.
    EXPECT_EQ(civilian.escortLinePhase, 10.0f);
    ASSERT_EQ(dots.ends.size(), 4u);
    EXPECT_EQ(dots.ends[0].first, civilian.Placement().mapPosition);
    EXPECT_EQ(dots.ends[0].second, pc.Placement().mapPosition);
    // Without a debug drawing the dot still moves on.
    civilian.PrepareOverheadIcons(skip);
    EXPECT_EQ(civilian.escortLinePhase, 20.0f);
}

// Adds a scratch copy of the demo tree and the sprites read from it, for the tests that load a
// civilian from a record file.
class KTElementActorCivilianRecordTest : public KTElementActorCivilianTest {
protected:
    KTElementActorCivilianRecordTest()
    {
        std::string error;
        // A constructor cannot use ASSERT, which returns from the function, so a failed copy is
        // reported here and the test goes on.
        EXPECT_TRUE(testsupport::CopyDemoTree(tree.Path(), error)) << error;
        sprites = std::make_unique<testsupport::DemoEffectSprites>(tree.Path());
    }
    testsupport::ScratchDir tree;
    // A pointer, because the sprites can be made only once the tree has been copied. Declared
    // after tree, it is destroyed before the directory it was read from.
    std::unique_ptr<testsupport::DemoEffectSprites> sprites;
};

TEST_F(KTElementActorCivilianRecordTest, ACiviRecordReadsBackWithItsFlagsAndTheSavegameKeepsThem)
{
    fixtures::CivilianRecord record = fixtures::DemoCivilian();
    record.npc.actor.x = 180, record.npc.actor.y = 190;
    record.npc.npc.scriptFlag = true;  // an empty class name binds nothing
    record.npc.npc.legalStatus = 2;
    record.talkValue = 7;
    record.talkFlag = 1;
    record.escortable = 1;
    record.raisesAlarm = 1;
    const std::string bytes = fixtures::CivilianRecordBytes(record);
    testsupport::WriteFile(tree.Path() / "record.bin", bytes);
    auto owned = std::make_unique<KTElementActorCivilian>();
    {
        QFFile file;
        ASSERT_EQ(file.Open((tree.Path() / "record.bin").string(), QFFile::ModeRead), 0);
        ASSERT_TRUE(owned->LoadFromLevel(file, *level.world));
        // The reader must stop exactly at the end of the record. Stopping short or reading on
        // would put whatever follows it in a level file out of step.
        EXPECT_EQ(file.Tell(), static_cast<int32_t>(bytes.size()));
    }
    // The reference is taken before release, which leaves owned empty. From the next line on the
    // world has the pointer and the test works through the reference.
    KTElementActorCivilian& civilian = *owned;
    level.world->AddElement(owned.release(), true, true, -1);
    ASSERT_NE(civilian.profile, nullptr);
    EXPECT_EQ(civilian.profile->id, fixtures::ProfileIdOf("CIV1"));
    EXPECT_EQ(civilian.Placement().mapPosition, QFGeoPoint2D(180, 190));
    EXPECT_EQ(civilian.legalStatus, 2);
    EXPECT_EQ(civilian.talkValue, 7u);
    EXPECT_EQ(civilian.talkFlag, 1u);
    EXPECT_TRUE(civilian.IsEscortable());
    EXPECT_EQ(civilian.raisesAlarm, 1);
    ASSERT_NE(civilian.character, nullptr);
    EXPECT_EQ(civilian.character->GetProfile(), civilian.profile);
    EXPECT_EQ(civilian.ClassCode(), KTElementClassCode::Civilian);

    // The savegame part: the flags and the escort, by its id.
    Pc& pc = AddPc(QFVector3(200, 150, 0));
    civilian.SetEscort(pc.Id(), false);
    civilian.escortLinePhase = 30.0f;
    const std::string path = (tree.Path() / "civilian.sav").string();
    {
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(civilian.Serialize(file));
    }
    // All the saved fields are overwritten with other values, so the checks after reading can pass
    // only with what the file holds. The talk value, for example, goes from 7 to 0 and back to 7.
    civilian.talkValue = civilian.talkFlag = 0;
    civilian.escortable = civilian.raisesAlarm = 0;
    civilian.escortId = -1;
    civilian.escortLinePhase = 0.0f;
    {
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        // The same method writes and reads, and the mode the file was opened in decides which. A
        // field added to it must keep the same place in both directions.
        ASSERT_TRUE(civilian.Serialize(file));
    }
    EXPECT_EQ(civilian.talkValue, 7u);
    EXPECT_EQ(civilian.talkFlag, 1u);
    EXPECT_EQ(civilian.escortable, 1);
    EXPECT_EQ(civilian.raisesAlarm, 1);
    EXPECT_EQ(civilian.GetEscort(), pc.Id());
    EXPECT_EQ(civilian.escortLinePhase, 30.0f);
}

TEST_F(KTElementActorCivilianRecordTest, ARecordNamingNoProfileStopsWithTheTableAndTheId)
{
    fixtures::CivilianRecord record = fixtures::DemoCivilian();
    record.profile = "GAN1";  // a soldier's
    testsupport::WriteFile(tree.Path() / "record.bin", fixtures::CivilianRecordBytes(record));
    QFFile file;
    ASSERT_EQ(file.Open((tree.Path() / "record.bin").string(), QFFile::ModeRead), 0);
    KTElementActorCivilian civilian;
    // Capturing starts before the load, because the message is printed on the way to the
    // exception.
    testing::internal::CaptureStderr();
    try {
        civilian.LoadFromLevel(file, *level.world);
        // Reached only if the load returns, which means that the unknown profile was accepted.
        ADD_FAILURE() << "read";
    } catch (const testsupport::FatalReport&) {
    }
    const std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(
        text.find("A record names profile \"GAN1\" (0x314E4147), which is not in the civilians table !"),
        std::string::npos)
        << text;
}

}  // namespace
