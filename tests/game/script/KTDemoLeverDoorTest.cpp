// The demo mission's lever works the door between the rooms by its script: worked while the
// door is shut it opens it, worked again it shuts it, through the game's natives.

#include <gtest/gtest.h>

#include "game/elements/KTElementTarget.h"
#include "game/level/KTPatch.h"
#include "game/script/ScriptedDemoWorld.h"

namespace {

class DemoLeverDoor : public testsupport::ScriptedDemoWorld {};

TEST_F(DemoLeverDoor, WorkingTheLeverOpensTheShutDoorAndWorkingItAgainShutsIt)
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
    world->View().SetBackgroundValid(true);
    lever->Activate(static_cast<int32_t>(KTElementTarget::HandFlag), worker);
    EXPECT_EQ(door->targetState, KTPatch::OpenState);
    EXPECT_FALSE(world->View().BackgroundValid());
    settle();
    EXPECT_EQ(door->currentState, KTPatch::OpenState);
    lever->Activate(static_cast<int32_t>(KTElementTarget::HandFlag), worker);
    EXPECT_EQ(door->targetState, KTPatch::ClosedState);
    settle();
    EXPECT_EQ(door->currentState, KTPatch::ClosedState);
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
}

}  // namespace
