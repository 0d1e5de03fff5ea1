// The actor's commands and actions in a loaded world: ranking a new command against the
// current one, the straight walk or the path request of a go-to, the path's hand-over from the
// search thread into walk orders and the walk to the goal, failed searches given up, and the
// run of an order's action.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <vector>

#include "game/app/KTCodes.h"
#include "game/elements/KTElementActor.h"
#include "game/navigation/KTPathFinder.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/PathWorld.h"
#include "support/TestSupport.h"

namespace {

constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }
constexpr uint32_t kRun = 21;  // a walk the actor's own action run moves with
constexpr uint32_t kPlay = 10;
// The stops of a walk and of a run, played when a command reaches an actor on the move (under
// load the thread's paths come back steps apart, so some actors already walk when others'
// commands change).
constexpr uint32_t kWalkStop = 18;
constexpr uint32_t kRunStop = 22;

// Both animations in every direction: one cycle of a hundred frames of 4 units a step, long
// enough for a walk of the test's level (an order on a way ends at its animation's cycle end).
// The stops play the second animation's rows.
void FillTable(KTSprite& sprite, KTAnimationIndex& index)
{
    index.fill(KTNoRow);
    index[kRun] = 0;
    index[kPlay] = index[kWalkStop] = index[kRunStop] = 16;
    auto* table = new KTAnimationTable(32);
    for (KTAnimationRow& row : *table) {
        row.Resize(100);
        for (uint32_t i = 0; i < 100; ++i) row.steps[i] = 4;
    }
    sprite.table = table;
    sprite.ownsTable = 1;
    sprite.index = &index;
}

// An actor whose walk is the running animation of the table; it notes its voice lines.
class Mover : public KTElementActor {
public:
    Mover(uint32_t kind, KTSector* area, const QFGeoPoint2D& at) : KTElementActor(kind, true)
    {
        FillTable(sprite, index);
        m_placement.footprintBox = QFGeoBoundingBox2D(-12, -10, 12, 10);
        m_placement.sizeClass = 0;
        m_placement.layer = 0;
        m_placement.sector = area;
        SetPosture(KTPosture::Standing);
        SetMapPoint(at);
        m_placement.Update();
    }
    void Display() override {}
    int32_t SelectAnimationA(const KTSequenceElement&) override { return kRun; }
    void SayVoiceLine(uint32_t line) override { lines.push_back(line); }
    KTAnimationTable& Rows() { return *sprite.table; }
    KTAnimationIndex index{};
    std::vector<uint32_t> lines;
};

class KTElementActorCommandsTest : public ::testing::Test {
protected:
    KTElementActorCommandsTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              return dynamic_cast<KTElementActor*>(level.world->FindById(id));
          })
    {
        KTSequenceManager::SetCurrent(&manager);
        manager.SetPathCanceller([this](int32_t id) { level.world->CancelPathRequests(id); });
        // A character of the group in action: without one the mission is lost at once.
        level.world->AddElement(new KTElement(KTElementKind::PlayerCharacter, true), true, true, -1);
    }
    ~KTElementActorCommandsTest() override { KTSequenceManager::SetCurrent(nullptr); }

    Mover& Add(uint32_t kind, const QFGeoPoint2D& at)
    {
        auto* actor = new Mover(kind, level.Area(), at);
        level.world->AddElement(actor, false, true, -1);
        return *actor;
    }
    // A go-to of the actor, handed over as the sequence manager does.
    KTSequenceElement& GoTo(Mover& actor, const QFGeoPoint2D& goal, uint32_t flags = 0)
    {
        auto command =
            std::make_unique<KTSequenceElementMovement>(1, Code(ActorCommand::GoTo), actor.Id(), flags, 1.0f);
        command->targetPosition = KTMapPosition(goal.x, goal.y, 0, level.Area());
        KTSequenceElement& kept = *command;
        Hand(std::move(command));
        return kept;
    }
    KTSequenceElement& Plain(Mover& actor, ActorCommand type, int32_t commandClass)
    {
        auto command = std::make_unique<KTSequenceElement>(0, Code(type), actor.Id());
        command->commandClass = commandClass;
        KTSequenceElement& kept = *command;
        Hand(std::move(command));
        return kept;
    }
    template <class Done>
    bool StepUntil(Done done, int limit = 100000)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        for (int i = 0; !done(); ++i) {
            if (i > limit || std::chrono::steady_clock::now() > end) return false;
            level.world->Update();
            std::this_thread::yield();
        }
        return true;
    }

    // Handed over as the manager does when the command's turn comes in its queue.
    void Hand(std::unique_ptr<KTSequenceElement> command)
    {
        manager.CreateSequence(std::move(command));
        manager.RunQueue();
    }

    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    KTSequenceManager manager;
    worldtest::PathWorld level{pathtest::BlocksPlan()};
};

