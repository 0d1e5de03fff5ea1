// The movement builders on gate graphs of our own: the steps of a route through doors, plain
// passages and out of buildings, the door and area variants, and the refusal without a route.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "game/level/ActorTestSetup.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "tools/GateGraphBuilder.h"

namespace {

using Movement = KTSequenceElementMovement;

// The actor the builders ask: where it stands, the gate it stands in, whether it is a player
// character, and the lines it speaks.
class RouteActor : public KTSequenceActor {
public:
    int32_t SequenceActorId() const override { return 5; }
    bool ReceiveCommand(KTSequenceElement&) override { return true; }
    void OnCommandEnded(KTSequenceElement&) override {}
    void HandleScriptMessage(KTSequenceElement&) override {}
    void StopCurrentAction(uint32_t) override {}
    KTMapPosition SequenceMapPosition() const override { return at; }
    const KTLevelActor* SequenceLevelActor() const override { return &level; }
    const KTSectorLink* SequenceCrossingLink() const override { return crossing; }
    uint8_t SequenceCrossingSide() const override { return side; }
    bool IsPlayerCharacterActor() const override { return pc; }
    void SpeakSequenceLine(int32_t line) override { lines.push_back(line); }

    KTMapPosition at;
    leveltest::StandInActor level{5, leveltest::kPlayer};
    const KTSectorLink* crossing = nullptr;
    uint8_t side = 0;
    bool pc = true;
    std::vector<int32_t> lines;
};

class MovementBuildersTest : public ::testing::Test {
protected:
    MovementBuildersTest()
        : manager([this](int32_t id) -> KTSequenceActor* { return id == 5 ? &actor : nullptr; })
    {
        KTSequenceManager::SetCurrent(&manager);
    }
    ~MovementBuildersTest() override { KTSequenceManager::SetCurrent(nullptr); }
    KTMapPosition In(uint32_t room) const
    {
        const QFGeoPoint2D c = graph.Centre(room);
        return KTMapPosition(c.x, c.y, 0, graph.Room(room));
    }
    static std::vector<int32_t> Types(KTSequence& s)
    {
        std::vector<int32_t> types;
        for (uint32_t i = 0; i < s.ElementCount(); ++i) types.push_back(s.ElementAt(i).type);
        return types;
    }
    // Every element its own group, from the counter's first value on.
    static void ExpectGroupsFrom(KTSequence& s, int32_t first)
    {
        for (uint32_t i = 0; i < s.ElementCount(); ++i)
            EXPECT_EQ(s.ElementAt(i).group, first + int32_t(i)) << i;
    }

