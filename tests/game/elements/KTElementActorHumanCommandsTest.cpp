// The human's command execution: the orders of a code by posture, stance and hands, the idle
// guard, doors and keys, firing, hit reactions, acceptance, classes and the movement style, in
// a loaded world; a refused command keeps no order.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HumanCommandSetup.h"
#include "game/app/KTCodes.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"

using namespace humantest;

namespace {

// Gives the number a command element carries as its type, so a test can compare an ActorCommand
// with the type field or with the plain codes in the tables.
constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }
using Orders_ = std::vector<uint32_t>;
// The states are copied into int32_t constants so that table rows can hold them and EXPECT_EQ
// compares like types. New as an expected state means that the execution neither refused nor
// finished the command, whether or not it planned orders.
constexpr int32_t kDone = KTCommandState::Done;
constexpr int32_t kRefused = KTCommandState::Refused;
constexpr int32_t kNew = KTCommandState::New;

// Adds doors and damage commands to the human command fixture. Most tests build a command, call
// ExecuteCommand directly and read the planned orders and state back from it. Those that go
// through Hand or ReceiveCommand also cover how the human takes the command on.
class KTElementActorHumanCommandsTest : public HumanCommandTest {
protected:
    // This body runs before the members are destroyed, so every door drops its patch pointer while
    // the patches still exist. Clearing the pointers later would leave the grid's doors pointing
    // at freed patches in between.
    ~KTElementActorHumanCommandsTest() override
    {
        // The doors outlive the patches they name in the grid's table.
        for (KTDoor* door : doors) door->patch = nullptr;
    }
    // A door with a patch in the grid's gate table, closed or open; its index for field 32.
    int32_t AddDoor(bool closed)
    {
        // The door goes to the grid's gate table and is not deleted here; the fixture keeps a
        // plain pointer so that a test can reach it afterwards.
        auto* door = new KTDoor;
        patches.push_back(std::make_unique<KTPatch>());
        door->patch = patches.back().get();
        // The patch's state is what makes the door closed (0) or open (1); the door object itself
        // gets no such value here.
        door->patch->currentState = closed ? 0 : 1;
        KTFastFindGrid::GetInstance()->Gates().Add(door);
        doors.push_back(door);
        // The new door is the last entry, so its index is the count less one: with three gates in
        // the table after the add, the result is 2. This holds as long as Add appends.
        return static_cast<int32_t>(KTFastFindGrid::GetInstance()->Gates().Count() - 1);
    }
    // Builds a command that names its door by table index, not by pointer. Any number can
    // therefore be passed, which one test uses to name a door that does not exist.
    std::unique_ptr<KTSequenceElementGeneric> DoorCommand(const CommandHuman& human, ActorCommand code,
                                                          int32_t door)
    {
        auto command = Command(human, Code(code));
        command->AddField(KTCommandField::Door, door);
        return command;
    }
    // Builds a hit on the human from life loss, stun and knockback. An attacker of -1 stands for
    // no attacker.
    std::unique_ptr<KTSequenceElementDamage> Damage(const CommandHuman& human, ActorCommand code,
                                                    int32_t life, int32_t stun, float knockback,
                                                    int32_t attacker = -1)
    {
        auto hit = std::make_unique<KTSequenceElementDamage>(1, Code(code), human.Id(), attacker, -1, life,
                                                             stun, knockback);
        // The command's own posture is filled in from the human because the tests hand the hit
        // straight to ExecuteCommand or ReceiveCommand. It is read when the hit is built, so the
        // posture must be set before that.
        hit->postureAtReception = human.Posture();
        return hit;
    }

    // Owns the patches. Each is held through its own pointer, so the vector may grow without
    // moving a patch that a door already points to.
    std::vector<std::unique_ptr<KTPatch>> patches;
    // In the order they were added, so doors.back() is the door of the latest AddDoor call. Tests
    // use it to lock, bar or occupy a door after creation, and the destructor uses the list to
    // detach the patches.
    std::vector<KTDoor*> doors;
};

// One row of the order table: the human's situation, the command code, and the orders and state
// expected once it has been executed.
struct ExecuteCase {
    const char* what;
    // A plain number, since it is used both as the command's type and, when passed is set, as the
    // second argument of ExecuteCommand.
    int32_t code;
    uint32_t posture;  // P, and the sprite's posture
    int32_t stance;    // S
    Held held;
    bool passed;  // the code is passed in, as a planner passes it
    // The expected orders in the sequence they are to be played; empty means that none is planned,
    // which can go with any of the three states.
    Orders_ orders;
    int32_t state;
};

