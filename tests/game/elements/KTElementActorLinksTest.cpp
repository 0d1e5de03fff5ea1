// An actor crossing a sector link: the orders each kind of link gives, the passage test, the
// crossing step that moves the actor over; the areas' questions of the waiting commands, the
// end of a walk drawn onto its guide, the walk round a cornered area and the watching sectors.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "game/app/KTCodes.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementActor.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorLink.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/level/KTSectorScript.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTEngine.h"
#include "support/TestSupport.h"
#include "tools/LevelGridBuilder.h"

namespace {

constexpr uint32_t kWalk = 21;
constexpr int32_t Code(ActorCommand c) { return static_cast<int32_t>(c); }

class Crosser : public KTElementActor {
public:
    explicit Crosser(uint32_t kind = KTElementKind::Civilian) : KTElementActor(kind, true)
    {
        m_placement.footprintBox = QFGeoBoundingBox2D(-8, -6, 8, 6);
        m_placement.layer = 0;
    }
    void Display() override {}
    int32_t SelectAnimationA(const KTSequenceElement&) override { return kWalk; }
    void StandIn(KTSector* area, const QFGeoPoint2D& at, uint16_t layer = 0)
    {
        m_placement.layer = layer;
        m_placement.sector = area;
        SetMapPoint(at);
        m_placement.Update();
    }
    KTPositionInterface& Place() { return m_placement; }
};

// An area that notes the gate operations it hears and answers the proceed question as set.
class NotingArea : public KTSectorMotionArea {
public:
    NotingArea(std::vector<std::string>& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    bool CanProceed(const KTLevelActor*, const KTGateBase* gate) override
    {
        askedWith = gate;
        return proceed;
    }
    void OnEnter(KTLevelActor*, KTGateBase*) override { m_log.push_back("enter " + m_name); }
    void OnLeave(KTLevelActor*, KTGateBase*) override { m_log.push_back("leave " + m_name); }
    bool proceed = false;
    const KTGateBase* askedWith = nullptr;

private:
    std::vector<std::string>& m_log;
    std::string m_name;
};

class RefusingLink : public KTSectorLink {
public:
    bool CanPass(uint8_t, const KTLevelActor*, uint8_t) const override { return false; }
};

struct Order {
    uint32_t action;
    QFGeoPoint2D target;
    bool operator==(const Order& o) const { return action == o.action && target == o.target; }
};
std::ostream& operator<<(std::ostream& out, const Order& o)
{
    return out << o.action << "@(" << o.target.x << "," << o.target.y << ")";
}

std::vector<Order> OrdersOf(KTSequenceElement& command)
{
    std::vector<Order> out;
    for (uint32_t i = 0; i < command.OrderCount(); ++i)
        out.push_back({command.OrderAt(i).animation, command.OrderAt(i).target});
    return out;
}

class KTActorLinks : public ::testing::Test {
protected:
    KTActorLinks()
    {
        link.endA = KTMapPosition(100, 100, 0, &a);
        link.endB = KTMapPosition(300, 100, 1, &b);
        link.middle = QFGeoPoint2D(200, 100);
        lift.liftLevel = 1;
    }
    std::unique_ptr<KTSequenceElement> Crossing(KTSectorLink& over, uint32_t posture = 1)
    {
        auto command = std::make_unique<KTSequenceElement>(0, Code(ActorCommand::CrossLink), actor.Id());
        command->link = &over;
        command->postureAtReception = posture;
        command->crossingAction = 77;
        return command;
    }

