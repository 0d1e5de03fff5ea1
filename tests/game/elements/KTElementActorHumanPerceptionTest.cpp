// Sight, hearing and fire of humans in a loaded room with one pillar that blocks sight and one
// light zone (full light near its centre, darkness elsewhere): the sight levels and their
// events, the soldiers' calm, the invisibility switch, the single tests, the hit table and the
// shot's pellets, point-blank damage and bullets. The detection lists are filled by hand.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "game/app/KTCodes.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTStandIns.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementBullet.h"
#include "game/level/KTProtoLevel.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/ProtoLevelWorld.h"
#include "support/TestSupport.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/DemoMissionLoad.h"
#include "tools/MissionFiles.h"
#include "tools/PathGraphBuilder.h"
#include "tools/ProtoLevelFiles.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

#include "HumanFixture.h"
#include "RecordingAI.h"
#include "tools/SilentInterface.h"

namespace {

using humantest::TestHuman;

// The pillar stands from (490, 380) to (510, 420), 80 high; the light zone's centre is (700,
// 600), its radius 100, twice full strength: full light within 50 of it.
const QFGeoPoint2D kLit(700, 600);

// A human that logs its events and the bullets it fires, of any kind and side.
class Observer : public TestHuman {
public:
    explicit Observer(uint32_t kind, int32_t side_ = 0) : TestHuman(kind), side(side_) {}
    int32_t GetSide() const override { return side; }
    bool HasCharacterType2() const override { return typeTwo; }
    // The class bits by kind: player characters bit 0, civilians bit 1, soldiers bit 4.
    bool MatchesClassMask(uint32_t mask) const override
    {
        const uint32_t bit = KTElementKind::IsPlayerCharacter(Kind()) ? 0x01u
                             : KTElementKind::IsCivilian(Kind())      ? 0x02u
                                                                      : 0x10u;
        return (mask & bit) != 0;
    }
    void OnSightGained(KTDetectable& r) override { log.push_back("seen " + std::to_string(r.elementId)); }
    void OnSightLost(KTDetectable& r) override { log.push_back("lost " + std::to_string(r.elementId)); }
    void OnNoiseStart(KTDetectable& r) override { log.push_back("heard " + std::to_string(r.elementId)); }
    void OnNoiseEnd(KTDetectable& r) override { log.push_back("quiet " + std::to_string(r.elementId)); }
    void FireBullet(const QFVector3& muzzle, const QFVector3& velocity) override
    {
        bullets.push_back(velocity);
        muzzles.push_back(muzzle);
        KTElementActorHuman::FireBullet(muzzle, velocity);
    }
    int32_t side;
    bool typeTwo = false;
    std::vector<std::string> log;
    std::vector<QFVector3> bullets, muzzles;
};

// A non-player character of the kind, escorted by a human (by id) when asked.
class Npc : public KTElementActorNPC {
public:
    explicit Npc(uint32_t kind)
        : KTElementActorNPC(kind, true,
                            KTElementKind::IsCivilian(kind) ? KTAIClass::Bonhomie : KTAIClass::Malignity)
    {
    }
    int32_t GetSide() const override { return 0; }
    bool MatchesClassMask(uint32_t) const override { return false; }
    int32_t GetEscort() const override { return escort; }
    int32_t escort = -1;
};

// A weapon in hand: the profile and the rounds it holds.
class Gun : public KTElement {
public:
    explicit Gun(const KTObjectProfile& p) : KTElement(KTElementKind::Object, true), profile(p) {}
    const KTObjectProfile* GetObjectProfile() const override { return &profile; }
    int32_t GetObjectCount() const override { return rounds; }
    void SetObjectCount(int32_t count) override { rounds = count; }
    KTObjectProfile profile;
    int32_t rounds = 6;
};

KTObjectProfile Revolver()
{
    KTObjectProfile gun;
    gun.type = KTObjectType::Gun;
    gun.subtype = KTObjectSubtype::Revolver;
    gun.skill = KTSkill::Shooting;
    gun.range = 500.0f;
    gun.value12 = 1;
    gun.values21and22 = {30, 30};
    return gun;
}

class SightTest : public ::testing::Test {
protected:
    fixtures::SilentInterfaceScope silentInterface;

    SightTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              return dynamic_cast<KTElementActor*>(world->FindById(id));
          })
    {
        KTSequenceManager::SetCurrent(&manager);
        savedAmbient = KTAmbientLight();
        // A shot's spent case is a titbit with a sprite of its own.
        std::string error;
        EXPECT_TRUE(fixtures::WriteDemoSpriteBank(dir.Path(), error)) << error;
        EXPECT_TRUE(fixtures::WriteDemoTitbits(dir.Path(), error)) << error;
        g_launchSettings.charactersFolder = (dir.Path() / "Data" / "Characters").string();
        sprites = std::make_unique<demo::DemoTreeSprites>(dir.Path());
        Load();
        KTSetAmbientLight(0.0f);
    }
    ~SightTest() override
    {
        if (world) world->StopPathFinder();
        world.reset();
        sprites.reset();
        g_launchSettings = savedSettings;
        KTSetAmbientLight(savedAmbient);
        KTSequenceManager::SetCurrent(nullptr);
    }

    void Load()
    {
        fixtures::ProtoLevelRecord level = worldtest::RoomWithPillar();
        level.lights = {{{{600, 600}, {700, 500}, {800, 600}, {700, 700}}, kLit.x, kLit.y, 0, 40, {0}}};
        world = worldtest::LoadProtoLevelWorld(dir.Path(), "sight", level);
        // This test's manager in place of the world's own.
        KTSequenceManager::SetCurrent(&manager);
    }

    KTSector* Area() const { return world->ProtoLevel().activeAreas.at(0).at(0)->mainSector; }

    // A human standing at the point on the floor, facing the direction, its sight range
    // computed and its light taken from the zones.
    Observer& Add(uint32_t kind, const QFGeoPoint2D& at, int32_t direction = 4, int32_t side = 0)
    {
        auto* human = new Observer(kind, side);
        human->Where().sector = Area();
        human->Where().layer = 0;
        human->PlaceAt(QFVector3(at.x, at.y, 0), direction);
        world->AddElement(human, false, true, -1);
        human->ComputeRange();
        human->UpdateLightZones();
        human->UpdateLightLevel();
        return *human;
    }
    void MoveTo(Observer& human, const QFGeoPoint2D& at)
    {
        human.PlaceAt(QFVector3(at.x, at.y, 0), human.Where().direction);
        human.UpdateLightZones();
        human.UpdateLightLevel();
    }
    Gun& Arm(Observer& human, const KTObjectProfile& profile)
    {
        auto* gun = new Gun(profile);
        gun->Placement().worldPosition = human.Where().worldPosition;
        gun->Placement().placementFlags = KTPlacementValid::World;
        gun->Placement().Update();
        world->AddElement(gun, false, true, -1);
        human.heldObjectId = gun->Id();
        return *gun;
    }
    // The levels of the viewer's first record of the list over some ticks.
    std::vector<uint16_t> Levels(Observer& viewer, uint32_t ticks, uint32_t list = 0)
    {
        std::vector<uint16_t> out;
        for (uint32_t i = 0; i < ticks; ++i) {
            viewer.UpdatePerception(false);
            out.push_back(viewer.detections[list].at(0).level);
        }
        return out;
    }
    // The bullets in flight step as the world steps them, until every one has gone.
    void FlyBullets()
    {
        for (int tick = 0; tick < 20; ++tick) {
            std::vector<KTWorldElement*> gone;
            for (KTWorldElement* e : world->Elements())
                if (auto* bullet = dynamic_cast<KTElementBullet*>(e); bullet && !bullet->Update())
                    gone.push_back(e);
            for (KTWorldElement* e : gone) {
                world->RemoveElement(e, false, false);
                delete e;
            }
        }
    }
    // The damage commands the manager was given: the victim, the amount.
    std::vector<std::pair<int32_t, int32_t>> Damages()
    {
        std::vector<std::pair<int32_t, int32_t>> out;
        for (uint32_t i = 0; i < manager.SequenceCount(); ++i) {
            KTSequence& s = manager.SequenceAt(i);
            for (uint32_t j = 0; j < s.ElementCount(); ++j)
                if (auto* d = dynamic_cast<KTSequenceElementDamage*>(&s.ElementAt(j));
                    d && d->type == static_cast<int32_t>(ActorCommand::HitFromDirection))
                    out.emplace_back(d->actorId, d->lifeDamage);
        }
        return out;
    }

    testsupport::FatalThrows fatal;
    testsupport::ScratchDir dir;
    elementstest::RecordingAIScope recordingAI;
    KTSequenceManager manager;
    std::unique_ptr<KTEngine> world;
    float savedAmbient = 0.5f;
    KTLaunchSettings savedSettings = g_launchSettings;
    std::unique_ptr<demo::DemoTreeSprites> sprites;
};

constexpr uint32_t kSoldier = KTElementKind::Soldier;
constexpr uint32_t kPC = KTElementKind::PlayerCharacter;
constexpr uint32_t kCivilian = KTElementKind::Civilian;

TEST_F(SightTest, TheLightZoneLightsItsCentreAndLeavesTheRestDark)
{
    Observer& lit = Add(kPC, kLit);
    Observer& dark = Add(kPC, QFGeoPoint2D(200, 200));
    EXPECT_FLOAT_EQ(lit.lightLevel, 1.0f);
    EXPECT_FLOAT_EQ(dark.lightLevel, 0.0f);
    EXPECT_FLOAT_EQ(lit.GetLightFactor(false), 1.5f);
    EXPECT_FLOAT_EQ(dark.GetLightFactor(false), 0.3f);
    dark.lightLevel = 0.5f;
    EXPECT_FLOAT_EQ(dark.GetLightFactor(false), 1.0f);
    EXPECT_FLOAT_EQ(dark.GetLightFactor(true), 1.5f);
}

