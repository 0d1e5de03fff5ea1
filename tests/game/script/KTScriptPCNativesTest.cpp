// The natives of the player characters and of the selection, and the demo mission's use of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <vector>

#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerWorld.h"
#include "game/elements/HumanFixture.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScriptPCNatives.h"
#include "game/script/NativesWorld.h"
#include "game/script/ScriptedDemoWorld.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTMissionStartServices.h"

namespace {

namespace N = KTScriptPCNatives;
using humantest::TestHuman;

// The codes of the three selection commands as numbers, compared with the message's code after a
// cast to int32_t.
constexpr int32_t kSelectAlone = 13, kAddToSelection = 15, kDeselect = 19;

// The bus as a running mission has it: the world answers what the bus asks of its characters
// and its selection, and every selection command delivered is noted.
class WorldBus : public KTMessengerWorld, public KTMessageListener {
public:
    // Keeps a reference to the world, so the bus must end before the world does. Construction
    // installs the object in two places, as the answering world and as a listener; the destructor
    // undoes both in reverse order.
    explicit WorldBus(KTEngine& world) : m_world(world)
    {
        KTMessengerWorld::Set(this);
        KTMessenger::GetInstance()->AddListener(this);
    }
    ~WorldBus() override
    {
        KTMessenger::GetInstance()->RemoveListener(this);
        KTMessengerWorld::Set(nullptr);
    }
    uint32_t GetPCCount() override { return static_cast<uint32_t>(m_world.PlayerCharacters().size()); }
    // The world lists its characters by id, so an index goes through the id to the element. The
    // index must be below GetPCCount().
    KTElement* GetPC(uint32_t index) override
    {
        return m_world.FindById(m_world.PlayerCharacters()[index])->AsElement();
    }
    // An element the world does not know counts as not ready.
    bool IsPCReady(KTElement* element) override
    {
        const KTWorldElement* found = Find(element);
        return found && found->IsReady();
    }
    // The selection holds ids while the bus asks with element pointers, so the element is looked
    // up first. One that is unknown to the world is not selected.
    bool IsSelected(KTElement* element) override
    {
        const KTWorldElement* found = Find(element);
        const std::vector<int32_t>& selection = m_world.Selection();
        return found && std::find(selection.begin(), selection.end(), found->Id()) != selection.end();
    }
    uint32_t GetSelectionCount() override { return static_cast<uint32_t>(m_world.Selection().size()); }
    bool HandleEvent(KTMessage& message) override
    {
        auto* data = dynamic_cast<KTMessageData*>(&message);
        // A message of another type gets the code -1, which equals none of the three commands.
        // That keeps data from being dereferenced below when the cast gave null.
        const int32_t code = data ? static_cast<int32_t>(data->code) : -1;
        if (code == kSelectAlone || code == kAddToSelection || code == kDeselect) {
            const KTWorldElement* about = Find(data->element);
            // A command that names no character, such as deselecting all, is noted with -1: {19,
            // -1}.
            delivered.push_back({code, about ? about->Id() : -1});
        }
        return false;
    }
    // Code and element id (-1 for none) of every selection command delivered.
    std::vector<std::pair<int32_t, int32_t>> delivered;

private:
    // Walks the world's elements and compares their KTElement side with the pointer from the bus.
    // A null pointer matches nothing, even if an element's AsElement() were null as well.
    KTWorldElement* Find(KTElement* element) const
    {
        for (KTWorldElement* e : m_world.Elements())
            if (element && e && e->AsElement() == element) return e;
        return nullptr;
    }
    KTEngine& m_world;
};

using Delivered = std::vector<std::pair<int32_t, int32_t>>;

class PCNatives : public nativestest::NativesWorld {
protected:
    void SetUp() override
    {
        NativesWorld::SetUp();
        // The bus binds to the world that the base SetUp prepares, which is why it is an optional
        // filled here rather than a plain member.
        bus.emplace(*world);
    }
    void TearDown() override
    {
        // Removed before the base class tears down, so that the bus never outlives the world it
        // refers to.
        bus.reset();
        NativesWorld::TearDown();
    }
    // With registered false the character joins the world but gets no script entry. Some natives
    // below accept such a character and others refuse it.
    TestHuman* AddPC(bool registered = true)
    {
        auto* pc = new TestHuman(KTElementKind::PlayerCharacter);
        Add(pc, registered);
        return pc;
    }
    static uint32_t HandleOf(const KTWorldElement& element) { return KTScriptHandle::Element(element.Id()); }
    // Takes away far more life points than these tests' characters have, so one call is enough.
    static void Kill(TestHuman& human) { human.record->AddLifePoints(-1000); }
    std::optional<WorldBus> bus;
};

TEST_F(PCNatives, TheCharactersAreCountedAndFetchedInTheWorldsOrder)
{
    EXPECT_EQ(N::GetNumberOfPCs(), 0);
    EXPECT_EQ(N::GetNumberOfLivingPCs(), 0);
    TestHuman* a = AddPC();
    Add(new TestHuman(KTElementKind::Civilian));
    TestHuman* b = AddPC();
    TestHuman* c = AddPC(false);  // a character without a script id is still the world's
    // Dead but still counted: b keeps index 1, and only the number of living characters drops,
    // from 3 to 2.
    Kill(*b);
    EXPECT_EQ(N::GetNumberOfPCs(), 3);
    EXPECT_EQ(N::GetNumberOfLivingPCs(), 2);
    EXPECT_EQ(N::GetPCByIndex(0), HandleOf(*a));
    EXPECT_EQ(N::GetPCByIndex(1), HandleOf(*b));
    EXPECT_EQ(N::GetPCByIndex(2), HandleOf(*c));
    // An index outside the list answers 0 without a warning, unlike GetSelectedPC, which reports
    // it.
    EXPECT_EQ(N::GetPCByIndex(3), 0u);
    EXPECT_EQ(N::GetPCByIndex(-1), 0u);
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(PCNatives, AllLivingCharactersInsideLeaveTheDeadOut)
{
    TestHuman* a = AddPC();
    TestHuman* b = AddPC();
    KTSectorScript* zone = nullptr;
    const uint32_t z = Zone(zone);
    zone->occupants.Append(a->Id());
    EXPECT_FALSE(N::AreAllLivingPCsInside(z));
    // b is still outside the zone; its death alone turns the answer to true.
    Kill(*b);
    EXPECT_TRUE(N::AreAllLivingPCsInside(z));
    Kill(*a);
    // The zone is emptied as well, so the next answer rests only on there being nobody left alive
    // to be missing.
    zone->occupants.RemoveAt(0);
    EXPECT_TRUE(N::AreAllLivingPCsInside(z));  // every one dead
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(PCNatives, TheSelectionIsAskedAndIndexed)
{
    TestHuman* a = AddPC();
    TestHuman* b = AddPC();
    // The order of selecting decides the index: b comes first and is 0, although a comes first
    // among the world's characters.
    world->Select(b, false, false);
    world->Select(a, true, false);
    EXPECT_EQ(N::GetNumberOfSelectedPCs(), 2);
    EXPECT_EQ(N::GetSelectedPC(0), HandleOf(*b));
    EXPECT_EQ(N::GetSelectedPC(1), HandleOf(*a));
    EXPECT_TRUE(N::IsPCSelected(HandleOf(*a)));
    // One character stays selected, so index 1, valid a moment ago, is out of range in the checks
    // below.
    world->Deselect(a);
    EXPECT_FALSE(N::IsPCSelected(HandleOf(*a)));
    EXPECT_TRUE(warnings.Texts().empty());

    const char* outOfRange = "Script Error: The index of GetSelectedPC is out of range.";
    EXPECT_EQ(N::GetSelectedPC(-1), 0u);
    EXPECT_EQ(N::GetSelectedPC(1), 0u);
    EXPECT_EQ(warnings.Count(outOfRange), 2u);
    // Scripts take a refused character for a selected one.
    const char* invalid = "Script Error: The Actor in IsPCSelected is invalid.";
    warnings.Clear();
    EXPECT_TRUE(N::IsPCSelected(Add(new TestHuman(KTElementKind::Civilian))));
    // A player character without a script entry is refused as well, although GetPCByIndex hands
    // out its handle.
    EXPECT_TRUE(N::IsPCSelected(HandleOf(*AddPC(false))));
    EXPECT_TRUE(N::IsPCSelected(0));
    EXPECT_EQ(warnings.Count(invalid), 3u);
}

TEST_F(PCNatives, SelectingGoesOverTheBusAsAClickWould)
{
    TestHuman* a = AddPC();
    TestHuman* b = AddPC();
    TestHuman* resting = AddPC();
    // Not activated, so it cannot be selected: selecting all yields a and b, with no command for
    // this one.
    resting->activated = false;

    // 31: every character that can be selected is added.
    EXPECT_TRUE(N::Select(31));
    EXPECT_EQ(world->Selection(), (std::vector<int32_t>{a->Id(), b->Id()}));
    EXPECT_EQ(bus->delivered, (Delivered{{kAddToSelection, a->Id()}, {kAddToSelection, b->Id()}}));
    // Another code: reported, nothing posted, still true.
    bus->delivered.clear();
    // The return value does not tell a refused code from an accepted one; only the warning and the
    // silent bus do.
    EXPECT_TRUE(N::Select(5));
    EXPECT_TRUE(
        warnings.Saw("Script Error: For the method Select, currently only codes 31 (select all) and 0 "
                     "(select none) are supported."));
    EXPECT_TRUE(bus->delivered.empty());
    // 0: every one deselected.
    EXPECT_TRUE(N::Select(0));
    EXPECT_TRUE(world->Selection().empty());
    // One command without an element clears the whole selection, instead of one command per
    // character.
    EXPECT_EQ(bus->delivered, (Delivered{{kDeselect, -1}}));

    // One character alone, then none deselects all.
    bus->delivered.clear();
    N::SelectPC(HandleOf(*a), true);
    EXPECT_EQ(world->Selection(), std::vector<int32_t>{a->Id()});
    EXPECT_EQ(bus->delivered.back(), std::make_pair(kSelectAlone, a->Id()));
    // With handle 0 the flag decides for the whole group: true selects everyone who can be
    // selected, again without the resting one, and false deselects all.
    N::SelectPC(0, true);
    EXPECT_EQ(world->Selection(), (std::vector<int32_t>{a->Id(), b->Id()}));
    bus->delivered.clear();
    N::SelectPC(0, false);
    EXPECT_TRUE(world->Selection().empty());
    EXPECT_EQ(bus->delivered, (Delivered{{kDeselect, -1}}));
    N::SelectPC(HandleOf(*b), true);
    // Deselecting one character names it, so the command carries b's id and not the -1 of
    // deselecting all.
    N::SelectPC(HandleOf(*b), false);
    EXPECT_TRUE(world->Selection().empty());
    EXPECT_EQ(bus->delivered.back(), std::make_pair(kDeselect, b->Id()));

    // Refused: nothing posted.
    bus->delivered.clear();
    warnings.Clear();
    N::SelectPC(Add(new TestHuman(KTElementKind::Civilian)), true);
    // It is a player character, but without a script entry it is reported as an invalid actor, not
    // as a non-PC.
    N::SelectPC(HandleOf(*AddPC(false)), true);
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to select a non-PC!"));
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to select an invalid actor!"));
    EXPECT_TRUE(bus->delivered.empty());
    EXPECT_TRUE(world->Selection().empty());
}

TEST_F(PCNatives, ACharacterIsMadeToCrouchAndTheOthersAreRefused)
{
    TestHuman* pc = AddPC();
    KTSequenceManager& manager = world->SequenceManager();
    // The count before the call is also the index of the sequence the call is going to add.
    const uint32_t before = manager.SequenceCount();
    N::MakePCCrouched(HandleOf(*pc));
    ASSERT_EQ(manager.SequenceCount(), before + 1);
    KTSequence& crouch = manager.SequenceAt(before);
    ASSERT_EQ(crouch.ElementCount(), 1u);
    EXPECT_EQ(crouch.ElementAt(0).type, static_cast<int32_t>(ActorCommand::Crouch));
    EXPECT_EQ(crouch.ElementAt(0).ActorId(), pc->Id());
    EXPECT_TRUE(warnings.Texts().empty());

    N::MakePCCrouched(Add(new TestHuman(KTElementKind::Civilian)));
    N::MakePCCrouched(0);
    EXPECT_TRUE(warnings.Saw("O JE ! Script Error: Trying to call MakePCCrouched for non-PC."));
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to call MakePCCrouched for invalid actor element."));
    // Neither refusal started a sequence, so the count is still one above the start.
    EXPECT_EQ(manager.SequenceCount(), before + 1);
}

TEST_F(PCNatives, ThePCTypeAndTheActionSelectionAreGoneAndSaySo)
{
    struct Case {
        uint32_t handle;
        const char* text;
    };
    const Case cases[] = {
        {HandleOf(*AddPC()), "Script Error : not implemented !"},
        {Add(new TestHuman(KTElementKind::Civilian)), "Script Error: Trying to get the PC type of a non-PC!"},
        {0, "Script Error: Trying to get the PC type of an invalid actor!"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        warnings.Clear();
        EXPECT_EQ(N::GetPCType(c.handle), -1);
        // Exactly one text per case: the -1 is the same for all three, so the text is what tells
        // them apart.
        EXPECT_EQ(warnings.Texts().size(), 1u);
        EXPECT_TRUE(warnings.Saw(c.text));
    }
    warnings.Clear();
    EXPECT_FALSE(N::HasAnyActionSelected(1));
    EXPECT_TRUE(warnings.Saw("Script Error (HasAnyActionSelected) : Obsolete !"));
}

class DemoSelection : public testsupport::ScriptedDemoWorld {};

TEST_F(DemoSelection, TheMissionStartsWithTheGroupSelectedAndIsLostWhenBothDie)
{
    // A fatal failure inside LoadDemo only leaves that function. The macro ends the test as well,
    // instead of going on with a mission that is not loaded.
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    // Installed after the load, because it binds to the world, and before the script's
    // initialisation, so that selections the script asks for find a bus that can answer.
    WorldBus bus(*world);
    KTMissionStartServices start;
    start.SetWorld(&*world);
    start.RunScriptInitialize();
    const std::vector<int32_t>& pcs = world->PlayerCharacters();
    ASSERT_EQ(pcs.size(), 3u);  // the mission's deactivated prisoner first
    EXPECT_FALSE(world->FindById(pcs[0])->IsActivated());
    EXPECT_EQ(world->Selection(), (std::vector<int32_t>{pcs[1], pcs[2]}));

    // The group dead, the victory check answers 2; one of them alive, the mission goes on.
    const auto check = [&] {
        const int32_t seconds = 3;
        world->Machine()->PushParameter(&seconds, sizeof seconds);
        EXPECT_TRUE(world->Machine()->CallFunction("CheckVictoryCondition"));
        int32_t result = -1;
        world->Machine()->GetReturnValue(&result);
        return result;
    };
    KTStateHuman* first = world->FindById(pcs[1])->CharacterRecord();
    KTStateHuman* second = world->FindById(pcs[2])->CharacterRecord();
    ASSERT_NE(first, nullptr);
    ASSERT_NE(second, nullptr);
    first->AddLifePoints(-10000);
    // With one of the two dead the answer stays 0. The deactivated prisoner is alive throughout,
    // so the final 2 shows that he does not keep the mission going.
    EXPECT_EQ(check(), 0);
    second->AddLifePoints(-10000);
    EXPECT_EQ(check(), 2);
}

}  // namespace
