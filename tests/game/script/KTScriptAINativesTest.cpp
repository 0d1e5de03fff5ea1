// The natives that read and steer the NPCs' AI and tune their behaviour.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "game/ai/KTArtificialBonhomie.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"
#include "game/level/KTCurrentLevel.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScriptAINatives.h"
#include "game/script/NativesWorld.h"
#include "game/sequences/KTSequenceElement.h"

namespace {

namespace N = KTScriptAINatives;

// A soldier that remembers the stop levels of its actions.
class WatchedSoldier : public KTElementActorSoldier {
public:
    // Notes the level first and then hands the call on to the base class, so the soldier still
    // stops as usual and a test can compare the recorded levels afterwards.
    void StopCurrentAction(uint32_t level) override
    {
        stops.push_back(level);
        KTElementActorSoldier::StopCurrentAction(level);
    }
    std::vector<uint32_t> stops;
};

// Adds to the shared world what the AI tests need: ways to create elements and get their handles,
// to reach AI fields through the common base class, to kill a human, and to check that a call gave
// exactly one warning.
class AINatives : public nativestest::NativesWorld {
protected:
    // The handle comes back through the reference and the element through the return value, so a
    // test can call a native and then look at the object directly. With registered set to false
    // the handle is one that the natives refuse as invalid.
    template <typename T>
    T* Make(uint32_t& handle, bool registered = true)
    {
        auto* element = new T();
        handle = Add(element, registered);
        return element;
    }
    // The cast is to a reference, so an AI of another class throws and fails the test instead of
    // giving a null pointer to read through.
    static KTArtificialIntelligenceBase& AI(KTElementActorNPC& npc)
    {
        return dynamic_cast<KTArtificialIntelligenceBase&>(npc.AI());
    }
    // A bare NPC has no character record: it is given one to die by.
    void Kill(KTElementActorHuman& human)
    {
        // A record that is already there is kept. The human gets only a raw pointer, while the
        // vector owns the new record; growth of the vector moves the unique_ptrs but not the
        // records, so earlier pointers stay valid.
        if (!human.character) {
            records.push_back(std::make_unique<KTStateHuman>(nullptr));
            human.character = records.back().get();
        }
        human.character->AddLifePoints(-1000);
    }
    std::vector<std::unique_ptr<KTStateHuman>> records;
    // True for a single warning that matches, so an extra complaint from a second check fails too.
    // Clear the warnings just before the call under test, or earlier ones are counted.
    bool SawOnly(const std::string& text) const { return warnings.Texts().size() == 1 && warnings.Saw(text); }
};

TEST_F(AINatives, SetAIStateMapsTheScriptsStatesOntoTheAIsRequests)
{
    // One script state and what must come of it. The negative values in state and substate are
    // markers for the checks below, not states of the AI.
    struct Row {
        int32_t scriptState;
        bool result;
        const char* text;  // null: no warning
        int32_t state;     // the AI's state after it: -1 as it was, -2 another
        int32_t substate;  // -1: any
    };
    // The accepted states are 1, 3, 5 and 8; the others must fail with their own text. States 1
    // and 8 both end in Default, and only 8 also asks for a given substate, 15.
    const Row rows[] = {
        {0, false, "Script Error: Sleeping state cannot be set by script.", -1, -1},
        {1, true, nullptr, KTAIState::Default, -1},
        {2, false, "Script Error: Illegal AI substate", -1, -1},
        {3, true, nullptr, -2, -1},
        {4, false, "Script Error: Menacing state cannot be set by script. (Menace whom?)", -1, -1},
        {5, true, nullptr, KTAIState::Fleeing, -1},
        {6, false, "Script Error: Attacking state cannot be set by script. (Attack whom?)", -1, -1},
        {7, false, "Script Error: Illegal AI substate", -1, -1},
        {8, true, nullptr, KTAIState::Default, 15},
        {9, false, "Script Error: Illegal AI substate", -1, -1},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.scriptState);
        uint32_t h = 0;
        auto* soldier = Make<KTElementActorSoldier>(h);
        // Every row starts with a new soldier in Wondering, substate 20. No row asks for that pair
        // as its result, so a refusal that changed something shows, and so does an accepted call
        // that did nothing.
        soldier->AI().SetState(KTAIState::Wondering, 20);
        warnings.Clear();
        EXPECT_EQ(N::SetAIState(h, row.scriptState), row.result);
        if (row.text)
            EXPECT_TRUE(SawOnly(row.text));
        else
            EXPECT_TRUE(warnings.Texts().empty());
        // Only script state 3 uses -2: it is enough that the soldier has left Wondering. In the
        // other branch a negative state can therefore only be -1, so refused state 2, for example,
        // must still read Wondering.
        if (row.state == -2)
            EXPECT_NE(soldier->AI().state, KTAIState::Wondering);
        else
            EXPECT_EQ(soldier->AI().state, row.state < 0 ? KTAIState::Wondering : row.state);
        if (row.substate >= 0) {
            EXPECT_EQ(soldier->AI().substate, row.substate);
        }
        // A refusal has to leave the substate alone as well, not just the state.
        if (row.state == -1) {
            EXPECT_EQ(soldier->AI().substate, 20);
        }
    }

