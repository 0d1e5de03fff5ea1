// Event delivery: the common checks and their refusals, the script lock and the queue, the
// pending results and the depth that bounds their chains.

#include <functional>

#include "AIFixture.h"
#include "game/app/KTCodes.h"
#include "game/sequences/KTSequenceElement.h"

namespace aitest {
namespace {

// An actor script's filter that keeps every event from the AI, and remembers what it was asked.
struct RefusingFilter : KTAIScriptFilter {
    int32_t FilterAIEvent(KTElementActorNPC&, int32_t elementId, int32_t scriptEventId) override
    {
        // CurrentElement is read during the call, because the caller puts the previous element
        // back afterwards and a later look would miss who was asking.
        asked.push_back({elementId, scriptEventId, KTScriptable::CurrentElement()});
        return answer;
    }
    struct Asked {
        int32_t element, id, current;
    };
    std::vector<Asked> asked;
    // Zero refuses the event. A test that wants to watch the questions and still let events
    // through sets this to 1.
    int32_t answer = 0;
};

class EventDeliveryTest : public AITest {
public:
    // The filter pointer and the scripts switch are global and outlive a test, so they are reset
    // here, which also covers a test that an ASSERT ends early.
    ~EventDeliveryTest() override
    {
        KTAIScriptFilter::Set(nullptr);
        KTScriptable::SetScriptsOn(false);
    }
    KTStateHuman& Record(TestMind& mind) { return *Npc(mind).record; }
};

TEST_F(EventDeliveryTest, EachRefusalIsLoggedWithItsCode)
{
    // One refusal: setUp brings a fresh NPC into the condition, event is then sent, and the
    // remaining fields are what must hold afterwards. A null setUp means the NPC refuses the event
    // just as Add leaves it.
    struct Row {
        int32_t code;
        int32_t event;
        std::function<void(EventDeliveryTest&, TestMind&)> setUp;
        int32_t state, substate;  // after
        // Stimuli held back after the refusal. A pending result keeps the event for later, so that
        // row expects 1; the other rows lose it.
        size_t queued;
    };
    const Row rows[] = {
        {KTAIRefusal::ScriptFilter, KTAIEvent::View,
         [](EventDeliveryTest& test, TestMind& mind) {
             // Static because Set is given its address and the filter is used after this lambda
             // has returned, when the loop sends the event.
             static RefusingFilter filter;
             KTAIScriptFilter::Set(&filter);
             KTScriptable::SetScriptsOn(true);
             test.Npc(mind).bound = 1;
         },
         1, 12, 0},
        {KTAIRefusal::Locked, KTAIEvent::View, [](EventDeliveryTest&, TestMind& mind) { mind.locked = 1; }, 1,
         12, 0},
        {KTAIRefusal::ResultPending, KTAIEvent::View,
         [](EventDeliveryTest&, TestMind& mind) { mind.moveResultFlags = 1; }, 1, 12, 1},
        {KTAIRefusal::CarriedUnconscious, KTAIEvent::FitAgain,
         [](EventDeliveryTest& test, TestMind& mind) {
             // Both the knockout and a captor are needed for this code; the next row has the
             // knockout without the captor and expects Unconscious for Hear.
             test.Record(mind).SetKnockout(1000);
             test.Npc(mind).captorId = 99;
         },
         1, 12, 0},
        {KTAIRefusal::Unconscious, KTAIEvent::Hear,
         [](EventDeliveryTest& test, TestMind& mind) { test.Record(mind).SetKnockout(1000); }, 1, 12, 0},
        {KTAIRefusal::StaleTimer, KTAIEvent::Timer,
         [](EventDeliveryTest&, TestMind& mind) { mind.substate = 14; }, 1, 14, 0},
        {KTAIRefusal::Dead, KTAIEvent::View,
         [](EventDeliveryTest& test, TestMind& mind) { test.Record(mind).AddLifePoints(-100000); }, 1, 12, 0},
        {KTAIRefusal::UnconsciousSubstate, KTAIEvent::View,
         [](EventDeliveryTest&, TestMind& mind) { mind.substate = mind.timerSubstate = 3; }, 1, 3, 0},
        {KTAIRefusal::Handcuffed, KTAIEvent::FitAgain,
         [](EventDeliveryTest&, TestMind& mind) { mind.substate = mind.timerSubstate = 5; }, 1, 5, 0},
        {KTAIRefusal::FitWhileConscious, KTAIEvent::FitAgain, nullptr, 1, 12, 0},
        {KTAIRefusal::ConsciousnessLost, KTAIEvent::LoseConsciousness,
         [](EventDeliveryTest&, TestMind& mind) { mind.SetAlertLevel(2, 0); }, 0, 2, 0},
        {KTAIRefusal::HandcuffedNow, KTAIEvent::Handcuffed,
         [](EventDeliveryTest&, TestMind& mind) { mind.SetAlertLevel(1, 0); }, 0, 5, 0},
    };
    for (const Row& row : rows) {
        // A new NPC per row keeps knockouts, deaths and substates of one row out of the next.
        TestMind& mind = Add();
        if (row.setUp) row.setUp(*this, mind);
        mind.inMacro = 1;
        // A refused event still counts as taken, so Send returns true. The log entry and the empty
        // dispatched list are what tell a refusal from a handled event.
        EXPECT_TRUE(Send(mind, row.event)) << row.code;
        EXPECT_EQ(Logged(mind, KTAILogKind::Refused), (std::vector<int32_t>{row.code})) << row.code;
        EXPECT_TRUE(mind.dispatched.empty()) << row.code;
        EXPECT_EQ(mind.state, row.state) << row.code;
        EXPECT_EQ(mind.substate, row.substate) << row.code;
        EXPECT_EQ(mind.queuedStimuli.size(), row.queued) << row.code;
        // The depth is shared by all minds, so a refusal path that returned without lowering it
        // would bring later events closer to the limit on chains.
        EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0) << row.code;
        // Falling asleep and the handcuffs stop the macro and calm the NPC.
        const bool asleep = row.state == KTAIState::Sleeping;
        EXPECT_EQ(mind.inMacro, asleep ? 0 : 1) << row.code;
        if (asleep) {
            // The two rows that end asleep start at alert levels 2 and 1, so a zero here shows a
            // real change.
            EXPECT_EQ(mind.alertLevel, 0) << row.code;
        }
        // Without this reset the filter of the first row would stay installed for the rows after
        // it.
        KTAIScriptFilter::Set(nullptr);
        KTScriptable::SetScriptsOn(false);
    }
    // The counts per alert level are static. The NPCs raised to levels 2 and 1 must have been
    // taken out of them again when they were calmed.
    EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel[1] + KTArtificialIntelligence::soldiersAtLevel[2], 0);
}