TEST_F(SightTest, AtHalfTheSightRangeAPcInFullLightIsSeenInDarknessNot)
{
    // An NPC sees 300; half of it, 150 ahead, in full light and in darkness.
    Observer& lit = Add(kPC, kLit);
    Observer& litViewer = Add(kSoldier, QFGeoPoint2D(kLit.x - 150, kLit.y));
    Observer& dark = Add(kPC, QFGeoPoint2D(350, 200));
    Observer& darkViewer = Add(kSoldier, QFGeoPoint2D(200, 200));
    ASSERT_FLOAT_EQ(litViewer.sightRange, 300.0f);
    litViewer.AddDetectable(lit.Id(), 0);
    darkViewer.AddDetectable(dark.Id(), 0);
    EXPECT_EQ(Levels(litViewer, 3).back(), 1000);
    EXPECT_EQ(litViewer.log, (std::vector<std::string>{"seen " + std::to_string(lit.Id())}));
    EXPECT_EQ(Levels(darkViewer, 5), (std::vector<uint16_t>(5, 0)));
    EXPECT_TRUE(darkViewer.log.empty());
}

TEST_F(SightTest, ATargetAtHalfTheWidenedRangeRisesBy450AndIsSeenOnTheThirdTick)
{
    // Full light widens 300 to 450: 225 away the visibility is 0.5, a gain of 250 + 200.
    Observer& pc = Add(kPC, kLit);
    Observer& viewer = Add(kSoldier, QFGeoPoint2D(kLit.x - 225, kLit.y));
    viewer.AddDetectable(pc.Id(), 0);
    EXPECT_FLOAT_EQ(viewer.ComputeVisibility(QFVector3(kLit.x, kLit.y, 45), 1.5f, false), 0.5f);
    EXPECT_EQ(Levels(viewer, 2), (std::vector<uint16_t>{450, 900}));
    EXPECT_EQ(viewer.detections[0][0].seen, 0);
    EXPECT_TRUE(viewer.log.empty());
    EXPECT_EQ(Levels(viewer, 2), (std::vector<uint16_t>{1000, 1000}));
    EXPECT_EQ(viewer.detections[0][0].seen, 1);
    // Gone behind the soldier's back: lost once, the level back to 0.
    MoveTo(pc, QFGeoPoint2D(300, 600));
    pc.lightLevel = 1.0f;
    EXPECT_EQ(Levels(viewer, 2), (std::vector<uint16_t>{0, 0}));
    const std::string id = std::to_string(pc.Id());
    EXPECT_EQ(viewer.log, (std::vector<std::string>{"seen " + id, "lost " + id}));
}

TEST_F(SightTest, ThePillarBlocksTheSightLine)
{
    Observer& viewer = Add(kSoldier, QFGeoPoint2D(400, 400));
    Observer& behind = Add(kPC, QFGeoPoint2D(600, 400));
    Observer& beside = Add(kPC, QFGeoPoint2D(600, 300));
    behind.lightLevel = beside.lightLevel = 1.0f;
    viewer.AddDetectable(behind.Id(), 0);
    viewer.AddDetectable(beside.Id(), 0);
    for (int i = 0; i < 4; ++i) viewer.UpdatePerception(false);
    EXPECT_EQ(viewer.detections[0][0].level, 0);
    EXPECT_EQ(viewer.detections[0][1].level, 1000);
    EXPECT_FALSE(viewer.CanSeeElement(behind));
    EXPECT_TRUE(viewer.CanSeeElement(beside));
}

TEST_F(SightTest, WithinTwentyFiveUnitsBehindItsBackAnNpcSeesAFreeTarget)
{
    // The soldier faces +x; the PCs stand behind it in the dark.
    struct Row {
        float behind;
        uint32_t viewerKind;
        bool pillar;
        uint16_t level;
    };
    const Row rows[] = {
        {24, kSoldier, false, 700},  // close: the line alone decides, visibility 1
        {26, kSoldier, false, 0},    // beyond 25: behind the back
        {30, kPC, false, 700},       // other humans see 50 around them
        {24, kSoldier, true, 0},     // the pillar between
    };
    for (const Row& r : rows) {
        const QFGeoPoint2D at = r.pillar ? QFGeoPoint2D(512, 400) : QFGeoPoint2D(300, 200);
        Observer& viewer = Add(r.viewerKind, at, 4);
        Observer& target = Add(kPC, QFGeoPoint2D(at.x - r.behind, at.y));
        viewer.AddDetectable(target.Id(), 0);
        viewer.UpdatePerception(false);
        EXPECT_EQ(viewer.detections[0][0].level, r.level) << r.behind << " " << r.viewerKind << r.pillar;
        world->RemoveElement(&viewer, true, false);
        world->RemoveElement(&target, true, false);
        delete &viewer;
        delete &target;
    }
}

