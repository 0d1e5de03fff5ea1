// Remarks: the refusals of a request, the silences it leaves, the shared variant counter, the
// speech it starts and the remark's end that the speech's end brings.

#include <deque>

#include "AIFixture.h"
#include "game/level/KTSectorLink.h"
#include "support/InstalledSound.h"

namespace aitest {
namespace {

// Follows a remark from its request to its end. PlayRemark either refuses, which is logged with a
// reason, or leaves the remark pending and queues a speech for a speaker that has a voice; the end
// of the speech with the matching row then clears it. A silenced request is also reported as
// finished, while a forbidden one is not. Silences and the variant counter are shared between
// NPCs, so the order in which the speakers are asked matters. The sound library has to be up, or a
// remark ends as soon as it starts.
constexpr int32_t kQuiVaLa = 0;
constexpr int32_t kAlert = 5;
constexpr int32_t kCivilianAlert = 25;
constexpr int32_t kScream = 22;

class RemarkTest : public AITest {
protected:
    RemarkTest()
    {
        sound.libraryUp = true;
        sound.levelActive = true;
    }
    // An NPC speaking with that voice (0: none).
    TestMind& Speaker(uint32_t kind, uint32_t voice)
    {
        TestMind& mind = Add(kind);
        KTCharacterProfile& profile = profiles.emplace_back();
        profile.actorTableId = voice;
        // The size is taken after the new profile was added, so the first speaker is npc1, the
        // name the recent remarks are checked for.
        profile.name = "npc" + std::to_string(profiles.size());
        Npc(mind).record = std::make_unique<KTStateHuman>(&profile);
        Npc(mind).character = Npc(mind).record.get();
        return mind;
    }
    // The speech requests queued, by id.
    std::vector<uint32_t> Speeches() const
    {
        std::vector<uint32_t> ids;
        for (const KTSoundRequest& request : sound.Requests())
            if (request.kind == KTSoundRequestKind::Speech) ids.push_back(request.id);
        return ids;
    }
    std::vector<int32_t> Refusals(const TestMind& mind) { return Logged(mind, KTAILogKind::SpeakImpossible); }
    // The speech's end as the sound system tells it.
    void EndSpeech(TestMind& mind, uint16_t row) { Npc(mind).OnSpeechEnded(row); }

