// The group's orders: a group whose neighbours stand 10 to 70 units apart keeps its shape about
// the clicked point, any other gathers on a circle of 23 units; a member without room stays, a
// door is every member's target; the box selection; the posture buttons; and the commands
// without an actor that the world runs (camera, timers, freeze).
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>
#include <vector>

#include "PatternedWorld.h"
#include "PlayerControlFixture.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessengerWorld.h"
#include "game/level/KTDoor.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPlacementElement.h"
#include "game/level/KTPositionInterface.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSectorDoor.h"
#include "game/level/SpriteTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/KTWorldPathActor.h"
#include "support/HeadlessScreen.h"
#include "support/SilentPages.h"
#include "support/TestSupport.h"
#include "tools/ScriptNotingMachine.h"

using namespace worldtest;

namespace {

constexpr int32_t kMove = static_cast<int32_t>(ActorCommand::GoTo);
constexpr int32_t kClose = static_cast<int32_t>(ActorCommand::CloseMovement);

// A player character whose footprint is a box of that half size about where it stands.
class SizedPc : public ControlElement, public KTWorldPathActor {
public:
    SizedPc(const QFGeoPoint2D& point, KTSector* area, float half)
        : ControlElement(PlayerControlTest::kPc, point, area), halfSize(half)
    {
    }
    KTWorldPathActor* AsPathActor() override { return this; }
    void TakePath(const KTPathRequest&, const std::vector<QFGeoPoint2D>&) override {}
    void GiveUpPath(const KTPathRequest&) override {}
    uint16_t PathLayer() const override { return 0; }
    const KTSector* PathSector() const override { return sector; }
    QFGeoBoundingBox2D PathFootprint() const override
    {
        return QFGeoBoundingBox2D(at.x - halfSize, at.y - halfSize, at.x + halfSize, at.y + halfSize);
    }
    void RestartSuspendedAction() override {}
    void SetSteppingAside() override {}
    float halfSize;
};

class GroupOrdersTest : public PlayerControlTest {
public:
    void SetUp() override
    {
        PlayerControlTest::SetUp();
        World().View().SetGroundMarks(
            std::make_unique<KTGroundMark>(std::make_unique<leveltest::RecordingSprite>(), canvas, frames));
    }
    // The marks hold the canvas and the frames, which go before the world.
    void TearDown() override
    {
        World().View().SetGroundMarks(nullptr);
        PlayerControlTest::TearDown();
    }
    uint32_t MarkCount() { return World().View().GroundMarks()->Marks().Count(); }
    // Where each character was sent, by id.
    std::map<int32_t, QFGeoPoint2D> Goals() const
    {
        std::map<int32_t, QFGeoPoint2D> goals;
        for (const auto& r : manager.Requests()) goals[r.actorId] = QFGeoPoint2D(r.goal.x, r.goal.y);
        return goals;
    }
    // The ground under the point hovered, and the group ordered there.
    void OrderTo(const QFGeoPoint2D& point)
    {
        World().View().SetHoveredSector(level.Area());
        World().OrderSelectionTo(KTMapPosition(point.x, point.y, 0, level.Area()), false, 19, false);
    }
    leveltest::RecordingCanvas canvas;
    leveltest::StandInFrames frames;
};

// Three characters in a row: 30 units apart they keep their places about the point; 5 or 80
// apart they gather on the circle, one on each of its three spots.
TEST_F(GroupOrdersTest, ARowKeepsItsShapeOrGathersOnTheCircle)
{
    const QFGeoPoint2D point(600, 500);
    for (const float spacing : {30.0f, 5.0f, 80.0f}) {
        SCOPED_TRACE(spacing);
        manager.Clear();
        World().View().GroundMarks()->Marks().Clear();
        std::vector<ControlElement*> pcs;
        for (int i = 0; i < 3; ++i) pcs.push_back(AddPc(QFGeoPoint2D(150 + spacing * float(i), 150)));
        SelectAll({pcs[0], pcs[1], pcs[2]});
        OrderTo(point);
        ASSERT_EQ(manager.Registered().size(), 3u);
        for (const auto& sequence : manager.Registered())
            EXPECT_EQ(Types(*sequence), (std::vector<int32_t>{kMove, kClose}));
        EXPECT_EQ(MarkCount(), 3u);
        const auto goals = Goals();
        ASSERT_EQ(goals.size(), 3u);
        if (spacing == 30.0f) {
            for (int i = 0; i < 3; ++i) {
                EXPECT_NEAR(goals.at(pcs[i]->Id()).x, point.x - 30.0f + 30.0f * float(i), 0.01f);
                EXPECT_NEAR(goals.at(pcs[i]->Id()).y, point.y, 0.01f);
            }
        } else {
            // The circle's spots: (0, -23) turned by a third of the turn each.
            std::vector<QFGeoPoint2D> spots;
            for (int j = 0; j < 3; ++j) {
                const double a = 2.0 * M_PI * j / 3.0;
                spots.emplace_back(point.x + 23.0f * float(std::sin(a)),
                                   point.y - 23.0f * float(std::cos(a)));
            }
            for (const auto& [id, goal] : goals) {
                // A lambda may not capture a structured binding before clang 16: it takes a copy.
                const bool onSpot =
                    std::any_of(spots.begin(), spots.end(), [g = goal](const QFGeoPoint2D& s) {
                        return std::abs(s.x - g.x) < 0.01f && std::abs(s.y - g.y) < 0.01f;
                    });
                EXPECT_TRUE(onSpot) << goal.x << "," << goal.y;
            }
            for (size_t i = 0; i < 3; ++i)
                for (size_t k = i + 1; k < 3; ++k)
                    EXPECT_GT((goals.at(pcs[i]->Id()) - goals.at(pcs[k]->Id())).Length(1.0f), 1.0f);
        }
        for (ControlElement* pc : pcs) World().RemoveElement(pc, true, false), delete pc;
    }
}

// Four characters crowded about the centre, each a little towards its spot: member 0 goes
// 23 units towards -y, member 1 towards +x, member 2 towards +y, member 3 towards -x.
TEST_F(GroupOrdersTest, FourMembersGatherOnTheFourSidesOfThePoint)
{
    const QFGeoPoint2D point(600, 500);
    const QFGeoVector2D sides[] = {{0, -1}, {1, 0}, {0, 1}, {-1, 0}};
    std::vector<ControlElement*> pcs;
    for (const QFGeoVector2D& side : sides)
        pcs.push_back(AddPc(QFGeoPoint2D(300 + 4 * side.x, 300 + 4 * side.y)));
    SelectAll({pcs[0], pcs[1], pcs[2], pcs[3]});
    OrderTo(point);
    const auto goals = Goals();
    ASSERT_EQ(goals.size(), 4u);
    for (int j = 0; j < 4; ++j) {
        EXPECT_NEAR(goals.at(pcs[j]->Id()).x, point.x + 23 * sides[j].x, 0.01f) << j;
        EXPECT_NEAR(goals.at(pcs[j]->Id()).y, point.y + 23 * sides[j].y, 0.01f) << j;
    }
}

// Two characters standing together exactly on the circle's first spot both ask for it at
// distance 0: one takes it, the other the second spot, and the order comes back.
TEST_F(GroupOrdersTest, MembersStandingOnTheirSpotStillTakeOne)
{
    const QFGeoPoint2D point(600, 500);
    ControlElement* a = AddPc(QFGeoPoint2D(600, 477));
    ControlElement* b = AddPc(QFGeoPoint2D(600, 477));
    SelectAll({a, b});
    OrderTo(point);
    const auto goals = Goals();
    ASSERT_EQ(goals.size(), 2u);
    EXPECT_NEAR(goals.at(a->Id()).y, 477.0f, 0.01f);
    EXPECT_NEAR(goals.at(b->Id()).y, 523.0f, 0.01f);
}

// A member whose footprint fits nowhere says voice line 2 and stays; the rest of the group
// goes. Pointing at a door makes the door every member's target: no room is looked for (the
// same member goes too), each walks to the door's end on its side, and no ground mark is left.
TEST_F(GroupOrdersTest, AMemberWithoutRoomStaysButADoorTakesEverybody)
{
    ControlElement* a = AddPc(QFGeoPoint2D(150, 150));
    auto* huge = new SizedPc(QFGeoPoint2D(180, 150), level.Area(), 2000.0f);
    World().AddElement(huge, false, true, -1);
    ControlElement* c = AddPc(QFGeoPoint2D(210, 150));
    SelectAll({a, huge, c});
    control.voices.clear();
    OrderTo(QFGeoPoint2D(600, 500));
    EXPECT_EQ(control.voices,
              (std::vector<std::pair<int32_t, uint32_t>>{{a->Id(), 1}, {huge->Id(), 2}, {c->Id(), 1}}));
    auto goals = Goals();
    EXPECT_EQ(goals.size(), 2u);
    EXPECT_EQ(goals.count(huge->Id()), 0u);
    EXPECT_EQ(MarkCount(), 2u);

    manager.Clear();
    World().View().GroundMarks()->Marks().Clear();
    control.voices.clear();
    KTPatch patch;
    patch.position = QFGeoPoint2D(800, 300);
    KTDoor door;
    door.patch = &patch;
    door.doorPoint = QFGeoPoint2D(790, 300);
    door.endA = KTMapPosition(770, 300, 0, level.Area());
    KTSectorDoor doorSector;
    doorSector.door = &door;
    World().View().SetHoveredSector(&doorSector);
    World().OrderSelectionTo(KTMapPosition(800, 300, 0, level.Area()), false, 19, false);
    goals = Goals();
    ASSERT_EQ(goals.size(), 3u);
    for (const auto& [id, goal] : goals) EXPECT_EQ(goal, static_cast<QFGeoPoint2D>(door.endA)) << id;
    EXPECT_EQ(MarkCount(), 0u);
    EXPECT_EQ(control.voices,
              (std::vector<std::pair<int32_t, uint32_t>>{{a->Id(), 1}, {huge->Id(), 1}, {c->Id(), 1}}));
}

// The box selection: the characters in the box replace the selection, or join it while the
// add modifier is held (no deselection goes first).
TEST_F(GroupOrdersTest, ABoxSelectionReplacesOrAdds)
{
    // Lets the selection commands through the bus, which records them.
    struct Bus : KTMessengerWorld, KTMessageListener {
        Bus()
        {
            KTMessengerWorld::Set(this);
            KTMessenger::GetInstance()->AddListener(this);
        }
        ~Bus() override
        {
            KTMessenger::GetInstance()->RemoveListener(this);
            KTMessengerWorld::Set(nullptr);
        }
        uint32_t GetPCCount() override { return 0; }
        KTElement* GetPC(uint32_t) override { return nullptr; }
        bool IsPCReady(KTElement*) override { return true; }
        bool IsSelected(KTElement*) override { return true; }
        uint32_t GetSelectionCount() override { return 1; }
        bool HandleEvent(KTMessage& message) override
        {
            if (auto* data = dynamic_cast<KTMessageData*>(&message)) codes.push_back(data->code);
            return false;
        }
        std::vector<ElementCommand> codes;
    } bus;
    KTMessenger* messenger = KTMessenger::GetInstance();
    AddPc(QFGeoPoint2D(150, 150));
    AddPc(QFGeoPoint2D(400, 600));
    AddPc(QFGeoPoint2D(450, 620));
    using E = ElementCommand;
    for (const bool adding : {false, true}) {
        SCOPED_TRACE(adding);
        bus.codes.clear();
        messenger->alternateMode = adding;
        World().View().SetDragBox(QFGeoPoint2D(380, 560), QFGeoPoint2D(470, 640));
        World().View().SetLeftDrag(true);
        World().View().SetBoxDrag(true);
        World().SelectInBox();
        // The two characters in the box, after the deselection of everybody unless adding.
        std::vector<E> expected{E::AddToSelectionWithVoice, E::SelectionDone, E::AddToSelectionWithVoice,
                                E::SelectionDone};
        if (!adding) expected.insert(expected.begin(), {E::Deselect, E::SelectionDone});
        EXPECT_EQ(bus.codes, expected);
        EXPECT_FALSE(World().View().BoxDrag());
        EXPECT_FALSE(World().View().LeftDrag());
    }
    messenger->alternateMode = false;
}

// The developer's move keeps the selection's shape: the first character to the pointer's map
// position, the others shifted with it; each put there by a teleport of its own.
TEST_F(GroupOrdersTest, TheDeveloperMoveKeepsTheShape)
{
    ControlElement* a = AddPc(QFGeoPoint2D(150, 150));
    ControlElement* b = AddPc(QFGeoPoint2D(170, 190));
    SelectAll({a, b});
    PointAt(QFGeoPoint2D(600, 500));
    World().MoveSelectionKeepingShape(QFGeoPoint2D(600, 500));
    ASSERT_EQ(manager.Created().size(), 2u);
    EXPECT_EQ(manager.Lone(), (std::vector<std::pair<int32_t, int32_t>>{
                                  {a->Id(), static_cast<int32_t>(ActorCommand::ScriptTeleport)},
                                  {b->Id(), static_cast<int32_t>(ActorCommand::ScriptTeleport)}}));
    EXPECT_EQ(manager.Created()[0]->targetPosition.x, 600.0f);
    EXPECT_EQ(manager.Created()[0]->targetPosition.y, 500.0f);
    EXPECT_EQ(manager.Created()[1]->targetPosition.x, 620.0f);
    EXPECT_EQ(manager.Created()[1]->targetPosition.y, 540.0f);
    EXPECT_EQ(manager.Created()[1]->targetPosition.sector, level.Area());
}

// With nobody selected the developer's move sets the developer point, while its switch is on,
// on the ground under the pointer 45 units up; with the switch off, or with a selection, the
// point stays where it was made.
TEST_F(GroupOrdersTest, TheDeveloperMoveWithNobodySelectedSetsTheDeveloperPoint)
{
    const std::array<float, 3> made{500.0f, 500.0f, 100.0f};
    EXPECT_EQ(World().debugValues, made);
    World().MoveSelectionKeepingShape(QFGeoPoint2D(600, 400));
    EXPECT_EQ(World().debugValues, made);
    World().scrollTuning = 1;
    ControlElement* a = AddPc(QFGeoPoint2D(150, 150));
    SelectAll({a});
    PointAt(QFGeoPoint2D(600, 400));
    World().MoveSelectionKeepingShape(QFGeoPoint2D(600, 400));
    EXPECT_EQ(World().debugValues, made);
    EXPECT_EQ(manager.Created().size(), 1u);
    SelectAll({});
    World().MoveSelectionKeepingShape(QFGeoPoint2D(620, 410));
    EXPECT_EQ(World().debugValues, (std::array<float, 3>{620.0f, 410.0f, 45.0f}));
    EXPECT_EQ(manager.Created().size(), 1u);
}

// A player character that keeps the direct codes of its slots.
class SlotPc : public ControlElement {
public:
    using ControlElement::ControlElement;
    bool SetSequenceSlotValues(uint32_t code, uint32_t slot, uint32_t value) override
    {
        slots.push_back({code, slot, value});
        return true;
    }
    std::vector<std::vector<uint32_t>> slots;
};

// Element command 38: the selection crouches (0) or stands up (1); in targeting mode the armed
// slot takes stop code 1 or 2 instead, and the targeting ends.
TEST_F(GroupOrdersTest, PostureButtonsCrouchStandOrFillTheArmedSlot)
{
    struct StyleControl : TableControl {
        void SetMovementStyle(KTWorldElement& pc, bool run, bool crouch) override
        {
            styles.push_back({pc.Id(), run, crouch});
        }
        std::vector<std::tuple<int32_t, bool, bool>> styles;
    } styles;
    auto* a = new SlotPc(kPc, QFGeoPoint2D(150, 150), level.Area());
    World().AddElement(a, false, true, -1);
    SelectAll({a});
    KTMessenger* bus = KTMessenger::GetInstance();
    bus->AddListener(&World());
    for (const int32_t value : {0, 1}) {
        KTMessageData message(ElementCommand::Stance, nullptr);
        message.value = value;
        bus->Dispatch(message);
    }
    EXPECT_EQ(styles.styles, (std::vector<std::tuple<int32_t, bool, bool>>{{a->Id(), false, true},
                                                                           {a->Id(), false, false}}));
    bus->actionArmed = true;
    bus->armedActionValue = 2;
    World().ApplyPostureCommand(true, true);
    World().ApplyPostureCommand(false, true);
    EXPECT_EQ(a->slots, (std::vector<std::vector<uint32_t>>{{2, 2, 0}, {1, 2, 0}}));
    EXPECT_FALSE(bus->actionArmed);
    bus->RemoveListener(&World());
}

// ---- The commands without an actor ----

class GameCommands : public KTMessageListener {
public:
    GameCommands() { KTMessenger::GetInstance()->AddListener(this); }
    ~GameCommands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* code = dynamic_cast<KTMessageCode*>(&message)) posted.emplace_back(code->code, code->value);
        return false;
    }
    std::vector<std::pair<GameCommand, int32_t>> posted;
};