// Rows can be read against each other. Kneeling gives 636 and standing up gives 6, so putting
// something down while upright is 636, 617, 6, and crouched just 617. Passing the code can change
// the outcome: putting away nothing is refused with 0 passed but stays new with 50 passed, and
// lowering nothing goes from done to new. Raising nothing is refused even when passed. A row with
// no orders that stays new checks that the command is accepted without anything to play.
const ExecuteCase kExecuteCases[] = {
    {"crouch", 46, 1, 0, kNothing, false, {5}, kNew},
    {"crouch with a shotgun", 46, 1, 0, kShotgun, false, {117}, kNew},
    {"crouch with a knife", 46, 1, 0, kKnife, false, {5}, kNew},
    {"kneel", 47, 1, 0, kNothing, false, {636}, kNew},
    {"kneel with a shotgun", 47, 1, 0, kShotgun, false, {640}, kNew},
    {"kneel with a rifle", 47, 1, 0, kRifle, false, {638}, kNew},
    {"stand up", 48, 2, 0, kNothing, false, {6}, kNew},
    {"stand up with a machinegun", 48, 2, 0, kMachineGun, false, {178}, kNew},
    {"stand up with a bat", 48, 2, 0, kBat, false, {6}, kNew},
    {"put away a revolver", 50, 1, 0, kRevolver, false, {55}, kNew},
    {"put away a knuckle", 50, 14, 0, kKnuckle, false, {341}, kNew},
    {"put away crouched, rifle", 50, 2, 0, kRifle, false, {260}, kNew},
    {"put away crouched, knife", 50, 2, 0, kKnife, false, {600}, kNew},
    {"put away resting", 50, 3, 0, kRevolver, false, {600}, kNew},
    {"put away a document", 50, 1, 0, kDocument, false, {619}, kNew},
    {"put away nothing", 50, 1, 0, kNothing, false, {}, kRefused},
    {"put away nothing, passed", 50, 1, 0, kNothing, true, {}, kNew},
    {"raise the held revolver", 51, 1, 0, kRevolver, true, {84}, kNew},
    {"raise the held grenade", 51, 1, 0, kGrenade, true, {445}, kNew},
    {"raise the held throwknife", 51, 1, 0, kThrowKnife, true, {360}, kNew},
    {"raise crouched, shotgun", 51, 2, 0, kShotgun, true, {148}, kNew},
    {"raise, already raised", 51, 1, 4, kRevolver, true, {}, kNew},
    {"raise nothing, passed", 51, 1, 0, kNothing, true, {}, kRefused},
    {"lower a rifle", 52, 1, 4, kRifle, false, {265}, kNew},
    {"lower crouched, machinegun", 52, 2, 4, kMachineGun, false, {209}, kNew},
    {"lower a throwknife", 52, 1, 4, kThrowKnife, false, {361}, kNew},
    {"lower nothing", 52, 1, 0, kNothing, false, {}, kDone},
    {"lower nothing, passed", 52, 1, 0, kNothing, true, {}, kNew},
    {"fire a revolver", 53, 1, 4, kRevolver, false, {87}, kNew},
    {"fire crouched, rifle", 53, 2, 4, kRifle, false, {271}, kNew},
    {"fire with nothing", 53, 1, 4, kNothing, false, {}, kRefused},
    {"fire lying", 53, 5, 4, kRevolver, false, {600}, kNew},
    {"collect with nothing", 56, 1, 0, kNothing, false, {408}, kNew},
    {"collect crouched with nothing", 56, 2, 0, kNothing, false, {410}, kNew},
    {"collect crouched, shotgun", 56, 2, 0, kShotgun, false, {157}, kNew},
    {"collect with a bat", 56, 1, 0, kBat, false, {600}, kNew},
    {"put down", 58, 1, 0, kNothing, false, {636, 617, 6}, kNew},
    {"put down crouched", 58, 2, 0, kNothing, false, {617}, kNew},
    {"strike with a rifle", 59, 1, 0, kRifle, false, {263}, kNew},
    {"strike with a knuckle", 59, 1, 0, kKnuckle, false, {353}, kNew},
    {"strike with a blackjack", 59, 1, 0, kBlackjack, false, {313}, kNew},
    {"strike with a grenade", 59, 1, 0, kGrenade, false, {}, kNew},
    {"strike with nothing", 59, 1, 0, kNothing, false, {}, kRefused},
    {"tie up standing", 60, 1, 0, kRope, false, {636, 390, 6}, kNew},
    {"tie up crouched", 60, 2, 0, kRope, false, {390}, kNew},
    {"tie up without a rope", 60, 1, 0, kDocument, false, {}, kRefused},
    {"chloroform without it", 61, 1, 0, kNothing, false, {}, kRefused},
    {"handcuff without them", 62, 1, 0, kRope, false, {}, kRefused},
    {"end at once", 63, 1, 0, kNothing, false, {}, kDone},
    {"activate", 64, 1, 0, kNothing, false, {621}, kNew},
    {"bribe", 65, 1, 0, kNothing, false, {622}, kNew},
    {"face", 66, 1, 0, kNothing, false, {623}, kNew},
    {"use", 67, 1, 0, kNothing, false, {624}, kNew},
    {"gesture", 68, 1, 0, kNothing, false, {456, 458}, kNew},
    {"revive standing", 72, 1, 0, kNothing, false, {5, 620, 6}, kNew},
    {"revive crouched", 72, 2, 0, kNothing, false, {620}, kNew},
    {"raise the hands", 73, 1, 0, kNothing, false, {430}, kNew},
    {"rest", 75, 1, 0, kNothing, false, {423}, kNew},
    {"get up", 94, 5, 0, kNothing, false, {378}, kNew},
    {"lift a body", 103, 1, 0, kNothing, false, {393}, kNew},
    {"drop the body", 104, 13, 0, kNothing, false, {394}, kNew},
    {"turn standing", 39, 1, 0, kNothing, false, {26}, kNew},
    {"turn crouched", 41, 2, 0, kNothing, false, {}, kDone},
    {"turn in place crouched", 40, 2, 0, kNothing, false, {}, kDone},
    // Idle by posture and hands.
    {"idle hands up", 25, 1, 6, kNothing, false, {432}, kNew},
    {"idle resting", 25, 3, 0, kNothing, false, {422}, kNew},
    {"idle tied", 25, 6, 0, kNothing, false, {377}, kNew},
    {"idle handcuffed", 25, 7, 0, kNothing, false, {435}, kNew},
    {"idle carried", 25, 9, 0, kNothing, false, {381}, kNew},
    {"idle carried tied", 25, 11, 0, kNothing, false, {385}, kNew},
    {"idle carried handcuffed", 25, 12, 0, kNothing, false, {438}, kNew},
    {"idle carrying", 25, 13, 0, kNothing, false, {395}, kNew},
    {"idle resting upright", 25, 15, 0, kNothing, false, {425}, kNew},
    {"idle upright, the actor's rest", 25, 1, 0, kNothing, false, {0}, kNew},
    {"idle with a revolver", 25, 1, 0, kRevolver, false, {56}, kNew},
    {"idle with a knife", 25, 1, 0, kKnife, false, {322}, kNew},
    {"idle with a throwknife", 25, 1, 6, kThrowKnife, false, {362}, kNew},
    {"idle with a grenade, the actor's", 25, 1, 0, kGrenade, false, {0}, kNew},
    {"idle aiming a shotgun", 25, 1, 4, kShotgun, false, {146}, kNew},
    {"idle aiming a grenade", 25, 1, 4, kGrenade, false, {447}, kNew},
    {"idle risen to fire, rifle", 25, 14, 0, kRifle, false, {237, 239}, kNew},
    {"idle crouched, machinegun", 25, 2, 0, kMachineGun, false, {179}, kNew},
    {"idle crouched aiming a grenade", 25, 2, 4, kGrenade, false, {628}, kNew},
    {"idle crouched with a bat", 25, 2, 0, kBat, false, {}, kNew},
    {"idle dead with a revolver", 25, 8, 0, kRevolver, false, {374}, kNew},
};

