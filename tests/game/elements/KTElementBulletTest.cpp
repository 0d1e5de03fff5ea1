// Bullets in a loaded room with one pillar (x 490 to 510, y 380 to 420, 80 high) that stops
// them: who a step's line hits (never the shooter; at the easiest difficulty a player
// character's bullet spares the player characters), the range, the damage roll and the
// command the element hit receives, the impact animation on the scenery, the prepared bullet
// that is never drawn, and the record.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTArchiveVersions.h"
#include "game/app/KTCodes.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTDifficulty.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementBullet.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/KTProtoLevel.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/ProtoLevelWorld.h"
#include "support/HeadlessScreen.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/DemoMissionLoad.h"
#include "tools/MissionFiles.h"
#include "tools/NpcRecordFiles.h"
#include "tools/PathGraphBuilder.h"
#include "tools/ProfileTables.h"
#include "tools/ProtoLevelFiles.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

#include "HumanFixture.h"

namespace {

using humantest::TestHuman;

constexpr uint32_t kPC = KTElementKind::PlayerCharacter;
constexpr uint32_t kSoldier = KTElementKind::Soldier;
constexpr float kPillarLeft = 490.0f;

// A human of the kind that answers the class bits of its kind (player characters bit 0,
// soldiers bit 4).
class Figure : public TestHuman {
public:
    explicit Figure(uint32_t kind) : TestHuman(kind) {}
    bool MatchesClassMask(uint32_t mask) const override
    {
        return (mask & (KTElementKind::IsPlayerCharacter(Kind()) ? 0x01u : 0x10u)) != 0;
    }
    QFVector3 Body() const
    {
        QFVector3 p;
        GetQueryPoint3D(p);
        return p;
    }
};

// What an object hands to the bullets it makes: its place, its profile and its thrower.
class Model : public KTElement {
public:
    Model(const KTObjectProfile* p, int32_t thrower)
        : KTElement(KTElementKind::Object, true), profile(p), throwerId(thrower)
    {
    }
    const KTObjectProfile* GetObjectProfile() const override { return profile; }
    int32_t GetThrowerId() const override { return throwerId; }
    const KTObjectProfile* profile;
    int32_t throwerId;
};

class BulletTest : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        KTSequenceManager::SetCurrent(&manager);
        std::string error;
        ASSERT_TRUE(fixtures::WriteDemoSpriteBank(dir.Path(), error)) << error;
        ASSERT_TRUE(fixtures::WriteDemoTitbits(dir.Path(), error)) << error;
        ASSERT_TRUE(fixtures::WriteDemoProfileTables(dir.Path(), error)) << error;
        sprites = std::make_unique<demo::DemoTreeSprites>(dir.Path());
        revolver = KTProfileManager::GetInstance()->FindObjectProfile(fixtures::ProfileIdOf("REVO"));
        ASSERT_NE(revolver, nullptr);
        weapon.range = 500.0f;
        weapon.values21and22 = {10, 10};
        weapon.values14to18[0] = 7;
        Load();
    }
    void TearDown() override
    {
        if (world) world->StopPathFinder();
        world.reset();
        sprites.reset();
        KTDifficulty::SetSource(nullptr);
        KTSequenceManager::SetCurrent(nullptr);
        KTMessenger::DeleteInstance();
        g_launchSettings = savedSettings;
        HeadlessScreenTest::TearDown();
    }

    void Load()
    {
        fixtures::ProtoLevelRecord level = worldtest::RoomWithPillar();
        world = worldtest::LoadProtoLevelWorld(dir.Path(), "shots", level);
        // This test's manager in place of the world's own.
        KTSequenceManager::SetCurrent(&manager);
    }

    KTSector* Area() const { return world->ProtoLevel().activeAreas.at(0).at(0)->mainSector; }

    Figure& Add(uint32_t kind, const QFGeoPoint2D& at)
    {
        auto* human = new Figure(kind);
        human->Where().sector = Area();
        human->Where().layer = 0;
        human->PlaceAt(QFVector3(at.x, at.y, 0), 4);
        world->AddElement(human, false, true, -1);
        return *human;
    }
    // A bullet of the weapon made from a model of that thrower, in the world and launched from
    // the point with the velocity; its range counts from the model's place.
    KTElementBullet& Launch(const KTObjectProfile* profile, int32_t thrower, const QFVector3& from,
                            const QFVector3& velocity)
    {
        Model model(profile, thrower);
        model.Placement().worldPosition = from;
        model.Placement().placementFlags = KTPlacementValid::World;
        model.Placement().Update();
        auto* bullet = new KTElementBullet();
        bullet->Prepare(&model, world.get());
        bullet->Launch(from, velocity);
        return *bullet;
    }
    // The world's removal of a bullet whose step answered false.
    void Remove(KTElementBullet& bullet)
    {
        world->RemoveElement(&bullet, false, false);
        delete &bullet;
    }
    std::vector<KTSequenceElementDamage*> Damages()
    {
        std::vector<KTSequenceElementDamage*> out;
        for (uint32_t i = 0; i < manager.SequenceCount(); ++i) {
            KTSequence& s = manager.SequenceAt(i);
            for (uint32_t j = 0; j < s.ElementCount(); ++j)
                if (auto* d = dynamic_cast<KTSequenceElementDamage*>(&s.ElementAt(j))) out.push_back(d);
        }
        return out;
    }
    // The demo's bullet script with an impact of that many frames, each shown for ticks ticks.
    void WriteImpact(uint32_t frames, uint16_t ticks)
    {
        for (fixtures::DemoTitbitScript s : fixtures::DemoTitbitScripts()) {
            if (s.file != KTElementBullet::SpriteScript) continue;
            std::vector<fixtures::ScriptAnimation>& animations = s.script.profiles.at(0).animations;
            for (fixtures::ScriptAnimation& a : animations)
                if (a.id == KTElementBullet::ImpactAnimation) a.frames.resize(frames, a.frames.at(0));
            for (fixtures::ScriptAnimation& a : animations)
                if (a.id == KTElementBullet::ImpactAnimation)
                    for (fixtures::ScriptFrame& f : a.frames) f.duration = static_cast<uint16_t>(ticks - 1);
            std::string error;
            ASSERT_TRUE(fixtures::WriteSpriteScript(dir.Path(), "Data/Characters", s.file, s.script, error))
                << error;
        }
        KTSpriteScriptor::DeleteInstance();
    }

    testsupport::FatalThrows fatal;
    testsupport::ScratchDir dir;
    KTSequenceManager manager{[this](int32_t id) -> KTSequenceActor* {
        return dynamic_cast<KTElementActor*>(world->FindById(id));
    }};
    std::unique_ptr<KTEngine> world;
    std::unique_ptr<demo::DemoTreeSprites> sprites;
    KTLaunchSettings savedSettings = g_launchSettings;
    const KTObjectProfile* revolver = nullptr;
    KTObjectProfile weapon;
};

