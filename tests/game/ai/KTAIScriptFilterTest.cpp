// The actor script's "FilterAIEvent": the script codes the AI's events are given as, and a
// class that answers 0 keeping an event from the AI.

#include <gtest/gtest.h>

#include "AIFixture.h"
#include "game/level/KTScriptHandle.h"
#include "support/TestSupport.h"
#include "tools/ScriptNotingMachine.h"

namespace aitest {
namespace {

TEST(KTAIScriptEvents, EventsTakeTheirScriptCodesAndNoneGivesTen)
{
    const std::array<std::array<int32_t, 2>, 6> codes{{{KTAIEvent::LostLife, 56},
                                                       {KTAIEvent::CallAlert, 33},
                                                       {KTAIEvent::Stop, -2},
                                                       {KTAIEvent::Count, -2},
                                                       {-1, -2},
                                                       {KTAIEvent::SeesObject, 9}}};
    for (const auto& [event, code] : codes) EXPECT_EQ(KTAIEvent::ScriptId(event), code) << event;
    for (int32_t event = -2; event <= KTAIEvent::Count + 2; ++event)
        EXPECT_NE(KTAIEvent::ScriptId(event), 10) << event;
}

// "Watch" notes each question (its code with the element's handle) and answers 0 for hearing
// (2); every other question ends without a return.
const char* const kWatchScript =
    "class Watch\n"
    "function Initialize\n beginfunction 0, 0\n return\n"
    "function FilterAIEvent\n"
    " beginfunction 12, 0\n"
    " getparam S0, 4\n"
    " getparam S4, 0\n"
    " nativeparam S0\n nativeparam S4\n nativecall 0\n"
    " assignconsti S8, 2\n"
    " nei S8, S0, S8\n"
    " ifzero S8, @drop\n"
    " return\n"
    "drop:\n"
    " assignconsti S8, 0\n"
    " returnvalue S8\n";

class ScriptFilterTest : public AITest {};

TEST_F(ScriptFilterTest, AClassAnsweringZeroDropsTheEventAndOneWithoutAnAnswerKeepsIt)
{
    testsupport::ScratchDir dir;
    scripttest::NotingScripts scripts(kWatchScript, dir.Path());
    ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
    TestMind& mind = Add();
    Npc(mind).SetScriptClass("Watch");
    ASSERT_TRUE(Npc(mind).HasScriptClass());
    KTScriptable::SetCurrentElement(-1);
    Send(mind, KTAIEvent::Hear);
    EXPECT_TRUE(mind.dispatched.empty());
    EXPECT_EQ(Logged(mind, KTAILogKind::Refused), (std::vector<int32_t>{KTAIRefusal::ScriptFilter}));
    Npc(mind).SendElementStimulus(KTAIEvent::SeesBody, 42);
    EXPECT_EQ(mind.dispatched, (std::vector<int32_t>{KTAIEvent::SeesBody}));
    const int32_t npc = Npc(mind).Id();
    EXPECT_EQ(scripttest::Notes(),
              (std::vector<scripttest::Note>{{2, 0, npc}, {8, int32_t(KTScriptHandle::Element(42)), npc}}));
    EXPECT_EQ(KTScriptable::CurrentElement(), -1);
}

}  // namespace
}  // namespace aitest