TEST_F(EventDeliveryTest, TheScriptFilterIsAskedAsTheActorAboutTheEventsElement)
{
    RefusingFilter filter;
    filter.answer = 1;
    KTAIScriptFilter::Set(&filter);
    TestMind& mind = Add();
    // Scripts off or no script class: the filter is not asked.
    KTScriptable::SetCurrentElement(-1);
    // Bound but with scripts off, then scripts on but unbound: each half alone must leave the
    // filter unasked.
    Npc(mind).bound = 1;
    Npc(mind).SendElementStimulus(KTAIEvent::SeesBody, 42);
    Npc(mind).bound = 0;
    KTScriptable::SetScriptsOn(true);
    Send(mind, KTAIEvent::View);
    EXPECT_TRUE(filter.asked.empty());
    Npc(mind).bound = 1;
    Npc(mind).SendElementStimulus(KTAIEvent::SeesBody, 42);
    Send(mind, KTAIEvent::CallLookThere);
    // An ASSERT, since the lines below index both entries.
    ASSERT_EQ(filter.asked.size(), 2u);
    EXPECT_EQ(filter.asked[0].element, 42);
    EXPECT_EQ(filter.asked[0].id, 8);
    EXPECT_EQ(filter.asked[0].current, Npc(mind).Id());
    // An event sent without an element is reported to the filter as -1.
    EXPECT_EQ(filter.asked[1].element, -1);
    EXPECT_EQ(filter.asked[1].id, 41);
    // The element set at the start of the test is back in place after the NPC was made current for
    // the questions.
    EXPECT_EQ(KTScriptable::CurrentElement(), -1);
    // CallLookThere came later but carried no element, so the 42 from SeesBody is kept.
    EXPECT_EQ(mind.lastSourceElement, 42);
    // All four events arrive: two went past the filter unasked, and two were let through by its
    // answer of 1.
    EXPECT_EQ(mind.dispatched.size(), 4u);
}

