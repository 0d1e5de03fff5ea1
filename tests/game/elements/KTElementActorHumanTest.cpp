// The human in a loaded world: its tick lowers the stun meter once every 30 ticks, spread over
// the ticks by the element id, leaves a sleeping NPC's meter alone and gives the awareness back
// once the human is off the ground; the carrier link; its detection records saved by the
// element's place in id order, which survives elements removed before the save; and the world
// answering the game data's questions for its mission.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTWorldQueries.h"
#include "game/elements/KTElement.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/PathWorld.h"
#include "support/TestSupport.h"

#include "HumanFixture.h"

namespace {

using humantest::TestHuman;

// An object element with a profile of its own.
class TestObject : public KTElement {
public:
    explicit TestObject(const KTObjectProfile& p) : KTElement(KTElementKind::Object, true), profile(p) {}
    const KTObjectProfile* GetObjectProfile() const override { return &profile; }
    const KTObjectProfile& profile;
};

class KTElementActorHumanTest : public ::testing::Test {
protected:
    KTElementActorHumanTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              return dynamic_cast<KTElementActor*>(level.world->FindById(id));
          })
    {
        KTSequenceManager::SetCurrent(&manager);
        // A character of the group in action: without one the mission is lost at once.
        level.world->AddElement(new KTElement(KTElementKind::PlayerCharacter, true), true, true, -1);
    }
    ~KTElementActorHumanTest() override { KTSequenceManager::SetCurrent(nullptr); }

    TestHuman& Add()
    {
        auto* human = new TestHuman;
        // Whatever the human idles with plays one still frame.
        auto* table = new KTAnimationTable(16);
        for (KTAnimationRow& row : *table) row.Resize(1);
        human->Sprite().table = table;
        human->Sprite().ownsTable = 1;
        human->Sprite().index = &anyAnimation;
        human->Where().sector = level.Area();
        human->Where().layer = 0;
        human->PlaceAt(QFVector3(150, 150, 0));
        level.world->AddElement(human, false, true, -1);
        return *human;
    }
    KTElement& AddPlain(float depth = 100)
    {
        auto* element = new KTElement(KTElementKind::Effect, true);
        element->SetMapPoint(QFGeoPoint2D(100, depth));
        level.world->AddElement(element, false, true, -1);
        return *element;
    }
    // The meter after each of that many world steps.
    std::vector<std::vector<uint32_t>> Meters(const std::vector<TestHuman*>& humans, int steps)
    {
        std::vector<std::vector<uint32_t>> meters(humans.size());
        for (int i = 0; i < steps; ++i) {
            level.world->Update();
            for (size_t h = 0; h < humans.size(); ++h) meters[h].push_back(humans[h]->record->GetKnockout());
        }
        return meters;
    }

    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    KTSequenceManager manager;
    KTAnimationIndex anyAnimation = [] {
        KTAnimationIndex index;
        index.fill(0);
        return index;
    }();
    worldtest::PathWorld level{pathtest::BlocksPlan()};
};

// The steps at which the meter fell.
std::vector<int> Falls(const std::vector<uint32_t>& meters, uint32_t start)
{
    std::vector<int> falls;
    uint32_t before = start;
    for (size_t i = 0; i < meters.size(); ++i) {
        if (meters[i] < before) {
            EXPECT_EQ(meters[i], before - 1) << "step " << i;
            falls.push_back(static_cast<int>(i));
        }
        before = meters[i];
    }
    return falls;
}

TEST_F(KTElementActorHumanTest, StunMetersFallOnceEveryThirtyTicksOnTicksSpreadByTheId)
{
    TestHuman& first = Add();
    TestHuman& second = Add();
    ASSERT_EQ(second.Id(), first.Id() + 1);
    first.record->SetKnockout(100);
    second.record->SetKnockout(100);
    const auto meters = Meters({&first, &second}, 90);
    const std::vector<int> a = Falls(meters[0], 100), b = Falls(meters[1], 100);
    ASSERT_EQ(a.size(), 3u);
    ASSERT_EQ(b.size(), 3u);
    for (size_t i = 1; i < 3; ++i) {
        EXPECT_EQ(a[i] - a[i - 1], 30);
        EXPECT_EQ(b[i] - b[i - 1], 30);
    }
    // The higher id comes a tick earlier in every round of 30.
    EXPECT_EQ((a[0] - b[0] + 30) % 30, 1);
    EXPECT_TRUE(first.IsUnconscious());
}

