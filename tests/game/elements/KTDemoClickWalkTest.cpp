// The road of one click in the demo mission, with the program's own elements: the pointer
// message and its button edge reach the world, which turns the screen point into a map point
// and orders the selected player character there; the character walks to where it was clicked.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <string>
#include <thread>
#include <vector>

#include "RecordingAI.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessagePoint.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElement.h"
#include "game/elements/KTElementActor.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTDoor.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/KTWorldServices.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/PatchLevelFiles.h"
#include "tools/SilentInterface.h"

namespace {

struct DemoClickWorld {
    fixtures::SilentInterfaceScope silentInterface;

    DemoClickWorld()
    {
        std::string error;
        EXPECT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        sprites = std::make_unique<testsupport::DemoEffectSprites>(dir.Path());
        KTElementFactory::Set(&factory);
        services.CreateWorld();
        KTLevelLoadSettings settings;
        settings.folder = (dir.Path() / "Data" / "Levels").string();
        settings.protoLevelName = settings.missionFileName = "demo";
        settings.scriptsOn = false;
        KTLevelLoad load(*services.World(), nullptr, settings, &group);
        loaded = load.Run();
        services.StartPathFinder();
    }
    ~DemoClickWorld()
    {
        services.StopPathFinder();
        services.DeleteWorld();
        KTElementFactory::Set(nullptr);
        KTMessenger::DeleteInstance();
    }
    KTEngine& World() { return *services.World(); }
    // The screen point that shows the map point in the current view.
    QFGeoPoint2D ScreenPointOf(const QFGeoPoint2D& map)
    {
        return World().View().ScreenOffset() + (map - World().View().Position());
    }
    // What the game sends for a pointer moved onto the screen point and a button edge there.
    void Press(const QFGeoPoint2D& screen, int32_t edges)
    {
        KTMessagePoint move(PointerCode::Move, screen);
        KTMessenger::GetInstance()->Dispatch(move);
        KTMessagePoint buttons(PointerCode::Buttons, screen, edges);
        KTMessenger::GetInstance()->Dispatch(buttons);
    }
    // The group's i-th character (the mission's own one waits deactivated in room B).
    KTElement& Pc(size_t i)
    {
        for (int32_t id : World().PlayerCharacters()) {
            auto* pc = static_cast<KTElement*>(World().FindById(id));
            if (pc->IsActivated() && i-- == 0) return *pc;
        }
        ADD_FAILURE() << "no such character";
        return *static_cast<KTElement*>(World().FindById(World().PlayerCharacters()[0]));
    }
    // The door between rooms A and B.
    const KTDoor* Door()
    {
        QFVector<KTPatch*>& patches = World().Grid().Patches();
        for (uint32_t i = 0; i < patches.Count(); ++i)
            if (patches.At(i) && patches.At(i)->realDoor && patches.At(i)->doors.Count() > 0)
                return dynamic_cast<const KTDoor*>(patches.At(i)->doors.At(0));
        return nullptr;
    }
    // Steps until the character has stood still for longer than a failed search waits (or the
    // step budget runs out). The search thread is given time while the character waits for it.
    void StepUntilStill(KTElement& pc, int budget = 3000)
    {
        QFGeoPoint2D last = pc.Placement().mapPosition;
        int still = 0;
        for (int i = 0; i < budget && still < 150; ++i) {
            ASSERT_EQ(services.UpdateWorld(), EndCode::None);
            const QFGeoPoint2D at = pc.Placement().mapPosition;
            still = at == last ? still + 1 : 0;
            last = at;
            if (still > 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::unique_ptr<testsupport::DemoEffectSprites> sprites;
    KTElementsFactory factory;
    elementstest::RecordingAIScope recordingAI;
    KTElementsPlayerControl control;  // the world's side of the characters, as the program has it
    demo::GroupLoadHost group;
    KTWorldServices services;
    bool loaded = false;
};

// Two clicks on the ground of room A, at two points of the screen: the first character walks
// to each clicked point in turn, not to one place whatever the click.
TEST(KTDemoClickWalk, AGroundClickWalksTheSelectedCharacterToTheClickedPoint)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& pc = demo.Pc(0);
    for (int i = 0; i < 10; ++i) demo.services.UpdateWorld();
    ASSERT_EQ(demo.World().Selection().size(), 1u);
    ASSERT_EQ(demo.World().Selection()[0], pc.Id());
    const QFGeoPoint2D goals[] = {QFGeoPoint2D(380, 390), QFGeoPoint2D(230, 120), QFGeoPoint2D(150, 230)};
    for (const QFGeoPoint2D& goal : goals) {
        SCOPED_TRACE(testing::Message() << goal.x << "," << goal.y);
        const QFGeoPoint2D screen = demo.ScreenPointOf(goal);
        demo.Press(screen, PointerButton::LeftClick);
        // The world's map point under the pointer is the clicked one.
        EXPECT_NEAR(demo.World().PointerPosition().x, goal.x, 0.01f);
        EXPECT_NEAR(demo.World().PointerPosition().y, goal.y, 0.01f);
        demo.StepUntilStill(pc);
        const QFGeoPoint2D at = pc.Placement().mapPosition;
        EXPECT_LT(std::hypot(at.x - goal.x, at.y - goal.y), 6.0f) << "stands at " << at.x << "," << at.y;
    }
}

// A double click while the character walks makes it run there: it covers the rest of the way
// several times faster than the walk did.
TEST(KTDemoClickWalk, ADoubleClickMakesTheWalkARun)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& pc = demo.Pc(0);
    const QFGeoPoint2D goal(400, 400);
    const QFGeoPoint2D screen = demo.ScreenPointOf(goal);
    demo.Press(screen, PointerButton::LeftClick);
    auto covered = [&](int ticks) {
        const QFGeoPoint2D from = pc.Placement().mapPosition;
        for (int i = 0; i < ticks; ++i) demo.services.UpdateWorld();
        const QFGeoPoint2D to = pc.Placement().mapPosition;
        return std::hypot(to.x - from.x, to.y - from.y);
    };
    covered(20);
    const float walked = covered(20);
    ASSERT_GT(walked, 2.0f);
    demo.Press(screen, PointerButton::LeftDoubleClick);
    covered(10);
    EXPECT_EQ(pc.GetStance(), static_cast<uint8_t>(KTStance::Running));
    // In half the time more than twice as far.
    EXPECT_GT(covered(10), 2.0f * walked);
    demo.StepUntilStill(pc);
    const QFGeoPoint2D at = pc.Placement().mapPosition;
    EXPECT_LT(std::hypot(at.x - goal.x, at.y - goal.y), 6.0f) << at.x << "," << at.y;
}

// A wheel step turns the standing character by one of its 16 directions.
TEST(KTDemoClickWalk, AWheelStepTurnsTheStandingCharacter)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& pc = demo.Pc(0);
    for (int i = 0; i < 10; ++i) demo.services.UpdateWorld();
    const int32_t before = pc.Placement().direction;
    KTMessagePoint wheel(PointerCode::Wheel, demo.ScreenPointOf(QFGeoPoint2D(300, 300)), 120);
    KTMessenger::GetInstance()->Dispatch(wheel);
    for (int i = 0; i < 10; ++i) demo.services.UpdateWorld();
    EXPECT_EQ(pc.Placement().direction, (before + 1) % 16);
}

// A box drag is tested against the map rectangles that the characters' frames cover, as the
// scene last brought them up to date: a box about both of the group's figures selects both, a
// box meeting only the top of the second figure, far above its feet, selects that one alone.
TEST(KTDemoClickWalk, ABoxDragSelectsTheCharactersWhoseFiguresItMeets)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& a = demo.Pc(0);
    KTElement& b = demo.Pc(1);
    for (int i = 0; i < 10; ++i) demo.services.UpdateWorld();
    KTEngine& world = demo.World();
    for (KTElement* pc : {&a, &b}) pc->UpdateScreenBox(world.ViewBox(), world.View().ScreenOffset());
    const QFGeoBoundingBox2D boxA = demo.control.ScreenBox(a), boxB = demo.control.ScreenBox(b);
    ASSERT_TRUE(boxA.valid && boxB.valid);
    EXPECT_EQ(boxB.min, b.GetSprite()->screenBox.min);
    EXPECT_EQ(boxB.max, b.GetSprite()->screenBox.max);
    const QFGeoPoint2D feet = b.Placement().mapPosition;
    ASSERT_LT(boxB.min.y, feet.y - 30.0f);
    const auto drag = [&](const QFGeoPoint2D& from, const QFGeoPoint2D& to) {
        world.View().SetDragBox(from, to);
        world.View().SetLeftDrag(true);
        world.View().SetBoxDrag(true);
        world.SelectInBox();
        demo.services.UpdateWorld();
        std::vector<int32_t> selected = world.Selection();
        std::sort(selected.begin(), selected.end());
        return selected;
    };
    std::vector<int32_t> both{a.Id(), b.Id()};
    std::sort(both.begin(), both.end());
    EXPECT_EQ(
        drag(QFGeoPoint2D(std::min(boxA.min.x, boxB.min.x) - 2.0f, std::min(boxA.min.y, boxB.min.y) - 2.0f),
             QFGeoPoint2D(std::max(boxA.max.x, boxB.max.x) + 2.0f, std::max(boxA.max.y, boxB.max.y) + 2.0f)),
        both);
    const QFGeoPoint2D top(boxB.max.x - 1.0f, boxB.min.y + 1.0f);
    ASSERT_FALSE(boxA.Contains(top));
    EXPECT_EQ(drag(QFGeoPoint2D(top.x - 0.5f, top.y - 0.5f), QFGeoPoint2D(top.x + 0.5f, top.y + 0.5f)),
              std::vector<int32_t>{b.Id()});
}

