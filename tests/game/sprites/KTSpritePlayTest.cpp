/*
 * Steps a KTSprite over small hand-made animation rows and compares its frame, tick and answer
 * with worked-out values. With fills the fixture's table and index and hands out a new sprite that
 * points at both, so a test can still add rows afterwards. SelectAnimation sets the starting place
 * for a mode, StepFrame moves on from there, and PlayAnimation adds requests, end marks and result
 * codes. Places are written (frame, tick); tick 0xFFFFFFFF means not yet stepped and wraps to 0 on
 * the first step. In the looping modes a frame of duration d lasts for ticks 0 to d.
 */
#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "SpriteBankFixture.h"
#include "game/app/KTCodes.h"
#include "game/sprites/KTSprite.h"
#include "support/TestSupport.h"

namespace {

using spritetest::SpriteBankTest;

// A world that stands still while frozen is set.
class FrozenWorld : public KTSpriteWorld {
public:
    // Becomes the current world for as long as it lives. The destructor leaves no current world
    // rather than the one before it, so two of these must not be nested.
    FrozenWorld() { SetCurrent(this); }
    ~FrozenWorld() override { SetCurrent(nullptr); }
    uint16_t GetShadowColour() const override { return 0; }
    bool IsFrozen() const override { return frozen; }
    // Public so that a test can thaw the world halfway and go on with the same sprite.
    bool frozen = true;
};

// The sprite tells a new request from a running one by the serial number, which PlayAnimation
// keeps in lastRequest, so two objects with the same number would count as one request.
class Request : public KTAnimationRequest {
public:
    explicit Request(int32_t n) : serial(n) {}
    int32_t SerialNumber() const override { return serial; }
    int32_t serial;
};

// A sprite over a table of the test's own: animation id i has its rows from first[i], one per
// direction when rowsPerId is 16.
class SpritePlay : public SpriteBankTest {
protected:
    SpritePlay() { Load(fixtures::DemoSpriteBank()); }

    // The frames are consecutive bank frames from firstFrame on: MakeRow({0, 0, 0}, 0, 20) shows
    // frames 20, 21 and 22. Sounds, steps and offsets stay as Resize leaves them.
    static KTAnimationRow MakeRow(std::vector<uint16_t> durations, uint16_t key = 0, uint32_t firstFrame = 0)
    {
        KTAnimationRow r;
        // The size has to be taken before durations is moved from below, and the frame list must
        // have its length before the loop writes into it.
        r.Resize(static_cast<uint32_t>(durations.size()));
        r.keyFrame = key;
        r.durations = std::move(durations);
        for (uint32_t i = 0; i < r.FrameCount(); ++i) r.frames[i] = firstFrame + i;
        return r;
    }
    // Animation id gets one row (all directions share it unless more are added).
    KTSprite& With(std::vector<std::pair<uint32_t, KTAnimationRow>> animations)
    {
        // Ids that are not listed must have no row. The others get rows in list order: {{1, a},
        // {2, b}} gives index[1] = 0 and index[2] = 1.
        index.fill(KTNoRow);
        table.clear();
        for (auto& [id, r] : animations) {
            index[id] = static_cast<uint16_t>(table.size());
            table.push_back(r);
        }
        // This destroys the sprite of an earlier call, so a reference returned by that call is
        // dead from here on.
        sprite = std::make_unique<KTSprite>(0u);
        sprite->table = &table;
        sprite->index = &index;
        // The table is a member of the fixture, so the sprite must not count as its owner.
        sprite->ownsTable = 0;
        sprite->name = "test";
        return *sprite;
    }