TEST_F(SightTest, ASideOnePcStaysUnseenByATypeTwoSoldierUntilTheFirstAggression)
{
    Observer& soldier = Add(kSoldier, QFGeoPoint2D(kLit.x - 100, kLit.y));
    soldier.typeTwo = true;
    Observer& cop = Add(kPC, kLit, 4, 1);
    Observer& gangster = Add(kPC, QFGeoPoint2D(kLit.x, kLit.y + 20), 4, 0);
    soldier.AddDetectable(cop.Id(), 0);
    soldier.AddDetectable(gangster.Id(), 0);
    ASSERT_EQ(world->soldierCalm, 1);
    for (int i = 0; i < 5; ++i) soldier.UpdatePerception(false);
    EXPECT_EQ(soldier.detections[0][0].level, 0);
    EXPECT_EQ(soldier.detections[0][1].level, 1000);
    // The first act against a calm soldier ends the calm.
    world->ReportPCAggression(gangster, soldier, KTAggressionEvent::Hit);
    ASSERT_EQ(world->soldierCalm, 0);
    for (int i = 0; i < 3; ++i) soldier.UpdatePerception(false);
    EXPECT_EQ(soldier.detections[0][0].level, 1000);
    // A soldier of another type sees the side-1 PC while the calm lasts.
    world->soldierCalm = 1;
    Observer& other = Add(kSoldier, QFGeoPoint2D(kLit.x - 100, kLit.y));
    other.AddDetectable(cop.Id(), 0);
    for (int i = 0; i < 3; ++i) other.UpdatePerception(false);
    EXPECT_EQ(other.detections[0][0].level, 1000);
}

TEST_F(SightTest, AnEscortWatchesItsCivilianAllRound)
{
    Observer& pc = Add(kPC, QFGeoPoint2D(300, 200), 4);
    auto* civilian = new Npc(kCivilian);
    civilian->Placement().sector = Area();
    civilian->Placement().layer = 0;
    civilian->Placement().worldPosition = QFVector3(200, 200, 0);
    civilian->Placement().placementFlags = KTPlacementValid::World;
    civilian->Placement().Update();
    civilian->SetPosture(KTHumanPosture::Standing);
    civilian->lightLevel = 1.0f;
    world->AddElement(civilian, false, true, -1);
    pc.AddDetectable(civilian->Id(), 0);
    pc.UpdatePerception(false);
    EXPECT_EQ(pc.detections[0][0].level, 0);  // behind the PC
    civilian->escort = pc.Id();
    pc.UpdatePerception(false);
    EXPECT_GT(pc.detections[0][0].level, 0);
}

TEST_F(SightTest, WithInvisibilityOnAnNpcLeavesItsListOfHumansAlone)
{
    Observer& pc = Add(kPC, kLit);
    Observer& npc = Add(kSoldier, QFGeoPoint2D(kLit.x - 225, kLit.y));
    Observer& watcher = Add(kPC, QFGeoPoint2D(kLit.x - 100, kLit.y), 12);
    Gun& object = Arm(pc, Revolver());
    object.Placement().worldPosition = QFVector3(kLit.x, kLit.y - 20, 0);
    object.Placement().placementFlags = KTPlacementValid::World;
    object.Placement().Update();
    npc.AddDetectable(pc.Id(), 0);
    npc.AddDetectable(object.Id(), 2);
    watcher.AddDetectable(npc.Id(), 0);
    npc.lightLevel = 1.0f;
    npc.UpdatePerception(false);
    ASSERT_EQ(npc.detections[0][0].level, 450);
    world->invisibility = 1;
    MoveTo(pc, QFGeoPoint2D(kLit.x - 200, kLit.y));  // now in plain view and close
    npc.detections[0][0].heard = 0;
    for (int i = 0; i < 4; ++i) {
        npc.UpdatePerception(false);
        watcher.UpdatePerception(false);
    }
    EXPECT_EQ(npc.detections[0][0].level, 450);
    EXPECT_EQ(npc.detections[0][0].seen, 0);
    // The other lists go on, and so does a PC's list of humans.
    EXPECT_EQ(npc.detections[2][0].level, 1000);
    EXPECT_EQ(watcher.detections[0][0].level, 1000);
    world->invisibility = 0;
    npc.UpdatePerception(false);
    EXPECT_GT(npc.detections[0][0].level, 450);
}

