/*
 * Checks how the engine decides that a mission is won or lost, and how it books the aggression
 * that can cost the player the mission. Update advances the world one step and returns an end
 * code, which stays None while the mission goes on. Losses come from the group being out, an
 * essential character lost, too high an aggression rating or the script's answer, while a win
 * comes from the script and is carried out a step later. Reported acts are booked, reduced by
 * victim, then rated and written to the characters' records. Script globals and reinforcement
 * calls are covered at the end.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "CharacterFixture.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTStateHuman.h"
#include "game/level/KTScriptable.h"
#include "support/TestSupport.h"
#include "tools/MessageScript.h"

using namespace worldtest;
using fixtures::MessageScript;

namespace {

// A world with recorders for everything the end of a mission touches. Sound, interface and pages
// are declared before the world, so they exist when it is built and are destroyed after it; the
// orders come later because they are constructed from the world.
struct EndWorld {
    EndWorld() : world(nullptr, 800, 600), orders(world) { world.SetOrders(&orders); }
    ~EndWorld() { KTMessenger::DeleteInstance(); }
    TestCharacter* Add(uint32_t kind, KTElementClassCode code = KTElementClassCode::None)
    {
        auto* element = new TestCharacter(kind);
        // Set before the element joins, so that the world already sees the class code when it
        // takes the element in.
        element->SetClassCode(code);
        world.AddElement(element, true, true, -1);
        return element;
    }
    TestCharacter* AddPC()
    {
        return Add(KTElementKind::PlayerCharacter, KTElementClassCode::PlayerCharacter);
    }
    TestCharacter* AddCivilian() { return Add(KTElementKind::Civilian, KTElementClassCode::Civilian); }
    TestCharacter* AddSoldier() { return Add(KTElementKind::Soldier, KTElementClassCode::Soldier); }
    // This is the reduced list with one act for each victim, unlike AggressionEvents, which keeps
    // every booking: a hit and a kill of one civilian count as two there and as one here.
    std::vector<KTAggressionEvent> Collected() const
    {
        std::vector<KTAggressionEvent> out;
        world.CollectAggressionEvents(out);
        return out;
    }
    RecordingSound sound;
    RecordingInterface ui;
    RecordingPages pages;
    KTEngine world;
    RecordingOrders orders;
};

TEST(KTEngineMissionEnd, TheGroupLosesOnceNoCharacterIsLeftInAction)
{
    struct Row {
        const char* name;
        bool firstOut, secondOut, secondDeactivated, secondReserved;
        EndCode code;
    };
    // Being deactivated or reserved is no way to stay in action. In the last two rows the second
    // character is neither dead nor unconscious, yet with the first one out nobody is left and the
    // mission is lost.
    const Row rows[] = {
        {"both in action", false, false, false, false, EndCode::None},
        {"one of two out", true, false, false, false, EndCode::None},
        // Out of action (dead or unconscious) counts as out, activated or not.
        {"both out", true, true, false, false, EndCode::FailedToTitle},
        {"one out, one deactivated", true, false, true, false, EndCode::FailedToTitle},
        {"one out, one reserved", true, false, false, true, EndCode::FailedToTitle},
    };
    for (const Row& row : rows) {
        EndWorld w;
        TestCharacter* a = w.AddPC();
        TestCharacter* b = w.AddPC();
        a->out = row.firstOut;
        b->out = row.secondOut;
        b->activated = !row.secondDeactivated;
        b->reserved = row.secondReserved;
        // One step is enough: the same Update that finds the group out also returns the end code.
        EXPECT_EQ(w.world.Update(), row.code) << row.name;
        EXPECT_EQ(w.world.Lost(), row.code != EndCode::None) << row.name;
        EXPECT_EQ(w.world.AreAllPCsOut(), row.code != EndCode::None) << row.name;
    }
    EndWorld empty;
    // With no player characters at all, the answer is also yes. A test whose mission has to go on
    // therefore needs at least one in the world.
    EXPECT_TRUE(empty.world.AreAllPCsOut());
}

// The end test answers whether the mission ended in the call, whatever end code it computed:
// a win declared before a loss computes "accomplished" and still answers 1.
TEST(KTEngineMissionEnd, TheEndTestAnswersOneWhenTheMissionEndedInTheCall)
{
    struct Row {
        const char* name;
        bool out, wonBefore;
        int32_t answer;
    };
    // A win declared beforehand changes none of the answers. On its own it does not end the
    // mission in this call, and it does not protect a group that is out, which is still marked as
    // lost.
    const Row rows[] = {
        {"in action", false, false, 0},
        {"in action after a win", false, true, 0},
        {"all out", true, false, 1},
        {"all out after a win", true, true, 1},
    };
    for (const Row& row : rows) {
        EndWorld w;
        w.AddPC()->out = row.out;
        if (row.wonBefore) w.world.DeclareMissionWon(1);
        EXPECT_EQ(w.world.CheckMissionEnd(), row.answer) << row.name;
        EXPECT_EQ(w.world.Lost(), row.out) << row.name;
    }
}

TEST(KTEngineMissionEnd, AnEssentialCharacterLostEndsTheMissionAtTheNextStep)
{
    EndWorld w;
    TestCharacter* plain = w.AddPC();
    TestCharacter* essential = w.AddPC();
    TestCharacter* second = w.AddPC();
    // Flagged marks a character as essential. The plain one dies first, and its message must leave
    // the mission running.
    essential->flagged = second->flagged = true;
    MessageScript().Element(0, ElementCommand::PcDied, plain->AsElement()).Play();
    EXPECT_EQ(w.world.Update(), EndCode::None);
    MessageScript()
        .Element(0, ElementCommand::PcDied, essential->AsElement())
        .Element(0, ElementCommand::PcDied, second->AsElement())
        .Play();
    // The first essential character lost is kept; the second message does not replace it. The
    // messages alone end nothing, as that is left to the next Update. None of the three is marked
    // out, so the loss cannot come from the group test.
    EXPECT_EQ(w.world.GetLostPC(), essential->Id());
    w.world.Selection() = {plain->Id()};
    EXPECT_EQ(w.world.Update(), EndCode::FailedToTitle);
    EXPECT_EQ(w.world.EndCodeRequested(), 1);
    // Computing the end deselects everybody.
    EXPECT_TRUE(w.world.Selection().empty());
}

TEST(KTEngineMissionEnd, VictoryIsAskedEveryThirdHourglassUnlessRequested)
{
    EndScript script;
    EndWorld w;
    w.AddPC();
    ASSERT_TRUE(script.Bind(w.world));
    // A second is 25 steps, so the hourglass handler runs at steps 25 and 50 with the values 1 and
    // 2. Step 75 would be the third second, and the loop stops just short of it.
    for (int i = 0; i < 74; ++i) ASSERT_EQ(w.world.Update(), EndCode::None);
    EXPECT_EQ(EndScript::Noted(EndScript::Hourglass), (std::vector<int32_t>{1, 2}));
    EXPECT_TRUE(EndScript::Noted(EndScript::Victory).empty());
    // Every third second, while the script answers 0 the mission goes on.
    for (int i = 74; i < 9 * 25; ++i) ASSERT_EQ(w.world.Update(), EndCode::None);
    std::vector<int32_t> selves;
    EXPECT_EQ(EndScript::Noted(EndScript::Victory, &selves), (std::vector<int32_t>{3, 6, 9}));
    // The mission's handlers run with no current self.
    EXPECT_EQ(selves, (std::vector<int32_t>{-1, -1, -1}));
    EXPECT_FALSE(w.world.Won());
    // The new answer has no effect until the script is asked again, at second 12, which is step
    // 300. Even that step returns None: it only declares the win.
    EndScript::SetResult(w.world, 1);
    for (int i = 9 * 25; i < 12 * 25; ++i) ASSERT_EQ(w.world.Update(), EndCode::None);
    EXPECT_EQ(EndScript::Noted(EndScript::Victory), (std::vector<int32_t>{3, 6, 9, 12}));
    EXPECT_TRUE(w.world.Won());
    EXPECT_TRUE(EndScript::Noted(EndScript::Finalize).empty());
    // The declared win is carried out by the next step through the bus.
    EXPECT_EQ(w.world.Update(), EndCode::Accomplished);
    // Finalize runs once, with 0, in step 301, the one that carries the win out. Before that it
    // must not have been called, as checked above.
    EXPECT_EQ(EndScript::Noted(EndScript::Finalize), (std::vector<int32_t>{0}));
    EXPECT_EQ(w.pages.newspapers, 1);

    // Asked for: at the next whole second, and 2 loses.
    scripttest::Notes().clear();
    // The notes are shared by all the worlds, which is why they are cleared before this one starts
    // counting from zero.
    EndWorld requested;
    requested.AddPC();
    ASSERT_TRUE(script.Bind(requested.world));
    EndScript::SetResult(requested.world, 2);
    // Thirty steps go past second 1 at step 25. The request made now waits for step 50, the last
    // of the twenty below, so the script is asked at second 2, where the usual rhythm of three
    // would not ask it.
    for (int i = 0; i < 30; ++i) requested.world.Update();
    requested.world.victoryTestRequest = 1;
    for (int i = 0; i < 20; ++i) requested.world.Update();
    EXPECT_EQ(EndScript::Noted(EndScript::Victory), (std::vector<int32_t>{2}));
    // A request is good for one question only and is reset once it has been answered.
    EXPECT_EQ(requested.world.victoryTestRequest, 0);
    EXPECT_TRUE(requested.world.Lost());
    EXPECT_TRUE(EndScript::Noted(EndScript::Finalize).empty());
}

TEST(KTEngineMissionEnd, WithScriptsOffOrWithoutAClassNoHandlerRuns)
{
    EndScript script;
    EndWorld off, unbound;
    off.AddPC();
    unbound.AddPC();
    ASSERT_TRUE(script.Bind(off.world));
    // The answer 2 would lose the mission, so a handler that ran in spite of the switch would show
    // in the end code as well as in the notes.
    EndScript::SetResult(off.world, 2);
    KTScriptable::SetScriptsOn(false);
    // A hundred steps go past step 75, where the victory question would come up.
    for (int i = 0; i < 100; ++i) {
        ASSERT_EQ(off.world.Update(), EndCode::None);
        ASSERT_EQ(unbound.world.Update(), EndCode::None);
    }
    // The switch is global, so it has to be turned on again for the tests that follow. Only the
    // unbound world is stepped after this, as the other one would now run its handlers.
    KTScriptable::SetScriptsOn(true);
    for (int i = 0; i < 100; ++i) ASSERT_EQ(unbound.world.Update(), EndCode::None);
    EXPECT_TRUE(scripttest::Notes().empty());
    EXPECT_FALSE(off.world.Lost());
}

TEST(KTEngineMissionEnd, AnOverAggressiveEssentialCharacterLoses)
{
    EndScript script;
    // On the police side at once; on the other side when the script declares the victory.
    for (int32_t variant : {1, 0}) {
        EndWorld w;
        TestCharacter* pc = w.AddPC();
        TestCharacter* brute = w.AddPC();
        brute->flagged = true;
        // The rating is placed straight in the interface, where the engine looks it up, without
        // any act being reported. 10 is also the highest rating the engine gives.
        w.ui.ratings[brute->AsElement()] = 10;
        w.world.campaignSideVariant = variant;
        ASSERT_TRUE(script.Bind(w.world));
        EndScript::SetResult(w.world, 1);
        w.world.victoryTestRequest = 1;
        EndCode code = EndCode::None;
        for (int i = 0; i < 25 && code == EndCode::None; ++i) code = w.world.Update();
        EXPECT_EQ(code, EndCode::FailedToTitle) << variant;
        EXPECT_EQ(w.world.GetOverAggressivePC(), brute->Id()) << variant;
        // With variant 1 the very first step ends the mission, before the script is asked. With
        // variant 0 the rating is only judged when the requested victory question is answered at
        // step 25, and that same step turns the declared win into a loss.
        EXPECT_EQ(w.world.TickCount(), variant == 1 ? 1u : 25u);
        EXPECT_FALSE(w.world.Won());
        (void)pc;
    }
}

TEST(KTEngineMissionEnd, TheOwnSideIsJudgedByCivilianWitnesses)
{
    struct Row {
        const char* name;
        bool witnessAwake, witnessInLine, victimNoVictim;
        uint32_t victims;
        size_t booked;
    };
    // The count of victims and the bookings are independent. An unseen kill still counts as a
    // victim but is not booked, while a victim whose status is 3 is not counted but its act is
    // booked all the same.
    const Row rows[] = {
        {"seen", true, true, false, 1, 1},
        {"nobody in line", true, false, false, 1, 0},
        {"the witness unconscious", false, true, false, 1, 0},
        {"no victim by its status", true, true, true, 0, 1},
    };
    for (const Row& row : rows) {
        EndWorld w;
        TestCharacter* pc = w.AddPC();
        TestCharacter* victim = w.AddCivilian();
        TestCharacter* witness = w.AddCivilian();
        witness->unconscious = !row.witnessAwake;
        // The line of sight is to the victim, not to the character who attacks.
        if (row.witnessInLine) witness->inLine = {victim->Id()};
        victim->legal = row.victimNoVictim ? 3 : 0;
        // A hit answers -1 and a kill the attacker's id, whether or not anybody saw it.
        EXPECT_EQ(w.world.ReportPCAggression(*pc, *victim, KTAggressionEvent::Hit), -1) << row.name;
        EXPECT_EQ(w.world.ReportPCAggression(*pc, *victim, KTAggressionEvent::Kill), pc->Id()) << row.name;
        EXPECT_EQ(w.world.GetCivilianVictims(), row.victims) << row.name;
        EXPECT_EQ(w.Collected().size(), row.booked) << row.name;
        EXPECT_EQ(w.ui.shown[pc->AsElement()], 75) << row.name;
        // On this side the attacker says nothing, even when the act is booked; on the other sides
        // each booking makes it speak.
        EXPECT_TRUE(pc->voices.empty()) << row.name;
    }
}

TEST(KTEngineMissionEnd, OtherSidesBookEveryActButFairHits)
{
    EndWorld w;
    w.world.campaignSideVariant = 1;
    TestCharacter* pc = w.AddPC();
    pc->side = 1;
    TestCharacter* soldier = w.AddSoldier();
    // The gun is what makes a hit on this soldier fair. Killing him is booked even so.
    soldier->gun = true;
    soldier->calmKind = true;
    TestCharacter* civilian = w.AddCivilian();
    TestCharacter* npc = w.AddSoldier();
    TestCharacter* engaged = w.AddCivilian();
    engaged->engaged = true;
    TestCharacter* other = w.AddPC();

    // A hit on an armed soldier is fair: nothing is booked.
    EXPECT_EQ(w.world.ReportPCAggression(*pc, *soldier, KTAggressionEvent::Hit), -1);
    EXPECT_TRUE(w.world.AggressionEvents().empty());
    EXPECT_EQ(w.world.soldierCalm, 1);
    w.world.ReportPCAggression(*pc, *soldier, KTAggressionEvent::Kill);
    EXPECT_EQ(w.world.soldierCalm, 0);
    // A hit, then a kill of the same civilian: one act of the higher kind.
    w.world.ReportPCAggression(*pc, *civilian, KTAggressionEvent::Hit);
    w.world.ReportPCAggression(*pc, *civilian, KTAggressionEvent::Kill);
    // Nothing for an NPC's act, an act on a player character or on an engaged victim.
    EXPECT_EQ(w.world.ReportPCAggression(*npc, *civilian, KTAggressionEvent::Kill), npc->Id());
    // For a kill among player characters the answer is the victim's id, not the attacker's.
    EXPECT_EQ(w.world.ReportPCAggression(*pc, *other, KTAggressionEvent::Kill), other->Id());
    EXPECT_EQ(w.world.ReportPCAggression(*pc, *engaged, KTAggressionEvent::Kill), -1);
    // The three bookings are the soldier's kill, the civilian's hit and the civilian's kill, and
    // the voice was used once for each of them. The collected list below joins the last two.
    EXPECT_EQ(w.world.AggressionEvents().size(), 3u);
    EXPECT_EQ(pc->voices, (std::vector<uint16_t>{9, 9, 9}));
    EXPECT_EQ(w.world.GetCivilianVictims(), 1u);
    const std::vector<KTAggressionEvent> collected = w.Collected();
    ASSERT_EQ(collected.size(), 2u);
    EXPECT_EQ(collected[0].victimId, soldier->Id());
    EXPECT_EQ(collected[1].victimId, civilian->Id());
    EXPECT_EQ(collected[1].kind, KTAggressionEvent::Kill);
}

TEST(KTEngineMissionEnd, RatingsAreCappedAtTenAndBookingsByVictim)
{
    EndWorld w;
    w.world.campaignSideVariant = 1;
    KTStateHuman record;
    TestCharacter* pc = w.AddPC();
    pc->side = 1;
    pc->record = &record;
    // Two kills of enemies (5 each) and two hits make 12.
    TestCharacter* enemies[] = {w.AddSoldier(), w.AddSoldier()};
    // The soldier here has no gun, so hitting him is not a fair hit and is booked like the one on
    // the civilian.
    TestCharacter* hit[] = {w.AddSoldier(), w.AddCivilian()};
    for (TestCharacter* enemy : enemies) w.world.ReportPCAggression(*pc, *enemy, KTAggressionEvent::Kill);
    for (TestCharacter* victim : hit) w.world.ReportPCAggression(*pc, *victim, KTAggressionEvent::Hit);
    // Each hit adds 1, so the sum is 5 + 5 + 1 + 1 = 12, which is cut to 10. The capped value is
    // also what the interface receives.
    EXPECT_EQ(w.world.RatePCAggression(*pc), 10);
    EXPECT_EQ(w.ui.ratings[pc->AsElement()], 10);

    // A side-1 soldier's kill books category 2, the enemies' category 0, the hits category 3.
    enemies[1]->side = 1;
    w.world.ApplyAggressionToProfiles();
    // The first enemy gives category 0 its 1, the one changed to side 1 gives category 2 its 1,
    // and the two hits make 2 in category 3. The cap on the rating does not limit these counters.
    EXPECT_EQ(record.GetMisconduct(), (KTStateHuman::Counters{1, 0, 1, 2}));
}

TEST(KTEngineMissionEnd, ScriptGlobalsGrowPastTheSlotAndRefuseNegativeOnes)
{
    EndWorld w;
    EXPECT_TRUE(w.world.SetScriptSlot(5, 42));
    // Writing slot 5 leaves room beyond it: 21 slots, numbered 0 to 20, so 20 is the last valid
    // index and 21 the first refused. Writing slot 3 afterwards fits and must not resize the list.
    EXPECT_EQ(w.world.ScriptGlobals().size(), 21u);
    EXPECT_EQ(w.world.GetScriptValue(5), 42);
    EXPECT_TRUE(w.world.IsScriptSlotValid(20));
    EXPECT_FALSE(w.world.IsScriptSlotValid(21));
    EXPECT_TRUE(w.world.SetScriptSlot(3, 7));
    EXPECT_EQ(w.world.ScriptGlobals().size(), 21u);
    testsupport::CollectWarnings warnings;
    // A negative slot is refused before anything is stored: the call answers false, warns, and
    // leaves the size as it was.
    EXPECT_FALSE(w.world.SetScriptSlot(-1, 9));
    EXPECT_TRUE(warnings.Saw("Script Error: Non-valid ID for script global"));
    EXPECT_FALSE(w.world.IsScriptSlotValid(-1));
    EXPECT_EQ(w.world.ScriptGlobals().size(), 21u);
}

TEST(KTEngineMissionEnd, ReinforcementsWithoutADoorWarnEachCall)
{
    EndWorld w;
    TestCharacter* pc = w.AddPC();
    testsupport::CollectWarnings warnings;
    // The two calls come in separate frames and both must warn, so the warning is not held back
    // after its first appearance.
    MessageScript()
        .Element(0, ElementCommand::CallReinforcements, pc->AsElement())
        .Element(1, ElementCommand::CallReinforcements, pc->AsElement())
        .Play();
    EXPECT_EQ(warnings.Count("no reinforcement door"), 2u);
}

}  // namespace