TEST_F(EventDeliveryTest, ALockQueuesOrDropsByItsFlag)
{
    struct Row {
        bool queue;
        int32_t event;
        bool queued;
    };
    // With the queue flag set, View and AfterScriptGoOn are held back, while ReachPoint and Done
    // are dropped even then. Without the flag all four are dropped. The log shows Locked in every
    // case, so the queue is what tells the two outcomes apart.
    const Row rows[] = {
        {true, KTAIEvent::View, true},   {true, KTAIEvent::ReachPoint, false},
        {true, KTAIEvent::Done, false},  {true, KTAIEvent::AfterScriptGoOn, true},
        {false, KTAIEvent::View, false}, {false, KTAIEvent::ReachPoint, false},
        {false, KTAIEvent::Done, false}, {false, KTAIEvent::AfterScriptGoOn, false},
    };
    for (const Row& row : rows) {
        TestMind& mind = Add();
        mind.Lock(row.queue);
        EXPECT_TRUE(Send(mind, row.event));
        EXPECT_EQ(Logged(mind, KTAILogKind::Refused), (std::vector<int32_t>{KTAIRefusal::Locked}));
        ASSERT_EQ(mind.queuedStimuli.size(), row.queued ? 1u : 0u) << row.queue << " " << row.event;
        if (row.queued) {
            EXPECT_EQ(mind.queuedStimuli.front().event, row.event);
        }
    }
    // The lock comes before a pending result: dropped with code 2, not queued with 3.
    TestMind& mind = Add();
    mind.Lock(false);
    mind.moveResultFlags = KTArtificialIntelligence::BusyFlag;
    Send(mind, KTAIEvent::Hear);
    EXPECT_EQ(Logged(mind, KTAILogKind::Refused), (std::vector<int32_t>{KTAIRefusal::Locked}));
    EXPECT_TRUE(mind.queuedStimuli.empty());
    // The console's freeze refuses without a word.
    mind.locked = 0;
    // The freeze is static and applies beyond this mind, so it is lifted right after the one
    // event.
    KTArtificialIntelligenceBase::enemiesFrozen = 1;
    Send(mind, KTAIEvent::Hear);
    KTArtificialIntelligenceBase::enemiesFrozen = 0;
    // The single entry is the Locked refusal from above; the frozen Hear added none.
    EXPECT_EQ(Logged(mind, KTAILogKind::Refused).size(), 1u);
    EXPECT_TRUE(mind.dispatched.empty());
}

TEST_F(EventDeliveryTest, AStaleTimerIsRefusedAndARunningOneStoppedByTheNextEvent)
{
    TestMind& mind = Add();
    // The timer belongs to the substate in force at launch. Changing the substate by hand on the
    // next line makes it stale without waiting for it to run out.
    mind.LaunchTimer(50);
    mind.substate = 14;
    // The first event that finds the substate changed stops the timer, and is taken.
    Send(mind, KTAIEvent::Hear);
    EXPECT_EQ(mind.eventTimerOn, 0);
    EXPECT_EQ(mind.dispatched, (std::vector<int32_t>{KTAIEvent::Hear}));
    Send(mind, KTAIEvent::Timer);
    EXPECT_EQ(Logged(mind, KTAILogKind::Refused), (std::vector<int32_t>{KTAIRefusal::StaleTimer}));
    // A timer of the substate in force is taken.
    mind.LaunchTimer(1);
    // A timer of 1 runs out within one step, so its event comes from the world here and not from a
    // direct Send.
    world.Step();
    EXPECT_EQ(mind.dispatched, (std::vector<int32_t>{KTAIEvent::Hear, KTAIEvent::Timer}));
}

