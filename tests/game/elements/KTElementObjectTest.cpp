// Objects: the fuse's countdown and the blast with its falloff, the homing knife, the pickup
// bubble and the detector, the savegame record by archive version, the BONU record read back
// from our writer, and the sprites chosen by the holder's figure. The inventory: finding,
// collecting an upgrade, using up, holding and putting away, throwing knives and scattering.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTChunks.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "tools/MissionFiles.h"
#include "tools/NpcRecordFiles.h"
#include "tools/ObjectRecordFiles.h"
#include "tools/ProfileTables.h"

#include "NpcFixture.h"

namespace {

using humantest::TestHuman;

// The fixture keeps hand-made profiles as members because an object stores a pointer to its
// profile, not a copy. A test that builds a profile of its own has to keep it alive for as long as
// the object uses it.
class ObjectTest : public npctest::NpcTest {
protected:
    // These profiles need no tables on disk. Fields that a test depends on are set here, and
    // DemoObjectTest takes real rows where sprites or table values matter.
    ObjectTest()
    {
        grenade.type = KTObjectType::Throwable;
        grenade.subtype = KTObjectSubtype::Grenade;
        // The blast tests copy this radius into the demo's GREN profile, so their distances can be
        // worked out against 100 whatever the table says.
        grenade.range = 100.0f;
        grenade.values21and22 = {50, 20};
        revolver.type = KTObjectType::Gun;
        revolver.subtype = KTObjectSubtype::Revolver;
        // A new object takes its count from the amount of its profile, so a revolver starts with 6
        // and a knife stack with 3.
        revolver.amount = 6;
        ammo.type = KTObjectType::Ammo;
        ammo.subtype = KTObjectSubtype::Revolver;
        knife.type = KTObjectType::Throwable;
        knife.subtype = KTObjectSubtype::ThrowKnife;
        knife.amount = 3;
        stuff.type = KTObjectType::Stuff;
        stuff.subtype = KTObjectSubtype::Document;
    }
    // An object of the profile lying in the world at the point.
    KTElementObject& Lying(const KTObjectProfile& profile, const QFVector3& at = QFVector3(200, 150, 0))
    {
        // The object is not deleted here. Initialising it with the world makes it an element of
        // that world, so a test that deletes one itself must first take it out with RemoveElement.
        auto* object = new KTElementObject();
        KTPositionInterface& p = object->Placement();
        p.worldPosition = at;
        // The world point is marked as the valid one before the object is initialised, so the
        // placement has a position to work from when it joins the world.
        p.placementFlags = KTPlacementValid::World;
        p.layer = 0;
        p.sector = level.Area();
        EXPECT_TRUE(object->InitFromProfile(&profile, nullptr, level.world.get(), 0));
        return *object;
    }
    // An object of the profile in the human's inventory.
    KTElementObject& Carried(const KTObjectProfile& profile, TestHuman& human)
    {
        // No placement is given: passing the human as the owner is what puts the object into the
        // inventory instead of on the floor.
        auto* object = new KTElementObject();
        EXPECT_TRUE(object->InitFromProfile(&profile, &human, level.world.get(), 0));
        return *object;
    }
    TestHuman& HumanAt(float x, float y, uint32_t kind = KTElementKind::Civilian)
    {
        // A new human joins on each call, so a loop that calls this must take the former one out
        // of the world if he could disturb the next pass.
        TestHuman& human = AddHuman(kind);
        human.PlaceAt(QFVector3(x, y, 0));
        return human;
    }
    // The damage commands handed over so far, by victim.
    std::vector<KTSequenceElementDamage*> Damages()
    {
        // Walks through the elements of the manager's sequences and keeps those that are damage
        // commands. The pointers still belong to the sequences, and commands from earlier in the
        // same test may be among them.
        std::vector<KTSequenceElementDamage*> out;
        for (uint32_t i = 0; i < manager.SequenceCount(); ++i) {
            KTSequence& s = manager.SequenceAt(i);
            for (uint32_t e = 0; e < s.ElementCount(); ++e)
                if (auto* d = dynamic_cast<KTSequenceElementDamage*>(&s.ElementAt(e))) out.push_back(d);
        }
        return out;
    }
    // Gives the first command for the victim, or null when he was not hurt. Because an older
    // command would be found first, a test with several passes needs a new victim in each.
    KTSequenceElementDamage* DamageOf(int32_t victim)
    {
        for (KTSequenceElementDamage* d : Damages())
            if (d->actorId == victim) return d;
        return nullptr;
    }
    // The values come in the order in which the world keeps its titbits, so a test can check the
    // sequence of the countdown as well as its numbers.
    std::vector<int32_t> RisingNumbers()
    {
        std::vector<int32_t> values;
        for (KTTitbit* t : level.world->Titbits().Titbits())
            if (t->Type() == KTTitbitType::RisingNumber) values.push_back(t->Value());
        return values;
    }

