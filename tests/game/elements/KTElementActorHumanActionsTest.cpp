// The human's action running over a sprite-script fixture on the demo bank: each animation has
// four frames of one tick with its event frame at frame 2, so an action answers started, running
// (twice: the first frame shows for two ticks after the start), event, finished. What the actions do with
// objects is recorded by the human.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HumanCommandSetup.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

using humantest::CommandHuman;
using humantest::Held;
using humantest::HumanCommandTest;
using humantest::TestObject;
namespace AS = KTActionStatus;

constexpr uint16_t kFrames = 4;
constexpr uint16_t kEventFrame = 2;
// The statuses of one play of a fixture animation, tick by tick.
const std::vector<int32_t> kOnePlay = {AS::Started, AS::Running, AS::Running, AS::KeyFrame, AS::Finished};

// Every animation the tests play, in each of the 16 directions.
fixtures::SpriteScript ActionScript()
{
    std::vector<uint16_t> ids = {0,  1,   2,   3,   5,   6,   7,   8,   13,  17,  18,  19,  21,  23,
                                 26, 54,  55,  56,  57,  78,  81,  83,  84,  85,  86,  87,  88,  90,
                                 96, 313, 333, 405, 406, 407, 408, 421, 423, 424, 425, 430, 456, 458};
    fixtures::ScriptProfile profile;
    profile.name = "p";
    profile.width = 24;
    profile.height = 48;
    for (uint16_t id : ids)
        for (uint32_t d = 0; d < 16; ++d) {
            fixtures::ScriptAnimation a = fixtures::RunOfFrames(id, d * kFrames, kFrames, 0, 0);
            a.keyFrame = kEventFrame;
            profile.animations.push_back(a);
        }
    fixtures::SpriteScript script;
    script.profiles = {profile};
    return script;
}

// A human that notes what its actions do with objects, and answers for the objects.
class ActingHuman : public CommandHuman {
public:
    using CommandHuman::CommandHuman;
    int32_t CollectObject(int32_t id) override
    {
        Note("collect", id);
        return id;
    }
    int32_t PutDownObject(int32_t id) override
    {
        Note("put down", id);
        return id;
    }
    void UseUpObject(int32_t id, int32_t pieces) override { Note("use up", id, pieces); }
    void ThrowObject(int32_t id, const QFVector3&) override { Note("throw", id); }
    void ThrowObjectAt(int32_t id, int32_t target) override { Note("throw at", id, target); }
    void ScatterObject(int32_t id) override { Note("scatter", id); }
    bool RemoveInventoryObject(int32_t id, bool) override
    {
        Note("remove", id);
        return true;
    }
    bool CanCollect(int32_t id) const override { return collectable && id >= 0; }
    int32_t ObjectCount(int32_t) const override { return rounds; }
    void SetObjectCount(int32_t id, int32_t count) override { Note("count", id, count); }
    float WeaponStunValue(const KTObjectProfile&) const override { return stunValue; }
    bool UseWeaponOn(int32_t target) override
    {
        Note("use weapon on", target);
        return true;
    }
    void Shoot(const QFVector3&, bool spread) override { Note("shoot", spread ? 1 : 0); }
    void FollowCarrier() override { ++follows; }

    void Note(const std::string& what, int32_t a, int32_t b = -1)
    {
        log.push_back(what + " " + std::to_string(a) + (b >= 0 ? " " + std::to_string(b) : ""));
    }

    std::vector<std::string> log;
    bool collectable = true;
    int32_t rounds = 0;
    float stunValue = 0.0f;
    int32_t follows = 0;
};

class HumanActions : public HumanCommandTest {
protected:
    HumanActions() : saved(g_launchSettings)
    {
        g_launchSettings.SetDefaults();
        KTSpriteScriptor::DeleteInstance();
        std::string error;
        EXPECT_TRUE(fixtures::WriteSpriteBank(dir.Path(), fixtures::DemoSpriteBank(), error)) << error;
        holder.SetSurfaceHost(&host);
        EXPECT_TRUE(holder.Load(KTFrameHolder::BankAccess::MapWhenPossible));
        EXPECT_TRUE(fixtures::WriteSpriteScript(dir.Path(), "Data/Characters", "acts", ActionScript(), error))
            << error;
    }
    ~HumanActions() override
    {
        KTSpriteScriptor::DeleteInstance();
        g_launchSettings = saved;
    }

