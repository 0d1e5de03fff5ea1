// The pointer on the map: a click orders the selection, a short drag chooses the facing of the
// order and a long one becomes the rubber band, the cursor tells what a click would do, a
// held button lights a raised grenade once, and right clicks lower weapons before they put
// things away.
#include <gtest/gtest.h>

#include <cmath>

#include "PlayerControlFixture.h"
#include "game/level/KTDoor.h"
#include "game/level/KTPatch.h"
#include "game/level/KTSector.h"

using namespace worldtest;

namespace {

using T = KTObjectType;
using S = KTObjectSubtype;
constexpr int32_t kMove = static_cast<int32_t>(ActorCommand::GoTo);
constexpr int32_t kClose = static_cast<int32_t>(ActorCommand::CloseMovement);
constexpr int32_t kTurn = static_cast<int32_t>(ActorCommand::Turn);
constexpr int32_t kToggleDoor = static_cast<int32_t>(ActorCommand::ToggleDoor);
constexpr int32_t kOpenDoor = static_cast<int32_t>(ActorCommand::OpenDoor);

using KTEnginePointerTest = PlayerControlTest;

TEST_F(KTEnginePointerTest, TheGroundUnderThePointerIsTheHoveredArea)
{
    PointAt(QFGeoPoint2D(200, 200));
    EXPECT_EQ(World().View().HoveredSector(), level.Area());
    EXPECT_EQ(World().PointerPosition().sector, level.Area());
    EXPECT_EQ(World().PointerPosition().x, 200.0f);
    PointAt(QFGeoPoint2D(5000, 200));  // off the level: nothing hovered
    EXPECT_EQ(World().View().HoveredSector(), nullptr);
    EXPECT_EQ(World().PointerPosition().sector, nullptr);
}

// Every selected character gets its own movement of mode 19, closed by command 98, with its
// closing step, and says voice line 1.
TEST_F(KTEnginePointerTest, AGroundClickOrdersEachSelectedCharacter)
{
    ControlElement* a = AddPc(QFGeoPoint2D(150, 150));
    ControlElement* b = AddPc(QFGeoPoint2D(170, 150));
    ControlElement* c = AddPc(QFGeoPoint2D(190, 150));
    SelectAll({a, b, c});
    PointAt(QFGeoPoint2D(600, 500));
    World().OnLeftClick();
    ASSERT_EQ(manager.Registered().size(), 3u);
    ASSERT_EQ(manager.Requests().size(), 3u);
    const std::vector<int32_t> ids{a->Id(), b->Id(), c->Id()};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(Types(*manager.Registered()[i]), (std::vector<int32_t>{kMove, kClose}));
        EXPECT_EQ(manager.Registered()[i]->ElementAt(1).actorId, ids[i]);
        // They keep their places about the point: 20 units apart.
        EXPECT_NEAR(manager.Requests()[i].goal.x, 580.0f + 20.0f * static_cast<float>(i), 0.5f);
    }
    EXPECT_EQ(control.closingSteps, ids);
    EXPECT_EQ(control.voices,
              (std::vector<std::pair<int32_t, uint32_t>>{{a->Id(), 1}, {b->Id(), 1}, {c->Id(), 1}}));
}

// A left press, a drag of the given length to the right and the release: a short drag gives
// no facing, a longer one the facing of the drag, the longest the rubber band.
TEST_F(KTEnginePointerTest, DragsOfFourThirtyAndSixtyUnits)
{
    const struct {
        float length;
        int32_t facing;
        bool box;
    } rows[] = {{4.0f, -1, false},
                {30.0f, static_cast<int32_t>(QFGeoVector2D(30, 0).Sector16(1.0f)), false},
                {60.0f, -1, true}};
    ControlElement* pc = AddPc(QFGeoPoint2D(150, 150));
    for (const auto& row : rows) {
        SCOPED_TRACE(row.length);
        manager.Clear();
        SelectAll({pc});
        const QFGeoPoint2D press(600, 200);
        PointAt(press);
        World().SetDefaultCursor(true, true);
        HoldLeft(true);
        PointAt(QFGeoPoint2D(press.x + row.length, press.y));
        HoldLeft(false);
        EXPECT_EQ(World().Facing(), row.facing);
        EXPECT_EQ(World().View().BoxDrag(), row.box);
        World().OnLeftClick();
        EXPECT_EQ(World().Facing(), -1);
        EXPECT_FALSE(World().View().LeftDrag());
        if (row.box) {
            // The band selects: no order, and the next click is for the selection's restore.
            EXPECT_TRUE(manager.Registered().empty());
            EXPECT_TRUE(World().ClickRestore());
            continue;
        }
        ASSERT_EQ(manager.Registered().size(), 1u);
        EXPECT_EQ(Types(*manager.Registered()[0]), (std::vector<int32_t>{kMove, kClose}));
        KTSequenceElement& walk = manager.Registered()[0]->ElementAt(0);
        if (row.facing >= 0) {
            // To the press point, facing the drag at the end of the walk.
            EXPECT_NEAR(manager.Requests()[0].goal.x, press.x, 0.5f);
            EXPECT_EQ(walk.direction, row.facing);
        } else {
            EXPECT_NEAR(manager.Requests()[0].goal.x, press.x + row.length, 0.5f);
        }
    }
}