TEST_F(SightTest, TheSingleTestsOfSightAndFire)
{
    Observer& viewer = Add(kSoldier, QFGeoPoint2D(300, 400), 4);
    struct Row {
        QFGeoPoint2D at;
        bool see, hit;
    };
    const Row rows[] = {
        {{450, 400}, true, true},    // ahead
        {{150, 400}, true, false},   // behind: seen, but out of the line of fire
        {{280, 400}, true, true},    // close behind: the line alone
        {{610, 400}, false, false},  // beyond 300
        {{300, 160}, true, true},    // 240 across in y is 293 on the ground: still in reach
        {{300, 150}, false, false},  // 250 in y is 305
    };
    for (const Row& r : rows) {
        Observer& target = Add(kPC, r.at);
        EXPECT_EQ(viewer.CanSeeElement(target), r.see) << r.at.x << "," << r.at.y;
        EXPECT_EQ(viewer.CanHitElement(target), r.hit) << r.at.x << "," << r.at.y;
        world->RemoveElement(&target, true, false);
        delete &target;
    }
    // Behind the pillar, and for a human that is not aware.
    Observer& hidden = Add(kPC, QFGeoPoint2D(700, 400));
    Observer& shooter = Add(kSoldier, QFGeoPoint2D(450, 400), 4);
    EXPECT_FALSE(shooter.CanHitElement(hidden));
    EXPECT_FALSE(shooter.TestLineToElement(hidden));
    Observer& near = Add(kPC, QFGeoPoint2D(600, 300));
    EXPECT_TRUE(shooter.CanHitElement(near));
    shooter.aware = 0;
    EXPECT_FALSE(shooter.CanHitElement(near));
    EXPECT_FALSE(shooter.CanSeeElement(near));
}

TEST_F(SightTest, SightRangeByKindAndProfile)
{
    KTCharacterProfile keen;
    keen.bonuses[kBonusUnused2] = 2;
    struct Row {
        uint32_t kind;
        const KTCharacterProfile* profile;
        float range;
    };
    const Row rows[] = {{kSoldier, nullptr, 300},
                        {kPC, nullptr, 450},
                        {kSoldier, &keen, 400},
                        {kPC, &keen, 550},
                        {kCivilian, &keen, 300}};
    for (const Row& r : rows) {
        TestHuman human(r.kind, r.profile);
        human.ComputeRange();
        EXPECT_FLOAT_EQ(human.sightRange, r.range) << r.kind;
    }
}

TEST_F(SightTest, HearingANoiseAndAStimulus)
{
    Observer& listener = Add(kSoldier, QFGeoPoint2D(300, 300));
    Observer& source = Add(kPC, QFGeoPoint2D(380, 300));
    source.noiseSource.position = KTMapPosition(380, 300, 0, Area());
    listener.AddDetectable(source.Id(), 0);
    const std::string id = std::to_string(source.Id());
    struct Row {
        uint16_t radius;
        bool heard;
    };
    for (const Row& r : {Row{80, true}, Row{79, false}, Row{200, true}}) {
        source.noiseSource.radius = r.radius;
        EXPECT_EQ(listener.HearsNoiseOf(source, 0.0f), r.heard) << r.radius;
    }
    // 70 in y is 85.5 on the ground.
    MoveTo(source, QFGeoPoint2D(300, 370));
    source.noiseSource.radius = 85;
    EXPECT_FALSE(listener.HearsNoiseOf(source, 0.0f));
    source.noiseSource.radius = 86;
    EXPECT_TRUE(listener.HearsNoiseOf(source, 0.0f));
    // In the dark the source is not yet seen in three ticks; its noise starts and ends.
    listener.UpdatePerception(false);
    source.noiseSource.radius = 10;
    listener.UpdatePerception(false);
    listener.UpdatePerception(false);
    EXPECT_EQ(listener.log, (std::vector<std::string>{"heard " + id, "quiet " + id}));
    // A stimulus: a shot reaches within its range, kind 6 never, nor one at the very point.
    EXPECT_TRUE(listener.CanHearStimulus(QFGeoPoint2D(800, 300), 0.0f, 0, 600.0f));
    EXPECT_FALSE(listener.CanHearStimulus(QFGeoPoint2D(900, 300), 0.0f, 0, 600.0f));
    EXPECT_FALSE(listener.CanHearStimulus(QFGeoPoint2D(310, 300), 0.0f, 6, 600.0f));
    EXPECT_FALSE(listener.CanHearStimulus(QFGeoPoint2D(300, 300), 0.0f, 3, 100.0f));
    EXPECT_TRUE(listener.CanHearStimulus(QFGeoPoint2D(300, 381), 0.0f, 3, 100.0f));
    EXPECT_FALSE(listener.CanHearStimulus(QFGeoPoint2D(300, 383), 0.0f, 3, 100.0f));
    // Unconscious or dead, nothing is heard.
    listener.record->AddLifePoints(-100);
    EXPECT_FALSE(listener.HearsNoiseOf(source, 0.0f));
}