    ActingHuman& Actor(uint32_t kind = KTElementKind::Civilian, uint16_t posture = 1,
                       const QFGeoPoint2D& at = QFGeoPoint2D(150, 150))
    {
        auto* human = new ActingHuman(kind, level.Area(), at);
        level.world->AddElement(human, false, true, -1);
        human->SetPosture(posture);
        human->Sprite().LoadGraphics(0, "acts", "p", "");
        return *human;
    }
    // The command the human runs, with one order of the code.
    KTOrder& Current(ActingHuman& human, std::unique_ptr<KTSequenceElement> command, int32_t code)
    {
        KTSequenceElement& kept = *command;
        commands.push_back(std::move(command));
        human.currentCommand = &kept;
        human.newOrder = 1;
        return *kept.AddOrder(static_cast<uint32_t>(code));
    }
    KTOrder& Current(ActingHuman& human, int32_t code, int32_t commandCode = 25)
    {
        return Current(human, Command(human, commandCode), code);
    }
    // One tick of the order, as the actor's update runs it.
    static int32_t Tick(ActingHuman& human, KTOrder& order)
    {
        const int32_t status = human.RunAction(&order);
        human.newOrder = 0;
        return status;
    }
    std::vector<int32_t> Ticks(ActingHuman& human, KTOrder& order, uint32_t n)
    {
        std::vector<int32_t> statuses;
        for (uint32_t i = 0; i < n; ++i) statuses.push_back(Tick(human, order));
        return statuses;
    }
    // Ticks until the order ends (finished or refused), at most the limit.
    std::vector<int32_t> PlayOut(ActingHuman& human, KTOrder& order, uint32_t limit = 50)
    {
        std::vector<int32_t> statuses;
        while (statuses.size() < limit &&
               (statuses.empty() || (statuses.back() != AS::Finished && statuses.back() != AS::Refused)))
            statuses.push_back(Tick(human, order));
        return statuses;
    }
    TestObject& Object(const Held& held, int32_t amount = 0)
    {
        TestObject& object = AddObject(held);
        object.profile.amount = amount;
        return object;
    }

    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    KTLaunchSettings saved;
    fixtures::MemorySurfaceHost host{16};
    KTFrameHolder holder;
    std::vector<std::unique_ptr<KTSequenceElement>> commands;
};

using PS = std::pair<uint32_t, int32_t>;  // posture, stance

// The 16-step direction of a map offset, as the human faces it.
int32_t Direction(float dx, float dy)
{
    return static_cast<int32_t>(QFGeoVector2D(dx, dy).Sector16(KTElementActorHuman::GroundFactor));
}

// Posture and stance after the first tick (the start), after the event frame and after the end.
struct FamilyCase {
    int32_t code;
    uint16_t posture;
    Held held;
    PS started, atEvent, ended;
};

