// The link search over the gates: the demo level's routes, the parent cap, routes to a door,
// reinforcement doors and refusals.
#include <gtest/gtest.h>

#include "ActorTestSetup.h"
#include "ProtoLevelTestSetup.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLinkSearch.h"
#include "game/level/KTSectorMotionArea.h"
#include "tools/GateGraphBuilder.h"

using leveltest::LoadedLevel;
using leveltest::StandInActor;

namespace {

std::vector<KTGateBase*> Items(QFList<KTGateBase*>& list)
{
    std::vector<KTGateBase*> out;
    for (int32_t i = 0; i < static_cast<int32_t>(list.Count()); ++i) out.push_back(list.At(i));
    return out;
}

KTMapPosition In(KTSector* sector, float x, float y) { return KTMapPosition(x, y, sector->layer, sector); }

TEST(LinkSearch, DemoLevelRoutes)
{
    LoadedLevel demo(fixtures::DemoLevel());
    KTLinkSearch search(*demo.grid);
    QFVector<KTGateBase*>& gates = demo.grid->Gates();
    StandInActor pc(1, leveltest::kPlayer);
    const KTMapPosition inA = In(demo.Sector(0), 200, 300);

    // Room A to room C on the floor above: into the lift and out of it.
    QFList<KTGateBase*> route;
    ASSERT_TRUE(search.FindPath(route, &pc, inA, In(demo.Sector(4), 300, 300), 0, 0));
    EXPECT_EQ(Items(route), (std::vector<KTGateBase*>{gates.At(0), gates.At(1)}));
    EXPECT_EQ(gates.At(0)->direction, 1);  // from room A (end B) into the lift (end A)
    EXPECT_EQ(gates.At(1)->direction, 0);

    QFList<KTGateBase*> toB;
    ASSERT_TRUE(search.FindPath(toB, &pc, inA, In(demo.Sector(2), 700, 300), 0, 0));
    EXPECT_EQ(Items(toB), std::vector<KTGateBase*>{gates.At(2)});

    // The lift is for players only: a soldier finds no way, and the list keeps what it held.
    StandInActor soldier(2, leveltest::kSoldier);
    QFList<KTGateBase*> kept;
    kept.Append(gates.At(3));
    EXPECT_FALSE(search.FindPath(kept, &soldier, inA, In(demo.Sector(4), 300, 300), 0, 0));
    EXPECT_EQ(Items(kept), std::vector<KTGateBase*>{gates.At(3)});

    // Room C to the building's entrance: out through the lift, across room A, through the door.
    QFList<KTGateBase*> toEntrance;
    ASSERT_TRUE(search.FindPathToGate(toEntrance, &pc, In(demo.Sector(4), 300, 300),
                                      static_cast<KTDoor*>(gates.At(3)), 0, 0));
    EXPECT_EQ(Items(toEntrance), (std::vector<KTGateBase*>{gates.At(1), gates.At(0), gates.At(2)}));
}

TEST(LinkSearch, ParentCapOnLongChains)
{
    StandInActor pc;
    for (uint32_t length : {101u, 102u, 103u, 104u}) {
        SCOPED_TRACE(length);
        fixtures::GateGraphBuilder graph;
        graph.Chain(length);
        KTLinkSearch search(graph.Grid());
        QFList<KTGateBase*> route;
        const KTMapPosition start(graph.Centre(0).x, graph.Centre(0).y, 0, graph.Room(0));
        const KTMapPosition goal(graph.Centre(length).x, graph.Centre(length).y, 0, graph.Room(length));
        const bool found = search.FindPath(route, &pc, start, goal, 0, 0);
        EXPECT_EQ(found, length <= 102);
        // A chain over the cap leaves nothing behind.
        EXPECT_EQ(route.Count(), found ? length : 0u);
        if (found) {
            EXPECT_EQ(route.At(0), graph.Door(0));
            EXPECT_EQ(route.At(static_cast<int32_t>(length) - 1), graph.Door(length - 1));
        }
        // A route to a door has no cap.
        QFList<KTGateBase*> toDoor;
        ASSERT_TRUE(search.FindPathToGate(toDoor, &pc, start, graph.Door(length - 1), 0, 0));
        EXPECT_EQ(toDoor.Count(), length - 1);
    }
}

TEST(LinkSearch, RefusalsAndReinforcementDoors)
{
    StandInActor pc;
    fixtures::GateGraphBuilder graph;
    graph.Chain(3);
    KTLinkSearch search(graph.Grid());
    auto at = [&](uint32_t room) {
        return KTMapPosition(graph.Centre(room).x, graph.Centre(room).y, 0, graph.Room(room));
    };
    QFList<KTGateBase*> route;
    // A reinforcement door among the start's own links passes only when the caller allows it.
    graph.Door(0)->type = KTDoorType::Reinforcement;
    EXPECT_FALSE(search.FindPath(route, &pc, at(0), at(3), 0, 0));
    EXPECT_TRUE(search.FindPath(route, &pc, at(0), at(3), 1, 0));
    // Further on, reinforcement doors refuse whatever the caller allowed.
    graph.Door(0)->type = KTDoorType::Default;
    graph.Door(1)->type = KTDoorType::Reinforcement;
    QFList<KTGateBase*> blocked;
    EXPECT_FALSE(search.FindPath(blocked, &pc, at(0), at(3), 1, 0));
    EXPECT_EQ(blocked.Count(), 0u);
    graph.Door(1)->type = KTDoorType::Default;

    // A restricted entry is refused into an area with loose corner lines, at the seeding only.
    graph.Room(1)->hasLooseCornerLines = 1;
    EXPECT_FALSE(search.FindPath(blocked, &pc, at(0), at(3), 0, 1));
    EXPECT_TRUE(search.FindPath(blocked, &pc, at(0), at(3), 0, 0));
    graph.Room(1)->hasLooseCornerLines = 0;
    graph.Room(2)->hasLooseCornerLines = 1;
    QFList<KTGateBase*> further;
    EXPECT_TRUE(search.FindPath(further, &pc, at(0), at(3), 0, 1));

    // No links at the start: no route.
    KTSectorMotionArea alone;
    QFList<KTGateBase*> none;
    EXPECT_FALSE(search.FindPath(none, &pc, KTMapPosition(0, 0, 0, &alone), at(3), 0, 0));
}

TEST(LinkSearch, CheaperRoundaboutWins)
{
    // In a lattice the search takes the cheaper of two ways, not the first found: a locked
    // door without a key blocks the short way.
    StandInActor pc;
    fixtures::GateGraphBuilder graph;
    graph.Lattice(3, 2);  // rooms 0 1 2 / 3 4 5
    KTLinkSearch search(graph.Grid());
    auto at = [&](uint32_t room) {
        return KTMapPosition(graph.Centre(room).x, graph.Centre(room).y, 0, graph.Room(room));
    };
    QFList<KTGateBase*> direct;
    ASSERT_TRUE(search.FindPath(direct, &pc, at(0), at(2), 0, 0));
    EXPECT_EQ(direct.Count(), 2u);
    // Doors in order: 0-1, 0-3, 1-2, 1-4, 2-5, 3-4, 4-5; lock 1-2.
    graph.Door(2)->locked = 1;
    QFList<KTGateBase*> around;
    ASSERT_TRUE(search.FindPath(around, &pc, at(0), at(2), 0, 0));
    EXPECT_EQ(around.Count(), 4u);
    EXPECT_EQ(around.At(3), graph.Door(4));
}

}  // namespace