TEST_F(KTElementActorHumanTest, AMeterFallingBelowThirtyWakesTheHumanAndASleepingNpcKeepsItsMeter)
{
    TestHuman& waking = Add();
    TestHuman& sleeper = Add();
    sleeper.sleepingFromStart = true;
    waking.record->SetKnockout(60);
    waking.record->SetKnockout(30);
    sleeper.record->SetKnockout(60);
    ASSERT_TRUE(waking.IsUnconscious());
    const auto meters = Meters({&waking, &sleeper}, 30);
    EXPECT_EQ(meters[0].back(), 29u);
    EXPECT_FALSE(waking.IsUnconscious());
    EXPECT_EQ(meters[1].back(), 60u);
    EXPECT_TRUE(sleeper.IsUnconscious());
    // A meter at 0 stays there.
    TestHuman& awake = Add();
    Meters({&awake}, 31);
    EXPECT_EQ(awake.record->GetKnockout(), 0u);
}

TEST_F(KTElementActorHumanTest, AwarenessComesBackOnTheFirstTickOffTheGround)
{
    TestHuman& human = Add();
    for (uint16_t posture = 5; posture <= 12; ++posture) {
        human.aware = 0;
        human.SetPosture(posture);
        level.world->Update();
        EXPECT_EQ(human.aware, 0u) << posture;
    }
    for (uint16_t posture : {1, 2, 4, 13, 16}) {
        human.aware = 0;
        human.SetPosture(posture);
        level.world->Update();
        EXPECT_EQ(human.aware, 1u) << posture;
    }
}

TEST_F(KTElementActorHumanTest, HitReactionCounterRunsDownToZero)
{
    TestHuman& human = Add();
    human.hitReactionCounter = 2;
    for (uint16_t expected : {1, 0, 0}) {
        level.world->Update();
        EXPECT_EQ(human.hitReactionCounter, expected);
    }
}

TEST_F(KTElementActorHumanTest, ACarrierTakesTheBodyAndLettingGoTurnsItTheCarriersWay)
{
    TestHuman& carrier = Add();
    TestHuman& body = Add();
    body.gateFlag = 1;
    carrier.Where().direction = 11;
    body.SetCaptor(&carrier);
    EXPECT_EQ(body.captorId, carrier.Id());
    EXPECT_EQ(carrier.carriedBodyId, body.Id());
    EXPECT_EQ(body.gateFlag, 0);
    EXPECT_TRUE(body.IsCarried());
    EXPECT_EQ(carrier.CarriedElement(), body.AsLevelActor());
    body.SetCaptor(nullptr);
    EXPECT_EQ(body.captorId, -1);
    EXPECT_EQ(carrier.carriedBodyId, -1);
    EXPECT_EQ(body.Where().targetDirection, 11);
    // Without a captor, letting go changes nothing.
    body.SetCaptor(nullptr);
    EXPECT_EQ(body.Where().targetDirection, 11);
}

TEST_F(KTElementActorHumanTest, TheWorldNamesCarriedObjectsProfilesForItsMission)
{
    KTObjectProfile key;
    key.type = KTObjectType::Key;
    auto* object = new TestObject(key);
    level.world->AddElement(object, false, true, -1);
    TestHuman& human = Add();
    human.record->AddItem(object->Id());
    EXPECT_EQ(KTWorldQueries::Get().GetObjectProfile(object->Id()), &key);
    EXPECT_EQ(KTWorldQueries::Get().GetObjectProfile(human.Id()), nullptr);
    EXPECT_EQ(human.FindInventoryByProfile(&key), object->Id());
    EXPECT_TRUE(human.HoldsObject(&key));
    level.world->civilianVictims = 3;
    EXPECT_EQ(KTWorldQueries::Get().CountHarmedCivilians(), 3);
    // The held object's profile is the element's.
    human.heldObjectId = object->Id();
    EXPECT_EQ(human.HeldProfile(), &key);
    EXPECT_EQ(human.HeldType(), static_cast<int32_t>(KTObjectType::Key));
    EXPECT_FALSE(human.HoldsWeapon());
    human.heldObjectId = -1;
    EXPECT_EQ(human.HeldType(), 0);
    // Once the mission's world is gone, the stand-in answers.
    const int32_t id = object->Id();
    level.world->StopPathFinder();
    level.world.reset();
    EXPECT_EQ(KTWorldQueries::Get().GetObjectProfile(id), nullptr);
    EXPECT_EQ(KTWorldQueries::Get().CountHarmedCivilians(), 0);
}

// ---- Detection records ----

class KTDetectableTest : public KTElementActorHumanTest {
protected:
    // What the first world of the run reports of its missing fonts is not the records'.
    KTDetectableTest() { warnings.Clear(); }
    bool Save(std::vector<KTDetectable>& records)
    {
        QFFile file;
        EXPECT_EQ(file.Open((level.dir.Path() / "records").string(), QFFile::ModeWrite), 0);
        for (KTDetectable& r : records)
            if (!r.Serialize(file, *level.world)) return false;
        return true;
    }
    bool Load(std::vector<KTDetectable>& records, size_t count)
    {
        QFFile file;
        EXPECT_EQ(file.Open((level.dir.Path() / "records").string(), QFFile::ModeRead), 0);
        records.assign(count, KTDetectable());
        for (KTDetectable& r : records)
            if (!r.Serialize(file, *level.world)) return false;
        return true;
    }
};