TEST_F(HumanActions, EachFamilySetsPostureAndStanceOnStartEventAndEnd)
{
    using humantest::kRevolver;
    constexpr Held kNone = humantest::kNothing;
    const FamilyCase cases[] = {
        {5, 1, kNone, {1, 0}, {2, 0}, {2, 0}},          // crouch
        {57, 1, kRevolver, {1, 0}, {2, 0}, {2, 0}},     // crouch, revolver
        {6, 2, kNone, {2, 5}, {1, 5}, {1, 5}},          // stand up: the posture alone
        {636, 1, kNone, {1, 0}, {16, 0}, {16, 0}},      // kneel
        {637, 1, kRevolver, {1, 0}, {16, 0}, {16, 0}},  // kneel, revolver (plays 57)
        {421, 3, kNone, {3, 0}, {1, 0}, {1, 0}},        // get up from rest
        {423, 1, kNone, {1, 0}, {1, 0}, {15, 0}},       // into posture 15, at the end
        {424, 15, kNone, {15, 0}, {15, 0}, {1, 0}},     // out of it
        {2, 1, kNone, {1, 5}, {1, 0}, {1, 0}},          // rest to standing
        {3, 1, kNone, {1, 5}, {1, 1}, {1, 1}},          // rest to idling
        {430, 1, kNone, {1, 6}, {1, 6}, {1, 6}},        // hands up
        {456, 1, kNone, {1, 5}, {1, 7}, {1, 7}},        // command stance
        {458, 1, kNone, {1, 7}, {1, 7}, {1, 7}},        // held command stance
        {7, 2, kNone, {2, 0}, {2, 0}, {2, 0}},          // crouched rest
        {56, 1, kRevolver, {1, 0}, {1, 0}, {1, 0}},     // standing rest with a weapon
        {86, 1, kRevolver, {1, 4}, {1, 4}, {1, 4}},     // standing aim
        {90, 2, kRevolver, {2, 4}, {2, 4}, {2, 4}},     // crouched aim
        {405, 2, kNone, {1, 0}, {1, 0}, {1, 0}},        // standing hand action
        {406, 1, kNone, {2, 0}, {2, 0}, {2, 0}},        // crouched hand action
        {84, 1, kRevolver, {1, 0}, {1, 4}, {1, 4}},     // raise
        {88, 2, kRevolver, {2, 0}, {2, 4}, {2, 4}},     // raise crouched
        {85, 1, kRevolver, {1, 4}, {1, 0}, {1, 0}},     // lower
        {54, 1, kRevolver, {1, 0}, {1, 0}, {1, 0}},     // take in hand
        {81, 1, kRevolver, {1, 0}, {1, 0}, {1, 0}},     // reload
        {17, 1, kNone, {1, 0}, {1, 2}, {1, 2}},         // walk start
        {21, 1, kNone, {1, 0}, {1, 3}, {1, 3}},         // run start
        {8, 2, kNone, {2, 0}, {2, 2}, {2, 2}},          // crouched walk start
        {13, 2, kNone, {2, 2}, {1, 2}, {1, 2}},         // up from a crouched walk
        {19, 1, kNone, {1, 2}, {1, 2}, {1, 2}},         // walk
        {23, 1, kNone, {1, 3}, {1, 3}, {1, 3}},         // run
    };
    for (const FamilyCase& c : cases) {
        SCOPED_TRACE(c.code);
        ActingHuman& human = Actor(KTElementKind::Civilian, c.posture);
        GiveHeld(human, c.held);
        human.stance = 5;  // none of the families leaves it
        KTOrder& order = Current(human, c.code);
        const auto state = [&] { return PS(human.Posture(), human.stance); };
        Tick(human, order);
        EXPECT_EQ(state(), c.started) << "start";
        Ticks(human, order, 2);
        Tick(human, order);
        EXPECT_EQ(state(), c.atEvent) << "event";
        Tick(human, order);
        EXPECT_EQ(state(), c.ended) << "end";
    }
}

TEST_F(HumanActions, AnimationsPlayForTheOrderAndAnswerTheSpritesStatuses)
{
    ActingHuman& human = Actor();
    KTOrder& crouch = Current(human, 5);
    EXPECT_EQ(Ticks(human, crouch, 5), kOnePlay);
    // The rests and aims go on until something else comes.
    KTOrder& rest = Current(human, 7);
    EXPECT_EQ(Ticks(human, rest, 5), std::vector<int32_t>(5, AS::Running));
    // Nothing to do: finished on the first tick; a code of the actor's is the actor's.
    EXPECT_EQ(Tick(human, Current(human, 604)), AS::Finished);
    EXPECT_EQ(Tick(human, Current(human, KTActorAction::Wait)), AS::Running);
    // Dormant and without an order.
    human.dormant = 1;
    EXPECT_EQ(human.RunAction(&crouch), AS::Running);
    human.dormant = 0;
    EXPECT_EQ(human.RunAction(nullptr), AS::Finished);
    // An animation the sprite lacks is fatal.
    testsupport::ExpectFatal([&] { Tick(human, Current(human, 59)); },
                             "Trying to play non-existing animation %i of sprite %s");
}

TEST_F(HumanActions, TheHeldObjectFollowsAfterEveryHandledCodeButTheRestsInPostureFifteen)
{
    ActingHuman& human = Actor(KTElementKind::Civilian, 15);
    Tick(human, Current(human, 430));
    EXPECT_EQ(human.follows, 1);
    EXPECT_EQ(Tick(human, Current(human, 425)), AS::Started);
    EXPECT_EQ(Tick(human, Current(human, 634)), AS::Finished);
    EXPECT_EQ(Tick(human, Current(human, KTActorAction::Wait)), AS::Running);
    EXPECT_EQ(human.follows, 1);
    EXPECT_EQ(human.Posture(), 15u);
}

