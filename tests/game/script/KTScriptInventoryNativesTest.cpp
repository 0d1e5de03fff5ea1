// The natives that give and take objects, ask what a human carries and drive targets, with their
// checks and texts.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KTMessenger.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptInventoryNatives.h"
#include "game/script/KTScriptNatives.h"
#include "game/script/NativesWorld.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "game/world/WorldFixture.h"
#include "support/TestSupport.h"
#include "tools/NpcRecordFiles.h"
#include "tools/ProfileTables.h"

namespace {

using KTScriptHandle::Kind;
using worldtest::TestElement;
namespace N = KTScriptInventoryNatives;

// Shared by RemoveObjectFromInventory, RemoveProfileFromInventory and CanTakeObject, so a log line
// with this text may come from a call other than the one it names.
constexpr const char* kRemoveActor = "OJE ! Script Error (RemoveObjectFromInventory) : Invalid actor.";
constexpr const char* kRemoveObject = "OJE ! Script Error (RemoveObjectFromInventory) : Invalid object.";

// A world with a registered civilian and the object profiles "KEYA" and "DOCU".
class InventoryNatives : public nativestest::NativesWorld {
protected:
    void SetUp() override
    {
        // The table is written, read and finished before the lookups by profile id in the tests.
        // Each row added here becomes a profile that Object can build from.
        fixtures::ProfileTable objects = fixtures::ProfileTable::Objects();
        fixtures::AddObjectRow(objects, {"KEYA", "key", "key a", "", 9});
        fixtures::AddObjectRow(objects, {"DOCU", "key", "key b", "", 9});
        testsupport::WriteFile(dir.Path() / "objects.csv", objects.Text());
        ASSERT_TRUE(profiles.ReadObjectTable((dir.Path() / "objects.csv").string()));
        profiles.FinishObjectTable();
        NativesWorld::SetUp();
        civilian = new KTElementActorCivilian(true);
        // The civilian carries through this record of the fixture, so Items can read the inventory
        // directly, without trusting the natives under test.
        civilian->character = &record;
        human = Add(civilian);
        // Drops whatever the setup reported, because the tests check that the list is empty after
        // correct calls.
        warnings.Clear();
    }
    static uint32_t Id(const char* profile) { return fixtures::ProfileIdOf(profile); }
    // A registered object of the profile.
    KTElementObject* Object(const char* profile, uint32_t& handle)
    {
        auto* object = new KTElementObject();
        // The handle goes out through the parameter and the pointer is returned: tests call the
        // natives with the first and inspect the object through the second.
        object->InitFromProfile(profiles.FindObjectProfile(Id(profile)), nullptr, nullptr, 0);
        handle = Add(object);
        return object;
    }
    // The inventory lists element ids, not script handles, so tests compare it with Id().
    std::vector<int32_t> Items() const { return record.GetItems(); }

