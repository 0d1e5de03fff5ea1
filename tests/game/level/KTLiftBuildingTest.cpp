// Lifts and buildings: who may use a lift and when, tenants shown and hidden, and the building
// part's requested door.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "ActorTestSetup.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelCounters.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorLift.h"

using leveltest::ActorWorld;
using leveltest::kCivilian;
using leveltest::kPlayer;
using leveltest::kSoldier;
using leveltest::StandInActor;

namespace {

TEST(Lift, WhoMayEnterByType)
{
    KTLevelCounters::ResetForMission();
    StandInActor pc(1, kPlayer), civilian(2, kCivilian), soldier(3, kSoldier);
    struct Case {
        int32_t type;
        bool pc, civilian, soldier;
    } cases[] = {
        {1, true, true, true}, {2, true, false, true}, {3, true, false, false}, {7, true, true, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        KTSectorLift lift;
        lift.liftType = c.type;
        EXPECT_EQ(lift.CanEnter(&pc, 0, 0), c.pc);
        EXPECT_EQ(lift.CanEnter(&civilian, 0, 0), c.civilian);
        EXPECT_EQ(lift.CanEnter(&soldier, 0, 0), c.soldier);
    }
}

TEST(Lift, WaitingTimerAndCountingOut)
{
    KTLevelCounters::ResetForMission();
    KTSectorLift lift;
    lift.liftType = KTLiftType::PlayersOnly;
    KTDoor typeFour, plain;
    typeFour.type = KTDoorType::Lift;
    StandInActor pc(1, kPlayer);
    // A running timer refuses once per call until it reaches 0.
    lift.waitingTimer = 2;
    EXPECT_FALSE(lift.CanProceed(&pc, &plain));
    EXPECT_FALSE(lift.CanProceed(&pc, &plain));
    EXPECT_TRUE(lift.CanProceed(&pc, &plain));
    // Occupied: only the flag of the other kind of door lets the actor on.
    lift.occupantCount = 1;
    lift.otherDoorFlag = 1;
    EXPECT_TRUE(lift.CanProceed(&pc, &typeFour));
    EXPECT_FALSE(lift.CanProceed(&pc, &plain));
    // Counting out through a door empties the lift and clears its flags.
    lift.pcCount = 0;
    lift.waitingTimer = 5;
    lift.OnEnter(&pc, &plain);
    EXPECT_EQ(lift.occupantCount, 0);
    EXPECT_EQ(lift.pcCount, 0);
    EXPECT_EQ(lift.waitingTimer, 0);
    EXPECT_EQ(lift.otherDoorFlag, 0);
}

struct BuildingSetup : testing::Test {
    BuildingSetup()
    {
        KTLevelCounters::ResetForMission();
        grid.SetSize(4, 4);
        grid.SetFloorCount(2);
        door.endA = KTMapPosition(40, 50, 1, &building);
        building.AddLink(&door, false);
        for (StandInActor* a : {&pc, &pc2, &soldier, &civilian, &body}) world.Add(*a);
    }
    KTFastFindGrid grid;
    ActorWorld world;
    KTSectorBuilding building;
    KTDoor door;
    StandInActor pc{1, kPlayer}, pc2{2, kPlayer}, soldier{3, kSoldier}, civilian{4, kCivilian},
        body{5, kSoldier};
};

TEST_F(BuildingSetup, TenantsAreShownWhileAPlayerIsInside)
{
    building.AddTenant(&soldier);
    building.AddTenant(&body);
    EXPECT_EQ(soldier.floor, 1);
    EXPECT_EQ(soldier.sector, &building);
    EXPECT_EQ(soldier.position.x, 40.0f);
    EXPECT_FALSE(soldier.shown);
    body.dead = true;
    // A player comes in carrying the civilian: both hidden, the body nobody carries shown.
    pc.carrying = &civilian;
    building.OnEnter(&pc, &door);
    EXPECT_FALSE(pc.shown);
    EXPECT_FALSE(civilian.shown);
    EXPECT_TRUE(body.shown);
    EXPECT_FALSE(soldier.shown);
    EXPECT_EQ(building.tenants.Count(), 4u);
    // The last player leaves with what it carries: the rest is hidden again.
    building.OnLeave(&pc, &door);
    EXPECT_TRUE(pc.shown);
    EXPECT_TRUE(civilian.shown);
    EXPECT_FALSE(body.shown);
    EXPECT_EQ(building.tenants.Count(), 2u);

    int32_t count = -1;
    EXPECT_EQ(building.CountLivingNPCs(count), 0);
    EXPECT_EQ(count, 1);
    EXPECT_TRUE(building.CanEnter(&pc, 0, 0));
}

TEST_F(BuildingSetup, BuildingPartPassesOneRequestedDoorAtATime)
{
    KTSectorBuildingPart part;
    KTDoor other;
    part.RequestDoor(&door);
    // During the 30 ticks after a request nothing passes, then only the requested door.
    for (int tick = 0; tick < KTSectorBuildingPart::SwitchTicks; ++tick) {
        EXPECT_FALSE(part.CanProceed(&pc, &door));
        part.Tick();
    }
    EXPECT_TRUE(part.CanProceed(&pc, &door));
    EXPECT_FALSE(part.CanProceed(&pc, &other));
    // With tenants inside a request is ignored.
    part.OnEnter(&pc, &door);
    part.RequestDoor(&other);
    EXPECT_EQ(part.requestedDoor, &door);
    // Leaving alone sets the door used; leaving with a carried element ends at none.
    part.OnLeave(&pc, &other);
    EXPECT_EQ(part.requestedDoor, &other);
    pc.carrying = &civilian;
    part.OnEnter(&pc, &door);
    part.OnLeave(&pc, &door);
    EXPECT_EQ(part.requestedDoor, nullptr);
    EXPECT_TRUE(part.IsBuildingPart());
    EXPECT_EQ(part.kind, 0x22003u);
}

TEST_F(BuildingSetup, SavedStateOfABuildingPart)
{
    KTSectorBuildingPart part, readBack;
    grid.Gates().Add(new KTDoor);
    grid.Gates().Add(new KTDoor);
    part.AddTenant(&pc);
    part.tenants.Add(42);  // no element has it
    part.AddTenant(&soldier);
    part.capacity = 3;
    part.requestedDoor = grid.Gates().At(1);
    part.switchTimer = 12;
    testsupport::ScratchDir dir;
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir / "part.sav", QFFile::ModeWrite), 0);
        EXPECT_TRUE(part.Serialize(out));
    }
    readBack.tenants.Add(99);
    readBack.capacity = 3;
    QFFile in;
    ASSERT_EQ(in.Open(dir / "part.sav", QFFile::ModeRead), 0);
    testsupport::CollectWarnings warnings;
    EXPECT_TRUE(readBack.Serialize(in));
    // The unknown tenant is reported and takes no place.
    EXPECT_EQ(warnings.Count("saved tenant 42 is no element of the mission"), 1u);
    EXPECT_EQ(readBack.tenants.Count(), 2u);
    EXPECT_EQ(readBack.tenants.At(1), soldier.id);
    EXPECT_TRUE(readBack.CanEnter(&civilian, 0, 0));
    EXPECT_EQ(readBack.requestedDoor, grid.Gates().At(1));
    EXPECT_EQ(readBack.switchTimer, 12);
}

