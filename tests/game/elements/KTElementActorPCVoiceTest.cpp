// What the player character says and how it reacts: the voice level, the shared pause, the
// repeat records counted by drawn frames, the lines of a blow, the reinforcement countdown, the
// easiest difficulty's healing, and its death.
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "NpcFixture.h"
#include "PcDisplayFixture.h"
#include "game/world/CharacterFixture.h"

namespace {

using pcdisplaytest::PcTest;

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
    // A line still pending (the sound system has not reported its end) keeps the next one from
    // starting unless it may interrupt.
    KTEngine::voicePause = 0;
    pc->lastVoiceLine = 1;
    EXPECT_FALSE(Speaks(3));
    pc->lastVoiceLine = 1;
    EXPECT_TRUE(Speaks(3, KTElementActorPC::VoiceInterrupts));
}

// Without a sound system a line ends as it is spoken: a speech command of that line is done.
TEST_F(PcTest, WithoutSoundASpokenLineEndsAtOnce)
{
    auto command = std::make_unique<KTSequenceElementGeneric>(1, 77, pc->Id());
    command->AddField(19, 5);
    KTSequenceElementGeneric& speech = *command;
    pc->currentCommand = &speech;
    ASSERT_TRUE(Speaks(5));
    EXPECT_EQ(pc->lastVoiceLine, KTElementActorPC::NoVoiceLine);
    EXPECT_EQ(speech.state, KTCommandState::Done);
    pc->currentCommand = nullptr;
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
    pcdisplaytest::Commands commands;
    pc->OnHit(100, 0, -1, -1);
    EXPECT_TRUE(pc->IsDead());
    EXPECT_EQ(pc->aware, 0u);
    EXPECT_EQ(pc->carriedBodyId, -1);
    EXPECT_EQ(body.captorId, -1);
    EXPECT_EQ(body.Posture(), KTHumanPosture::Dead);
    // The world acknowledges the deselection (7) before the death is reported.
    EXPECT_EQ(commands.seen, (std::vector<std::string>{"19:0", "7:0", "21:0"}));
}

// A companion names this character's profile; one within 1000 is told to wait 30 steps and
// speak line 13 (a blow or a kill) or 14 (down).
TEST_F(PcTest, ACompanionNearByRemarksOnTheCharacter)
{
    KTSoldierProfile friendly, stranger;
    friendly.secondId = profile.id;
    stranger.secondId = 0x4E4F4E45;
    std::unique_ptr<KTStateHuman> near, far, other;
    KTElementActorPC* buddy = Add(friendly, near, QFGeoPoint2D(650, 150));
    Add(friendly, far, QFGeoPoint2D(1200, 150));
    Add(stranger, other, QFGeoPoint2D(160, 150));
    for (const bool hitOrKilled : {true, false}) {
        const uint32_t before = manager.SequenceCount();
        pc->CallBuddyRemark(hitOrKilled);
        ASSERT_EQ(manager.SequenceCount(), before + 1);
        KTSequence& remark = manager.SequenceAt(before);
        ASSERT_EQ(remark.ElementCount(), 2u);
        auto& wait = dynamic_cast<KTSequenceElementGeneric&>(remark.ElementAt(0));
        auto& speech = dynamic_cast<KTSequenceElementGeneric&>(remark.ElementAt(1));
        EXPECT_EQ(wait.actorId, buddy->Id());
        EXPECT_EQ(wait.group, 1);
        EXPECT_EQ(wait.type, 10);
        const auto ints = [](const KTSequenceElementGeneric& e) {
            std::map<int32_t, int32_t> values;
            for (const auto& [field, value] : e.Fields()) values[field] = value.As<int32_t>();
            return values;
        };
        EXPECT_EQ(ints(wait), (std::map<int32_t, int32_t>{{9, 30}}));
        EXPECT_EQ(speech.actorId, buddy->Id());
        EXPECT_EQ(speech.group, 2);
        EXPECT_EQ(speech.type, 77);
        EXPECT_EQ(ints(speech), (std::map<int32_t, int32_t>{{19, hitOrKilled ? 13 : 14}, {20, 0}, {21, 0}}));
    }
    // Out of reach, nobody remarks.
    buddy->SetMapPoint(QFGeoPoint2D(1150, 150));
    const uint32_t before = manager.SequenceCount();
    pc->CallBuddyRemark(true);
    EXPECT_EQ(manager.SequenceCount(), before);
}

