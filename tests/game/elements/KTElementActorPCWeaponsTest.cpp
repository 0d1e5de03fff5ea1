// The player character's weapon orders, readying, facing, throw reach and the soldiers it sees,
// in a loaded open room.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "game/app/KTCodes.h"
#include "game/data/KTDifficulty.h"
#include "game/elements/KTElementActorSoldier.h"

#include "PcFixture.h"

namespace {

using pctest::Item;
using pctest::Profile;

constexpr int32_t Code(ActorCommand code) { return static_cast<int32_t>(code); }

// The difficulty of the current player for the test's lifetime.
struct Difficulty {
    explicit Difficulty(int32_t level)
    {
        KTDifficulty::SetSource([level] { return level; });
    }
    ~Difficulty() { KTDifficulty::SetSource({}); }
};

class PCWeapons : public pctest::PcTest {
protected:
    KTObjectProfile Gun() { return Profile(KTObjectType::Gun, KTObjectSubtype::Revolver); }
    // A throwable whose range is 100 at every skill.
    KTObjectProfile Throwable(KTObjectSubtype subtype)
    {
        KTObjectProfile p = Profile(KTObjectType::Throwable, subtype);
        p.values45and46 = {100, 100};
        return p;
    }
};

TEST_F(PCWeapons, AGunOrderOutsideTheConeRegistersNothingYetAnswersTrue)
{
    EXPECT_FALSE(pc.OrderWeaponUse(QFVector3(300, 80, 40), -1)) << "nothing in hand";
    Item& gun = Add(Gun(), true);
    npctest::TestNpc& target = Add();
    EXPECT_TRUE(pc.OrderWeaponUse(QFVector3(700, 80, 40), target.Id()));
    EXPECT_TRUE(Registered().empty());
    // Within the range: a shot at the point and the target.
    ASSERT_TRUE(pc.OrderWeaponUse(QFVector3(400, 80, 40), target.Id()));
    auto orders = Registered();
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->type, Code(ActorCommand::Fire));
    EXPECT_EQ(orders[0]->FieldOr(KTCommandField::TargetElement, -9), target.Id());
    EXPECT_FLOAT_EQ(KTSequenceElementGeneric::VectorOf(*orders[0], KTCommandField::TargetLocation).x, 400.0f);
    EXPECT_FLOAT_EQ(KTSequenceElementGeneric::VectorOf(*orders[0], KTCommandField::TargetLocation).y, 80.0f);
    // A weapon with the scatter flag aims 25 higher.
    gun.profile.scatter = 1;
    ASSERT_TRUE(pc.OrderWeaponUse(QFVector3(400, 80, 40), -1));
    orders = Registered(1);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_FLOAT_EQ(KTSequenceElementGeneric::VectorOf(*orders[0], KTCommandField::TargetLocation).y, 105.0f);
    EXPECT_EQ(orders[0]->FieldOr(KTCommandField::TargetElement, -9), -1);
}

TEST_F(PCWeapons, AGrenadeBeyondItsRangeLandsAtTheRangeInTheSameDirection)
{
    Item& grenade = Add(Throwable(KTObjectSubtype::Grenade), true);
    pc.stance = KTStance::WeaponRaised;
    struct Case {
        QFVector3 aim;
        float x, y;
    };
    // 500 away at (300, 400) lands 100 away at (60, 80); 50 away lands where aimed.
    for (const Case& c : {Case{QFVector3(400, 480, 0), 160, 160}, Case{QFVector3(130, 120, 0), 130, 120}}) {
        const uint32_t mark = manager.SequenceCount();
        ASSERT_TRUE(pc.OrderWeaponUse(c.aim, -1));
        const auto orders = Registered(mark);
        ASSERT_EQ(orders.size(), 1u);
        EXPECT_EQ(orders[0]->type, Code(ActorCommand::Throw));
        EXPECT_NEAR(KTSequenceElementGeneric::VectorOf(*orders[0], KTCommandField::TargetLocation).x, c.x,
                    1e-3f);
        EXPECT_NEAR(KTSequenceElementGeneric::VectorOf(*orders[0], KTCommandField::TargetLocation).y, c.y,
                    1e-3f);
        EXPECT_EQ(orders[0]->FieldOr(KTCommandField::Item, -9), grenade.Id());
        EXPECT_EQ(orders[0]->FieldOr(KTCommandField::ThrowTarget, -9), -1);
        pc.heldObjectId = grenade.Id();  // the throw's reception emptied the hands
        pc.stance = KTStance::WeaponRaised;
    }
}