TEST_F(KTDetectableTest, NoElementSavesTheNoneIndexAndFieldsButHeardSurvive)
{
    KTElement& seen = AddPlain();
    std::vector<KTDetectable> records(2);
    records[0].category = 3;
    records[1] = KTDetectable(seen.Id());
    records[1].category = 0;
    records[1].seen = 1;
    records[1].heard = 1;
    records[1].armed = 1;
    records[1].level = 777;
    ASSERT_TRUE(Save(records));
    std::vector<KTDetectable> back;
    ASSERT_TRUE(Load(back, 2));
    EXPECT_EQ(back[0].elementId, -1);
    EXPECT_EQ(back[0].category, 3u);
    EXPECT_EQ(back[1].elementId, seen.Id());
    EXPECT_EQ(back[1].category, 0u);
    EXPECT_EQ(back[1].seen, 1);
    EXPECT_EQ(back[1].heard, 0);
    EXPECT_EQ(back[1].armed, 1);
    EXPECT_EQ(back[1].level, 777);
    EXPECT_TRUE(warnings.Texts().empty()) << testing::PrintToString(warnings.Texts());

    // The saved element field: the last two bytes of the record.
    const std::string bytes = testsupport::ReadFile(level.dir.Path() / "records");
    const size_t recordSize = bytes.size() / 2;
    EXPECT_EQ(static_cast<uint8_t>(bytes[recordSize - 2]) | static_cast<uint8_t>(bytes[recordSize - 1]) << 8,
              KTDetectable::NoIndex);
}

TEST_F(KTDetectableTest, AnIndexAtOrBeyondTheElementListFailsWithoutAMessage)
{
    KTElement& element = AddPlain();
    const auto count = static_cast<uint16_t>(level.world->Elements().size());
    for (uint16_t index : {count, static_cast<uint16_t>(count + 1), static_cast<uint16_t>(54320)}) {
        std::vector<KTDetectable> records{KTDetectable(element.Id())};
        ASSERT_TRUE(Save(records));
        // The index field is the record's last two bytes.
        std::string bytes = testsupport::ReadFile(level.dir.Path() / "records");
        bytes[bytes.size() - 2] = static_cast<char>(index & 0xFF);
        bytes[bytes.size() - 1] = static_cast<char>(index >> 8);
        testsupport::WriteFile(level.dir.Path() / "records", bytes);
        std::vector<KTDetectable> back;
        EXPECT_FALSE(Load(back, 1)) << index;
    }
    EXPECT_TRUE(warnings.Texts().empty());
    // A record cut short is reported.
    std::string bytes = testsupport::ReadFile(level.dir.Path() / "records");
    testsupport::WriteFile(level.dir.Path() / "records", bytes.substr(0, bytes.size() - 1));
    std::vector<KTDetectable> back;
    EXPECT_FALSE(Load(back, 1));
    EXPECT_FALSE(warnings.Texts().empty());
}

TEST_F(KTDetectableTest, RecordsNameTheSameElementsAfterElementsWereRemovedBeforeTheSave)
{
    std::mt19937 random(46);
    int shuffled = 0;
    for (int round = 0; round < 20; ++round) {
        std::vector<KTWorldElement*> added;
        for (int i = 0; i < 12; ++i) added.push_back(&AddPlain(static_cast<float>(random() % 500)));
        // Remove a random handful, so that ids and places part.
        std::shuffle(added.begin(), added.end(), random);
        const size_t removed = 1 + random() % 6;
        for (size_t i = 0; i < removed; ++i) {
            level.world->RemoveElement(added[i], true, false);
            delete added[i];
        }
        // The world's step sorts its list by depth: list places part from id order too.
        level.world->Update();
        const auto& list = level.world->Elements();
        shuffled += !std::is_sorted(
            list.begin(), list.end(),
            [](const KTWorldElement* a, const KTWorldElement* b) { return a->Id() < b->Id(); });
        std::vector<KTDetectable> records;
        for (KTWorldElement* element : level.world->Elements()) {
            records.emplace_back(element->Id());
            records.back().level = static_cast<uint16_t>(random() % 1001);
        }
        std::shuffle(records.begin(), records.end(), random);
        ASSERT_TRUE(Save(records));
        std::vector<KTDetectable> back;
        ASSERT_TRUE(Load(back, records.size()));
        for (size_t i = 0; i < records.size(); ++i) {
            EXPECT_EQ(back[i].elementId, records[i].elementId) << "round " << round;
            EXPECT_EQ(back[i].level, records[i].level);
        }
        // A record whose element is gone names none.
        std::vector<KTDetectable> gone{KTDetectable(100000)};
        ASSERT_TRUE(Save(gone));
        ASSERT_TRUE(Load(back, 1));
        EXPECT_EQ(back[0].elementId, -1);
    }
    EXPECT_GT(shuffled, 0);
}

}  // namespace
