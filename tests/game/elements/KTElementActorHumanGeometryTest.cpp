// Points on a human's body by posture, hand points from the animations' anchors, throwing range
// and weapon damage by skill, and the throw tests in a loaded world: a target at exactly the
// range is out, and a clamped target lands on the range sphere in the same direction.
#include <gtest/gtest.h>

#include <cmath>

#include "game/data/KTObjectProfile.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/ProfileFixture.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/PathWorld.h"
#include "support/TestSupport.h"

#include "HumanFixture.h"

namespace {

using humantest::TestHuman;

// Heights are compared relative to this point, and its non-zero z would expose a getter that left
// out the ground height.
const QFVector3 kAt(100, 200, 20);

// Any const getter with this one signature can be measured here as a height above the human's own
// z. GetFrameAnchorPoint also needs a height argument, so the test below calls it directly.
float Z(void (KTElementActorHuman::*point)(QFVector3&) const, const TestHuman& human)
{
    QFVector3 out;
    (human.*point)(out);
    return out.z - kAt.z;
}

TEST(HumanGeometry, HeightsByPosture)
{
    struct Row {
        uint16_t posture;
        float target, position, frame, eye;
    };
    // Postures 10 and 11 are not in the table. Posture 17 shares its values with 0, and 14 differs
    // from 1 only in its frame height, 55 instead of 40.
    const Row rows[] = {
        {0, 0, 25, 40, 0},    {1, 45, 25, 40, 45},  {2, 25, 10, 10, 35},  {3, 25, 10, 10, 25},
        {4, 45, 25, 40, 45},  {5, 10, 5, 5, 10},    {6, 25, 5, 5, 10},    {7, 25, 10, 10, 25},
        {8, 10, 5, 5, 10},    {9, 10, 5, 5, 10},    {12, 10, 5, 5, 10},   {13, 45, 25, 40, 45},
        {14, 45, 25, 55, 45}, {15, 45, 25, 40, 45}, {16, 25, 10, 10, 35}, {17, 0, 25, 40, 0}};
    TestHuman human;
    human.PlaceAt(kAt, 5);
    for (const Row& r : rows) {
        // The posture is written straight into the placement of one human that serves every row,
        // so the points have to be worked out at each call rather than remembered.
        human.Where().posture = r.posture;
        EXPECT_EQ(Z(&KTElementActorHuman::GetTargetPoint3D, human), r.target) << r.posture;
        EXPECT_EQ(Z(&KTElementActorHuman::GetPosition3D, human), r.position) << r.posture;
        EXPECT_EQ(Z(&KTElementActorHuman::GetLowTargetPoint, human), 5.0f) << r.posture;
        QFVector3 out;
        // PostureHeight asks for the height that belongs to the current posture. Another number is
        // taken as the height itself, as the 7.0f in the hand point test shows.
        human.GetFrameAnchorPoint(out, KTElementActorHuman::PostureHeight);
        EXPECT_EQ(out.z - kAt.z, r.frame) << r.posture;
        human.GetEyePosition(out);
        EXPECT_EQ(out.z - kAt.z, r.eye) << r.posture;
    }
    // Posture 0 aims at the feet.
    human.Where().posture = 0;
    QFVector3 feet;
    human.GetTargetPoint3D(feet);
    EXPECT_EQ(feet.x, kAt.x);
    EXPECT_EQ(feet.y, kAt.y);
    EXPECT_EQ(feet.z, kAt.z);
}

TEST(HumanGeometry, ALyingHumansEyesAreBehindItAndItsLowPointAhead)
{
    for (int32_t direction : {0, 3, 8, 13}) {
        TestHuman human;
        human.PlaceAt(kAt, direction);
        human.Where().posture = 9;
        const QFGeoVector2D facing = human.GetFacingVector();
        QFVector3 eye, low;
        human.GetEyePosition(eye);
        human.GetLowTargetPoint(low);
        // Both offsets are kept in the ground plane only, since the heights are checked
        // separately.
        const QFGeoVector2D back(eye.x - kAt.x, eye.y - kAt.y), ahead(low.x - kAt.x, low.y - kAt.y);
        EXPECT_NEAR(back.x, -25.0f * facing.x, 1e-4f);
        EXPECT_NEAR(back.y, -25.0f * facing.y, 1e-4f);
        // There are 16 directions, so flipping the bit of value 8 gives the opposite one: 3
        // becomes 11, 13 becomes 5 and 0 becomes 8.
        EXPECT_EQ(back.Sector16(KTElementActorHuman::GroundFactor), static_cast<uint32_t>(direction ^ 8));
        EXPECT_EQ(ahead.Sector16(KTElementActorHuman::GroundFactor), static_cast<uint32_t>(direction));
        EXPECT_EQ(eye.z, kAt.z + 10.0f);
        // An eye of the posture asked for, not the current one.
        human.GetEyePosition(eye, 3);
        // With posture 3 asked for, the eye is not shifted and stands 25 up, as in the heights
        // table, although the human still lies in posture 9, whose eye height is 10.
        EXPECT_EQ(eye.x, kAt.x);
        EXPECT_EQ(eye.z, kAt.z + 25.0f);
    }
}

TEST(HumanGeometry, AStandingHumanLooksOverACorneredAreasEdge)
{
    // Declared before the human, whose placement points at it, so that it is destroyed after the
    // human.
    KTSectorMotionArea area;
    TestHuman human;
    human.PlaceAt(kAt, 4);
    human.Where().sector = &area;
    const QFGeoVector2D facing = human.GetFacingVector();
    for (uint8_t cornered : {0, 1}) {
        area.hasLooseCornerLines = cornered;
        for (uint16_t posture : {1, 4, 13, 14, 15}) {
            human.Where().posture = posture;
            QFVector3 eye;
            human.GetEyePosition(eye);
            // The flag doubles as a factor: 0 expects no shift at all, 1 expects the eye 30 facing
            // vectors ahead.
            EXPECT_NEAR(eye.x - kAt.x, cornered * 30.0f * facing.x, 1e-4f) << posture;
            EXPECT_NEAR(eye.y - kAt.y, cornered * 30.0f * facing.y, 1e-4f) << posture;
        }
    }
}

TEST(HumanGeometry, OnlyAPlayerCharacterLooksAheadWhileCrouched)
{
    for (uint32_t kind : {KTElementKind::Civilian, KTElementKind::Soldier, KTElementKind::PlayerCharacter}) {
        TestHuman human(kind);
        human.PlaceAt(kAt, 4);
        human.Where().posture = 2;
        QFVector3 eye;
        human.GetEyePosition(eye);
        const float moved = std::hypot(eye.x - kAt.x, eye.y - kAt.y);
        const QFGeoVector2D facing = human.GetFacingVector();
        // The facing vector need not be one unit long, so its own length is part of the expected
        // distance. The factor of 1 matches the plain hypot above.
        const float expected = kind == KTElementKind::PlayerCharacter ? 30.0f * facing.Length(1.0f) : 0.0f;
        EXPECT_NEAR(moved, expected, 1e-4f) << kind;
    }
}

TEST(HumanGeometry, HandPointsComeFromTheAnimationsAnchors)
{
    TestHuman human;
    KTAnimationIndex index{};
    // Only animation 363 gets a first row, so any other id, such as 407 below, counts as one the
    // sprite lacks.
    index.fill(KTNoRow);
    index[363] = 0;
    auto* table = new KTAnimationTable(16);
    // One row for each direction, with the anchor (d, 2d), so the x and y of a result tell which
    // row was read.
    for (uint32_t d = 0; d < 16; ++d) (*table)[d].anchor = QFGeoPoint2D(static_cast<float>(d), 2.0f * d);
    human.Sprite().table = table;
    // The table is allocated here and the test never deletes it; the flag hands it to the sprite.
    human.Sprite().ownsTable = 1;
    human.Sprite().index = &index;
    human.PlaceAt(kAt);
    const QFGeoPoint2D map = human.Where().mapPosition;
    QFVector3 hand;
    ASSERT_TRUE(human.GetAnchorPoint(hand, 3, 363, 1));
    EXPECT_EQ(hand.x, map.x + 3);
    // Direction 3 reads the anchor (3, 6). The ground height of 20 goes into y as well as z.
    EXPECT_EQ(hand.y, map.y + 6 + kAt.z);
    EXPECT_EQ(hand.z, kAt.z + 40);
    ASSERT_TRUE(human.GetAnchorPoint(hand, 7, 363, 14));
    EXPECT_EQ(hand.x, map.x + 7);
    EXPECT_EQ(hand.z, kAt.z + 55);
    // Posture 3 of an animation is not posture 3 of a frame.
    ASSERT_TRUE(human.GetAnchorPoint(hand, 0, 363, 3));
    // The heights table gives a frame in posture 3 a height of 10, while the same number passed
    // here gives 40.
    EXPECT_EQ(hand.z, kAt.z + 40);
    // An animation the sprite lacks leaves the point at the map point.
    EXPECT_FALSE(human.GetAnchorPoint(hand, 3, 407, 1));
    EXPECT_EQ(hand.x, map.x);
    // The current frame's anchor, at a given height or the posture's.
    human.Sprite().row = 5;
    // Row 5 holds the anchor (5, 10). The height is passed in, so the posture plays no part in z.
    human.GetFrameAnchorPoint(hand, 7.0f);
    EXPECT_EQ(hand.x, map.x + 5);
    EXPECT_EQ(hand.y, map.y + 10 + kAt.z);
    EXPECT_EQ(hand.z, kAt.z + 7);
    // The index is a local declared after the human and goes away first, so the sprite must not
    // keep pointing at it.
    human.Sprite().index = nullptr;
}

// The first number of each pair is the value at skill 0 and the second the value at skill 5: the
// range runs from 100 to 300, the damage from 10 to 60.
KTObjectProfile Knife()
{
    KTObjectProfile knife;
    knife.type = KTObjectType::Throwable;
    knife.subtype = KTObjectSubtype::ThrowKnife;
    knife.skill = KTSkill::Throwing;
    knife.values45and46 = {100, 300};
    knife.values21and22 = {10, 60};
    return knife;
}

TEST(HumanGeometry, ThrowRangeAndDamageGrowWithSkill)
{
    const KTObjectProfile knife = Knife();
    KTCharacterProfile profile;
    // The human works from this very profile, so the bonus rewritten for each row takes effect
    // without building a new human.
    TestHuman human(KTElementKind::Civilian, &profile);
    struct Row {
        uint32_t level;
        int32_t bonus;
        float byValue, byLevel, damage;
    };
    // The skill value adds the profile's bonus for the object; never below 0.
    const Row rows[] = {{0, 0, 100, 100, 10},
                        {5, 0, 300, 300, 60},
                        {2, 1, 220, 180, 40},
                        {1, -3, 100, 140, 10},
                        {0, 5, 300, 100, 60}};
    for (const Row& r : rows) {
        human.record->SetSkillLevel(KTSkill::Throwing, r.level);
        profile.bonuses[kBonusThrowingKnife] = r.bonus;
        // Level 2 with bonus 1 makes skill value 3, so the range is 100 + 200 x 3/5 = 220 and the
        // damage 10 + 50 x 3/5 = 40. Level 1 with bonus -3 is held at 0 and gives the minimum of
        // 100.
        EXPECT_FLOAT_EQ(human.GetThrowRange(knife, false), r.byValue) << r.level << " " << r.bonus;
        // With true the bonus is left out and the bare level counts: level 2 gives 100 + 200 x 2/5
        // = 180.
        EXPECT_FLOAT_EQ(human.GetThrowRange(knife, true), r.byLevel) << r.level << " " << r.bonus;
        EXPECT_FLOAT_EQ(human.GetWeaponDamage(knife), r.damage) << r.level << " " << r.bonus;
    }
    // A key takes no skill.
    KTObjectProfile key = knife;
    key.type = KTObjectType::Key;
    // The last row's bonus of 5 is still set and the skill is still Throwing, so the type alone
    // brings the value to 0.
    EXPECT_EQ(human.GetSkillValue(key), 0);
}

TEST(HumanGeometry, TheTablesColumnsGiveRangeDamageAndBonus)
{
    profiletest::ProfileFolder folder;
    // The last four columns are the damage, 12 to 32, and the range, 80 to 180. The rows have to
    // be added before Load reads the folder.
    fixtures::AddObjectRow(folder.tables.objects,
                           {"TKNI", "throwable", "throwknife", "throwing", 1, 12, 32, 80, 180});
    fixtures::CharacterRowSpec thrower{"THRO"};
    thrower.bonuses[kBonusThrowingKnife] = 2;
    fixtures::AddCharacterRow(folder.tables.soldiers, thrower);
    auto manager = folder.Load();
    const KTObjectProfile* knife = manager->FindObjectProfile(profiletest::Id("TKNI"));
    const KTSoldierProfile* profile = manager->FindSoldierProfile(profiletest::Id("THRO"));
    ASSERT_TRUE(knife && profile);
    TestHuman human(KTElementKind::Soldier, profile);
    human.record->SetSkillLevel(KTSkill::Throwing, 1);
    // Skill value 1 + 2: 0.6 of the way from minimum to maximum.
    EXPECT_EQ(human.GetSkillValue(*knife), 3);
    EXPECT_FLOAT_EQ(human.GetThrowRange(*knife, false), 140.0f);
    // By level alone it is 1/5 of the way, 80 + 100 x 1/5 = 100. The damage below uses the bonus:
    // 12 + 20 x 3/5 = 24.
    EXPECT_FLOAT_EQ(human.GetThrowRange(*knife, true), 100.0f);
    EXPECT_FLOAT_EQ(human.GetWeaponDamage(*knife), 24.0f);
}

class HumanThrowTest : public ::testing::Test {
protected:
    // The lookup captures the fixture because the level is built after the manager, so it must not
    // be called before construction is complete. An id whose element is not an actor gives null.
    HumanThrowTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              return dynamic_cast<KTElementActor*>(level.world->FindById(id));
          })
    {
        KTSequenceManager::SetCurrent(&manager);
        // Equal ends make the range 120 whatever the thrower's skill is.
        knife.values45and46 = {120, 120};
    }
    // The current manager is a member of this fixture, so it is unset before it is destroyed.
    ~HumanThrowTest() override { KTSequenceManager::SetCurrent(nullptr); }
    TestHuman& Add(const QFVector3& at)
    {
        // The sector and layer are filled in before the human is placed and handed to the world;
        // the test never deletes it.
        auto* human = new TestHuman;
        human->Where().sector = level.Area();
        human->Where().layer = 0;
        human->PlaceAt(at);
        level.world->AddElement(human, false, true, -1);
        return *human;
    }

    testsupport::FatalThrows fatal;
    KTSequenceManager manager;
    worldtest::PathWorld level{pathtest::BlocksPlan()};
    KTObjectProfile knife = Knife();
};