// One human serves all rows, so each row must set hands, posture and stance again before
// executing; nothing may depend on what the row before left behind. The partner supplies a second
// actor id for every command, whether or not its code uses one.
TEST_F(KTElementActorHumanCommandsTest, OrdersByCodePostureStanceAndHands)
{
    CommandHuman& human = AddHuman();
    CommandHuman& partner = AddHuman();
    for (const ExecuteCase& row : kExecuteCases) {
        GiveHeld(human, row.held);
        human.SetPosture(static_cast<uint16_t>(row.posture));
        human.stance = row.stance;
        auto command = std::make_unique<KTSequenceElementDerived>(1, row.code, human.Id(), partner.Id());
        // ExecuteCommand is called without a reception step, so the posture and stance the command
        // would carry are written by hand. They match the human's live values, so this table does
        // not tell which of the two a code reads; the door test does.
        command->postureAtReception = row.posture;
        command->stanceAtReception = row.stance;
        // A second argument of 0 leaves the code to be read from the command; a passed code is the
        // same number given explicitly, as in the rows marked true.
        human.ExecuteCommand(*command, row.passed ? row.code : 0);
        EXPECT_EQ(Orders(*command), Planned(row.orders)) << row.what;
        EXPECT_EQ(command->state, row.state) << row.what;
    }
    // The last row leaves the human in posture 8; it is put back upright and at ease before the
    // fixture is torn down.
    human.SetPosture(1);
    human.stance = 0;
}

// Covers three things in turn: which order takes an object, what happens when it is already held,
// and which objects a player character may take.
TEST_F(KTElementActorHumanCommandsTest, TakingAnObjectByPostureAndType)
{
    CommandHuman& human = AddHuman();
    struct Row {
        Held object;
        uint32_t posture;
        uint32_t order;
    };
    // The order depends on object and posture together: a knife is taken with 320 in posture 1 but
    // gives 600 in posture 2. A document and a grenade share 618, though the rows use different
    // postures.
    const Row rows[] = {{kRevolver, 1, 54},   {kRifle, 14, 234},  {kKnuckle, 1, 340}, {kKnife, 1, 320},
                        {kBlackjack, 1, 300}, {kShotgun, 2, 139}, {kKnife, 2, 600},   {kRevolver, 3, 600},
                        {kDocument, 1, 618},  {kGrenade, 2, 618}};
    for (const Row& row : rows) {
        // Here the posture is given to the command alone; the human's own posture is not changed
        // between rows.
        auto command = Command(human, Code(ActorCommand::TakeInHand), row.posture);
        command->AddField(KTCommandField::Object, AddObject(row.object).Id());
        human.ExecuteCommand(*command, 0);
        EXPECT_EQ(Orders(*command), Planned({row.order})) << static_cast<int>(row.object.subtype);
    }
    // Already in the hands: done, unless a planner passes the code.
    GiveHeld(human, kRevolver);
    auto again = Command(human, Code(ActorCommand::TakeInHand));
    // Naming the object that is already in the hands is what makes this command end at once, with
    // no order, where the rows above got one.
    again->AddField(KTCommandField::Object, human.heldObjectId);
    human.ExecuteCommand(*again, 0);
    EXPECT_EQ(again->state, kDone);
    EXPECT_TRUE(Orders(*again).empty());
    // A player character may not take what its side may not use.
    CommandHuman& player = AddHuman(KTElementKind::PlayerCharacter);
    TestObject& police = AddObject(kRevolver);
    // The refusal turns on the object's profile together with the player's side, not on the type:
    // the same kind of revolver was taken without trouble by the first human.
    police.profile.mafiaSide = 0;
    auto refused = Command(player, Code(ActorCommand::TakeInHand));
    refused->AddField(KTCommandField::Object, police.Id());
    player.ExecuteCommand(*refused, 0);
    EXPECT_EQ(refused->state, kRefused);
    EXPECT_EQ(refused->OrderCount(), 0u);
    // The side is the one thing changed before the second try with the same object, so it alone
    // turns the refusal into 54, the upright revolver order from the rows above.
    player.side = 1;
    auto allowed = Command(player, Code(ActorCommand::TakeInHand));
    allowed->AddField(KTCommandField::Object, police.Id());
    player.ExecuteCommand(*allowed, 0);
    EXPECT_EQ(Orders(*allowed), Orders_{54});
}

// With a revolver held, 55 puts it away first and 54 takes it again at the end, the same orders as
// in the put-away and take-in-hand rows. In between, 616 is the order that the crouched,
// empty-handed pick-up consists of.
TEST_F(KTElementActorHumanCommandsTest, PickingUpPutsTheHeldObjectAwayAndTakesItAgain)
{
    CommandHuman& human = AddHuman();
    GiveHeld(human, kRevolver);
    auto pick = Command(human, Code(ActorCommand::PickUp));
    pick->AddField(KTCommandField::Item, AddObject(kDocument).Id());
    human.ExecuteCommand(*pick, 0);
    EXPECT_EQ(Orders(*pick), (Orders_{55, 637, 616, 58, 54}));
    // The execution itself writes the held object's id into the command's Object field, which the
    // test never set. It has to be recorded because the hands are emptied before the closing order
    // takes the object up again.
    EXPECT_EQ(pick->FieldOr(KTCommandField::Object, -1), human.heldObjectId);
    auto crouched = Command(human, Code(ActorCommand::PickUp), 2);
    // The hands are emptied after the command was built but before it is executed. The single
    // order 616 shows that they are looked at on execution, as no put-away or take order appears.
    GiveHeld(human, kNothing);
    human.ExecuteCommand(*crouched, 0);
    EXPECT_EQ(Orders(*crouched), Orders_{616});
}