    // The script reads its own numbers back: a fleeing soldier is 5, an attacking one 6.
    uint32_t h = 0;
    auto* soldier = Make<KTElementActorSoldier>(h);
    EXPECT_TRUE(N::SetAIState(h, 5));
    EXPECT_EQ(N::GetAIState(h), 5);
    // States 6 and 4 cannot be set through the native, so the AI is put into them directly.
    // Reading them back still works: GetAIState can return numbers that SetAIState refuses.
    soldier->AI().SetState(KTAIState::Attacking, 60);
    EXPECT_EQ(N::GetAIState(h), 6);
    soldier->AI().SetState(KTAIState::Menacing, 80);
    EXPECT_EQ(N::GetAIState(h), 4);

    // A civilian does not seek.
    uint32_t c = 0;
    auto* civilian = Make<KTElementActorCivilian>(c);
    // The starting state is read rather than assumed, so the check holds whatever state a new
    // civilian begins in.
    const int32_t before = civilian->AI().state;
    warnings.Clear();
    EXPECT_FALSE(N::SetAIState(c, 3));
    EXPECT_TRUE(SawOnly("Script Error: Seeking not implemented for civilists"));
    EXPECT_EQ(civilian->AI().state, before);
}

TEST_F(AINatives, AHandleThatIsNoNPCIsRefusedWithTheNativesTextAndFailureValue)
{
    // Two kinds of wrong handle: loose belongs to a soldier that was never registered, object to a
    // registered element that is no NPC.
    uint32_t loose = 0, object = 0;
    Make<KTElementActorSoldier>(loose, false);
    Make<KTElementObject>(object);
    // The first text is for a handle that leads to no element, the second for an element of the
    // wrong kind. The failure value is the same for both.
    struct Case {
        const char* invalid;
        const char* other;
        // The natives differ in arguments and return type, so each is wrapped to take a handle and
        // give an int32_t; a false becomes 0.
        std::function<int32_t(uint32_t)> call;
        int32_t failure;
    };
    const Case cases[] = {
        {"Script Error: Trying to get alert state of an invalid actor element.",
         "Script Error: Trying to get alert state of a non-NPC.",
         [](uint32_t a) { return N::GetAlertState(a); }, 0},
        {"Script Error: Trying to set AI state of an invalid actor element.",
         "Script Error: Trying to set AI state of a non-NPC.", [](uint32_t a) { return N::SetAIState(a, 1); },
         0},
        {"Script Error: Trying to get AI state of an invalid actor element.",
         "Script Error: Trying to get AI state of a non-NPC.", [](uint32_t a) { return N::GetAIState(a); },
         0},
        {"Script Error: Trying to set attitude of an invalid actor element.",
         "Script Error: Trying to set attitude of a non-enemy.",
         [](uint32_t a) { return N::SetAttitude(a, 1); }, 0},
        {"Script Error: Trying to get attitude of an invalid actor element.",
         "Script Error: Trying to get attitude of a non-enemy.", [](uint32_t a) { return N::GetAttitude(a); },
         0},
        {"Script Error: Trying to get legal status of an invalid actor element.",
         "Script Error: Trying to get legal status of a non-NPC.",
         [](uint32_t a) { return N::GetLegalStatus(a); }, 0},
        {"Script Error: Trying to set an AI level of an invalid actor element.",
         "Script Error: Trying to set an AI level of a non-NPC.",
         [](uint32_t a) { return N::SetAILevel(a, 1, 2); }, 0},
        {"Script error: trying to access a NPC custom value on an object that is not a valid actor.",
         "Script error: trying to access a NPC custom value on an object that is not a valid NPC.",
         [](uint32_t a) { return N::GetNPCCustomValue(a, 3); }, -1},
        {"Script Error: Trying to set the flee point of an invalid actor.",
         "Script Error: Trying to set the flee point of an non-NPC.",
         [](uint32_t a) { return N::SetFleePoint(a, 0); }, 0},
        {"Script Error (NeverGiveUpNeverSurrender) : Invalid actor.",
         "Script Error (NeverGiveUpNeverSurrender) : Only civilians are allowed.",
         [](uint32_t a) { return N::NeverGiveUpNeverSurrender(a, true); }, 0},
        {"Script Error: Trying to test if an invalid actor element sees another actor.",
         "Script Error: Trying to test if a non-NPC element sees another actor.",
         [](uint32_t a) { return N::NPCSeesActor(a, a); }, 0},
        {"Script Error: You tried to unlock the AI of an illegal actor",
         "Script Error: You tried to unlock the AI of a PC.",
         [](uint32_t a) {
             // UnlockAI returns nothing, so the wrapper supplies the 0 itself. For this case only
             // the warning texts test the native.
             N::UnlockAI(a);
             return 0;
         },
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.invalid);
        // The null handle and the unregistered one must be told with the same text and give the
        // same failure value.
        for (uint32_t handle : {0u, loose}) {
            warnings.Clear();
            EXPECT_EQ(c.call(handle), c.failure);
            EXPECT_TRUE(SawOnly(c.invalid));
        }
        warnings.Clear();
        EXPECT_EQ(c.call(object), c.failure);
        EXPECT_TRUE(SawOnly(c.other));
    }
}