TEST_F(PCWeapons, AThrowableOrderOutsideStanceFourOrAKnifeWithoutTargetAnswersFalse)
{
    Add(Throwable(KTObjectSubtype::Grenade), true);
    for (int32_t stance : {KTStance::Normal, KTStance::Idling, KTStance::Walking}) {
        pc.stance = stance;
        EXPECT_FALSE(pc.OrderWeaponUse(QFVector3(150, 80, 0), -1)) << stance;
    }
    Add(Throwable(KTObjectSubtype::ThrowKnife), true);
    pc.stance = KTStance::WeaponRaised;
    EXPECT_FALSE(pc.OrderWeaponUse(QFVector3(150, 80, 0), -1));
    EXPECT_TRUE(Registered().empty());
    npctest::TestNpc& target = Add();
    EXPECT_TRUE(pc.OrderWeaponUse(QFVector3(150, 80, 0), target.Id()));
    ASSERT_EQ(Registered().size(), 1u);
    EXPECT_EQ(Registered()[0]->FieldOr(KTCommandField::ThrowTarget, -9), target.Id());
    // Any other object in hand orders nothing.
    Add(Profile(KTObjectType::Stuff, KTObjectSubtype::Rope), true);
    EXPECT_FALSE(pc.OrderWeaponUse(QFVector3(150, 80, 0), target.Id()));
}

TEST_F(PCWeapons, ReadyFirearmRaisesTheGunInHandTakesACarriedOneOrPutsTheHandsAway)
{
    // No gun at all: the held object is put away and the answer is false.
    Add(Profile(KTObjectType::Club, KTObjectSubtype::Bat), true);
    EXPECT_FALSE(pc.ReadyFirearm(true));
    ASSERT_EQ(Registered().size(), 1u);
    EXPECT_EQ(Registered()[0]->type, Code(ActorCommand::PutAway));
    // A carried gun is taken in hand, or raised with aim.
    Item& carried = Add(Gun(), false, true);
    for (const auto& [aim, type] :
         {std::pair{false, ActorCommand::TakeInHand}, std::pair{true, ActorCommand::RaiseWeapon}}) {
        const uint32_t mark = manager.SequenceCount();
        EXPECT_TRUE(pc.ReadyFirearm(aim));
        const auto orders = Registered(mark);
        ASSERT_EQ(orders.size(), 1u) << aim;
        EXPECT_EQ(orders[0]->type, Code(type));
        EXPECT_EQ(orders[0]->FieldOr(KTCommandField::Object, -9), carried.Id());
    }
    // A gun in hand: without aim there is nothing to do.
    Item& held = Add(Gun(), true);
    const uint32_t mark = manager.SequenceCount();
    EXPECT_FALSE(pc.ReadyFirearm(false));
    EXPECT_TRUE(pc.ReadyFirearm(true));
    const auto orders = Registered(mark);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->type, Code(ActorCommand::RaiseWeapon));
    EXPECT_EQ(orders[0]->FieldOr(KTCommandField::Object, -9), held.Id());
}

TEST_F(PCWeapons, FacingTurnsTowardsThePointExceptWhileAimingOrThrowing)
{
    EXPECT_TRUE(pc.TryFaceTowards(QFVector3(100, 300, 0)));
    EXPECT_EQ(pc.Where().targetDirection, 8);
    pc.Sprite().animation = 87;
    EXPECT_FALSE(pc.TryFaceTowards(QFVector3(300, 80, 0)));
    EXPECT_EQ(pc.Where().targetDirection, 8);
    pc.Sprite().animation = 0;
    EXPECT_TRUE(pc.TryFaceTowards(QFVector3(300, 80, 0)));
    EXPECT_EQ(pc.Where().targetDirection, 4);
}