TEST_F(HumanActions, IdlingSwitchesToItsVariantOnAboutOneFinishedLoopInTenAndBack)
{
    QFSeedRandom(4711);
    ActingHuman& human = Actor();
    KTOrder& order = Current(human, 0);
    const int32_t firstSerial = order.serial;
    uint32_t loops = 0, switches = 0, backs = 0;
    for (uint32_t tick = 0; tick < 4000; ++tick) {
        const uint32_t before = order.animation;
        const int32_t status = Tick(human, order);
        // Idling answers running; its variant the play's answers until it ends.
        if (before == 0 || order.animation == 0) {
            EXPECT_EQ(status, AS::Running);
        }
        if (before == 0 && human.Sprite().frame == 0 && human.Sprite().tick == 0) ++loops;
        if (before == 0 && order.animation == 1) ++switches;
        if (before == 1 && order.animation == 0) ++backs;
        EXPECT_EQ(PS(human.Posture(), human.stance), PS(1, 1));
    }
    EXPECT_NE(order.serial, firstSerial) << "a switch gives the order a new id";
    EXPECT_GT(loops, 500u);
    EXPECT_GT(switches, loops / 20);
    EXPECT_LT(switches, loops / 5);
    EXPECT_GE(backs + 1, switches);
    EXPECT_LE(backs, switches);

    // Only the idle command's idling switches.
    ActingHuman& waiting = Actor();
    KTOrder& waitOrder = Current(waiting, 0, static_cast<int32_t>(ActorCommand::WaitTicks));
    Ticks(waiting, waitOrder, 400);
    EXPECT_EQ(waitOrder.animation, 0u);
}

TEST_F(HumanActions, AStrikeAtAHumanFiftyOneUnitsAwayIsRefusedOnItsFirstTick)
{
    ActingHuman& human = Actor();
    GiveHeld(human, humantest::kKnife);
    ActingHuman& far = Actor(KTElementKind::Civilian, 1, QFGeoPoint2D(201, 150));  // squared 2601
    auto command = std::make_unique<KTSequenceElementDerived>(1, 59, human.Id(), far.Id());
    KTOrder& refused = Current(human, std::move(command), 333);
    EXPECT_EQ(Tick(human, refused), AS::Refused);
    EXPECT_EQ(human.Sprite().animation, KTNoAnimation) << "answered before playing";

    // At 50 the blow lands on the event frame: a damage command of code 70 from the knife. A
    // blow that would do nothing at all stuns by 1.
    ActingHuman& near = Actor(KTElementKind::Civilian, 1, QFGeoPoint2D(150, 200));
    const uint32_t before = manager.SequenceCount();
    KTOrder& blow =
        Current(human, std::make_unique<KTSequenceElementDerived>(1, 59, human.Id(), near.Id()), 333);
    EXPECT_EQ(PlayOut(human, blow), kOnePlay);
    EXPECT_EQ(human.Where().targetDirection, Direction(0, 50)) << "faces the partner";
    ASSERT_EQ(manager.SequenceCount(), before + 1);
    auto* damage = dynamic_cast<KTSequenceElementDamage*>(&manager.SequenceAt(before).ElementAt(0));
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(std::make_tuple(damage->type, damage->actorId, damage->attackerId, damage->objectId),
              std::make_tuple(70, near.Id(), human.Id(), human.heldObjectId));
    EXPECT_EQ(std::make_tuple(damage->lifeDamage, damage->stunDamage, damage->knockback),
              std::make_tuple(0, 1, 0.0f));

    // Stun by the skill: close combat 5 and the knife's stun value 10 give 10.
    human.State().SetSkillLevel(KTSkill::CloseCombat, 5);
    human.stunValue = 10.0f;
    auto* knife = dynamic_cast<TestObject*>(human.HeldObject());
    ASSERT_NE(knife, nullptr);
    knife->profile.skill = KTSkill::CloseCombat;
    KTOrder& second =
        Current(human, std::make_unique<KTSequenceElementDerived>(1, 59, human.Id(), near.Id()), 313);
    PlayOut(human, second);
    ASSERT_EQ(manager.SequenceCount(), before + 2);
    auto* stunning = dynamic_cast<KTSequenceElementDamage*>(&manager.SequenceAt(before + 1).ElementAt(0));
    ASSERT_NE(stunning, nullptr);
    EXPECT_EQ(stunning->stunDamage, 10);
}

