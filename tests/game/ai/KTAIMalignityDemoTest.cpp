// The demo mission's soldier on its own mind: on its post with its back to the prisoner and its
// revolver in hand, it takes the prisoner brought into its sight for its target, and a game
// saved while it searches reads into a fresh world that saves the same bytes again.

#include <gtest/gtest.h>

#include <string>

#include "game/ai/DemoAIGame.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorSoldier.h"
#include "platform/PlatformClock.h"

namespace {

class DemoSoldier : public DemoAIGame {
protected:
    KTElementActorSoldier* Soldier()
    {
        for (int32_t id : services.World()->Soldiers())
            if (auto* soldier = dynamic_cast<KTElementActorSoldier*>(services.World()->FindById(id)))
                return soldier;
        return nullptr;
    }
    KTArtificialMalignity& Mind() { return dynamic_cast<KTArtificialMalignity&>(Soldier()->AI()); }
    // Without the mission's script the player's characters wait for it to let them act, and a
    // mission whose characters are all out is lost before its elements update.
    void Run(int ticks)
    {
        for (int32_t id : services.World()->PlayerCharacters())
            services.World()->FindById(id)->SetActivated(true);
        for (int i = 0; i < ticks; ++i) services.World()->Update();
    }
};

TEST_F(DemoSoldier, StandsOnItsPostRevolverInHandWithItsBackToThePrisoner)
{
    ASSERT_NE(Soldier(), nullptr);
    EXPECT_EQ(Mind().Attitude(), KTSoldierAttitude::Aggressive);
    EXPECT_EQ(Soldier()->Placement().direction, 4);
    Run(100);
    EXPECT_EQ(Soldier()->HeldType(), static_cast<int32_t>(KTObjectType::Gun));
    EXPECT_EQ(Mind().state, KTAIState::Default);
    EXPECT_EQ(Soldier()->Placement().direction, 4);
}

TEST_F(DemoSoldier, TakesThePrisonerBroughtIntoItsSightForItsTarget)
{
    Run(100);
    KTElementActorHuman* prisoner = nullptr;
    for (int32_t id : services.World()->PlayerCharacters()) {
        KTElementActorHuman* pc = KTElementActorHuman::FindHuman(id);
        if (pc && pc->MapPosition().x > 600.0f) prisoner = pc;
    }
    ASSERT_NE(prisoner, nullptr);
    // Ahead of the soldier and to its side.
    KTPositionInterface& where = prisoner->Placement();
    const QFVector3& own = Soldier()->Placement().worldPosition;
    const QFVector3 at(own.x + 40.0f, own.y + 40.0f, own.z);
    where.worldPosition = at;
    where.placementFlags = KTPlacementValid::World;
    where.Update();
    where.previousWorldPosition = at;
    Run(400);
    // The reaction time runs on until the fight decides.
    EXPECT_EQ(Mind().state, KTAIState::Attacking);
    EXPECT_EQ(Mind().substate, KTAISubstate::AttackingReactionTime);
    EXPECT_EQ(Mind().targetElement, prisoner->Id());
}

TEST_F(DemoSoldier, ASaveWhileItSearchesReadsIntoAFreshWorldThatSavesTheSameBytes)
{
    clock.SetCalendarSeconds(7654321);
    Run(100);
    KTArtificialMalignity& mind = Mind();
    mind.SearchAroundSelf();
    ASSERT_EQ(mind.state, KTAIState::Seeking);
    ASSERT_NE(mind.currentSearchPoint, nullptr);
    Run(5);
    const std::string first = SavedBytes();
    ASSERT_TRUE(Load());
    EXPECT_EQ(Mind().state, KTAIState::Seeking);
    EXPECT_NE(Mind().currentSearchPoint, nullptr);
    EXPECT_EQ(SavedBytes(), first);
}

}  // namespace