// A crouched human opening a door stands up, opens and crouches again; it becomes the door's
// user. The order of the open depends on the hands; a club adds its own order.
TEST_F(KTElementActorHumanCommandsTest, OpeningADoor)
{
    struct Row {
        Held held;
        uint32_t posture;
        Orders_ orders;
    };
    // With empty hands 606 opens the door, and each kind of long weapon has its own number. A
    // crouched rifle holder gets 238, 609, 237, so the stand-up and crouch orders follow the
    // weapon too. The knife row ends with 320, the order that takes a knife in hand.
    const Row rows[] = {{kNothing, 2, {6, 606, 5}}, {kNothing, 1, {606}},         {kRevolver, 1, {607}},
                        {kShotgun, 1, {608}},       {kMachineGun, 1, {610}},      {kRifle, 1, {609}},
                        {kDocument, 1, {606}},      {kRifle, 2, {238, 609, 237}}, {kKnife, 1, {606, 320}}};
    for (const Row& row : rows) {
        // Each row needs a new human and a new door: executing the command makes the human the
        // door's user, and a door already in use gets a waiting command instead of the open.
        CommandHuman& human = AddHuman();
        GiveHeld(human, row.held);
        const int32_t door = AddDoor(true);
        auto open = DoorCommand(human, ActorCommand::OpenDoor, door);
        // The humans are all created alike and only the command's posture differs. Since posture 2
        // adds the stand-up and crouch orders, opening goes by the posture in the command, not by
        // the human's live one.
        open->postureAtReception = row.posture;
        human.ExecuteCommand(*open, 0);
        EXPECT_EQ(Orders(*open), row.orders) << static_cast<int>(row.held.subtype) << " " << row.posture;
        // The door is claimed while the orders are being planned, before any of them is played, so
        // that another human finds it taken from that moment on.
        EXPECT_EQ(doors.back()->patch->linkedElement, human.Id());
        if (row.held.type == KTObjectType::Club) {
            // The id must be there for the added order, which takes up an object and finds it
            // through this field.
            EXPECT_EQ(open->FieldOr(KTCommandField::Object, -1), human.heldObjectId);
        }
    }
}

// Same list as the crouched, empty-handed row above, but handed over through Hand: the posture now
// comes from the human itself instead of being written into the command by the test.
TEST_F(KTElementActorHumanCommandsTest, TheCrouchedHumanHandedADoorCommandStandsOpensAndCrouches)
{
    CommandHuman& human = AddHuman(KTElementKind::Civilian, 2);
    KTSequenceElement& open = Hand(DoorCommand(human, ActorCommand::OpenDoor, AddDoor(true)));
    EXPECT_EQ(human.currentCommand, &open);
    EXPECT_EQ(Orders(open), (Orders_{6, 606, 5}));
}

// The human is reused throughout, so what it holds changes from step to step, while nearly every
// step gets a door of its own to avoid meeting one that an earlier command claimed.
TEST_F(KTElementActorHumanCommandsTest, DoorsThatNeedNoOrdersOrRefuse)
{
    CommandHuman& human = AddHuman();
    // Closing a closed door, opening an open one: done, no orders.
    auto close = DoorCommand(human, ActorCommand::CloseDoor, AddDoor(true));
    human.ExecuteCommand(*close, 0);
    EXPECT_EQ(close->state, kDone);
    EXPECT_EQ(close->OrderCount(), 0u);
    // The same outcome from the other side: what counts is whether the door is already in the
    // state asked for, so finishing without orders is a success and not a refusal.
    auto open = DoorCommand(human, ActorCommand::OpenDoor, AddDoor(false));
    human.ExecuteCommand(*open, 0);
    EXPECT_EQ(open->state, kDone);
    EXPECT_EQ(open->OrderCount(), 0u);
    // Closing an open door by the hands; a club cannot.
    GiveHeld(human, kShotgun);
    auto closing = DoorCommand(human, ActorCommand::CloseDoor, AddDoor(false));
    human.ExecuteCommand(*closing, 0);
    EXPECT_EQ(Orders(*closing), Orders_{613});
    GiveHeld(human, kBat);
    auto clubbed = DoorCommand(human, ActorCommand::CloseDoor, AddDoor(false));
    human.ExecuteCommand(*clubbed, 0);
    EXPECT_TRUE(Orders(*clubbed).empty());  // the bat's close plays nothing: no order
    // The toggle opens a closed door and closes an open one.
    GiveHeld(human, kNothing);
    // The toggle must come out as the plain command would: 606 is also what OpenDoor gives with
    // empty hands. The two calls use separate doors because planning does not itself change the
    // patch's state.
    auto toggleOpen = DoorCommand(human, ActorCommand::ToggleDoor, AddDoor(true));
    human.ExecuteCommand(*toggleOpen, 0);
    EXPECT_EQ(Orders(*toggleOpen), Orders_{606});
    auto toggleClose = DoorCommand(human, ActorCommand::ToggleDoor, AddDoor(false));
    human.ExecuteCommand(*toggleClose, 0);
    EXPECT_EQ(Orders(*toggleClose), Orders_{611});
    // A locked door without its key is refused; with the key it opens.
    TestObject& key = AddObject(kKey);
    const int32_t locked = AddDoor(true);
    doors.back()->locked = 1;
    // The door points to a key profile, not to one key object, while the human carries the
    // object's id. The match therefore has to go from the carried item to its profile.
    doors.back()->key = &key.profile;
    auto refused = DoorCommand(human, ActorCommand::OpenDoor, locked);
    human.ExecuteCommand(*refused, 0);
    EXPECT_EQ(refused->state, kRefused);
    EXPECT_EQ(refused->OrderCount(), 0u);
    // A refusal must not claim the door. Were the human left as its user, the second attempt below
    // would meet a door in use and wait instead of opening.
    EXPECT_EQ(doors.back()->patch->linkedElement, -1);
    // The key only has to be among the human's items; the hands stay empty, which is why the order
    // is still 606.
    human.State().AddItem(key.Id());
    auto unlocked = DoorCommand(human, ActorCommand::OpenDoor, locked);
    human.ExecuteCommand(*unlocked, 0);
    EXPECT_EQ(Orders(*unlocked), Orders_{606});
    // A door someone works: the command waits for it (code 29).
    auto busy = DoorCommand(human, ActorCommand::CloseDoor, AddDoor(false));
    // Some other id as the door's user, set after the command was built and before it is executed.
    // The command is then neither refused nor finished: its type is rewritten, so the same element
    // carries on as the wait.
    doors.back()->patch->linkedElement = 12345;
    human.ExecuteCommand(*busy, 0);
    EXPECT_EQ(busy->type, Code(ActorCommand::WaitForDoorClosed));
    // A door barred to this kind of human, and a field naming no door.
    CommandHuman& soldier = AddHuman(KTElementKind::Soldier);
    const int32_t barred = AddDoor(true);
    // Bars one kind of human. The same door is tried twice, so the second human's 606 shows both
    // that the restriction goes by kind and that the refused soldier did not stay behind as the
    // door's user.
    doors.back()->restrictions = KTDoorRefuse::Soldiers;
    auto kept = DoorCommand(soldier, ActorCommand::OpenDoor, barred);
    soldier.ExecuteCommand(*kept, 0);
    EXPECT_EQ(kept->state, kRefused);
    auto civilian = DoorCommand(human, ActorCommand::OpenDoor, barred);
    human.ExecuteCommand(*civilian, 0);
    EXPECT_EQ(Orders(*civilian), Orders_{606});
    // The index lies past the doors in the table, so it has to be checked before the table is
    // read; the command is refused like any other that cannot be done.
    auto nowhere = DoorCommand(human, ActorCommand::OpenDoor, 9999);
    human.ExecuteCommand(*nowhere, 0);
    EXPECT_EQ(nowhere->state, kRefused);
}