TEST_F(HumanActions, AReloadTakesAmmunitionOnlyForAWeaponThatIsNotFull)
{
    ActingHuman& human = Actor();
    TestObject& gun = Object(humantest::kRevolver, 6);
    TestObject& ammunition = Object(Held{KTObjectType::Ammo, KTObjectSubtype::Revolver});
    const auto reload = [&] {
        auto command = Command(human, static_cast<int32_t>(ActorCommand::Reload));
        command->AddField(KTCommandField::Object, gun.Id());
        command->AddField(3, ammunition.Id());
        KTOrder& order = Current(human, std::move(command), 81);
        human.Sprite().animation = KTNoAnimation;  // each reload starts its animation afresh
        PlayOut(human, order);
    };
    human.rounds = 6;
    reload();
    EXPECT_TRUE(human.log.empty());
    human.rounds = 2;
    reload();
    EXPECT_EQ(human.log, (std::vector<std::string>{"count " + std::to_string(gun.Id()) + " 6",
                                                   "remove " + std::to_string(ammunition.Id())}));
}

TEST_F(HumanActions, AThrowOutOfReachScattersTheObjectInstead)
{
    ActingHuman& human = Actor(KTElementKind::Civilian);
    TestObject& grenade = Object(humantest::kGrenade);
    grenade.profile.values45and46 = {100, 100};  // a range of 100 at every skill
    const auto throwAt = [&](int32_t code, int32_t target, const QFGeoPoint2D& at) {
        auto command = Command(human, static_cast<int32_t>(ActorCommand::Throw));
        command->AddField(KTCommandField::Item, grenade.Id());
        if (target >= 0) command->AddField(KTCommandField::ThrowTarget, target);
        command->AddField(KTCommandField::TargetLocation, QFVector3(at.x, at.y, 0));
        KTOrder& order = Current(human, std::move(command), code);
        human.Sprite().animation = KTNoAnimation;
        return PlayOut(human, order);
    };
    EXPECT_EQ(throwAt(407, -1, QFGeoPoint2D(450, 150)), kOnePlay);
    EXPECT_EQ(human.Where().targetDirection, Direction(300, 0));
    // At an element beyond the range too.
    ActingHuman& far = Actor(KTElementKind::Civilian, 1, QFGeoPoint2D(150, 400));
    throwAt(407, far.Id(), QFGeoPoint2D());
    const std::string id = std::to_string(grenade.Id());
    EXPECT_EQ(human.log, (std::vector<std::string>{"scatter " + id, "scatter " + id}));
    EXPECT_EQ(human.Where().targetDirection, Direction(0, 250));
}

TEST_F(HumanActions, ACollectInPassingCollectsOnceInItsAction)
{
    ActingHuman& human = Actor();
    // An upgrade keeps no owner once collected: it stays in reach and collectable.
    TestObject& upgrade = Object(Held{KTObjectType::Upgrade, KTObjectSubtype::Nix});
    upgrade.Placement().worldPosition = QFVector3(170, 150, 0);
    const auto collect = [&] {
        auto command = std::make_unique<KTSequenceElementDerived>(1, 56, human.Id(), upgrade.Id());
        KTOrder& order = Current(human, std::move(command), 408);
        human.Sprite().animation = KTNoAnimation;
        return PlayOut(human, order);
    };
    EXPECT_EQ(collect(), kOnePlay);
    const std::string collected = "collect " + std::to_string(upgrade.Id());
    EXPECT_EQ(human.log, std::vector<std::string>{collected});
    // A new action collects again; a refusal or an object out of reach collects nothing.
    collect();
    EXPECT_EQ(human.log, (std::vector<std::string>{collected, collected}));
    human.collectable = false;
    collect();
    human.collectable = true;
    upgrade.Placement().worldPosition = QFVector3(200, 150, 0);
    collect();
    EXPECT_EQ(human.log.size(), 2u);
}