    testsupport::FatalThrows fatal;
    std::vector<std::string> log;
    NotingArea a{log, "A"}, b{log, "B"};
    KTSectorLift lift;
    KTSectorLink link;
    Crosser actor;
};

const QFGeoPoint2D kA(100, 100), kMiddle(200, 100), kB(300, 100);

TEST_F(KTActorLinks, EachKindOfLinkGivesItsOrders)
{
    constexpr uint32_t Step = KTActorAction::CrossingStep;
    struct Case {
        int32_t kind;
        bool pc;
        bool cornerA, cornerB;
        bool fromB;
        bool liftA;
        std::vector<Order> orders;
    };
    const std::vector<Case> cases = {
        // The paused walks: a player character waits at the middle.
        {1, false, false, false, false, false, {{kWalk, kMiddle}, {Step, {}}, {kWalk, kB}, {Step, {}}}},
        {8,
         true,
         false,
         false,
         false,
         false,
         {{kWalk, kMiddle}, {KTActorAction::CrossingPause, {}}, {Step, {}}, {kWalk, kB}, {Step, {}}}},
        {9, false, false, false, true, false, {{kWalk, kMiddle}, {Step, {}}, {kWalk, kA}, {Step, {}}}},
        // The plain walks, and round the corner where an area has the corner flag.
        {0, false, false, false, false, false, {{kWalk, kMiddle}, {Step, {}}, {kWalk, kB}, {Step, {}}}},
        {10, true, false, false, true, false, {{kWalk, kMiddle}, {Step, {}}, {kWalk, kA}, {Step, {}}}},
        {3,
         false,
         false,
         true,
         false,
         false,
         {{KTActorAction::CornerEnter, kMiddle}, {Step, {}}, {KTActorAction::CornerLeave, kB}, {Step, {}}}},
        {7,
         false,
         true,
         false,
         false,
         false,
         {{KTActorAction::CornerEnterFromCorner, kMiddle},
          {Step, {}},
          {KTActorAction::CornerLeaveFromCorner, kB},
          {Step, {}}}},
        // The lift's doors, with the command's crossing action while the lift is there.
        {5, false, false, false, false, true, {{77, kMiddle}, {Step, {}}, {77, kB}, {Step, {}}}},
        {4, false, false, false, false, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "kind " << c.kind);
        Crosser crosser(c.pc ? KTElementKind::PlayerCharacter : KTElementKind::Civilian);
        KTSectorMotionArea& areaA = c.liftA ? static_cast<KTSectorMotionArea&>(lift) : a;
        areaA.hasLooseCornerLines = c.cornerA;
        b.hasLooseCornerLines = c.cornerB;
        link.linkKind = c.kind;
        link.endA.sector = &areaA;
        crosser.StandIn(c.fromB ? static_cast<KTSector*>(&b) : &areaA, c.fromB ? kB : kA);
        auto command = Crossing(link);
        crosser.ExecuteCommand(*command, 0);
        EXPECT_EQ(OrdersOf(*command), c.orders);
        EXPECT_EQ(crosser.Place().crossingLink, &link);
        EXPECT_EQ(crosser.Place().crossingSide, c.fromB ? 1 : 0);
        if (c.pc && c.kind == 8) {
            // The pause lasts 0.03 a unit of the way from the near side to the middle.
            EXPECT_FLOAT_EQ(command->OrderAt(1).arrivalDistance, 3.0f);
        }
    }
    // Received crawling, the walks are slow.
    link.linkKind = 0;
    link.endA.sector = &a;
    a.hasLooseCornerLines = b.hasLooseCornerLines = 0;
    actor.StandIn(&a, kA);
    auto crawling = Crossing(link, 13);
    actor.ExecuteCommand(*crawling, 0);
    ASSERT_EQ(crawling->OrderCount(), 4u);
    EXPECT_EQ(crawling->OrderAt(0).directionOffset, 8);
    EXPECT_EQ(crawling->OrderAt(2).directionOffset, 8);
}

TEST_F(KTActorLinks, ALinkThatRefusesPassageRefusesTheCommandAndAddsNoOrders)
{
    RefusingLink closed;
    closed.endA = link.endA;
    closed.endB = link.endB;
    actor.StandIn(&a, kA);
    auto command = Crossing(closed);
    actor.ExecuteCommand(*command, 0);
    EXPECT_EQ(command->state, KTCommandState::Refused);
    EXPECT_EQ(command->OrderCount(), 0u);
    EXPECT_EQ(actor.Place().crossingLink, nullptr);
    // Without a link there is nothing to cross either.
    auto none = Crossing(closed);
    none->link = nullptr;
    actor.ExecuteCommand(*none, 0);
    EXPECT_EQ(none->state, KTCommandState::Refused);
}

TEST_F(KTActorLinks, TheFirstCrossingStepMovesTheActorOverTheSecondMarksTheArrival)
{
    struct Refreshes : KTMessageListener {
        Refreshes() { KTMessenger::GetInstance()->AddListener(this); }
        ~Refreshes() override { KTMessenger::GetInstance()->RemoveListener(this); }
        bool HandleEvent(KTMessage& message) override
        {
            if (auto* code = dynamic_cast<KTMessageCode*>(&message);
                code && code->code == GameCommand::Refresh)
                ++count;
            return false;
        }
        int count = 0;
    } refreshes;
    actor.StandIn(&a, kA);
    auto command = Crossing(link);
    actor.ExecuteCommand(*command, 0);
    KTOrder& step = command->OrderAt(1);
    ASSERT_EQ(step.animation, static_cast<uint32_t>(KTActorAction::CrossingStep));
    EXPECT_EQ(actor.RunAction(&step), KTActionStatus::Finished);
    // From side A: into B's area and floor, the area left told first.
    EXPECT_EQ(actor.Placement().sector, &b);
    EXPECT_EQ(actor.Placement().layer, 1);
    EXPECT_EQ(actor.Place().crossingLink, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"leave A", "enter B"}));
    EXPECT_EQ(actor.Place().arrived, 0);
    EXPECT_EQ(actor.pending2D, 0);
    EXPECT_EQ(refreshes.count, 1);
    EXPECT_EQ(actor.RunAction(&command->OrderAt(3)), KTActionStatus::Finished);
    EXPECT_EQ(actor.Place().arrived, 1);
    EXPECT_EQ(actor.Placement().sector, &b);
    EXPECT_EQ(log.size(), 2u);
    EXPECT_EQ(refreshes.count, 2);