    fixtures::GateGraphBuilder graph;
    RouteActor actor;
    KTSequenceManager manager;
};

TEST_F(MovementBuildersTest, RoutesToAPointStepByStep)
{
    constexpr uint32_t Building = KTSequence::BuildingSectorFlag;
    const struct {
        const char* name;
        std::vector<bool> doors;  // the route's gates: a door or a plain passage
        uint32_t from, to;
        uint32_t flags;
        bool startInBuilding;
        std::vector<int32_t> types;
    } rows[] = {
        {"own sector", {true}, 0, 0, 0, false, {32}},
        {"one door", {true}, 0, 1, 0, false, {32, 43, 28, 42, 32}},
        {"one door, closed behind", {true}, 0, 1, 0x10000, false, {32, 43, 28, 42, 44, 32}},
        {"a plain gate", {false}, 0, 1, 0, false, {32, 100, 32}},
        {"a plain gate the other way", {false}, 1, 0, 0, false, {32, 100, 32}},
        {"out of a building", {true}, 0, 1, 0, true, {26, 38, 43, 28, 42, 32}},
        {"a door, then a plain gate", {true, false}, 0, 2, 0, false, {32, 43, 28, 42, 32, 100, 32}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        fixtures::GateGraphBuilder route;
        route.Route(row.doors);
        if (row.startInBuilding) route.Room(row.from)->kind |= Building;
        const QFGeoPoint2D c = route.Centre(row.to);
        const KTMapPosition target(c.x + 5, c.y, 0, route.Room(row.to));
        actor.at = KTMapPosition(route.Centre(row.from).x, route.Centre(row.from).y, 0, route.Room(row.from));
        QFSeedRandom(7);
        KTSequence s;
        int32_t counter = 4;
        ASSERT_TRUE(s.BuildMovementSequence(counter, 5, 19, actor.at, target, 9, 3.0f, row.flags, 1.5f));
        ASSERT_EQ(Types(s), row.types);
        EXPECT_EQ(counter, 4 + int32_t(row.types.size()));
        ExpectGroupsFrom(s, 4);
        KTSequenceElement& last = s.ElementAt(s.ElementCount() - 1);
        EXPECT_EQ(last.targetPosition, static_cast<QFGeoPoint2D>(target));
        EXPECT_EQ(last.targetPosition.sector, target.sector);
        EXPECT_EQ(last.targetElement, 9);
        EXPECT_EQ(last.stopDistance, 3.0f);
        EXPECT_EQ(last.flags, row.flags);
        for (uint32_t i = 0; i < s.ElementCount(); ++i) {
            if (s.ElementAt(i).Kind() == KTSequenceKind::Movement) {
                EXPECT_EQ(s.ElementAt(i).GetSpeedFactor(), 1.5f) << i;
            }
        }
        if (row.types.size() == 1) continue;

        KTSectorLink* gate = route.Gate(0);
        const bool reverse = row.from > row.to;
        const KTMapPosition& near = reverse ? gate->endB : gate->endA;
        if (row.startInBuilding) {
            // A pause of 0 to 15 ticks, then the step to the gate's end facing along it.
            auto& pause = static_cast<KTSequenceElementGeneric&>(s.ElementAt(0));
            EXPECT_TRUE(pause.HasField(9));
            EXPECT_GE(pause.FindField(9), 0);
            EXPECT_LE(pause.FindField(9), 15);
            EXPECT_EQ(s.ElementAt(1).targetPosition, static_cast<QFGeoPoint2D>(near));
            EXPECT_EQ(s.ElementAt(1).direction, int32_t((gate->endB - gate->endA).Sector16(1.0f)));
            continue;
        }
        // The walk to the gate's near end: an intermediate point without the stop distance.
        KTSequenceElement& walk = s.ElementAt(0);
        EXPECT_EQ(walk.targetPosition, static_cast<QFGeoPoint2D>(near));
        EXPECT_EQ(walk.flags, row.flags | Movement::IntermediateFlag);
        EXPECT_EQ(walk.stopDistance, 0.0f);
        EXPECT_EQ(walk.targetElement, KTSequenceElement::NoElement);
        if (row.types[1] == 100) {
            const KTSector* left = reverse ? gate->endB.sector : gate->endA.sector;
            const KTSector* entered = reverse ? gate->endA.sector : gate->endB.sector;
            EXPECT_EQ(s.ElementAt(1).FieldOr(28, -1), int32_t(left->id));
            EXPECT_EQ(s.ElementAt(1).FieldOr(29, -1), int32_t(entered->id));
            continue;
        }
        // Open, wait for the sector beyond, cross: each names the door.
        EXPECT_EQ(s.ElementAt(1).FieldOr(32, -1), 0);
        EXPECT_EQ(s.ElementAt(2).targetPosition.sector, route.Room(1));
        EXPECT_EQ(s.ElementAt(2).link, gate);
        EXPECT_EQ(s.ElementAt(3).link, gate);
        EXPECT_EQ(s.ElementAt(3).flags, 0u);
        EXPECT_EQ(static_cast<Movement&>(s.ElementAt(3)).motion, 19);
    }
}

TEST_F(MovementBuildersTest, KeepingTheStopDistanceAndStartingInsideAGate)
{
    graph.Route({false});
    // With flag 0x4 the walks on the way keep the stop distance and the target element.
    KTSequence kept;
    int32_t counter = 1;
    ASSERT_TRUE(kept.BuildMovementSequence(counter, 5, 19, In(0), In(1), 9, 3.0f, 0x4, 1.0f));
    EXPECT_EQ(kept.ElementAt(0).stopDistance, 3.0f);
    EXPECT_EQ(kept.ElementAt(0).targetElement, 9);
    // An actor standing in the gate at its end B starts from there: the target beside end B
    // is in its own sector.
    actor.crossing = graph.Gate(0);
    actor.side = 1;
    KTSequence inside;
    counter = 1;
    ASSERT_TRUE(inside.BuildMovementSequence(counter, 5, 19, In(0), In(1), -1, 0.0f, 0, 1.0f));
    EXPECT_EQ(Types(inside), std::vector<int32_t>{32});
}

TEST_F(MovementBuildersTest, NoRouteAppendsNothingAndAPlayerCharacterSaysSo)
{
    graph.Route({true});
    KTSectorMotionArea cutOff;
    for (bool pc : {true, false}) {
        SCOPED_TRACE(pc);
        actor.pc = pc;
        actor.lines.clear();
        KTSequence s;
        int32_t counter = 3;
        EXPECT_FALSE(s.BuildMovementSequence(counter, 5, 19, In(0), KTMapPosition(10, 10, 0, &cutOff), -1,
                                             0.0f, 0, 1.0f));
        EXPECT_EQ(s.ElementCount(), 0u);
        EXPECT_EQ(counter, 3);
        EXPECT_EQ(actor.lines, pc ? std::vector<int32_t>{2} : std::vector<int32_t>{});
    }
}

TEST_F(MovementBuildersTest, ToADoorOpensClosesOrPassesIt)
{
    graph.Route({true, true});
    KTDoor* door = graph.Door(1);  // between rooms 1 and 2
    KTPatch patch;
    const struct {
        const char* name;
        uint32_t from;
        KTPatch* patch;
        uint32_t patchState;
        uint32_t flags;
        std::vector<int32_t> types;
    } rows[] = {
        {"beside it, a patch standing closed", 1, &patch, 0, 0, {32, 43}},
        {"beside it, a patch standing open", 1, &patch, 1, 0, {32, 44}},
        {"from afar, through the first door", 0, &patch, 0, 0, {32, 43, 28, 42, 32, 43}},
        {"no patch: opened and passed", 1, nullptr, 0, 0, {32, 43, 28, 42}},
        {"no patch, kept shut", 1, nullptr, 0, 0x8000, {32}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        door->patch = row.patch;
        patch.currentState = row.patchState;
        KTSequence s;
        int32_t counter = 1;
        ASSERT_TRUE(
            s.BuildMovementSequenceToDoor(counter, 5, 19, In(row.from), door, -1, 2.0f, row.flags, 1.0f));
        ASSERT_EQ(Types(s), row.types);
        ExpectGroupsFrom(s, 1);
        // The walk to the door's end in the last sector, with that end's sector.
        const uint32_t walk = row.from == 0 ? 4 : 0;
        EXPECT_EQ(s.ElementAt(walk).targetPosition, static_cast<QFGeoPoint2D>(door->endA));
        EXPECT_EQ(s.ElementAt(walk).targetPosition.sector, graph.Room(1));
        EXPECT_EQ(s.ElementAt(walk).stopDistance, 2.0f);
        if (row.from == 0) {
            // The walk on the way keeps its flags and has no stop distance.
            EXPECT_EQ(s.ElementAt(0).flags, row.flags);
            EXPECT_EQ(s.ElementAt(0).stopDistance, 0.0f);
        }
        if (row.types.size() == 4) {
            EXPECT_EQ(s.ElementAt(2).targetPosition.sector, graph.Room(2));
        }
    }
    door->patch = nullptr;

    // A building's door (kind 8 or 9) leads through the gate of its end A's sector within 100
    // of its reference point (here the door itself), to that gate's end B.
    KTDoor* entrance = graph.Door(0);
    entrance->type = KTDoorType::AdmittingNear;
    KTSequence building;
    int32_t counter = 1;
    ASSERT_TRUE(building.BuildMovementSequenceToDoor(counter, 5, 19, In(0), entrance, -1, 0.0f, 0, 1.0f));
    ASSERT_EQ(Types(building), (std::vector<int32_t>{32, 43, 28, 42, 32}));
    EXPECT_EQ(building.ElementAt(4).targetPosition, static_cast<QFGeoPoint2D>(entrance->endB));
}

TEST_F(MovementBuildersTest, ToAnAreaWalksToItsCentre)
{
    graph.Route({true});
    graph.Room(0)->kind |= KTSequence::BuildingSectorFlag;
    KTSequence s;
    int32_t counter = 2;
    ASSERT_TRUE(s.BuildMovementSequenceToArea(counter, 5, 19, In(0), graph.Room(1), 7, 1.0f, 0x40, 1.0f));
    // Out of the building: the pause is command 25.
    EXPECT_EQ(Types(s), (std::vector<int32_t>{25, 38, 43, 28, 42, 32}));
    ExpectGroupsFrom(s, 2);
    auto& walk = static_cast<Movement&>(s.ElementAt(5));
    EXPECT_EQ(walk.area, graph.Room(1));
    EXPECT_EQ(walk.flags, 0x40u | Movement::AreaTargetFlag);
    EXPECT_EQ(walk.targetPosition, QFGeoPoint2D(150, 50));  // the bounds' centre
    EXPECT_EQ(walk.targetPosition.sector, graph.Room(1));
    EXPECT_EQ(walk.targetElement, 7);
    EXPECT_EQ(walk.stopDistance, 1.0f);
}

}  // namespace
