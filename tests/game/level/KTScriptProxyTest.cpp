// The handler caller and its proxies: arguments and handles, the neutral result a handler
// without a return leaves, a handler the class lacks, scripts off, and the current self of
// nested handlers.

#include <gtest/gtest.h>

#include "game/level/KTActorScriptProxy.h"
#include "game/level/KTMissionScriptProxy.h"
#include "game/level/KTObjectScriptProxy.h"
#include "game/level/KTPathScriptProxy.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSectorScriptProxy.h"
#include "support/TestSupport.h"
#include "tools/ScriptNotingMachine.h"

namespace {

using scripttest::Note;
using scripttest::Notes;
using scripttest::NotingHandler;
using H = KTScriptHandle::Kind;

// "Actor" notes each handler with its first argument; "FilterAIEvent" answers 0 for the
// element of id 3 and otherwise ends without a return. "Zone" runs the test's hook from its
// "EnterZone". "Bare" has nothing at all.
std::string Program()
{
    return "class Actor\n" + NotingHandler("Initialize", 1, false, nullptr) +
           NotingHandler("ActionChange", 2, true, "9") + NotingHandler("ProcessMessage", 3, true, nullptr) +
           "function FilterAIEvent\n beginfunction 12, 0\n getparam S0, 0\n getparam S4, 4\n"
           " nativeparam S4\n nativeparam S0\n nativecall 0\n"
           " assignconsti S8, " +
           std::to_string(KTScriptHandle::Element(3)) +
           "\n eqi S8, S0, S8\n ifzero S8, @keep\n assignconsti S8, 0\n returnvalue S8\nkeep:\n return\n" +
           "class Zone\n" + NotingHandler("ExitZone", 5, true, nullptr) +
           "function EnterZone\n beginfunction 12, 0\n assignconsti S0, 4\n getparam S4, 0\n"
           " nativeparam S0\n nativeparam S4\n nativecall 0\n nativeparam S4\n nativecall 1\n"
           " nativeparam S0\n nativeparam S4\n nativecall 0\n return\n" +
           "class Mission\n" + NotingHandler("Hourglass", 6, true, nullptr) +
           NotingHandler("CheckVictoryCondition", 7, true, "2") + "class Late\n" +
           NotingHandler("PostInitialize", 8, false, nullptr) + "class Bare\n";
}

class KTScriptProxyTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(scripts.Loaded()) << scripts.Error(); }
    void TearDown() override { KTScriptProxy::ForgetMissingHandlers(); }

    testsupport::ScratchDir dir;
    testsupport::CollectWarnings warnings;
    scripttest::NotingScripts scripts{Program(), dir.Path()};
};

TEST_F(KTScriptProxyTest, ArgumentsGoInOrderAndElementsAsTheirHandles)
{
    KTScriptable actor;
    ASSERT_TRUE(actor.BindClass("Actor"));
    const KTActorScriptProxy proxy(&actor, 12);
    KTScriptable::SetCurrentElement(-1);
    proxy.Initialize(true);
    proxy.Initialize(false);
    proxy.ActionChange(5, 4);
    proxy.ProcessMessage(30, 31, 32);
    // The element an event comes from travels as its handle, none as 0.
    EXPECT_EQ(proxy.FilterAIEvent(8, 56, true), KTActorScriptProxy::KeepEvent);
    EXPECT_EQ(proxy.FilterAIEvent(-1, 2, false), KTActorScriptProxy::KeepEvent);
    EXPECT_EQ(proxy.FilterAIEvent(3, 2, true), 0);
    EXPECT_EQ(Notes(), (std::vector<Note>{{1, 0, 12},
                                          {1, 0, -1},
                                          {2, 5, 12},
                                          {3, 30, 12},
                                          {56, int32_t(KTScriptHandle::Element(8)), 12},
                                          {2, 0, -1},
                                          {2, int32_t(KTScriptHandle::Element(3)), 12}}));
    EXPECT_EQ(KTScriptable::CurrentElement(), -1);
    EXPECT_EQ(KTScriptHandle::KindOf(KTScriptHandle::Element(8)), H::Element);
}

TEST_F(KTScriptProxyTest, AHandlerWithoutAReturnGivesTheNeutralValueNotTheMachinesLast)
{
    KTScriptable actor;
    ASSERT_TRUE(actor.BindClass("Actor"));
    const KTActorScriptProxy proxy(&actor, 1);
    // "ActionChange" leaves 9 in the machine; "FilterAIEvent" then ends without a return.
    const uint32_t nine = 9;
    actor.Machine()->SetReturnValue(&nine);
    proxy.ActionChange(1, 0);
    EXPECT_EQ(proxy.FilterAIEvent(7, 2, true), 1);
    KTScriptable mission;
    ASSERT_TRUE(mission.BindClass("Mission"));
    EXPECT_EQ(KTMissionScriptProxy(&mission).CheckVictoryCondition(3), 2);
    KTMissionScriptProxy(&mission).Hourglass(4);
    int32_t left = -1;
    mission.Machine()->GetReturnValue(&left);
    EXPECT_EQ(left, 0);
}