// A facing chosen 10 units from where the character stands turns it on the spot; a door whose
// patch lies within 30 units is toggled; neither walks.
TEST_F(KTEnginePointerTest, OrdersThatNeedNoWalk)
{
    ControlElement* pc = AddPc(QFGeoPoint2D(600, 210));
    SelectAll({pc});
    const QFGeoPoint2D press(600, 200);
    PointAt(press);
    World().SetDefaultCursor(true, true);
    HoldLeft(true);
    PointAt(QFGeoPoint2D(600, 230));
    HoldLeft(false);
    const int32_t facing = World().Facing();
    ASSERT_GE(facing, 0);
    World().OnLeftClick();
    ASSERT_EQ(manager.Registered().size(), 1u);
    EXPECT_TRUE(manager.Requests().empty());
    EXPECT_EQ(Types(*manager.Registered()[0]), (std::vector<int32_t>{kTurn, kClose}));
    EXPECT_EQ(manager.Registered()[0]->ElementAt(0).FieldOr(7, -1), facing);

    // The door is named by its place in the grid's gate table. Farther than 30 units, from
    // one of its areas the walk goes to its end there and opens it; from elsewhere the route
    // to it is searched, and a door no route reaches refuses the order.
    const struct {
        float patchDistance;
        bool endInArea;
        std::vector<int32_t> types;
        QFGeoPoint2D walkGoal;
    } rows[] = {{20.0f, false, {kToggleDoor, kClose}, {}},
                {40.0f, false, {}, {}},
                {40.0f, true, {kMove, kOpenDoor, kClose}, QFGeoPoint2D(630, 205)}};
    QFVector<KTGateBase*>& gates = level.world->Grid().Gates();
    for (const auto& row : rows) {
        SCOPED_TRACE(row.patchDistance);
        manager.Clear();
        KTPatch patch;
        patch.position = QFGeoPoint2D(600 + row.patchDistance, 210);
        auto* door = new KTDoor;  // the grid's from here on
        door->patch = &patch;
        door->doorPoint = patch.position;
        if (row.endInArea) door->endB = KTMapPosition(630, 205, 0, level.Area());
        const int32_t index = static_cast<int32_t>(gates.Count());
        gates.Add(door);
        const KTMapPosition goal(700, 210, 0, level.Area());
        EXPECT_EQ(World().OrderMoveToPoint(*pc, 19, goal, door, false, false), !row.types.empty());
        door->patch = nullptr;
        if (row.types.empty()) {
            EXPECT_TRUE(manager.Registered().empty());
            continue;
        }
        ASSERT_EQ(manager.Registered().size(), 1u);
        KTSequence& order = *manager.Registered()[0];
        EXPECT_EQ(Types(order), row.types);
        ASSERT_EQ(manager.Requests().size(), row.types.front() == kMove ? 1u : 0u);
        if (!manager.Requests().empty()) {
            EXPECT_EQ(static_cast<QFGeoPoint2D>(manager.Requests()[0].goal), row.walkGoal);
            EXPECT_EQ(manager.Requests()[0].goal.sector, level.Area());
        }
        if (row.types.size() == 3 || row.types.front() == kToggleDoor) {
            EXPECT_EQ(order.ElementAt(order.ElementCount() - 2).FieldOr(32, -1), index);
        }
    }
}