TEST_F(BulletTest, ALineMeetingTheShooterFirstFliesOnAndTheNextStepHits)
{
    Figure& shooter = Add(kSoldier, QFGeoPoint2D(200, 200));
    Figure& victim = Add(kPC, QFGeoPoint2D(380, 200));
    const QFVector3 body = shooter.Body();
    KTElementBullet& bullet =
        Launch(&weapon, shooter.Id(), QFVector3(body.x - 20, body.y, body.z), QFVector3(150, 0, 0));
    // The step from 180 to 330 meets the shooter at 200 first: on to 330.
    ASSERT_TRUE(bullet.Update());
    EXPECT_TRUE(Damages().empty());
    EXPECT_FLOAT_EQ(bullet.Placement().worldPosition.x, body.x + 130);
    EXPECT_TRUE(bullet.Flying());
    // The next one meets the victim at 380.
    EXPECT_FALSE(bullet.Update());
    const auto damages = Damages();
    ASSERT_EQ(damages.size(), 1u);
    EXPECT_EQ(damages[0]->actorId, victim.Id());
    Remove(bullet);
}

TEST_F(BulletTest, AtTheEasiestDifficultyAPlayersBulletPassesThePlayersAndAnNpcsHitsThemAlways)
{
    struct Row {
        int32_t difficulty;
        uint32_t shooter, victim;
        bool hits;
    };
    const Row rows[] = {
        {KTDifficulty::kEasy, kPC, kPC, false},
        {KTDifficulty::kNormal, kPC, kPC, true},
        {KTDifficulty::kHard, kPC, kPC, true},
        {KTDifficulty::kEasy, kSoldier, kPC, true},
        {KTDifficulty::kHard, kSoldier, kPC, true},
        {KTDifficulty::kEasy, kPC, kSoldier, true},
        {KTDifficulty::kNormal, kSoldier, kSoldier, true},
    };
    float y = 100;
    for (const Row& r : rows) {
        KTDifficulty::SetSource([d = r.difficulty] { return d; });
        const size_t before = Damages().size();
        Figure& shooter = Add(r.shooter, QFGeoPoint2D(100, y));
        Figure& victim = Add(r.victim, QFGeoPoint2D(200, y));
        const QFVector3 body = shooter.Body();
        KTElementBullet& bullet =
            Launch(&weapon, shooter.Id(), QFVector3(body.x + 20, body.y, body.z), QFVector3(150, 0, 0));
        const bool flies = bullet.Update();
        EXPECT_EQ(flies, !r.hits) << r.difficulty << " " << r.shooter << " " << r.victim;
        const auto damages = Damages();
        EXPECT_EQ(damages.size() - before, r.hits ? 1u : 0u);
        if (damages.size() > before) {
            EXPECT_EQ(damages.back()->actorId, victim.Id());
        }
        Remove(bullet);
        y += 40;
    }
}

