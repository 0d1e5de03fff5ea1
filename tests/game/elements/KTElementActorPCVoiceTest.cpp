// What the player character says and how it reacts: the voice level, the shared pause, the
// repeat records counted by drawn frames, the lines of a blow, the reinforcement countdown, the
// easiest difficulty's healing, and its death.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PcFixture.h"
#include "game/world/CharacterFixture.h"

namespace {

using pctest::PcTest;

TEST(PcVoiceLevel, EachLevelSilencesItsGroupAndTheOnesAfter)
{
    struct Case {
        uint16_t level, kind;
        bool speaks;
    };
    const Case cases[] = {
        {8, 0, false}, {8, 1, true},   {7, 0, false}, {7, 1, false}, {7, 3, true},  {1, 14, false},
        {1, 15, true}, {0, 15, false}, {9, 0, true},  {2, 2, true},  {2, 8, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KTElementActorPC::VoiceLevelSpeaks(c.level, c.kind), c.speaks) << c.level << " " << c.kind;
}

TEST_F(PcTest, TheVoiceLevelOfThePlayerDecidesWhatIsSpoken)
{
    SetVoiceLevel(8);
    EXPECT_FALSE(Speaks(KTElementActorPC::SelectedLine));
    // A silenced line ends at once: nothing is pending, no pause starts.
    EXPECT_EQ(pc->lastVoiceLine, KTElementActorPC::NoVoiceLine);
    EXPECT_EQ(KTEngine::voicePause, 0);
    EXPECT_TRUE(Speaks(1));
    EXPECT_EQ(KTEngine::voicePause, KTElementActorPC::VoicePauseSteps);
    LineEnded();
    SetVoiceLevel(7);
    EXPECT_FALSE(Speaks(KTElementActorPC::SelectedLine));
    EXPECT_FALSE(Speaks(1, KTElementActorPC::VoiceForced));
}

TEST_F(PcTest, AfterAnyLineTheOthersWaitTwentyFiveStepsUnlessTheyMayInterrupt)
{
    std::unique_ptr<KTStateHuman> otherRecord;
    KTElementActorPC* other = Add(profile, otherRecord, QFGeoPoint2D(200, 150));
    other->PlayVoiceLine(3, 0, -1);
    ASSERT_EQ(KTEngine::voicePause, 25);
    for (int step = 0; step < 24; ++step) level.world->Update();
    EXPECT_EQ(KTEngine::voicePause, 1);
    EXPECT_FALSE(Speaks(1));
    EXPECT_TRUE(Speaks(2, KTElementActorPC::VoiceInterrupts));
    pc->OnVoiceLineEnded(2);
    level.world->Update();
    EXPECT_EQ(KTEngine::voicePause, 24);  // the interrupting line paused again
    for (int step = 0; step < 24; ++step) level.world->Update();
    EXPECT_TRUE(Speaks(1));
    // A line still pending keeps the next one from starting unless it may interrupt.
    KTEngine::voicePause = 0;
    EXPECT_FALSE(Speaks(3));
}

TEST_F(PcTest, AKindComesAgainOnlyAfterItsRecordRanOutInDrawnFrames)
{
    pc->SetInWorld(false);  // drawing counts the records even out of the world
    const std::pair<uint16_t, int> kinds[] = {{1, 75}, {KTElementActorPC::SelectedLine, 150}};
    for (const auto& [kind, frames] : kinds) {
        ASSERT_TRUE(Speaks(kind)) << kind;
        LineEnded();
        for (int i = 0; i < frames - 1; ++i) pc->Display();
        EXPECT_FALSE(Speaks(kind)) << kind;
        EXPECT_TRUE(Speaks(4)) << "other kinds are free";
        LineEnded();
        // The forced line passes the record.
        EXPECT_TRUE(Speaks(kind, KTElementActorPC::VoiceForced));
        LineEnded();
        pc->voiceRecords.clear();
        ASSERT_TRUE(Speaks(kind));
        LineEnded();
        for (int i = 0; i < frames; ++i) pc->Display();
        pc->voiceRecords.erase(std::remove_if(pc->voiceRecords.begin(), pc->voiceRecords.end(),
                                              [](const KTVoiceRecord& r) { return r.kind == 4; }),
                               pc->voiceRecords.end());
        EXPECT_TRUE(Speaks(kind)) << kind;
        LineEnded();
        pc->voiceRecords.clear();
    }
}

TEST_F(PcTest, ABlowAsksLineElevenAndTheLastOneLineTwelve)
{
    record->AddLifePoints(-8);  // 2 left
    pc->OnHit(1, 0, -1, -1);
    ASSERT_EQ(pc->voiceRecords.size(), 1u);
    EXPECT_EQ(pc->voiceRecords[0].kind, KTElementActorPC::HitLine);
    // The blow that leaves nothing interrupts the line before it.
    pc->OnHit(1, 0, -1, -1);
    ASSERT_EQ(pc->voiceRecords.size(), 2u);
    EXPECT_EQ(pc->voiceRecords[1].kind, KTElementActorPC::FallenLine);
    EXPECT_EQ(portraits.lifeGauge, (std::vector<int32_t>{1, 0}));
    // A dead character takes no more blows.
    pc->OnHit(5, 5, -1, -1);
    EXPECT_EQ(portraits.lifeGauge.size(), 2u);
}

TEST_F(PcTest, TheCountdownSetToAHundredRunsOutOnTheHundredAndFirstStep)
{
    EXPECT_FALSE(pc->TickReinforcementCountdown());  // off
    pc->SetReinforcementCountdown(100);
    for (int call = 1; call <= 100; ++call) ASSERT_FALSE(pc->TickReinforcementCountdown()) << call;
    EXPECT_TRUE(pc->TickReinforcementCountdown());
    EXPECT_EQ(pc->reinforcementCountdown, -1);
    EXPECT_FALSE(pc->TickReinforcementCountdown());
}

TEST_F(PcTest, AtTheEasiestDifficultyAWoundedCharacterHealsAPointEveryHundredSteps)
{
    record->AddLifePoints(-5);
    for (const int32_t difficulty : {KTDifficulty::kEasy, KTDifficulty::kNormal, KTDifficulty::kHard}) {
        SetDifficulty(difficulty);
        std::vector<uint32_t> healedAt, expected;
        const uint32_t start = level.world->WorldTime();
        while (level.world->WorldTime() < start + 250) {
            const int32_t before = record->GetLifePoints();
            level.world->Update();
            const uint32_t now = level.world->WorldTime();
            if (record->GetLifePoints() > before) healedAt.push_back(now);
            if (difficulty == KTDifficulty::kEasy && now % 100 == 0) expected.push_back(now);
        }
        EXPECT_EQ(expected.size(), difficulty == KTDifficulty::kEasy ? 2u : 0u);
        EXPECT_EQ(healedAt, expected) << difficulty;
    }
}

// The character's death runs the human's part first: the body it carries is put down and it no
// longer perceives; then it is deselected and reported dead.
TEST_F(PcTest, ADeadCharacterPutsDownItsBodyAndStopsPerceiving)
{
    humantest::CommandHuman& body = AddHuman(KTElementKind::Civilian, KTPosture::CarriedDead);
    pc->carriedBodyId = body.Id();
    body.captorId = pc->Id();
    pc->SetPosture(KTHumanPosture::Carrying);
    pc->AddDetectable(body.Id(), KTElementActorHuman::BodyList);
    level.world->Selection().push_back(pc->Id());
    worldtest::BusWorld bus(*level.world);
    pctest::Commands commands;
    pc->OnHit(100, 0, -1, -1);
    EXPECT_TRUE(pc->IsDead());
    EXPECT_EQ(pc->aware, 0u);
    EXPECT_EQ(pc->carriedBodyId, -1);
    EXPECT_EQ(body.captorId, -1);
    EXPECT_EQ(body.Posture(), KTHumanPosture::Dead);
    // The world acknowledges the deselection (7) before the death is reported.
    EXPECT_EQ(commands.seen, (std::vector<std::string>{"19:0", "7:0", "21:0"}));
}

}  // namespace