// A refused command keeps no order, also those its preparation had planned.
TEST_F(KTElementActorHumanCommandsTest, ARefusedCommandAddsNoOrder)
{
    CommandHuman& human = AddHuman();
    // Raised hands give the command a state to prepare for before the strike itself is judged. The
    // strike then fails because nothing is held, as in the table's row for striking with nothing.
    human.stance = KTStance::HandsUp;
    KTSequenceElement& strike = Hand(Command(human, Code(ActorCommand::Strike)));
    EXPECT_EQ(strike.state, kRefused);
    EXPECT_EQ(strike.OrderCount(), 0u);
    // The human must let go of a refused command, otherwise it would still count as busy when the
    // door command below is handed over.
    EXPECT_EQ(human.currentCommand, nullptr);
    const int32_t locked = AddDoor(true);
    // Locked with no key set, so there is nothing the human could carry to open it.
    doors.back()->locked = 1;
    KTSequenceElement& door = Hand(DoorCommand(human, ActorCommand::OpenDoor, locked));
    EXPECT_EQ(door.state, kRefused);
    EXPECT_EQ(door.OrderCount(), 0u);
}

// Runs the idle under conditions in which its planned posture no longer fits the human, and checks
// orders, posture and warnings each time. The log is cleared between parts so that an older
// message cannot satisfy a later check.
TEST_F(KTElementActorHumanCommandsTest, TheIdleGuardOfAHumanThatCannotStand)
{
    CommandHuman& human = AddHuman();
    // Dead, its idle still wanting it upright: the warning, the fall and the dead idle.
    human.State().AddLifePoints(-1000);
    auto idle = Command(human, Code(ActorCommand::Idle), 1);
    // Stands for an order already in the command. The guard has to throw it out: the list checked
    // below holds the fall and the dead idle, without 17.
    idle->AddOrder(17);
    human.ExecuteCommand(*idle, 0);
    // The message reports posture 1, the value from before the guard changed it, so it has to be
    // written before the posture is replaced.
    EXPECT_TRUE(warnings.Saw("ACHTUNG ! Actor having heart-attack (posture : 1, action state : 0"));
    EXPECT_EQ(Orders(*idle), (Orders_{372, 374}));
    // The command's posture is moved to 8, the one the order table uses for a dead human. The next
    // idle below starts from 8 and goes straight to 374 without another fall.
    EXPECT_EQ(idle->postureAtReception, 8u);
    // Dead and lying dead with a weapon in hand: the dead idle, no warning.
    GiveHeld(human, kRevolver);
    warnings.Clear();
    auto dead = Command(human, Code(ActorCommand::Idle), 8);
    human.ExecuteCommand(*dead, 0);
    EXPECT_EQ(Orders(*dead), Orders_{374});
    EXPECT_FALSE(warnings.Saw("heart-attack"));
    // Unconscious and alive: the fall and the unconscious idle; lying already: no warning.
    CommandHuman& sleeper = AddHuman();
    // Knocked out but with its life points untouched, so this takes the unconscious branch: 373
    // follows the fall instead of 374, and the posture becomes 5 instead of 8.
    sleeper.State().SetKnockout(100);
    warnings.Clear();
    auto sleep = Command(sleeper, Code(ActorCommand::Idle), 2);
    sleeper.ExecuteCommand(*sleep, 0);
    EXPECT_EQ(Orders(*sleep), (Orders_{372, 373}));
    EXPECT_EQ(sleep->postureAtReception, 5u);
    EXPECT_EQ(warnings.Count("heart-attack"), 1u);
    auto lying = Command(sleeper, Code(ActorCommand::Idle), 5);
    sleeper.ExecuteCommand(*lying, 0);
    EXPECT_EQ(Orders(*lying), Orders_{373});
    // The log was not cleared since the first idle, so a count that is still one shows that the
    // human already lying in posture 5 added no warning.
    EXPECT_EQ(warnings.Count("heart-attack"), 1u);
    // On a cornered area: 452 upright, else 374.
    KTSectorMotionArea cornered;
    cornered.hasLooseCornerLines = 1;
    CommandHuman& standing = AddHuman();
    standing.SetSector(&cornered);
    auto up = Command(standing, Code(ActorCommand::Idle), 1);
    standing.ExecuteCommand(*up, 0);
    auto low = Command(standing, Code(ActorCommand::Idle), 2);
    standing.ExecuteCommand(*low, 0);
    // The cornered area is a local of this test and the human belongs to the level, so it must be
    // moved back before the area goes out of scope.
    standing.SetSector(level.Area());
    EXPECT_EQ(Orders(*up), Orders_{452});
    EXPECT_EQ(Orders(*low), Orders_{374});
    // A held weapon in a posture the idle has no order for: the warning and no order.
    GiveHeld(standing, kBat);
    warnings.Clear();
    auto odd = Command(standing, Code(ActorCommand::Idle), 2);
    standing.ExecuteCommand(*odd, 0);
    EXPECT_TRUE(odd->OrderCount() == 0);
    EXPECT_TRUE(warnings.Saw("Actor holding invalid object"));
    EXPECT_TRUE(warnings.Saw("Actor in invalid posture(2)/action state(0)/weapon(9)"));
}

