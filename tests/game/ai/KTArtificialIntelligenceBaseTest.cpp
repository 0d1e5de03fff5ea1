// The AI base: its start, the alert levels and the music they move, the names of its codes and
// its timer.

#include <array>

#include "AIFixture.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTMissionStartServices.h"
#include "support/InstalledSound.h"

namespace aitest {
namespace {

using Counters = std::array<int16_t, 3>;

// What a change of alert asked of the music: nothing, the alert fade started, or one of the
// fades stepped.
enum class Music { None, StartAlert, StepAlert, StepFight };

// GoogleTest builds a new fixture for each test, so the InstalledSound starts afresh. The alert
// counters are static members of KTArtificialIntelligence and outlive a test, which is why both
// tests set them by hand.
class AlertMusicTest : public AITest {
protected:
    // The fades set apart so that each call leaves its own trace.
    Music Heard()
    {
        // One snapshot of the three fades, taken before the loop below overwrites them.
        const std::array<uint32_t, 3> now{sound.fades[0].load(), sound.fades[1].load(),
                                          sound.fades[2].load()};
        // Going back to 1 rather than 0 keeps an untouched fade apart from the 0 that a started
        // alert fade leaves in the other two.
        for (auto& fade : sound.fades) fade = 1;
        if (now == std::array<uint32_t, 3>{1, 1, 1}) return Music::None;
        // Has to come before the step checks: the 128 of a started alert fade is also above 1 and
        // would pass as StepAlert.
        if (now == std::array<uint32_t, 3>{0, 128, 0}) return Music::StartAlert;
        if (now[1] > 1) return Music::StepAlert;
        if (now[2] > 1) return Music::StepFight;
        ADD_FAILURE() << "the fades moved as no alert change moves them";
        return Music::None;
    }

    testsupport::InstalledSound sound;
};

// The rows run in order on the same three minds, so a row starts from the counters, levels and
// alert left by the row before it. Moving or removing one changes what the later ones must expect.
TEST_F(AlertMusicTest, TheSoldiersAlertMovesTheCountersAndTheMusic)
{
    TestMind& first = Add();
    TestMind& second = Add();
    TestMind& civilian = Add(KTElementKind::Civilian);
    // Matches the two soldiers added at level 0. The civilian has no place in these counters.
    KTArtificialIntelligence::soldiersAtLevel = {2, 0, 0};
    for (auto& fade : sound.fades) fade = 1;
    struct Row {
        const char* what;
        TestMind* mind;
        int32_t level;
        uint32_t flags;
        Counters counters;
        int32_t alert;
        Music music;
    };
    // The alert is the highest level that still has a soldier. After both fight the counters are
    // {0, 0, 2}; when the first calms down they become {1, 0, 1}, the alert stays 2 and no music
    // moves. Level 7 has no counter, so the second soldier leaves level 2 and is counted nowhere:
    // {1, 0, 0}, alert 0.
    const Row rows[] = {
        {"the same level", &first, 0, 0, {2, 0, 0}, 0, Music::None},
        {"a civilian", &civilian, 2, 0, {2, 0, 0}, 0, Music::None},
        {"a first soldier fights", &first, 2, 0, {1, 0, 1}, 2, Music::StepFight},
        {"a second soldier fights", &second, 2, 0, {0, 0, 2}, 2, Music::None},
        {"one calms down", &first, 0, 0, {1, 0, 1}, 2, Music::None},
        {"the other is only alerted", &second, 1, 0, {1, 1, 0}, 1, Music::StepAlert},
        {"all calm, fading in anew", &second, 0, 1, {2, 0, 0}, 0, Music::StartAlert},
        {"a rise to fighting", &second, 2, 0, {1, 0, 1}, 2, Music::StepFight},
        {"a level outside the counters", &second, 7, 1, {1, 0, 0}, 0, Music::StartAlert},
    };
    for (const Row& row : rows) {
        row.mind->SetAlertLevel(row.level, row.flags);
        EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel, row.counters) << row.what;
        EXPECT_EQ(KTArtificialIntelligence::SoldiersAlert(), row.alert) << row.what;
        EXPECT_EQ(row.mind->alertLevel, row.level) << row.what;
        // Heard() also resets the fades, so it may be called only once per row.
        EXPECT_EQ(Heard(), row.music) << row.what;
        EXPECT_EQ(sound.alertedSoldiers.load(), uint16_t(row.counters[1])) << row.what;
        EXPECT_EQ(sound.fightingSoldiers.load(), uint16_t(row.counters[2])) << row.what;
    }
}

// StartAll counts from the levels the minds hold, not from the old totals: one soldier at 2 and
// one at 0 give {1, 0, 1}, with the civilian left out.
TEST_F(AlertMusicTest, StartAllCountsTheWorldsSoldiersAfresh)
{
    TestMind& first = Add();
    Add();
    Add(KTElementKind::Civilian);
    first.SetAlertLevel(2, 0);
    // A mission that ended with its soldiers fighting leaves its counts behind.
    KTArtificialIntelligence::soldiersAtLevel = {0, 3, 5};
    // The sound has its own copy of the two counts, so it is made stale as well to show that
    // StartAll refreshes both.
    sound.alertedSoldiers = 3;
    sound.fightingSoldiers = 5;
    KTArtificialIntelligence::StartAll(World());
    EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel, (Counters{1, 0, 1}));
    EXPECT_EQ(sound.alertedSoldiers.load(), 0);
    EXPECT_EQ(sound.fightingSoldiers.load(), 1);
    // A later change must work from the new counts: {1, 0, 1} turns into {2, 0, 0}, with nothing
    // left of the 3 and 5.
    first.SetAlertLevel(0, 0);
    EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel, (Counters{2, 0, 0}));
    EXPECT_EQ(sound.fightingSoldiers.load(), 0);
}

