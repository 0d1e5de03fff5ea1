// The natives of an actor's place, direction, posture, action state, illumination, actions and
// pain.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptActorNatives.h"
#include "game/script/NativesWorld.h"
#include "game/sequences/KTSequence.h"
#include "game/world/WorldFixture.h"
#include "support/TestSupport.h"

namespace {

using KTScriptHandle::Kind;
namespace N = KTScriptActorNatives;

// Builds a world of two floors, so tests can stand actors on layer 0 or 1, and clears the script
// recording afterwards. Tests change an element through a native and then read the element, the
// bus, the warnings or the sequence manager directly, so a native is not judged by its return
// value alone.
class ActorNatives : public nativestest::NativesWorld {
protected:
    ActorNatives()
    {
        // Both values are set in the constructor because gtest runs it before SetUp, so they are
        // in place when SetUp starts.
        gridSize = 1000;
        floorCount = 2;
    }
    void TearDown() override
    {
        // The recording level and the recorded sequence are reached through KTScript itself, not
        // through this fixture, so they would outlive a test that sets them. Closing them here
        // also covers a test that an ASSERT ended early.
        KTScript::CloseRecording();
        NativesWorld::TearDown();
    }
    // Reads the position from the element's placement rather than through a native, so it can
    // check what SetActorLocation did without making a new location.
    KTMapPosition Where(KTElement& element)
    {
        KTMapPosition at;
        element.Placement().GetMapPosition(at);
        return at;
    }
};

// The element commands the bus carries: code, element and value.
struct Bus : KTMessageListener {
    // Listening lasts as long as the object, so a test sees just the messages sent after it
    // declares its Bus.
    Bus() { KTMessenger::GetInstance()->AddListener(this); }
    ~Bus() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        // A message of another type fails the cast and is left out of the list, so the exact
        // comparisons in the tests concern element commands alone.
        if (auto* data = dynamic_cast<KTMessageData*>(&message))
            seen.push_back({static_cast<int32_t>(data->code), data->element, data->value});
        return false;
    }
    struct Seen {
        int32_t code;
        KTElement* element;
        int32_t value;
        // Lets a whole list be compared with a literal one. Elements compare by pointer, so a
        // command for another actor of the same kind does not match.
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
};

TEST_F(ActorNatives, ALocationIsANewPointWhereTheActorStandsAndPutsItBackOnTheMap)
{
    auto* soldier = new KTElementActorSoldier();
    const uint32_t actor = Add(soldier);
    // Placed directly on the upper floor, so the layer of 1 read back below cannot be a default of
    // the ground floor.
    soldier->Placement().SetMapPosition(KTMapPosition(120.0f, 80.0f, 1, nullptr));

    // Nothing moves between the two calls, so differing handles show that a location is made for
    // each call and not looked up.
    const uint32_t first = N::GetActorLocation(actor);
    const uint32_t second = N::GetActorLocation(actor);
    EXPECT_NE(first, second);
    for (uint32_t handle : {first, second}) {
        // Kind 0 is a point. The ASSERT must come before Point(handle), whose result is
        // dereferenced straight away.
        ASSERT_EQ(KTScript::LocationKind(handle), 0);
        const KTMapPointRef* p = KTScript::Point(handle);
        EXPECT_EQ(p->x, 120.0f);
        EXPECT_EQ(p->y, 80.0f);
        EXPECT_EQ(p->layer, 1);
    }
    // Asking for a location has a side effect: each call leaves one more entry in the world's
    // list, here two for two calls.
    EXPECT_EQ(world->Locations().size(), 2u);

    // Off the map: inactive, marked, its AI held; then back at a point of the ground floor.
    EXPECT_TRUE(N::SetActorLocation(actor, 0));
    // Handle 0 is a valid request meaning no place, not an error: the native returns true and the
    // warnings stay empty.
    EXPECT_FALSE(soldier->InWorld());
    EXPECT_EQ(soldier->leftMap, 1);
    EXPECT_TRUE(soldier->AI().locked);
    // The x of 300.5 has a fraction on purpose: a native that rounded to whole units would fail
    // the comparison below.
    EXPECT_TRUE(N::SetActorLocation(actor, Point(300.5f, 200.0f, 0)));
    EXPECT_TRUE(soldier->InWorld());
    EXPECT_EQ(soldier->leftMap, 0);
    const KTMapPosition at = Where(*soldier);
    EXPECT_EQ(at.x, 300.5f);
    EXPECT_EQ(at.y, 200.0f);
    EXPECT_EQ(at.layer, 0);
    // Coming back must leave the whole placement marked valid, not just the coordinates that were
    // written.
    EXPECT_EQ(soldier->Placement().placementFlags, KTPlacementValid::All);
    EXPECT_TRUE(warnings.Texts().empty());

    // A zone is no place to stand: the actor stays.
    KTSectorScript* zone = nullptr;
    // The refusal has to come before any change, since the actor must still be at 300.5, 200 from
    // the last accepted call.
    EXPECT_FALSE(N::SetActorLocation(actor, Zone(zone)));
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to set the actor position using a wrong location type."));
    EXPECT_EQ(Where(*soldier).x, 300.5f);
    EXPECT_EQ(Where(*soldier).y, 200.0f);
}

// Being in the world and being activated are separate states for a player character. Handle 0
// clears both, while a later point restores the first alone.
TEST_F(ActorNatives, APlayerCharacterTakenOffTheMapLosesItsPresenceForGood)
{
    auto* pc = new KTElementActorPC();
    const uint32_t actor = Add(pc);
    // Declared after Add, so nothing sent while the character was being added can get into the
    // list.
    Bus bus;
    EXPECT_TRUE(N::SetActorLocation(actor, 0));
    EXPECT_FALSE(pc->IsActivated());
    EXPECT_FALSE(pc->InWorld());
    EXPECT_TRUE(N::SetActorLocation(actor, 0));  // gone already: not told again
    EXPECT_TRUE(N::SetActorLocation(actor, Point(10.0f, 20.0f)));
    EXPECT_TRUE(pc->InWorld());
    EXPECT_FALSE(pc->IsActivated());
    // Two removals and one return give a single command, code 12 with value 0. A native that
    // repeated it on the second removal, or sent one on the return, would lengthen the list.
    EXPECT_EQ(bus.seen, (std::vector<Bus::Seen>{{12, pc, 0}}));
}

// Every native's refusal of a handle the registry does not hold, with its text and failure value.
TEST_F(ActorNatives, AnUnregisteredActorIsReportedWithTheNativesOwnText)
{
    // The false keeps the soldier out of the script registry though it exists and is a human, so
    // each refusal comes from the registry check and not from a missing element or a wrong kind.
    const uint32_t loose = Add(new KTElementActorSoldier(), false);
    struct Case {
        const char* text;
        std::function<int32_t(uint32_t)> call;
        // The getters of posture, action state and illumination fail with -1, the other entries
        // with 0. Natives without a result are wrapped with a comma and 0, so for those the
        // warning is the real check.
        int32_t failure;
    };
    const Case cases[] = {
        {"ACHTUNG : Script error (\"GetActorLocation\") : invalid actor !",
         [](uint32_t a) { return static_cast<int32_t>(N::GetActorLocation(a)); }, 0},
        {"Script Error: Trying to set the location of an invalid actor.",
         [this](uint32_t a) { return static_cast<int32_t>(N::SetActorLocation(a, Point(1, 1))); }, 0},
        {"Script Error: Trying to get the direction of an invalid actor.", N::GetActorDirection, 0},
        {"Script Error: Trying to set the direction of an invalid actor.",
         [](uint32_t a) { return static_cast<int32_t>(N::SetActorDirection(a, 3)); }, 0},
        {"Script Error: Trying to stop an invalid actor.",
         [](uint32_t a) { return static_cast<int32_t>(N::StopActor(a)); }, 0},
        {"ACHTUNG : Script error (GetMovementStyle) : invalid actor !", N::GetMovementStyle, 0},
        {"Script Error: Trying to get the posture of an invalid actor.", N::GetActorPosture, -1},
        {"NIX ! Script Error (SetActorPosture) : Trying to set the posture of an invalid actor.",
         [](uint32_t a) { return N::SetActorPosture(a, 2), 0; }, 0},
        {"SO NICHT ! Script Error (GetActorActionState) : Trying to get the action state of an invalid "
         "actor.",
         N::GetActorActionState, -1},
        {"SO NICHT ! Script Error (SetActorActionState) : Trying to set the action state of an invalid "
         "actor.",
         [](uint32_t a) { return N::SetActorActionState(a, 2), 0; }, 0},
        {"Script Error: Trying to get the property of an invalid actor.",
         [](uint32_t a) { return N::GetIllumination(a, 0); }, -1},
        {"Script Error: Trying to set the property of an invalid actor.",
         [](uint32_t a) { return static_cast<int32_t>(N::SetIllumination(a, 0, 50)); }, 0},
        {"Script Error: You can only inflict pain to actor",
         [](uint32_t a) { return N::InflictPain(a, 10, true), 0; }, 0},
    };
    // Taken before the loop because accepted calls such as SetActorPosture or InflictPain start a
    // sequence; a refused one must not.
    const uint32_t sequences = world->SequenceManager().SequenceCount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        warnings.Clear();
        // The loose handle and handle 0 must be refused alike, which is why each text is expected
        // exactly twice.
        EXPECT_EQ(c.call(loose), c.failure);
        EXPECT_EQ(c.call(0), c.failure);
        EXPECT_EQ(warnings.Count(c.text), 2u);
    }
    EXPECT_EQ(world->SequenceManager().SequenceCount(), sequences);
    // The lambda for SetActorLocation builds its point before the native can refuse, once for each
    // of the two calls. That uses up the limit of 2, so a refused GetActorLocation may add no
    // location of its own.
    EXPECT_TRUE(world->Locations().size() <= 2u);  // the points the location cases made
}