// The same shot is planned twice with the same posture, stance and shotgun; the crouchedFire
// member is all that changes in between.
TEST_F(KTElementActorHumanCommandsTest, FiringCrouchedStandsUpWhenItCannotStayDown)
{
    CommandHuman& human = AddHuman(KTElementKind::Civilian, 2);
    GiveHeld(human, kShotgun);
    auto stays = Command(human, Code(ActorCommand::Fire), 2, KTStance::WeaponRaised);
    human.ExecuteCommand(*stays, 0);
    EXPECT_EQ(Orders(*stays), Orders_{151});
    // The default of -1 tells a field that was written as 0 from one that was never set: staying
    // down is recorded explicitly.
    EXPECT_EQ(stays->FieldOr(KTCommandField::Flag, -1), 0);
    // With 1 the human rises before the shot, despite the member's name: 118 comes first, then 147
    // in place of the crouched 151.
    human.crouchedFire = 1;
    auto rises = Command(human, Code(ActorCommand::Fire), 2, KTStance::WeaponRaised);
    human.ExecuteCommand(*rises, 0);
    EXPECT_EQ(Orders(*rises), (Orders_{118, 147}));
    EXPECT_EQ(rises->FieldOr(KTCommandField::Flag, -1), 1);
    // 14 is the posture the idle table calls risen to fire. From there the idle for a rifle is
    // 237, 239, and 237 is also the crouching order that closes a rifle holder's door opening, so
    // the posture lets the idle bring the human down again.
    EXPECT_EQ(rises->postureAtReception, 14u);
}

// One row of the hit table. Stance is left out because all rows use the human as it was created.
struct HitCase {
    const char* what;
    uint16_t posture;
    Held held;
    int32_t life, stun;
    float knockback;
    // When set, the human is knocked out before the blow arrives, so the reaction starts from an
    // unconscious human.
    bool unconscious;
    Orders_ orders;
    int32_t state;
};

const HitCase kHitCases[] = {
    {"flinch, revolver", 1, kRevolver, 5, 21, 0.0f, false, {94}, kNew},
    {"flinch, nothing held", 1, kNothing, 5, 0, 0.0f, false, {27}, kNew},
    {"flinch, knife", 14, kKnife, 5, 0, 0.0f, false, {334}, kNew},
    {"flinch, knuckle", 13, kKnuckle, 5, 0, 0.0f, false, {354}, kNew},
    {"flinch, throwknife", 15, kThrowKnife, 5, 0, 0.0f, false, {364}, kNew},
    {"flinch, grenade", 1, kGrenade, 5, 0, 0.0f, false, {}, kNew},
    {"flinch crouched", 2, kNothing, 5, 0, 0.0f, false, {28}, kNew},
    {"flinch crouched, holding", 2, kRevolver, 5, 0, 0.0f, false, {}, kDone},
    {"flinch resting", 3, kNothing, 5, 0, 0.0f, false, {635}, kNew},
    {"flinch tied", 6, kNothing, 5, 0, 0.0f, false, {}, kDone},
    {"flinch kneeling", 16, kNothing, 5, 0, 0.0f, false, {}, kNew},
    {"falls", 1, kRevolver, 5, 22, 0.0f, false, {372, 378}, kNew},
    {"falls kneeling", 16, kNothing, 5, 22, 0.0f, false, {}, kNew},
    {"falls crouched", 2, kNothing, 5, 22, 0.0f, false, {371, 378}, kNew},
    {"falls unconscious", 1, kNothing, 5, 22, 0.0f, true, {372}, kNew},
    {"knocked down", 1, kNothing, 5, 22, 1.5f, false, {370, 378}, kNew},
    {"knocked down kneeling", 16, kNothing, 5, 22, 1.0f, false, {371, 378}, kNew},
    {"knocked down, under one", 1, kNothing, 5, 22, 0.9f, false, {372, 378}, kNew},
    {"knocked down lying", 5, kNothing, 5, 22, 1.0f, true, {}, kDone},
    {"no damage", 1, kRevolver, 0, 0, 3.0f, false, {}, kNew},
};

TEST_F(KTElementActorHumanCommandsTest, HitReactionsByPostureHandsAndDamage)
{
    for (const HitCase& row : kHitCases) {
        // Every row gets a new human, because a hit leaves its stun behind and would change the
        // reaction to the next one. The count of cries also starts afresh this way.
        CommandHuman& human = AddHuman(KTElementKind::Civilian, row.posture);
        GiveHeld(human, row.held);
        if (row.unconscious) human.State().SetKnockout(100);
        auto hit = Damage(human, ActorCommand::HitPlain, row.life, row.stun, row.knockback);
        human.ExecuteCommand(*hit, 0);
        EXPECT_EQ(Orders(*hit), row.orders) << row.what;
        EXPECT_EQ(hit->state, row.state) << row.what;
        // The condition groups as (life or stun) ? 1 : 0. The cry depends on damage alone, so it
        // is also expected in rows that plan no order, such as the tied one.
        EXPECT_EQ(human.cries, row.life || row.stun ? 1 : 0) << row.what;
    }
}