TEST_F(AINatives, AlertStatesAreCheckedInOrderAndReadOverTheLivingNPCs)
{
    uint32_t pc = 0, object = 0, s1 = 0, s2 = 0, c = 0;
    Make<KTElementActorPC>(pc);
    Make<KTElementObject>(object);
    auto* first = Make<KTElementActorSoldier>(s1);
    auto* second = Make<KTElementActorSoldier>(s2);
    auto* civilian = Make<KTElementActorCivilian>(c);
    warnings.Clear();

    // A null text marks the soldier, whose kind is accepted. The call then gets as far as the
    // level check, and 3 is refused there.
    const std::pair<uint32_t, const char*> refusals[] = {
        {pc, "Script Error: Trying to set alert state of a PC."},
        {object, "Script Error: Trying to set alert state of a non-NPC."},
        {s1, nullptr},
    };
    for (const auto& [handle, text] : refusals) {
        warnings.Clear();
        // A PC with a bad level is still told as a PC: the kind comes before the level.
        EXPECT_FALSE(N::SetAlertState(handle, 3));
        EXPECT_TRUE(SawOnly(text ? text : "Script Error: Trying to set an illegal alert state."));
    }
    // The refused level 3 was not stored.
    EXPECT_EQ(first->AI().alertLevel, 0);

    // The two soldiers get different levels so that the maximum can be seen to fall step by step
    // as they die. The civilian's level counts only for the civilians' maximum.
    EXPECT_TRUE(N::SetAlertState(s1, 2));
    EXPECT_TRUE(N::SetAlertState(s2, 1));
    EXPECT_TRUE(N::SetAlertState(c, 1));
    EXPECT_EQ(N::GetAlertState(s1), 2);
    // Setting the level also keeps the static tally of soldiers per level up to date: one soldier
    // is at 2.
    EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel[2], 1);
    EXPECT_EQ(N::GetMaxSoldierAlertLevel(), 2);
    EXPECT_EQ(N::GetMaxCivilianAlertLevel(), 1);
    EXPECT_FALSE(N::IsAnySoldierDead());
    EXPECT_FALSE(N::IsAnyCivilianDead());

    // The dead no longer count: the soldiers' maximum goes from 2 to 1 with the first death and to
    // 0 with the second, though no level was set again.
    Kill(*first);
    EXPECT_TRUE(N::IsAnySoldierDead());
    EXPECT_EQ(N::GetMaxSoldierAlertLevel(), 1);
    Kill(*second);
    EXPECT_EQ(N::GetMaxSoldierAlertLevel(), 0);
    Kill(*civilian);
    EXPECT_TRUE(N::IsAnyCivilianDead());
    EXPECT_EQ(N::GetMaxCivilianAlertLevel(), 0);
}