TEST_F(BulletTest, AStepThatWouldLeaveTheRangeTakesTheBulletOutBeforeItMoves)
{
    // On the ground, where the model stands: the range counts from its place.
    weapon.range = 300.0f;
    const QFVector3 start(100, 600, 0);
    KTElementBullet& bullet = Launch(&weapon, -1, start, QFVector3(150, 0, 0));
    EXPECT_FLOAT_EQ(bullet.StartPosition().x, start.x);
    // 150 and exactly 300 from the start are in range; 450 is not.
    EXPECT_TRUE(bullet.Update());
    EXPECT_TRUE(bullet.Update());
    EXPECT_FLOAT_EQ(bullet.Placement().worldPosition.x, 400.0f);
    EXPECT_FALSE(bullet.Update());
    EXPECT_FLOAT_EQ(bullet.Placement().worldPosition.x, 400.0f);
    Remove(bullet);
    // A bullet without a weapon has no range: it goes at its first step.
    KTElementBullet& unarmed = Launch(nullptr, -1, start, QFVector3(150, 0, 0));
    EXPECT_FALSE(unarmed.Update());
    Remove(unarmed);
}

TEST_F(BulletTest, TheElementHitReceivesOneCommand71WithTheRolledDamage)
{
    // Minimum 10 and maximum 10 give 10 whatever the draw.
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        QFSeedRandom(seed);
        ASSERT_EQ(KTElementBullet::RollDamage(&weapon), 10) << seed;
    }
    KTObjectProfile wide = weapon;
    wide.values21and22 = {10, 20};
    for (uint32_t seed = 1; seed <= 200; ++seed) {
        QFSeedRandom(seed);
        const int32_t r = QFRandom() % 101;
        QFSeedRandom(seed);
        ASSERT_EQ(KTElementBullet::RollDamage(&wide),
                  10 + static_cast<int32_t>(10.0f * (static_cast<float>(r) * 0.01f)));
    }
    EXPECT_EQ(KTElementBullet::RollDamage(nullptr), 0);

    Figure& shooter = Add(kSoldier, QFGeoPoint2D(200, 200));
    Figure& victim = Add(kPC, QFGeoPoint2D(300, 200));
    const QFVector3 body = shooter.Body();
    KTElementBullet& bullet =
        Launch(&weapon, shooter.Id(), QFVector3(body.x + 20, body.y, body.z), QFVector3(150, 0, 0));
    const int32_t bulletId = bullet.Id();
    EXPECT_FALSE(bullet.Update());
    const auto damages = Damages();
    ASSERT_EQ(damages.size(), 1u);
    const KTSequenceElementDamage& d = *damages[0];
    EXPECT_EQ(d.group, 1);
    EXPECT_EQ(d.type, static_cast<int32_t>(ActorCommand::HitFromDirection));
    EXPECT_EQ(d.type, 71);
    EXPECT_EQ(d.actorId, victim.Id());
    EXPECT_EQ(d.attackerId, shooter.Id());
    EXPECT_EQ(d.objectId, bulletId);
    EXPECT_EQ(d.lifeDamage, 10);
    EXPECT_EQ(d.stunDamage, 0);
    EXPECT_FLOAT_EQ(d.knockback, 7.0f);
    Remove(bullet);
}

