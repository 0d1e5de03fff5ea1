// The AI's movement and action requests: the sequences GoTo sends and the flags they carry,
// the goals it refuses, the arrivals it answers at once, the turns and the panic.

#include <cmath>

#include "AIFixture.h"
#include "game/level/KTDoor.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"
#include "game/level/KTWayPoint.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"

namespace aitest {
namespace {

class MoveTest : public AITest {
protected:
    // The level's size bounds the goals that GoTo accepts; the test of the bad goals works right
    // at these edges.
    MoveTest() { World().levelSize = QFGeoVector2D(960.0f, 672.0f); }
    // The depth is static and several tests set it, one as high as 110. Left standing, it would
    // make the next test's events wait for a handling that never ends.
    ~MoveTest() override { KTArtificialIntelligenceBase::eventDepth = 0; }
    KTMapPosition At(float x, float y) const { return KTMapPosition(x, y, 0, world.level.Area()); }
    uint32_t Sent() { return world.manager.SequenceCount(); }
    // Needs at least one sent sequence: with none, Sent() - 1 wraps round to the largest number.
    // The tests assert the count before they look.
    KTSequence& Last() { return world.manager.SequenceAt(Sent() - 1); }
    // The commands of the last sequence.
    std::vector<int32_t> Commands()
    {
        std::vector<int32_t> types;
        for (uint32_t i = 0; i < Last().ElementCount(); ++i) types.push_back(Last().ElementAt(i).type);
        return types;
    }
};

TEST_F(MoveTest, GoToMapsTheMoveFlagsToOneMovementInTheOwnArea)
{
    // Each row gives the asked flags and those expected on the movement. 0x0001 alone becomes
    // 0x40, but 0x0008 beside it takes that away again. For a soldier 0x0002 becomes 0x100, while
    // a civilian asking for 0x0003 gets only the 0x40 of the first bit.
    const struct {
        uint32_t kind;
        uint16_t move;
        uint32_t sequence;
    } cases[] = {
        {KTElementKind::Soldier, 0x0001, 0x40},    {KTElementKind::Soldier, 0x0009, 0},
        {KTElementKind::Soldier, 0x0002, 0x100},   {KTElementKind::Soldier, 0x0004, 0x01},
        {KTElementKind::Soldier, 0x0200, 0x10},    {KTElementKind::Soldier, 0x0800, 0x10000},
        {KTElementKind::Soldier, 0x2000, 0x20000}, {KTElementKind::Soldier, 0x4000, 0x80000},
        {KTElementKind::Civilian, 0x0003, 0x40},   {KTElementKind::Civilian, 0x1000, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "move flags " << c.move);
        TestMind& mind = Add(c.kind);
        const uint32_t before = Sent();
        EXPECT_TRUE(mind.GoTo(At(400, 300), c.move, 1.5f));
        ASSERT_EQ(Sent(), before + 1);
        ASSERT_EQ(Commands(), std::vector<int32_t>{KTAICommand::GoTo});
        auto& movement = dynamic_cast<KTSequenceElementMovement&>(Last().ElementAt(0));
        EXPECT_EQ(movement.flags, c.sequence);
        EXPECT_EQ(movement.Speed(), 1.5f);
        EXPECT_EQ(movement.targetPosition.x, 400.0f);
        EXPECT_EQ(movement.group, 1);
        EXPECT_EQ(movement.motion, KTSequenceElementMovement::OrderedWalkMotion);
        EXPECT_EQ(movement.targetElement, KTSequenceElement::NoElement);
        // The mind keeps the flags as they were asked, not as translated, so that a later request
        // can be compared with them.
        EXPECT_EQ(mind.moveGoalFlags, c.move);
    }
}

TEST_F(MoveTest, ABadGoalFailsAtOnceAndAnotherAreaKeepsNoStraightLine)
{
    TestMind& mind = Add();
    // The edges themselves are outside: x 0, y 0 and x 960 are refused, while 0.5 is already
    // accepted.
    const struct {
        float x, y;
        bool accepted;
    } goals[] = {{0.0f, 300.0f, false}, {400.0f, 0.0f, false}, {960.0f, 300.0f, false}, {0.5f, 300.0f, true}};
    for (const auto& goal : goals) {
        SCOPED_TRACE(testing::Message() << goal.x << ", " << goal.y);
        mind.dispatched.clear();
        EXPECT_EQ(mind.GoTo(At(goal.x, goal.y), 0, 1.0f), goal.accepted);
        // Outside any handling the failure is an event at once.
        EXPECT_EQ(mind.dispatched, goal.accepted ? std::vector<int32_t>{}
                                                 : std::vector<int32_t>{KTAIEvent::CouldntReachPoint});
    }
    // Inside a handling it follows the handling.
    KTArtificialIntelligenceBase::eventDepth = 1;
    mind.dispatched.clear();
    // The coordinates are good here and only the sector is lacking, which is refused just the
    // same. The failure is kept in pendingCouldntReach and no event is nested into the running
    // one.
    EXPECT_FALSE(mind.GoTo(KTMapPosition(400, 300, 0, nullptr), 0, 1.0f));
    EXPECT_TRUE(mind.dispatched.empty());
    EXPECT_EQ(mind.pendingCouldntReach, 1);
    KTArtificialIntelligenceBase::eventDepth = 0;

    // Another area is reached through the gate between them, step by step, and no step walks
    // the straight line; an area no gate leads to is out of reach.
    auto* here = dynamic_cast<KTSectorMotionArea*>(world.level.Area());
    ASSERT_NE(here, nullptr);
    KTSectorMotionArea other, cutOff;
    auto* gate = new KTSectorLink;  // the grid's from here on
    // The gate's two ends lie 20 apart, one in each area. The flag given to AddLink is false for
    // the area at endA and true for the one at endB.
    gate->endA = KTMapPosition(300, 300, 0, here);
    gate->endB = KTMapPosition(320, 300, 0, &other);
    here->AddLink(gate, false);
    other.AddLink(gate, true);
    World().Grid().Gates().Add(gate);
    EXPECT_TRUE(mind.GoTo(KTMapPosition(400, 300, 0, &other), 0x0004, 1.0f));
    // The walk to the near end, the passage through the gate, then the walk to the goal proper.
    ASSERT_EQ(Commands(), (std::vector<int32_t>{KTAICommand::GoTo, 100, KTAICommand::GoTo}));
    // Within one area 0x0004 would give the flag 0x01, as the table of flags above shows. With a
    // gate on the way neither walk may carry it.
    for (uint32_t i : {0u, 2u}) EXPECT_EQ(Last().ElementAt(i).flags & 0x1, 0u) << i;
    EXPECT_EQ(Last().ElementAt(0).targetPosition, static_cast<QFGeoPoint2D>(gate->endA));
    EXPECT_EQ(Last().ElementAt(2).targetPosition.sector, &other);
    EXPECT_EQ(Last().ElementAt(2).group, 3);
    EXPECT_FALSE(mind.GoTo(KTMapPosition(400, 300, 0, &cutOff), 0, 1.0f));
    // The level's own area outlives the two local ones, so its link to the gate is removed before
    // they go.
    here->links.Clear();
}

TEST_F(MoveTest, TheTakenPostAddsTheTurnAndThePostsCommand)
{
    // The post's action chooses the closing command: 7, 422 and 425 each have their own, and
    // before it comes the turn. Action 4 needs neither, so the walk stands alone although the flag
    // is given.
    const struct {
        int32_t postAction;
        std::vector<int32_t> commands;
    } cases[] = {
        {7, {KTAICommand::GoTo, KTAICommand::Turn, KTAICommand::TakePostStand}},
        {422, {KTAICommand::GoTo, KTAICommand::Turn, KTAICommand::TakePost422}},
        {425, {KTAICommand::GoTo, KTAICommand::Turn, KTAICommand::TakePost425}},
        {4, {KTAICommand::GoTo}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.postAction);
        TestMind& mind = Add();
        mind.postAction = c.postAction;
        Npc(mind).postDirection = QFGeoVector2D(0.0f, 1.0f);
        ASSERT_TRUE(mind.GoTo(At(400, 300), KTMoveFlag::TakePost, 1.0f));
        EXPECT_EQ(Commands(), c.commands);
        // Only the sequences with a turn have a second element to look at. The -1 is no direction,
        // so a field left unfilled would be noticed.
        if (c.commands.size() > 1) {
            int32_t direction = -1;
            EXPECT_TRUE(Last().ElementAt(1).FindField(KTAICommand::DirectionField, direction));
            EXPECT_EQ(direction, KTArtificialIntelligenceBase::DirectionOf(QFGeoVector2D(0.0f, 1.0f)));
        }
    }
}

TEST_F(MoveTest, GoNearShrinksWithDepthAndAnArrivalIsAnsweredByDepth)
{
    TestMind& mind = Add();
    // The deeper the nesting of events, the nearer the NPC has to go. At 50 the distance is 40 *
    // (100 - 50) / 100 = 20, and from 100 on it is 0 and does not become negative. At 9 the same
    // sum would give 36.4, yet 40 is expected: small depths do not shrink it.
    const struct {
        uint8_t depth;
        float distance;
    } cases[] = {{0, 40.0f}, {9, 40.0f}, {50, 20.0f}, {100, 0.0f}, {110, 0.0f}};
    for (const auto& c : cases) {
        KTArtificialIntelligenceBase::eventDepth = c.depth;
        mind.GoNear(At(400, 300), 40.0f, KTMoveFlag::KeepApproach);
        EXPECT_FLOAT_EQ(mind.approachDistance, c.distance) << int(c.depth);
        EXPECT_EQ(mind.approachSet, 1);
        EXPECT_EQ(mind.approachStop, 0);
    }
    // Within the distance: reached, now at depth 0, after the handling at depth 1.
    KTArtificialIntelligenceBase::eventDepth = 0;
    const uint32_t before = Sent();
    mind.dispatched.clear();
    // An NPC that is near enough already counts as a success, so the answer is true although no
    // sequence is sent. The arrival itself comes as an event, at once or through pendingReached.
    EXPECT_TRUE(mind.GoNear(At(170, 150), 40.0f, 0));
    EXPECT_EQ(mind.approachStop, 1);
    EXPECT_EQ(mind.dispatched, std::vector<int32_t>{KTAIEvent::ReachPoint});
    KTArtificialIntelligenceBase::eventDepth = 1;
    mind.dispatched.clear();
    EXPECT_TRUE(mind.GoNear(At(170, 150), 40.0f, 0));
    EXPECT_TRUE(mind.dispatched.empty());
    EXPECT_EQ(mind.pendingReached, 1);
    EXPECT_EQ(Sent(), before);
}

TEST_F(MoveTest, ATurnToTheFacedDirectionSendsNothingAndIsDoneAfterTheHandling)
{
    TestMind& mind = Add();
    Npc(mind).Where().direction = 5;
    // In both of these stances a turn to the direction already faced needs no command.
    for (int32_t stance : {0, 1}) {
        Npc(mind).stance = stance;
        mind.dispatched.clear();
        // Reacts to the timer only. Were it to turn on Done as well, each answer would bring on
        // the next.
        mind.onEvent = [](TestMind& self, KTStimulus& stimulus) {
            if (stimulus.event == KTAIEvent::Timer) self.TurnToDirection(5, false);
        };
        const uint32_t before = Sent();
        Send(mind, KTAIEvent::Timer);
        EXPECT_EQ(Sent(), before);
        // Done stands after Timer: the turn is finished on the spot, but its event waits until the
        // handler that asked for it has returned.
        EXPECT_EQ(mind.dispatched, (std::vector<int32_t>{KTAIEvent::Timer, KTAIEvent::Done}));
    }
    mind.onEvent = nullptr;
    // With stance 2 the command is sent even though the direction is the one already faced, and
    // the second argument selects the variant of the turn.
    Npc(mind).stance = 2;
    mind.TurnToDirection(5, true);
    ASSERT_EQ(Commands(), std::vector<int32_t>{KTAICommand::TurnVariant});
    int32_t direction = -1;
    EXPECT_TRUE(Last().ElementAt(0).FindField(KTAICommand::DirectionField, direction));
    EXPECT_EQ(direction, 5);
}

TEST_F(MoveTest, APanicAlreadyRunningOnlyRisesUnlessTheDangerIsAhead)
{
    TestMind& mind = Add();
    // The middle of the level of 960 by 672. Even the longest leg of 169 ends inside: 336 - 169 is
    // 167, still far from the edge at 0.
    Npc(mind).SetMapPoint(QFGeoPoint2D(480, 336));
    mind.state = KTAIState::Fleeing;
    mind.substate = KTAISubstate::FleeingPanic;
    mind.panicLevel = 1;
    // Direction 0 faces along the first unit vector of the 16 steps.
    QFGeoPoint2D facing;
    // Taken from the same table the AI uses, so that ahead and behind hold whichever way direction
    // 0 points.
    facing.FromDirection16(0, KTArtificialIntelligenceBase::kDirectionFactor);
    Npc(mind).Where().direction = 0;
    const QFGeoPoint2D here = Npc(mind).MapPosition();
    const QFGeoPoint2D behind(here.x - 50.0f * facing.x, here.y - 50.0f * facing.y);
    const QFGeoPoint2D ahead(here.x + 50.0f * facing.x, here.y + 50.0f * facing.y);

    // A danger behind the running NPC lifts the level from 1 to 3. The weaker one after it does
    // not lower it again, and no event is sent, so the run under way is not disturbed.
    mind.PanicAt(behind, 3, 2);
    EXPECT_EQ(mind.panicLevel, 3);
    mind.PanicAt(behind, 2, 2);
    EXPECT_EQ(mind.panicLevel, 3);
    EXPECT_TRUE(mind.dispatched.empty());

    // A danger in front would be run into, so the run is turned round: the NPC speaks, and a
    // ReachPoint makes it choose its next leg at once. The level keeps the higher value, 3 and not
    // 2.
    mind.PanicAt(ahead, 2, 2);
    EXPECT_EQ(mind.panicLevel, 3);
    EXPECT_EQ(mind.alertLevel, 2);
    EXPECT_EQ(Logged(mind, KTAILogKind::Speak), std::vector<int32_t>{6});
    EXPECT_EQ(mind.dispatched, std::vector<int32_t>{KTAIEvent::ReachPoint});
    // The run's first leg: away from the danger, 50 to 169 long, the level one lower.
    KTStimulus reached;
    reached.event = KTAIEvent::ReachPoint;
    EXPECT_TRUE(mind.HandlePanicEvent(reached));
    EXPECT_EQ(mind.panicLevel, 2);
    EXPECT_EQ(mind.moveGoalFlags, 0x215);
    const float dx = mind.moveGoal.x - here.x, dy = mind.moveGoal.y - here.y;
    const float length = std::sqrt(dx * dx + dy * dy);
    // The bounds are a little wider than 50 and 169 to leave room for rounding in the goal's
    // coordinates and the root.
    EXPECT_GE(length, 49.9f);
    EXPECT_LT(length, 170.1f);
    // The product of the leg with the facing is negative exactly when the leg leads into the half
    // behind the NPC, away from the danger ahead.
    EXPECT_LT(dx * facing.x + dy * facing.y, 0.0f);
    // At level 0 the NPC hides and waits.
    mind.panicLevel = 0;
    EXPECT_TRUE(mind.HandlePanicEvent(reached));
    EXPECT_EQ(mind.substate, KTAISubstate::FleeingHiding);
    EXPECT_TRUE(mind.eventTimerOn);
}

// A raised surface of a plane z = a x + b y + c over a square, with its sight area.
struct Surface {
    KTSightObstacle obstacle;
    std::unique_ptr<KTSectorSightArea> sight;
    Surface(float x0, float y0, float x1, float y1, float a, float b, float c)
    {
        // Adds the four corners in order round the square. Each lies 10 up and 10 further in y,
        // the same shift by height that GetHeightAbove applies, so on the map the surface covers
        // just x0 to x1 and y0 to y1.
        for (auto [x, y] : {std::pair{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}})
            obstacle.AddVertex(QFVector3(x, y + 10, 10));
        sight.reset(obstacle.Clone());
        sight->bounds = QFGeoBoundingBox2D(x0, y0, x1, y1);
        obstacle.topPlane.a = a;
        obstacle.topPlane.b = b;
        obstacle.topPlane.c = c;
    }
    // The plane is taken at the raised point, whose y is already shifted by the height: z = a x +
    // b (y + z) + c. Solved for z this gives the quotient; b must not be 1. For the table at (20,
    // 30) it is (2 + 6 + 5) / 0.8 = 16.25, and putting y 46.25 back into the plane gives 16.25
    // again.
    static float HeightAt(float a, float b, float c, float x, float y)
    {
        return (a * x + b * y + c) / (1.0f - b);
    }
};

TEST_F(MoveTest, TheFloorsHeightIsTheRaisedSurfacesPlaneAndABuildingsDoorLeadsOnto)
{
    KTSectorMotionArea room, hall, building;
    building.kind |= KTSectorKind::Building;
    // The table's surface serves both the room and the building, so the same plane is tested with
    // and without a door near by.
    Surface table(0, 0, 100, 100, 0.1f, 0.2f, 5.0f), stairs(200, 0, 300, 100, 0.0f, 0.5f, 1.0f);
    room.projectionAreas.Add(&table.obstacle);
    hall.projectionAreas.Add(&stairs.obstacle);
    KTDoor door;
    // The door stands at (50, 50) in the building and at (250, 50) in the hall, on the stairs. The
    // place (60, 40) is about 14 from it and takes the stairs' plane, 21 / 0.5 = 42, although the
    // building's own surface covers that place too. At (20, 80), about 42 away, the own one
    // counts: 23 / 0.8 = 28.75.
    door.endA = KTMapPosition(50, 50, 0, &building);
    door.endB = KTMapPosition(250, 50, 0, &hall);
    building.AddLink(&door, false);
    building.projectionAreas.Add(&table.obstacle);
    KTSector zone(0x42);
    const struct {
        const char* what;
        KTMapPosition at;
        float height;
    } cases[] = {
        {"on the table", KTMapPosition(20, 30, 0, &room), Surface::HeightAt(0.1f, 0.2f, 5.0f, 20, 30)},
        {"beside it", KTMapPosition(120, 30, 0, &room), 0.0f},
        {"by the building's door: the stairs' plane", KTMapPosition(60, 40, 0, &building),
         Surface::HeightAt(0.0f, 0.5f, 1.0f, 60, 40)},
        {"away from the door: its own floor", KTMapPosition(20, 80, 0, &building),
         Surface::HeightAt(0.1f, 0.2f, 5.0f, 20, 80)},
        {"a zone is no raised area", KTMapPosition(20, 30, 0, &zone), 0.0f},
        {"no sector", KTMapPosition(20, 30, 0, nullptr), 0.0f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const QFVector3 above = KTArtificialIntelligenceBase::GetHeightAbove(c.at);
        EXPECT_FLOAT_EQ(above.z, c.height);
        // The height shows up twice, in z and as a shift of y; x stays untouched and is therefore
        // compared exactly.
        EXPECT_FLOAT_EQ(above.y, c.at.y + c.height);
        EXPECT_EQ(above.x, c.at.x);
    }
}

// A way point's behaviour block: one or two direction entries, each with its choice table of
// {weight, macro}, laid out as the level data holds them.
struct BehaviourBlock {
    struct Entry {
        uint8_t code;
        std::vector<std::pair<uint8_t, std::vector<uint8_t>>> choices;
    };
    // The block starts with the number of entries, then three bytes for each: its code and the
    // offset of its table. A table holds its number of choices, then weight and macro offset for
    // each; a macro holds its length and its bytes. Numbers of two bytes have the low byte first
    // and offsets count from the block's start. One entry with one choice of a single byte: table
    // at 5, macro at 10, 13 bytes in all.
    static std::vector<uint8_t> Build(const std::vector<Entry>& entries)
    {
        std::vector<uint8_t> bytes(2 + 3 * entries.size());
        // Reaches the vector by reference and by index, so it stays valid when the block grows
        // between two calls.
        const auto put16 = [&bytes](size_t at, size_t value) {
            bytes[at] = static_cast<uint8_t>(value);
            bytes[at + 1] = static_cast<uint8_t>(value >> 8);
        };
        put16(0, entries.size());
        for (size_t e = 0; e < entries.size(); ++e) {
            bytes[2 + 3 * e] = entries[e].code;
            // The offset is noted before the block is enlarged, because its present size is the
            // place where the table will begin.
            put16(3 + 3 * e, bytes.size());
            const size_t table = bytes.size();
            bytes.resize(table + 2 + 3 * entries[e].choices.size());
            put16(table, entries[e].choices.size());
            for (size_t c = 0; c < entries[e].choices.size(); ++c) {
                const auto& [weight, macro] = entries[e].choices[c];
                bytes[table + 2 + 3 * c] = weight;
                put16(table + 3 + 3 * c, bytes.size());
                const size_t at = bytes.size();
                bytes.resize(at + 2);
                put16(at, macro.size());
                bytes.insert(bytes.end(), macro.begin(), macro.end());
            }
        }
        return bytes;
    }
};

class RouteTest : public MoveTest {
protected:
    // Sets dataLength along with the bytes, since the reader goes by that field. The points are
    // held by pointer, so the returned reference stays good when further ones are added, until the
    // way is cleared.
    KTWayPoint& Point(float x, float y, const std::vector<uint8_t>& behaviour)
    {
        auto point = std::make_unique<KTWayPoint>();
        point->x = x;
        point->y = y;
        point->layer = 0;
        point->sector = world.level.Area();
        point->commandData = behaviour;
        point->dataLength = static_cast<uint16_t>(behaviour.size());
        way.push_back(std::move(point));
        return *way.back();
    }
    // The percent the next choice takes, drawn ahead.
    static void Draw(TestMind& mind, uint8_t percent)
    {
        mind.cachedPercent = percent;
        mind.percentCached = 1;
    }
    // The route holds only the address of this way, so a test can exchange the points between its
    // cases without setting the route again.
    KTHikingGuide::Way way;
};

TEST_F(RouteTest, TheMacroTheArrivalWillChooseTellsWhetherTheWalkerStops)
{
    TestMind& mind = Add();
    EXPECT_TRUE(mind.WillStopAtWayPoint());  // no route
    mind.route.way = &way;
    // Move flags are passed over until a command decides. The first macro stops only at its 3,
    // behind four flags. In the one that starts with 0 the same turn follows, yet the reversal
    // ends the search with no stop. A weight of 100 makes the choice certain whatever percent is
    // drawn.
    const struct {
        const char* what;
        std::vector<uint8_t> macro;
        bool stops;
    } macros[] = {
        {"move flags, then a turn", {9, 10, 19, 20, 3, 4, 0}, true},
        {"a wait", {4, 10, 0}, true},
        {"leaving the route", {7}, true},
        {"an action", {13, 1, 0}, true},
        {"the post's stance", {18}, true},
        {"move flags only", {9, 19}, false},
        {"a reversal first", {0, 3, 4, 0}, false},
        {"a jump", {2, 1, 0, 3}, false},
        {"an empty macro", {}, false},
    };
    for (const auto& m : macros) {
        SCOPED_TRACE(m.what);
        way.clear();
        Point(400, 300, BehaviourBlock::Build({{0, {{100, m.macro}}}}));
        // Throws away the percent drawn for the previous case, so the check below shows that the
        // question itself draws a new one.
        mind.percentCached = 0;
        EXPECT_EQ(mind.WillStopAtWayPoint(), m.stops);
        // The percent is drawn ahead for the arrival to take.
        EXPECT_EQ(mind.percentCached, 1);
    }
}

TEST_F(RouteTest, TheDirectionOfTravelPicksTheTableAndThePercentTheChoice)
{
    TestMind& mind = Add();
    mind.route.way = &way;
    const std::vector<uint8_t> stop{4, 50, 0}, walkOn{9};
    KTWayPoint& point =
        Point(400, 300,
              BehaviourBlock::Build({{2, {{100, stop}}},                              // backwards
                                     {1, {{30, stop}, {40, walkOn}, {20, stop}}}}));  // forwards
    // The percent runs through the added weights 30, 70 and 90, each limit included: 30 still
    // takes the first choice, 31 to 70 the second, 71 to 90 the third. At 91 nothing is chosen and
    // the walker goes on. Backwards the other entry counts, where 77 lies within the single 100.
    const struct {
        uint8_t forward, percent;
        bool stops;
    } cases[] = {
        {0, 77, true}, {1, 30, true}, {1, 31, false}, {1, 70, false},
        {1, 71, true}, {1, 90, true}, {1, 91, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.forward) << " " << int(c.percent));
        mind.route.forward = c.forward;
        Draw(mind, c.percent);
        EXPECT_EQ(mind.WillStopAtWayPoint(), c.stops);
        // Asking does not use the percent up: the arrival takes the same number and so makes the
        // choice that was foretold.
        EXPECT_EQ(mind.TakeRandomPercent(), c.percent);
    }
    // One entry the direction does not accept: no stop.
    point.commandData = BehaviourBlock::Build({{2, {{100, stop}}}});
    point.dataLength = static_cast<uint16_t>(point.commandData.size());
    mind.route.forward = 1;
    EXPECT_FALSE(mind.WillStopAtWayPoint());
    // A script stops; no behaviour does not; a block cut short gives none.
    point.hasScript = 1;
    // The script decides before the behaviour is looked at; the entry that just gave no stop is
    // still in place.
    EXPECT_TRUE(mind.WillStopAtWayPoint());
    point.hasScript = 0;
    point.dataLength = 0;
    EXPECT_FALSE(mind.WillStopAtWayPoint());
    point.commandData = BehaviourBlock::Build({{0, {{100, stop}}}});
    point.commandData.resize(point.commandData.size() - 3);
    // The length still claims all 15 bytes while only 12 are left. The macro's own length, at 10
    // and 11, can be read and says 3, but its bytes from 12 on are gone. The reader must go by
    // what is there.
    point.dataLength = static_cast<uint16_t>(point.commandData.size() + 3);
    Draw(mind, 50);
    EXPECT_FALSE(mind.WillStopAtWayPoint());
}

TEST_F(RouteTest, NewDefaultMoveFlagsSendTheWalkToTheWayPointAgain)
{
    TestMind& mind = Add();
    mind.route.way = &way;
    Point(400, 300, BehaviourBlock::Build({{0, {{100, {9}}}}}));         // walks on
    Point(600, 300, BehaviourBlock::Build({{0, {{100, {4, 20, 0}}}}}));  // waits
    mind.onRoute = 1;
    // Substates 10 and 14 count as walking to a way point and send the walk again, 12 and 16 only
    // store the flags. The first point's macro lets the walker go on, which adds 0x0200 to the
    // goal's flags; the second one makes it wait, so the flags go out as given.
    const struct {
        int32_t substate;
        uint32_t current;
        bool sent;
        uint16_t goalFlags;
    } cases[] = {
        {10, 0, true, 0x2001 | 0x0200},
        {14, 1, true, 0x2001},
        {12, 0, false, 0},
        {16, 0, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.substate);
        mind.substate = c.substate;
        mind.route.current = c.current;
        const uint32_t before = Sent();
        mind.SetDefaultMoveFlags(0x2001);
        EXPECT_EQ(mind.defaultMoveFlags, 0x2001);
        ASSERT_EQ(Sent(), before + (c.sent ? 1 : 0));
        if (!c.sent) continue;
        EXPECT_EQ(mind.moveGoalFlags, c.goalFlags);
        EXPECT_EQ(mind.moveGoal.x, way[c.current]->x);
    }
    // Off the route even substate 10 sends nothing. The flags passed differ from the stored ones,
    // so it is not an unchanged value that keeps the NPC still.
    mind.onRoute = 0;
    mind.substate = 10;
    const uint32_t before = Sent();
    mind.SetDefaultMoveFlags(0x2000);
    EXPECT_EQ(Sent(), before);
}

}  // namespace
}  // namespace aitest