TEST_F(AINatives, TheLockStopsTheActionUnlessItIsTheEscortsAndOnlyALockedAIIsUnlocked)
{
    uint32_t h = 0;
    auto* soldier = Make<WatchedSoldier>(h);
    warnings.Clear();
    // A new AI is not locked, so unlocking it is only a warning.
    N::UnlockAI(h);
    EXPECT_TRUE(SawOnly("Script Error: You tried to unlock the AI a NPC which is not locked."));

    // With no escort order running, the lock stops the current action once, at level 8. The second
    // argument ends up in queueWhileLocked.
    N::LockAI(h, true);
    EXPECT_EQ(soldier->stops, std::vector<uint32_t>{8});
    EXPECT_EQ(soldier->AI().locked, 1);
    EXPECT_EQ(soldier->AI().queueWhileLocked, 1);
    N::UnlockAI(h);
    EXPECT_EQ(soldier->AI().locked, 0);

    // The escort's own order locked the AI: it keeps running.
    KTSequenceElement escort(0, KTArtificialIntelligenceBase::EscortCommand, soldier->Id());
    // The command is a local object and the soldier holds just its address, which is why
    // currentCommand is set back to null right after the lock.
    soldier->currentCommand = &escort;
    // Forgets the 8 from the first lock, so that an empty list means the second lock stopped
    // nothing.
    soldier->stops.clear();
    N::LockAI(h, false);
    soldier->currentCommand = nullptr;
    EXPECT_TRUE(soldier->stops.empty());
    EXPECT_EQ(soldier->AI().locked, 1);
    // The flag follows the new argument; the 1 from the first lock is not kept.
    EXPECT_EQ(soldier->AI().queueWhileLocked, 0);
}

TEST_F(AINatives, PatrolPathsPostsAndBattleDecisions)
{
    // The ways have to be loaded and published before SetPatrolPath is called, since path 2 is
    // looked up among them.
    LoadWays(3);
    // The AI finds its ways in the network the level published.
    KTSetCurrentWays(&world->Ways());
    uint32_t h = 0;
    auto* soldier = Make<KTElementActorSoldier>(h);
    // Both -1 and 0 take the path away. Path 2 is set again in each round, so the second round
    // does not pass merely because the first had already cleared it.
    for (int32_t none : {-1, 0}) {
        SCOPED_TRACE(none);
        N::SetPatrolPath(h, 2);
        EXPECT_EQ(AI(*soldier).route.wayIndex, 2);
        N::SetPatrolPath(h, none);
        EXPECT_EQ(AI(*soldier).route.wayIndex, -1);
        EXPECT_EQ(AI(*soldier).onRoute, 0);
    }

    // A post drops the path; a location that is no point is refused and changes nothing.
    N::SetPatrolPath(h, 2);
    KTSectorScript* zone = nullptr;
    warnings.Clear();
    // Neither the null handle nor a zone will do as a post. Path 2 must survive both attempts,
    // which shows that the location is checked before the path is dropped.
    for (uint32_t bad : {0u, Zone(zone)}) {
        N::SetPost(h, bad, 4);
        EXPECT_EQ(AI(*soldier).route.wayIndex, 2);
    }
    // One warning for each bad location. The text speaks of staring because SetPost shares it with
    // StareAtLocation.
    EXPECT_EQ(warnings.Count("Script Error: You tried to stare at an illegal location type"), 2u);
    N::SetPost(h, Point(200.0f, 150.0f), 4);
    EXPECT_EQ(AI(*soldier).route.wayIndex, -1);
    EXPECT_EQ(soldier->postPosition.x, 200.0f);
    EXPECT_EQ(soldier->postPosition.y, 150.0f);

    warnings.Clear();
    // The warning names identifier 5, not the whole 105 that was passed.
    N::ForceBattleDecision(h, 105);
    EXPECT_TRUE(SawOnly("Script Error: Illegal identifier 5 for battle decision."));
    uint32_t c = 0;
    Make<KTElementActorCivilian>(c);
    warnings.Clear();
    // The civilian is told by its kind, with no word about the decision number.
    N::ForceBattleDecision(c, 11);
    EXPECT_TRUE(SawOnly("Script Error: You tried to force battle decisions of a non-Soldier."));
    // The current ways are global, so the pointer is taken back before the test ends. The checks
    // above are all EXPECTs, which do not leave the function, so a failed one does not skip this
    // line.
    KTSetCurrentWays(nullptr);
}