TEST_F(BulletTest, TheImpactPlaysToItsEndThenTheBulletGoes)
{
    // The impact step shows the first tick of the impact, each step kept one more, and the
    // step that reaches the last tick of the last frame takes the bullet out.
    struct Row {
        uint32_t frames;
        uint16_t ticks;
        uint32_t kept;
    };
    for (const Row r : {Row{1, 1, 0}, Row{1, 3, 1}, Row{3, 2, 4}, Row{4, 1, 2}}) {
        WriteImpact(r.frames, r.ticks);
        weapon.range = 1000.0f;
        // Along y = 400 at height 40 into the pillar's face at x 490.
        KTElementBullet& bullet = Launch(&weapon, -1, QFVector3(400, 400, 40), QFVector3(150, 0, 0));
        ASSERT_TRUE(bullet.Update());
        EXPECT_FALSE(bullet.Flying());
        EXPECT_NEAR(bullet.Placement().worldPosition.x, kPillarLeft, 1e-3f);
        EXPECT_EQ(bullet.Sprite().animation, KTElementBullet::ImpactAnimation);
        // Kept while the impact plays, out on the step it reaches its end.
        uint32_t kept = 0;
        while (bullet.Update() && kept < 100) ++kept;
        EXPECT_EQ(kept, r.kept) << r.frames << " x " << r.ticks;
        Remove(bullet);
    }
}

TEST_F(BulletTest, APreparedBulletIsNotDrawn)
{
    Figure& shooter = Add(kSoldier, QFGeoPoint2D(200, 200));
    auto* gun = new Model(revolver, -1);
    world->AddElement(gun, false, true, -1);
    shooter.heldObjectId = gun->Id();
    auto* fired = new KTElementBullet();
    fired->Fire(shooter, world.get());
    fired->Launch(QFVector3(300, 300, 40), QFVector3(0, 0, 0));
    EXPECT_FALSE(fired->Prepared());
    EXPECT_EQ(fired->Weapon(), revolver);
    EXPECT_EQ(fired->ShooterId(), shooter.Id());
    KTElementBullet& prepared = Launch(revolver, -1, QFVector3(320, 300, 40), QFVector3(0, 0, 0));
    EXPECT_TRUE(prepared.Prepared());
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    world->DrawScene(0);
    EXPECT_EQ(fired->Sprite().drawn, 1);
    EXPECT_EQ(prepared.Sprite().drawn, 0);
}