const QFGeoPoint2D kAbove(450, 200), kBelow(450, 460), kInsideBlock(450, 350);

TEST(ActorCommandRanking, ByTheTwoClasses)
{
    struct Row {
        int32_t current, incoming, answer;
    };
    // Two class-2 commands, the idle (9) against 10 and the others, class 0 taking everything
    // behind it, the crossing classes and the classes above 10.
    const Row rows[] = {{2, 2, 0},  {9, 10, 0}, {9, 0, 3},  {9, 8, 3}, {9, 9, 3}, {9, 12, 3}, {0, 2, 1},
                        {0, 12, 1}, {1, 2, 3},  {1, 3, 2},  {3, 0, 0}, {3, 1, 1}, {4, 3, 3},  {5, 5, 3},
                        {6, 1, 2},  {7, 9, 0},  {7, 11, 3}, {8, 0, 2}, {8, 7, 2}, {8, 10, 0}, {12, 10, 3}};
    for (const Row& r : rows)
        EXPECT_EQ(KTElementActor::CompareClasses(r.current, r.incoming), r.answer)
            << r.current << " " << r.incoming;
    EXPECT_EQ(KTElementActor::CommandClassOf(42, 0), 0);
    EXPECT_EQ(KTElementActor::CommandClassOf(32, 0x2), 0);
    EXPECT_EQ(KTElementActor::CommandClassOf(32, 0), 8);
    EXPECT_EQ(KTElementActor::CommandClassOf(25, 0), 10);
    EXPECT_EQ(KTElementActor::CommandClassOf(159, 0), 7);
}

TEST_F(KTElementActorCommandsTest, ReceptionRefusesChainsOrReplaces)
{
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    // Type 0 is done at once.
    EXPECT_EQ(Plain(actor, ActorCommand::Nothing, 10).state, KTCommandState::Done);
    // Two class-2 commands: the second is refused while the first runs.
    KTSequenceElement& first = Plain(actor, ActorCommand::WaitForever, 2);
    EXPECT_EQ(actor.currentCommand, &first);
    EXPECT_EQ(first.state, KTCommandState::Running);
    EXPECT_EQ(Plain(actor, ActorCommand::WaitForever, 2).state, KTCommandState::Refused);
    // A class-3 command runs first; the class-2 one waits behind it.
    KTSequenceElement& urgent = Plain(actor, ActorCommand::WaitForever, 3);
    EXPECT_EQ(actor.currentCommand, &urgent);
    EXPECT_EQ(first.state, KTCommandState::Waiting);
    EXPECT_EQ(urgent.waiting, &first);
    // While the idle runs a class-10 command is refused, a class-8 one replaces it.
    urgent.SetState(KTCommandState::Done);
    first.SetState(KTCommandState::Done);
    KTSequenceElement& idle = Plain(actor, ActorCommand::WaitForever, KTElementActor::IdleClass);
    actor.idleCommand = &idle;
    EXPECT_EQ(Plain(actor, ActorCommand::WaitForever, 10).state, KTCommandState::Refused);
    EXPECT_EQ(actor.currentCommand, &idle);
    Plain(actor, ActorCommand::WaitForever, 8);
    EXPECT_EQ(idle.state, KTCommandState::Ended);
    EXPECT_EQ(actor.idleCommand, nullptr);
}