TEST_F(KTElementActorHumanCommandsTest, HitsOnACorneredAreaAndFromADirection)
{
    CommandHuman& human = AddHuman();
    KTSectorMotionArea cornered;
    // This flag overrides the usual reaction: stun 30 and knockback 2 would knock the human down
    // on ordinary ground, yet 455 is the one order planned.
    cornered.hasLooseCornerLines = 1;
    human.SetSector(&cornered);
    auto hit = Damage(human, ActorCommand::HitPlain, 5, 30, 2.0f);
    human.ExecuteCommand(*hit, 0);
    EXPECT_EQ(Orders(*hit), Orders_{455});
    // A switch of the world, not of the human, so it has to be set back to 0 before the next hits
    // are tried.
    level.world->npcInvulnerable = 1;
    auto spared = Damage(human, ActorCommand::HitPlain, 5, 30, 2.0f);
    human.ExecuteCommand(*spared, 0);
    EXPECT_TRUE(Orders(*spared).empty());
    level.world->npcInvulnerable = 0;
    // From a direction, with the weapon raised and the hit not deadly: the hit only.
    human.stance = KTStance::WeaponRaised;
    auto glancing = Damage(human, ActorCommand::HitFromDirection, 5, 30, 2.0f);
    human.ExecuteCommand(*glancing, 0);
    EXPECT_EQ(Orders(*glancing), Orders_{455});
    // Back on ordinary ground, which also frees the human from the test's local area. The same
    // glancing hit now ends without orders, so the 455 before it came from the cornered area.
    human.SetSector(level.Area());
    auto ended = Damage(human, ActorCommand::HitFromDirection, 5, 30, 2.0f);
    human.ExecuteCommand(*ended, 0);
    EXPECT_EQ(ended->state, kDone);
    EXPECT_EQ(ended->OrderCount(), 0u);
    // Standing normally: as a hit; the attacker to the east turns the knocked-down human east.
    // The blows so far knocked the human out: it is awake again for this one.
    human.SetStunMeter(0, -1);
    human.stance = KTStance::Normal;
    CommandHuman& attacker = AddHuman();
    attacker.SetMapPoint(QFGeoPoint2D(400, 150));
    auto felled = Damage(human, ActorCommand::HitPlain, 5, 30, 2.0f, attacker.Id());
    human.ExecuteCommand(*felled, 0);
    EXPECT_EQ(Orders(*felled), (Orders_{370, 378}));
    // The fall's first order names the attacker as its target, which ties the order to the one who
    // struck.
    EXPECT_EQ(felled->OrderAt(0).targetElement, attacker.Id());
    // The expected direction is worked out from an eastward vector with the class's own ground
    // factor, so the check follows the 16-way division instead of relying on a fixed number.
    EXPECT_EQ(human.Placement().direction,
              static_cast<int32_t>(QFGeoVector2D(1, 0).Sector16(KTElementActorHuman::GroundFactor)));
    // A hit outside the world ends at once.
    human.SetInWorld(false);
    auto outside = Damage(human, ActorCommand::Hit, 5, 30, 2.0f);
    human.ExecuteCommand(*outside, 0);
    EXPECT_EQ(outside->state, kDone);
    // The count runs over the whole test, not just this hit, so one means that the blow outside
    // the world added no cry.
    EXPECT_EQ(human.cries, 1);
    human.SetInWorld(true);
}

// The walking human keeps walking into a crouch, and stops before a pick-up.
TEST_F(KTElementActorHumanCommandsTest, AWalkingHumanStopsOnlyWhereTheCommandNeedsIt)
{
    CommandHuman& human = AddHuman();
    human.stance = KTStance::Walking;
    KTSequenceElement& crouch = Hand(Command(human, Code(ActorCommand::Crouch)));
    EXPECT_EQ(Orders(crouch), Orders_{5});
    // Ends the crouch so that the human is free for the next command. Its order was planned but
    // not played, so the human is still upright when the pick-up arrives.
    crouch.SetState(kDone);
    human.stance = KTStance::Walking;
    auto pick = Command(human, Code(ActorCommand::PickUp));
    pick->AddField(KTCommandField::Item, AddObject(kDocument).Id());
    KTSequenceElement& picked = Hand(std::move(pick));
    ASSERT_GE(picked.OrderCount(), 1u);
    // 18 is the stop that comes first because the human is walking. The rest is the upright
    // pick-up with empty hands: 636 down, 616, and 6 up again.
    EXPECT_EQ(Orders(picked), (Orders_{18, 636, 616, 6}));
}

// Covers whether a command is taken at all, which is decided before ExecuteCommand and apart from
// its refusals.
TEST_F(KTElementActorHumanCommandsTest, AcceptanceByCodeAndState)
{
    CommandHuman& human = AddHuman();
    human.State().SetKnockout(100);
    struct Row {
        int32_t code;
        bool accepted;
    };
    // Unconscious: the idle and the hits only.
    for (const Row& row : {Row{25, true}, Row{26, false}, Row{32, false}, Row{43, false}, Row{53, false},
                           Row{57, false}, Row{69, true}, Row{71, true}}) {
        auto command = Command(human, row.code);
        KTSequenceElement& kept = *command;
        const bool accepted = human.ReceiveCommand(kept);
        EXPECT_EQ(accepted, row.accepted) << row.code;
        if (!row.accepted) {
            // A command that is turned away keeps its state, unlike one refused on execution, so
            // the caller still holds an untouched command.
            EXPECT_EQ(kept.state, kNew) << row.code;
        }
        // The loop owns the command and destroys it at the end of each pass. Finishing it first
        // makes the human let go, so that it keeps no pointer to a freed command and is free for
        // the next row.
        if (human.currentCommand) human.currentCommand->SetState(kDone);
    }
    // Dead: not even a hit; in a building, no pick-up but a go-to.
    human.State().SetKnockout(0);
    KTSectorMotionArea building;
    // Adds the building bit and leaves the other bits of the kind as they are.
    building.kind |= KTSectorKind::Building;
    human.SetSector(&building);
    auto pick = Command(human, Code(ActorCommand::PickUp));
    EXPECT_FALSE(human.ReceiveCommand(*pick));
    auto fire = Command(human, Code(ActorCommand::Fire));
    EXPECT_FALSE(human.ReceiveCommand(*fire));
    // Leaves the building so that death alone can account for the hit being turned away, and
    // because the area is local to this test.
    human.SetSector(level.Area());
    human.State().AddLifePoints(-1000);
    auto hit = Damage(human, ActorCommand::Hit, 1, 1, 0.0f);
    EXPECT_FALSE(human.ReceiveCommand(*hit));
}