TEST_F(HumanActions, FiringAtAnElementUsesTheWeaponAndAtAPlaceShoots)
{
    ActingHuman& human = Actor();
    GiveHeld(human, humantest::kRevolver);
    ActingHuman& target = Actor(KTElementKind::Civilian, 1, QFGeoPoint2D(150, 250));
    auto atTarget = Command(human, static_cast<int32_t>(ActorCommand::Fire));
    atTarget->AddField(KTCommandField::TargetElement, target.Id());
    KTOrder& first = Current(human, std::move(atTarget), 87);
    // Facing the target from direction 0 takes turning ticks first, each answered running.
    std::vector<int32_t> statuses = PlayOut(human, first);
    EXPECT_EQ(PS(human.Posture(), human.stance), PS(1, 4));
    EXPECT_EQ(human.Where().direction, Direction(0, 100));
    EXPECT_EQ(statuses.front(), AS::Running);
    EXPECT_EQ(human.log, std::vector<std::string>{"use weapon on " + std::to_string(target.Id())});

    // At a place: a weapon of the scatter flag always scatters.
    human.log.clear();
    dynamic_cast<TestObject*>(human.HeldObject())->profile.scatter = 1;
    auto atPlace = Command(human, static_cast<int32_t>(ActorCommand::Fire));
    atPlace->AddField(KTCommandField::TargetLocation, QFVector3(150, 300, 0));
    KTOrder& second = Current(human, std::move(atPlace), 87);
    human.Sprite().animation = KTNoAnimation;
    EXPECT_EQ(PlayOut(human, second), kOnePlay);
    EXPECT_EQ(human.log, std::vector<std::string>{"shoot 1"});
}

TEST_F(HumanActions, ATurnRunsUntilTheFacingIsReached)
{
    ActingHuman& human = Actor();
    auto command = Command(human, static_cast<int32_t>(ActorCommand::Turn));
    command->AddField(KTCommandField::Direction, 2);
    KTOrder& order = Current(human, std::move(command), 26);
    std::vector<int32_t> statuses;
    while (statuses.size() < 50 && (statuses.empty() || statuses.back() == AS::Running))
        statuses.push_back(Tick(human, order));
    EXPECT_EQ(statuses.back(), AS::Finished);
    EXPECT_GT(statuses.size(), 1u);
    EXPECT_EQ(human.Where().direction, 2);
    EXPECT_EQ(human.Sprite().animation, 26u);
    // With a weapon in hand the weapon's turn plays.
    GiveHeld(human, humantest::kRevolver);
    auto back = Command(human, static_cast<int32_t>(ActorCommand::Turn));
    back->AddField(KTCommandField::Direction, 0);
    Tick(human, Current(human, std::move(back), 26));
    EXPECT_EQ(human.Sprite().animation, 78u);
}

TEST_F(HumanActions, AWalkStopFacesTheMovementsFinalDirection)
{
    ActingHuman& human = Actor();
    const auto stop = [&](int32_t facing) {
        auto walk = std::make_unique<KTSequenceElementMovement>(human.Id());
        EXPECT_EQ(walk->direction, KTSequenceElementMovement::NoFacing);
        if (facing != KTSequenceElementMovement::NoFacing) walk->direction = facing;
        KTOrder& order = Current(human, std::move(walk), 18);
        human.stance = KTStance::Walking;
        Tick(human, order);
        return human.Where().targetDirection;
    };
    EXPECT_EQ(stop(6), 6);
    EXPECT_EQ(stop(KTSequenceElementMovement::NoFacing), 6) << "a walk without a facing keeps its own";
}