TEST_F(KTElementActorCommandsTest, AGoToBehindACrossingStartedThisTickIsRefused)
{
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    auto crossing = std::make_unique<KTSequenceElement>(0, Code(ActorCommand::CrossLink), actor.Id());
    crossing->commandClass = 0;
    crossing->AddOrder(KTActorAction::Wait);
    KTSequenceElement& kept = *crossing;
    manager.RegisterSequence([&] {
        auto s = std::make_unique<KTSequence>();
        s->AddElement(std::move(crossing));
        return s;
    }());
    actor.currentCommand = &kept;
    actor.startedThisTick = 1;
    EXPECT_EQ(GoTo(actor, QFGeoPoint2D(300, 150)).state, KTCommandState::Refused);
    actor.startedThisTick = 0;
    KTSequenceElement& later = GoTo(actor, QFGeoPoint2D(300, 150));
    EXPECT_EQ(later.state, KTCommandState::Waiting);
    EXPECT_EQ(kept.waiting, &later);
}

TEST_F(KTElementActorCommandsTest, RestingOrderByThePostureAtReception)
{
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    for (const auto& [posture, orders] : {std::pair{1u, 1u}, std::pair{2u, 1u}, std::pair{5u, 0u}}) {
        KTSequenceElement idle(0, Code(ActorCommand::Idle), actor.Id());
        idle.postureAtReception = posture;
        actor.ExecuteCommand(idle, 0);
        ASSERT_EQ(idle.OrderCount(), orders) << posture;
        if (orders) {
            EXPECT_EQ(idle.OrderAt(0).animation, posture == 1 ? 0u : 7u);
        }
    }
}

TEST_F(KTElementActorCommandsTest, AFreeGoToWalksStraight)
{
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    KTSequenceElement& go = GoTo(actor, QFGeoPoint2D(300, 150));
    EXPECT_EQ(go.type, Code(ActorCommand::Walking));
    ASSERT_EQ(go.OrderCount(), 1u);
    EXPECT_EQ(go.OrderAt(0).animation, kRun);
    EXPECT_EQ(go.OrderAt(0).target, QFGeoPoint2D(300, 150));
    EXPECT_TRUE(level.world->PathFinder().Requests().empty());
    ASSERT_TRUE(StepUntil([&] { return actor.currentCommand != &go; }, 200));
    EXPECT_NEAR(actor.MapPoint().x, 300.0f, 4.0f);
    EXPECT_NEAR(actor.MapPoint().y, 150.0f, 4.0f);
}

// Blocked: the wait order, type 36 and one request (priority 0 for a player character); the
// path comes back as walk orders and the actor walks round the block to the goal.
TEST_F(KTElementActorCommandsTest, ABlockedGoToWaitsForItsPathAndArrives)
{
    for (const uint32_t kind : {KTElementKind::PlayerCharacter, KTElementKind::Civilian}) {
        Mover& actor = Add(kind, kAbove);
        KTSequenceElement& go = GoTo(actor, kBelow);
        EXPECT_EQ(go.type, Code(ActorCommand::WaitingForPath));
        ASSERT_EQ(go.OrderCount(), 1u);
        EXPECT_EQ(go.OrderAt(0).animation, static_cast<uint32_t>(KTActorAction::Wait));
        ASSERT_EQ(level.world->PathFinder().Requests().size(), 1u);
        const KTPathRequest& request = *level.world->PathFinder().Requests()[0];
        EXPECT_EQ(request.priority, kind == KTElementKind::PlayerCharacter ? 0 : 1);
        EXPECT_EQ(request.sequenceElementId, go.Id());
        EXPECT_EQ(request.orderCode, kRun);
        // The first order of the walk is the wait order, renewed.
        level.world->StartPathFinder();
        const int32_t waitSerial = go.OrderAt(0).serial;
        ASSERT_TRUE(StepUntil([&] { return go.type == Code(ActorCommand::Walking); }));
        ASSERT_GE(go.OrderCount(), 2u);
        EXPECT_NE(go.OrderAt(0).serial, waitSerial);
        for (uint32_t i = 0; i < go.OrderCount(); ++i) EXPECT_EQ(go.OrderAt(i).animation, kRun);
        EXPECT_EQ(go.OrderAt(go.OrderCount() - 1).target, kBelow);
        ASSERT_TRUE(StepUntil([&] { return actor.currentCommand != &go; }, 2000));
        EXPECT_NEAR(actor.MapPoint().x, kBelow.x, 4.0f);
        EXPECT_NEAR(actor.MapPoint().y, kBelow.y, 4.0f);
        level.world->StopPathFinder();
        level.world->RemoveElement(&actor, true, false);
        delete &actor;
    }
}