// The cursor for what a click would do, one situation a row.
TEST_F(KTEnginePointerTest, CursorsOneTable)
{
    struct Held {
        T type;
        S subtype;
    };
    const Held none{T::Nix, S::Nix};
    const struct {
        const char* name;
        std::vector<Held> held;  // one selected character per entry; Nix holds nothing
        QFGeoPoint2D point;
        uint16_t primary;
        uint16_t shown;  // 0: not looked at
    } rows[] = {
        {"off the level, nobody selected", {}, {-10, 300}, 17, 164},
        {"off the level, a gun", {{T::Gun, S::Revolver}}, {300, -5}, 355, 164},
        {"a knife", {{T::Club, S::Knife}}, {300, 300}, 356, 0},
        {"a rope", {{T::Stuff, S::Rope}}, {300, 300}, 358, 0},
        {"handcuffs", {{T::Stuff, S::Handcuff}}, {300, 300}, 17, 0},
        {"two, one with a gun", {none, {T::Gun, S::Shotgun}}, {300, 300}, 355, 0},
        {"two with clubs", {{T::Club, S::Knife}, {T::Club, S::Bat}}, {300, 300}, 17, 0},
        {"nobody selected on the ground", {}, {300, 300}, 17, 17},
        {"one on the ground: the area's walking cursor", {none}, {300, 300}, 17, 164},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        World().Deselect(nullptr);
        control.held.clear();
        for (size_t i = 0; i < row.held.size(); ++i) {
            ControlElement* pc = AddPc(QFGeoPoint2D(100 + 30 * static_cast<float>(i), 600));
            if (row.held[i].type != T::Nix) AddObject(row.held[i].type, row.held[i].subtype, pc);
            ASSERT_TRUE(World().Select(pc, true, false));
        }
        PointAt(row.point);
        World().SetPointerCursor(1);
        World().UpdatePointerCursor(row.point);
        EXPECT_EQ(World().PrimaryDefaultCursor(), row.primary);
        if (row.shown) {
            EXPECT_EQ(World().ShownCursor(), row.shown);
        }
    }
}

// A raised gun: the target under the pointer chooses, else the cone's cursors; a character
// under the pointer chooses its own cursor, unless it is wounded and somebody is selected.
TEST_F(KTEnginePointerTest, RaisedGunsAndCharactersUnderThePointer)
{
    ControlElement* shooter = AddPc(QFGeoPoint2D(100, 600));
    AddObject(T::Gun, S::Revolver, shooter);
    shooter->stance = 4;
    ControlElement* other = AddPc(QFGeoPoint2D(300, 300));
    SelectAll({shooter});
    const QFGeoPoint2D point(300, 300);
    PointAt(point);
    control.aims = true;
    World().UpdatePointerCursor(point);
    EXPECT_EQ(World().ShownCursor(), CursorId::AimInCone);
    control.aims = false;
    World().UpdatePointerCursor(point);
    EXPECT_EQ(World().ShownCursor(), CursorId::AimOutOfCone);
    control.accepts.insert({other->Id(), 2});
    World().UpdatePointerCursor(point);
    EXPECT_EQ(World().ShownCursor(), 1002);  // its kind-2 cursor
    control.accepts.insert({other->Id(), 1});
    World().UpdatePointerCursor(point);
    EXPECT_EQ(World().ShownCursor(), 1001);  // a plain interaction (it would be selected)
    control.wounded.insert(other->Id());
    World().UpdatePointerCursor(point);
    EXPECT_EQ(World().ShownCursor(), 1002);  // first aid instead
}