    KTProfileManager profiles;
    KTStateHuman record;
    KTElementActorCivilian* civilian = nullptr;
    uint32_t human = 0;
};

TEST_F(InventoryNatives, AnObjectGivenIsCarriedAndSwappedArgumentsAreRefused)
{
    uint32_t key = 0;
    KTElementObject* object = Object("KEYA", key);
    EXPECT_TRUE(N::IsInventoryEmpty(human));
    N::AddObjectToInventory(human, key);  // the human first: it is no object
    EXPECT_TRUE(warnings.Saw("OJE ! Script Error (AddObjectToInventory) : Invalid actor."));
    EXPECT_TRUE(Items().empty());
    // An ownerId of -1 means nobody carries the object. The refused call must leave it so, along
    // with the empty item list.
    EXPECT_EQ(object->ownerId, -1);
    warnings.Clear();

    N::AddObjectToInventory(key, human);
    // Giving an object updates both sides: the human's list gains the object's id and the object
    // records the human's id as its owner.
    EXPECT_EQ(Items(), (std::vector<int32_t>{object->Id()}));
    EXPECT_EQ(object->ownerId, civilian->Id());
    EXPECT_FALSE(N::IsInventoryEmpty(human));
    EXPECT_TRUE(N::HasObjectOfProfile(human, Id("KEYA")));
    EXPECT_FALSE(N::HasObjectOfProfile(human, Id("DOCU")));
    // A profile missing from the table is a plain false here, with no warning, whereas
    // RemoveProfileFromInventory reports an invalid profile ID for the same id.
    EXPECT_FALSE(N::HasObjectOfProfile(human, Id("NONE")));
    EXPECT_TRUE(warnings.Texts().empty());

    // Registered, so the handle resolves, but it is not an object. The refusal must leave the one
    // carried item alone.
    const uint32_t soldierThing = Add(new TestElement(KTElementKind::Soldier));
    N::AddObjectToInventory(soldierThing, human);
    EXPECT_TRUE(warnings.Saw("OJE ! Script Error (AddObjectToInventory) : Invalid object."));
    EXPECT_EQ(Items().size(), 1u);
}

TEST_F(InventoryNatives, RemovingTheObjectInHandEmptiesTheHandAndTheEntry)
{
    uint32_t key = 0, document = 0;
    KTElementObject* held = Object("KEYA", key);
    KTElementObject* carried = Object("DOCU", document);
    N::AddObjectToInventory(key, human);
    N::AddObjectToInventory(document, human);
    civilian->SetHeldObject(held->Id());
    ASSERT_EQ(civilian->heldObjectId, held->Id());

    N::RemoveObjectFromInventory(key, human);
    // Removal has three effects that must stay together: the hand is emptied, the entry leaves the
    // list and the object loses its owner. The other carried object stays.
    EXPECT_EQ(civilian->heldObjectId, -1);
    EXPECT_EQ(Items(), (std::vector<int32_t>{carried->Id()}));
    EXPECT_EQ(held->ownerId, -1);
    EXPECT_TRUE(warnings.Texts().empty());
    // Both handles are still valid, so this reaches the last check, which looks for the object in
    // the list and finds it gone.
    N::RemoveObjectFromInventory(key, human);
    EXPECT_TRUE(
        warnings.Saw("OJE ! Script Error (RemoveObjectFromInventory) : Object not present in inventory."));

    // By profile: the carried document goes; a profile not carried is false without a word.
    warnings.Clear();
    EXPECT_FALSE(N::RemoveProfileFromInventory(Id("KEYA"), human));
    EXPECT_TRUE(warnings.Texts().empty());
    EXPECT_TRUE(N::RemoveProfileFromInventory(Id("DOCU"), human));
    EXPECT_TRUE(Items().empty());
    EXPECT_TRUE(N::IsInventoryEmpty(human));
    // An unknown profile is an error with its own text, unlike a known profile that is simply not
    // carried.
    EXPECT_FALSE(N::RemoveProfileFromInventory(Id("NONE"), human));
    EXPECT_TRUE(warnings.Saw("OJEMINE ! Script Error (RemoveObjectFromInventory) : Invalid profile ID."));
    // The key's handle stands where the human belongs, and the native reports it with the actor
    // text it shares with the removal by object.
    EXPECT_FALSE(N::RemoveProfileFromInventory(Id("DOCU"), key));
    EXPECT_TRUE(warnings.Saw(kRemoveActor));
}

// The removal and the can-collect test share their texts; each refuses before it changes
// anything.
TEST_F(InventoryNatives, CanTakeObjectAsksTheHumanAndReportsWithTheRemovalsTexts)
{
    uint32_t key = 0;
    Object("KEYA", key);
    EXPECT_TRUE(N::CanTakeObject(key, human));  // a civilian takes everything
    auto* bare = new KTElementObject();         // no profile: a player character asks for one
    const uint32_t nothing = Add(bare);
    auto* pc = new KTElementActorPC();
    const uint32_t player = Add(pc);
    // A refusal by the human is an ordinary answer and not a script error, so nothing is reported.
    EXPECT_FALSE(N::CanTakeObject(nothing, player));
    EXPECT_TRUE(warnings.Texts().empty());

    const uint32_t loose = Add(new KTElementObject(), false);
    struct Case {
        uint32_t object, human;
        const char* text;
    };
    // The human is checked before the object: in the row with human and key swapped both arguments
    // are wrong, yet the actor text appears. The object text needs a valid human, as in the last
    // three rows.
    const Case cases[] = {
        {key, 0, kRemoveActor},    {key, key, kRemoveActor},      {human, key, kRemoveActor},
        {0, human, kRemoveObject}, {loose, human, kRemoveObject}, {human, human, kRemoveObject},
    };
    for (const Case& c : cases) {
        warnings.Clear();
        EXPECT_FALSE(N::CanTakeObject(c.object, c.human));
        EXPECT_TRUE(warnings.Saw(c.text)) << c.object << " " << c.human;
        // Cleared between the two calls, so that the second must produce the text itself and
        // cannot pass on the warning of the first.
        warnings.Clear();
        N::RemoveObjectFromInventory(c.object, c.human);
        EXPECT_TRUE(warnings.Saw(c.text)) << c.object << " " << c.human;
    }
}

TEST_F(InventoryNatives, TheInventoryQuestionsReportWhatIsNoHuman)
{
    const uint32_t thing = Add(new TestElement(KTElementKind::Mobile));
    const uint32_t loose = Add(new TestElement(KTElementKind::Civilian), false);
    // None is answered false in silence, while a registered element that is no human gets a
    // warning.
    EXPECT_FALSE(N::HasObjectOfProfile(0, Id("KEYA")));
    EXPECT_TRUE(warnings.Texts().empty());
    EXPECT_FALSE(N::HasObjectOfProfile(thing, Id("KEYA")));
    EXPECT_TRUE(warnings.Saw("O JE ! Script error : Trying to access the inventory of a non-human"));
    // False is also the answer for a bad handle, so a script cannot take it as proof that
    // something is carried. The warning tells the cases apart.
    EXPECT_FALSE(N::IsInventoryEmpty(loose));
    EXPECT_FALSE(N::IsInventoryEmpty(0));
    EXPECT_EQ(warnings.Count("Script Error (IsInventoryEmpty) : Invalid actor."), 2u);
    EXPECT_FALSE(N::IsInventoryEmpty(thing));
    EXPECT_TRUE(warnings.Saw("Script Error (IsInventoryEmpty) : Only humans are allowed."));
}

TEST_F(InventoryNatives, ABonusItemAnswersItsPickedUpValue)
{
    uint32_t key = 0;
    KTElementObject* object = Object("KEYA", key);
    EXPECT_FALSE(N::IsBonusItemPickedUp(key));
    // The native gives a truth value: a stored 3 counts as picked up just as 1 would.
    object->pickedUp = 3;
    EXPECT_TRUE(N::IsBonusItemPickedUp(key));
    EXPECT_TRUE(warnings.Texts().empty());
    const uint32_t loose = Add(new KTElementObject(), false);
    // None, a registered human and an unregistered object are all refused with the same text,
    // hence the count of three.
    for (uint32_t bad : {0u, human, loose}) EXPECT_FALSE(N::IsBonusItemPickedUp(bad));
    EXPECT_EQ(warnings.Count("Script Error (IsBonusItemPickedUp) : Invalid item."), 3u);
}

// A target whose sprite maps animation 7 to row 0 and lacks every other animation.
class TargetNatives : public InventoryNatives {
protected:
    void SetUp() override
    {
        InventoryNatives::SetUp();
        // Every animation starts without a row, then 7 gets row 0. Row 0 is a valid row, so the
        // check has to compare with KTNoRow and not with zero.
        rows.fill(KTNoRow);
        rows[7] = 0;
        target = new KTElementTarget();
        target->Sprite().index = &rows;
        handle = Add(target);
    }
    void TearDown() override
    {
        // The sprite points at a map owned by this fixture, so the link is cut before the base
        // class runs its own teardown.
        target->Sprite().index = nullptr;
        InventoryNatives::TearDown();
    }
    KTAnimationIndex rows{};
    KTElementTarget* target = nullptr;
    uint32_t handle = 0;
};

TEST_F(TargetNatives, TheTargetsValueArrivesAsATruth)
{
    // Through the table, as a script pushes it: 5 is true and stores 1.
    uint8_t buffer[VMNativeStack::kBytes] = {};
    // Two 32-bit arguments in the order of the native's parameters fill the 8 bytes given to the
    // stack. The 5 shows that the wrapper turns any nonzero word into true, stored as 1.
    const uint32_t arguments[2] = {handle, 5};
    std::memcpy(buffer, arguments, sizeof arguments);
    VMNativeStack stack{buffer, 8};
    EXPECT_EQ(KTScriptNatives::Wrappers()[KTScriptNatives::SlotOf("SetTargetValue")](&stack), 0u);
    EXPECT_EQ(target->value, 1);
    N::SetTargetValue(handle, false);
    EXPECT_EQ(target->value, 0);
    EXPECT_TRUE(warnings.Texts().empty());
    for (uint32_t bad : {0u, human, Add(new KTElementTarget(), false)}) N::SetTargetValue(bad, true);
    EXPECT_EQ(warnings.Count("OJE ! Script Error (RecordDestroyTarget) : Invalid target."), 3u);
    EXPECT_EQ(target->value, 0);
}

TEST_F(TargetNatives, ATargetIsDestroyedOnlyWithAnAnimationItsSpriteHas)
{
    // Animation 8 lies in the map but has no row, while 5000 lies outside the map. Both must be
    // refused with the same text, and the second must not read past the array.
    EXPECT_FALSE(N::SetTargetDestroyed(handle, 8));
    EXPECT_FALSE(N::SetTargetDestroyed(handle, 5000));  // beyond the map
    EXPECT_EQ(
        warnings.Count("Script Error: trying to destroy a target that does not have a destroy animation"),
        2u);
    // Both refusals leave the target without an animation, so a failed call does not half start
    // the destruction.
    EXPECT_EQ(target->animation, KTElementTarget::NoAnimation);

    EXPECT_TRUE(N::SetTargetDestroyed(handle, 7));
    EXPECT_EQ(target->animation, 7u);
    EXPECT_EQ(target->animationMode, 9u);  // held on its last frame

    warnings.Clear();
    EXPECT_FALSE(N::SetTargetDestroyed(0, 7));
    EXPECT_TRUE(warnings.Saw("Script Error: trying call SetTargetDestroyed for an invalid target."));
    // Unlike 0, this handle does resolve to an element, but to one that is no target, so it gets a
    // text of its own.
    EXPECT_FALSE(N::SetTargetDestroyed(human, 7));
    EXPECT_TRUE(warnings.Saw("Script Error: trying to call SetTargetDestroyed for a non-target"));
}

}  // namespace