// The hand-over's edge cases, on the waiting command itself.
TEST_F(KTElementActorCommandsTest, OnePointPathsAndMovedStarts)
{
    Mover& actor = Add(KTElementKind::Civilian, kAbove);
    KTSequenceElement& go = GoTo(actor, kBelow);
    ASSERT_EQ(go.type, Code(ActorCommand::WaitingForPath));
    KTPathRequest request;
    request.sequenceElementId = go.Id();
    request.SetStopDistance(6.0f);
    request.orderTargetId = 77;
    actor.TakePath(request, {kAbove});
    EXPECT_EQ(go.type, Code(ActorCommand::Walking));
    EXPECT_EQ(go.OrderCount(), 1u);  // only the wait order
    EXPECT_EQ(go.OrderAt(0).animation, static_cast<uint32_t>(KTActorAction::Wait));

    go.type = Code(ActorCommand::WaitingForPath);
    request.startMoved = 1;
    const QFGeoPoint2D moved(452, 205), corner(380, 290);
    actor.TakePath(request, {moved, corner, kBelow});
    ASSERT_EQ(go.OrderCount(), 3u);
    EXPECT_EQ(go.OrderAt(0).target, moved);
    EXPECT_EQ(go.OrderAt(1).target, corner);
    EXPECT_EQ(go.OrderAt(2).target, kBelow);
    EXPECT_FLOAT_EQ(go.OrderAt(2).arrivalDistance, 6.0f);
    EXPECT_EQ(go.OrderAt(2).targetElement, 77);
    EXPECT_EQ(go.OrderAt(1).targetElement, -1);

    // A stance order still playing ahead of the wait (the search came back within a tick):
    // it plays first, and the walk takes the wait's place with nothing left between its steps.
    go.RemoveAllOrders();
    go.AddOrder(2);
    go.AddOrder(KTActorAction::Wait);
    go.type = Code(ActorCommand::WaitingForPath);
    request.startMoved = 0;
    actor.TakePath(request, {kAbove, corner, kBelow});
    ASSERT_EQ(go.OrderCount(), 3u);
    EXPECT_EQ(go.OrderAt(0).animation, 2u);
    EXPECT_EQ(go.OrderAt(1).target, corner);
    EXPECT_EQ(go.OrderAt(2).target, kBelow);
    EXPECT_EQ(go.OrderAt(2).animation, go.OrderAt(1).animation);
}

