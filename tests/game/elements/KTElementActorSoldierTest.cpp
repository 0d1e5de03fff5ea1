// The soldier: its attention meter as player characters notice it, the meter's icons, the EVIL
// record read back from our writer with its carried objects, a record naming no profile, the
// experience a kill earns, its side and class bits, and the weapon it takes in hand.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTSoldierProfile.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "tools/MissionFiles.h"
#include "tools/NpcRecordFiles.h"

#include "NpcFixture.h"

namespace {

// A soldier whose overhead icons are recorded: (record, picture, frame).
class Soldier : public KTElementActorSoldier {
public:
    Soldier() : KTElementActorSoldier(true) {}
    struct Icon {
        uint32_t record;
        uint16_t picture, frame;
        bool operator==(const Icon&) const = default;
    };
    // Nothing is drawn here. The calls pile up in icons until a test clears it, so a test that
    // prepares the icons more than once has to clear the list before each round.
    void ShowOverheadIconFrame(uint32_t record, uint16_t icon, uint16_t frame) override
    {
        icons.push_back({record, icon, frame});
    }
    std::vector<Icon> icons;
    // Opens the protected placement, so that a test can set the sector and refresh the position
    // directly.
    KTPositionInterface& Where() { return m_placement; }
};

// A player character whose awards are recorded.
class Pc : public humantest::TestHuman {
public:
    explicit Pc(const KTCharacterProfile* profile) : TestHuman(KTElementKind::PlayerCharacter, profile) {}
    // Takes the place of the human's own award, so a test sees the raw skill and points that the
    // dying soldier hands over, in the order of the calls.
    void AwardPoints(int32_t skill, int32_t points) override { awards.push_back({skill, points}); }
    std::vector<std::pair<int32_t, int32_t>> awards;
};

// The fixture owns the profiles and state records that its characters point to. The characters
// themselves are created with a bare new and handed to the level's world; no test deletes them.
class KTElementActorSoldierTest : public npctest::NpcTest {
protected:
    KTElementActorSoldierTest()
    {
        gangster.characterType = KTCharacterType::Gangster;
        gangster.maximumLife = 120;
    }
    // A soldier bound to the profile without its graphics.
    Soldier& AddSoldier(const KTSoldierProfile* profile = nullptr)
    {
        auto* soldier = new Soldier;
        // The profile is set by hand before the record is made, because the record on the next
        // line is built from it. No sprite or level record is read on this path.
        soldier->profile = profile ? profile : &gangster;
        records.push_back(std::make_unique<KTStateHuman>(soldier->profile));
        soldier->character = records.back().get();
        soldier->Where().sector = level.Area();
        soldier->SetMapPoint(QFGeoPoint2D(150, 150));
        soldier->SetPosture(KTHumanPosture::Standing);
        level.world->AddElement(soldier, false, true, -1);
        return *soldier;
    }
    // A player character of that charisma and rank.
    Pc& AddPc(uint32_t charisma, int32_t rank = 0)
    {
        // Each profile sits behind its own unique_ptr, so the address given to the character stays
        // valid when a later call makes the vector grow.
        pcProfiles.push_back(std::make_unique<KTCharacterProfile>());
        // The rank that NoteThreat weighs between two noticing characters is read from this field
        // of the profile.
        pcProfiles.back()->civilianValue = rank;
        auto* pc = new Pc(pcProfiles.back().get());
        // Charisma sets the speed of the meter: a level of 3 adds 3 + 1 = 4 a tick while the
        // character notices the soldier.
        pc->record->SetSkillLevel(KTSkill::Charisma, charisma);
        pc->Where().sector = level.Area();
        pc->PlaceAt(QFVector3(200, 150, 0));
        level.world->AddElement(pc, false, true, -1);
        return *pc;
    }
    // An object of the profile lying in the world.
    KTElementObject& AddObject(const KTObjectProfile& profile)
    {
        auto* object = new KTElementObject();
        object->InitFromProfile(&profile, nullptr, nullptr, 0);
        level.world->AddElement(object, false, true, -1);
        return *object;
    }