// A world on a headless screen, its view 320 x 240 on a level of 1200 x 1000 in bands 480 high
// with gaps of 32, whose sequences its own manager starts at the world's step.
class ActorlessCommandsTest : public testsupport::HeadlessScreenTest {
public:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        KTMessenger::DeleteInstance();
        world = MakePatternedWorld(*draw, *host, 320, 240, 1200, 1000, 480, 32);
        manager = &world->SequenceManager();
        TestElement* pc = AddGroup(*world);
        pc->placed = true;
        pc->at = QFGeoPoint2D(100, 100);
    }
    void TearDown() override
    {
        world.reset();
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }
    // A command of the world's with its point, field values and group.
    static std::unique_ptr<KTSequenceElementGeneric> Command(WorldCommand type, int32_t group = 1,
                                                             QFGeoPoint2D point = {0, 0})
    {
        auto element = std::make_unique<KTSequenceElementGeneric>(group, static_cast<int32_t>(type), -1);
        element->AddField(13, point);  // the camera's point
        return element;
    }
    KTSequenceManager* manager = nullptr;  // the world's
    std::unique_ptr<KTEngine> world;
};

// A camera jump ends at once and tells the interface the band at the middle of the new view.
TEST_F(ActorlessCommandsTest, ACameraJumpPostsTheNewBand)
{
    GameCommands commands;
    world->FollowElement(world->PlayerCharacters().front());
    auto sequence = std::make_unique<KTSequence>();
    ASSERT_EQ(world->View().FollowMode(), 1);
    KTSequenceElement& jump = sequence->AddElement(Command(WorldCommand::JumpCamera, 1, {600, 700}));
    manager->RegisterSequence(std::move(sequence));
    world->Update();
    EXPECT_EQ(jump.state, KTCommandState::Done);
    // The view centres (600, 700): its middle lies at y 700, in band 1.
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(440, 580));
    EXPECT_EQ(commands.posted,
              (std::vector<std::pair<GameCommand, int32_t>>{{GameCommand::SetFloorFromView, 1}}));
    EXPECT_EQ(world->View().FollowMode(), 0);
    EXPECT_FALSE(world->View().BackgroundValid());
}