TEST_F(AITest, StartAllStartsEveryNpcOnceInListOrder)
{
    std::vector<int32_t> order;
    TestMind& a = Add();
    TestMind& b = Add(KTElementKind::Civilian);
    TestMind& c = Add();
    for (TestMind* mind : {&a, &b, &c}) mind->startOrder = &order;
    // Leftovers of an earlier mission, in the static members and in the world, that StartAll has
    // to bring back to 0.
    KTArtificialIntelligenceBase::eventDepth = 7;
    KTArtificialIntelligence::invisiblePCs = 1;
    World().invisibility = 1;
    KTArtificialIntelligence::StartAll(World());
    std::vector<int32_t> listed(World().Npcs().begin(), World().Npcs().end());
    EXPECT_EQ(order, listed);
    // Without this, the comparison above would also pass if both lists were empty.
    EXPECT_EQ(order.size(), 3u);
    for (TestMind* mind : {&a, &b, &c}) EXPECT_EQ(mind->starts, 1u);
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);
    EXPECT_EQ(KTArtificialIntelligence::invisiblePCs, 0);
    EXPECT_EQ(World().invisibility, 0);
}

TEST_F(AITest, TheMissionStartReachesStartAllThroughTheElementFactory)
{
    // StartAI only passes the call on, so the mind's count of starts shows whether
    // PlaceNpcsInitially got as far as the factory. Create has to be overridden but makes nothing
    // here.
    struct Factory : KTElementFactory {
        KTWorldElement* Create(uint32_t, KTElementClassCode, bool) override { return nullptr; }
        void StartAI(KTEngine& world) override { KTArtificialIntelligence::StartAll(world); }
    } factory;
    TestMind& mind = Add();
    KTMissionStartServices start;
    start.PlaceNpcsInitially();  // no world: nothing to start
    start.SetWorld(&World());
    start.PlaceNpcsInitially();  // no factory: nothing to start
    EXPECT_EQ(mind.starts, 0u);
    KTElementFactory::Set(&factory);
    start.PlaceNpcsInitially();
    // The factory is a local of this test, so the global pointer to it is cleared before it goes
    // out of scope.
    KTElementFactory::Set(nullptr);
    EXPECT_EQ(mind.starts, 1u);
}

