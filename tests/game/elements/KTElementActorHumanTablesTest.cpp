// The human's command preparation as data: the requirement masks per code, the orders the
// stance and hands planners put before a command, and the animations that move, start and stop
// a movement by posture, stance, style and hands.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HumanCommandSetup.h"
#include "game/app/KTCodes.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorLink.h"
#include "game/sequences/KTSequenceElementMovement.h"

using namespace humantest;

namespace {

// What field 2 of the command names.
enum class Field2 { None, TheHeldObject, AnotherGun, AnotherStuff, AnotherGrenade, AnotherClub };

// The members a, b and c are the three masks GetCommandRequirements hands back, in that order. The
// planner tests further down pass masks of the same form to PlanCommandA and PlanCommandC.
struct MaskCase {
    int32_t code;
    Held held;
    Field2 field2;
    bool cornered;
    uint32_t a, b, c;
};

// Some codes have several rows because the hands or field 2 change the result. Code 49 asks 0x21
// when the gun it names is already held and only 1 when it names another; naming a club also
// lowers the second mask from 0x11 to 1. Code 46 drops from 0x5D to 1 with a knife in the hands.
// For code 27 the cornered area gives 0x237, which is the 0x233 of codes 25 and 26 plus bit 0x04.
const MaskCase kMaskCases[] = {
    {25, kNothing, Field2::None, false, 0x233, 0, 4},
    {26, kRevolver, Field2::None, false, 0x233, 0, 0},
    {27, kNothing, Field2::None, true, 0x237, 0, 0},
    {32, kNothing, Field2::None, false, 0x2D, 0x51, 0},
    {33, kRevolver, Field2::None, false, 0x2D, 0x51, 0},
    {43, kNothing, Field2::None, false, 0x141, 0x11, 0},
    {45, kBat, Field2::None, false, 0x141, 0x11, 0},
    {46, kNothing, Field2::None, false, 0x5D, 1, 0},
    {46, kRevolver, Field2::None, false, 0x5D, 1, 0},
    {46, kKnife, Field2::None, false, 1, 1, 0},
    {48, kDocument, Field2::None, false, 0x5D, 2, 0},
    {49, kRevolver, Field2::TheHeldObject, false, 0x21, 0x11, 0},
    {49, kNothing, Field2::AnotherGun, false, 1, 0x11, 0},
    {49, kNothing, Field2::AnotherClub, false, 1, 1, 0},
    {50, kBat, Field2::None, false, 0x21, 0x11, 0},
    {57, kNothing, Field2::None, false, 0x21, 0x11, 0},
    {77, kNothing, Field2::None, false, 0x21, 0x11, 0},
    {51, kRevolver, Field2::TheHeldObject, false, 0x51, 0x11, 0x10},
    {51, kNothing, Field2::AnotherStuff, false, 1, 0x11, 0x10},
    {51, kNothing, Field2::AnotherGrenade, false, 1, 0x11, 0x10},
    {51, kNothing, Field2::AnotherClub, false, 1, 1, 0x10},
    {52, kRevolver, Field2::None, false, 0x151, 0x11, 0},
    {53, kRevolver, Field2::None, false, 0x51, 0x11, 0},
    {54, kRevolver, Field2::None, false, 0x41, 0x11, 0},
    {56, kNothing, Field2::None, false, 0x41, 0x11, 0},
    {58, kNothing, Field2::None, false, 1, 0x11, 0},
    {72, kNothing, Field2::None, false, 1, 0x11, 0},
    {59, kBat, Field2::None, false, 0x81, 1, 0},
    {60, kRope, Field2::None, false, 0x101, 0x11, 0},
    {102, kNothing, Field2::None, false, 0x101, 0x11, 0},
    {61, kNothing, Field2::None, false, 0x101, 1, 0},
    {65, kNothing, Field2::None, false, 0x101, 1, 0},
    {63, kRevolver, Field2::None, false, 0, 0, 0},
    {69, kNothing, Field2::None, false, 0, 0, 0},
    {94, kNothing, Field2::None, false, 0, 0, 0},
    {66, kNothing, Field2::None, false, 1, 1, 0},
    {103, kNothing, Field2::None, false, 1, 1, 0},
    {67, kNothing, Field2::None, false, 1, 2, 0},
    {104, kNothing, Field2::None, false, 1, 8, 0},
    // The actor's rule: the turns.
    {39, kNothing, Field2::None, false, 0x21, 0x51, 0},
};

class KTElementActorHumanTablesTest : public HumanCommandTest {
protected:
    // Gives the id to put in field 2, or -1 when the command is to carry no such field. GiveHeld
    // must have run for the row first, since TheHeldObject reads the hands as they are. The other
    // cases add a new object to the world on each call, so its id is never the held one.
    int32_t Field2Object(CommandHuman& human, Field2 field)
    {
        switch (field) {
            case Field2::None:
                return -1;
            case Field2::TheHeldObject:
                return human.heldObjectId;
            case Field2::AnotherGun:
                return AddObject(kRifle).Id();
            case Field2::AnotherStuff:
                return AddObject(kDocument).Id();
            case Field2::AnotherGrenade:
                return AddObject(kGrenade).Id();
            case Field2::AnotherClub:
                return AddObject(kKnife).Id();
        }
        return -1;
    }
    // Both sectors belong to the fixture because SetSector is given their address and the human
    // may still refer to them after a row is done.
    KTSectorMotionArea cornered;
    KTSectorLift stairs;
};

TEST_F(KTElementActorHumanTablesTest, RequirementMasksByCode)
{
    CommandHuman& human = AddHuman();
    cornered.hasLooseCornerLines = 1;
    for (const MaskCase& row : kMaskCases) {
        // One human serves all rows, so the hands and the sector are set again each time, also
        // where the row wants nothing held and a plain area.
        GiveHeld(human, row.held);
        human.SetSector(row.cornered ? &cornered : level.Area());
        auto command = Command(human, row.code);
        if (const int32_t object = Field2Object(human, row.field2); object >= 0)
            command->AddField(KTCommandField::Object, object);
        // No row expects 99, so a mask that the method leaves unwritten fails its check instead of
        // passing as 0.
        uint32_t a = 99, b = 99, c = 99;
        human.GetCommandRequirements(*command, a, b, c);
        EXPECT_EQ(a, row.a) << "code " << row.code;
        EXPECT_EQ(b, row.b) << "code " << row.code;
        EXPECT_EQ(c, row.c) << "code " << row.code;
    }
}

// The areas on either side of a crossing.
enum class Side { Plain, Cornered, Building, MarkedBuilding, Stairs, SoldiersLift, PlayersLift };

// Sides a and b become the areas at the link's endA and endB. The member humanInB says which of
// them the human stands in, and so which one lies ahead of it.
struct CrossCase {
    const char* what;
    int32_t kind;  // -1: the command names no link
    Side a, b;
    bool humanInB;
    uint32_t maskA, maskB;
};

// The corner flag is looked at first, then the kind. For kind 1 with a building on side A, a mark
// on either side takes bit 0x40 out of the second mask, 0x51 becoming 0x11. For kinds 4 and 5 the
// area ahead decides: stairs give 0x2D and 0x51, the two restricted lifts 0 and 1, anything else 0
// and 0. Going from stairs to a plain area therefore asks nothing.
const CrossCase kCrossCases[] = {
    {"plain kinds walk", 0, Side::Plain, Side::Plain, false, 0x2D, 0x51},
    {"kind 2", 2, Side::Plain, Side::Plain, false, 0x2D, 0x51},
    {"kind 3", 3, Side::Plain, Side::Plain, true, 0x2D, 0x51},
    {"kind 7", 7, Side::Plain, Side::Plain, false, 0x2D, 0x51},
    {"kind 6 asks nothing", 6, Side::Plain, Side::Plain, false, 0, 0},
    {"kind 8 asks nothing", 8, Side::Plain, Side::Plain, false, 0, 0},
    {"kind 10 asks nothing", 10, Side::Plain, Side::Plain, false, 0, 0},
    // The corner flag of either area wins over every kind.
    {"corner on side A", 0, Side::Cornered, Side::Plain, false, 1, 1},
    {"corner on side B", 6, Side::Plain, Side::Cornered, false, 1, 1},
    {"corner over a lift door", 4, Side::Cornered, Side::Stairs, false, 1, 1},
    // Kind 1: the building's mark eases the second mask only when side A is the building.
    {"kind 1", 1, Side::Plain, Side::Plain, false, 0x2D, 0x51},
    {"kind 1, marked building on A", 1, Side::MarkedBuilding, Side::Plain, false, 0x2D, 0x11},
    {"kind 1, building on A marked on B", 1, Side::Building, Side::MarkedBuilding, false, 0x2D, 0x11},
    {"kind 1, unmarked building on A", 1, Side::Building, Side::Plain, false, 0x2D, 0x51},
    {"kind 1, marked building on B only", 1, Side::Plain, Side::MarkedBuilding, false, 0x2D, 0x51},
    // Lift doors look at the area the human is not in.
    {"kind 4 into stairs", 4, Side::Plain, Side::Stairs, false, 0x2D, 0x51},
    {"kind 5 into stairs from B", 5, Side::Stairs, Side::Plain, true, 0x2D, 0x51},
    {"kind 4 out of stairs", 4, Side::Stairs, Side::Plain, false, 0, 0},
    {"kind 4 into a soldiers' lift", 4, Side::Plain, Side::SoldiersLift, false, 0, 1},
    {"kind 5 into a players' lift", 5, Side::Plain, Side::PlayersLift, false, 0, 1},
    {"kind 4 into no lift", 4, Side::Plain, Side::Plain, false, 0, 0},
    {"kind 6 into stairs", 6, Side::Plain, Side::Stairs, false, 0, 0},
    {"no link", -1, Side::Plain, Side::Plain, false, 0, 0},
};

// The caller owns the sector and has to keep it alive as long as a link or a human points to it.
std::unique_ptr<KTSector> MakeSide(Side side)
{
    const auto lift = [](int32_t type) {
        auto sector = std::make_unique<KTSectorLift>();
        sector->liftType = type;
        return sector;
    };
    switch (side) {
        case Side::Plain:
            return std::make_unique<KTSectorMotionArea>();
        case Side::Cornered: {
            auto sector = std::make_unique<KTSectorMotionArea>();
            sector->hasLooseCornerLines = 1;
            return sector;
        }
        case Side::Building:
        case Side::MarkedBuilding: {
            auto sector = std::make_unique<KTSectorBuilding>();
            sector->notify = side == Side::MarkedBuilding;
            return sector;
        }
        case Side::Stairs:
            return lift(KTLiftType::Everybody);
        case Side::SoldiersLift:
            return lift(KTLiftType::PlayersAndSoldiers);
        case Side::PlayersLift:
            return lift(KTLiftType::PlayersOnly);
    }
    // Reached only for a value outside the enumeration, since each listed side returns from the
    // switch.
    return nullptr;
}

TEST_F(KTElementActorHumanTablesTest, CrossingMasksByLinkKindAndAreas)
{
    CommandHuman& human = AddHuman();
    for (const CrossCase& row : kCrossCases) {
        // Both areas are declared before the link, so they are destroyed after it; the link's ends
        // hold plain pointers to them.
        const std::unique_ptr<KTSector> a = MakeSide(row.a);
        const std::unique_ptr<KTSector> b = MakeSide(row.b);
        KTSectorLink link;
        link.endA = KTMapPosition(0.0f, 0.0f, 0, a.get());
        link.endB = KTMapPosition(40.0f, 0.0f, 0, b.get());
        link.linkKind = row.kind;
        // The side ahead is worked out by comparing the human's sector with the link's two ends,
        // so it has to be one of these very objects and not merely an equal one.
        human.SetSector(row.humanInB ? b.get() : a.get());
        auto command = Command(human, static_cast<int32_t>(ActorCommand::CrossLink));
        // In the last row the command keeps no link at all, and both masks must then be 0 instead
        // of the link being read.
        if (row.kind >= 0) command->link = &link;
        uint32_t maskA = 99, maskB = 99, maskC = 99;
        human.GetCommandRequirements(*command, maskA, maskB, maskC);
        EXPECT_EQ(maskA, row.maskA) << row.what;
        EXPECT_EQ(maskB, row.maskB) << row.what;
        EXPECT_EQ(maskC, 0u) << row.what;
    }
}

// An empty orders list means that the planner must add nothing. The sequence matters as well as
// the content, because the orders are carried out before the command in the order they are listed.
struct PlanCase {
    const char* what;
    int32_t stance;
    uint32_t posture;  // the command's
    Held held;
    uint32_t mask;
    std::vector<uint32_t> orders;
};

// Single bits can be read off by comparing rows. Idling is ended by order 2 under 0x21 but kept
// under 0x23, so bit 0x02 allows it; running is stopped by 22 under 0x21 but kept under 0x29, so
// bit 0x08 allows that. Mask 0x20 lacks bit 0x01 and stops nobody. Under 0x01 alone the document
// may not stay either, so the stop 18 is followed by 619. The same stop has another number for
// other hands: 18, 70 with a revolver, 304 with a bat.
const PlanCase kPlanCases[] = {
    // The doors' mask: a raised weapon is lowered, a gun and a "stuff" object stay, a club goes.
    {"door, raised revolver lowered", 4, 1, kRevolver, 0x141, {85}},
    {"door, raised rifle lowered", 4, 1, kRifle, 0x141, {265}},
    {"door, revolver kept", 0, 1, kRevolver, 0x141, {}},
    {"door, document kept", 0, 1, kDocument, 0x141, {}},
    {"door, bat put away", 0, 1, kBat, 0x141, {301}},
    {"door, knife put away", 0, 1, kKnife, 0x141, {321}},
    {"door, crouched knuckle put away", 0, 2, kKnuckle, 0x141, {600}},
    // Hands up: 431 first unless the mask keeps them up, whatever the first bit.
    {"hands up, mask 0", 6, 1, kNothing, 0, {431}},
    {"hands up, door", 6, 1, kNothing, 0x141, {431}},
    {"hands up, idle keeps them", 6, 1, kNothing, 0x233, {}},
    // Walking: the crouch keeps walking; a pick-up stops first, by posture and hands.
    {"walking, crouch", 2, 1, kNothing, 0x5D, {}},
    {"walking, pick up", 2, 1, kNothing, 0x21, {18}},
    {"walking, pick up with a revolver", 2, 1, kRevolver, 0x21, {70}},
    {"walking, pick up with a bat", 2, 1, kBat, 0x21, {304}},
    {"walking crouched, pick up", 2, 2, kNothing, 0x21, {9}},
    {"walking crouched, shotgun", 2, 2, kShotgun, 0x21, {121}},
    {"walking crouched, knife", 2, 2, kKnife, 0x21, {600}},
    {"walking with a body", 2, 13, kNothing, 0x21, {397}},
    {"walking, no requirement", 2, 1, kNothing, 0x20, {}},
    {"running, pick up", 3, 1, kNothing, 0x21, {22}},
    {"running with a knife", 3, 1, kKnife, 0x21, {329}},
    {"running, kept", 3, 1, kNothing, 0x29, {}},
    {"idling", 1, 1, kNothing, 0x21, {2}},
    {"idling kept", 1, 1, kNothing, 0x23, {}},
    {"stance 7", 7, 1, kNothing, 1, {457}},
    {"stance 7 without requirements", 7, 1, kNothing, 0, {}},
    // Stop, then put away: both go in.
    {"walking with a document, pick up", 2, 1, kDocument, 0x1, {18, 619}},
};

TEST_F(KTElementActorHumanTablesTest, StanceAndHandsPlannerOrders)
{
    CommandHuman& human = AddHuman();
    for (const PlanCase& row : kPlanCases) {
        GiveHeld(human, row.held);
        human.stance = row.stance;
        // Posture and stance are given to the command too, because the planner works from the
        // state expected at its start. The mask comes from the row and not from the requirements
        // of code 57.
        auto command = Command(human, 57, row.posture, row.stance);
        EXPECT_TRUE(human.PlanCommandA(row.mask, *command)) << row.what;
        EXPECT_EQ(Orders(*command), Planned(row.orders)) << row.what;
        // Every transition leaves the command's stance normal.
        if (!row.orders.empty() && row.stance != 0) {
            // The planner writes the stance that its orders lead to back into the command, so that
            // the next planning step starts from there. Rows that begin in stance 0 would prove
            // nothing here and are left out.
            EXPECT_EQ(command->stanceAtReception, 0) << row.what;
        }
    }
}

TEST_F(KTElementActorHumanTablesTest, HandsPlannerRaisesAGunOrTakesTheObject)
{
    CommandHuman& human = AddHuman();
    GiveHeld(human, kMachineGun);
    auto raise = Command(human, 53);
    EXPECT_TRUE(human.PlanCommandC(0x08, *raise));
    EXPECT_EQ(Orders(*raise), std::vector<uint32_t>{204});
    // The raise is recorded as the command's new stance, just as the lowering orders record the
    // normal one.
    EXPECT_EQ(raise->stanceAtReception, KTStance::WeaponRaised);
    // Field 2 not in the hands is taken; already held, nothing.
    auto take = Command(human, 51);
    // The new object is in the world but not in the hands, so bit 0x10 has to add an order that
    // takes it.
    take->AddField(KTCommandField::Object, AddObject(kDocument).Id());
    EXPECT_TRUE(human.PlanCommandC(0x10, *take));
    EXPECT_EQ(Orders(*take), std::vector<uint32_t>{618});
    auto kept = Command(human, 51);
    // Reads the id of whatever is in the hands at this moment, so field 2 and the hands agree and
    // no order is needed.
    kept->AddField(KTCommandField::Object, human.heldObjectId);
    EXPECT_TRUE(human.PlanCommandC(0x10, *kept));
    EXPECT_TRUE(Orders(*kept).empty());
    // Without a gun, bit 0x08 is the actor's: its raise, the stance 4.
    GiveHeld(human, kNothing);
    auto plain = Command(human, 53);
    EXPECT_TRUE(human.PlanCommandC(0x08, *plain));
    EXPECT_EQ(plain->stanceAtReception, KTStance::WeaponRaised);
}

namespace Flag {
// Run and Walk choose the pace, Crouch and Stand the posture; a row may combine one of each.
constexpr uint32_t Run = KTSequenceElementMovement::RunFlag;
constexpr uint32_t Walk = KTSequenceElementMovement::WalkFlag;
constexpr uint32_t Crouch = KTSequenceElementMovement::CrouchFlag;
constexpr uint32_t Stand = KTSequenceElementMovement::UprightFlag;
}  // namespace Flag

// The posture and stance are those the command expects at its start, and the flags are what the
// movement asks for. The start animation leads from the first to the second.
struct AnimationCase {
    const char* what;
    uint32_t posture;
    int32_t stance;
    uint32_t flags;
    Held held;
    bool stairs;
    int32_t loop, start, stop;  // SelectAnimationA, B, C
};

// Stairs change only the loop: with a knife it goes from 325 to 326, while the start stays 323.
// The start depends on the stance left behind: a run begins with 21 from stance 0, with 24 from
// stance 2, and a walk out of a run with 25. The stop of an unarmed upright human follows the
// flags: 600 without a posture flag, 9 with Crouch, 18 with Stand and 22 with Stand and Run. A
// crouched human asked only to run gets the run loop 23 but keeps the crouched start 8.
const AnimationCase kAnimationCases[] = {
    {"walk", 1, 0, 0, kNothing, false, 19, 17, 600},
    {"walk on stairs", 1, 0, 0, kNothing, true, 20, 17, 600},
    {"walk flag on stairs", 1, 0, Flag::Walk, kNothing, true, 20, 17, 600},
    {"run", 1, 0, Flag::Run, kNothing, false, 23, 21, 600},
    {"running stance", 1, 3, 0, kNothing, false, 23, 600, 600},
    {"running stance, walk flag", 1, 3, Flag::Walk, kNothing, false, 19, 25, 600},
    {"walking stance, run", 1, 2, Flag::Run, kNothing, false, 23, 24, 600},
    {"walking stance, crouch", 1, 2, Flag::Crouch, kNothing, false, 12, 14, 9},
    {"running stance, crouch", 1, 3, Flag::Crouch, kNothing, false, 12, 16, 9},
    {"upright run", 1, 0, Flag::Stand | Flag::Run, kNothing, false, 23, 21, 22},
    {"upright walk", 1, 0, Flag::Stand | Flag::Walk, kNothing, false, 19, 17, 18},
    {"hands up walks", 1, 6, 0, kNothing, false, 19, 17, 600},
    {"crouched", 2, 0, 0, kNothing, false, 12, 8, 600},
    {"crouched, stand", 2, 0, Flag::Stand, kNothing, false, 19, 10, 18},
    {"crouched, stand and run", 2, 0, Flag::Stand | Flag::Run, kNothing, false, 23, 11, 22},
    {"crouched walking, stand", 2, 2, Flag::Stand, kNothing, false, 19, 13, 18},
    {"crouched, run", 2, 0, Flag::Run, kNothing, false, 23, 8, 600},
    {"carrying a body", 13, 0, 0, kNothing, false, 398, 396, 397},
    {"a document is no weapon", 1, 0, 0, kDocument, false, 19, 17, 600},
    {"crouched with a knife", 2, 0, 0, kKnife, false, 12, 600, 600},
    {"crouch flag with a knife", 1, 0, Flag::Crouch, kKnife, false, 12, 323, 600},
    {"knife walk", 1, 0, 0, kKnife, false, 325, 323, 600},
    {"knife on stairs", 1, 0, 0, kKnife, true, 326, 323, 600},
    {"knuckle run", 1, 0, Flag::Run | Flag::Stand, kKnuckle, false, 350, 348, 349},
    {"bat walk, upright", 1, 0, Flag::Stand, kBat, false, 305, 303, 304},
    {"blackjack as the bat", 1, 0, Flag::Stand, kBlackjack, false, 305, 303, 304},
    {"revolver walk", 1, 0, 0, kRevolver, false, 71, 69, 61},
    {"shotgun on stairs", 1, 0, 0, kShotgun, true, 132, 129, 121},
    {"machinegun run", 1, 0, Flag::Run, kMachineGun, false, 195, 193, 181},
    {"rifle crouch flag", 1, 0, Flag::Crouch, kRifle, false, 244, 249, 241},
    {"rifle walking stance, crouch", 1, 2, Flag::Crouch, kRifle, false, 244, 246, 241},
    {"revolver running stance, walk", 1, 3, Flag::Walk, kRevolver, false, 71, 77, 61},
    {"crouched revolver", 2, 0, 0, kRevolver, false, 64, 60, 61},
    {"crouched revolver, stand", 2, 0, Flag::Stand, kRevolver, false, 71, 62, 70},
    {"crouched revolver, stand and run", 2, 0, Flag::Stand | Flag::Run, kRevolver, false, 75, 63, 74},
    {"crouched walking shotgun, stand", 2, 2, Flag::Stand, kShotgun, false, 131, 125, 130},
};

TEST_F(KTElementActorHumanTablesTest, MovementAnimationsByPostureStanceStyleAndHands)
{
    CommandHuman& human = AddHuman();
    stairs.liftType = KTLiftType::Everybody;
    for (const AnimationCase& row : kAnimationCases) {
        GiveHeld(human, row.held);
        human.SetSector(row.stairs ? &stairs : level.Area());
        // The human gets the same posture as the command, so the two cannot disagree about where
        // the movement starts.
        human.SetPosture(static_cast<uint16_t>(row.posture));
        KTSequenceElementMovement command(1, 32, human.Id(), row.flags, 1.0f);
        command.postureAtReception = row.posture;
        command.stanceAtReception = row.stance;
        EXPECT_EQ(human.SelectAnimationA(command), row.loop) << row.what;
        // SelectAnimationA stores its choice in the command as well as returning it. The stored
        // value is what it falls back on when a later call finds no rule.
        EXPECT_EQ(command.motion, row.loop) << row.what;
        EXPECT_EQ(human.SelectAnimationB(command), row.start) << row.what;
        EXPECT_EQ(human.SelectAnimationC(command), row.stop) << row.what;
    }
}

// With a melee weapon a crouched human needs the stand flag to rise; once it has it, the crouch
// flag decides as it does for one standing.
TEST_F(KTElementActorHumanTablesTest, AMeleeWalkTakesTheCrouchFlagInBothPostures)
{
    struct Row {
        uint32_t flags;
        int32_t standing, crouched;  // SelectAnimationA in postures 1 and 2
    };
    // With the knife, 325 is the upright walk and 12 the crouched one. From posture 2 no flag
    // gives 12 and Stand alone gives 325; with Stand and Crouch together the human may rise, but
    // Crouch then picks 12 again. From posture 1 the Stand flag makes no difference.
    const Row rows[] = {
        {0, 325, 12},
        {Flag::Crouch, 12, 12},
        {Flag::Stand, 325, 325},
        {Flag::Crouch | Flag::Stand, 12, 12},
    };
    CommandHuman& human = AddHuman();
    GiveHeld(human, kKnife);
    for (const Row& row : rows) {
        for (const uint32_t posture : {1u, 2u}) {
            human.SetPosture(static_cast<uint16_t>(posture));
            KTSequenceElementMovement command(1, 32, human.Id(), row.flags, 1.0f);
            command.postureAtReception = posture;
            EXPECT_EQ(human.SelectAnimationA(command), posture == 1 ? row.standing : row.crouched)
                << "flags " << row.flags << ", posture " << posture;
        }
    }
}

TEST_F(KTElementActorHumanTablesTest, TheLoopKeepsItsChoiceWhereNoRuleApplies)
{
    CommandHuman& human = AddHuman();
    KTSequenceElementMovement command(1, 32, human.Id(), 0, 1.0f);
    command.postureAtReception = 1;
    // This first call stores 19 in the command. The checks below need the same command object,
    // since a new one would have no earlier choice to keep.
    EXPECT_EQ(human.SelectAnimationA(command), 19);
    // A stance the loop has no rule for keeps the walk chosen before.
    command.stanceAtReception = 4;
    EXPECT_EQ(human.SelectAnimationA(command), 19);
    command.postureAtReception = 2;
    command.stanceAtReception = 3;
    // Posture 2 in the running stance has no rule either, so the upright walk 19 stays although
    // the command now says crouched; a crouched human in stance 0 would get 12.
    EXPECT_EQ(human.SelectAnimationA(command), 19);
}

TEST_F(KTElementActorHumanTablesTest, ARunningMovementStartsFromTheCurrentPostureOnceItsPreparationIsOver)
{
    CommandHuman& human = AddHuman();
    KTSequenceElementMovement command(1, 32, human.Id(), 0, 1.0f);
    command.postureAtReception = 2;
    command.stanceAtReception = 0;
    EXPECT_EQ(human.SelectAnimationB(command), 8);
    command.state = KTCommandState::Running;
    command.plannedOrderCount = 1;
    // One planned order is still open, so the human has not yet reached the state it was prepared
    // for and the command's posture 2 still counts: the crouched start 8.
    EXPECT_EQ(human.SelectAnimationB(command), 8);
    command.plannedOrderCount = 0;
    // With no order left, the human's own posture is read. It was never changed and is upright, so
    // the start is 17 although the command still says posture 2.
    EXPECT_EQ(human.SelectAnimationB(command), 17);
}

}  // namespace