    KTSoldierProfile gangster;
    std::vector<std::unique_ptr<KTStateHuman>> records;
    std::vector<std::unique_ptr<KTCharacterProfile>> pcProfiles;
};

TEST_F(KTElementActorSoldierTest, NoticedTheMeterGainsCharismaPlusOneThenOneATickToFullAndStays)
{
    Soldier& soldier = AddSoldier();
    Pc& pc = AddPc(3);
    std::vector<uint32_t> seen, expected;
    // With charisma 3 the fast part takes 36 ticks, 4 to 144. The tick that starts at 140 still
    // adds 4, which is why the slow part begins at 145 and not at 141.
    for (uint32_t m = 4; m <= 144; m += 4) expected.push_back(m);
    // 57 ticks of one point lead from 144 to 201, and the five entries after them show that the
    // full meter neither wraps nor falls back.
    for (uint32_t m = 145; m <= 201; ++m) expected.push_back(m);
    for (int i = 0; i < 5; ++i) expected.push_back(201);
    // Noticed only until the meter passed 140: from there it climbs on its own.
    while (seen.size() < expected.size()) {
        // The notice has to be given again before each update in the fast part. FastUntil itself
        // still counts as fast, so the last notice falls on the tick that starts at 140.
        if (soldier.attentionMeter <= KTElementActorSoldier::FastUntil) soldier.NoteThreat(pc.Id());
        ASSERT_TRUE(soldier.Update());
        seen.push_back(soldier.attentionMeter);
    }
    EXPECT_EQ(seen, expected);
    // A full meter keeps its noticing character.
    soldier.NoteThreat(pc.Id());
    soldier.Update();
    EXPECT_EQ(soldier.noticingId, pc.Id());

    // Below 141 a tick with nobody noticing it empties the meter.
    Soldier& other = AddSoldier();
    // No NoteThreat comes before this update, so the meter drops from 100 to 0 in a single tick
    // instead of counting down.
    other.attentionMeter = 100;
    other.Update();
    EXPECT_EQ(other.attentionMeter, 0u);
}

TEST_F(KTElementActorSoldierTest, APcThatSeesTheSoldierFillsItsMeterAndTheMetersPictureFollows)
{
    Soldier& soldier = AddSoldier();
    soldier.Where().Update();  // where the PC's eyes look for it
    Pc& pc = AddPc(3);
    pc.PlaceAt(QFVector3(180, 150, 0));
    pc.sightRange = KTElementActorSoldier::BaseSightRange;
    // The character only looks for elements on its lists, so the soldier must be entered before
    // the first perception pass.
    pc.AddDetectable(soldier.Id(), 0);
    std::vector<uint32_t> meters;
    std::vector<uint16_t> pictures;
    for (int tick = 0; tick < 36; ++tick) {
        // Perception runs before the soldier's update, as the notice it gives is used up by that
        // update. In the reverse order the first tick would find nobody noticing and the meter
        // would still be 0 instead of 4.
        pc.UpdatePerception(false);
        ASSERT_TRUE(soldier.Update());
        meters.push_back(soldier.attentionMeter);
        soldier.icons.clear();
        bool skip = true;
        soldier.PrepareOverheadIcons(skip);
        // A picture of 0 stands for a tick without any icon, which keeps one entry per tick in the
        // list.
        pictures.push_back(soldier.icons.empty() ? 0 : soldier.icons.front().picture);
    }
    EXPECT_EQ(std::vector<uint32_t>(meters.begin(), meters.begin() + 3), (std::vector<uint32_t>{4, 8, 12}));
    // 36 ticks of 4 points make 144, just past the 140 where the picture changes from filling to
    // full.
    EXPECT_EQ(meters.back(), 144u);
    EXPECT_EQ(pictures.front(), KTElementActorSoldier::FillingPicture);
    EXPECT_EQ(pictures.back(), KTElementActorSoldier::FullPicture);
}

TEST_F(KTElementActorSoldierTest, OfTwoNoticingCharactersTheLargerRankCountsAndTheLaterOnEqualRanks)
{
    struct Row {
        int32_t firstRank, secondRank;
        bool secondCounts;
    };
    // The ranks decide and not the charisma: in the first row the second character has charisma 9
    // against 0 and still loses with rank 2 against 5. On 3 and 3 the one noted later replaces the
    // earlier one.
    for (const Row& row : {Row{5, 2, false}, Row{2, 5, true}, Row{3, 3, true}}) {
        Soldier& soldier = AddSoldier();
        Pc& first = AddPc(0, row.firstRank);
        Pc& second = AddPc(9, row.secondRank);
        soldier.NoteThreat(first.Id());
        soldier.NoteThreat(second.Id());
        EXPECT_EQ(soldier.noticingId, row.secondCounts ? second.Id() : first.Id()) << row.firstRank;
    }
    // Off its guard's default state, or out of action, nobody is noted.
    Soldier& busy = AddSoldier();
    // A soldier that is already attacking ignores the notice, so noticingId keeps its -1.
    busy.AI().state = KTAIState::Attacking;
    busy.NoteThreat(AddPc(1).Id());
    EXPECT_EQ(busy.noticingId, -1);
    Soldier& down = AddSoldier();
    down.SetPosture(KTHumanPosture::Tied);
    down.NoteThreat(AddPc(1).Id());
    EXPECT_EQ(down.noticingId, -1);
}

TEST_F(KTElementActorSoldierTest, TheMetersIconFillsBelow140AndShowsTheAttitudeFromThere)
{
    using Icon = Soldier::Icon;
    struct Row {
        uint32_t meter, attitude;
        uint8_t bubbles;
        std::vector<Icon> icons;
    };
    // Each icon is record, picture, frame. Below 140 the frame grows with the meter, from 0 at 1
    // to 6 at 139. From 140 the frame stands for the attitude, but is not its number: attitude 1
    // gives frame 4 and attitude 3 gives frame 2. An empty or full meter shows nothing unless the
    // bubble display is on; then 0 shows the first filling frame and 201 the attitude.
    const Row rows[] = {
        {0, 0, 0, {}},
        {1, 0, 0, {{1, 343, 0}}},
        {139, 0, 0, {{1, 343, 6}}},
        {140, 0, 0, {{1, 344, 0}}},
        {140, 1, 0, {{1, 344, 4}}},
        {150, 2, 0, {{1, 344, 5}}},
        {200, 3, 0, {{1, 344, 2}}},
        {200, 4, 0, {{1, 344, 1}}},
        {200, 5, 0, {{1, 344, 3}}},
        {200, 6, 0, {}},  // no frame for that attitude
        {201, 0, 0, {}},
        {201, 2, 1, {{1, 344, 5}}},
        {0, 0, 1, {{1, 343, 0}}},
    };
    Soldier& soldier = AddSoldier();
    for (const Row& row : rows) {
        soldier.attentionMeter = row.meter;
        soldier.attitude = row.attitude;
        // This setting is static and shared by the whole engine, so it is written for every row
        // and put back to 0 after the loop; otherwise the last row's 1 would reach the tests that
        // follow.
        KTEngine::bubbleDisplay = row.bubbles;
        // One soldier serves all rows, so the icons of the row before must go first.
        soldier.icons.clear();
        bool skip = true;
        soldier.PrepareOverheadIcons(skip);
        EXPECT_EQ(soldier.icons, row.icons) << row.meter << " " << row.attitude;
    }
    KTEngine::bubbleDisplay = 0;
}

TEST_F(KTElementActorSoldierTest, AKillWithAWeaponAwardsItsExperienceAKeyNone)
{
    struct Row {
        KTObjectType type;
        KTObjectSubtype subtype;
        bool awards;
    };
    const Row rows[] = {
        {KTObjectType::Club, KTObjectSubtype::Knife, true},
        {KTObjectType::Gun, KTObjectSubtype::Revolver, true},
        {KTObjectType::Throwable, KTObjectSubtype::ThrowKnife, true},
        {KTObjectType::Key, KTObjectSubtype::KeyA, false},
        {KTObjectType::Stuff, KTObjectSubtype::Chloroform, false},
    };
    for (const Row& row : rows) {
        KTObjectProfile weapon;
        weapon.type = row.type;
        weapon.subtype = row.subtype;
        weapon.skill = KTSkill::CloseCombat;
        // The first of the two values is the one awarded: the expected entry is close combat with
        // 7 points.
        weapon.values49and50 = {7, 0};
        Soldier& soldier = AddSoldier();
        Pc& pc = AddPc(0);
        // The killer comes first and the weapon second, both as ids that the dying soldier looks
        // up in the world. Both must therefore have been added to it before this call.
        soldier.Die(pc.Id(), AddObject(weapon).Id());
        using Awards = std::vector<std::pair<int32_t, int32_t>>;
        // A kill that earns nothing must make no award call at all; an award of 0 points would
        // fail the comparison.
        const Awards expected =
            row.awards ? Awards{{static_cast<int32_t>(KTSkill::CloseCombat), 7}} : Awards{};
        EXPECT_EQ(pc.awards, expected) << static_cast<int>(row.type);
    }
    // A soldier killed by one of its own earns nobody anything.
    KTObjectProfile knife;
    knife.type = KTObjectType::Club;
    Soldier& soldier = AddSoldier();
    Soldier& killer = AddSoldier();
    soldier.Die(killer.Id(), AddObject(knife).Id());
    // The killer is a soldier and has no awards to inspect, so the check is that the death runs to
    // its end and leaves the victim's AI in this state.
    EXPECT_EQ(soldier.AI().state, KTAIState::Sleeping);
}

TEST_F(KTElementActorSoldierTest, SideAndClassBitsFollowTheCharacterType)
{
    struct Row {
        KTCharacterType type;
        int32_t side;
        uint32_t bit;
        bool cop;
    };
    // Side and class bit are separate answers. Cop, Fed and Other share side 1 and bit 4, while
    // None has the same bit on side 0. The last column is true for Cop alone, so neither of the
    // other two can stand in for it.
    const Row rows[] = {
        {KTCharacterType::None, 0, 1u << 4, false},    {KTCharacterType::Gangster, 0, 1u << 3, false},
        {KTCharacterType::Cop, 1, 1u << 4, true},      {KTCharacterType::Fed, 1, 1u << 4, false},
        {KTCharacterType::Hallick, 2, 1u << 2, false}, {KTCharacterType::Other, 1, 1u << 4, false},
    };
    for (const Row& row : rows) {
        KTSoldierProfile profile;
        profile.characterType = row.type;
        // 0x10000 + 90 is 65626; its low 16 bits are 90, the maximum health expected below.
        profile.maximumLife = 0x10000 + 90;  // the life is 16 bits
        Soldier& soldier = AddSoldier(&profile);
        const int t = static_cast<int>(row.type);
        EXPECT_EQ(soldier.GetSide(), row.side) << t;
        EXPECT_TRUE(soldier.MatchesClassMask(row.bit)) << t;
        // The inverted mask holds every bit but the expected one, so this fails if the soldier
        // also matches a second class.
        EXPECT_FALSE(soldier.MatchesClassMask(~row.bit)) << t;
        EXPECT_EQ(soldier.HasCharacterType2(), row.cop) << t;
        EXPECT_EQ(soldier.GetMaxHealth(), 90) << t;
        // The row's profile ends with this pass of the loop while the soldier stays in the world,
        // so it is pointed back at the fixture's profile, which lives longer.
        soldier.profile = &gangster;
    }
}

TEST_F(KTElementActorSoldierTest, TheFirstFirearmIsTakenInHandElseTheFirstClub)
{
    KTObjectProfile club, gun, key;
    club.type = KTObjectType::Club;
    gun.type = KTObjectType::Gun;
    key.type = KTObjectType::Key;
    Soldier& armed = AddSoldier();
    const int32_t clubId = AddObject(club).Id(), gunId = AddObject(gun).Id(), keyId = AddObject(key).Id();
    // The gun is added last and still wins: the type goes before the order in the inventory. The
    // key at the front is passed over.
    for (int32_t id : {keyId, clubId, gunId}) armed.character->AddItem(id);
    armed.TakeWeaponInHand();
    EXPECT_EQ(armed.heldObjectId, gunId);
    Soldier& clubbed = AddSoldier();
    for (int32_t id : {keyId, clubId}) clubbed.character->AddItem(id);
    clubbed.TakeWeaponInHand();
    EXPECT_EQ(clubbed.heldObjectId, clubId);
    Soldier& bare = AddSoldier();
    // With neither firearm nor club the hand stays empty, shown by the id -1.
    bare.character->AddItem(keyId);
    bare.TakeWeaponInHand();
    EXPECT_EQ(bare.heldObjectId, -1);
}

// The demo tree's tables and humans, for records read back through the profiles.
class KTElementActorSoldierRecordTest : public KTElementActorSoldierTest {
protected:
    KTElementActorSoldierRecordTest()
    {
        std::string error;
        // EXPECT and not ASSERT, because a fatal assertion returns from the function and cannot be
        // used in a constructor.
        EXPECT_TRUE(testsupport::CopyDemoTree(tree.Path(), error)) << error;
        // Built from the tree's path, so it has to come after the copy.
        sprites = std::make_unique<testsupport::DemoEffectSprites>(tree.Path());
    }
    // The record read by a new soldier; the file is left for the caller's checks.
    KTElementActorSoldier& Read(const std::string& bytes, QFFile& file, bool& read)
    {
        testsupport::WriteFile(tree.Path() / "record.bin", bytes);
        EXPECT_EQ(file.Open((tree.Path() / "record.bin").string(), QFFile::ModeRead), 0);
        // The soldier is held by a unique_ptr while its record is read, because a fatal report is
        // thrown from there and would otherwise leak it. Once the world has the element, release
        // gives it up.
        auto soldier = std::make_unique<KTElementActorSoldier>();
        read = soldier->LoadFromLevel(file, *level.world);
        level.world->AddElement(soldier.get(), true, true, -1);
        return *soldier.release();
    }
    // Declared before the sprites, so it is destroyed after them and the directory outlasts what
    // was built from it.
    testsupport::ScratchDir tree;
    std::unique_ptr<testsupport::DemoEffectSprites> sprites;
};

TEST_F(KTElementActorSoldierRecordTest, AnEvilRecordReadsBackWithItsObjectsAndAnEntryOfNoObjectEndsAtItsId)
{
    fixtures::SoldierRecord record = fixtures::DemoSoldier();
    record.npc.actor.sector = 0;
    record.npc.npc.postSector = 0;
    record.npc.npc.legalStatus = 1;
    record.unused = 0xDEADBEEF;
    // The middle entry names no object and is written as an id alone. If the reader also took a
    // flag and a count for it, it would eat into the KNIF entry, and the file position, the item
    // count and the knife's flag would all come out wrong.
    record.objects = {{"REVO", 3, 77, false}, {"", 0, 0, true}, {"KNIF", 1, 5, false}};
    record.attitude = 4;
    const std::string bytes = fixtures::SoldierRecordBytes(record);
    QFFile file;
    bool read = false;
    KTElementActorSoldier& soldier = Read(bytes, file, read);
    ASSERT_TRUE(read);
    // Every byte was taken, and no more: the entry of no object has its id alone.
    EXPECT_EQ(file.Tell(), static_cast<int32_t>(bytes.size()));
    ASSERT_NE(soldier.profile, nullptr);
    EXPECT_EQ(soldier.profile->id, fixtures::ProfileIdOf("FED1"));
    EXPECT_EQ(soldier.Placement().mapPosition, QFGeoPoint2D(880, 160));
    EXPECT_EQ(soldier.legalStatus, 1);
    EXPECT_EQ(soldier.attitude, 4u);
    EXPECT_EQ(soldier.GetMaxHealth(), soldier.profile->maximumLife);
    ASSERT_NE(soldier.character, nullptr);
    EXPECT_EQ(soldier.character->GetProfile(), soldier.profile);
    // Three entries give two items, and the nameless one leaves no gap: the revolver is at 0 and
    // the knife at 1.
    ASSERT_EQ(soldier.character->GetItems().size(), 2u);
    auto* revolver = dynamic_cast<KTElementObject*>(level.world->FindById(soldier.character->GetItems()[0]));
    auto* knife = dynamic_cast<KTElementObject*>(level.world->FindById(soldier.character->GetItems()[1]));
    ASSERT_TRUE(revolver && knife);
    EXPECT_EQ(revolver->profile->id, fixtures::ProfileIdOf("REVO"));
    EXPECT_EQ(revolver->recordFlag, 3);
    EXPECT_EQ(revolver->count, revolver->profile->amount);  // the record's count is kept for keys only
    // A carried object can be found by its id but does not lie in the world; it is tied to the
    // soldier through ownerId.
    EXPECT_FALSE(revolver->InWorld());
    EXPECT_EQ(revolver->ownerId, soldier.Id());
    EXPECT_EQ(knife->recordFlag, 1);
    // The AI's first act arms it with the revolver.
    soldier.TakeWeaponInHand();
    EXPECT_EQ(soldier.heldObjectId, revolver->Id());
}

TEST_F(KTElementActorSoldierRecordTest, ARecordNamingNoProfileStopsWithTheChunkTheRecordAndTheId)
{
    // Read alone, the report names the table and the id.
    fixtures::SoldierRecord record = fixtures::DemoSoldier();
    // The id is the four characters as bytes. Z is 0x5A, which gives the 0x5A5A5A5A in the report.
    record.profile = "ZZZZ";
    QFFile file;
    bool read = true;
    // The fatal report's text goes to the standard error.
    testing::internal::CaptureStderr();
    try {
        Read(fixtures::SoldierRecordBytes(record), file, read);
        // Reached only if the read came back without a report, which is the failure this test
        // looks for.
        ADD_FAILURE() << "read";
    } catch (const testsupport::FatalReport&) {
    }
    // The capture is closed here on either path. Only one capture of the standard error may be
    // open at a time, so this must come before the second one starts.
    std::string text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("A record names profile \"ZZZZ\" (0x5A5A5A5A), which is not in the soldiers table !"),
              std::string::npos)
        << text;