// A camera move holds its command, and with it the next group of its sequence, until the camera
// arrives; a second move ends the first one's command at once.
TEST_F(ActorlessCommandsTest, ACameraMoveRunsUntilTheCameraArrives)
{
    auto sequence = std::make_unique<KTSequence>();
    KTSequenceElement& move = sequence->AddElement(Command(WorldCommand::ScrollCamera, 1, {700, 300}));
    KTSequenceElement& after = sequence->AddElement(Command(WorldCommand::DisplayMap, 2));
    manager->RegisterSequence(std::move(sequence));
    world->Update();
    EXPECT_EQ(world->View().CameraTarget(), QFGeoPoint2D(540, 180));
    int frames = 0;
    while (world->View().CameraTarget().x != -1.0f && frames < 200) {
        EXPECT_FALSE(KTCommandState::IsFinal(move.state));
        world->UpdateView();
        ++frames;
    }
    EXPECT_GT(frames, 2);
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(540, 180));
    EXPECT_EQ(move.state, KTCommandState::Done);
    world->Update();  // the next group starts from the queue
    EXPECT_EQ(after.state, KTCommandState::Done);

    auto first = std::make_unique<KTSequence>();
    KTSequenceElement& slow = first->AddElement(Command(WorldCommand::ScrollCamera, 1, {100, 100}));
    manager->RegisterSequence(std::move(first));
    world->Update();
    auto second = std::make_unique<KTSequence>();
    KTSequenceElement& other = second->AddElement(Command(WorldCommand::ScrollCamera, 1, {1000, 200}));
    manager->RegisterSequence(std::move(second));
    world->Update();
    EXPECT_EQ(slow.state, KTCommandState::Done);
    EXPECT_FALSE(KTCommandState::IsFinal(other.state));
}