// A failed search: the player character gives up with voice line 2 on the 101st step, the
// other silently; the command is refused. Ending the waiting command drops its request at once.
TEST_F(KTElementActorCommandsTest, FailedPathsAreGivenUpOrDroppedWithTheirCommand)
{
    level.world->StartPathFinder();
    for (const uint32_t kind : {KTElementKind::PlayerCharacter, KTElementKind::Civilian}) {
        SCOPED_TRACE(kind);
        Mover& actor = Add(kind, QFGeoPoint2D(150, 150));
        KTSequenceElement& go = GoTo(actor, kInsideBlock);
        ASSERT_TRUE(StepUntil([&] { return !level.world->FailedPathRequests().empty(); }));
        const uint32_t failed = level.world->FailedPathRequests()[0]->failureTick;
        while (level.world->TickCount() < failed + KTEngine::FailedPathWait) level.world->Update();
        EXPECT_EQ(go.state, KTCommandState::Running);
        level.world->Update();
        EXPECT_TRUE(level.world->FailedPathRequests().empty());
        EXPECT_EQ(go.state, KTCommandState::Refused);
        EXPECT_EQ(go.type, Code(ActorCommand::Walking));
        EXPECT_EQ(actor.lines, kind == KTElementKind::PlayerCharacter ? std::vector<uint32_t>{2}
                                                                      : std::vector<uint32_t>{});
    }
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 600));
    KTSequenceElement& go = GoTo(actor, kInsideBlock);
    ASSERT_TRUE(StepUntil([&] { return !level.world->FailedPathRequests().empty(); }));
    go.SetState(KTCommandState::Ended);
    EXPECT_TRUE(level.world->FailedPathRequests().empty());
    EXPECT_EQ(go.type, Code(ActorCommand::GoTo));
}

TEST_F(KTElementActorCommandsTest, ActionRuns)
{
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    // An unknown code answers 4 and its command is refused.
    auto odd = std::make_unique<KTSequenceElementGeneric>(0, Code(ActorCommand::PlayIdleAction), actor.Id());
    odd->AddField(26, 777);
    odd->commandClass = 8;
    KTSequenceElement& oddKept = *odd;
    Hand(std::move(odd));
    ASSERT_EQ(actor.currentCommand, &oddKept);
    EXPECT_EQ(actor.RunAction(actor.currentOrder), KTActionStatus::Refused);
    level.world->Update();
    EXPECT_EQ(oddKept.state, KTCommandState::Refused);

    // 631 plays the command's animation once, then a new command plays it again.
    auto repeat =
        std::make_unique<KTSequenceElementGeneric>(0, Code(ActorCommand::ScriptAnimationRepeat), actor.Id());
    repeat->AddField(26, static_cast<int32_t>(kPlay));
    repeat->commandClass = 8;
    KTSequenceElement& repeatKept = *repeat;
    Hand(std::move(repeat));
    ASSERT_EQ(actor.currentCommand, &repeatKept);
    ASSERT_EQ(repeatKept.OrderAt(0).animation, static_cast<uint32_t>(KTActorAction::ScriptAnimationRepeat));
    const uint32_t before = manager.SequenceCount();
    ASSERT_TRUE(StepUntil([&] { return manager.SequenceCount() > before; }, 300));
    KTSequenceElement& again = manager.SequenceAt(manager.SequenceCount() - 1).ElementAt(0);
    EXPECT_EQ(again.type, Code(ActorCommand::ScriptAnimationHold));
    EXPECT_EQ(again.FieldOr(26, -1), static_cast<int32_t>(kPlay));

    // A dormant actor's action goes on; no order is finished.
    actor.dormant = 1;
    EXPECT_EQ(actor.RunAction(nullptr), KTActionStatus::Running);
    actor.dormant = 0;
    EXPECT_EQ(actor.RunAction(nullptr), KTActionStatus::Finished);
}

TEST_F(KTElementActorCommandsTest, ADeadActorDoesNotWalk)
{
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    actor.SetPosture(KTPosture::Dead);
    KTSequenceElement go(1, Code(ActorCommand::GoTo), actor.Id());
    go.targetPosition = KTMapPosition(300, 150, 0, level.Area());
    actor.ExecuteCommand(go, 0);
    EXPECT_TRUE(warnings.Saw("VERBOTEN: Dead man walking !"));
    EXPECT_EQ(go.OrderCount(), 0u);
}