// Records the element commands the bus delivers.
struct BusRecorder : KTMessageListener {
    std::vector<std::pair<ElementCommand, KTElement*>> seen;
    BusRecorder() { KTMessenger::GetInstance()->AddListener(this); }
    ~BusRecorder() override { KTMessenger::DeleteInstance(); }
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* data = dynamic_cast<KTMessageData*>(&message)) seen.emplace_back(data->code, data->element);
        return true;
    }
};

// Stands for the world elements the actors are; only compared, never used.
KTElement* ElementOf(StandInActor& actor) { return reinterpret_cast<KTElement*>(&actor); }

TEST_F(BuildingSetup, NotifyingBuildingAnnouncesPlayersComingAndGoing)
{
    for (StandInActor* a : {&pc, &pc2, &soldier, &civilian}) a->element = ElementOf(*a);
    BusRecorder bus;
    using Seen = std::vector<std::pair<ElementCommand, KTElement*>>;

    // Without the notify flag, or while the building is inactive, nothing is sent.
    building.OnEnter(&pc, &door);
    building.OnLeave(&pc, &door);
    building.notify = 1;
    building.active = 0;
    building.OnEnter(&pc, &door);
    building.OnLeave(&pc, &door);
    EXPECT_TRUE(bus.seen.empty());

    // Active and notifying: only players are announced, also when another player stays inside,
    // and a player carrying someone is announced once.
    building.active = 1;
    building.OnEnter(&soldier, &door);
    pc.carrying = &civilian;
    building.OnEnter(&pc, &door);
    building.OnEnter(&pc2, &door);
    building.OnLeave(&pc, &door);
    building.OnLeave(&soldier, &door);
    building.OnLeave(&pc2, &door);
    const Seen expected = {{ElementCommand::FlagPortrait, ElementOf(pc)},
                           {ElementCommand::FlagPortrait, ElementOf(pc2)},
                           {ElementCommand::UnflagPortrait, ElementOf(pc)},
                           {ElementCommand::UnflagPortrait, ElementOf(pc2)}};
    EXPECT_EQ(bus.seen, expected);

    // A player that is no world element names nobody: it is not announced.
    bus.seen.clear();
    pc.carrying = nullptr;
    pc.element = nullptr;
    building.OnEnter(&pc, &door);
    building.OnLeave(&pc, &door);
    EXPECT_TRUE(bus.seen.empty());
}

}  // namespace