// The codes run at once that the world has nothing to do for, an interaction message without an
// actor and 161 (with an actor too), end as they start: their sequences go on.
TEST_F(ActorlessCommandsTest, ImmediateCodesWithoutAWorldCommandEndAndTheirSequencesGoOn)
{
    const int32_t pc = world->PlayerCharacters().front();
    for (const auto& [type, actorId] : {std::pair{15, -1}, std::pair{161, -1}, std::pair{161, pc}}) {
        SCOPED_TRACE(type);
        auto sequence = std::make_unique<KTSequence>();
        KTSequenceElement& immediate =
            sequence->AddElement(std::make_unique<KTSequenceElement>(1, type, actorId));
        KTSequenceElement& after = sequence->AddElement(Command(WorldCommand::DisplayMap, 2));
        KTSequence* registered = manager->RegisterSequence(std::move(sequence));
        EXPECT_EQ(immediate.state, KTCommandState::Done);
        world->Update();  // the next group from the queue
        EXPECT_EQ(after.state, KTCommandState::Done);
        EXPECT_TRUE(registered->IsFinished());
    }
}

// A timer ends after its steps; the freeze command sets the world's freeze flag and ends; the
// lock commands block and unblock the input; a type the world does not run is left as it is.
TEST_F(ActorlessCommandsTest, TimersFreezeAndInputLocks)
{
    GameCommands commands;
    auto sequence = std::make_unique<KTSequence>();
    auto timer = Command(WorldCommand::Timer, 1);
    timer->AddField(9, 3);
    KTSequenceElement& wait = sequence->AddElement(std::move(timer));
    auto freeze = Command(WorldCommand::FreezeAll, 2);
    freeze->AddField(35, 1);
    KTSequenceElement& frozen = sequence->AddElement(std::move(freeze));
    KTSequenceElement& lock = sequence->AddElement(Command(WorldCommand::LockUser, 2));
    KTSequenceElement& unknown = sequence->AddElement(Command(static_cast<WorldCommand>(99), 3));
    manager->RegisterSequence(std::move(sequence));
    std::vector<int32_t> states;
    for (int step = 0; step < 5; ++step) {
        world->Update();
        states.push_back(wait.state);
    }
    EXPECT_EQ(states, (std::vector<int32_t>{3, 3, 0, 0, 0}));
    EXPECT_EQ(frozen.state, KTCommandState::Done);
    EXPECT_TRUE(world->IsFrozen());
    EXPECT_EQ(lock.state, KTCommandState::Done);
    EXPECT_EQ(commands.posted, (std::vector<std::pair<GameCommand, int32_t>>{{GameCommand::BlockInput, 0}}));
    EXPECT_EQ(unknown.state, KTCommandState::New);
}