// The door between rooms A and B: the character walks up beside it; a click on the door then
// opens it, the door leaf playing its opening; from farther off a click walks there and shuts it.
TEST(KTDemoClickWalk, AClickOnTheDoorOpensItForTheCharacterBesideIt)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& pc = demo.Pc(0);
    KTPatch* patch = nullptr;
    QFVector<KTPatch*>& patches = demo.World().Grid().Patches();
    for (uint32_t i = 0; i < patches.Count(); ++i)
        if (patches.At(i) && patches.At(i)->realDoor) patch = patches.At(i);
    ASSERT_NE(patch, nullptr);
    ASSERT_GT(patch->doors.Count(), 0u);
    const auto* door = dynamic_cast<const KTDoor*>(patch->doors.At(0));
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->IsClosed());
    const QFGeoPoint2D beside(430, 256);
    demo.Press(demo.ScreenPointOf(beside), PointerButton::LeftClick);
    demo.StepUntilStill(pc);
    const QFGeoPoint2D at = pc.Placement().mapPosition;
    ASSERT_LT(std::hypot(at.x - beside.x, at.y - beside.y), 6.0f) << at.x << "," << at.y;
    demo.Press(demo.ScreenPointOf(patch->position), PointerButton::LeftClick);
    for (int i = 0; i < 400 && door->IsClosed(); ++i) demo.services.UpdateWorld();
    EXPECT_FALSE(door->IsClosed());

    // From farther off, a click on the open door walks the character to the door's end on its
    // side, and it shuts the door there.
    const QFGeoPoint2D away(300, 256);
    demo.Press(demo.ScreenPointOf(away), PointerButton::LeftClick);
    demo.StepUntilStill(pc);
    demo.Press(demo.ScreenPointOf(patch->position), PointerButton::LeftClick);
    for (int i = 0; i < 1500 && !door->IsClosed(); ++i) demo.services.UpdateWorld();
    EXPECT_TRUE(door->IsClosed());
    const QFGeoPoint2D end = pc.Placement().mapPosition;
    EXPECT_LT(std::hypot(end.x - door->endA.x, end.y - door->endA.y), 6.0f) << end.x << "," << end.y;
}

