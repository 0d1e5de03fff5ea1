// The movement element: its clone and record, its style and stop, and how it shapes the start
// and the end of a walk's orders.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "support/TestSupport.h"
#include "tools/GateGraphBuilder.h"

namespace {

using Movement = KTSequenceElementMovement;

// The actor with id 5 that the movement code asks for answers: its position, and the animation
// numbers 23 and 18, which the style and cancel tests find again in motions and orders. It accepts
// a command without changing its state, so the tests set the states themselves.
class WalkingActor : public KTSequenceActor {
public:
    int32_t SequenceActorId() const override { return 5; }
    bool ReceiveCommand(KTSequenceElement&) override { return true; }
    // Keeps the command's type rather than its id, so a test can read in which order the ends were
    // reported.
    void OnCommandEnded(KTSequenceElement& command) override { ended.push_back(command.type); }
    void HandleScriptMessage(KTSequenceElement&) override {}
    void StopCurrentAction(uint32_t) override {}
    KTMapPosition SequenceMapPosition() const override { return at; }
    int32_t SelectAnimationA(const KTSequenceElement&) override { return 23; }
    int32_t SelectAnimationC(const KTSequenceElement&) override { return 18; }
    KTMapPosition at;
    std::vector<int32_t> ended;
};

class MovementElementTest : public ::testing::Test {
protected:
    // The lookup gives the fixture's actor for id 5 and null for another id. The manager has to be
    // current before a test makes elements, because they name their actor by number.
    MovementElementTest()
        : manager([this](int32_t id) -> KTSequenceActor* { return id == 5 ? &actor : nullptr; })
    {
        KTSequenceManager::SetCurrent(&manager);
    }
    // The body runs before the members are destroyed, so the current pointer is cleared while the
    // manager still exists.
    ~MovementElementTest() override { KTSequenceManager::SetCurrent(nullptr); }
    // An element of the actor walking the points with the motion.
    static std::unique_ptr<Movement> Walk(const std::vector<QFGeoPoint2D>& points, uint32_t motion = 19)
    {
        // The element's own motion is 19 whatever motion its orders get. AddOrder gives null for
        // KTOrder::NoAnimation, so the motion passed in must be a real one for the dereference
        // below.
        auto m = Movement::ToPosition(1, 35, 5, 19, KTMapPosition(), -1, 0.0f, 0);
        for (const QFGeoPoint2D& p : points) m->AddOrder(motion)->target = p;
        return m;
    }
    // Lists the animations in order of the walk, which shows both the orders relabelled and the
    // place where one was inserted.
    static std::vector<uint32_t> Motions(Movement& m)
    {
        std::vector<uint32_t> out;
        for (uint32_t i = 0; i < m.OrderCount(); ++i) out.push_back(m.OrderAt(i).animation);
        return out;
    }
    WalkingActor actor;
    KTSequenceManager manager;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
};

TEST_F(MovementElementTest, ConstructorsAndTheCloneWhichTakesTheFollowUp)
{
    actor.at = KTMapPosition(1, 2, 3, nullptr);
    auto toPoint = Movement::ToPoint(2, 32, 5, 19, QFGeoPoint2D(40, 50), 8, 4.0f, 0x4);
    EXPECT_EQ(toPoint->Kind(), KTSequenceKind::Movement);
    EXPECT_EQ(toPoint->targetPosition, QFGeoPoint2D(40, 50));
    EXPECT_EQ(toPoint->targetPosition.layer, 3);  // the actor's
    EXPECT_EQ(toPoint->direction, Movement::NoFacing);
    EXPECT_EQ(toPoint->GetSpeedFactor(), 1.0f);
    EXPECT_EQ(Movement::StepWithFacing(1, 38, 5, KTMapPosition(), 6, 0)->motion, Movement::NoMotion);
    KTSector area;
    // The target is the middle of the bounds: x (10 + 30) / 2 = 20 and y (20 + 60) / 2 = 40.
    // ToArea also adds bit 0x20 to the flags it is given, so 0x40 becomes 0x60.
    area.bounds = QFGeoBoundingBox2D(10, 20, 30, 60);
    area.layer = 1;
    auto toArea = Movement::ToArea(1, 32, 5, 19, &area, 0.0f, 0x40);
    EXPECT_EQ(toArea->targetPosition, QFGeoPoint2D(20, 40));
    EXPECT_EQ(toArea->targetPosition.sector, &area);
    EXPECT_EQ(toArea->flags, 0x60u);
    EXPECT_EQ(toArea->area, &area);

    // The clone takes the follow-up over and leaves the source without one, so the same sequence
    // is never owned twice. The speed does not travel: the source has 2.0 and the copy starts at
    // 1.0.
    toPoint->SetSpeed(2.0f);
    toPoint->followUp = std::make_unique<KTSequence>();
    KTSequence* followUp = toPoint->followUp.get();
    toPoint->direction = 7;
    auto clone = toPoint->Clone();
    auto& copy = static_cast<Movement&>(*clone);
    EXPECT_EQ(copy.followUp.get(), followUp);
    EXPECT_EQ(toPoint->followUp, nullptr);
    EXPECT_EQ(copy.GetSpeedFactor(), 1.0f);
    EXPECT_EQ(copy.motion, 19);
    EXPECT_EQ(copy.direction, 7);
    EXPECT_EQ(copy.targetElement, 8);
    EXPECT_EQ(copy.stopDistance, 4.0f);
    EXPECT_EQ(copy.flags, 0x4u);
    EXPECT_NE(copy.Id(), toPoint->Id());
}

TEST_F(MovementElementTest, TheRecordKeepsTheWalkAndTheLinkedElementOnlyWithLinks)
{
    // The record has to lead back to the same gate and sectors, compared below by pointer, so the
    // graph stays alive across both the write and the read.
    fixtures::GateGraphBuilder graph;
    graph.Route({true});
    auto m = Movement::ToPosition(1, 32, 5, 23, KTMapPosition(40, 50, 0, graph.Room(1)), 8, 4.0f, 0x4404);
    m->direction = 6;
    m->SetSpeed(1.5f);
    m->link = graph.Gate(0);
    m->area = graph.Room(0);
    m->followUp = std::make_unique<KTSequence>();
    m->followUp->AddElement(std::make_unique<KTSequenceElement>(1, 57, 5));
    KTSequenceElement other(1, 24, 5);
    m->linked = &other;
    for (bool withLinks : {false, true}) {
        SCOPED_TRACE(withLinks);
        {
            // The inner block ends the writing file's life before the same path is opened for
            // reading.
            QFFile file;
            ASSERT_EQ(file.Open(dir / "movement", QFFile::ModeWrite), 0);
            ASSERT_TRUE(m->Serialize(file, withLinks));
        }
        Movement back;
        // Set beforehand so that the null found after the read proves the read clears the pointer,
        // rather than leaving it as it was.
        back.linked = &other;
        QFFile file;
        ASSERT_EQ(file.Open(dir / "movement", QFFile::ModeRead), 0);
        ASSERT_TRUE(back.Serialize(file, withLinks));
        EXPECT_EQ(back.motion, 23);
        EXPECT_EQ(back.stopDistance, 4.0f);
        EXPECT_EQ(back.direction, 6);
        EXPECT_EQ(back.flags, 0x4404u);
        EXPECT_EQ(back.GetSpeedFactor(), 1.5f);
        EXPECT_EQ(back.targetElement, 8);
        EXPECT_EQ(back.link, graph.Gate(0));
        EXPECT_EQ(back.area, graph.Room(0));
        EXPECT_EQ(back.targetPosition, QFGeoPoint2D(40, 50));
        EXPECT_EQ(back.targetPosition.sector, graph.Room(1));
        ASSERT_NE(back.followUp, nullptr);
        ASSERT_EQ(back.followUp->ElementCount(), 1u);
        EXPECT_EQ(back.followUp->ElementAt(0).type, 57);
        // Without links the linked element reads as none; with them it waits for the fix-up.
        EXPECT_EQ(back.linked, nullptr);
    }
}

TEST_F(MovementElementTest, ADoorOrAreaOutsideTheGridsTablesFailsTheRead)
{
    // The route has a single gate, so an index of 7 in the record names no gate of the grid.
    fixtures::GateGraphBuilder graph;
    graph.Route({true});
    testsupport::CollectWarnings warnings;
    KTSector outside;  // an id the grid's table does not hold
    outside.id = 999;
    auto m = Movement::ToPosition(1, 32, 5, 19, KTMapPosition(), -1, 0.0f, 0);
    m->link = graph.Gate(0);
    {
        QFFile file;
        ASSERT_EQ(file.Open(dir / "movement", QFFile::ModeWrite), 0);
        ASSERT_TRUE(m->Serialize(file, false));
    }
    // The door's index (after the element's base record and the walk's numbers) made 7.
    std::string bytes = testsupport::ReadFile(dir.Path() / "movement");
    // The offset is counted from the record's end: 19 bytes follow the index, and the index itself
    // takes 4, so it starts 23 bytes before the end. A change to what the record stores after the
    // door must change this sum too. Writing the first byte is enough to turn the little-endian 0
    // into 7.
    const size_t door = bytes.size() - (4 + 4 + 4 + 2 + 4 + 1) - 4;
    bytes[door] = 7;
    testsupport::WriteFile(dir.Path() / "movement", bytes);
    Movement back;
    QFFile file;
    ASSERT_EQ(file.Open(dir / "movement", QFFile::ModeRead), 0);
    EXPECT_FALSE(back.Serialize(file, false));
    EXPECT_EQ(back.link, nullptr);
}

TEST_F(MovementElementTest, StateChangesGiveUpThePathAndReachTheLinkedAndTheFollowUp)
{
    auto sequence = std::make_unique<KTSequence>();
    auto m = Movement::ToPosition(1, 36, 5, 19, KTMapPosition(), -1, 0.0f, 0);
    // AddElement takes the pointer over, so the test keeps a reference to the element itself.
    Movement& walk = *m;
    sequence->AddElement(std::move(m));
    KTSequenceElement linked(1, 24, 5);
    walk.linked = &linked;
    walk.followUp = std::make_unique<KTSequence>();
    walk.followUp->AddElement(std::make_unique<KTSequenceElement>(1, 57, 5));
    // Going from Running to Waiting turns the type back into 32, whichever later command the walk
    // had reached; 36 and 35 are tried in turn.
    walk.SetState(KTCommandState::Running);
    walk.SetState(KTCommandState::Waiting);
    EXPECT_EQ(walk.type, 32);  // a waiting walk plans its path again
    walk.type = 35;
    walk.SetState(KTCommandState::Running);
    walk.SetState(KTCommandState::Waiting);
    EXPECT_EQ(walk.type, 32);
    walk.SetState(KTCommandState::Ended);
    EXPECT_EQ(linked.state, KTCommandState::Ended);
    // The actor hears of the linked element, the follow-up's and the walk.
    EXPECT_EQ(actor.ended, (std::vector<int32_t>{24, 57, 32}));
}

TEST_F(MovementElementTest, StyleRenewsTheOrdersThatWalk)
{
    // The second point is where the actor stands, so that order walks nowhere. A change of style
    // gives the other two the actor's animation 23 and leaves this one at 19.
    auto m = Walk({QFGeoPoint2D(10, 0), QFGeoPoint2D(0, 0), QFGeoPoint2D(20, 0)});
    m->flags = Movement::WalkFlag | Movement::CrouchFlag;
    m->SetState(KTCommandState::Running);
    const int32_t before = m->OrderAt(0).serial;
    m->SetMoveStyle(true, false);
    // The mask covers the four style bits, so the comparison also fails if the old walk or crouch
    // bit is left standing beside the new ones.
    EXPECT_EQ(m->flags & 0x60c0u, Movement::RunFlag | Movement::UprightFlag);
    EXPECT_EQ(m->motion, 23);
    EXPECT_EQ(Motions(*m), (std::vector<uint32_t>{23, 19, 23}));  // the one in place keeps its own
    // A renewed order gets a later serial, which tells it apart from the order it was before the
    // change.
    EXPECT_GT(m->OrderAt(0).serial, before);
    m->SetMoveMode(12);
    EXPECT_EQ(m->motion, 12);

    // In a sector that stops walks directly the style stays.
    KTSector stops;
    stops.directStop = 1;
    auto direct = Walk({QFGeoPoint2D(10, 0)});
    direct->targetPosition.sector = &stops;
    direct->SetMoveStyle(true, false);
    EXPECT_EQ(direct->flags, 0u);
}

TEST_F(MovementElementTest, CancelStopsShortOrEndsInADirectStopSector)
{
    actor.at = KTMapPosition(0, 0, 0, nullptr);
    auto m = Walk({QFGeoPoint2D(25, 0), QFGeoPoint2D(50, 0)});
    m->flags = 0x4;
    m->commandClass = 6;
    m->SetState(KTCommandState::Running);
    // A level above the element's class leaves it alone; a level equal to the class is enough to
    // cancel it. Here the class is 6, so 7 does nothing and 6 takes effect.
    m->Cancel(7);  // above the class: nothing
    EXPECT_EQ(m->OrderCount(), 2u);
    EXPECT_EQ(m->flags, 0x4u);
    m->Cancel(6);
    ASSERT_EQ(m->OrderCount(), 1u);
    EXPECT_EQ(m->OrderAt(0).animation, 18u);  // the stopping motion
    // The walk is not ended on the spot. Its two orders give way to a single stopping order at x =
    // 10, on the way from the actor at 0 to the first point at 25, and the element stays Running
    // until that is walked.
    EXPECT_NEAR(m->OrderAt(0).target.x, 10.0f, 1e-4);
    EXPECT_EQ(m->flags, 0u);
    EXPECT_EQ(m->state, KTCommandState::Running);

    KTSector stops;
    stops.directStop = 1;
    auto direct = Walk({QFGeoPoint2D(25, 0)});
    direct->targetPosition.sector = &stops;
    direct->SetState(KTCommandState::Running);
    direct->Cancel(6);  // a class not computed counts as 11
    EXPECT_TRUE(KTCommandState::IsFinal(direct->state));
}

TEST_F(MovementElementTest, RelabelStartTakesTheFirstStretch)
{
    // Distance 0 counts as 0.01: a new order that short is inserted before the first walk.
    auto m = Walk({QFGeoPoint2D(0, 0), QFGeoPoint2D(10, 0)});
    m->flags = KTSequenceElement::SlowWalkFlag;
    // The first order lies at the starting point and has no length, so it keeps motion 19. The
    // stretch begins on the leg after it, where the order to x = 0.01 is inserted in front of the
    // one to x = 10.
    m->RelabelStart(17, 19, 0.0f, QFGeoPoint2D(0, 0));
    ASSERT_EQ(Motions(*m), (std::vector<uint32_t>{19, 17, 19}));
    EXPECT_NEAR(m->OrderAt(1).target.x, 0.01f, 1e-6);
    EXPECT_EQ(m->OrderAt(1).directionOffset, 8);
    // A stretch longer than the first leg relabels it and splits the next.
    auto long_ = Walk({QFGeoPoint2D(5, 0), QFGeoPoint2D(20, 0)});
    // The stretch of 8 uses up the first leg of 5, and the remaining 3 reach into the next one.
    // That leg is split at x = 8: motion 17 up to there, 19 on to x = 20.
    long_->RelabelStart(17, 19, 8.0f, QFGeoPoint2D(0, 0));
    ASSERT_EQ(Motions(*long_), (std::vector<uint32_t>{17, 17, 19}));
    EXPECT_EQ(long_->OrderAt(1).target, QFGeoPoint2D(8, 0));
}

TEST_F(MovementElementTest, RelabelEndTakesTheLastStretch)
{
    // The stretch relabelled is the distance plus the element's stop distance, measured back from
    // the last point. In the first row that is 20 + 10 = 30, so the leg to 100 is split at 70. In
    // the second, the last leg takes 20 and the remaining 10 split the leg from 20 to 40 at 30. In
    // the vertical row, flag 0x400 shortens the 30 to about 24.6 in y, giving about 75.4.
    const struct {
        const char* name;
        std::vector<QFGeoPoint2D> points;
        uint32_t flags;
        float distance, stop;
        QFGeoPoint2D to;
        std::vector<uint32_t> motions;
        uint32_t inserted;  // the index of the order inserted
        QFGeoPoint2D at;
    } rows[] = {
        {"one leg of 100", {{100, 0}}, 0, 20, 10, {0, 0}, {19, 18}, 0, {70, 0}},
        {"legs of 20: the last consumed",
         {{20, 0}, {40, 0}, {60, 0}},
         0,
         20,
         10,
         {0, 0},
         {19, 19, 18, 18},
         1,
         {30, 0}},
        {"a vertical leg on the ground",
         {{0, 100}},
         0x400,
         20,
         10,
         {0, 0},
         {19, 18},
         0,
         {0, 100 - 30 * 0.8191520571708679f}},
        {"no earlier order: the leg from `to`", {{30, 0}}, 0, 5, 0, {0, 0}, {19, 18}, 0, {25, 0}},
        {"distance 0 counts as 0.01", {{10, 0}}, 0, 0, 0, {0, 0}, {19, 18}, 0, {9.99f, 0}},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        auto m = Walk(row.points);
        m->flags = row.flags;
        m->stopDistance = row.stop;
        m->RelabelEnd(18, 19, row.distance, row.to);
        // The inserted order keeps the old motion 19 and ends where the new one begins; the orders
        // after it carry 18.
        ASSERT_EQ(Motions(*m), row.motions);
        EXPECT_NEAR(m->OrderAt(row.inserted).target.x, row.at.x, 1e-3);
        EXPECT_NEAR(m->OrderAt(row.inserted).target.y, row.at.y, 1e-3);
    }
    // A way shorter than the stretch is relabelled whole and gets no new order.
    auto shortWay = Walk({QFGeoPoint2D(5, 0)});
    shortWay->RelabelEnd(18, 19, 20, QFGeoPoint2D(0, 0));
    EXPECT_EQ(Motions(*shortWay), std::vector<uint32_t>{18});
}

TEST_F(MovementElementTest, FollowedByAMoveAndDuplicateOrders)
{
    KTSequence s;
    // Three orders share the point (10, 0), so that the duplicate check further down has both
    // equal and differing neighbours to judge.
    auto first = Walk({QFGeoPoint2D(10, 0), QFGeoPoint2D(10, 0), QFGeoPoint2D(10, 0), QFGeoPoint2D(20, 0)});
    Movement& walk = *first;
    s.AddElement(std::move(first));
    EXPECT_FALSE(walk.IsFollowedByMove());
    KTSequenceElementGeneric& change = static_cast<KTSequenceElementGeneric&>(
        s.AddElement(std::make_unique<KTSequenceElementGeneric>(2, 100, 5)));
    EXPECT_TRUE(walk.IsFollowedByMove());
    // The element after the walk counts as its continuation only if the same actor carries it out.
    change.actorId = 6;  // another actor's
    EXPECT_FALSE(walk.IsFollowedByMove());
    // Orders are duplicates only if point and animation agree. The first two are equal and become
    // one; the third goes to the same point with 17 and stays, which leaves 19, 17, 19.
    walk.OrderAt(2).animation = 17;
    walk.DropDuplicateOrders();
    EXPECT_EQ(Motions(walk), (std::vector<uint32_t>{19, 17, 19}));
}

}  // namespace