TEST_F(HumanThrowTest, ATargetAtExactlyTheRangeIsOut)
{
    const QFVector3 at(150, 150, 0);
    TestHuman& thrower = Add(at);
    // The distance is 119 here and 120 on the next line, so the comparison with the range is
    // strict.
    EXPECT_TRUE(thrower.CanThrowTo(knife, QFVector3(269, 150, 0)));
    EXPECT_FALSE(thrower.CanThrowTo(knife, QFVector3(270, 150, 0)));
    TestHuman& near = Add(QFVector3(269, 150, 0));
    TestHuman& far = Add(QFVector3(270, 150, 0));
    EXPECT_TRUE(thrower.CanThrowAt(knife, near));
    EXPECT_FALSE(thrower.CanThrowAt(knife, far));
}

TEST_F(HumanThrowTest, AClampedTargetLandsOnTheRangeInTheSameDirection)
{
    const QFVector3 at(150, 150, 0);
    TestHuman& thrower = Add(at);
    QFVector3 out;
    const QFVector3 inside(200, 170, 10);
    // The offset (50, 20, 10) is about 54.8 long, inside 120, so the target has to come back
    // exactly as given.
    EXPECT_TRUE(thrower.ClampThrowTarget(out, knife, inside));
    EXPECT_EQ(out.x, inside.x);
    EXPECT_EQ(out.y, inside.y);
    EXPECT_EQ(out.z, inside.z);
    // 3-4-12 gives 13 x 20 = 260 units away: clamped to 120 along the same line.
    const QFVector3 beyond(at.x + 60, at.y + 80, at.z + 240);
    thrower.ClampThrowTarget(out, knife, beyond);
    const QFVector3 d(out.x - at.x, out.y - at.y, out.z - at.z);
    // The scale is 120/260 on all three axes, height included, which turns (60, 80, 240) into
    // about (27.7, 36.9, 110.8).
    EXPECT_NEAR(d.Length(), 120.0f, 1e-3f);
    EXPECT_NEAR(d.x / 120.0f, 3.0f / 13.0f, 1e-5f);
    EXPECT_NEAR(d.y / 120.0f, 4.0f / 13.0f, 1e-5f);
    EXPECT_NEAR(d.z / 120.0f, 12.0f / 13.0f, 1e-5f);
}

}  // namespace