// A click on the ground of room B, beyond the closed door: the character walks to the door,
// opens it, passes and walks on to the clicked point.
TEST(KTDemoClickWalk, AClickInTheOtherRoomWalksThroughTheDoor)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& pc = demo.Pc(0);
    const KTSector* roomA = pc.Placement().sector;
    const KTDoor* door = demo.Door();
    ASSERT_NE(door, nullptr);
    ASSERT_TRUE(door->IsClosed());
    const QFGeoPoint2D goal(600, 350);
    demo.Press(demo.ScreenPointOf(goal), PointerButton::LeftClick);
    demo.StepUntilStill(pc, 4000);
    const QFGeoPoint2D at = pc.Placement().mapPosition;
    EXPECT_LT(std::hypot(at.x - goal.x, at.y - goal.y), 6.0f) << "stands at " << at.x << "," << at.y;
    EXPECT_NE(pc.Placement().sector, roomA);
    EXPECT_FALSE(door->IsClosed());
}

// Both characters of the group sent into room B with one click: both pass the door and reach
// their spots there, alive and on their feet; neither falls where they meet in the doorway.
TEST(KTDemoClickWalk, AGroupClickInTheOtherRoomTakesBothThroughTheDoor)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& a = demo.Pc(0);
    KTElement& b = demo.Pc(1);
    const int32_t ids[] = {a.Id(), b.Id()};
    KTMessageData add(ElementCommand::AddToSelection, &b);
    KTMessenger::GetInstance()->Dispatch(add);
    ASSERT_EQ(demo.World().Selection().size(), 2u);
    const KTSector* roomA = a.Placement().sector;
    const QFGeoPoint2D goal(600, 350);
    demo.Press(demo.ScreenPointOf(goal), PointerButton::LeftClick);
    // Stepped by id: a character that fell would be gone from the world.
    for (int i = 0; i < 2500; ++i) ASSERT_EQ(demo.services.UpdateWorld(), EndCode::None);
    for (int32_t id : ids) {
        SCOPED_TRACE(id);
        auto* pc = dynamic_cast<KTElement*>(demo.World().FindById(id));
        ASSERT_NE(pc, nullptr) << "the character was removed";
        EXPECT_FALSE(pc->IsDead());
        EXPECT_EQ(pc->GetPosture(), KTPosture::Standing);
        EXPECT_NE(pc->Placement().sector, roomA);
        const QFGeoPoint2D at = pc->Placement().mapPosition;
        EXPECT_LT(std::hypot(at.x - goal.x, at.y - goal.y), 60.0f) << "stands at " << at.x << "," << at.y;
    }
}