// A timer ends once its steps have run out: after one step for a count of 1, after three for 3.
// Only a count of 1 ends it: one recorded as 0 or below counts on and never ends.
TEST_F(ActorlessCommandsTest, ATimerEndsAfterItsStepsAndAZeroTimerNever)
{
    const struct {
        int32_t ticks;
        int steps;  // 10: still waiting
    } cases[] = {{-2, 10}, {0, 10}, {1, 1}, {3, 3}};
    for (const auto& c : cases) {
        auto timer = Command(WorldCommand::Timer, 1);
        timer->AddField(9, c.ticks);
        auto sequence = std::make_unique<KTSequence>();
        KTSequenceElement& wait = sequence->AddElement(std::move(timer));
        manager->RegisterSequence(std::move(sequence));
        // The step that starts the sequence is the timer's first.
        int steps = 0;
        while (!KTCommandState::IsFinal(wait.state) && steps < 10) {
            world->Update();
            ++steps;
        }
        EXPECT_EQ(steps, c.steps) << c.ticks;
        EXPECT_EQ(wait.state == KTCommandState::Done, c.steps < 10) << c.ticks;
    }
}

// The mission script's message handler notes the three values it was handed.
const std::string kMessageScript =
    "class StartUp\nfunction ProcessMessage\n beginfunction 8, 0\n assignconsti S0, 1\n"
    " getparam S4, 0\n nativeparam S0\n nativeparam S4\n nativecall 0\n"
    " getparam S4, 4\n nativeparam S0\n nativeparam S4\n nativecall 0\n"
    " getparam S4, 8\n nativeparam S0\n nativeparam S4\n nativecall 0\n return\n";

