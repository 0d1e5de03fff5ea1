// The natives of a character's state, of the invisible and shown flags, and of moving a
// character at once.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/data/KTCharacterProfile.h"
#include "game/elements/HumanFixture.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScriptStateNatives.h"
#include "game/script/NativesWorld.h"

namespace {

namespace N = KTScriptStateNatives;
using humantest::TestHuman;
using KTScriptHandle::Kind;

// Calls the state natives by handle on the fixture's small world and checks the outcome twice: in
// the fields of the element itself and in the warnings the natives gave. Each test builds its
// humans, objects, sectors or zones first, because a handle needs the id that joining the world
// gives. The collected warnings pile up through a test, so a test that counts them either clears
// them in between or counts by text.
class StateNatives : public nativestest::NativesWorld {
protected:
    // Set in the constructor because SetUp hands the floor count to the grid before a test body
    // runs. Two floors give the tests that place characters on layer 1 a floor to use.
    StateNatives() { floorCount = 2; }
    // A human in the posture, killed or knocked out after it took it (a dead body takes no
    // posture but being carried).
    TestHuman* AddHuman(uint16_t posture, bool dead = false, bool knockedOut = false,
                        const KTCharacterProfile* profile = nullptr, bool registered = true)
    {
        // The human joins the world before its posture and record are touched. With registered
        // false it still gets an id and thus a handle, but one the script registry does not hold,
        // which is how the refusal tests get theirs.
        auto* human = new TestHuman(KTElementKind::Civilian, profile);
        Add(human, registered);
        human->SetPosture(posture);
        // Ten points past the threshold, so the knockout value counts as unconscious and not as
        // the limit itself.
        if (knockedOut) human->record->SetKnockout(KTState::kKnockoutAbove + 10);
        if (dead) human->record->AddLifePoints(-1000);
        return human;
    }
    // Builds the same handle that Add returns, for humans of which AddHuman gave back the pointer.
    // It asks no registry, so it works for unregistered elements too.
    uint32_t HandleOf(const KTWorldElement& element) { return KTScriptHandle::Element(element.Id()); }
};

// One human per row is put to six natives. Death and knockout follow the record, so lying in
// posture 5 or 8 is neither; being tied follows the posture, 6, 7, 11 or 12. IsActorHS is expected
// true in just those rows where the human is dead, knocked out or tied.
TEST_F(StateNatives, TheStateOfAHumanIsReadFromItsRecordPostureProfileAndHand)
{
    KTCharacterProfile vip;
    vip.civilianValue = 3;
    auto* weapon = new KTElementObject();
    Add(weapon);
    // The first flags set the human up and the last four are the answers. VIP and holding have no
    // expected column, since the setting is itself the expected answer.
    struct Row {
        const char* name;
        uint16_t posture;
        bool dead, knockedOut, isVip, holding;
        bool expectDead, expectKO, expectTied, expectHS;
    };
    const Row rows[] = {
        {"standing", 1, false, false, false, false, false, false, false, false},
        {"dead in posture 0", 0, true, false, false, false, true, false, false, true},
        {"lying unconscious (5) but awake", 5, false, false, false, false, false, false, false, false},
        {"lying as a body (8) with life left", 8, false, false, false, false, false, false, false, false},
        {"knocked out standing", 1, false, true, false, false, false, true, false, true},
        {"tied (6)", 6, false, false, false, false, false, false, true, true},
        {"handcuffed (7)", 7, false, false, false, false, false, false, true, true},
        {"carried tied (11)", 11, false, false, false, false, false, false, true, true},
        {"carried handcuffed (12)", 12, false, false, false, false, false, false, true, true},
        {"a VIP of value 3", 1, false, false, true, false, false, false, false, false},
        {"with an object in hand", 1, false, false, false, true, false, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TestHuman* human = AddHuman(row.posture, row.dead, row.knockedOut, row.isVip ? &vip : nullptr);
        // The hand holds an element id, not a pointer. In the other rows it stays as the human was
        // made, which must read as empty.
        if (row.holding) human->heldObjectId = weapon->Id();
        const uint32_t h = HandleOf(*human);
        EXPECT_EQ(N::IsActorDead(h), row.expectDead);
        EXPECT_EQ(N::IsActorKO(h), row.expectKO);
        EXPECT_EQ(N::IsActorTied(h), row.expectTied);
        EXPECT_EQ(N::IsActorHS(h), row.expectHS);
        EXPECT_EQ(N::IsActorVIP(h), row.isVip);
        EXPECT_EQ(N::IsActorHoldingWeapon(h), row.holding);
    }
    // Checked once after the loop: eleven rows of six calls on registered humans may not leave a
    // single warning.
    EXPECT_TRUE(warnings.Texts().empty());
}

// Each native refuses none, a handle the registry does not hold and an element that is no human
// with its own text and false; the VIP test alone asks no registry.
TEST_F(StateNatives, WhatIsNoRegisteredHumanIsReportedWithEachNativesText)
{
    KTCharacterProfile vip;
    vip.civilianValue = 1;
    // Dead, knocked out and a VIP, but unregistered. IsActorDead and IsActorKO would answer true
    // from its state, so their false can come from nothing but the registry check.
    const uint32_t loose = HandleOf(*AddHuman(1, true, true, &vip, false));
    const uint32_t object = Add(new KTElementObject());
    // A native with two refusal texts, as IsInvisible has, takes two cases, each with the handles
    // that lead to its text.
    struct Case {
        const char* text;
        std::function<bool(uint32_t)> call;
        std::vector<uint32_t> refused;
    };
    const auto text = [](const char* name) {
        return std::string("Script error: parameter of function ") + name +
               " is not an actor (at least not an human)";
    };
    // Kept in named strings because the cases store bare pointers into them, which must stay valid
    // until the loop is done.
    const std::string dead = text("IsActorDead"), ko = text("IsActorKO"), tied = text("IsActorTied"),
                      hs = text("IsActorHS");
    const Case cases[] = {
        {dead.c_str(), N::IsActorDead, {0, loose, object}},
        {ko.c_str(), N::IsActorKO, {0, loose, object}},
        {tied.c_str(), N::IsActorTied, {0, loose, object}},
        {hs.c_str(), N::IsActorHS, {0, loose, object}},
        {"Script Error (IsActorVIP) : Invalid actor.", N::IsActorVIP, {0, object}},
        {"OJE ! Script Error (IsActorHoldingWeapon) : Invalid actor.",
         N::IsActorHoldingWeapon,
         {0, loose, object}},
        {"Script Error: Trying to inquire HollowMan status of inexisting actor in IsInvisible!",
         N::IsInvisible,
         {0, loose}},
        {"Script Error: Trying to inquire HollowMan status of non-human in IsInvisible!",
         N::IsInvisible,
         {object}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Cleared for each case so that the counts below belong to this native alone.
        warnings.Clear();
        for (uint32_t handle : c.refused) EXPECT_FALSE(c.call(handle)) << handle;
        // The two counts work together: the first shows that each refused handle gave this text,
        // the second that no other text came with it. For IsActorHS both must be 3.
        EXPECT_EQ(warnings.Count(c.text), c.refused.size());
        EXPECT_EQ(warnings.Texts().size(), c.refused.size());
    }
    warnings.Clear();
    // The same handle the other natives refused gets a true answer here, without a warning.
    EXPECT_TRUE(N::IsActorVIP(loose));
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(StateNatives, TheActionIsTheSpriteAnimationOfHumansAndObjectsOnly)
{
    TestHuman* human = AddHuman(1);
    human->Sprite().animation = 42;
    auto* object = new KTElementObject();
    const uint32_t o = Add(object);
    object->GetSprite()->animation = 17;
    EXPECT_EQ(N::GetAction(HandleOf(*human)), 42);
    EXPECT_EQ(N::GetAction(o), 17);
    EXPECT_TRUE(warnings.Texts().empty());

    const char* notReal = "Script Error: GetAction only available for real actors.";
    // Both elements are registered, so they pass the handle check and fail on their kind; the next
    // two calls fail on the handle. Each group has its own text, and both return 0.
    EXPECT_EQ(N::GetAction(Add(new KTElementMobile())), 0);
    EXPECT_EQ(N::GetAction(Add(new KTElementFXMasked())), 0);
    EXPECT_EQ(warnings.Count(notReal), 2u);
    const char* invalid = "Script Error: Trying to get animation of an invalid actor element.";
    EXPECT_EQ(N::GetAction(0), 0);
    EXPECT_EQ(N::GetAction(HandleOf(*AddHuman(1, false, false, nullptr, false))), 0);
    EXPECT_EQ(warnings.Count(invalid), 2u);
}

TEST_F(StateNatives, InASectorIsTheSectorTheActorStandsInAndWithNoneABuilding)
{
    auto* building = AddSector(new KTSectorBuilding);
    auto* ground = AddSector(new KTSectorMotionArea);
    auto* light = AddSector(new KTLightZone);
    TestHuman* inside = AddHuman(1);
    inside->Where().sector = building;
    TestHuman* outside = AddHuman(1);
    outside->Where().sector = ground;
    const uint32_t in = HandleOf(*inside), out = HandleOf(*outside);
    const uint32_t buildingHandle = KTScriptHandle::Make(Kind::Building, 0);

    // Handle 0 asks whether the actor is in a building of whatever number, so the one on the
    // motion area gets false.
    EXPECT_TRUE(N::IsActorInSector(in, 0));
    EXPECT_FALSE(N::IsActorInSector(out, 0));
    EXPECT_TRUE(N::IsActorInSector(in, buildingHandle));
    EXPECT_FALSE(N::IsActorInSector(out, buildingHandle));
    outside->Where().sector = light;
    // The light zone was the third sector added, yet its handle has index 0: the index counts
    // within the kind, not over all sectors.
    EXPECT_TRUE(N::IsActorInSector(out, KTScriptHandle::Make(Kind::LightZone, 0)));
    outside->Where().sector = nullptr;
    EXPECT_FALSE(N::IsActorInSector(out, 0));
    // Quietly false for what it cannot tell.
    EXPECT_FALSE(N::IsActorInSector(0, 0));
    // The actor does stand in a building here, so false comes from the argument: a point is no
    // sector, and there is no building 5.
    EXPECT_FALSE(N::IsActorInSector(in, Point(1, 1)));
    EXPECT_FALSE(N::IsActorInSector(in, KTScriptHandle::Make(Kind::Building, 5)));
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(StateNatives, InvisibleIsAHumansFlagSetAndRead)
{
    TestHuman* human = AddHuman(1);
    const uint32_t h = HandleOf(*human);
    EXPECT_FALSE(N::IsInvisible(h));
    N::SetInvisible(h, true);
    EXPECT_EQ(human->invisible, 1);
    EXPECT_TRUE(N::IsInvisible(h));
    N::SetInvisible(h, false);
    EXPECT_FALSE(N::IsInvisible(h));
    EXPECT_TRUE(warnings.Texts().empty());

    auto* object = new KTElementObject();
    N::SetInvisible(Add(object), true);
    N::SetInvisible(0, true);
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to HollowMan-ize non-human in SetInvisible!"));
    EXPECT_TRUE(warnings.Saw("Script Error: Trying to HollowMan-ize inexisting actor in SetInvisible!"));
}

TEST_F(StateNatives, ElementsAreShownAndHiddenOneByOneByZoneAndAll)
{
    TestHuman* a = AddHuman(1);
    TestHuman* b = AddHuman(1);
    auto* object = new KTElementObject();
    Add(object, false);  // the world's list holds it, the registry does not
    KTSectorScript* zone = nullptr;
    const uint32_t z = Zone(zone);
    // Membership is this list of ids. The zone natives go by it, so b, which is not listed, stays
    // shown when the zone is hidden.
    zone->occupants.Append(a->Id());
    zone->occupants.Append(12345);  // an id of nothing is passed over

    N::HideActor(HandleOf(*b));
    EXPECT_FALSE(b->IsShown());
    N::ShowActor(HandleOf(*b));
    EXPECT_TRUE(b->IsShown());
    N::HideAllActorInZone(z);
    EXPECT_FALSE(a->IsShown());
    EXPECT_TRUE(b->IsShown());
    N::ShowAllActorInZone(z);
    EXPECT_TRUE(a->IsShown());
    EXPECT_TRUE(warnings.Texts().empty());

    // Goes through the world's own list, so the unregistered object is hidden as well, although
    // HideActor refuses its handle further down.
    N::ClearAllDisplayFlags();
    for (KTElement* e :
         {static_cast<KTElement*>(a), static_cast<KTElement*>(b), static_cast<KTElement*>(object)})
        EXPECT_FALSE(e->IsShown());
    // Also leaves everything shown, the state against which the refused hides below are checked.
    N::SetAllDisplayFlags();
    for (KTElement* e :
         {static_cast<KTElement*>(a), static_cast<KTElement*>(b), static_cast<KTElement*>(object)})
        EXPECT_TRUE(e->IsShown());

    // Refusals change nothing.
    N::HideActor(HandleOf(*object));
    N::HideActor(0);
    EXPECT_EQ(warnings.Count("OJE ! Script Error (HideActor) : Invalid actor."), 2u);
    N::ShowActor(0);
    EXPECT_TRUE(warnings.Saw("OJE ! Script Error (ShowActor) : Invalid actor."));
    // A point is a location but has no occupants, so it is refused with the same text as no
    // location at all.
    N::HideAllActorInZone(Point(3, 3));
    N::HideAllActorInZone(0);
    EXPECT_EQ(warnings.Count("OJE ! Script Error (HideAllActorInZone) : Invalid location."), 2u);
    N::ShowAllActorInZone(Point(3, 3));
    EXPECT_TRUE(warnings.Saw("OJE ! Script Error (ShowAllActorInZone) : Invalid location."));
    EXPECT_TRUE(object->IsShown());
    EXPECT_TRUE(a->IsShown());
}

TEST_F(StateNatives, MovingNudgesTheActorAThousandthInYAndItsDepthFollows)
{
    TestHuman* human = AddHuman(1);
    human->Where().SetMapPosition(KTMapPosition(200.0f, 300.0f, 1, nullptr));
    human->Where().Update();
    human->Sprite().depth = -5.0f;  // as a reference element left it
    const uint32_t h = HandleOf(*human);
    N::MoveActor(h, true);
    N::MoveActor(h, true);
    // Two steps of 0.001 from 300 give 300.002, and one step back gives 300.001. Adding such small
    // steps to a float rounds, hence the tolerant comparison for y, while the untouched x must
    // match exactly.
    EXPECT_FLOAT_EQ(human->Where().mapPosition.y, 300.002f);
    EXPECT_EQ(human->Where().mapPosition.x, 200.0f);
    EXPECT_EQ(human->Where().layer, 1);
    EXPECT_EQ(human->Where().placementFlags, KTPlacementValid::All);
    // The -5 set above is gone: a move takes the depth anew from the world position.
    EXPECT_EQ(human->Sprite().depth, human->Where().worldPosition.y);
    N::MoveActor(h, false);
    EXPECT_FLOAT_EQ(human->Where().mapPosition.y, 300.001f);
    EXPECT_TRUE(warnings.Texts().empty());

    N::MoveActor(0, true);
    N::MoveActor(HandleOf(*AddHuman(1, false, false, nullptr, false)), true);
    EXPECT_EQ(warnings.Count("Script Error (MoveActor) : Invalid actor."), 2u);
}

TEST_F(StateNatives, BeamMePutsTheFirstCharacterWithTheIdAtTheLocation)
{
    auto* ground = AddSector(new KTSectorMotionArea);
    auto* first = new KTElementActorPC();
    auto* second = new KTElementActorPC();
    auto* twin = new KTElementActorPC();
    for (KTElementActorPC* pc : {first, second, twin}) {
        Add(pc);
        // A known start at 10, 10 for all three, so that a character left alone can be told from
        // one that was moved.
        pc->Placement().SetMapPosition(KTMapPosition(10.0f, 10.0f, 0, nullptr));
        pc->Placement().Update();
    }
    first->beamMeId = 4;
    second->beamMeId = 7;
    twin->beamMeId = 7;
    const uint32_t target = Point(400.0f, 250.0f, 1);
    // The Point helper fills in x, y and layer but no sector, so it is set here for BeamMe to
    // carry over to the character.
    KTScript::Point(target)->sector = ground;

    N::BeamMe(7, target);
    EXPECT_EQ(second->Placement().mapPosition, QFGeoPoint2D(400.0f, 250.0f));
    EXPECT_EQ(second->Placement().layer, 1);
    EXPECT_EQ(second->Placement().sector, ground);
    EXPECT_EQ(second->Placement().placementFlags, KTPlacementValid::All);
    EXPECT_EQ(second->Sprite().depth, second->Placement().worldPosition.y);
    // The twin has id 7 too but was added later, so the search must have stopped at the character
    // before it.
    EXPECT_EQ(twin->Placement().mapPosition, QFGeoPoint2D(10.0f, 10.0f));
    EXPECT_EQ(first->Placement().mapPosition, QFGeoPoint2D(10.0f, 10.0f));

    // No character with the id, no location, or a zone: nothing, and not a word.
    KTSectorScript* zone = nullptr;
    N::BeamMe(5, target);
    // Id 4 does belong to a character, so this call and the next do nothing because of the
    // location, unlike the one with id 5.
    N::BeamMe(4, 0);
    N::BeamMe(4, Zone(zone));
    EXPECT_EQ(first->Placement().mapPosition, QFGeoPoint2D(10.0f, 10.0f));
    EXPECT_TRUE(warnings.Texts().empty());
}

}  // namespace
