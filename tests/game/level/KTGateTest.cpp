// Gates and doors: who may pass a door, the connections between gates, the strap points and a
// door's saved state.
#include <gtest/gtest.h>

#include "ActorTestSetup.h"
#include "game/data/KTObjectProfile.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorMotionArea.h"

using leveltest::kCivilian;
using leveltest::kPlayer;
using leveltest::kSoldier;
using leveltest::StandInActor;

namespace {

// Picks the sectors at both ends of the door, despite the name. LooseCorners keeps the plain area
// at end A and puts the area with loose corner lines at end B.
enum class EndA { Plain, PlayersLift, LooseCorners };

// One row of the matrix. Side 0 means passing from end A to end B and side 1 the way back; actor
// is the kind of element that wants to pass.
struct PassCase {
    const char* what;
    int32_t type;
    uint8_t restricted;
    int32_t restrictions;
    EndA endA;
    uint32_t actor;
    uint8_t side;
    uint8_t allowReinforcement;
    bool expected;
};

// Every rule of a door's CanPass, the lock aside.
const PassCase kPassCases[] = {
    {"type 0, anybody", 0, 1, 0, EndA::Plain, kPlayer, 0, 0, true},
    {"players refused", 0, 1, KTDoorRefuse::PlayerCharacters, EndA::Plain, kPlayer, 0, 0, false},
    {"players refused, civilian passes", 0, 1, KTDoorRefuse::PlayerCharacters, EndA::Plain, kCivilian, 0, 0,
     true},
    {"civilians refused", 0, 1, KTDoorRefuse::Civilians, EndA::Plain, kCivilian, 0, 0, false},
    {"civilians refused, soldier passes", 0, 1, KTDoorRefuse::Civilians, EndA::Plain, kSoldier, 0, 0, true},
    {"soldiers refused", 0, 1, KTDoorRefuse::Soldiers, EndA::Plain, kSoldier, 1, 0, false},
    {"not restricted: bits ignored", 0, 0, 7, EndA::Plain, kPlayer, 0, 0, true},
    {"type 0, loose corners refuse civilians", 0, 1, 0, EndA::LooseCorners, kCivilian, 0, 0, false},
    {"type 0, loose corners let soldiers by", 0, 1, 0, EndA::LooseCorners, kSoldier, 0, 0, true},
    {"type 3 as type 0", 3, 1, 0, EndA::LooseCorners, kCivilian, 1, 0, false},
    {"type 7 as type 0", 7, 1, 0, EndA::LooseCorners, kCivilian, 0, 0, false},
    {"not restricted: no type check", 7, 0, 0, EndA::LooseCorners, kCivilian, 0, 0, true},
    {"type 1, NPC from B to A needs end A", 1, 1, 0, EndA::PlayersLift, kSoldier, 1, 0, false},
    {"type 1, NPC from A to B", 1, 1, 0, EndA::PlayersLift, kSoldier, 0, 0, true},
    {"type 1, player from B to A", 1, 1, 0, EndA::PlayersLift, kPlayer, 1, 0, true},
    {"type 2 as type 1", 2, 1, 0, EndA::PlayersLift, kCivilian, 1, 0, false},
    {"type 4, end A must admit", 4, 1, 0, EndA::PlayersLift, kSoldier, 0, 0, false},
    {"type 4, player admitted", 4, 1, 0, EndA::PlayersLift, kPlayer, 1, 0, true},
    {"type 5 as type 4", 5, 1, 0, EndA::PlayersLift, kCivilian, 0, 0, false},
    {"type 6 as type 4", 6, 1, 0, EndA::PlayersLift, kSoldier, 1, 0, false},
    {"type 8 as type 4", 8, 1, 0, EndA::PlayersLift, kSoldier, 0, 0, false},
    {"type 9, plain area admits", 9, 1, 0, EndA::Plain, kCivilian, 0, 0, true},
    {"type 4, plain area and loose corners", 4, 1, 0, EndA::LooseCorners, kCivilian, 0, 0, true},
    {"type 10 without reinforcement", 10, 0, 0, EndA::Plain, kPlayer, 0, 0, false},
    {"type 10 with reinforcement", 10, 1, 0, EndA::Plain, kSoldier, 0, 1, true},
    {"type 10 as type 0", 10, 1, 0, EndA::LooseCorners, kCivilian, 0, 1, false},
};

TEST(Door, CanPassMatrix)
{
    KTLevelCounters::ResetForMission();
    // These sectors are shared by every row and are not changed inside the loop, so rows cannot
    // influence one another.
    KTSectorMotionArea plain, loose, farSide;
    loose.hasLooseCornerLines = 1;
    KTSectorLift lift;
    // Makes the lift the one sector here that turns away soldiers and civilians, which is what the
    // rows of types 1, 2, 4, 5, 6 and 8 with PlayersLift depend on.
    lift.liftType = KTLiftType::PlayersOnly;
    for (const PassCase& c : kPassCases) {
        SCOPED_TRACE(c.what);
        // A new door for each row, so no type, restriction or end carries over from the row
        // before.
        KTDoor door;
        door.type = static_cast<KTDoorType>(c.type);
        door.restricted = c.restricted;
        door.restrictions = c.restrictions;
        // The casts give the branches of the conditional one common type, as motion areas and
        // lifts are different classes.
        KTSector* a = c.endA == EndA::Plain         ? static_cast<KTSector*>(&plain)
                      : c.endA == EndA::PlayersLift ? static_cast<KTSector*>(&lift)
                                                    : static_cast<KTSector*>(&plain);
        door.endA = KTMapPosition(0, 0, 0, a);
        door.endB = KTMapPosition(10, 0, 0, c.endA == EndA::LooseCorners ? &loose : &farSide);
        StandInActor actor(1, c.actor);
        // For example, a soldier at a type 1 door with side 1 arrives in the lift at end A and is
        // refused, while with side 0 he arrives in farSide and passes. At a type 4 door end A must
        // admit him whichever way he goes, so side 0 is refused too.
        EXPECT_EQ(door.CanPass(c.side, &actor, c.allowReinforcement), c.expected);
    }
}

TEST(Door, LockAndKey)
{
    KTObjectProfile key, other;
    KTDoor door;
    // The third actor is of kind 2, neither player, civilian nor soldier. It is given the right
    // key below, so its refusal can only come from its kind.
    StandInActor holder(1, kPlayer), soldier(2, kSoldier), mobile(3, 2);
    holder.held = &key;
    soldier.held = &other;
    mobile.held = &key;
    door.locked = 1;
    EXPECT_FALSE(door.CanPass(0, &holder, 0));  // locked without a key: nobody
    door.key = &key;
    EXPECT_TRUE(door.CanPass(0, &holder, 0));
    // Holding some object is not enough: this soldier carries a different profile from the door's
    // key.
    EXPECT_FALSE(door.CanPass(0, &soldier, 0));
    EXPECT_FALSE(door.CanPass(0, &mobile, 0));  // only humans use keys
    // The lock holds whether or not the door is restricted; the restrictions come first.
    door.restricted = 0;
    EXPECT_FALSE(door.CanPass(0, &soldier, 0));
    door.restricted = 1;
    door.restrictions = KTDoorRefuse::PlayerCharacters;
    // The holder still has the right key and passed with it above, so this refusal comes from the
    // restriction alone. A key does not override it.
    EXPECT_FALSE(door.CanPass(0, &holder, 0));
}

TEST(Gate, ConnectionsStrapPointsAndSavedState)
{
    KTLevelCounters::ResetForMission();
    KTSectorMotionArea s1, s2, s3;
    KTDoor g1, g2, g3;
    // Gates g1 and g2 join the same two sectors with their ends reversed, so end A of each shares
    // a sector with end B of the other. Both ends of g3 lie in s3, which neither of them touches.
    g1.endA = KTMapPosition(0, 0, 0, &s1);
    g1.endB = KTMapPosition(30, 40, 0, &s2);
    g2.endA = KTMapPosition(0, 10, 0, &s2);
    g2.endB = KTMapPosition(3, 4, 0, &s1);
    g3.endA = KTMapPosition(0, 0, 0, &s3);
    g3.endB = KTMapPosition(0, 0, 0, &s3);
    QFVector<KTGateConnection*> owned;
    // Both ends shared, one connection per shared sector; none shared, none.
    g1.LinkGates(g2, owned);
    g1.LinkGates(g3, owned);
    ASSERT_EQ(owned.Count(), 2u);
    EXPECT_EQ(owned.At(0)->sector, &s1);  // g1.A with g2.B
    // The gate passed as argument becomes first, and the one LinkGates was called on becomes
    // second.
    EXPECT_EQ(owned.At(0)->first, &g2);
    EXPECT_EQ(owned.At(0)->second, &g1);
    // The cost is the distance between the two ends in the shared sector: from (0, 0) to (3, 4) is
    // 5.
    EXPECT_EQ(owned.At(0)->cost, 5.0f);
    EXPECT_EQ(owned.At(1)->sector, &s2);  // g1.B with g2.A
    EXPECT_EQ(g1.connectionsA.Count(), 1u);
    EXPECT_EQ(g1.connectionsB.Count(), 1u);
    // One connection object is listed by both gates, each under the end that touches the shared
    // sector. For s2 that is end A of g2 and end B of g1.
    EXPECT_EQ(g2.connectionsA.At(0), owned.At(1));
    EXPECT_EQ(g2.connectionsB.At(0), owned.At(0));
    // The gates list the same pointers that owned holds, so each connection is deleted just once,
    // through owned.
    for (KTGateConnection* c : {owned.At(0), owned.At(1)}) delete c;

    // Exactly 20 units from a strap point counts, in the same sector only.
    EXPECT_TRUE(g1.IsAtStrapPoint(KTMapPosition(12, 16, 0, &s1)));
    // From end A at (0, 0), the point (12, 16) is exactly 20 away and still counts, while (12.01,
    // 16) is about 20.006 away and does not.
    EXPECT_FALSE(g1.IsAtStrapPoint(KTMapPosition(12.01f, 16, 0, &s1)));
    // Distance 0 from end A, yet refused because the position is in another sector.
    EXPECT_FALSE(g1.IsAtStrapPoint(KTMapPosition(0, 0, 0, &s3)));
    EXPECT_TRUE(g1.IsAtStrapPoint(KTMapPosition(30, 40, 0, &s2)));

    // The door's restrictions and lock go through the archive; the other set only swaps.
    testsupport::ScratchDir dir;
    g1.restrictions = KTDoorRefuse::Civilians;
    g1.otherRestrictions = KTDoorRefuse::Soldiers;
    g1.locked = 1;
    // Run between writing and reading, this changes everything that was saved. The values checked
    // after loading can then only have come from the file and not have been left over in g1.
    auto swapAndUnlock = [&] {
        g1.SwapSides();
        EXPECT_EQ(g1.restrictions, KTDoorRefuse::Soldiers);
        EXPECT_EQ(g1.otherRestrictions, KTDoorRefuse::Civilians);
        g1.locked = 0;
    };
    EXPECT_TRUE(testsupport::RoundTrip(
        dir / "door.sav", [&](QFFile& out) { return g1.Serialize(out); },
        [&](QFFile& in) {
            swapAndUnlock();
            return g1.Serialize(in);
        }));
    // Just before the load this field held Soldiers and the lock was open, so both were restored
    // from what was written.
    EXPECT_EQ(g1.restrictions, KTDoorRefuse::Civilians);
    EXPECT_EQ(g1.locked, 1);
}

}  // namespace