    // The table and the index are declared before the sprite, so the sprite is destroyed first and
    // its pointers hold until then.
    KTAnimationTable table;
    KTAnimationIndex index{};
    std::unique_ptr<KTSprite> sprite;
};

// The state expected after one StepFrame call, and what that call returned.
struct Step {
    uint32_t frame, tick;
    bool cycleEnd;
};

// Every row starts from SelectAnimation, so the first step listed is the one that leaves the
// mode's starting place.
TEST_F(SpritePlay, EachModeStepsFrameAndTickAndReportsItsCycleEnds)
{
    struct Row {
        const char* what;
        uint32_t mode;
        std::vector<uint16_t> durations;
        std::vector<Step> steps;
    };
    // The loop over {0, 1, 0} shows the rule: frame 1 takes two steps, (1, 0) and (1, 1), and the
    // cycle ends on the last tick of the last frame, not on the wrap to frame 0. FramePerStep
    // ignores durations and so leaves frame 0 at once. Pairs moves two frames at a time; with
    // three frames it goes 0, 2, 0 and reports no end, with four it reports one at frame 2. The
    // hold modes do not count ticks, so theirs stays at 0xFFFFFFFF.
    const Row rows[] = {
        {"loop",
         PlayMode::Loop,
         {0, 1, 0},
         {{0, 0, false}, {1, 0, false}, {1, 1, false}, {2, 0, true}, {0, 0, false}}},
        {"loop from the key frame",
         PlayMode::FromKeyFrame,
         {0, 0},
         {{0, 0, false}, {1, 0, true}, {0, 0, false}}},
        {"endless loop", PlayMode::LoopEndless, {0, 0}, {{0, 0, false}, {1, 0, false}, {0, 0, false}}},
        {"frame per step", PlayMode::FramePerStep, {5, 5, 5}, {{1, 0, false}, {2, 0, false}, {0, 0, true}}},
        {"pairs, odd row",
         PlayMode::Pairs,
         {0, 0, 0},
         {{0, 0, false}, {2, 0, false}, {0, 0, false}, {2, 0, false}}},
        {"pairs, even row", PlayMode::Pairs, {0, 0, 0, 0}, {{0, 0, false}, {2, 0, true}, {0, 0, false}}},
        {"once and hold",
         PlayMode::OnceHold,
         {0, 0, 0},
         {{0, 0, false}, {1, 0, false}, {2, 0, false}, {2, 0, false}}},
        {"frozen", PlayMode::Frozen, {0, 0}, {{0, 0, false}, {0, 0, false}}},
        {"hold the first", PlayMode::HoldFirst, {0, 0}, {{0, 0xFFFFFFFF, false}}},
        {"hold the last", PlayMode::HoldLast, {0, 0, 0}, {{2, 0xFFFFFFFF, false}}},
        {"backwards",
         PlayMode::Backwards,
         {1, 0, 0},
         {{2, 0, false}, {1, 0, false}, {0, 0, false}, {0, 1, true}, {2, 0, false}}},
        {"pairs once and hold",
         PlayMode::PairsOnceHold,
         {0, 0, 0, 0, 0},
         {{0, 0, false}, {2, 0, false}, {4, 0, false}, {4, 0, false}}},
        {"no such mode", 12, {0, 0}, {{0, 0xFFFFFFFF, false}}},
    };
    for (const Row& row : rows) {
        KTSprite& s = With({{3, MakeRow(row.durations)}});
        s.row = 0;
        ASSERT_TRUE(s.SelectAnimation(3, row.mode)) << row.what;
        // Selecting with an unknown mode leaves the tick alone, so the start value is set by hand;
        // the step must then leave it too.
        if (row.mode == 12) s.tick = 0xFFFFFFFF;
        for (size_t i = 0; i < row.steps.size(); ++i) {
            // The step is a statement of its own because the order in which make_tuple's arguments
            // are evaluated is not fixed; frame and tick must be read after it.
            const bool end = s.StepFrame(row.mode);
            EXPECT_EQ(std::make_tuple(s.frame, s.tick, end),
                      std::make_tuple(row.steps[i].frame, row.steps[i].tick, row.steps[i].cycleEnd))
                << row.what << ", step " << i + 1;
        }
    }
}

TEST_F(SpritePlay, ModeFourWaitsAtItsFirstTickForARandomDrawBelow131)
{
    // A trial run counts the draws at or above WaitChance that come before the first one below it.
    // If there were three, the sprite would have to stay at (0, 0) for three steps and move on the
    // fourth.
    QFSeedRandom(77);
    uint32_t misses = 0;
    while (QFRandom() >= KTSprite::WaitChance) ++misses;
    // With no misses the waiting loop below would run zero times and check nothing.
    ASSERT_GT(misses, 0u) << "the seed should make it wait";

    KTSprite& s = With({{0, MakeRow({0, 0})}});
    s.SelectAnimation(0, PlayMode::RandomWait);
    // Seeding again replays the counted draws, so nothing may draw a random number between here
    // and the last step.
    QFSeedRandom(77);
    // This step goes from the start value to tick 0 and takes no draw; if it took one, the count
    // of misses would be off by one.
    s.StepFrame(PlayMode::RandomWait);
    for (uint32_t i = 0; i < misses; ++i) {
        EXPECT_FALSE(s.StepFrame(PlayMode::RandomWait));
        ASSERT_EQ(std::make_pair(s.frame, s.tick), std::make_pair(0u, 0u)) << "draw " << i;
    }
    s.StepFrame(PlayMode::RandomWait);
    EXPECT_EQ(s.frame, 1u);
}

TEST_F(SpritePlay, SelectingAnAnimationStartsWhereItsModeSays)
{
    // The key frame 2 differs from both the first frame 0 and the last frame 3, so the three
    // starting places can be told apart.
    KTAnimationRow r = MakeRow({0, 0, 0, 0}, 2);
    struct Row {
        uint32_t mode, frame, tick;
    };
    // A row that expects (1, 5) says the mode keeps what the sprite had, since those are the
    // values set before the call. Frozen starts at tick 0 because its steps do not move the tick.
    const Row rows[] = {{PlayMode::Loop, 0, 0xFFFFFFFF},
                        {PlayMode::FromKeyFrame, 2, 0xFFFFFFFF},
                        {PlayMode::Frozen, 0, 0},
                        {PlayMode::HoldLast, 3, 0xFFFFFFFF},
                        {PlayMode::Backwards, 3, 0xFFFFFFFF},
                        {PlayMode::HoldFirst, 0, 0xFFFFFFFF},
                        {PlayMode::PairsOnceHold, 1, 5},
                        {12, 1, 5}};
    for (const Row& row : rows) {
        // A new sprite is needed for each row: selecting the id that is already current returns
        // false, as the last check shows.
        KTSprite& s = With({{1, r}});
        s.frame = 1;
        s.tick = 5;
        s.placement.stepVector = QFVector3(1, 2, 3);
        EXPECT_TRUE(s.SelectAnimation(1, row.mode));
        EXPECT_EQ(std::make_pair(s.frame, s.tick), std::make_pair(row.frame, row.tick)) << row.mode;
        EXPECT_EQ(s.placement.stepVector, QFVector3(0, 0, 0));
        EXPECT_FALSE(s.SelectAnimation(1, row.mode)) << "already current";
    }
}

// PlayAnimation by request: (call result, frame, tick) for each call.
TEST_F(SpritePlay, EndMarksAreReachedWhereTheRowSays)
{
    struct Row {
        const char* what;
        std::vector<uint16_t> durations;
        uint16_t key;
        // The place at which the request counts as done. Pairs such as (761, 1984) lie outside
        // these rows and are not reached.
        uint32_t endFrame, endTick;
        int callsToEnd;  // -1: never within 40 calls
    };
    // For {0, 0, 2, 0} with key frame 3 the mark is (2, 2), the last tick before the key frame.
    // Call 1 starts, calls 2 to 6 reach (0, 0), (1, 0), (2, 0), (2, 1) and (2, 2), hence 6. A key
    // frame inside the row is itself the mark, at tick 0.
    const Row rows[] = {
        {"one frame of duration 0", {0}, 0, 761, 1984, -1},
        {"one frame of duration 1", {1}, 0, 761, 1984, -1},
        {"one frame of duration 2", {2}, 0, 0, 1, 3},
        {"key frame 0, first duration 0", {0, 0, 0}, 0, 1, 0, 3},
        {"key frame n - 1 > 1", {0, 0, 2, 0}, 3, 2, 2, 6},
        {"key frame inside", {0, 0, 0, 0}, 2, 2, 0, 4},
        {"one frame, key frame 2", {3}, 2, 65535, 0, -1},
        {"two frames, key frame 1", {3, 3}, 1, 65535, 0, -1},
    };
    for (const Row& row : rows) {
        KTSprite& s = With({{8, MakeRow(row.durations, row.key)}});
        Request request(1);
        // LoopEndless reports no cycle end, so an answer of Done can come from the end mark alone.
        EXPECT_EQ(s.PlayAnimation(&request, 8, PlayMode::LoopEndless), PlayResult::Started) << row.what;
        EXPECT_EQ(std::make_pair(s.endMarkFrame, s.endMarkTick), std::make_pair(row.endFrame, row.endTick))
            << row.what;
        // The starting call above is the first one counted.
        int calls = 1, ended = -1;
        // The longest cycle here is {3, 3} with 4 + 4 = 8 steps, so 39 steps go round every row at
        // least four times.
        while (calls < 40 && ended < 0) {
            ++calls;
            if (s.PlayAnimation(&request, 8, PlayMode::LoopEndless) == PlayResult::Done) ended = calls;
        }
        EXPECT_EQ(ended, row.callsToEnd) << row.what;
    }
}

TEST_F(SpritePlay, ARequestStartsUnsteppedAndKeepsItsEndMarkAcrossIds)
{
    // By the key frame rule id 1 has its mark at (2, 0) and id 2 at (1, 0), so the mark shows
    // which id it was worked out for.
    KTSprite& s = With({{1, MakeRow({0, 0, 0, 0}, 2)}, {2, MakeRow({0, 0, 0}, 1)}});
    Request first(10);
    EXPECT_EQ(s.PlayAnimation(&first, 1, PlayMode::Loop), PlayResult::Started);
    EXPECT_EQ(std::make_pair(s.frame, s.tick), std::make_pair(0u, 0xFFFFFFFFu)) << "shown unstepped";
    EXPECT_EQ(s.lastRequest, 10);
    EXPECT_EQ(s.endMarkFrame, 2u);

    // The serial number is still 10, so this is no new start: the id changes and is stepped at
    // once, while the mark stays.
    EXPECT_EQ(s.PlayAnimation(&first, 2, PlayMode::Loop), PlayResult::Running);
    EXPECT_EQ(s.animation, 2u);
    EXPECT_EQ(std::make_pair(s.frame, s.tick), std::make_pair(0u, 0u)) << "started, then stepped";
    EXPECT_EQ(std::make_pair(s.endMarkFrame, s.endMarkTick), std::make_pair(2u, 0u)) << "the first id's mark";

    // A new request for the animation already playing goes on with it.
    Request second(11);
    // Serial 11 is new, so the mark is worked out again for id 2. The animation is not restarted:
    // the step from (0, 0) to (1, 0) lands on that mark, and the answer is Done instead of
    // Started.
    EXPECT_EQ(s.PlayAnimation(&second, 2, PlayMode::Loop), PlayResult::Done) << "its own mark, (1, 0)";
    EXPECT_EQ(std::make_pair(s.frame, s.endMarkFrame), std::make_pair(1u, 1u));
    // Without a request the animation just steps on, here to (2, 0), the last tick of the row.
    EXPECT_EQ(s.PlayAnimation(nullptr, 2, PlayMode::Loop), PlayResult::CycleEnd);
}

TEST_F(SpritePlay, ACycleEndReleasesTheRowsFrames)
{
    KTSprite& s = With({{1, MakeRow({0, 0, 0}, 0, 20)}});
    Request request(3);
    s.PlayAnimation(&request, 1, PlayMode::Loop);
    s.FetchRowFrames();
    // The frames must be loaded at this point, or finding them null at the end would prove
    // nothing.
    for (uint32_t f = 20; f < 23; ++f) ASSERT_NE(holder->Frame(f).data, nullptr);
    uint32_t result = 0;
    // The three steps reach (0, 0), (1, 0) and (2, 0). The second one answers Done at the end
    // mark, so just the last answer is kept.
    for (int i = 0; i < 3; ++i) result = s.PlayAnimation(&request, 1, PlayMode::Loop);
    EXPECT_EQ(result, PlayResult::CycleEnd);
    for (uint32_t f = 20; f < 23; ++f) EXPECT_EQ(holder->Frame(f).data, nullptr) << f;
}

TEST_F(SpritePlay, PlayingAnAnimationTheProfileLacksIsFatal)
{
    KTSprite& s = With({{1, MakeRow({0})}});
    // Id 2 is in range but has no row, 600 is the first id out of range, and 70000 would become
    // 4464 if it were cut to 16 bits.
    for (uint32_t id : {2u, 600u, 70000u}) {
        SCOPED_TRACE(id);
        testsupport::ExpectFatal([&] { s.PlayAnimation(nullptr, id, PlayMode::Loop); },
                                 "Trying to play non-existing animation %i of sprite %s");
    }
}

TEST_F(SpritePlay, SubstitutionsRedirectAndPlayTheReplacement)
{
    // All three ids need a row, because playing an id without one is fatal.
    KTSprite& s = With({{5, MakeRow({0})}, {7, MakeRow({0})}, {9, MakeRow({0})}});
    s.SubstituteAnimation(5, 7);
    // 7 is already the replacement for 5, so the pair (5, 7) turns into (5, 9) and no second pair
    // is added. This keeps chains from forming, and one lookup is enough when playing.
    s.SubstituteAnimation(7, 9);
    ASSERT_EQ(s.replacedIds.Count(), 1u);
    EXPECT_EQ(s.replacedIds.At(0), 5u);
    EXPECT_EQ(s.replacementIds.At(0), 9u);
    s.PlayAnimation(nullptr, 5, PlayMode::Loop);
    EXPECT_EQ(s.animation, 9u);
    s.PlayAnimation(nullptr, 7, PlayMode::Loop);
    EXPECT_EQ(s.animation, 7u) << "a replacement id is itself not replaced";
    // By the same rule the pair becomes (5, 5).
    s.SubstituteAnimation(9, 5);
    EXPECT_EQ(s.replacementIds.At(0), 5u) << "found among the replacements";
    s.RemoveSubstitution(9);
    EXPECT_EQ(s.replacedIds.Count(), 1u) << "only replaced ids are removed";
    s.RemoveSubstitution(5);
    EXPECT_EQ(s.replacedIds.Count(), 0u);
    EXPECT_EQ(s.replacementIds.Count(), 0u);
}

TEST_F(SpritePlay, AFrameSoundIsReportedOncePerFrameStart)
{
    // Duration 1 gives frame 0 a second tick, on which the sound can be armed again; frames 1 and
    // 2 last one tick each.
    KTAnimationRow r = MakeRow({1, 0, 0});
    r.sounds = {11, 11, 0};
    KTSprite& s = With({{1, r}});
    s.SetAnimation(1, 0);  // (0, 0)
    EXPECT_EQ(s.GetFrameSoundEvent(), 11);
    EXPECT_EQ(s.GetFrameSoundEvent(), 0) << "displayed twice in one tick";
    s.StepFrame(PlayMode::Loop);  // (0, 1)
    EXPECT_EQ(s.GetFrameSoundEvent(), 0);
    s.StepFrame(PlayMode::Loop);  // (1, 0): the same sound again, a tick other than 0 was seen
    EXPECT_EQ(s.GetFrameSoundEvent(), 11);
    s.StepFrame(PlayMode::Loop);  // (2, 0)
    EXPECT_EQ(s.GetFrameSoundEvent(), 0);

    KTAnimationRow quick = MakeRow({0, 0});
    quick.sounds = {11, 11};
    // This replaces the sprite that s refers to, so s must not be used below.
    KTSprite& t = With({{1, quick}});
    t.SetAnimation(1, 0);
    EXPECT_EQ(t.GetFrameSoundEvent(), 11);
    t.StepFrame(PlayMode::Loop);
    EXPECT_EQ(t.GetFrameSoundEvent(), 0) << "no call saw a tick other than 0";
}

TEST_F(SpritePlay, AdvancingFollowsTheTurnAndAnswersAtTheKeyFrame)
{
    KTSprite& s = With({{4, MakeRow({0, 0, 0}, 1)}});
    // One row for each of the 16 directions. The sprite points at the vector and not at its rows,
    // so it sees the added ones.
    table.resize(16, table[0]);
    table[3].durations = {5, 5, 5};
    s.SetAnimation(4, 2);
    // The target is one direction away from 2, so a single turn reaches it and the next call has
    // nothing left to do.
    s.placement.targetDirection = 3;
    EXPECT_TRUE(s.TurnTowardsTarget());
    EXPECT_EQ(s.row, 3u);
    EXPECT_FALSE(s.TurnTowardsTarget());
    s.placement.direction = 5;
    // No request is involved here; the key frame of the row gives the answer Done.
    EXPECT_EQ(s.AdvanceAnimation(PlayMode::Loop), PlayResult::Done);  // (1, 0): the key frame
    EXPECT_EQ(s.row, 5u) << "the row follows the direction";
    EXPECT_EQ(s.AdvanceAnimation(PlayMode::Loop), PlayResult::CycleEnd);  // (2, 0)
    EXPECT_EQ(s.AdvanceAnimation(PlayMode::Loop), PlayResult::Running);   // (0, 0)

    // The scaled clock on row 3: durations 5 x 0.5 count as 2.
    s.row = 3;
    // 5 x 0.5 = 2.5 is cut to 2, so frame 0 lasts for ticks 0, 1 and 2 and the fourth call moves
    // on. The direction is still 5, whose row has durations of 0, so these counts also show that
    // AdvanceAnimationBy stays on row 3.
    s.frame = 0;
    s.tick = 0xFFFFFFFF;
    for (int i = 0; i < 3; ++i) EXPECT_EQ(s.AdvanceAnimationBy(0.5f, PlayMode::Loop), PlayResult::Running);
    EXPECT_EQ(std::make_pair(s.frame, s.tick), std::make_pair(0u, 2u));
    EXPECT_EQ(s.AdvanceAnimationBy(0.5f, PlayMode::Loop), PlayResult::Done);
    EXPECT_EQ(std::make_pair(s.frame, s.tick), std::make_pair(1u, 0u));
    EXPECT_FALSE(s.StepFrameScaled(0.5f, PlayMode::LoopEndless)) << "modes 0 and 5 only";
    EXPECT_EQ(std::make_pair(s.frame, s.tick), std::make_pair(1u, 0u));
}

TEST_F(SpritePlay, IdsWithoutAnEntryAreRefusedWhereTheyEnter)
{
    testsupport::CollectWarnings texts;
    KTSprite& s = With({{1, MakeRow({0, 0})}});
    // Directions wrap at 16, so 18 becomes 2.
    EXPECT_TRUE(s.SetAnimation(1, 18));
    EXPECT_EQ(s.placement.direction, 2);
    EXPECT_EQ(s.placement.targetDirection, 2);
    for (uint32_t id : {0u, 600u, 601u}) {
        EXPECT_FALSE(s.SetAnimation(id, 0));
        EXPECT_EQ(s.animation, 1u);
    }
    // Setting the field directly gets round the check in SetAnimation, to show that advancing
    // looks the id up again.
    s.animation = 600;
    s.frame = 1;
    EXPECT_EQ(s.AdvanceAnimation(PlayMode::Loop), PlayResult::Running);
    EXPECT_EQ(s.frame, 1u) << "nothing stepped";
    KTSprite other(0u);
    // Id 0 is in range for this sprite's index but has no row there.
    other.animation = 0;
    EXPECT_FALSE(s.CopyAnimationFrom(other));
    EXPECT_FALSE(s.CopyAnimationFromWithDirection(other, 600, false));
    // Three from SetAnimation, one from AdvanceAnimation and one from each copy.
    EXPECT_EQ(texts.Count("has no animation"), 6u);
}

TEST_F(SpritePlay, CopiesUseThisSpritesIndexForTheOthersAnimation)
{
    KTAnimationTable otherTable(20, MakeRow({0, 0, 0}));
    KTAnimationIndex otherIndex;
    otherIndex.fill(KTNoRow);
    otherIndex[6] = 0;
    KTSprite other(0u);
    other.table = &otherTable;
    other.index = &otherIndex;
    other.ownsTable = 0;
    other.SetAnimation(6, 3);
    other.frame = 2;
    other.tick = 4;

    KTSprite& s = With({{2, MakeRow({0})}, {6, MakeRow({0, 0, 0})}});
    // Id 6 starts at row 1 here but at row 0 in the other sprite, so a row number copied as it
    // stands would show up as 3 instead of 4.
    table.resize(20, table[1]);
    s.placement.direction = 9;
    EXPECT_TRUE(s.CopyAnimationFrom(other));
    EXPECT_EQ(std::make_tuple(s.animation, s.row, s.frame, s.tick), std::make_tuple(6u, 1u + 3u, 2u, 4u));
    // With false the row comes from this sprite's own direction, still 9 because the first copy
    // did not change it.
    EXPECT_TRUE(s.CopyAnimationFromWithDirection(other, 2, false));
    EXPECT_EQ(std::make_tuple(s.animation, s.row), std::make_tuple(2u, 0u + 9u));
}

TEST_F(SpritePlay, AFrozenWorldStepsNothing)
{
    KTSprite& s = With({{1, MakeRow({0, 0, 0})}});
    s.SetAnimation(1, 0);
    FrozenWorld world;
    Request request(1);
    EXPECT_FALSE(s.StepFrame(PlayMode::Loop));
    EXPECT_FALSE(s.StepFrameScaled(1.0f, PlayMode::Loop));
    EXPECT_EQ(s.AdvanceAnimation(PlayMode::Loop), PlayResult::Running);
    EXPECT_EQ(s.AdvanceAnimationBy(1.0f, PlayMode::Loop), PlayResult::Running);
    EXPECT_EQ(s.PlayAnimation(&request, 1, PlayMode::Loop), PlayResult::Running);
    // The refused request is not recorded either, so it still counts as new once the world moves
    // again.
    EXPECT_EQ(std::make_tuple(s.frame, s.tick, s.lastRequest), std::make_tuple(0u, 0u, -1));
    world.frozen = false;
    EXPECT_EQ(s.PlayAnimation(&request, 1, PlayMode::Loop), PlayResult::Done) << "(1, 0), its end mark";
    EXPECT_EQ(s.lastRequest, 1);
}

}  // namespace