    // A deque leaves its elements in place when one is added at the end, so the profile pointers
    // handed to earlier speakers' records stay valid.
    std::deque<KTCharacterProfile> profiles;
    testsupport::InstalledSound sound;
    testsupport::CollectWarnings warnings;
};

TEST_F(RemarkTest, SilencesKeepAVoiceOrEveryoneQuietForTheirTicks)
{
    TestMind& first = Speaker(KTElementKind::Soldier, 0x00050000);
    TestMind& sameVoice = Speaker(KTElementKind::Soldier, 0x00050000);
    TestMind& otherVoice = Speaker(KTElementKind::Soldier, 0x00060000);
    TestMind& civilian = Speaker(KTElementKind::Civilian, 0x00070000);

    first.PlayRemark(kQuiVaLa, 0, 0);
    EXPECT_EQ(first.pendingRemark, kQuiVaLa);
    EXPECT_EQ(Speeches(), std::vector<uint32_t>{0x00050000});
    sameVoice.PlayRemark(kQuiVaLa, 0, 0);
    EXPECT_EQ(Refusals(sameVoice), std::vector<int32_t>{KTRemarkRefusal::Silenced});
    // The refused remark still gets its end, reported with the flags of the request, here 0.
    EXPECT_EQ(sameVoice.remarksFinished, std::vector<uint16_t>{0});
    EXPECT_EQ(sameVoice.pendingRemark, KTArtificialIntelligence::NoRemark);
    otherVoice.PlayRemark(kQuiVaLa, 0, 0);
    EXPECT_TRUE(Refusals(otherVoice).empty());
    EXPECT_EQ(otherVoice.pendingRemark, kQuiVaLa);

    // A civilian's scream silences every NPC, soldiers too, whatever the voice.
    civilian.PlayRemark(kScream, 0, 0);
    EXPECT_EQ(civilian.pendingRemark, kScream);
    for (TestMind* other : {&first, &otherVoice}) {
        // Both still hold kQuiVaLa, and a pending remark is a reason of its own to refuse. It is
        // removed so that the silence decides.
        other->pendingRemark = KTArtificialIntelligence::NoRemark;
        other->log.clear();
        // A soldier asking for this civilian remark gets Silenced and not CivilianForSoldier, so
        // the silence is tested before the side.
        other->PlayRemark(kScream, KTRemarkFlag::WhileLocked, 0);
        EXPECT_EQ(Refusals(*other), std::vector<int32_t>{KTRemarkRefusal::Silenced});
    }

    // 0x0008 speaks through the silence and registers one anew.
    EndSpeech(first, 0);
    ASSERT_EQ(first.pendingRemark, KTArtificialIntelligence::NoRemark);
    const size_t silences = KTArtificialIntelligenceBase::remarkSilences.size();
    first.PlayRemark(kQuiVaLa, KTRemarkFlag::IgnoresSilence, 0);
    EXPECT_EQ(first.pendingRemark, kQuiVaLa);
    EXPECT_EQ(KTArtificialIntelligenceBase::remarkSilences.size(), silences + 1);

    // The silence lasts 200 ticks, then it is dropped as the list is walked.
    world.Step(201);
    sameVoice.log.clear();
    sameVoice.PlayRemark(kQuiVaLa, 0, 0);
    EXPECT_TRUE(Refusals(sameVoice).empty());
    EXPECT_EQ(sameVoice.pendingRemark, kQuiVaLa);
}

TEST_F(RemarkTest, RefusalsAreLoggedAndEndTheRemarkButAForbiddenOne)
{
    TestMind& soldier = Speaker(KTElementKind::Soldier, 0);

    soldier.ForbidRemark(kAlert, true);
    soldier.ForbidRemark(kAlert, true);
    // Forbidding twice keeps a single entry, so one release is enough to allow the remark again.
    EXPECT_EQ(soldier.forbiddenRemarks, std::vector<uint32_t>{kAlert});
    soldier.PlayRemark(kAlert, 0, 0);
    EXPECT_EQ(Logged(soldier, KTAILogKind::Speak), std::vector<int32_t>{kAlert});
    EXPECT_EQ(Refusals(soldier), std::vector<int32_t>{KTRemarkRefusal::Forbidden});
    EXPECT_TRUE(soldier.remarksFinished.empty());
    soldier.ForbidRemark(kAlert, false);
    EXPECT_TRUE(soldier.forbiddenRemarks.empty());

    // A locked position refuses unless 0x0001.
    KTSectorLink link;
    // The crossing link is what makes the position count as locked. It points to a local, so it is
    // set back to null after the two requests.
    Npc(soldier).Where().crossingLink = &link;
    soldier.PlayRemark(kAlert, 0x0020, 0);
    EXPECT_EQ(Refusals(soldier).back(), KTRemarkRefusal::PositionLocked);
    EXPECT_EQ(soldier.remarksFinished, std::vector<uint16_t>{0x0020});
    soldier.PlayRemark(kAlert, KTRemarkFlag::WhileLocked, 0);
    Npc(soldier).Where().crossingLink = nullptr;
    // Voice 0: pending without a sound, and the silence all the same.
    EXPECT_EQ(soldier.pendingRemark, kAlert);
    EXPECT_TRUE(Speeches().empty());
    soldier.PlayRemark(kQuiVaLa, 0, 0);
    EXPECT_EQ(Refusals(soldier).back(), KTRemarkRefusal::Pending);
    EXPECT_EQ(soldier.pendingRemark, kAlert);
    soldier.PlayRemark(kQuiVaLa, KTRemarkFlag::Interrupts, 0);
    EXPECT_EQ(soldier.pendingRemark, kQuiVaLa);
    EXPECT_EQ(soldier.pendingRemarkFlags, KTRemarkFlag::Interrupts);
    // The one silence left is for kQuiVaLa; kAlert was pending before it but left none.
    ASSERT_EQ(KTArtificialIntelligenceBase::remarkSilences.size(), 1u);
    EXPECT_EQ(KTArtificialIntelligenceBase::remarkSilences.front().remark, 0u);

    // 0x0002 stops the speech of the remark it interrupts.
    TestMind& talker = Speaker(KTElementKind::Soldier, 0x00050000);
    talker.PlayRemark(kAlert, 0, 0);
    ASSERT_EQ(Speeches(), std::vector<uint32_t>{0x00050005});
    talker.PlayRemark(kQuiVaLa, KTRemarkFlag::Interrupts, 0);
    EXPECT_EQ(Speeches(), std::vector<uint32_t>{0x00050000});
}

TEST_F(RemarkTest, ARemarkOfTheOtherSideIsAWarningAndLeavesNothingPending)
{
    TestMind& soldier = Speaker(KTElementKind::Soldier, 0x00050000);
    TestMind& civilian = Speaker(KTElementKind::Civilian, 0x00070000);
    // Both coordinates have to be rounded to the nearest whole number to read 150 in the message;
    // cutting off the fraction would turn 149.6 into 149.
    Npc(soldier).SetMapPoint(QFGeoPoint2D(150.4f, 149.6f));
    const struct {
        TestMind* speaker;
        int32_t remark;
        uint16_t flags;
        // FromScript changes only the opening words, from AI error to Script error; the refusal
        // code stays the same.
        const char* text;
        int32_t code;
    } cases[] = {
        {&soldier, kCivilianAlert, 0,
         "AI error: Trying to play civilian remark [Alert!] for soldier at (150,150)",
         KTRemarkRefusal::CivilianForSoldier},
        {&soldier, kCivilianAlert, KTRemarkFlag::FromScript,
         "Script error: Trying to play civilian remark [Alert!] for soldier at (150,150)",
         KTRemarkRefusal::CivilianForSoldier},
        {&civilian, kAlert, 0, "AI error: Trying to play soldier remark [Alert!] for civilian at (150,150)",
         KTRemarkRefusal::SoldierForCivilian},
        {&civilian, kAlert, KTRemarkFlag::FromScript,
         "Script error: Trying to play soldier remark [Alert!] for civilian at (150,150)",
         KTRemarkRefusal::SoldierForCivilian},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        warnings.Clear();
        c.speaker->remarksFinished.clear();
        c.speaker->PlayRemark(c.remark, c.flags, 0);
        EXPECT_TRUE(warnings.Saw(c.text));
        EXPECT_EQ(Refusals(*c.speaker).back(), c.code);
        EXPECT_EQ(c.speaker->remarksFinished, std::vector<uint16_t>{c.flags});
        EXPECT_EQ(c.speaker->pendingRemark, KTArtificialIntelligence::NoRemark);
        EXPECT_EQ(c.speaker->pendingRemarkFlags, 0);
    }
    EXPECT_TRUE(Speeches().empty());
}

TEST_F(RemarkTest, TheCountedVariantCyclesAcrossNpcsAndTheSpeechEndsTheRemark)
{
    TestMind& a = Speaker(KTElementKind::Soldier, 0x00050000);
    TestMind& b = Speaker(KTElementKind::Soldier, 0x00060000);
    std::vector<int32_t> variants;
    for (TestMind* mind : {&a, &b, &a}) {
        // CountedVariant overrides the 7 passed as the variant. The counter is shared, so a, b and
        // a again get 1, 2 and 0, wrapping after three values.
        mind->PlayRemark(kAlert, KTRemarkFlag::CountedVariant, 7);
        variants.push_back(sound.Requests().back().variant);
        // Without this end, the second request of a would meet its own pending remark. No tick
        // passes between the two, yet the second is not silenced, since kAlert leaves no silence
        // behind.
        EndSpeech(*mind, kAlert);
    }
    EXPECT_EQ(variants, (std::vector<int32_t>{1, 2, 0}));
    EXPECT_EQ(KTArtificialIntelligenceBase::recentRemarks.size(), 3u);
    EXPECT_EQ(KTArtificialIntelligenceBase::recentRemarks.front().speaker, "npc1");

    // The end of another row leaves the remark; its own gives 29 and (6, 0).
    a.log.clear();
    a.PlayRemark(kAlert, 0x0040, 0);
    EndSpeech(a, 4);
    EXPECT_EQ(a.pendingRemark, kAlert);
    a.remarksFinished.clear();
    EndSpeech(a, kAlert);
    EXPECT_EQ(a.pendingRemark, KTArtificialIntelligence::NoRemark);
    EXPECT_EQ(a.pendingRemarkFlags, 0);
    // The log was cleared before the request, so a single entry also shows that the end of row 4
    // logged nothing.
    EXPECT_EQ(Logged(a, KTAILogKind::SpeakFinished), std::vector<int32_t>{0});
    EXPECT_EQ(a.remarksFinished, std::vector<uint16_t>{0x0040});

    // A civilian's rows count from 21; with the library down the remark ends at once.
    TestMind& civilian = Speaker(KTElementKind::Civilian, 0x00070000);
    civilian.PlayRemark(23, 0, 0);
    // The voice fills the high half of the id and the row the low half: 23 - 21 = 2 gives
    // 0x00070002.
    EXPECT_EQ(sound.Requests().back().id, 0x00070002u);
    EndSpeech(civilian, 2);
    EXPECT_EQ(civilian.pendingRemark, KTArtificialIntelligence::NoRemark);
    // With no speech started, no end would come from the sound system, so PlayRemark itself
    // finishes the remark instead of leaving it pending.
    sound.libraryUp = false;
    civilian.log.clear();
    civilian.PlayRemark(kScream, 0, 0);
    EXPECT_EQ(civilian.pendingRemark, KTArtificialIntelligence::NoRemark);
    EXPECT_EQ(Logged(civilian, KTAILogKind::SpeakFinished), std::vector<int32_t>{0});
}

}  // namespace
}  // namespace aitest