TEST_F(SightTest, TheListsKeepOneBodyOnceIntroducedAndAnswerByElement)
{
    Observer& viewer = Add(kSoldier, QFGeoPoint2D(300, 300));
    Observer& body = Add(kCivilian, QFGeoPoint2D(320, 300));
    viewer.AddDetectable(body.Id(), 1);
    viewer.AddDetectable(body.Id(), 1);
    EXPECT_EQ(viewer.detections[1].size(), 2u);
    body.introduced = 1;
    viewer.AddDetectable(body.Id(), 1);
    EXPECT_EQ(viewer.detections[1].size(), 2u);
    EXPECT_EQ(viewer.detections[1][0].category, 1u);
    viewer.AddDetectable(body.Id(), 5);  // no such list
    EXPECT_TRUE(viewer.IsInCategoryList(body.Id(), 1));
    EXPECT_FALSE(viewer.IsInCategoryList(body.Id(), 0));
    EXPECT_TRUE(viewer.RemoveFromCategoryList(body.Id(), 1));
    EXPECT_EQ(viewer.detections[1].size(), 1u);
    viewer.AddDetectable(body.Id(), 0);
    EXPECT_EQ(viewer.GetCategoryListEntry(0), body.Id());
    EXPECT_EQ(viewer.GetCategoryListEntry(1), -1);
    // A record of an element that is gone is dropped with a warning.
    viewer.AddDetectable(4711, 0);
    viewer.UpdatePerception(false);
    EXPECT_EQ(viewer.detections[0].size(), 1u);
    viewer.detections[0][0].seen = viewer.detections[0][0].heard = 1;
    viewer.ClearDetectionFlags();
    EXPECT_EQ(viewer.detections[0][0].seen + viewer.detections[0][0].heard + viewer.detections[0][0].level,
              0);
}

TEST_F(SightTest, TheHumansTickRunsPerceptionAndTheForcedUpdateLosesEverything)
{
    Observer& pc = Add(kPC, kLit);
    Observer& viewer = Add(kSoldier, QFGeoPoint2D(kLit.x - 100, kLit.y));
    viewer.AddDetectable(pc.Id(), 0);
    // A human whose range nobody computed gets it at its first update.
    viewer.sightRange = 0.0f;
    for (int i = 0; i < 3; ++i) EXPECT_TRUE(viewer.Update());
    EXPECT_FLOAT_EQ(viewer.sightRange, 300.0f);
    ASSERT_EQ(viewer.detections[0][0].level, 1000);
    pc.noiseSource.position = KTMapPosition(kLit.x, kLit.y, 0, Area());
    pc.noiseSource.radius = 200;
    viewer.UpdatePerception(false);
    viewer.aware = 0;
    viewer.UpdatePerception(false);
    EXPECT_EQ(viewer.detections[0][0].level, 1000);  // not aware: nothing happens
    viewer.UpdatePerception(true);
    EXPECT_EQ(viewer.detections[0][0].level, 0);
    const std::string id = std::to_string(pc.Id());
    EXPECT_EQ(viewer.log,
              (std::vector<std::string>{"seen " + id, "heard " + id, "lost " + id, "quiet " + id}));
}

// ---- The hit table and the shot ----

KTObjectProfile TableGun()
{
    KTObjectProfile gun = Revolver();
    // Row r, skill s: 10 r + s, so that every cell tells where it was read.
    for (size_t r = 0; r < 6; ++r)
        for (size_t s = 0; s < 5; ++s) gun.derived[r][s] = static_cast<int32_t>(10 * r + s);
    return gun;
}

TEST_F(SightTest, TheHitChanceReadsTheTableBetweenItsRows)
{
    const KTObjectProfile gun = TableGun();
    KTCharacterProfile profile;
    TestHuman shooter(kSoldier, &profile);
    struct Row {
        uint32_t level;
        float distance;
        bool crouched;
        int32_t chance;
    };
    const Row rows[] = {
        {2, 0, false, 2},     // f 0: row 0
        {2, 50, false, 7},    // f 0.1: halfway to row 1
        {2, 250, false, 27},  // f 0.5: halfway from row 2 to 3
        {2, 500, false, 52},  // f 1: row 5
        {2, 900, false, 52},  // beyond the range: as at the range
        {2, 0, true, 1},      // a crouched target costs a skill level
        {0, 0, true, 0},      // but never below 0
        {4, 100, false, 14},  // f 0.2: row 1
        {2, 400, false, 42},  // f 0.8: row 4
        {7, 100, false, 14},  // a skill above 4 reads column 4
        {30, 500, true, 54},  // still column 4 when crouched
    };
    for (const Row& r : rows) {
        shooter.record->SetSkillLevel(KTSkill::Shooting, r.level);
        EXPECT_EQ(shooter.HitChance(gun, r.distance, r.crouched), r.chance)
            << r.level << " " << r.distance << " " << r.crouched;
    }
    // The profile's bonus for the weapon counts with the level.
    profile.bonuses[kBonusRevolver] = 5;
    shooter.record->SetSkillLevel(KTSkill::Shooting, 1);
    EXPECT_EQ(shooter.HitChance(gun, 0, false), 4);
}

