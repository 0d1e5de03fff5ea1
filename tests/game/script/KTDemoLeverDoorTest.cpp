// The demo mission's lever works the door between the rooms by its script: the mission's start
// locks the door, the lever unlocks it and, worked while the door is shut, opens it; worked again
// it shuts it, through the game's natives.

#include <gtest/gtest.h>

#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTDoor.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/script/ScriptedDemoWorld.h"
#include "game/sound/KTSound.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/world/KTMissionStartServices.h"
#include "platform/PlatformAudioFake.h"
#include "tools/MissionFiles.h"

namespace {

class DemoLeverDoor : public testsupport::ScriptedDemoWorld {};

TEST_F(DemoLeverDoor, TheLeverUnlocksAndOpensTheLockedDoorAndWorkingItAgainShutsIt)
{
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    KTElementTarget* lever = nullptr;
    for (KTWorldElement* element : world->Elements())
        if (auto* target = dynamic_cast<KTElementTarget*>(element)) lever = target;
    ASSERT_NE(lever, nullptr);
    ASSERT_TRUE(lever->IsBound());
    ASSERT_GT(world->Grid().Patches().Count(), 0u);
    KTPatch* door = world->Grid().Patches().At(0);
    ASSERT_FALSE(world->PlayerCharacters().empty());
    const int32_t worker = world->PlayerCharacters().front();
    // The door's switch ends once its transition has played.
    const auto settle = [&] {
        for (int i = 0; i < 200 && door->currentState != door->targetState; ++i)
            ASSERT_EQ(world->Update(), EndCode::None);
    };
    testsupport::CollectWarnings warnings;
    ASSERT_EQ(door->currentState, KTPatch::ClosedState);
    ASSERT_TRUE(door->realDoor);
    EXPECT_EQ(door->locked, 0);
    KTMissionStartServices start;
    start.SetWorld(&*world);
    start.RunScriptInitialize();
    EXPECT_EQ(door->locked, 1);
    // Its doors are locked with it: a click on the door leaves a character before it.
    ASSERT_GT(door->doors.Count(), 0u);
    for (uint32_t i = 0; i < door->doors.Count(); ++i) {
        ASSERT_EQ(door->doors.At(i)->kind, KTGateKind::Door);
        EXPECT_EQ(static_cast<KTDoor*>(door->doors.At(i))->locked, 1);
    }
    KTElementActorSoldier* soldier = nullptr;
    for (KTWorldElement* element : world->Elements())
        if (auto* found = dynamic_cast<KTElementActorSoldier*>(element)) soldier = found;
    ASSERT_NE(soldier, nullptr);
    const float startX = soldier->MapPosition().x;
    lever->Activate(static_cast<int32_t>(KTElementTarget::HandFlag), worker);
    EXPECT_EQ(door->locked, 0);
    EXPECT_EQ(door->targetState, KTPatch::OpenState);
    settle();
    EXPECT_EQ(door->currentState, KTPatch::OpenState);
    // Room B's soldier is given its post beside the door, facing it, and walks there.
    const KTMapPointRef* post = world->Grid().ScriptObjects().At(fixtures::kDemoPostLocation).place;
    ASSERT_NE(post, nullptr);
    EXPECT_EQ(soldier->postPosition.x, post->x);
    EXPECT_EQ(soldier->postPosition.y, post->y);
    EXPECT_LT(soldier->postDirection.x, 0.0f);
    world->StartPathFinder();
    for (int i = 0; i < 600 && soldier->MapPosition().x > post->x + 40.0f; ++i)
        ASSERT_EQ(world->Update(), EndCode::None);
    world->StopPathFinder();
    EXPECT_LT(soldier->MapPosition().x, startX - 100.0f);
    lever->Activate(static_cast<int32_t>(KTElementTarget::HandFlag), worker);
    EXPECT_EQ(door->targetState, KTPatch::ClosedState);
    settle();
    EXPECT_EQ(door->currentState, KTPatch::ClosedState);
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
}

// A character sent to the door from its room: the door the mission's start locked stays shut
// (the order is refused and the character stays where it stood), while in the same world
// without that start the order opens it; unlocked, the same order opens it again.
TEST_F(DemoLeverDoor, TheDoorTheMissionLockedStaysShutWhenACharacterIsSentToIt)
{
    for (bool locked : {false, true}) {
        SCOPED_TRACE(locked ? "locked" : "as loaded");
        ASSERT_NO_FATAL_FAILURE(LoadDemo());
        KTPatch* door = world->Grid().Patches().At(0);
        ASSERT_GT(door->doors.Count(), 0u);
        auto* gate = static_cast<KTDoor*>(door->doors.At(0));
        ASSERT_FALSE(world->PlayerCharacters().empty());
        KTWorldElement* pc = world->FindById(world->PlayerCharacters().front());
        ASSERT_NE(pc, nullptr);
        if (locked) {
            KTMissionStartServices start;
            start.SetWorld(&*world);
            start.RunScriptInitialize();
            ASSERT_EQ(gate->locked, 1);
        }
        world->StartPathFinder();
        ASSERT_TRUE(world->OrderMoveToPoint(*pc, 19, gate->endB, gate, false, false));
        for (int i = 0; i < 1500 && door->targetState == KTPatch::ClosedState; ++i)
            ASSERT_EQ(world->Update(), EndCode::None);
        EXPECT_EQ(door->targetState, locked ? KTPatch::ClosedState : KTPatch::OpenState);
        if (locked) {
            door->SetLocked(0);
            ASSERT_TRUE(world->OrderMoveToPoint(*pc, 19, gate->endB, gate, false, false));
            for (int i = 0; i < 1500 && door->targetState == KTPatch::ClosedState; ++i)
                ASSERT_EQ(world->Update(), EndCode::None);
            EXPECT_EQ(door->targetState, KTPatch::OpenState);
        }
        world->StopPathFinder();
    }
}

// With the sound up, the lever switches on the door's sound source, which the level keeps off.
TEST_F(DemoLeverDoor, TheLeverSwitchesOnTheDoorsSound)
{
    platform::FakeAudioLibrary library;
    ASSERT_TRUE(library.Init(44100, 32, 0));
    KTSound& sound = KTSound::Create(library);
    sound.libraryUp = true;
    ASSERT_NO_FATAL_FAILURE(LoadDemo());
    KTElementTarget* lever = nullptr;
    for (KTWorldElement* element : world->Elements())
        if (auto* target = dynamic_cast<KTElementTarget*>(element)) lever = target;
    ASSERT_NE(lever, nullptr);
    ASSERT_EQ(sound.Sources().SlotCount(), 2u);
    KTSoundSource* door = sound.Sources().GetSource(1);
    EXPECT_EQ(door->enabled, 0);
    KTMissionStartServices start;
    start.SetWorld(&*world);
    start.RunScriptInitialize();
    lever->Activate(static_cast<int32_t>(KTElementTarget::HandFlag), world->PlayerCharacters().front());
    EXPECT_EQ(door->enabled, 1);
    EXPECT_TRUE(sound.HasPendingRequest(*door));
    world.reset();
    sound.libraryUp = false;
    KTSound::Destroy();
}

}  // namespace