TEST_F(EventDeliveryTest, APendingResultBecomesItsEventAfterTheHandling)
{
    TestMind& mind = Add();
    std::vector<int32_t> seen;
    mind.onEvent = [&](TestMind& self, KTStimulus& stimulus) {
        seen.push_back(stimulus.event);
        if (stimulus.event == KTAIEvent::View) {
            self.pendingReached = 1;
            // Nothing of it arrives while this handling runs.
            EXPECT_EQ(seen.size(), 1u);
        }
        if (stimulus.event == KTAIEvent::Hear) {
            // The first result's own handling starts by clearing the others.
            self.pendingCouldntReach = 1;
            // Two results are pending after Hear, but one event follows. CouldntReachPoint is
            // delivered first and its delivery clears pendingDone, so Done does not appear in the
            // list below.
            self.pendingDone = 1;
        }
    };
    Send(mind, KTAIEvent::View);
    Send(mind, KTAIEvent::Hear);
    EXPECT_EQ(seen, (std::vector<int32_t>{KTAIEvent::View, KTAIEvent::ReachPoint, KTAIEvent::Hear,
                                          KTAIEvent::CouldntReachPoint}));
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);
    EXPECT_EQ(mind.previousState, KTAIState::Default);
}

TEST_F(EventDeliveryTest, AChainOfResultsResumesDutyFromDepthHundredAndIsDroppedFrom111)
{
    TestMind& mind = Add();
    uint32_t reached = 0;
    // Every handling leaves a new result pending, so nothing but the depth limit ends this chain.
    mind.onEvent = [&](TestMind& self, KTStimulus& stimulus) {
        if (stimulus.event == KTAIEvent::ReachPoint) ++reached;
        self.pendingReached = 1;
    };
    // View runs at depth 1, its result at depth 2, and so on up to depth 100, which makes 99
    // ReachPoint events.
    Send(mind, KTAIEvent::View);
    // Depths 2 to 100 each handle a result; the one pending at 100 sends the NPC to its duty.
    EXPECT_EQ(reached, 99u);
    EXPECT_EQ(mind.dutyResumed, 1u);
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);

    reached = 0;
    mind.dutyResumed = 0;
    // Starting at 110 puts View at depth 111. View is still handled, but its pending result is
    // dropped and the NPC is not sent to its duty either.
    KTArtificialIntelligenceBase::eventDepth = 110;
    Send(mind, KTAIEvent::View);
    EXPECT_EQ(reached, 0u);
    EXPECT_EQ(mind.dutyResumed, 0u);
    // The depth returns to the value it had on entry, not to zero.
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 110);
    // Static, so it is put back by hand for the tests that follow.
    KTArtificialIntelligenceBase::eventDepth = 0;
}

TEST_F(EventDeliveryTest, ReturnToDutyGoesToResumeDuty)
{
    TestMind& mind = Add();
    EXPECT_TRUE(Send(mind, KTAIEvent::ReturnToDuty));
    EXPECT_EQ(mind.dutyResumed, 1u);
    // No handler of the class takes another event.
    EXPECT_FALSE(Send(mind, KTAIEvent::Hear));
    EXPECT_EQ(Logged(mind, KTAILogKind::Event),
              (std::vector<int32_t>{KTAIEvent::ReturnToDuty, KTAIEvent::Hear}));
}

