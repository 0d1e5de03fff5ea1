/*
 * Runs a player character inside a small world and checks its three sequence slots, along with its
 * starting state, its side and the step that ends a walk. The fixture builds the world, a sequence
 * manager and one character, then starts listening to the message bus. Tests fill a slot with
 * recorded sequences or an interaction, run it, and read the result in three places: the slot's
 * fields, the manager's sequences and the posted commands. A slot that runs ends up empty, while
 * one that cannot run keeps its content and posts a command.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTCharacterProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "support/TestSupport.h"
#include "tools/SilentInterface.h"

namespace {

// The element commands the bus carries, with their values.
struct Commands : KTMessageListener {
    // The listener is on the bus for exactly its own lifetime, so it has to be destroyed before
    // the messenger instance is deleted.
    Commands() { KTMessenger::GetInstance()->AddListener(this); }
    ~Commands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        // Messages of other types are passed over. An entry reads code:value, so code 2 with value
        // 1 is kept as "2:1".
        if (auto* data = dynamic_cast<KTMessageData*>(&message))
            seen.push_back(std::to_string(static_cast<int>(data->code)) + ":" + std::to_string(data->value));
        return false;
    }
    std::vector<std::string> seen;
};

// An element that takes interactions as it is told, noting each flag word.
class Target : public KTElement {
public:
    Target() : KTElement(KTElementKind::Object, true) {}
    bool Interact(int32_t mode, const QFGeoPoint2D&, int32_t actorId, uint16_t flags) override
    {
        // Noted before the answer is given, so a refused interaction appears in the list too.
        asked.push_back({mode, actorId, flags});
        return accepts;
    }
    struct Ask {
        int32_t mode, actor;
        uint16_t flags;
        bool operator==(const Ask&) const = default;
    };
    std::vector<Ask> asked;
    bool accepts = true;
};

class PCWorld : public ::testing::Test {
protected:
    // As a member it exists before SetUp and until after TearDown, so it covers the whole life of
    // the world and the character.
    fixtures::SilentInterfaceScope silentInterface;

    void SetUp() override
    {
        world = std::make_unique<KTEngine>(nullptr, 800, 600);
        // The lookup goes through the world at the time of each call, so elements added later are
        // found. An unknown id, or an element that is no sequence actor, gives null.
        manager = std::make_unique<KTSequenceManager>([this](int32_t id) -> KTSequenceActor* {
            KTWorldElement* element = world->FindById(id);
            return element ? dynamic_cast<KTSequenceActor*>(element->AsElement()) : nullptr;
        });
        KTSequenceManager::SetCurrent(manager.get());
        pc = new KTElementActorPC();
        world->AddElement(pc, true, true, -1);
        // Made last, so that whatever is posted while the world and character are set up stays out
        // of the list.
        commands = std::make_unique<Commands>();
    }
    void TearDown() override
    {
        // The order matters: the listener leaves the bus while the messenger still exists, the
        // world goes while the manager is still current, and the current pointer is cleared before
        // the manager it points to is freed.
        commands.reset();
        world.reset();
        KTSequenceManager::SetCurrent(nullptr);
        manager.reset();
        KTMessenger::DeleteInstance();
    }
    // A recorded pair: walks of the given types and closing elements of the given types.
    void Record(uint32_t slot, std::vector<int32_t> walks, std::vector<int32_t> closings)
    {
        auto* main = new KTSequence();
        for (int32_t type : walks)
            main->AddElement(std::make_unique<KTSequenceElementMovement>(1, type, pc->Id(), 0, 1.0f));
        // With no closings the slot is handed null, not an empty sequence.
        KTSequence* followUp = nullptr;
        if (!closings.empty()) {
            followUp = new KTSequence();
            for (int32_t type : closings)
                followUp->AddElement(std::make_unique<KTSequenceElement>(2, type, pc->Id()));
        }
        // The slot takes over both sequences, so nothing is freed here. The 7 is the slot value
        // that the shifting test finds again. A failed assertion leaves only this helper, and the
        // calling test goes on.
        ASSERT_TRUE(pc->SetSequenceSlot(main, followUp, slot, 7));
    }
    std::unique_ptr<KTEngine> world;
    std::unique_ptr<KTSequenceManager> manager;
    std::unique_ptr<Commands> commands;
    KTElementActorPC* pc = nullptr;
};

TEST_F(PCWorld, ANewCharacterStartsAsItsRecordSays)
{
    EXPECT_EQ(pc->Kind(), KTElementKind::PlayerCharacter);
    EXPECT_EQ(pc->ClassCode(), KTElementClassCode::PlayerCharacter);
    EXPECT_EQ(pc->stance, KTStance::Idling);
    EXPECT_EQ(pc->beamMeId, 0xFFFFu);
    EXPECT_EQ(pc->reinforcementCountdown, -1);
    EXPECT_EQ(pc->lastVoiceLine, 0xFFFF);
    for (uint32_t slot = 0; slot < 3; ++slot) {
        EXPECT_EQ(pc->slotValue[slot], KTElementActorPC::NoValue);
        EXPECT_FALSE(pc->SlotInUse(slot));
    }
    EXPECT_TRUE(pc->IsReady());
    // The activation posts 12 and 11; a deactivated character is not ready.
    pc->SetActivated(false);
    EXPECT_FALSE(pc->IsReady());
    pc->SetActivated(true);
    EXPECT_EQ(commands->seen, (std::vector<std::string>{"12:0", "11:0"}));
}

TEST_F(PCWorld, TheSideFollowsTheCharacterType)
{
    const std::pair<KTCharacterType, int32_t> rows[] = {
        {KTCharacterType::Gangster, 0}, {KTCharacterType::Cop, 1},   {KTCharacterType::Fed, 1},
        {KTCharacterType::Hallick, 2},  {KTCharacterType::Other, 0},
    };
    for (const auto& [type, side] : rows) {
        KTCharacterProfile profile;
        profile.characterType = type;
        profile.maximumLife = 140;
        KTStateHuman record(&profile);
        pc->BindCharacter(&record);
        EXPECT_EQ(pc->GetSide(), side) << static_cast<int>(type);
        EXPECT_EQ(pc->GetMaxHealth(), 140);
        EXPECT_EQ(pc->CharacterRecord(), &record);
        // The profile and the record are locals of this loop pass while the character lives on, so
        // it must let go of them before they are destroyed.
        pc->BindCharacter(nullptr);
    }
}

TEST_F(PCWorld, ShiftingFromSlotZeroMovesTheLaterSlotsDown)
{
    Record(1, {32}, {98});
    // Kept to show that the shift hands over the very same sequence and makes no copy.
    KTSequence* moved = pc->slotMain[1].get();
    ASSERT_TRUE(pc->SetSequenceSlotValues(KTSlotCode::Stop, 2, 0));
    pc->slotTarget[2] = 44;
    // Slot 1 moves to 0 and slot 2 to 1, so value 7 lands in slot 0 and target 44 in slot 1. Slot
    // 2 has nothing behind it and must return to its unused values.
    pc->ShiftSequenceSlots(0);
    EXPECT_EQ(pc->slotMain[0].get(), moved);
    EXPECT_EQ(pc->slotValue[0], 7u);
    EXPECT_EQ(pc->slotCode[1], KTSlotCode::Stop);
    EXPECT_EQ(pc->slotTarget[1], 44);
    EXPECT_EQ(pc->slotCode[2], KTSlotCode::None);
    EXPECT_EQ(pc->slotMain[2], nullptr);
    EXPECT_EQ(pc->slotFollowUp[2], nullptr);
    EXPECT_EQ(pc->slotValue[2], KTElementActorPC::NoValue);
    EXPECT_EQ(pc->slotTarget[2], -1);
    EXPECT_FALSE(pc->SlotInUse(2));
}

TEST_F(PCWorld, StoringASlotsOwnSequencesAgainKeepsThem)
{
    Record(0, {32, 32}, {98});
    KTSequence* main = pc->slotMain[0].get();
    KTSequence* followUp = pc->slotFollowUp[0].get();
    // Emptying the slot before storing would free the sequences just passed in. The element counts
    // below are read through the old pointers to show that both survive.
    ASSERT_TRUE(pc->SetSequenceSlot(main, followUp, 0, 3));
    ASSERT_EQ(pc->slotMain[0].get(), main);
    EXPECT_EQ(main->ElementCount(), 2u);
    EXPECT_EQ(followUp->ElementCount(), 1u);
    EXPECT_EQ(pc->slotValue[0], 3u);
    // New ones replace (and free) the held ones.
    Record(0, {33}, {});
    EXPECT_EQ(pc->slotMain[0]->ElementAt(0).type, 33);
    EXPECT_EQ(pc->slotFollowUp[0], nullptr);
}

TEST_F(PCWorld, SlotIndexesPastTheThirdAreRefusedWithAWarning)
{
    testsupport::CollectWarnings warnings;
    // The sequences handed with a bad index are not kept (and not leaked).
    EXPECT_FALSE(pc->SetSequenceSlot(new KTSequence(), new KTSequence(), 3, 0));
    EXPECT_FALSE(pc->SetSequenceSlotValues(KTSlotCode::Stop, 4, 0));
    EXPECT_FALSE(pc->RunSlot(5));
    pc->ClearSequenceSlot(3);
    pc->ShiftSequenceSlots(9);
    // One warning for each of the five calls above; valid indexes are 0 to 2. Running a bad index
    // also posts no command, unlike running a valid slot that cannot start.
    EXPECT_EQ(warnings.Count("Sequence slot"), 5u);
    EXPECT_TRUE(commands->seen.empty());
}

TEST_F(PCWorld, ASlotThatCannotRunPostsCommandTwoAndStays)
{
    struct Row {
        const char* name;
        std::vector<int32_t> walks, closings;
    };
    // In the first two rows the bad element comes second, after an acceptable one, so checking
    // just the first element would not be enough. The third row is refused although its follow-up
    // is fine.
    const Row rows[] = {
        {"a follow-up element that is not a closing", {32}, {98, 52}},
        {"a main element that is not a walk", {32, 46}, {}},
        {"an empty walk", {}, {98}},
    };
    for (const Row& row : rows) {
        commands->seen.clear();
        Record(1, row.walks, row.closings);
        KTSequence* main = pc->slotMain[1].get();
        EXPECT_FALSE(pc->RunSlot(1)) << row.name;
        // Command 2 carries the slot's index, here 1.
        EXPECT_EQ(commands->seen, std::vector<std::string>{"2:1"}) << row.name;
        EXPECT_EQ(pc->slotMain[1].get(), main) << row.name;
        EXPECT_EQ(manager->SequenceCount(), 0u) << row.name;
    }
}

TEST_F(PCWorld, ARecordedSlotRunsCopiesAndEmpties)
{
    Record(2, {32, 32}, {98});
    KTSequence* main = pc->slotMain[2].get();
    // Read before the run, because running empties the slot and the recorded sequence must not be
    // touched afterwards.
    const int32_t firstId = main->ElementAt(0).Id();
    EXPECT_TRUE(pc->RunSlot(2));
    EXPECT_FALSE(pc->SlotInUse(2));
    EXPECT_EQ(pc->slotFollowUp[2], nullptr);
    ASSERT_EQ(manager->SequenceCount(), 1u);
    KTSequence& started = manager->SequenceAt(0);
    ASSERT_EQ(started.ElementCount(), 2u);
    EXPECT_NE(started.ElementAt(0).Id(), firstId);
    EXPECT_EQ(started.ElementAt(0).type, 32);
    EXPECT_TRUE(started.Started());
    // The follow-up is held by the character and not registered yet, which is why the manager
    // counts one sequence and not two.
    ASSERT_NE(pc->followUpSequence, nullptr);
    EXPECT_EQ(pc->followUpSequence->ElementAt(0).type, 98);
    EXPECT_TRUE(commands->seen.empty());
}

TEST_F(PCWorld, DirectInteractionsAskTheTargetAndStopOnlyThisCharacter)
{
    auto* target = new Target();
    world->AddElement(target, false, true, -1);
    // Another actor's queued command outlives this character's two-step interaction.
    // (Behind a first group whose actor is gone, so that they wait in the queue.)
    auto waiting = std::make_unique<KTSequence>();
    waiting->AddElement(std::make_unique<KTSequenceElement>(1, 25, 998));
    KTSequenceElement& others = waiting->AddElement(std::make_unique<KTSequenceElement>(2, 25, 999));
    KTSequenceElement& own = waiting->AddElement(std::make_unique<KTSequenceElement>(2, 25, pc->Id()));
    manager->RegisterSequence(std::move(waiting));
    manager->QueueElement(others);
    manager->QueueElement(own);
    ASSERT_TRUE(pc->SetSlotInteraction(0, target->Id(), KTElementActorPC::TwoStepFlags, 0));
    EXPECT_TRUE(pc->RunSlot(0));
    // The two-step flags become two separate requests, first with 1 and then with 8. The plain
    // flag word 4 further down makes a single request.
    EXPECT_EQ(target->asked, (std::vector<Target::Ask>{{2, pc->Id(), 1}, {2, pc->Id(), 8}}));
    EXPECT_FALSE(pc->SlotInUse(0));
    EXPECT_FALSE(KTCommandState::IsFinal(others.state));
    // The character's own queued command is ended by the interaction, while the one for actor 999
    // in the same group stays open.
    EXPECT_TRUE(KTCommandState::IsFinal(own.state));

    // A refused interaction keeps the slot and posts command 2.
    target->accepts = false;
    target->asked.clear();
    ASSERT_TRUE(pc->SetSlotInteraction(1, target->Id(), 4, 0));
    EXPECT_FALSE(pc->RunSlot(1));
    EXPECT_EQ(target->asked, (std::vector<Target::Ask>{{2, pc->Id(), 4}}));
    EXPECT_TRUE(pc->SlotInUse(1));
    EXPECT_EQ(pc->slotTarget[1], target->Id());
    // The list was not cleared since the start of the test, so this also shows that the successful
    // interaction posted nothing.
    EXPECT_EQ(commands->seen, std::vector<std::string>{"2:1"});
}

TEST_F(PCWorld, ACrouchedCharacterEndsItsWalkStanding)
{
    pc->SetPosture(KTHumanPosture::Crouched);
    KTSequence empty;
    // A crouched character gets an element of type 46 added, in group 1 when the sequence is
    // empty.
    pc->AddClosingStep(empty);
    ASSERT_EQ(empty.ElementCount(), 1u);
    EXPECT_EQ(empty.ElementAt(0).type, 46);
    EXPECT_EQ(empty.ElementAt(0).group, 1);

    // A walk with a follow-up of its own gets it made, and the step after its group.
    KTSequence walk;
    walk.AddElement(std::make_unique<KTSequenceElementMovement>(3, 33, pc->Id(), 0, 1.0f));
    pc->AddClosingStep(walk);
    // The step goes into the walk element's own follow-up sequence, which is created for it, so
    // its groups count from 1 again although the walk is in group 3.
    ASSERT_NE(walk.ElementAt(0).followUp, nullptr);
    EXPECT_EQ(walk.ElementAt(0).followUp->ElementAt(0).type, 46);
    EXPECT_EQ(walk.ElementAt(0).followUp->ElementAt(0).group, 1);

    KTSequence closing;
    closing.AddElement(std::make_unique<KTSequenceElement>(4, 98, pc->Id()));
    pc->AddClosingStep(closing);
    ASSERT_EQ(closing.ElementCount(), 2u);
    // The last element is no walk, so the step is appended to the sequence itself, one group
    // later: 4 becomes 5.
    EXPECT_EQ(closing.ElementAt(1).group, 5);

    // Nothing after a crouch, nor for a standing character.
    KTSequence crouch;
    // Type 48 as the last element suppresses the step even though the character is still crouched.
    crouch.AddElement(std::make_unique<KTSequenceElement>(1, 48, pc->Id()));
    pc->AddClosingStep(crouch);
    EXPECT_EQ(crouch.ElementCount(), 1u);
    pc->SetPosture(KTHumanPosture::Standing);
    KTSequence standing;
    pc->AddClosingStep(standing);
    EXPECT_EQ(standing.ElementCount(), 0u);
}

}  // namespace