TEST_F(AINatives, AttitudeLegalStatusAndTheCheckingOnlyNatives)
{
    uint32_t h = 0, c = 0;
    auto* soldier = Make<KTElementActorSoldier>(h);
    Make<KTElementActorCivilian>(c);
    warnings.Clear();
    // 5 is the highest attitude accepted; -1 and 6 lie just outside the range on either side.
    EXPECT_TRUE(N::SetAttitude(h, 5));
    EXPECT_EQ(N::GetAttitude(h), 5);
    for (int32_t bad : {-1, 6}) EXPECT_FALSE(N::SetAttitude(h, bad));
    EXPECT_EQ(warnings.Count("Script Error: Trying to set invalid AI attitude."), 2u);
    // The two refused values left the earlier 5 in place.
    EXPECT_EQ(soldier->attitude, 5u);

    // The legal status is kept as given, even a negative number; no range is applied.
    N::SetLegalStatus(c, -77);
    EXPECT_EQ(N::GetLegalStatus(c), -77);

    // With good arguments these three must stay silent. The calls after them keep the soldier and
    // spoil only the target, so the warning has to be about the target.
    warnings.Clear();
    EXPECT_TRUE(N::SetAILevel(h, 3, 4));
    N::StareAtActor(h, c, true);
    N::StareAtLocation(h, Point(1.0f, 2.0f), false);
    EXPECT_TRUE(warnings.Texts().empty());
    N::StareAtActor(h, 0, true);
    EXPECT_TRUE(
        SawOnly("Script Error: Trying to get stare actor command for an invalid target actor element."));
    warnings.Clear();
    N::StareAtLocation(h, 0, true);
    EXPECT_TRUE(SawOnly("Script Error: You tried to stare at an illegal location type"));
    warnings.Clear();
    // A civilian is a valid NPC, but this native wants a soldier.
    N::SwitchToAlertPath(c);
    EXPECT_TRUE(SawOnly("Script Error: Trying to SwitchToAlertPath with non-soldier."));
}

TEST_F(AINatives, RemarksWalkingStylesAndCustomValues)
{
    uint32_t h = 0;
    auto* soldier = Make<KTElementActorSoldier>(h);
    warnings.Clear();
    // Forbidding 27 twice stores it once. That matters for allowing it again: a single call
    // further down must leave the list empty.
    N::ForbidNPCRemark(h, 27, true);
    N::ForbidNPCRemark(h, 27, true);
    N::ForbidNPCRemark(h, 3, false);  // never forbidden: nothing
    EXPECT_EQ(AI(*soldier).forbiddenRemarks, std::vector<uint32_t>{27});
    EXPECT_TRUE(warnings.Texts().empty());
    // 27 is the last valid ID and 28 the first bad one; the refusal leaves the list as it was.
    N::ForbidNPCRemark(h, 28, true);
    EXPECT_TRUE(SawOnly("Script Error: ID for ForbidNPCRemark is 28, must be < 28."));
    EXPECT_EQ(AI(*soldier).forbiddenRemarks, std::vector<uint32_t>{27});
    N::ForbidNPCRemark(h, 27, false);
    EXPECT_TRUE(AI(*soldier).forbiddenRemarks.empty());

    // Styles 1 and 3 run, and the rest walk, including the unknown 7 and 0. One soldier goes
    // through all of them in turn, so the Run flag must be cleared as well as set: 3 sets it, then
    // 7 has to take it away.
    const std::pair<int32_t, bool> styles[] = {{1, true}, {2, false}, {3, true}, {7, false}, {0, false}};
    for (const auto& [style, runs] : styles) {
        SCOPED_TRACE(style);
        N::SetPathWalkingStyle(h, style);
        EXPECT_EQ((AI(*soldier).defaultMoveFlags & KTMoveFlag::Run) != 0, runs);
        // Upright has to stay set with every style, so a change of style must not wipe the other
        // move flags.
        EXPECT_NE(AI(*soldier).defaultMoveFlags & KTMoveFlag::Upright, 0);
    }

    warnings.Clear();
    // The last valid index is 9, so 10 and -1 are the nearest bad ones.
    N::SetNPCCustomValue(h, 9, 1234);
    EXPECT_EQ(N::GetNPCCustomValue(h, 9), 1234);
    // Each bad index is complained about twice, once on writing and once on reading: two indices
    // make the four warnings counted below. Reading one gives -1.
    for (int32_t bad : {10, -1}) {
        N::SetNPCCustomValue(h, bad, 5);
        EXPECT_EQ(N::GetNPCCustomValue(h, bad), -1);
    }
    EXPECT_EQ(warnings.Count("Script error: trying to access an invalid NPC custom value."), 4u);
    // The index is told before the handle.
    warnings.Clear();
    // Both arguments are bad here, and only the index may be mentioned.
    EXPECT_EQ(N::GetNPCCustomValue(0, 10), -1);
    EXPECT_TRUE(SawOnly("Script error: trying to access an invalid NPC custom value."));
}