// A click selects a ready character that is not selected yet and whose figure the point hits;
// the interaction selects it alone, or adds it with the add modifier.
TEST_F(PcTest, TheSelectingInteractionAsksTheBusToSelect)
{
    worldtest::BusWorld bus(*level.world);
    pcdisplaytest::Commands commands;
    EXPECT_TRUE(pc->Interact(KTElementActorPC::SelectInteraction, QFGeoPoint2D(), -1, 0));
    KTMessenger::GetInstance()->alternateMode = true;
    EXPECT_TRUE(pc->Interact(KTElementActorPC::SelectInteraction, QFGeoPoint2D(), -1, 0));
    KTMessenger::GetInstance()->alternateMode = false;
    std::vector<std::string> selections;
    for (const std::string& seen : commands.seen)
        if (seen == "14:0" || seen == "16:0") selections.push_back(seen);
    EXPECT_EQ(selections, (std::vector<std::string>{"14:0", "16:0"}));
    // A selected or deactivated character is not offered (the figure test comes last).
    level.world->Selection().push_back(pc->Id());
    EXPECT_FALSE(pc->AcceptsInteraction(KTElementActorPC::SelectInteraction, QFGeoPoint2D(), -1));
    level.world->Selection().clear();
    pc->SetActivated(false);
    EXPECT_FALSE(pc->AcceptsInteraction(KTElementActorPC::SelectInteraction, QFGeoPoint2D(), -1));
}

}  // namespace

namespace {

// A soldier killed unawares by the character makes its companion remark with line 13, unless
// some soldier stands on alert.
TEST_F(PcTest, ASoldierKilledUnawaresMakesTheCompanionRemark)
{
    KTSoldierProfile friendly;
    friendly.secondId = profile.id;
    std::unique_ptr<KTStateHuman> near;
    KTElementActorPC* buddy = Add(friendly, near, QFGeoPoint2D(300, 150));
    const auto addSoldier = [&] {
        auto* soldier = new npctest::TestNpc(KTElementKind::Soldier);
        soldier->Where().sector = level.Area();
        soldier->Where().layer = 0;
        soldier->SetMapPoint(QFGeoPoint2D(200, 200));
        level.world->AddElement(soldier, false, true, -1);
        return soldier;
    };
    const auto remarks = [&] {
        std::vector<int32_t> lines;
        for (uint32_t i = 0; i < manager.SequenceCount(); ++i)
            for (uint32_t e = 0; e < manager.SequenceAt(i).ElementCount(); ++e) {
                auto* speech = dynamic_cast<KTSequenceElementGeneric*>(&manager.SequenceAt(i).ElementAt(e));
                int32_t line = -1;
                if (speech && speech->type == 77 && speech->actorId == buddy->Id() &&
                    speech->FindField(19, line))
                    lines.push_back(line);
            }
        return lines;
    };
    npctest::TestNpc* watchful = addSoldier();
    watchful->Mind().alertLevel = 1;
    npctest::TestNpc* first = addSoldier();
    first->Mind().state = 1;
    first->Die(pc->Id(), -1);
    EXPECT_TRUE(remarks().empty()) << "a soldier on alert keeps the companion quiet";
    watchful->Mind().alertLevel = 0;
    npctest::TestNpc* second = addSoldier();
    second->Mind().state = 1;
    second->Die(pc->Id(), -1);
    EXPECT_EQ(remarks(), std::vector<int32_t>{13});
}

}  // namespace