    // In the mission's chunk, the loader stops the level naming the chunk and the record.
    fixtures::MissionSpec mission = fixtures::DemoMissionSpec();
    fixtures::ChunkFileBuilder soldiers;
    // A good record goes first and the bad one second. The report counts from 0 and so must say
    // record 1, which shows that it names the failing record and not just the first.
    fixtures::ElementRecordsChunk(
        soldiers, "EVIL", 6,
        {fixtures::SoldierRecordBytes(fixtures::DemoSoldier()), fixtures::SoldierRecordBytes(record)});
    mission.elementSubChunks = {soldiers.Str()};
    mission.tenants.clear();
    // The path has to agree with the settings below: their folder, and their mission name demo
    // with the ending lwm.
    testsupport::WriteFile(tree.Path() / "Data" / "Levels" / "demo.lwm", fixtures::MissionFile(mission));
    KTElementsFactory factory;
    KTElementFactory::Set(&factory);
    testing::internal::CaptureStderr();
    try {
        // The engine and the loader live inside the try block, so the thrown report destroys them
        // before the factory is unset.
        KTEngine world(nullptr, 800, 600);
        KTLevelLoadSettings settings;
        settings.folder = (tree.Path() / "Data" / "Levels").string();
        settings.protoLevelName = settings.missionFileName = "demo";
        settings.scriptsOn = false;
        KTLevelLoad load(world, nullptr, settings, {});
        load.Run();
        ADD_FAILURE() << "loaded";
    } catch (const testsupport::FatalReport&) {
    }
    text = testing::internal::GetCapturedStderr();
    EXPECT_NE(text.find("Chunk \"EVIL\" record 1 names profile \"ZZZZ\" (0x5A5A5A5A), which is not in the "
                        "soldiers table !"),
              std::string::npos)
        << text;
    // The report broke off the load inside the EVIL chunk, so the list of open chunks is emptied
    // before a later test can inherit it.
    ClearOpenChunks();
    // The factory is a local of this test, and the global pointer to it must not outlive it.
    KTElementFactory::Set(nullptr);
}

}  // namespace