TEST_F(SightTest, FivePelletsFanAcrossTheDispersion)
{
    KTObjectProfile shotgun = Revolver();
    shotgun.subtype = KTObjectSubtype::Shotgun;
    shotgun.scatter = 1;
    shotgun.dispersion = 10.0f;
    shotgun.value12 = 5;
    Observer& shooter = Add(kSoldier, QFGeoPoint2D(200, 200), 4);
    Gun& gun = Arm(shooter, shotgun);
    QFVector3 muzzle;
    shooter.GetFrameAnchorPoint(muzzle, KTElementActorHuman::PostureHeight);
    QFSeedRandom(7);
    shooter.Shoot(QFVector3(muzzle.x + 300, muzzle.y, muzzle.z), true);
    ASSERT_EQ(shooter.bullets.size(), 5u);
    const float W = std::tan(10.0f * 0.0174533f);
    const float fan[] = {-1.0f, -0.5f, 0.0f, 0.5f, 1.0f};
    for (size_t i = 0; i < 5; ++i) {
        const QFVector3& v = shooter.bullets[i];
        // Along +x the pellet's turn shows as -y / x; the speed is 150 times 0.8 to 1.19.
        EXPECT_NEAR(-v.y / v.x, fan[i] * W, 1e-5f) << i;
        EXPECT_GE(v.x, 150.0f * 0.8f - 1e-3f);
        EXPECT_LE(v.x, 150.0f * 1.2f);
        EXPECT_NEAR(shooter.muzzles[i].x, muzzle.x + 10.0f, 1e-4f);
    }
    EXPECT_EQ(gun.rounds, 5);
    // One projectile goes straight without the spread, and the ammunition switch refills.
    gun.profile.value12 = 1;
    world->ammunition = 1;
    shooter.bullets.clear();
    shooter.Shoot(QFVector3(muzzle.x + 300, muzzle.y, muzzle.z), false);
    ASSERT_EQ(shooter.bullets.size(), 1u);
    EXPECT_FLOAT_EQ(shooter.bullets[0].x, 150.0f);
    EXPECT_FLOAT_EQ(shooter.bullets[0].y, 0.0f);
    EXPECT_EQ(gun.rounds, 100);
    // A weapon of no projectiles fires nothing but still spends a round.
    gun.profile.value12 = 0;
    world->ammunition = 0;
    shooter.bullets.clear();
    shooter.Shoot(QFVector3(muzzle.x + 300, muzzle.y, muzzle.z), false);
    EXPECT_TRUE(shooter.bullets.empty());
    EXPECT_EQ(gun.rounds, 99);
    // A shot from an empty weapon leaves it empty, never below 0 (which would read as loaded).
    gun.rounds = 0;
    shooter.Shoot(QFVector3(muzzle.x + 300, muzzle.y, muzzle.z), false);
    EXPECT_EQ(gun.rounds, 0);
    EXPECT_FALSE(shooter.CanAimAt(QFVector3(muzzle.x + 300, muzzle.y, muzzle.z)));
}

// The pointer's recoil: once a shot that fires, for a player character in the selection only.
TEST_F(SightTest, ASelectedPcsShotJittersTheCursorOnce)
{
    struct Pointer : KTStartupStandIn {
        Pointer() { KTStartupServices::Set(this); }
        ~Pointer() override { KTStartupServices::Set(nullptr); }
        void JitterCursor() override { ++jitters; }
        int jitters = 0;
    };
    struct Row {
        const char* what;
        uint32_t kind;
        bool selected;
        int32_t projectiles;
        int jitters;
    };
    const Row rows[] = {
        {"a selected pc", kPC, true, 5, 1},
        {"a pc not selected", kPC, false, 1, 0},
        {"a selected pc's empty shot", kPC, true, 0, 0},
        {"a soldier", kSoldier, true, 1, 0},
    };
    for (const Row& row : rows) {
        Pointer pointer;
        Observer& shooter = Add(row.kind, QFGeoPoint2D(200, 200), 4);
        KTObjectProfile gun = Revolver();
        gun.value12 = row.projectiles;
        Arm(shooter, gun);
        world->Selection() = row.selected ? std::vector<int32_t>{shooter.Id()} : std::vector<int32_t>{};
        QFVector3 muzzle;
        shooter.GetFrameAnchorPoint(muzzle, KTElementActorHuman::PostureHeight);
        shooter.Shoot(QFVector3(muzzle.x + 300, muzzle.y, muzzle.z), true);
        EXPECT_EQ(pointer.jitters, row.jitters) << row.what;
    }
    world->Selection().clear();
}

