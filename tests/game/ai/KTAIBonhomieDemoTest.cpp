// The demo mission's civilian on its own mind: it starts on its way across room A, and a game
// saved while it runs its way point's macro, or while it is escorted, reads into a fresh world
// that saves the same bytes again.

#include <gtest/gtest.h>

#include <string>

#include "game/ai/DemoAIGame.h"
#include "game/ai/KTArtificialBonhomie.h"
#include "game/elements/KTElementActorCivilian.h"
#include "platform/PlatformClock.h"

namespace {

class DemoCivilian : public DemoAIGame {
protected:
    KTElementActorCivilian* Civilian()
    {
        for (int32_t id : services.World()->Npcs())
            if (auto* civilian = dynamic_cast<KTElementActorCivilian*>(services.World()->FindById(id)))
                return civilian;
        return nullptr;
    }
    KTArtificialBonhomie& Mind() { return dynamic_cast<KTArtificialBonhomie&>(Civilian()->AI()); }
    int32_t FirstPc()
    {
        for (KTWorldElement* element : services.World()->Elements())
            if (element && KTElementKind::IsPlayerCharacter(element->Kind())) return element->Id();
        return -1;
    }
};

TEST_F(DemoCivilian, StartsOnItsOwnWayAndTheSoldierOnItsPost)
{
    ASSERT_NE(Civilian(), nullptr);
    KTArtificialBonhomie& mind = Mind();
    EXPECT_EQ(mind.routeWayId, 2);
    EXPECT_EQ(mind.alertRouteWayId, -1);
    EXPECT_TRUE(mind.onRoute);
    EXPECT_EQ(mind.route.wayIndex, 2);
    EXPECT_EQ(mind.state, KTAIState::Default);
    EXPECT_EQ(mind.substate, 10);
    EXPECT_TRUE(Civilian()->IsEscortable());
    for (int32_t id : services.World()->Soldiers()) {
        auto* soldier = dynamic_cast<KTElementActorNPC*>(services.World()->FindById(id));
        ASSERT_NE(soldier, nullptr);
        EXPECT_EQ(soldier->AI().routeWayId, -1);
        EXPECT_EQ(soldier->AI().alertRouteWayId, -1);
    }
}

TEST_F(DemoCivilian, ASaveReadIntoAFreshWorldSavesTheSameBytes)
{
    clock.SetCalendarSeconds(1234567);
    for (bool escorted : {false, true}) {
        SCOPED_TRACE(escorted ? "escorted" : "mid-macro");
        KTArtificialBonhomie& mind = Mind();
        if (escorted) {
            ASSERT_GE(FirstPc(), 0);
            Civilian()->SetEscort(FirstPc(), true);
            ASSERT_EQ(mind.substate, KTAISubstate::DefaultEscorted);
        } else {
            // At the middle point: the macro turns, then waits.
            mind.route.SetIndex(1);
            mind.SetState(KTAIState::Default, 14);
            mind.SendEvent(KTAIEvent::ReachPoint);
            mind.SendEvent(KTAIEvent::Done);
            ASSERT_EQ(mind.substate, KTAISubstate::DefaultInMacro);
            ASSERT_TRUE(mind.macroTimerOn);
            ASSERT_NE(mind.macroCursor, nullptr);
        }
        const std::string first = SavedBytes();
        ASSERT_TRUE(Load());
        KTArtificialBonhomie& read = Mind();
        if (escorted) {
            EXPECT_EQ(Civilian()->GetEscort(), FirstPc());
            EXPECT_EQ(read.substate, KTAISubstate::DefaultEscorted);
        } else {
            EXPECT_EQ(read.substate, KTAISubstate::DefaultInMacro);
            EXPECT_EQ(read.macroBytesLeft, 1);
            ASSERT_NE(read.macroCursor, nullptr);
            EXPECT_EQ(*read.macroCursor, 9);  // the run that follows the wait
        }
        EXPECT_EQ(SavedBytes(), first);
    }
}

}  // namespace
