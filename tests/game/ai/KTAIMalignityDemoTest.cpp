// The demo mission's soldier on its own mind: on its post with its back to the prisoner and its
// revolver in hand, it shoots at the prisoner brought into its sight; a game saved while it
// searches or fights reads into a fresh world that saves the same bytes again, and a fight goes
// on after the load as it went on in the game that was not loaded.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "game/ai/DemoAIGame.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "platform/PlatformClock.h"

namespace {

class DemoSoldier : public DemoAIGame {
protected:
    static constexpr int32_t kWalk = 19;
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
    // The prisoner walks to a place ahead of the soldier and to its side.
    KTElementActorHuman* WalkPrisoner()
    {
        KTEngine& world = *services.World();
        KTElementActorHuman* prisoner = nullptr;
        for (int32_t id : world.PlayerCharacters()) {
            KTElementActorHuman* pc = KTElementActorHuman::FindHuman(id);
            if (pc && pc->MapPosition().x > 600.0f) prisoner = pc;
        }
        if (!prisoner) return nullptr;
        const QFGeoPoint2D own = Soldier()->MapPosition();
        const KTMapPosition goal(own.x + 40.0f, own.y + 40.0f, 0, prisoner->Placement().sector);
        EXPECT_TRUE(world.OrderMoveToPoint(*prisoner, kWalk, goal, nullptr, false, false));
        return prisoner;
    }
    // Each tick run: every NPC's AI state and log, and where every human stands.
    std::vector<std::string> Trace(int ticks)
    {
        std::vector<std::string> trace;
        for (int i = 0; i < ticks; ++i) {
            Run(1);
            KTEngine& world = *services.World();
            std::string line = "t" + std::to_string(world.WorldTime());
            for (int32_t id : world.Actors()) {
                const KTElementActorHuman* human = KTElementActorHuman::FindHuman(id);
                if (!human) continue;
                line += " | " + std::to_string(id) + " at " + std::to_string(human->MapPosition().x) + " " +
                        std::to_string(human->MapPosition().y) + " " +
                        std::to_string(human->Sprite().animation);
                const auto* npc = dynamic_cast<const KTElementActorNPC*>(human);
                const auto* mind =
                    npc ? dynamic_cast<const KTArtificialIntelligenceBase*>(&npc->AI()) : nullptr;
                if (!mind) continue;
                line += " ai " + std::to_string(mind->state) + " " + std::to_string(mind->substate) + " log";
                for (const KTAILogEntry& logged : mind->log)
                    line += " " + std::to_string(logged.kind) + ":" + std::to_string(logged.value) + "@" +
                            std::to_string(logged.tick);
            }
            trace.push_back(line);
        }
        return trace;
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

TEST_F(DemoSoldier, ShootsAtThePrisonerWalkedIntoItsSight)
{
    Run(100);
    KTElementActorHuman* prisoner = WalkPrisoner();
    ASSERT_NE(prisoner, nullptr);
    const KTElement* revolver = Soldier()->HeldObject();
    ASSERT_NE(revolver, nullptr);
    const int32_t loaded = revolver->GetObjectCount();
    std::set<int32_t> substates;
    for (int i = 0; i < 400; ++i) {
        Run(1);
        substates.insert(Mind().substate);
    }
    EXPECT_EQ(Mind().targetElement, prisoner->Id());
    // The reaction time, then shots with pauses between them.
    for (int32_t substate : {KTAISubstate::AttackingReactionTime, KTAISubstate::AttackingShooting,
                             KTAISubstate::AttackingShootingPause})
        EXPECT_EQ(substates.count(substate), 1u) << substate;
    EXPECT_LT(revolver->GetObjectCount(), loaded);
}

TEST_F(DemoSoldier, AGameSavedMidFightReadsIntoAFreshWorldAndGoesOnAsTheGameThatWasNotLoaded)
{
    clock.SetCalendarSeconds(1234567);
    Run(100);
    WalkPrisoner();
    for (int i = 0; i < 400 && Mind().substate != KTAISubstate::AttackingShootingPause; ++i) Run(1);
    ASSERT_EQ(Mind().substate, KTAISubstate::AttackingShootingPause);
    const std::string first = SavedBytes();
    const std::vector<std::string> goingOn = Trace(500);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Mind().substate, KTAISubstate::AttackingShootingPause);
    EXPECT_EQ(SavedBytes(), first);
    EXPECT_EQ(Trace(500), goingOn);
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