TEST_F(SightTest, AShotFromFortyAlwaysDamages)
{
    // A hit table of zeros: every roll misses.
    KTObjectProfile gun = Revolver();
    Observer& shooter = Add(kSoldier, QFGeoPoint2D(200, 200), 4);
    Arm(shooter, gun);
    Observer& near = Add(kPC, QFGeoPoint2D(240, 200));
    Observer& far = Add(kPC, QFGeoPoint2D(260, 300));
    QFSeedRandom(3);
    // Beyond the point blank the missed shot's bullet flies past.
    EXPECT_TRUE(shooter.UseWeaponOn(far.Id()));
    ASSERT_EQ(shooter.bullets.size(), 1u);
    FlyBullets();
    EXPECT_TRUE(Damages().empty());
    // From 40 the damage comes at once, whatever the table says, and the bullet hits as well.
    EXPECT_TRUE(shooter.UseWeaponOn(near.Id()));
    EXPECT_EQ(Damages(), (std::vector<std::pair<int32_t, int32_t>>{{near.Id(), 30}}));
    FlyBullets();
    EXPECT_EQ(Damages(), (std::vector<std::pair<int32_t, int32_t>>{{near.Id(), 30}, {near.Id(), 30}}));
    // With the spread a shot beyond the point blank hits without a roll: its bullet flies
    // into the target.
    Observer& spreadShooter = Add(kSoldier, QFGeoPoint2D(200, 500), 4);
    KTObjectProfile shotgun = gun;
    shotgun.scatter = 1;
    Arm(spreadShooter, shotgun);
    Observer& target = Add(kPC, QFGeoPoint2D(300, 500));
    spreadShooter.UseWeaponOn(target.Id());
    EXPECT_EQ(Damages().size(), 2u);
    FlyBullets();
    ASSERT_EQ(Damages().size(), 3u);
    EXPECT_EQ(Damages().back(), std::make_pair(target.Id(), 30));
}

TEST_F(SightTest, AMissMovesTheAimPointTwentyAcrossTheLineOfFire)
{
    Observer& shooter = Add(kSoldier, QFGeoPoint2D(200, 200), 4);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u}) {
        QFSeedRandom(seed);
        QFVector3 aim(400, 200, 45);
        shooter.ScatterAimPoint(aim);
        EXPECT_FLOAT_EQ(aim.x, 400.0f) << seed;
        EXPECT_NEAR(std::hypot(aim.y - 200.0f, aim.z - 45.0f), 20.0f, 1e-3f) << seed;
    }
}

TEST_F(SightTest, AimingNeedsALoadedFirearmInRange)
{
    Observer& shooter = Add(kSoldier, QFGeoPoint2D(200, 200), 4);
    const QFVector3 inRange(600, 200, 40), beyond(701, 200, 40);
    EXPECT_FALSE(shooter.CanAimAt(inRange));
    Gun& gun = Arm(shooter, Revolver());
    EXPECT_TRUE(shooter.CanAimAt(inRange));
    EXPECT_FALSE(shooter.CanAimAt(beyond));
    gun.rounds = 0;
    EXPECT_FALSE(shooter.CanAimAt(inRange));
    gun.rounds = 1;
    // What an NPC takes the object for: brass knuckles out of their blow do not threaten an
    // NPC on duty or wondering.
    Npc observer(kSoldier);
    gun.profile.type = KTObjectType::Club;
    EXPECT_FALSE(shooter.CanAimAt(inRange));
    EXPECT_EQ(shooter.GetHeldWeaponClass(observer), 4);
    gun.profile.subtype = KTObjectSubtype::Knuckle;
    struct Row {
        int32_t state;
        uint32_t animation;
        int32_t weaponClass;
    };
    for (const Row& r : {Row{KTAIState::Default, 0, 0}, Row{KTAIState::Wondering, 0, 0},
                         Row{KTAIState::Attacking, 0, 4}, Row{KTAIState::Default, 353, 4}}) {
        observer.AI().state = r.state;
        shooter.Sprite().animation = r.animation;
        EXPECT_EQ(shooter.GetHeldWeaponClass(observer), r.weaponClass) << r.state << " " << r.animation;
    }
    gun.profile.type = KTObjectType::Gun;
    EXPECT_EQ(shooter.GetHeldWeaponClass(observer), 2);
    gun.profile.type = KTObjectType::Key;
    EXPECT_EQ(shooter.GetHeldWeaponClass(observer), 0);
    gun.profile.type = KTObjectType::Gun;
    // Standing, the human fires standing; crouched, it stays down where the line is free.
    EXPECT_EQ(shooter.ChooseFiringPosture(inRange), 1);
    shooter.Where().posture = KTHumanPosture::Crouched;
    EXPECT_EQ(shooter.ChooseFiringPosture(inRange), 2);
}

}  // namespace