TEST_F(EventDeliveryTest, UnlockSendsTheNpcBackToDutyUnlessAGoOnIsQueued)
{
    TestMind& mind = Add();
    mind.Lock(true);
    // The queued go-on is what keeps Unlock from resuming duty. Unlock itself delivers nothing;
    // both events wait for the next step.
    Send(mind, KTAIEvent::AfterScriptGoOn);
    Send(mind, KTAIEvent::Hear);
    mind.Unlock();
    EXPECT_EQ(mind.locked, 0);
    EXPECT_EQ(mind.dutyResumed, 0u);
    EXPECT_TRUE(mind.dispatched.empty());
    // The tick replays what was held back, in order.
    world.Step();
    EXPECT_EQ(mind.dispatched, (std::vector<int32_t>{KTAIEvent::AfterScriptGoOn, KTAIEvent::Hear}));
    EXPECT_TRUE(mind.queuedStimuli.empty());

    mind.Lock(true);
    Send(mind, KTAIEvent::Hear);
    mind.Unlock();
    // With Hear alone in the queue there is no go-on to wait for, so duty resumes at once.
    EXPECT_EQ(mind.dutyResumed, 1u);
    // Asleep or unconscious, it stays where it is.
    for (bool asleep : {true, false}) {
        mind.Lock(false);
        if (asleep)
            mind.state = KTAIState::Sleeping;
        else
            Npc(mind).record->SetKnockout(1000);
        mind.Unlock();
        // Restoring the state leaves the knockout as the sole reason in the second pass.
        mind.state = KTAIState::Default;
    }
    EXPECT_EQ(mind.dutyResumed, 1u);
}

TEST_F(EventDeliveryTest, ALockStopsTheActionUnlessItIsTheEscortsAndTheMacro)
{
    struct Order : KTSequenceElement {
        using KTSequenceElement::KTSequenceElement;
        // Notes the level and then passes the call on, so the order is still cancelled as usual.
        void Cancel(uint32_t level) override
        {
            levels.push_back(level);
            KTSequenceElement::Cancel(level);
        }
        std::vector<uint32_t> levels;
    };
    for (int32_t type :
         {static_cast<int32_t>(ActorCommand::GoTo), KTArtificialIntelligenceBase::EscortCommand}) {
        TestMind& mind = Add();
        Order order(1, type, Npc(mind).Id());
        order.state = KTCommandState::Running;
        // The order lives on the stack, so the pointer is cleared again after the lock, before the
        // order is destroyed.
        Npc(mind).currentCommand = &order;
        mind.inMacro = 1;
        Npc(mind).StartAITimer(10, KTElementActorNPC::MacroTimer);
        mind.Lock(false);
        Npc(mind).currentCommand = nullptr;
        // The GoTo order expects exactly one Cancel, at LockStopLevel; the escort order expects
        // none. The macro and its timer end in both cases.
        const std::vector<uint32_t> stopped =
            type == KTArtificialIntelligenceBase::EscortCommand
                ? std::vector<uint32_t>{}
                : std::vector<uint32_t>{KTArtificialIntelligenceBase::LockStopLevel};
        EXPECT_EQ(order.levels, stopped);
        EXPECT_EQ(mind.inMacro, 0);
        EXPECT_EQ(mind.macroTimerOn, 0);
        EXPECT_EQ(mind.locked, 1);
    }
}

TEST_F(EventDeliveryTest, TheEndOfAnOrderReachesTheAIAsItsEvent)
{
    TestMind& mind = Add();
    struct Row {
        ActorCommand code;
        int32_t state;
        int32_t event;
    };
    // A refused order is reported by its kind: a GoTo gives CouldntReachPoint, a Strike gives
    // Impossible.
    const Row rows[] = {
        {ActorCommand::GoTo, KTCommandState::Done, KTAIEvent::ReachPoint},
        {ActorCommand::Strike, KTCommandState::Refused, KTAIEvent::Impossible},
        {ActorCommand::GoTo, KTCommandState::Refused, KTAIEvent::CouldntReachPoint},
    };
    std::vector<int32_t> expected;
    for (const Row& row : rows) {
        KTSequenceElement order(1, static_cast<int32_t>(row.code), Npc(mind).Id());
        // The state change alone delivers the event to the mind of the NPC whose id the order
        // carries; no Send or Step is involved.
        order.SetState(row.state);
        expected.push_back(row.event);
    }
    EXPECT_EQ(mind.dispatched, expected);
}

}  // namespace
}  // namespace aitest