    KTObjectProfile grenade, revolver, ammo, knife, stuff;
};

// The demo tree's tables and sprites, with a key among the objects.
class DemoObjectTest : public ObjectTest {
protected:
    // The changed tables are written over the copied tree before the sprites are built from its
    // path. EXPECT is used because gtest's ASSERT contains a return and cannot stand in a
    // constructor.
    DemoObjectTest()
    {
        std::string error;
        EXPECT_TRUE(testsupport::CopyDemoTree(tree.Path(), error)) << error;
        fixtures::ProfileTableSet tables = fixtures::DemoProfileTables();
        // The BONU test needs an object of the key type, whose count is taken from the record
        // instead of the profile.
        fixtures::AddObjectRow(tables.objects, {"KEYA", "key", "key a", "", 9});
        tables.objects.Set(5, "Knife");  // the demo's sprite profiles go by the object names
        EXPECT_TRUE(tables.Write(tree.Path() / "Data/Configuration", error)) << error;
        sprites = std::make_unique<testsupport::DemoEffectSprites>(tree.Path());
    }
    // Returns the manager's own profile and not a copy, so tests may compare its address with the
    // pointer an object holds.
    const KTObjectProfile& Profile(const char* id)
    {
        const KTObjectProfile* found =
            KTProfileManager::GetInstance()->FindObjectProfile(fixtures::ProfileIdOf(id));
        EXPECT_NE(found, nullptr) << id;
        return *found;
    }
    // The BONU record read by a new object.
    KTElementObject& Read(const fixtures::BonusRecord& record, bool& read)
    {
        // The record goes through a real file because LoadFromLevel reads from a QFFile.
        testsupport::WriteFile(tree.Path() / "bonus.bin", fixtures::BonusRecordBytes(record));
        QFFile file;
        EXPECT_EQ(file.Open((tree.Path() / "bonus.bin").string(), QFFile::ModeRead), 0);
        auto* object = new KTElementObject();
        read = object->LoadFromLevel(file, *level.world);
        if (!read) {
            // A failed read may stop before or after the object joined the world. It is deleted
            // here only when the world does not list it, since otherwise the world would be left
            // with a dangling pointer.
            if (level.world->IndexOf(object) < 0) delete object;
            // The function returns a reference, so a failed read needs some object to refer to.
            // Callers must check the read flag before they look at the result.
            static KTElementObject none;
            return none;
        }
        // The read must end exactly at the end of the record: in a chunk of several, a byte too
        // many or too few would shift the records after it.
        EXPECT_EQ(file.Tell(), static_cast<int32_t>(fixtures::BonusRecordBytes(record).size()));
        return *object;
    }
    // Declared before the sprites, so it is destroyed after them and the folder outlives what was
    // built from it.
    testsupport::ScratchDir tree;
    std::unique_ptr<testsupport::DemoEffectSprites> sprites;
};

TEST_F(DemoObjectTest, AFuseOf130CountsDownFiveToOneAndTheGrenadeInAnInventoryHurtsAroundItsOwner)
{
    TestHuman& owner = HumanAt(200, 150);
    // He stands 30 from the owner, inside four tenths of the radius of 100, where the blast is at
    // its full strength.
    TestHuman& neighbour = HumanAt(230, 150);
    KTObjectProfile blast = Profile("GREN");
    blast.range = grenade.range;
    KTElementObject& bomb = Carried(blast, owner);
    ASSERT_TRUE(owner.HasInventoryObject(bomb.Id()));
    bomb.fuseCounter = 130;
    bomb.throwerId = owner.Id();
    // Counts the Updates that returned true. The limit of 200 in the loop stops a fuse that never
    // runs out from hanging the test.
    int tick = 0;
    while (bomb.Update()) ASSERT_LT(++tick, 200);
    // The Update that sets off the grenade returns false and ends the loop uncounted, so a fuse of
    // 130 gives 129 counted ticks and one more.
    EXPECT_EQ(tick + 1, 130);
    // Comparing the whole list also rules out a number shown twice, a 0 at the end, or a wrong
    // order.
    EXPECT_EQ(RisingNumbers(), (std::vector<int32_t>{5, 4, 3, 2, 1}));
    // It left the inventory and hurt the one beside its owner.
    EXPECT_FALSE(owner.HasInventoryObject(bomb.Id()));
    EXPECT_EQ(bomb.ownerId, -1);
    KTSequenceElementDamage* hurt = DamageOf(neighbour.Id());
    ASSERT_NE(hurt, nullptr);
    EXPECT_EQ(hurt->objectId, bomb.Id());
    // Sixteen fragments fly from the blast, one in each direction, unseen, with the grenade for
    // their weapon and its thrower for their shooter.
    std::vector<int32_t> directions;
    for (KTWorldElement* element : level.world->Elements())
        if (auto* fragment = dynamic_cast<KTElementBullet*>(element)) {
            EXPECT_TRUE(fragment->Prepared());
            EXPECT_TRUE(fragment->Flying());
            EXPECT_EQ(fragment->Weapon(), bomb.GetObjectProfile());
            EXPECT_EQ(fragment->ShooterId(), owner.Id());
            directions.push_back(fragment->Placement().direction);
        }
    // The order of the fragments in the world does not matter here. Once sorted, the directions
    // must equal 0, 1, 2 and so on, so a missing or doubled direction fails.
    std::sort(directions.begin(), directions.end());
    std::vector<int32_t> all(KTElementObject::BlastFragments);
    for (uint32_t i = 0; i < all.size(); ++i) all[i] = static_cast<int32_t>(i);
    EXPECT_EQ(directions, all);
}

TEST_F(DemoObjectTest, TheBlastIsFullNearerThanFourTenthsOfItsRadiusAndItsWholeValueIsAtLeastOne)
{
    struct Row {
        float distance;
        int32_t value;
        int32_t whole;
    };
    // Radius 100, second damage value 20: the whole value is 20 x (100 - d / 2) / 100.
    const Row rows[] = {{39.0f, 100, 16}, {40.0f, 0, 16}, {100.0f, 0, 10}, {190.0f, 0, 1}};
    // At 39 the whole value is 20 x 80.5 / 100 = 16.1, cut to 16; at 40 it is 16, at 100 it is 10,
    // and at 190 it is 20 x 5 / 100 = 1. The life damage falls from 100 to 0 between 39 and 40, so
    // the limit itself is already outside.
    for (const Row& row : rows) {
        TestHuman& victim = HumanAt(150 + row.distance, 150);
        KTObjectProfile blast = Profile("GREN");
        blast.range = grenade.range;
        blast.values21and22 = grenade.values21and22;
        KTElementObject& bomb = Lying(blast, QFVector3(150, 150, 0));
        // With one tick left, the first Update sets off the grenade and returns false.
        bomb.fuseCounter = 1;
        EXPECT_FALSE(bomb.Update()) << row.distance;
        KTSequenceElementDamage* hurt = DamageOf(victim.Id());
        ASSERT_NE(hurt, nullptr) << row.distance;
        EXPECT_EQ(hurt->lifeDamage, row.value) << row.distance;
        EXPECT_EQ(hurt->stunDamage, row.whole) << row.distance;
        // The victim leaves the world so that the next row's blast finds a new one alone at its
        // distance.
        victim.SetInWorld(false);
        // RemoveElement only takes the bomb out of the world here and leaves the deleting to the
        // test. Both happen inside the pass because the bomb points to the profile local to it.
        level.world->RemoveElement(&bomb, false, false);
        delete &bomb;
    }
}

TEST_F(ObjectTest, AThrownKnifeHitsItsNpcAtASquaredDistanceOf400AndStepsTowardsItBeyond)
{
    // 20 squared is 400 and still hits; 20.01 squared is about 400.4 and does not.
    for (const float gap : {20.0f, 20.01f}) {
        npctest::TestNpc& npc = Add(KTElementKind::Soldier);
        // The knife is placed relative to the NPC's own 3D point, at the same y and z, so the gap
        // along x is the whole distance.
        QFVector3 aim;
        npc.GetPosition3D(aim);
        KTElementObject& thrown = Lying(knife, QFVector3(aim.x - gap, aim.y, aim.z));
        thrown.HomeAt(npc.Id());
        thrown.Update();
        const bool hit = DamageOf(npc.Id()) != nullptr;
        EXPECT_EQ(hit, gap == 20.0f) << gap;
        // A knife that hits is no longer thrown, while one that falls short stays in flight after
        // its step.
        EXPECT_EQ(thrown.IsThrown(), !hit) << gap;
        npc.SetInWorld(false);
    }
}

TEST_F(ObjectTest, TheBubbleShowsFor200TicksAfterTheObjectIsShownAgainAndAHiddenObjectForgetsItsDetector)
{
    KTElementObject& revo = Lying(revolver);
    // The overhead icons are shared between callers, so they are all hidden first. Icon 1 then
    // shows only if this object's own call brought it back.
    const auto bubbleShown = [&]() {
        for (auto& icon : KTElementActorHuman::OverheadIcons()) icon.hidden = 1;
        bool skip = false;
        revo.PrepareOverheadIcons(skip);
        return KTElementActorHuman::OverheadIcons()[1].hidden == 0;
    };
    revo.SetDetector(7);
    revo.PushSeen();
    revo.Update();
    EXPECT_TRUE(bubbleShown());
    // One Update while the object is not seen clears the detector and sets the ticks back to 0, so
    // the count below starts afresh.
    revo.PopSeen();
    revo.Update();
    EXPECT_EQ(revo.detectorId, -1);
    EXPECT_EQ(revo.seenTicks, 0u);
    revo.PushSeen();
    for (int i = 0; i < 200; ++i) revo.Update();
    EXPECT_TRUE(bubbleShown());
    // The bubble still shows after 200 Updates and is gone after the 201st, when the counter
    // stands at SeenTicksLimit.
    revo.Update();
    EXPECT_FALSE(bubbleShown());
    EXPECT_EQ(revo.seenTicks, KTElementObject::SeenTicksLimit);
}

TEST_F(DemoObjectTest, ABonuRecordReadsBackIntoTheWorldAndAKeyTakesItsCountFromTheRecord)
{
    struct Row {
        const char* profile;
        int32_t count;
    };
    // Both records carry the key value 42. The key takes it as its count, while the revolver
    // ignores it and keeps the 6 of its profile.
    for (const Row& row : {Row{"KEYA", 42}, Row{"REVO", 6}}) {
        fixtures::BonusRecord record;
        record.profile = row.profile;
        record.keyValue = 42;
        record.x = 150, record.y = 160;
        record.direction = 0x13;
        record.recordFlag = 1;
        record.evidenceFlag = 1;
        bool read = false;
        KTElementObject& object = Read(record, read);
        // This must stop the test on a failed read, because the object is then just the
        // placeholder from Read.
        ASSERT_TRUE(read) << row.profile;
        // The loader never added it: it joined while it read.
        EXPECT_GE(level.world->IndexOf(&object), 0);
        EXPECT_EQ(object.profile, &Profile(row.profile));
        EXPECT_EQ(object.count, row.count) << row.profile;
        EXPECT_EQ(object.Placement().mapPosition, QFGeoPoint2D(150, 160));
        // The record holds 0x13, which is 19, and the object keeps 3: directions run from 0 to 15,
        // so the part above the low four bits drops out.
        EXPECT_EQ(object.Placement().direction, 3);
        EXPECT_EQ(object.recordFlag, 1);
        EXPECT_EQ(object.evidenceFlag, 1);
        EXPECT_TRUE(object.HasSprites());
    }
}

TEST_F(DemoObjectTest, ABonuRecordNamingNoProfileStopsTheLoadWithTheRecordAndTheId)
{
    fixtures::BonusRecord record;
    record.profile = "ZZZZ";
    fixtures::MissionSpec mission = fixtures::DemoMissionSpec();
    // A good record comes first, so the report must name record 1, counted from 0. This shows that
    // the number is the record's position and not a fixed text.
    mission.trailingChunks = fixtures::BonusChunk({fixtures::DemoBonuses()[0], record});
    testsupport::WriteFile(tree.Path() / "Data" / "Levels" / "demo.lwm", fixtures::MissionFile(mission));
    KTElementsFactory factory;
    // The factory is a local object set in a global place, so it must be taken out again before
    // the test returns.
    KTElementFactory::Set(&factory);
    testing::internal::CaptureStderr();
    try {
        KTEngine world(nullptr, 800, 600);
        KTLevelLoadSettings settings;
        settings.folder = (tree.Path() / "Data" / "Levels").string();
        settings.protoLevelName = settings.missionFileName = "demo";
        settings.scriptsOn = false;
        KTLevelLoad load(world, nullptr, settings, {});
        load.Run();
        // Reached only when the load ran to its end, which would mean that the unknown profile was
        // accepted.
        ADD_FAILURE() << "loaded";
    } catch (const testsupport::FatalReport&) {
    }
    const std::string text = testing::internal::GetCapturedStderr();
    // The id in the report is the name's four letters as bytes: Z is 0x5A, so ZZZZ reads
    // 0x5A5A5A5A.
    EXPECT_NE(text.find("Chunk \"BONU\" record 1 names profile \"ZZZZ\" (0x5A5A5A5A), which is not in the "
                        "object table !"),
              std::string::npos)
        << text;
    // The exception left Run in the middle of a chunk, so the shared chunk state is cleared here
    // before another test loads a level.
    ClearOpenChunks();
    KTElementFactory::Set(nullptr);
}

TEST_F(DemoObjectTest, TheHolderFigureChoosesTheHeldSpriteAndAGrenadeHasAllNine)
{
    KTElementObject& bomb = Lying(Profile("GREN"));
    for (uint32_t mode = 0; mode < KTElementObject::SpriteCount; ++mode)
        EXPECT_NE(bomb.SpriteOfMode(mode), nullptr) << mode;
    // An object need not have a sprite for each mode, and a missing one is a null pointer, not an
    // error.
    EXPECT_EQ(Lying(Profile("REVO")).SpriteOfMode(KTElementObject::ThrownMode), nullptr);

    KTCharacterProfile figure;
    figure.spriteFile = "cop velk";  // any case
    // The holder keeps a pointer to the figure, so the new sprite file set further down reaches
    // him without building another human.
    auto* holder = new TestHuman(KTElementKind::Civilian, &figure);
    level.world->AddElement(holder, false, true, -1);
    bomb.SetHolder(holder, false);
    EXPECT_EQ(bomb.spriteMode, 8u);
    bomb.SetHolder(nullptr, true);
    EXPECT_EQ(bomb.spriteMode, KTElementObject::ThrownMode);
    figure.spriteFile = "humans";
    // A figure name that matches no held sprite ends in a fatal report instead of falling back to
    // some default sprite.
    EXPECT_THROW(bomb.SetHolder(holder, false), testsupport::FatalReport);
}

TEST_F(DemoObjectTest, TheSavegameRecordRoundTripsAndVersion3KeepsNoSeenTicksNorDetector)
{
    TestHuman& owner = HumanAt(200, 150);
    KTElementObject& saved = Lying(Profile("REVO"));
    saved.count = 4;
    saved.fuseCounter = 9;
    saved.evidenceFlag = 1;
    saved.vanish = 1;
    saved.throwerId = owner.Id();
    saved.detectorId = owner.Id();
    // A value easy to find in the file: stored low byte first it is E7 5E E7 5E, the four bytes
    // searched for below.
    saved.seenTicks = 0x5EE75EE7;
    saved.spriteMode = 5;
    const std::string path = (tree.Path() / "object.sav").string();
    for (const uint32_t version : {KTArchiveVersion::Written, 3u}) {
        {
            // The writer lives in a block of its own, so it is gone before the same path is opened
            // for reading.
            QFFile out;
            ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
            // The version is set before Serialize, which chooses by it the fields it writes. The
            // reader below must be given the same version, or it would expect other fields.
            out.SetVersion(version);
            ASSERT_TRUE(saved.Serialize(out));
        }
        // A record of that version holds no seen ticks and no detector, also when written.
        const bool seenKept = version >= KTArchiveVersion::ObjectSeenTicks;
        EXPECT_EQ(testsupport::ReadFile(path).find(std::string("\xE7\x5E\xE7\x5E", 4)) != std::string::npos,
                  seenKept)
            << version;
        // The receiving object starts as ammunition, so finding the revolver's profile in it
        // afterwards proves that the profile came from the record.
        KTElementObject& back = Lying(Profile("AMMO"));
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        in.SetVersion(version);
        EXPECT_TRUE(back.Serialize(in)) << version;
        EXPECT_EQ(back.profile, saved.profile);
        EXPECT_EQ(back.count, 4);
        EXPECT_EQ(back.fuseCounter, 9);
        EXPECT_EQ(back.evidenceFlag, 1);
        EXPECT_EQ(back.vanish, 1);
        EXPECT_EQ(back.throwerId, owner.Id());
        EXPECT_EQ(back.spriteMode, 5u);
        EXPECT_EQ(back.Placement().mapPosition, saved.Placement().mapPosition);
        // For version 3 the reader leaves the values of an object nobody has seen: no ticks and
        // detector -1.
        EXPECT_EQ(back.seenTicks, seenKept ? 0x5EE75EE7u : 0u) << version;
        EXPECT_EQ(back.detectorId, seenKept ? owner.Id() : -1) << version;
    }
}

// ---- The inventory ----

TEST_F(ObjectTest, AnEmptyRevolverIsFoundForUseOnlyBesideAmmunitionOfItsSubtype)
{
    TestHuman& human = HumanAt(200, 150);
    KTElementObject& gun = Carried(revolver, human);
    gun.count = 0;
    // The last argument, 1, asks for an object that can be used, so an empty gun counts only when
    // matching ammunition is carried too.
    const auto found = [&]() {
        return human.FindInventoryObject(static_cast<int32_t>(KTObjectType::Gun),
                                         static_cast<int32_t>(KTObjectSubtype::Revolver), 1);
    };
    EXPECT_EQ(found(), -1);
    KTObjectProfile otherAmmo = ammo;
    otherAmmo.subtype = KTObjectSubtype::Shotgun;
    Carried(otherAmmo, human);
    EXPECT_EQ(found(), -1);
    Carried(ammo, human);
    EXPECT_EQ(found(), gun.Id());
    // Without the flag the empty gun is found at once.
    gun.count = 0;
    EXPECT_EQ(human.FindInventoryObject(2, 0, 0), gun.Id());
}

TEST_F(ObjectTest, CollectingAnUpgradeRaisesItsCampaignValueAndLeavesTheInventoryAsItWas)
{
    // CollectObject is not handed the campaign, yet this one changes: constructing it is enough to
    // make it the one in use.
    KTCampaign campaign;
    KTObjectProfile upfa;
    // The upgrade's id is what leads to campaign value 3; its amount, 5, is what gets added.
    upfa.id = fixtures::ProfileIdOf("UPFA");
    upfa.type = KTObjectType::Upgrade;
    upfa.amount = 5;
    TestHuman& human = HumanAt(200, 150);
    KTElementObject& kept = Carried(stuff, human);
    KTElementObject& upgrade = Lying(upfa);
    // Read beforehand, so the test does not depend on the value a new campaign starts with.
    const int32_t before = campaign.GetValue(3);
    EXPECT_EQ(human.CollectObject(upgrade.Id()), upgrade.Id());
    EXPECT_EQ(campaign.GetValue(3), before + 5);
    EXPECT_EQ(human.character->GetItems(), std::vector<int32_t>{kept.Id()});
    EXPECT_FALSE(upgrade.InWorld());
    // Any other object enters the inventory.
    KTElementObject& gun = Lying(revolver);
    human.CollectObject(gun.Id());
    EXPECT_EQ(human.character->GetItems(), (std::vector<int32_t>{kept.Id(), gun.Id()}));
    EXPECT_EQ(gun.ownerId, human.Id());
}

TEST_F(ObjectTest, UsingUpTheWholeCountOrMoreRemovesTheObjectAndTheWorldDeletesItLessLowersTheCount)
{
    struct Row {
        int32_t pieces;
        bool gone;
    };
    // The stack holds 3 knives: taking 1 leaves 2, taking 3 uses it up exactly, and asking for 5
    // is allowed and also removes it.
    for (const Row& row : {Row{1, false}, Row{3, true}, Row{5, true}}) {
        TestHuman& human = HumanAt(200, 150);
        KTElementObject& stack = Carried(knife, human);
        // The id is copied because the world may delete the stack in Step, after which the
        // reference must not be used.
        const int32_t id = stack.Id();
        // The stack is held as well as carried, so using it up has to empty the hand too.
        human.SetHeldObject(id);
        human.UseUpObject(id, row.pieces);
        EXPECT_EQ(human.HasInventoryObject(id), !row.gone) << row.pieces;
        EXPECT_EQ(human.heldObjectId, row.gone ? -1 : id) << row.pieces;
        if (!row.gone) {
            EXPECT_EQ(stack.count, 2);
        }
        // UseUpObject takes the object from the human, but the deletion waits for the world's next
        // step. That is why the count is checked before this line and the world is searched after
        // it.
        Step();
        EXPECT_EQ(level.world->FindById(id) == nullptr, row.gone) << row.pieces;
        human.SetInWorld(false);
    }
}

TEST_F(ObjectTest, PuttingAHeldGunAwayClearsItsInWorldFlagAndHoldingStuffDoesNotSetIt)
{
    TestHuman& human = HumanAt(200, 150);
    KTElementObject& gun = Carried(revolver, human);
    KTElementObject& paper = Carried(stuff, human);
    human.SetHeldObject(gun.Id());
    EXPECT_TRUE(gun.InWorld());
    EXPECT_EQ(gun.holderId, human.Id());
    // Taking another object in hand first puts the old one away, so the gun loses its holder
    // without a call of its own.
    human.SetHeldObject(paper.Id());
    EXPECT_FALSE(gun.InWorld());
    EXPECT_EQ(gun.holderId, -1);
    EXPECT_FALSE(paper.InWorld());
    EXPECT_EQ(human.heldObjectId, paper.Id());
}

TEST_F(ObjectTest, APlayerCharacterTellsTheBusWhatLeavesItsHandsAndWhatItTakesOtherHumansDoNot)
{
    // Records the messages sent during its lifetime. It enters itself in the messenger when built
    // and must leave again in its destructor, or the messenger would keep a pointer to a dead
    // listener.
    struct Heard : KTMessageListener {
        Heard() { KTMessenger::GetInstance()->AddListener(this); }
        ~Heard() override { KTMessenger::GetInstance()->RemoveListener(this); }
        bool HandleEvent(KTMessage& message) override
        {
            // Messages of other types carry no such data and are passed over.
            if (auto* data = dynamic_cast<KTMessageData*>(&message))
                seen.push_back({data->code, data->element, data->second});
            return false;
        }
        struct Notice {
            ElementCommand code;
            KTElement* element;
            // Compared by address alone, so the test needs no knowledge of the object's type.
            void* object;
            bool operator==(const Notice&) const = default;
        };
        std::vector<Notice> seen;
    };
    for (const uint32_t kind : {KTElementKind::PlayerCharacter, KTElementKind::Civilian}) {
        SCOPED_TRACE(kind);
        TestHuman& human = HumanAt(200, 150, kind);
        KTElementObject& gun = Carried(revolver, human);
        KTElementObject& paper = Carried(stuff, human);
        human.SetHeldObject(gun.Id());
        // Built after the gun is already in hand, so that the list starts with the change from gun
        // to paper.
        Heard heard;
        human.SetHeldObject(paper.Id());
        human.SetHeldObject(-1);
        using N = Heard::Notice;
        // Changing to the paper gives two notices, the release first and then the object taken.
        // Emptying the hand gives just the release, as -1 names no new object.
        const std::vector<N> expected =
            kind == KTElementKind::PlayerCharacter
                ? std::vector<N>{{ElementCommand::HeldObjectReleased, &human, &gun},
                                 {ElementCommand::NotifyInventories, &human, &paper},
                                 {ElementCommand::HeldObjectReleased, &human, &paper}}
                : std::vector<N>{};
        EXPECT_EQ(heard.seen, expected);
        human.SetInWorld(false);
    }
}

TEST_F(ObjectTest, ThreeKnivesThrownAtAnNpcLeaveTwoAndOneFlying)
{
    TestHuman& thrower = HumanAt(200, 150);
    npctest::TestNpc& npc = Add(KTElementKind::Soldier);
    KTElementObject& stack = Carried(knife, thrower);
    // Counted after the thrower, the NPC and the stack have joined, so the one element more can
    // only come from the throw.
    const size_t before = level.world->Elements().size();
    thrower.ThrowObjectAt(stack.Id(), npc.Id());
    EXPECT_EQ(stack.count, 2);
    EXPECT_TRUE(thrower.HasInventoryObject(stack.Id()));
    ASSERT_EQ(level.world->Elements().size(), before + 1);
    // New elements go to the end of the world's list, so the last one is the knife split off from
    // the stack.
    auto* flying = dynamic_cast<KTElementObject*>(level.world->Elements().back());
    ASSERT_NE(flying, nullptr);
    EXPECT_EQ(flying->count, 1);
    EXPECT_TRUE(flying->IsThrown());
    EXPECT_TRUE(flying->InWorld());
    EXPECT_EQ(flying->throwerId, thrower.Id());
    // The knife homes on the NPC by id, as after HomeAt, and does not aim at a fixed point.
    EXPECT_EQ(flying->Placement().targetElement, npc.Id());
    EXPECT_FALSE(thrower.HasInventoryObject(flying->Id()));
}

TEST_F(ObjectTest, WhenNoScatterTryIsFreeTheObjectLandsAtTheFeet)
{
    TestHuman& human = HumanAt(200, 150);
    // A human on no floor finds no free place.
    human.Where().layer = 0xFFFF;
    KTElementObject& gun = Carried(revolver, human);
    human.ScatterObject(gun.Id());
    EXPECT_FALSE(human.HasInventoryObject(gun.Id()));
    EXPECT_TRUE(gun.InWorld());
    EXPECT_TRUE(gun.IsThrown());
    // The last motion target is where the flight ends, and here it must be the human's own point,
    // (200, 150).
    const KTMotionTarget& landing = gun.Placement().motionTargets.back();
    EXPECT_NEAR(landing.x, 200.0f, 0.01f);
    EXPECT_NEAR(landing.y, 150.0f, 0.01f);
}

}  // namespace