TEST_F(AINatives, CiviliansAsHostagesPreyEscortsAndSurrender)
{
    uint32_t c = 0, s = 0;
    auto* civilian = Make<KTElementActorCivilian>(c);
    auto* soldier = Make<KTElementActorSoldier>(s);
    auto& ai = dynamic_cast<KTArtificialBonhomie&>(civilian->AI());

    // Freeing one who is no hostage leaves the flag as it was.
    ai.hostage = 1;
    // The flag was set by hand, so the world's list of hostages does not hold this civilian.
    // Freeing has to go by that list and do nothing when there is no entry.
    N::MakeCivilianHostage(c, false);
    EXPECT_EQ(ai.hostage, 1);
    ai.hostage = 0;
    N::MakeCivilianHostage(c, true);
    // Taking the same civilian twice must not add a second entry; otherwise one release would
    // leave the list non-empty.
    N::MakeCivilianHostage(c, true);
    EXPECT_EQ(world->Hostages(), std::vector<int32_t>{civilian->Id()});
    EXPECT_EQ(ai.hostage, 1);
    N::MakeCivilianHostage(c, false);
    EXPECT_TRUE(world->Hostages().empty());
    EXPECT_EQ(ai.hostage, 0);

    // Prey is kept on the soldiers' side: the civilian's ID goes into the soldier's watch list and
    // comes out again when the flag is withdrawn.
    N::MakeCivilianPrey(c, true);
    EXPECT_TRUE(soldier->IsInCategoryList(civilian->Id(), KTElementActorHuman::WatchList));
    N::MakeCivilianPrey(c, false);
    EXPECT_FALSE(soldier->IsInCategoryList(civilian->Id(), KTElementActorHuman::WatchList));

    warnings.Clear();
    N::SetEscortable(c, true);
    EXPECT_TRUE(N::IsEscortable(c));
    EXPECT_FALSE(N::IsEscortable(s));
    N::SetEscortable(0, true);
    // The two complaints come from asking about the soldier and from setting on handle 0; both
    // natives use the same text.
    EXPECT_EQ(warnings.Count("OJE ! Script Error (IsEscortable) : Invalid actor."), 2u);

    EXPECT_TRUE(N::NeverGiveUpNeverSurrender(c, true));
    EXPECT_EQ(ai.neverSurrender, 1);
    warnings.Clear();
    EXPECT_FALSE(N::NeverGiveUpNeverSurrender(s, true));
    EXPECT_TRUE(SawOnly("Script Error (NeverGiveUpNeverSurrender) : Only civilians are allowed."));
    // The refused call must not touch the soldier's AI, which has the same field through the
    // common base class.
    EXPECT_EQ(AI(*soldier).neverSurrender, 0);

    // A patrol path takes the civilian away from its escort.
    civilian->SetEscort(soldier->Id(), false);
    // Even -1, which only removes a path, must release the escort; GetEscort then gives -1 for
    // none.
    N::SetPatrolPath(c, -1);
    EXPECT_EQ(civilian->GetEscort(), -1);
}