// The scripts switched on or off for one test.
struct ScriptsSwitch {
    explicit ScriptsSwitch(bool on) : was(KTScriptable::ScriptsOn()) { KTScriptable::SetScriptsOn(on); }
    ~ScriptsSwitch() { KTScriptable::SetScriptsOn(was); }
    bool was;
};

// A dialogue and a popup run their pages by the ids of fields 24 and 23 and each resets the
// input after it; a message goes to the mission script with fields 10 to 12 while the scripts
// run, and is dropped (but still ended) while they do not.
TEST_F(ActorlessCommandsTest, PagesAndScriptMessages)
{
    testsupport::SilentPages pages;
    KTPageServices::Set(&pages);
    testsupport::ScratchDir folder;
    scripttest::NotingScripts script(kMessageScript, folder.Path());
    ASSERT_TRUE(script.Loaded()) << script.Error();
    ASSERT_TRUE(world->BindClass("StartUp"));
    GameCommands commands;
    const auto run = [&](std::vector<std::unique_ptr<KTSequenceElementGeneric>> elements) {
        auto sequence = std::make_unique<KTSequence>();
        std::vector<KTSequenceElement*> added;
        for (auto& element : elements) added.push_back(&sequence->AddElement(std::move(element)));
        manager->RegisterSequence(std::move(sequence));
        for (int step = 0; step < 4; ++step) world->Update();
        for (KTSequenceElement* element : added)
            EXPECT_EQ(element->state, KTCommandState::Done) << element->type;
    };
    const auto with = [](WorldCommand type, int32_t group, std::vector<std::pair<int32_t, int32_t>> fields) {
        auto element = Command(type, group);
        for (const auto& [field, value] : fields) element->AddField(field, value);
        return element;
    };
    {
        ScriptsSwitch scripts(true);
        std::vector<std::unique_ptr<KTSequenceElementGeneric>> elements;
        elements.push_back(with(WorldCommand::PlayDialog, 1, {{24, 7}, {25, 0}}));
        elements.push_back(with(WorldCommand::DisplayPopupText, 2, {{23, 12}}));
        elements.push_back(with(WorldCommand::SendMessage, 3, {{10, 5}, {11, 6}, {12, -2}}));
        run(std::move(elements));
    }
    {
        ScriptsSwitch scripts(false);
        std::vector<std::unique_ptr<KTSequenceElementGeneric>> elements;
        elements.push_back(with(WorldCommand::SendMessage, 1, {{10, 9}}));
        run(std::move(elements));
    }
    EXPECT_EQ(pages.dialoguesRun, std::vector<int32_t>{7});
    EXPECT_EQ(pages.popupsRun, std::vector<int32_t>{12});
    EXPECT_EQ(commands.posted, (std::vector<std::pair<GameCommand, int32_t>>{{GameCommand::ResetInput, 0},
                                                                             {GameCommand::ResetInput, 0}}));
    EXPECT_EQ(scripttest::Notes(), (std::vector<scripttest::Note>{{1, 5, -1}, {1, 6, -1}, {1, -2, -1}}));
    KTPageServices::Set(nullptr);
}