// Holding the left button over a raised grenade lights its fuse once; the throw cursors at the
// point and clamped to the range are 218 and 219 until then, 170 and 171 while it burns.
TEST_F(KTEnginePointerTest, ARaisedGrenadeIsLitOnceAndThrown)
{
    ControlElement* pc = AddPc(QFGeoPoint2D(300, 300));
    ControlElement* grenade = AddObject(T::Throwable, S::Grenade, pc);
    pc->stance = 4;
    SelectAll({pc});
    const QFGeoPoint2D point(400, 300);
    PointAt(point);
    const struct {
        bool inRange;
        uint16_t unlit, lit;
    } rows[] = {{true, 218, 170}, {false, 219, 171}};
    for (const auto& row : rows) {
        control.inThrowRange = row.inRange;
        World().UpdatePointerCursor(point);
        EXPECT_EQ(World().ShownCursor(), row.unlit);
        EXPECT_EQ(World().View().PendingDrop(), grenade->Id());
        EXPECT_EQ(World().View().ThrowLineColour(), row.inRange ? 21983 : 64051);
    }
    EXPECT_FALSE(pc->faced.empty());
    HoldLeft(true);
    EXPECT_EQ(control.fuses[grenade->Id()], 130);
    HoldLeft(false);
    HoldLeft(true);
    EXPECT_EQ(control.fuseSets, 1);
    for (const auto& row : rows) {
        control.inThrowRange = row.inRange;
        World().UpdatePointerCursor(point);
        EXPECT_EQ(World().ShownCursor(), row.lit);
    }
    // The hold started no rubber band.
    EXPECT_FALSE(World().View().LeftDrag());
}

// A raised gun is lowered first (52); once nobody aims, the carrier drops the body (104) and
// the holder puts the gun away (50); with nothing raised or held, everybody stops.
TEST_F(KTEnginePointerTest, RightClicksLowerThenPutAway)
{
    ControlElement* gunner = AddPc(QFGeoPoint2D(300, 300));
    AddObject(T::Gun, S::Revolver, gunner);
    gunner->stance = 4;
    ControlElement* carrier = AddPc(QFGeoPoint2D(340, 300));
    carrier->posture = 13;
    SelectAll({gunner, carrier});
    manager.Clear();
    World().OnRightClick();
    using Pairs = std::vector<std::pair<int32_t, int32_t>>;
    EXPECT_EQ(manager.Lone(), (Pairs{{gunner->Id(), 52}}));
    manager.Clear();
    gunner->stance = 0;
    World().OnRightClick();
    EXPECT_EQ(manager.Lone(), (Pairs{{gunner->Id(), 50}, {carrier->Id(), 104}}));
    manager.Clear();
    control.held.clear();
    carrier->posture = 1;
    World().OnRightClick();
    EXPECT_TRUE(manager.Lone().empty());
    EXPECT_EQ(control.stops,
              (std::vector<std::pair<int32_t, uint32_t>>{{gunner->Id(), 8}, {carrier->Id(), 8}}));
    // In a targeting mode a right click only cancels the mode.
    control.stops.clear();
    KTMessenger::GetInstance()->actionArmed = true;
    World().OnRightClick();
    EXPECT_FALSE(KTMessenger::GetInstance()->actionArmed);
    EXPECT_TRUE(control.stops.empty());
}

// A click on an element that takes the interaction acts on it (every selected character is
// offered it); a double click repeats it with mode 8; one on the ground makes them run.
TEST_F(KTEnginePointerTest, ClicksAndDoubleClicksOnElements)
{
    ControlElement* a = AddPc(QFGeoPoint2D(300, 300));
    ControlElement* b = AddPc(QFGeoPoint2D(340, 300));
    ControlElement* crate = AddObject(T::Stuff, S::Document);
    SelectAll({a, b});
    control.accepts.insert({crate->Id(), 2});
    PointAt(QFGeoPoint2D(100, 100));
    World().OnLeftClick();
    EXPECT_TRUE(manager.Registered().empty());
    EXPECT_EQ(World().ActedOnElement(), crate->Id());
    ASSERT_EQ(control.interactions.size(), 2u);
    EXPECT_EQ(control.interactions[0], (std::vector<int32_t>{crate->Id(), 2, 1, a->Id()}));
    EXPECT_EQ(control.interactions[1], (std::vector<int32_t>{crate->Id(), 2, 1, b->Id()}));
    World().OnLeftDoubleClick();
    ASSERT_EQ(control.interactions.size(), 4u);
    EXPECT_EQ(control.interactions[3], (std::vector<int32_t>{crate->Id(), 2, 8, b->Id()}));
    EXPECT_TRUE(control.runs.empty());

    control.accepts.clear();
    control.interactions.clear();
    PointAt(QFGeoPoint2D(600, 500));
    World().OnLeftClick();
    EXPECT_EQ(manager.Registered().size(), 2u);
    World().OnLeftDoubleClick();
    EXPECT_EQ(control.runs, (std::vector<int32_t>{a->Id(), b->Id()}));
}

}  // namespace