TEST_F(AINatives, FleePointsSpeakMessagesBandsAndRepulsivePoints)
{
    uint32_t h = 0, pc = 0;
    auto* soldier = Make<KTElementActorSoldier>(h);
    Make<KTElementActorPC>(pc);
    EXPECT_TRUE(N::SetFleePoint(h, Point(40.0f, 50.0f, 0)));
    EXPECT_EQ(soldier->AI().hidePoint.x, 40.0f);
    EXPECT_EQ(soldier->AI().hidePoint.y, 50.0f);
    // The point above was on layer 0, so the layer is changed by hand; without this the reset to 0
    // could not be seen.
    soldier->AI().hidePoint.layer = 3;
    // Location 0 is no error here: it clears the flee point and still returns true.
    EXPECT_TRUE(N::SetFleePoint(h, 0));
    EXPECT_EQ(soldier->AI().hidePoint.x, 0.0f);
    EXPECT_EQ(soldier->AI().hidePoint.y, 0.0f);
    EXPECT_EQ(soldier->AI().hidePoint.layer, 0);
    EXPECT_EQ(soldier->AI().hidePoint.sector, nullptr);

    N::SetSpeakMessage(h, 77);
    EXPECT_EQ(soldier->speakMessage, 77);
    EXPECT_EQ(soldier->speakOnce, 0);
    // Both natives store the message in the same field, and the later call replaces the earlier.
    // Only speakOnce tells them apart.
    N::SetSpeakMessageOnce(h, 78);
    EXPECT_EQ(soldier->speakMessage, 78);
    EXPECT_EQ(soldier->speakOnce, 1);
    warnings.Clear();
    // A PC and a null handle get the same text, hence a count of two.
    N::SetSpeakMessage(pc, 1);
    N::SetSpeakMessageOnce(0, 1);
    EXPECT_EQ(warnings.Count("O JE ! Script error : Trying to set a speak message on a non-NPC"), 2u);

    // The band is stored in the world and also written into the sight record of a soldier that
    // already exists, as both its near and its far value.
    N::SetPatrolBand(250);
    EXPECT_EQ(world->patrolBand, 250);
    EXPECT_EQ(soldier->sightRecord.patrolNear, 250);
    EXPECT_EQ(soldier->sightRecord.patrolFar, 250);

    // In 0x6 bit 0 is clear and bits 1 and 2 are set: the point leaves PCs alone and acts on
    // soldiers and civilians.
    const int32_t id = N::CreateRepulsivePoint(Point(64.0f, 96.0f, 0), 10, 30, 0x6);
    // ASSERT rather than EXPECT, because the next line reads entry 0 and must not run on an empty
    // list.
    ASSERT_EQ(Grid().StaticRepulsivePointCount(), 1u);
    const KTRepulsivePoint& point = Grid().StaticRepulsivePointAt(0);
    EXPECT_EQ(static_cast<int32_t>(point.id), id);
    EXPECT_EQ(point.actsOnPCs, 0);
    EXPECT_EQ(point.actsOnSoldiers, 1);
    EXPECT_EQ(point.actsOnCivilians, 1);
    KTSectorScript* zone = nullptr;
    warnings.Clear();
    // A zone is refused and 0 comes back in place of an ID.
    EXPECT_EQ(N::CreateRepulsivePoint(Zone(zone), 10, 30, 1), 0);
    EXPECT_TRUE(SawOnly("Script Error: you can only create repulsive point with point location."));
    warnings.Clear();
    // Only one point exists, so this ID belongs to none. The call warns and leaves the real point
    // for the removal that follows.
    N::RemoveRepulsivePoint(id + 1000);
    EXPECT_TRUE(warnings.Saw("ACHTUNG : Trying to delete inexisting static repulsive point (ID : " +
                             std::to_string(id + 1000) + ")"));
    N::RemoveRepulsivePoint(id);
    EXPECT_EQ(Grid().StaticRepulsivePointCount(), 0u);
}

TEST_F(AINatives, TheFilterNeedsABoundClassAndSightNeedsAHuman)
{
    uint32_t h = 0, object = 0;
    Make<KTElementActorSoldier>(h);
    Make<KTElementObject>(object);
    // No script class is bound to the soldier, so there is no filter to ask and the answer is
    // false, just as for a null handle.
    EXPECT_FALSE(N::CallFilterAIEvent(h, h, 3));
    EXPECT_FALSE(N::CallFilterAIEvent(0, h, 3));
    warnings.Clear();
    // The observer is valid in both calls, so the warning must be about the target: one text for
    // an element that is no human, another for no element at all.
    EXPECT_FALSE(N::NPCSeesActor(h, object));
    EXPECT_TRUE(SawOnly("Script Error: Trying to test if a NPC sees an non-human."));
    warnings.Clear();
    EXPECT_FALSE(N::NPCSeesActor(h, 0));
    EXPECT_TRUE(SawOnly("Script Error: Trying to test if a NPC sees an invalid actor element."));
}

}  // namespace