TEST_F(PCWeapons, TheThrowReachFollowsTheDifficulty)
{
    for (const auto& [d, factor] : {std::pair{0, 4.5f}, std::pair{1, 1.5f}, std::pair{2, 1.05f}}) {
        Difficulty difficulty(d);
        EXPECT_FLOAT_EQ(KTElementActorPC::ThrowReachFactor(), factor) << d;
    }
    // From the eyes, 45 above the feet, at eye height: the band's 400 times the factor.
    QFVector3 eye;
    pc.GetEyePosition(eye);
    for (const auto& [d, reach] : {std::pair{1, 600.0f}, std::pair{2, 420.0f}}) {
        Difficulty difficulty(d);
        EXPECT_TRUE(pc.CanThrowTo(QFVector3(eye.x + reach - 5, eye.y, eye.z))) << d;
        EXPECT_FALSE(pc.CanThrowTo(QFVector3(eye.x + reach + 5, eye.y, eye.z))) << d;
    }
    // Below the eyes the drop adds to the reach: (45 + 400) x 1.5 on the floor.
    EXPECT_TRUE(pc.CanThrowTo(QFVector3(eye.x + 660, eye.y, 0)));
    EXPECT_FALSE(pc.CanThrowTo(QFVector3(eye.x + 675, eye.y, 0)));
    // A deactivated character throws nowhere.
    pc.activated = 0;
    EXPECT_FALSE(pc.CanThrowTo(QFVector3(eye.x + 100, eye.y, eye.z)));
}

// A soldier of an attitude, standing in the room.
class Soldier : public KTElementActorSoldier {
public:
    explicit Soldier(uint32_t a) : KTElementActorSoldier(true) { attitude = a; }
};

TEST_F(PCWeapons, ASoldierFirstSeenAfterTimeThirtyIsSpokenOfAndCounted)
{
    const auto add = [&](uint32_t attitude) -> Soldier& {
        auto* soldier = new Soldier(attitude);
        level.world->AddElement(soldier, false, true, -1);
        return *soldier;
    };
    const auto sight = [&](KTElement& seen) {
        KTDetectable record(seen.Id());
        record.category = KTElementActorHuman::WatchList;
        pc.OnSightGained(record);
    };
    Step(30);
    ASSERT_EQ(Now(), 30u);
    Soldier& early = add(1);
    sight(early);
    EXPECT_TRUE(pc.voices.empty()) << "at time 30 nothing is said";
    EXPECT_TRUE(early.SeenOnce());
    Step();
    Soldier& late = add(2);
    Soldier& calm = add(5);
    // A wait under way is stretched to 125 ticks by a soldier seen.
    KTSequenceElementGeneric wait(1, static_cast<int32_t>(ActorCommand::WaitTicksAlt), pc.Id());
    wait.AddField(KTCommandField::Duration, 10);
    pc.currentCommand = &wait;
    sight(late);
    pc.currentCommand = nullptr;
    EXPECT_EQ(wait.FieldOr(KTCommandField::Duration, 0), 125);
    sight(calm);
    EXPECT_EQ(pc.voices, (std::vector<pctest::TestPC::Voice>{{KTElementActorPC::SoldierSeenLine, 0, -1}}));
    EXPECT_EQ(pc.seenSoldiers, 3u);
    // One seen before says nothing the second time.
    KTDetectable record(early.Id());
    record.category = KTElementActorHuman::WatchList;
    pc.OnSightLost(record);
    EXPECT_EQ(pc.seenSoldiers, 2u);
    EXPECT_EQ(early.SeenCount(), 0);
    sight(early);
    EXPECT_EQ(pc.voices.size(), 1u);
    // An object seen is counted on itself only.
    Item& object = Add(Gun(), false);
    KTDetectable objectRecord(object.Id());
    objectRecord.category = KTElementActorHuman::ObjectList;
    pc.OnSightGained(objectRecord);
    EXPECT_EQ(object.SeenCount(), 1);
    EXPECT_EQ(pc.seenSoldiers, 3u);
}

}  // namespace