TEST_F(KTScriptProxyTest, AHandlerTheClassLacksIsReportedOncePerClassAndNameAndGivesTheNeutralValue)
{
    KTScriptable first, second, mission;
    ASSERT_TRUE(first.BindClass("Bare"));
    ASSERT_TRUE(second.BindClass("Bare"));
    ASSERT_TRUE(mission.BindClass("Mission"));
    EXPECT_EQ(KTActorScriptProxy(&first, 1).FilterAIEvent(2, 3, true), 1);
    EXPECT_EQ(KTActorScriptProxy(&second, 2).FilterAIEvent(2, 3, true), 1);
    KTActorScriptProxy(&second, 2).Initialize(true);
    EXPECT_EQ(KTMissionScriptProxy(&mission).CheckVictoryCondition(3), 2);
    KTMissionScriptProxy(&mission).Finalize();
    KTMissionScriptProxy(&mission).Finalize();
    EXPECT_EQ(warnings.Count("The script class Bare has no handler FilterAIEvent"), 1u);
    EXPECT_EQ(warnings.Count("The script class Bare has no handler Initialize"), 1u);
    EXPECT_EQ(warnings.Count("The script class Mission has no handler Finalize"), 1u);
    // "PostInitialize" is looked up first: its absence is no fault.
    EXPECT_FALSE(KTMissionScriptProxy(&mission).HasPostInitialize());
    KTMissionScriptProxy(&mission).PostInitialize();
    EXPECT_FALSE(warnings.Saw("PostInitialize"));
    EXPECT_EQ(Notes().size(), 1u);  // only the victory test ran
    KTScriptable late;
    ASSERT_TRUE(late.BindClass("Late"));
    EXPECT_TRUE(KTMissionScriptProxy(&late).HasPostInitialize());
    KTMissionScriptProxy(&late).PostInitialize();
    EXPECT_EQ(Notes().back(), (Note{8, 0, -1}));
    // A new mission reports them anew.
    KTScriptProxy::ForgetMissingHandlers();
    KTMissionScriptProxy(&mission).Finalize();
    EXPECT_EQ(warnings.Count("The script class Mission has no handler Finalize"), 2u);
}

TEST_F(KTScriptProxyTest, WithScriptsOffOrNoClassBoundNothingRuns)
{
    KTScriptable unbound, actor;
    ASSERT_TRUE(actor.BindClass("Actor"));
    EXPECT_FALSE(unbound.BindClass("Nobody"));
    EXPECT_EQ(KTActorScriptProxy(&unbound, 1).FilterAIEvent(3, 2, true), 1);
    EXPECT_EQ(KTActorScriptProxy(nullptr, 1).FilterAIEvent(3, 2, true), 1);
    KTPathScriptProxy(nullptr).ReachPoint(1);
    KTObjectScriptProxy(&unbound).ActivatedByHand(1);
    KTScriptable::SetScriptsOn(false);
    EXPECT_FALSE(KTActorScriptProxy(&actor, 1).CanCall());
    EXPECT_EQ(KTActorScriptProxy(&actor, 1).FilterAIEvent(3, 2, true), 1);
    KTActorScriptProxy(&actor, 1).Initialize(true);
    EXPECT_TRUE(Notes().empty());
    EXPECT_EQ(warnings.Count("has no handler"), 0u);
}

TEST_F(KTScriptProxyTest, NestedHandlersRestoreEachCurrentSelfAndTheMissionsKeepTheCallers)
{
    KTScriptable outerZone, innerZone, actor, mission;
    ASSERT_TRUE(outerZone.BindClass("Zone"));
    ASSERT_TRUE(innerZone.BindClass("Zone"));
    ASSERT_TRUE(actor.BindClass("Actor"));
    ASSERT_TRUE(mission.BindClass("Mission"));
    // Element 5 enters the outer zone; its handler has element 7 enter the inner one, whose
    // handler makes actor 9 hear an action change and the mission's clock tick.
    scripttest::SetHook([&](int32_t handle) {
        if (KTScriptHandle::ElementId(static_cast<uint32_t>(handle)) == 5)
            KTSectorScriptProxy(&innerZone).EnterZone(7);
        else {
            KTActorScriptProxy(&actor, 9).ActionChange(1, 0);
            KTMissionScriptProxy(&mission).Hourglass(2);
        }
        return 0;
    });
    KTScriptable::SetCurrentElement(-1);
    KTSectorScriptProxy(&outerZone).EnterZone(5);
    const int32_t five = int32_t(KTScriptHandle::Element(5)), seven = int32_t(KTScriptHandle::Element(7));
    EXPECT_EQ(Notes(), (std::vector<Note>{{4, five, 5},
                                          {4, seven, 7},
                                          {2, 1, 9},
                                          {6, 2, 7},  // the mission's: the self of its caller
                                          {4, seven, 7},
                                          {4, five, 5}}));
    EXPECT_EQ(KTScriptable::CurrentElement(), -1);
    // Outside every handler the mission's handlers run with none.
    Notes().clear();
    KTMissionScriptProxy(&mission).Hourglass(3);
    EXPECT_EQ(Notes(), (std::vector<Note>{{6, 3, -1}}));
}

}  // namespace