TEST_F(BulletTest, TheRecordRoundTripsWithTheObjectPartLastAndTheFactoryMakesBulletsByTheirCode)
{
    Figure& shooter = Add(kPC, QFGeoPoint2D(200, 200));
    auto* gun = new Model(revolver, -1);
    world->AddElement(gun, false, true, -1);
    shooter.heldObjectId = gun->Id();
    auto* fired = new KTElementBullet();
    fired->Fire(shooter, world.get());
    fired->Launch(QFVector3(250, 300, 40), QFVector3(150, 10, 0));
    KTElementBullet& bullet = *fired;
    ASSERT_TRUE(bullet.Update());
    const std::string path = dir / "bullet.sav";
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        out.SetVersion(KTArchiveVersion::Written);
        ASSERT_TRUE(bullet.Serialize(out));
    }
    KTElementsFactory factory;
    std::unique_ptr<KTWorldElement> made(
        factory.Create(KTElementKind::Bullet, KTElementClassCode::Bullet, true));
    auto* read = dynamic_cast<KTElementBullet*>(made.get());
    ASSERT_NE(read, nullptr);
    EXPECT_EQ(read->Kind(), KTElementKind::Bullet);
    EXPECT_EQ(read->ClassCode(), KTElementClassCode::Bullet);
    read->Prepare(nullptr, nullptr);
    {
        testsupport::CollectWarnings warnings;  // the reader's id differs from the saved one
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        in.SetVersion(KTArchiveVersion::Written);
        ASSERT_TRUE(read->Serialize(in));
        EXPECT_EQ(in.Tell(), static_cast<int32_t>(in.Size()));
    }
    EXPECT_EQ(read->Weapon(), revolver);
    EXPECT_EQ(read->ShooterId(), shooter.Id());
    EXPECT_FALSE(read->Prepared());
    EXPECT_TRUE(read->Flying());
    const KTPositionInterface& a = bullet.Placement();
    const KTPositionInterface& b = read->Placement();
    EXPECT_EQ(b.worldPosition.x, a.worldPosition.x);
    EXPECT_EQ(b.worldPosition.y, a.worldPosition.y);
    EXPECT_EQ(b.worldPosition.z, a.worldPosition.z);
    EXPECT_EQ(b.worldMotionVector.y, 10.0f);
    EXPECT_EQ(read->StartPosition().x, bullet.StartPosition().x);
    EXPECT_EQ(read->StartPosition().z, bullet.StartPosition().z);
    EXPECT_EQ(read->Sprite().animation, KTElementBullet::FlightAnimation);
    EXPECT_EQ(read->GetObjectProfile(), nullptr);
    // The bullet's own fields come first, then the object part: an object's whole record with
    // no profile of its own and the shooter for its thrower.
    {
        testsupport::CollectWarnings warnings;
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        in.SetVersion(KTArchiveVersion::Written);
        float start[3] = {};
        for (float& f : start) ASSERT_EQ(in.ReadWriteValue(f), 0);
        EXPECT_EQ(start[0], bullet.StartPosition().x);
        EXPECT_EQ(start[2], bullet.StartPosition().z);
        const KTObjectProfile* saved = nullptr;
        ASSERT_TRUE(KTProfileManager::GetInstance()->SerializeObjectProfile(in, saved));
        EXPECT_EQ(saved, revolver);
        uint8_t prepared = 1;
        ASSERT_EQ(in.ReadWriteValue(prepared), 0);
        EXPECT_EQ(prepared, 0);
        KTElementObject object;
        object.profile = revolver;
        ASSERT_TRUE(object.Serialize(in));
        EXPECT_EQ(in.Tell(), static_cast<int32_t>(in.Size()));
        EXPECT_EQ(object.GetObjectProfile(), nullptr);
        EXPECT_EQ(object.throwerId, shooter.Id());
    }
    // A cut record fails.
    {
        testsupport::CollectWarnings warnings;
        const std::string whole = testsupport::ReadFile(path);
        testsupport::WriteFile(dir.Path() / "cut.sav", whole.substr(0, 14));
        QFFile in;
        ASSERT_EQ(in.Open(dir / "cut.sav", QFFile::ModeRead), 0);
        EXPECT_FALSE(read->Serialize(in));
        EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    }
    Remove(bullet);
}

}  // namespace