// A recorded door command names a patch by its place in the grid's patch table: the lock
// command locks the patch and its doors, the state command opens and closes it; a place the
// table lacks changes nothing and the command still ends.
TEST_F(ActorlessCommandsTest, DoorCommandsLockAndSwitchTheirPatch)
{
    KTPatch patch;
    patch.states.Add(KTPatchState());
    patch.states.Add(KTPatchState());
    KTDoor door;
    door.patch = &patch;
    patch.doors.Add(&door);
    world->Grid().Patches().Add(&patch);
    struct Case {
        WorldCommand type;
        int32_t field, value, door;
        uint8_t locked;
        uint32_t state;
    };
    const Case cases[] = {
        {WorldCommand::LockRealDoor, 37, 1, 0, 1, 0},     {WorldCommand::SetRealDoorState, 38, 1, 0, 1, 1},
        {WorldCommand::LockRealDoor, 37, 0, 1, 1, 1},  // no second patch
        {WorldCommand::LockRealDoor, 37, 0, -1, 1, 1},    {WorldCommand::LockRealDoor, 37, 0, 0, 0, 1},
        {WorldCommand::SetRealDoorState, 38, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        auto command = Command(c.type, 1);
        command->AddField(36, c.door);
        command->AddField(c.field, c.value);
        auto sequence = std::make_unique<KTSequence>();
        KTSequenceElement& added = sequence->AddElement(std::move(command));
        manager->RegisterSequence(std::move(sequence));
        world->Update();
        EXPECT_EQ(added.state, KTCommandState::Done);
        EXPECT_EQ(patch.locked, c.locked) << static_cast<int>(c.type) << " " << c.door;
        EXPECT_EQ(door.locked, c.locked);
        EXPECT_EQ(patch.currentState, c.state);
    }
    world->Grid().Patches().Clear();
}

// An element with a placement that records its height offset resets and its activation.
class PlacedElement : public TestElement, public KTPlacementElement {
public:
    PlacedElement() : TestElement(KTElementKind::PlayerCharacter), placement(KTElementKind::PlayerCharacter)
    {
    }
    KTPlacementElement* AsPlacement() override { return this; }
    int32_t ElementId() const override { return Id(); }
    uint32_t KindWord() const override { return Kind(); }
    uint8_t AnticollisionByte() const override { return 0; }
    KTPositionInterface& Placement() override { return placement; }
    void CollectShape(KTGridList<KTRepulsivePoint>&, KTGridList<KTSectorLine>&,
                      const KTPlacementElement&) override
    {
    }
    void ResetDepth() override { ++depthResets; }
    void SetActivated(bool on) override { activations.push_back(on); }
    KTPositionInterface placement;
    int depthResets = 0;
    std::vector<bool> activations;
};

// Element commands posted about an element, by code, element and value.
class ElementCommands : public KTMessageListener {
public:
    ElementCommands() { KTMessenger::GetInstance()->AddListener(this); }
    ~ElementCommands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* data = dynamic_cast<KTMessageData*>(&message))
            posted.push_back({static_cast<ElementCommand>(data->code), data->value});
        return false;
    }
    std::vector<std::pair<ElementCommand, int32_t>> posted;
};