TEST(ActorStances, NormalisedForTheWalk)
{
    struct Row {
        int32_t from;
        bool a, b;
        int32_t to;
    };
    const Row rows[] = {{0, false, false, 2}, {1, false, true, 3}, {6, true, false, 2},
                        {3, true, false, 2},  {3, false, true, 3}, {4, true, true, 4}};
    KTEngine world(nullptr, 800, 600);
    for (const Row& r : rows) {
        KTElementActor actor(KTElementKind::Civilian, true);
        actor.stance = r.from;
        actor.NormaliseStance(r.a, r.b);
        EXPECT_EQ(actor.stance, r.to) << r.from;
    }
}

}  // namespace

namespace {

// Twenty actors at once ask for their ways round the block; every path comes back from the
// search thread as walk orders ending at the actor's goal.
TEST_F(KTElementActorCommandsTest, PathsForTwentyActorsComeBackFromTheThread)
{
    struct Walk {
        Mover* actor;
        KTSequenceElement* go;
        QFGeoPoint2D goal;
    };
    std::vector<Walk> walks;
    level.world->StartPathFinder();
    for (int i = 0; i < 20; ++i) {
        const float x = 410.0f + 20.0f * static_cast<float>(i % 5), row = 30.0f * static_cast<float>(i / 5);
        Mover& actor =
            Add(i % 2 ? KTElementKind::PlayerCharacter : KTElementKind::Civilian, QFGeoPoint2D(x, 180 + row));
        const QFGeoPoint2D goal(x, 440 + row);
        walks.push_back({&actor, &GoTo(actor, goal), goal});
        ASSERT_EQ(walks.back().go->type, Code(ActorCommand::WaitingForPath)) << i;
    }
    // Each walk is read on the step its path came: the actors that got theirs early walk on
    // while a slow thread still searches for the others.
    std::vector<size_t> ordersOnArrival(walks.size(), 0);
    std::vector<QFGeoPoint2D> lastTargets(walks.size());
    ASSERT_TRUE(StepUntil([&] {
        bool all = true;
        for (size_t i = 0; i < walks.size(); ++i) {
            const Walk& w = walks[i];
            if (ordersOnArrival[i] == 0 && w.go->type == Code(ActorCommand::Walking) &&
                w.go->OrderCount() > 0) {
                ordersOnArrival[i] = w.go->OrderCount();
                lastTargets[i] = w.go->OrderAt(w.go->OrderCount() - 1).target;
            }
            all = all && ordersOnArrival[i] > 0;
        }
        return all;
    }));
    for (size_t i = 0; i < walks.size(); ++i) {
        EXPECT_GE(ordersOnArrival[i], 2u) << i;
        EXPECT_EQ(lastTargets[i], walks[i].goal) << i;
    }
    EXPECT_TRUE(level.world->FailedPathRequests().empty());
    EXPECT_TRUE(level.world->PathFinder().Requests().empty());
}

}  // namespace