// The band's Crouch button (and the crouch key) sends the posture message for the selection: both
// characters of the group get down, rest crouched, walk crouched to a click and stand up again on
// the Stand button, the demo figures playing every row of the way without a fatal report.
TEST(KTDemoClickWalk, TheGroupCrouchesWalksCrouchedAndStandsUpOnThePostureButtons)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement& a = demo.Pc(0);
    KTElement& b = demo.Pc(1);
    const int32_t ids[] = {a.Id(), b.Id()};
    KTMessageData add(ElementCommand::AddToSelection, &b);
    KTMessenger::GetInstance()->Dispatch(add);
    ASSERT_EQ(demo.World().Selection().size(), 2u);
    const auto posture = [&](uint16_t wanted, const char* when) {
        for (int32_t id : ids) {
            auto* pc = dynamic_cast<KTElement*>(demo.World().FindById(id));
            ASSERT_NE(pc, nullptr) << when;
            EXPECT_EQ(pc->GetPosture(), wanted) << when << ", character " << id;
        }
    };
    const auto press = [&](bool standing) {
        KTMessageData button(ElementCommand::Stance, nullptr, standing ? 1 : 0);
        KTMessenger::GetInstance()->Dispatch(button);
        for (int i = 0; i < 200; ++i) ASSERT_EQ(demo.services.UpdateWorld(), EndCode::None);
    };
    press(false);
    posture(KTHumanPosture::Crouched, "after Crouch");
    // At rest crouched, the figure plays its crouched rest.
    EXPECT_EQ(a.GetSprite()->animation, 7u);
    const QFGeoPoint2D from = a.Placement().mapPosition, goal(380, 390);
    demo.Press(demo.ScreenPointOf(goal), PointerButton::LeftClick);
    for (int i = 0; i < 1500; ++i) ASSERT_EQ(demo.services.UpdateWorld(), EndCode::None);
    posture(KTHumanPosture::Crouched, "after the crouched walk");
    const QFGeoPoint2D at = a.Placement().mapPosition;
    EXPECT_GT(std::hypot(at.x - from.x, at.y - from.y), 20.0f) << "stayed at " << at.x << "," << at.y;
    press(true);
    posture(KTHumanPosture::Standing, "after Stand");
}

// The demo's soldier stands hidden in room B until a character sees it, and hides again once
// no character does.
TEST(KTDemoClickWalk, TheSoldierShowsWhileACharacterSeesIt)
{
    DemoClickWorld demo;
    ASSERT_TRUE(demo.loaded);
    KTElement* soldier = nullptr;
    for (int32_t id : demo.World().Npcs())
        if (KTElementKind::IsSoldier(demo.World().FindById(id)->Kind()))
            soldier = static_cast<KTElement*>(demo.World().FindById(id));
    ASSERT_NE(soldier, nullptr);
    for (int i = 0; i < 5; ++i) demo.services.UpdateWorld();
    EXPECT_FALSE(soldier->IsDisplayed());
    KTElement& pc = demo.Pc(0);
    // Back in room A's far corner the soldier lies beyond even the widened range of a human
    // once seen.
    const QFGeoPoint2D roomA(100, 420);
    KTSector* roomB = soldier->Placement().sector;
    pc.SetArea(0, roomB);
    pc.SetMapPoint(QFGeoPoint2D(800, 200));
    pc.UpdatePlacement();
    QFVector3 there;
    soldier->GetQueryPoint3D(there);
    pc.FaceTowards(there);
    for (int i = 0; i < 20 && !soldier->IsDisplayed(); ++i) demo.services.UpdateWorld();
    EXPECT_TRUE(soldier->IsDisplayed());
    pc.SetArea(0, demo.Pc(1).Placement().sector);
    pc.SetMapPoint(roomA);
    pc.UpdatePlacement();
    for (int i = 0; i < 20 && soldier->IsDisplayed(); ++i) demo.services.UpdateWorld();
    EXPECT_FALSE(soldier->IsDisplayed());
}

}  // namespace