TEST(KTArtificialIntelligenceNames, SubstatesDecisionsRemarksAndScriptIds)
{
    using Base = KTArtificialIntelligenceBase;
    struct Row {
        int32_t code;
        const char* name;
    };
    // Codes without a name, whether inside the range like 5 and 22 or outside it like -1, must
    // give the placeholder text.
    const Row substates[] = {
        {1, "SUBSTATE-SLEEPING-FOREVER"},
        {5, "SUBSTATE-???"},
        {12, "SUBSTATE-DEFAULT-ONPOST"},
        {21, "SUBSTATE-DEFAULT-ESCORTED"},
        {22, "SUBSTATE-???"},
        {56, "SUBSTATE-SEEKING-SURROUNDING-ENEMY"},
        {93, "SUBSTATE-ATTACKING-DUMMY-BEHAVIOUR"},
        {111, "SUBSTATE-SURRENDERING-HANDS-UP"},
        {114, "SUBSTATE-???"},
        {115, "SUBSTATE-???"},
        {-1, "SUBSTATE-???"},
        {0, "SUBSTATE-???"},
    };
    for (const Row& row : substates) EXPECT_STREQ(Base::GetSubstateName(row.code), row.name) << row.code;
    EXPECT_STREQ(Base::GetDecisionName(15), "DECISION-CASSOS");
    EXPECT_STREQ(Base::GetDecisionName(14), "DECISION-???");
    EXPECT_STREQ(Base::GetEventName(8), "EVENT-???");
    EXPECT_STREQ(Base::GetEventName(29), "EVENT-???");
    // The remark holds single-byte text, with \xE0 for the accented letter. The escape ends there
    // because the question mark is no hex digit; a hex digit in its place would be read as part of
    // it.
    EXPECT_STREQ(Base::GetRemarkText(0), "Qui va l\xE0?");
    EXPECT_STREQ(Base::GetRemarkText(27), "Blablabla");
    EXPECT_STREQ(Base::GetRemarkText(28), " ........... ");
    // Pairs of event code and script id. Codes 20 and 29 give -2, while code 8 has the id 56
    // although GetEventName knows no name for it.
    const std::array<std::array<int32_t, 2>, 9> ids{
        {{0, 0}, {8, 56}, {9, 8}, {15, 19}, {19, 41}, {20, -2}, {21, 53}, {28, 61}, {29, -2}}};
    for (const auto& [code, id] : ids) EXPECT_EQ(KTAIEvent::ScriptId(code), id) << code;
    // Indexed by the code: 4 gives 6, 5 gives 4 and 6 gives 5. The last place stands for code -1,
    // which cannot be an index itself.
    const int32_t order[] = {0, 1, 2, 3, 6, 4, 5, 7, 0, 0};
    for (int32_t code = 0; code < 10; ++code)
        EXPECT_EQ(Base::MapDebugState(code == 9 ? -1 : code), order[code]);
}

TEST_F(AITest, ALaunchedTimerRunsAtLeastOneTickAndIsLogged)
{
    TestMind& mind = Add();
    // Set before the launch, because the timer notes the substate it was launched in.
    mind.substate = 14;
    mind.LaunchTimer(0);
    EXPECT_EQ(mind.eventTimerOn, 1);
    EXPECT_EQ(mind.eventTimerEnd, World().WorldTime() + 1);
    EXPECT_EQ(mind.timerSubstate, 14);
    ASSERT_FALSE(mind.log.empty());
    EXPECT_EQ(mind.log.back().kind, KTAILogKind::TimerLaunched);
    // The log keeps the delay that was asked for, 0, not the one tick that is really waited.
    EXPECT_EQ(mind.log.back().value, 0);
    // The NPC's tick runs it out one tick later.
    world.Step();
    EXPECT_EQ(mind.eventTimerOn, 0);
    // Comparing the whole list also proves that the timer event arrived just once.
    EXPECT_EQ(Logged(mind, KTAILogKind::Event), (std::vector<int32_t>{KTAIEvent::Timer}));
}

}  // namespace
}  // namespace aitest