TEST_F(KTElementActorHumanCommandsTest, PriorityClasses)
{
    CommandHuman& human = AddHuman();
    struct Row {
        int32_t code;
        int32_t expected;
    };
    for (const Row& row :
         {Row{27, 9}, Row{68, 9}, Row{43, 8}, Row{67, 8}, Row{72, 8}, Row{73, 8}, Row{77, 8}, Row{80, 8},
          Row{101, 8}, Row{104, 8}, Row{69, 5}, Row{71, 5}, Row{74, 10}, Row{32, 8}, Row{25, 10}}) {
        auto command = Command(human, row.code);
        EXPECT_EQ(human.GetCommandClass(*command), row.expected) << row.code;
    }
    auto preset = Command(human, 43);
    // A class already set on the command wins over the one worked out from its code, which would
    // be 8 for code 43 as in the rows above.
    preset->commandClass = 3;
    EXPECT_EQ(human.GetCommandClass(*preset), 3);
    auto idle = Command(human, 25);
    human.State().SetKnockout(100);
    EXPECT_EQ(human.GetCommandClass(*idle), 3);
    human.State().AddLifePoints(-1000);
    // The human is still knocked out as well, so death is checked ahead of unconsciousness. The
    // same command gave 3 a moment ago, which means the result must not be stored in the command,
    // or it would be taken for a preset class.
    EXPECT_EQ(human.GetCommandClass(*idle), 2);
}

TEST_F(KTElementActorHumanCommandsTest, TheMovementStyleCrouchesOrStandsTheHuman)
{
    // Without a command: a one-command sequence of the crouch, or of the stand-up.
    CommandHuman& human = AddHuman();
    // The first argument asks for running, the second for crouching.
    human.SetMovementStyle(false, true);
    // Fatal on failure, because the lines below index into the manager's sequences and would
    // otherwise read one that is not there.
    ASSERT_EQ(manager.SequenceCount(), 1u);
    ASSERT_EQ(manager.SequenceAt(0).ElementCount(), 1u);
    EXPECT_EQ(manager.SequenceAt(0).ElementAt(0).type, Code(ActorCommand::Crouch));
    EXPECT_EQ(manager.SequenceAt(0).ElementAt(0).group, 1);
    if (human.currentCommand) human.currentCommand->SetState(kDone);
    CommandHuman& crouched = AddHuman(KTElementKind::Civilian, 2);
    crouched.SetMovementStyle(false, false);
    ASSERT_EQ(manager.SequenceCount(), 2u);
    EXPECT_EQ(manager.SequenceAt(1).ElementAt(0).type, Code(ActorCommand::StandUp));
    // Standing, not crouching: nothing.
    CommandHuman& upright = AddHuman();
    // Running is asked for, but with no command under way there is nothing to apply it to, and the
    // posture already fits, so no sequence is made.
    upright.SetMovementStyle(true, false);
    EXPECT_EQ(manager.SequenceCount(), 2u);
    // Running while crouched in a sequence: the walk runs upright, and a crouch closes the
    // sequence as its last group.
    CommandHuman& walker = AddHuman(KTElementKind::Civilian, 2);
    auto sequence = std::make_unique<KTSequence>();
    // The walk is built with group 4, so the crouch that is added must get 5, one past the highest
    // in the sequence.
    auto move = std::make_unique<KTSequenceElementMovement>(4, 32, walker.Id(), 0, 1.0f);
    KTSequenceElement& walk = sequence->AddElement(std::move(move));
    // Set by hand, as this sequence is never given to the manager; the human finds the sequence to
    // extend through its current command.
    walker.currentCommand = &walk;
    walker.SetMovementStyle(true, false);
    // Masks out all but the four style bits, so other flags of the movement cannot upset the
    // comparison.
    const uint32_t style =
        walk.flags & (KTSequenceElementMovement::RunFlag | KTSequenceElementMovement::WalkFlag |
                      KTSequenceElementMovement::CrouchFlag | KTSequenceElementMovement::UprightFlag);
    EXPECT_EQ(style, KTSequenceElementMovement::RunFlag | KTSequenceElementMovement::UprightFlag);
    ASSERT_EQ(sequence->ElementCount(), 2u);
    EXPECT_EQ(sequence->ElementAt(1).type, Code(ActorCommand::Crouch));
    EXPECT_EQ(sequence->ElementAt(1).group, 5);
    // Still two: the crouch went into the walker's own sequence instead of starting a new one in
    // the manager.
    EXPECT_EQ(manager.SequenceCount(), 2u);
    // The sequence and its walk are freed at the end of this test while the human lives on in the
    // level, so the pointer has to be cleared.
    walker.currentCommand = nullptr;
}

// Needs neither world nor manager: the actors are just the ids 7 and 8, and the style travels from
// element to element within the sequence.
TEST(SequenceElementMoveStyle, ACrouchToldToWalkUprightDoesNothingAndTheActorsNextCommandsHearIt)
{
    KTSequence sequence;
    KTSequenceElement& crouch = sequence.AddElement(std::make_unique<KTSequenceElement>(1, 46, 7));
    KTSequenceElement& walk =
        sequence.AddElement(std::make_unique<KTSequenceElementMovement>(2, 32, 7, 0, 1.0f));
    KTSequenceElement& other =
        sequence.AddElement(std::make_unique<KTSequenceElementMovement>(3, 32, 8, 0, 1.0f));
    crouch.SetMoveStyle(false, false);
    // The crouch contradicts the upright style, so its type is set to 0 and the element stays in
    // the sequence instead of being removed.
    EXPECT_EQ(crouch.type, 0);
    EXPECT_EQ(walk.flags, KTSequenceElementMovement::WalkFlag | KTSequenceElementMovement::UprightFlag);
    // This movement comes later in the same sequence but belongs to actor 8, so a style given to
    // actor 7 must pass it by.
    EXPECT_EQ(other.flags, 0u);
    walk.SetMoveStyle(true, true);
    // The whole flag word is compared, so the new style has to clear the walk and upright bits set
    // before, not just add to them.
    EXPECT_EQ(walk.flags, KTSequenceElementMovement::RunFlag | KTSequenceElementMovement::CrouchFlag);
}

}  // namespace