    // Back from side B over a cornered link: onto A's point by a pending move.
    log.clear();
    b.hasLooseCornerLines = 1;
    link.linkKind = 0;
    auto back = Crossing(link);
    actor.ExecuteCommand(*back, 0);
    EXPECT_EQ(actor.Place().crossingSide, 1);
    actor.RunAction(&back->OrderAt(1));
    EXPECT_EQ(actor.Placement().sector, &a);
    EXPECT_EQ(actor.Placement().layer, 0);
    EXPECT_EQ(actor.pending2D, 1);
    EXPECT_EQ(actor.pendingPosition, kA);
    EXPECT_EQ(log, (std::vector<std::string>{"leave B", "enter A"}));
}

// The waiting commands ask the area their target names whether the actor may go on through
// their link: the action 602 until it may, and the update's end of types 28 and 29.
class KTActorWaits : public ::testing::Test {
protected:
    KTActorWaits()
        : manager([this](int32_t id) -> KTSequenceActor* { return id == actor.Id() ? &actor : nullptr; })
    {
        KTSequenceManager::SetCurrent(&manager);
    }
    ~KTActorWaits() override { KTSequenceManager::SetCurrent(nullptr); }
    KTSequenceElement& Current(std::unique_ptr<KTSequenceElement> command, uint32_t action)
    {
        command->AddOrder(action);
        KTSequenceElement& kept = *command;
        manager.CreateSequence(std::move(command));
        actor.currentCommand = &kept;
        return kept;
    }

    testsupport::FatalThrows fatal;
    std::vector<std::string> log;
    NotingArea area{log, "A"};
    KTSectorLink gate;
    KTSequenceManager manager;
    Crosser actor;
};

TEST_F(KTActorWaits, TheAreasProceedQuestionEndsTheWait)
{
    auto waiting = std::make_unique<KTSequenceElement>(0, Code(ActorCommand::WaitForSector), actor.Id());
    waiting->targetPosition = KTMapPosition(10, 10, 0, &area);
    waiting->link = &gate;
    KTSequenceElement& command = Current(std::move(waiting), KTActorAction::WaitForSector);
    EXPECT_EQ(actor.RunAction(&command.OrderAt(0)), KTActionStatus::Running);
    EXPECT_EQ(area.askedWith, &gate);
    actor.Update();
    EXPECT_EQ(command.state, KTCommandState::New);
    area.proceed = true;
    EXPECT_EQ(actor.RunAction(&command.OrderAt(0)), KTActionStatus::Finished);
    actor.Update();
    EXPECT_EQ(command.state, KTCommandState::Done);
    // A target that is no area never lets the actor on.
    KTSector plain;
    auto nowhere = std::make_unique<KTSequenceElement>(0, Code(ActorCommand::WaitForSector), actor.Id());
    nowhere->targetPosition = KTMapPosition(10, 10, 0, &plain);
    EXPECT_EQ(actor.RunAction(&Current(std::move(nowhere), KTActorAction::WaitForSector).OrderAt(0)),
              KTActionStatus::Running);
}