namespace {

// Following a target: near it (within 1.05 x the stop distance) the follow waits in place; far
// from it, it re-plans only once its wait ticks ran out and the target moved more than 10.0.
TEST_F(KTElementActorCommandsTest, AFollowWaitsNearAndReplansOnlyAfterItsTicksAndAMove)
{
    Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
    Mover& target = Add(KTElementKind::Civilian, QFGeoPoint2D(170, 150));
    auto follow = std::make_unique<KTSequenceElementMovement>(1, Code(ActorCommand::WaitForever), actor.Id(),
                                                              KTSequenceElement::FollowTargetFlag, 1.0f);
    follow->targetElement = target.Id();
    follow->stopDistance = 20.0f;
    follow->commandClass = 8;
    KTOrder& order = *follow->AddOrder(kRun);
    order.target = QFGeoPoint2D(170, 150);
    KTSequenceElement& command = *follow;
    manager.RegisterSequence([&] {
        auto s = std::make_unique<KTSequence>();
        s->AddElement(std::move(follow));
        return s;
    }());
    actor.currentCommand = &command;
    actor.plannedTargetPosition = target.MapPosition();
    const uint32_t sequences = manager.SequenceCount();

    // 20.9 away: near; the order restarts with a new id.
    target.SetMapPoint(QFGeoPoint2D(170.9f, 150));
    actor.waitTicks = 5;
    const int32_t serial = order.serial;
    EXPECT_EQ(actor.FollowStep(order, nullptr, kRun, KTSprite::WayKind), KTActionStatus::Running);
    EXPECT_NE(order.serial, serial);
    EXPECT_EQ(actor.waitTicks, 4);

    // Far, the target moved 40 but wait ticks are left: it walks on.
    target.SetMapPoint(QFGeoPoint2D(210, 150));
    actor.waitTicks = 1;
    EXPECT_EQ(actor.FollowStep(order, nullptr, kRun, KTSprite::WayKind), KTActionStatus::Running);
    EXPECT_EQ(manager.SequenceCount(), sequences);
    // No ticks left, but the target stands within 10.0 of where it was planned.
    actor.plannedTargetPosition = KTMapPosition(205, 150, 0, level.Area());
    actor.waitTicks = 0;
    EXPECT_EQ(actor.FollowStep(order, nullptr, kRun, KTSprite::WayKind), KTActionStatus::Running);
    EXPECT_EQ(manager.SequenceCount(), sequences);
    // No ticks left and a move of 10.5: planned again, the follow ends.
    actor.plannedTargetPosition = KTMapPosition(199.5f, 150, 0, level.Area());
    actor.waitTicks = 0;
    EXPECT_EQ(actor.FollowStep(order, nullptr, kRun, KTSprite::WayKind), KTActionStatus::Running);
    EXPECT_EQ(manager.SequenceCount(), sequences + 1);
    EXPECT_EQ(command.state, KTCommandState::Ended);
    EXPECT_EQ(actor.plannedTargetPosition.x, 210.0f);
}

// A finished walk with a stop to come, the target having moved: the stop's speed, not the
// walk's, sets how far off the target may stand before the follow plans again.
TEST_F(KTElementActorCommandsTest, AFollowsReplanLimitIsTheComingStopsSpeed)
{
    struct Row {
        float walkSpeed, stopSpeed;
        bool replans;
    };
    // 60 from the target with a stop distance of 20: the limit is ((speed + 20) x 1.05)^2.
    for (const Row& row : {Row{1, 60, false}, Row{60, 1, true}, Row{60, 20, true}}) {
        Mover& actor = Add(KTElementKind::Civilian, QFGeoPoint2D(150, 150));
        Mover& target = Add(KTElementKind::Civilian, QFGeoPoint2D(210, 150));
        for (uint32_t r = 0; r < 32; ++r) actor.Rows()[r].speed = r < 16 ? row.walkSpeed : row.stopSpeed;
        auto follow = std::make_unique<KTSequenceElementMovement>(
            1, Code(ActorCommand::WaitForever), actor.Id(), KTSequenceElement::FollowTargetFlag, 1.0f);
        follow->targetElement = target.Id();
        follow->stopDistance = 20.0f;
        follow->commandClass = 8;
        // A walk that ends where the actor stands, then the walk's stop.
        KTOrder& order = *follow->AddOrder(kRun);
        order.target = QFGeoPoint2D(150, 150);
        KTOrder& stop = *follow->AddOrder(kWalkStop);
        stop.target = QFGeoPoint2D(150, 150);
        KTSequenceElement& command = *follow;
        manager.RegisterSequence([&] {
            auto s = std::make_unique<KTSequence>();
            s->AddElement(std::move(follow));
            return s;
        }());
        actor.currentCommand = &command;
        actor.plannedTargetPosition = KTMapPosition(170, 150, 0, level.Area());
        actor.waitTicks = 5;
        const uint32_t sequences = manager.SequenceCount();
        const uint32_t status = actor.FollowStep(order, &stop, kRun, 0);
        EXPECT_EQ(status, row.replans ? KTActionStatus::Running : KTActionStatus::Finished) << row.stopSpeed;
        EXPECT_EQ(manager.SequenceCount(), sequences + (row.replans ? 1u : 0u)) << row.stopSpeed;
        actor.currentCommand = nullptr;
    }
}

}  // namespace