// The move command nudges the element of field 1 by a thousandth along y, towards +y when field
// 7 is set, and gives its sprite its own depth again; the action command offers (28) or withdraws (27) the
// action of field 15 for its actor; the character command sets its actor's activated flag by
// field 17. A move naming no element only ends.
TEST_F(ActorlessCommandsTest, ActorCommandsNudgeOfferAndActivate)
{
    auto* moved = new PlacedElement;
    world->AddElement(moved, false, true, -1);
    moved->placement.SetMapPoint(QFGeoPoint2D(300, 200));
    ElementCommands commands;
    struct Case {
        WorldCommand type;
        int32_t actor;
        std::vector<std::pair<int32_t, int32_t>> fields;
    };
    const Case cases[] = {
        {WorldCommand::MoveActor, -1, {{1, moved->Id()}, {7, 1}}},
        {WorldCommand::MoveActor, -1, {{1, moved->Id()}, {7, 0}}},
        {WorldCommand::MoveActor, -1, {{1, moved->Id()}, {7, 0}}},
        {WorldCommand::MoveActor, -1, {{1, 999}, {7, 1}}},
        {WorldCommand::ActionAvailable, moved->Id(), {{15, 4}, {16, 1}}},
        {WorldCommand::ActionAvailable, moved->Id(), {{15, 6}, {16, 0}}},
        {WorldCommand::CharacterAvailable, moved->Id(), {{17, 0}}},
        {WorldCommand::CharacterAvailable, moved->Id(), {{17, 1}}},
    };
    std::vector<float> ys;
    for (const Case& c : cases) {
        auto command = std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(c.type), c.actor);
        for (const auto& [field, value] : c.fields) command->AddField(field, value);
        // The commands naming an actor reach the world through their actor.
        if (c.actor >= 0) {
            world->RunSequence(*command);
            EXPECT_EQ(command->state, KTCommandState::Done) << static_cast<int>(c.type);
        } else {
            auto sequence = std::make_unique<KTSequence>();
            KTSequenceElement& added = sequence->AddElement(std::move(command));
            manager->RegisterSequence(std::move(sequence));
            world->Update();
            EXPECT_EQ(added.state, KTCommandState::Done) << static_cast<int>(c.type);
        }
        if (c.type == WorldCommand::MoveActor) ys.push_back(moved->placement.mapPosition.y);
    }
    ASSERT_EQ(ys.size(), 4u);
    EXPECT_FLOAT_EQ(ys[0], 200.001f);
    EXPECT_FLOAT_EQ(ys[1], 200.0f);
    EXPECT_FLOAT_EQ(ys[2], 199.999f);
    EXPECT_FLOAT_EQ(ys[3], 199.999f);
    EXPECT_EQ(moved->placement.mapPosition.x, 300.0f);
    EXPECT_EQ(moved->depthResets, 3);
    EXPECT_EQ(commands.posted,
              (std::vector<std::pair<ElementCommand, int32_t>>{{ElementCommand::ActionOffered, 4},
                                                               {ElementCommand::ActionWithdrawn, 6}}));
    EXPECT_EQ(moved->activations, (std::vector<bool>{false, true}));
}

}  // namespace