TEST_F(KTActorWaits, AWaitForADoorEndsWhenTheDoorIsNotOpen)
{
    fixtures::LevelGridBuilder builder(4, 4, 1);
    const auto grid = builder.Compile();
    // A door without a patch stands open; field 32 names it by its place in the gate table.
    auto* door = new KTDoor;
    grid->Gates().Add(door);
    auto waiting =
        std::make_unique<KTSequenceElementGeneric>(0, Code(ActorCommand::WaitForDoorClosed), actor.Id());
    waiting->AddField(32, static_cast<int32_t>(grid->Gates().Count() - 1));
    KTSequenceElement& command = Current(std::move(waiting), KTActorAction::Wait);
    actor.Update();
    EXPECT_EQ(command.state, KTCommandState::New);
    EXPECT_FALSE(KTElementActor::DoorNotOpen(command));
    // A field that names no door waits for nothing.
    KTSequenceElementGeneric stray(0, Code(ActorCommand::WaitForDoorClosed), actor.Id());
    stray.AddField(32, 99);
    EXPECT_TRUE(KTElementActor::DoorNotOpen(stray));
}

TEST(KTActorTeleport, AScriptTeleportSetsTheWorldsTeleportSwitch)
{
    testsupport::FatalThrows fatal;
    KTEngine world(nullptr, 800, 600);
    KTSequenceManager manager([](int32_t) -> KTSequenceActor* { return nullptr; });
    KTSequenceManager::SetCurrent(&manager);
    {
        Crosser actor;
        KTSequenceElement teleport(0, Code(ActorCommand::ScriptTeleport), actor.Id());
        teleport.targetPosition = KTMapPosition(40, 50, 0, nullptr);
        EXPECT_EQ(world.developerSwitches & KTEngine::TeleportSwitch, 0u);
        actor.HandleScriptMessage(teleport);
        EXPECT_EQ(world.developerSwitches & KTEngine::TeleportSwitch, KTEngine::TeleportSwitch);
        EXPECT_EQ(actor.Placement().mapPosition, QFGeoPoint2D(40, 50));
        actor.StopCurrentAction(8);
    }
    KTSequenceManager::SetCurrent(nullptr);
}

// The end of a walk planned from positions moves onto the guide segment, and the points that
// then see the end directly make the ones between needless.
TEST(KTActorPathEnd, TheEndMovesOntoTheGuideAndNeedlessPointsGo)
{
    testsupport::FatalThrows fatal;
    struct Case {
        std::vector<std::pair<QFGeoPoint2D, QFGeoPoint2D>> walls;
        std::vector<QFGeoPoint2D> left;
    };
    const QFGeoPoint2D prep(0, 0), p1(100, 100), p2(200, 100), p3(250, 150), p4(280, 200), q(300, 150);
    const std::vector<Case> cases = {
        // Free all round: two orders beyond the planned one are kept.
        {{}, {prep, p1, q}},
        // A wall between the first point and the end keeps the second.
        {{{QFGeoPoint2D(150, 105), QFGeoPoint2D(150, 300)}}, {prep, p1, p2, q}},
        // A wall between the point before the end and the guide: nothing changes.
        {{{QFGeoPoint2D(275, 60), QFGeoPoint2D(275, 180)}}, {prep, p1, p2, p3, p4}},
    };
    for (const Case& c : cases) {
        fixtures::LevelGridBuilder builder(10, 8, 1);
        for (const auto& [from, to] : c.walls) builder.Wall(0, from, to);
        const auto grid = builder.Compile();
        Crosser actor;
        actor.StandIn(nullptr, QFGeoPoint2D(50, 50));
        KTSequenceElement command(1, Code(ActorCommand::Walking), actor.Id());
        for (const QFGeoPoint2D& p : {prep, p1, p2, p3, p4}) command.AddOrder(kWalk)->target = p;
        command.plannedOrderCount = 1;
        command.guideStart = QFGeoPoint2D(300, 0);
        command.guideEnd = QFGeoPoint2D(300, 400);
        actor.AlignPathEnd(command);
        std::vector<QFGeoPoint2D> left;
        for (uint32_t i = 0; i < command.OrderCount(); ++i) left.push_back(command.OrderAt(i).target);
        EXPECT_EQ(left, c.left);
    }
}