TEST_F(HumanActions, ADoorOpensWithItsKeyOnTheEventFrameAndClosesAgain)
{
    ActingHuman& human = Actor();
    KTPatch patch;
    patch.states.Add(KTPatchState());
    patch.states.Add(KTPatchState());
    patch.position = QFGeoPoint2D(150, 250);
    auto* door = new KTDoor;
    door->patch = &patch;
    patch.doors.Add(door);
    KTFastFindGrid& grid = *KTFastFindGrid::GetInstance();
    grid.Gates().Add(door);
    const int32_t index = static_cast<int32_t>(grid.Gates().Count() - 1);
    TestObject& key = Object(humantest::kKey);
    human.State().AddItem(key.Id());
    door->key = &key.profile;
    door->locked = 1;

    const auto run = [&](int32_t code) {
        auto command = Command(human, static_cast<int32_t>(ActorCommand::OpenDoor));
        command->AddField(KTCommandField::Door, index);
        KTOrder& order = Current(human, std::move(command), code);
        human.Sprite().animation = KTNoAnimation;
        return Ticks(human, order, 4);
    };
    // Up to the event frame the door stays shut and locked.
    EXPECT_EQ(run(606), (std::vector<int32_t>{AS::Started, AS::Running, AS::Running, AS::KeyFrame}));
    EXPECT_EQ(human.Sprite().animation, 405u) << "606 plays the hand action";
    EXPECT_EQ(human.Where().targetDirection, Direction(0, 100)) << "faces the patch";
    EXPECT_EQ(std::make_tuple(door->locked, patch.locked, patch.targetState), std::make_tuple(0, 0, 1u));
    EXPECT_EQ(human.log, std::vector<std::string>{"use up " + std::to_string(key.Id()) + " 1"});
    // Open now: opening again changes nothing; closing plays the closed state.
    patch.currentState = 1;
    run(606);
    EXPECT_EQ(human.log.size(), 1u);
    EXPECT_EQ(patch.targetState, 1u);
    run(611);
    EXPECT_EQ(patch.targetState, 0u);
    door->patch = nullptr;
}

TEST_F(HumanActions, AGoToWalksTheDemoFigureToItsGoalAndItIdlesThere)
{
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoHumans(dir.Path(), error)) << error;
    // A character of the group in action: without one the mission is lost at once.
    level.world->AddElement(new KTElement(KTElementKind::PlayerCharacter, true), true, true, -1);
    auto* human = new ActingHuman(KTElementKind::Civilian, level.Area(), QFGeoPoint2D(150, 150));
    level.world->AddElement(human, false, true, -1);
    human->Sprite().LoadGraphics(0, fixtures::kDemoHumansScript, fixtures::DemoHumanProfiles().front(), "");
    auto go = std::make_unique<KTSequenceElementMovement>(1, static_cast<int32_t>(ActorCommand::GoTo),
                                                          human->Id(), 0, 1.0f);
    go->targetPosition = KTMapPosition(300, 150, 0, level.Area());
    Hand(std::move(go));
    // It walks, stops and idles.
    uint32_t walked = 0, stopped = 0;
    for (int i = 0; i < 400 && human->Sprite().animation != fixtures::kDemoStandAnimation; ++i) {
        level.world->Update();
        const uint32_t playing = human->Sprite().animation;
        if (playing == fixtures::kDemoWalkAnimation && human->stance == KTStance::Walking) ++walked;
        if (playing == 18) ++stopped;
    }
    EXPECT_GT(walked, 10u);
    EXPECT_GT(stopped, 0u);
    EXPECT_NEAR(human->MapPoint().x, 300.0f, 4.0f);
    EXPECT_NEAR(human->MapPoint().y, 150.0f, 4.0f);
    EXPECT_EQ(human->Sprite().animation, fixtures::kDemoStandAnimation);
    EXPECT_EQ(PS(human->Posture(), human->stance), PS(1, KTStance::Idling));
}

// Counts the messages that a player character's action is done.
struct ActionNotices : KTMessageListener {
    ActionNotices() { KTMessenger::GetInstance()->AddListener(this); }
    ~ActionNotices() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        const auto* code = dynamic_cast<const KTMessageCode*>(&message);
        if (code && code->code == GameCommand::ActionDone) ++count;
        return false;
    }
    int count = 0;
};

TEST_F(HumanActions, APlayerCharactersPostureChangeIsNoticedUnlessItStandsUpFromKneeling)
{
    ActionNotices notices;
    ActingHuman& pc = Actor(KTElementKind::PlayerCharacter);
    // On the event frame and at the end, as the posture is set.
    PlayOut(pc, Current(pc, 5));
    EXPECT_EQ(notices.count, 2);
    PlayOut(pc, Current(pc, 6));
    EXPECT_EQ(notices.count, 4);
    pc.SetPosture(KTHumanPosture::Kneeling);
    PlayOut(pc, Current(pc, 6));
    EXPECT_EQ(notices.count, 4);
    EXPECT_EQ(pc.Posture(), 1u);
    // Nobody else's.
    ActingHuman& npc = Actor();
    PlayOut(npc, Current(npc, 5));
    EXPECT_EQ(notices.count, 4);
}

}  // namespace