// The human natives refuse what is not a human, with the texts of the non-human.
TEST_F(ActorNatives, TheHumanNativesRefuseOtherElements)
{
    // Registered, unlike the loose soldier above, so the handle passes the registry check and the
    // kind of the element is what gets refused.
    const uint32_t object = Add(new KTElementObject());
    struct Case {
        const char* text;
        std::function<int32_t()> call;
        int32_t failure;
    };
    const Case cases[] = {
        {"Script Error: Trying to stop an 'actor' who has no legs.",
         [&] { return static_cast<int32_t>(N::StopActor(object)); }, 0},
        {"Script Error: You can only get the posture of a human.", [&] { return N::GetActorPosture(object); },
         -1},
        {"NIX ! Script Error (SetActorPosture) : You can only set the posture of a human.",
         [&] { return N::SetActorPosture(object, 2), 0; }, 0},
        {"NEIN ! Script Error (GetActorActionState) : You can only get the action state of a human.",
         [&] { return N::GetActorActionState(object); }, -1},
        {"NEIN ! Script Error (SetActorActionState) : You can only set the action state of a human.",
         [&] { return N::SetActorActionState(object, 2), 0; }, 0},
        {"Script Error: Trying to get the property 'illumination' of a non-human.",
         [&] { return N::GetIllumination(object, 0); }, -1},
        {"Script Error: Trying to set the property 'illumination' of a non-human.",
         [&] { return static_cast<int32_t>(N::SetIllumination(object, 0, 20)); }, 0},
        {"Script Error: You can only inflict pain to actor",
         [&] { return N::InflictPain(object, 5, false), 0; }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        warnings.Clear();
        // One call for each case, hence one warning. The texts mostly differ from those for an
        // unregistered actor, so this also shows which of the two checks spoke.
        EXPECT_EQ(c.call(), c.failure);
        EXPECT_EQ(warnings.Count(c.text), 1u);
    }
}

TEST_F(ActorNatives, DirectionsAreTakenInSixteenStepsAndTurnMobilesWithTheirParts)
{
    auto* soldier = new KTElementActorSoldier();
    const uint32_t actor = Add(soldier);
    // Directions wrap modulo 16, so 17 becomes 1. The actor's current and target directions are
    // both set, which leaves no turn pending.
    EXPECT_TRUE(N::SetActorDirection(actor, 17));
    EXPECT_EQ(soldier->Placement().direction, 1);
    EXPECT_EQ(soldier->Placement().targetDirection, 1);
    EXPECT_EQ(N::GetActorDirection(actor), 1);

    auto* target = new KTElementTarget();
    const uint32_t t = Add(target);
    // Cleared first, so the 1 expected below can only come from the change of direction.
    target->backgroundDirty = 0;
    // Negative values wrap as well: -1 becomes 15. A plain remainder in C++ would give -1, so the
    // wrap has to handle the sign.
    EXPECT_TRUE(N::SetActorDirection(t, -1));
    EXPECT_EQ(target->Sprite().placement.direction, 15);
    EXPECT_EQ(target->backgroundDirty, 1);
    EXPECT_TRUE(warnings.Texts().empty());

    // A mobile's parts turn with it (a part without animations says so as it turns).

    auto* mobile = new KTElementMobile();
    auto* part = new KTElementFXMasked();
    // Only the mobile is registered and named in the call below, so the part can reach direction 6
    // only by way of its mobile.
    mobile->AddPart(part);
    const uint32_t m = Add(mobile);
    EXPECT_TRUE(N::SetActorDirection(m, 6));
    EXPECT_EQ(part->Sprite().placement.direction, 6);
}

TEST_F(ActorNatives, PostureActionStateAndIlluminationAreCheckedAndKept)
{
    // One soldier goes through all three pairs of setter and getter, and each time a bad value is
    // tried to show that it is reported and leaves the kept value alone.
    auto* soldier = new KTElementActorSoldier();
    const uint32_t actor = Add(soldier);

    // 16 is out of range for a posture. The getter afterwards still gives the standing posture the
    // soldier began with.
    N::SetActorPosture(actor, 16);
    EXPECT_TRUE(warnings.Saw("NIX ! Script Error (SetActorPosture) : Invalid posture."));
    EXPECT_EQ(N::GetActorPosture(actor), KTPosture::Standing);
    // Counted after the refused call, so the single new sequence belongs to the accepted posture
    // 3.
    const uint32_t sequences = world->SequenceManager().SequenceCount();
    N::SetActorPosture(actor, 3);
    EXPECT_EQ(N::GetActorPosture(actor), 3);
    EXPECT_EQ(world->SequenceManager().SequenceCount(), sequences + 1);  // the idle started

    warnings.Clear();
    N::SetActorActionState(actor, 7);
    EXPECT_TRUE(warnings.Saw("NEIN ! Script Error (SetActorActionState) : Invalid action state."));
    // Read between the refused 7 and the accepted 3: the movement style follows the action state,
    // so it stays 0 here and becomes 1 once state 3 is set.
    EXPECT_EQ(N::GetMovementStyle(actor), 0);
    N::SetActorActionState(actor, 3);
    EXPECT_EQ(N::GetActorActionState(actor), 3);
    EXPECT_EQ(N::GetMovementStyle(actor), 1);

    warnings.Clear();
    EXPECT_TRUE(N::SetIllumination(actor, 0, 37));
    EXPECT_EQ(N::GetIllumination(actor, 0), 37);
    // The second argument picks the property, and 0 is the illumination. Property 1 is refused in
    // both directions, false from the setter and -1 from the getter.
    EXPECT_FALSE(N::SetIllumination(actor, 1, 80));
    EXPECT_EQ(N::GetIllumination(actor, 1), -1);
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to set invalid property."));
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to get invalid property."));
    // The 80 offered for property 1 must not have landed in the illumination, which is still 37.
    EXPECT_EQ(N::GetIllumination(actor, 0), 37);
}

TEST_F(ActorNatives, AnActionIsOfferedOrWithdrawnOnTheBusForActionsZeroToFive)
{
    auto* pc = new KTElementActorPC();
    const uint32_t handle = Add(pc);
    const uint32_t soldier = Add(new KTElementActorSoldier());
    Bus bus;
    // 6 and -1 lie just outside the accepted range on either side. Their absence from the list
    // below shows that the check comes before anything is sent.
    EXPECT_FALSE(N::SetActionAvailable(handle, 6, true));
    EXPECT_FALSE(N::SetActionAvailable(handle, -1, true));
    EXPECT_EQ(warnings.Count("Script Error: Trying to set the availability of an action that doesn't exist"),
              2u);
    EXPECT_TRUE(N::SetActionAvailable(handle, 5, true));
    EXPECT_TRUE(N::SetActionAvailable(handle, 0, false));
    // Code 30 offers an action and code 29 withdraws it, with the action's index as the value.
    // Here action 5 is offered and then action 0 withdrawn.
    EXPECT_EQ(bus.seen, (std::vector<Bus::Seen>{{30, pc, 5}, {29, pc, 0}}));

    const char* notPlayable =
        "Script Error: Trying to set the availability of an actor who is not a playable one";
    warnings.Clear();
    EXPECT_FALSE(N::SetActionAvailable(soldier, 1, true));
    EXPECT_FALSE(N::SetCharacterAvailable(soldier, 1));
    EXPECT_EQ(warnings.Count(notPlayable), 2u);
    warnings.Clear();
    // False is the answer for a valid player character too, so only the warning tells a refusal
    // from a pass.
    EXPECT_FALSE(N::SetCharacterAvailable(handle, 1));  // checks only
    EXPECT_TRUE(warnings.Texts().empty());
    // Still the two commands from before: neither the refused calls nor SetCharacterAvailable put
    // anything on the bus.
    EXPECT_EQ(bus.seen.size(), 2u);
}

TEST_F(ActorNatives, PainRunsAtOnceAsASequenceOfItsOwnOutsideTheRecording)
{
    auto* soldier = new KTElementActorSoldier();
    const uint32_t actor = Add(soldier);
    // Sets up an open recording at level 2 with an empty sequence, so that a native which recorded
    // its work instead of running it would leave an element there.
    KTScript::SetRecordingLevel(2);
    KTScript::SetRecordedSequence(std::make_unique<KTSequence>());
    // Serves as the old count and also as the index of the next sequence: the first pain is found
    // at before, the second at before + 1.
    const uint32_t before = world->SequenceManager().SequenceCount();

    N::InflictPain(actor, 25, true);
    EXPECT_EQ(KTScript::RecordedSequence()->ElementCount(), 0u);
    // Pain has to leave the recording as it found it, both the empty sequence and the level of 2.
    EXPECT_EQ(KTScript::RecordingLevel(), 2u);
    ASSERT_EQ(world->SequenceManager().SequenceCount(), before + 1);
    KTSequence& pain = world->SequenceManager().SequenceAt(before);
    EXPECT_TRUE(pain.Started());
    ASSERT_EQ(pain.ElementCount(), 1u);
    // The cast checks that the element really is a damage element, and the ASSERT after it stops
    // the test before a null pointer is read.
    auto* damage = dynamic_cast<KTSequenceElementDamage*>(&pain.ElementAt(0));
    ASSERT_NE(damage, nullptr);
    EXPECT_EQ(damage->group, 1);
    EXPECT_EQ(damage->type, 69);
    // The sequence stores the element's own id, not the script handle that was passed in.
    EXPECT_EQ(damage->ActorId(), soldier->Id());
    // Pain from a script has no source, so attacker and object both carry the marker for no
    // element.
    EXPECT_EQ(damage->attackerId, KTSequenceElement::NoElement);
    EXPECT_EQ(damage->objectId, KTSequenceElement::NoElement);
    EXPECT_EQ(damage->lifeDamage, 25);
    // The amount goes to the life damage unchanged, 25 here. The flag alone decides the stun
    // damage: 100 when true, 0 when false, as the second call shows.
    EXPECT_EQ(damage->stunDamage, 100);

    N::InflictPain(actor, 4, false);
    ASSERT_EQ(world->SequenceManager().SequenceCount(), before + 2);
    auto* second =
        dynamic_cast<KTSequenceElementDamage*>(&world->SequenceManager().SequenceAt(before + 1).ElementAt(0));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->stunDamage, 0);
    EXPECT_TRUE(warnings.Texts().empty());
}

}  // namespace