// A cornered area is walked round along its corner line, one step per point, the turn by the
// sense of the way round; the last step takes the stop distance and the target.
TEST(KTActorCorners, AGoToInACorneredAreaWalksRoundItsCornerLine)
{
    testsupport::FatalThrows fatal;
    fixtures::LevelGridBuilder builder(10, 8, 1);
    const auto grid = builder.Compile();
    KTSectorMotionArea area;
    area.hasLooseCornerLines = 1;
    auto* line = new QFPointList2D;
    for (const QFGeoPoint2D& p : {QFGeoPoint2D(0, 0), QFGeoPoint2D(100, 0), QFGeoPoint2D(100, 100)})
        line->Add(p);
    area.cornerPolylines.Add(line);
    for (const bool forward : {true, false}) {
        Crosser actor;
        actor.StandIn(&area, forward ? QFGeoPoint2D(20, 10) : QFGeoPoint2D(90, 80));
        KTSequenceElement command(1, Code(ActorCommand::GoTo), actor.Id());
        command.targetPosition = KTMapPosition(forward ? 90 : 20, forward ? 80 : 10, 0, &area);
        command.stopDistance = 6.0f;
        command.targetElement = 42;
        actor.ExecuteCommand(command, 0);
        EXPECT_EQ(command.type, Code(ActorCommand::Walking));
        const std::vector<QFGeoPoint2D> expected =
            forward ? std::vector<QFGeoPoint2D>{{20, 0}, {100, 0}, {100, 80}}
                    : std::vector<QFGeoPoint2D>{{100, 80}, {100, 0}, {20, 0}};
        ASSERT_EQ(command.OrderCount(), expected.size());
        const uint32_t action = forward ? KTActorAction::OutlineWalkForward : KTActorAction::OutlineWalkBack;
        for (uint32_t i = 0; i < command.OrderCount(); ++i) {
            EXPECT_EQ(command.OrderAt(i).animation, action);
            EXPECT_EQ(command.OrderAt(i).target, expected[i]);
            EXPECT_EQ(command.OrderAt(i).directionOffset, i == 0 ? 0 : (forward ? 4 : -4));
        }
        EXPECT_EQ(command.OrderAt(2).arrivalDistance, 6.0f);
        EXPECT_EQ(command.OrderAt(2).targetElement, 42);
        EXPECT_EQ(command.OrderAt(0).targetElement, KTSequenceElement::NoElement);
    }
}

// Every watching sector whose list and outline disagree about the actor is told, and only those.
TEST(KTActorWatchers, AWatchingSectorWhoseListDisagreesIsTold)
{
    testsupport::FatalThrows fatal;
    fixtures::LevelGridBuilder builder(10, 8, 1);
    const auto grid = builder.Compile();
    auto* watcher = new KTSectorScript;
    for (const QFGeoPoint2D& p :
         {QFGeoPoint2D(0, 0), QFGeoPoint2D(200, 0), QFGeoPoint2D(200, 200), QFGeoPoint2D(0, 200)})
        watcher->AddPoint(p);
    grid->Sectors().Add(watcher);
    Crosser actor;
    actor.StandIn(nullptr, QFGeoPoint2D(50, 50));
    actor.UpdateSectorWatchers();
    ASSERT_EQ(watcher->occupants.Count(), 1u);
    EXPECT_EQ(watcher->occupants.At(0), actor.Id());
    // In and listed: nothing is told again.
    actor.UpdateSectorWatchers();
    EXPECT_EQ(watcher->occupants.Count(), 1u);
    // Out: the list lets it go.
    actor.StandIn(nullptr, QFGeoPoint2D(300, 300));
    actor.UpdateSectorWatchers();
    EXPECT_EQ(watcher->occupants.Count(), 0u);
}

}  // namespace
