// The non-player character's tick, timers, record and display: its AI updated on one of sixteen
// phases by its number, events and timers held while it is escorted, a corrupt deadline firing
// at once, the savegame round trip with its interaction queue, the 160-byte sight record, the
// level tail, and the dying fade of its picture layers.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFMd5.h"
#include "game/app/KTArchive.h"
#include "game/level/KTFastFindGrid.h"
#include "tools/ActorRecordFiles.h"
#include "tools/ByteWriter.h"

#include "NpcFixture.h"

namespace {

using npctest::NpcTest;
using npctest::TestNpc;

// Save and Load pass through the same Serialize call; the mode the file was opened in decides the
// direction. Both use one path in the level's scratch directory, so a test can save, alter the
// file or the NPC, and load again.
class KTElementActorNPCTest : public NpcTest {
protected:
    std::string SavePath() const { return (level.dir.Path() / "npc.sav").string(); }
    // The ASSERT macros leave only this helper when they fail, not the test that called it, so a
    // test goes on after a failed save and reports its later checks too.
    void Save(TestNpc& npc)
    {
        QFFile file;
        ASSERT_EQ(file.Open(SavePath(), QFFile::ModeWrite), 0);
        ASSERT_TRUE(npc.Serialize(file));
    }
    // Serialize's answer is handed back rather than checked here, because the cut-off saves need a
    // load that is expected to fail.
    bool Load(TestNpc& npc)
    {
        QFFile file;
        EXPECT_EQ(file.Open(SavePath(), QFFile::ModeRead), 0);
        return npc.Serialize(file);
    }
    // The world times at which each NPC's AI was updated over the steps.
    std::vector<std::vector<uint32_t>> UpdateTimes(const std::vector<TestNpc*>& npcs, int steps)
    {
        // Steps the world one tick at a time and notes the time whenever a mind has recorded more
        // updates than have been noted so far. At most one time is added per NPC and step, and the
        // NPCs must come in without updates, or old ones would be counted as new.
        std::vector<std::vector<uint32_t>> times(npcs.size());
        for (int i = 0; i < steps; ++i) {
            Step();
            for (size_t n = 0; n < npcs.size(); ++n)
                if (npcs[n]->Mind().updates.size() > times[n].size()) times[n].push_back(Now());
        }
        return times;
    }
    std::string SavedBytes() const
    {
        // Binary mode keeps the bytes as they were written; text mode could translate line ends on
        // some platforms and shift the offsets the tests rely on.
        std::ifstream in(SavePath(), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
};

TEST_F(KTElementActorNPCTest, NumbersSixteenApartShareAnAIPhaseAndNeighboursAreATickApart)
{
    TestNpc& zero = Add();
    TestNpc& sixteen = Add();
    TestNpc& one = Add();
    // The numbers are set by hand because the counter gives new NPCs consecutive ones. 0 and 16
    // have equal low four bits, while 1 differs from them by one.
    zero.npcNumber = 0;
    sixteen.npcNumber = 16;
    one.npcNumber = 1;
    // 48 steps are three rounds of 16 phases, so each NPC must be updated exactly three times,
    // whatever the world time at the start.
    const auto times = UpdateTimes({&zero, &sixteen, &one}, 48);
    ASSERT_EQ(times[0].size(), 3u);
    EXPECT_EQ(times[0], times[1]);
    ASSERT_EQ(times[2].size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        // Adding 16 before the remainder makes the order of the two times irrelevant. If number 0
        // ran at 15 and number 1 at 0 of a round, (0 - 15 + 16) % 16 is still 1.
        EXPECT_EQ((times[2][i] - times[0][i] + 16) % 16, 1u) << i;
        if (i > 0) {
            EXPECT_EQ(times[0][i] - times[0][i - 1], 16u);
        }
    }
    // The phase handed over has its low four bits clear.
    for (uint32_t phase : zero.Mind().updates) EXPECT_EQ(phase & 0x0F, 0u);
}

TEST_F(KTElementActorNPCTest, AnEscortedNpcKeepsItsEventsQueuedAndItsTimersRemainingTime)
{
    TestNpc& npc = Add();
    KTArtificialIntelligence& ai = npc.AI();
    // The two timers get different lengths so that the steps after the unlock can tell which of
    // them ran out.
    npc.StartAITimer(5, KTElementActorNPC::EventTimer);
    npc.StartAITimer(3, KTElementActorNPC::MacroTimer);
    ai.substate = KTAISubstate::DefaultInMacro;
    KTStimulus heard, body;
    heard.event = KTAIEvent::Hear;
    body.event = KTAIEvent::SeesBody;
    ai.queuedStimuli = {heard, body};
    ai.Lock(false);
    // 40 steps are far beyond both timers and more than two AI rounds. Empty lists therefore show
    // that the lock held everything back, not that nothing was due yet.
    Step(40);
    EXPECT_TRUE(npc.Mind().events.empty());
    EXPECT_TRUE(npc.Mind().updates.empty());
    EXPECT_TRUE(npc.Mind().macroRuns.empty());
    EXPECT_EQ(ai.queuedStimuli.size(), 2u);
    // The deadlines move along with the clock while the NPC is held: after 40 steps the event
    // timer ends 45 ticks after its start and still has 5 left. The subtraction is unsigned, so a
    // deadline left behind would wrap to a huge number and fail.
    EXPECT_EQ(ai.eventTimerEnd - Now(), 5u);
    EXPECT_EQ(ai.macroTimerEnd - Now(), 3u);

    ai.Unlock();
    // The first free step delivers both stimuli in queue order and also uses up one tick of each
    // timer, leaving 4 for the event timer and 2 for the macro timer.
    Step();
    ASSERT_EQ(npc.Mind().events.size(), 2u);
    EXPECT_EQ(npc.Mind().events[0].event, KTAIEvent::Hear);
    EXPECT_EQ(npc.Mind().events[1].event, KTAIEvent::SeesBody);
    EXPECT_TRUE(ai.queuedStimuli.empty());
    // Two more steps bring the macro timer to its end on the third free step, 3 ticks after the
    // unlock.
    Step(2);
    EXPECT_EQ(npc.Mind().macroRuns, std::vector<bool>{false});
    // On the fourth free step the event timer has one tick left, so no third event may appear; the
    // fifth step brings it.
    Step(1);
    EXPECT_EQ(npc.Mind().events.size(), 2u);
    Step(1);
    ASSERT_EQ(npc.Mind().events.size(), 3u);
    EXPECT_EQ(npc.Mind().events[2].event, KTAIEvent::Timer);
    EXPECT_EQ(npc.Mind().events[2].sourceKind, KTStimulusSource::None);
    // The timer fires once: its flag is cleared with the event and it must be started again for
    // another.
    EXPECT_EQ(ai.eventTimerOn, 0);
    // An order result outstanding holds the AI the same way.
    npc.StartAITimer(2, KTElementActorNPC::EventTimer);
    ai.SetMoveResultFlags(1);
    // Ten steps would run out a timer of 2 five times over, so 2 ticks still remaining means that
    // the deadline was carried along on every step.
    Step(10);
    EXPECT_EQ(ai.eventTimerEnd - Now(), 2u);
}

TEST_F(KTElementActorNPCTest, ADeadlineMoreThanAMillionTicksAheadFiresAtOnce)
{
    TestNpc& far = Add();
    TestNpc& nearer = Add();
    // The flag and deadline are written directly, since they have to lie at an exact distance from
    // the next step's time.
    far.AI().eventTimerOn = 1;
    nearer.AI().eventTimerOn = 1;
    // Both are compared with the next step's time.
    far.AI().eventTimerEnd = Now() + 1 + KTElementActorNPC::TimerHorizon + 1;
    // This is the edge of the rule. Seen from the next step, this deadline is exactly TimerHorizon
    // away and is still waited for; the other is one tick further and counts as corrupt, so it
    // fires at once and the AI can't hang on it.
    nearer.AI().eventTimerEnd = Now() + 1 + KTElementActorNPC::TimerHorizon;
    Step();
    ASSERT_EQ(far.Mind().events.size(), 1u);
    EXPECT_EQ(far.Mind().events[0].event, KTAIEvent::Timer);
    EXPECT_TRUE(nearer.Mind().events.empty());
    EXPECT_EQ(nearer.AI().eventTimerOn, 1);
}

TEST_F(KTElementActorNPCTest, TheSightRecordImageIsByteExactWithItsSlotsZeroAndSkippedOnReading)
{
    // All bytes start at zero, so whatever is not put below, slots and gaps included, must be zero
    // in the record's image as well.
    std::array<uint8_t, 160> expected{};
    // The type of the value decides how many bytes are written, so the literals need their types.
    // A plain 400 at 124 would take four bytes and run over the separate field at 126.
    const auto put = [&expected](uint32_t at, auto value) {
        std::memcpy(expected.data() + at, &value, sizeof value);
    };
    put(9, uint8_t{1});
    put(10, uint16_t{154});
    const float factors[10] = {0.8f, 0.0f, 0.03927f, 0.3927f, 0.0f, 0.5f, 0.5f, 0.87758f, 0.5f, 0.1f};
    // Ten floats of four bytes fill offsets 12 to 51.
    for (uint32_t i = 0; i < 10; ++i) put(12 + 4 * i, factors[i]);
    put(60, 1.4f);
    put(68, 0.15f);
    put(124, uint16_t{400});
    put(126, uint16_t{400});
    put(128, uint16_t{1000});
    put(130, uint16_t{10});
    put(132, 1.0f);
    put(136, uint16_t{400});
    TestNpc& npc = Add();
    EXPECT_EQ(npc.sightRecord.ToBytes(), expected);

    // In the savegame it follows the signature and five fields.
    npc.sightRecord.vectors[1] = QFGeoPoint2D(3.5f, -2.0f);
    // An element id is set so that the zero slots are checked on a record that refers to
    // something, not just on an empty one.
    npc.sightRecord.elementId = npc.Id();
    Save(npc);
    const std::string saved = SavedBytes();
    const std::array<uint8_t, 160> image = npc.sightRecord.ToBytes();
    // The image starts at 31: 16 bytes of signature and 15 for the five fields. The length is
    // asserted first because the comparisons below read straight from the buffer.
    ASSERT_GE(saved.size(), 31u + 160u);
    EXPECT_EQ(std::memcmp(saved.data() + 31, image.data(), 160), 0);
    for (uint32_t slot : {72u, 84u, 96u, 108u, 120u})
        EXPECT_EQ(std::memcmp(saved.data() + 31 + slot, "\0\0\0\0", 4), 0) << slot;

    // Reading takes the values and leaves the slots' owners alone.
    std::array<uint8_t, 160> noisy = image;
    // The slots are filled with noise to show that reading passes over them, whatever a file holds
    // there.
    std::memset(noisy.data() + 120, 0x7F, 4);
    std::memset(noisy.data() + 72, 0x55, 4);
    // The expected image has done its work by now and serves as a scratch buffer: 999 is put
    // there, and just its two bytes are copied into the noisy image.
    put(128, uint16_t{999});
    KTNpcSightRecord back;
    back.elementId = 42;
    std::memcpy(noisy.data() + 128, expected.data() + 128, 2);
    back.FromBytes(noisy);
    EXPECT_EQ(back.elementId, 42);
    EXPECT_EQ(back.value128, 999);
    EXPECT_EQ(back.vectors[1].x, 3.5f);
    EXPECT_EQ(back.vectors[1].y, -2.0f);
    // The noise put at 72 was neither kept nor passed on: writing the record again gives zero.
    EXPECT_EQ(back.ToBytes()[72], 0);
}

TEST_F(KTElementActorNPCTest, ASavedNpcLoadsItsThreeQueuedInteractionsInOrderAndItsOwnFields)
{
    TestNpc& npc = Add();
    TestNpc& other = Add();
    // The three entries differ in all their values and use -1 in either role, so a swapped order
    // or a mixed-up field shows in the comparison.
    npc.QueueInteraction(other.Id(), npc.Id(), KTAggressionEvent::Hit, 11);
    npc.QueueInteraction(-1, other.Id(), KTAggressionEvent::Kill, 22);
    npc.QueueInteraction(npc.Id(), -1, KTAggressionEvent::OtherAct, 33);
    const std::vector<KTAggressionEvent> queued = npc.interactionQueue;
    // The values run from -20 to 43, so the sign has to survive the file as well. The cast comes
    // before the subtraction to keep it signed.
    for (uint32_t i = 0; i < 10; ++i) npc.SetNPCCustomValue(i, static_cast<int32_t>(i * 7) - 20);
    npc.SetLegalStatus(3);
    npc.SetSpeakMessageOnce(1234);
    npc.talkPartnerId = other.Id();
    npc.postDirectionIndex = 9;
    npc.postPosition = KTMapPosition(140.5f, 160.25f, 0, level.Area());
    npc.postDirection = QFGeoVector2D();
    npc.postDirection.x = 0.6f;
    npc.postDirection.y = -0.8f;
    npc.reintroduce = 1;
    npc.reservedA = 5;
    npc.reservedB = 6;
    npc.reservedC = 7;
    npc.reservedD = 8;
    npc.markCountdown = 77;
    npc.sightRecord.patrolNear = 123;
    npc.sightRecord.elementId = other.Id();
    npc.AI().SetState(KTAIState::Seeking, 40);
    const uint16_t number = npc.npcNumber;
    Save(npc);

    // Everything saved is overwritten with other values first, so a match after loading can only
    // come from the file.
    npc.interactionQueue.clear();
    // A stray entry is left in the queue: loading must replace the queue, not append to it.
    npc.QueueInteraction(1, 2, 3, 4);
    npc.customValues = {};
    npc.SetLegalStatus(0);
    npc.SetSpeakMessage(-1);
    npc.talkPartnerId = -1;
    npc.postPosition = KTMapPosition();
    npc.postDirection = QFGeoVector2D();
    npc.postDirectionIndex = 0;
    npc.reintroduce = npc.reservedA = npc.reservedB = npc.reservedC = npc.reservedD = 0;
    npc.markCountdown = 0;
    npc.npcNumber = 0;
    npc.sightRecord = KTNpcSightRecord();
    npc.AI().SetState(KTAIState::Default, 12);
    ASSERT_TRUE(Load(npc));

    EXPECT_EQ(npc.interactionQueue, queued);
    for (uint32_t i = 0; i < 3; ++i) EXPECT_EQ(npc.GetInteractionRecord(i), queued[i]);
    for (uint32_t i = 0; i < 10; ++i) EXPECT_EQ(npc.GetNPCCustomValue(i), static_cast<int32_t>(i * 7) - 20);
    EXPECT_EQ(npc.LegalStatus(), 3);
    EXPECT_EQ(npc.speakMessage, 1234);
    EXPECT_EQ(npc.speakOnce, 1);
    EXPECT_EQ(npc.talkPartnerId, other.Id());
    EXPECT_EQ(npc.postDirectionIndex, 9u);
    EXPECT_EQ(npc.postPosition.x, 140.5f);
    EXPECT_EQ(npc.postPosition.y, 160.25f);
    // The sector is compared as a pointer: loading has to find the level's own sector again, not
    // make an equal one.
    EXPECT_EQ(npc.postPosition.sector, level.Area());
    EXPECT_EQ(npc.postDirection.x, 0.6f);
    EXPECT_EQ(npc.postDirection.y, -0.8f);
    EXPECT_EQ(npc.npcNumber, number);
    EXPECT_EQ(npc.reintroduce, 1);
    EXPECT_EQ(npc.reservedA, 5u);
    EXPECT_EQ(npc.reservedB, 6u);
    EXPECT_EQ(npc.reservedC, 7u);
    EXPECT_EQ(npc.reservedD, 8u);
    EXPECT_EQ(npc.markCountdown, 77);
    EXPECT_EQ(npc.sightRecord.patrolNear, 123);
    // The 160-byte image doesn't carry the element id, as its slots are written as zeros and
    // skipped on reading. The id can come back only if the savegame stores it apart from the
    // image.
    EXPECT_EQ(npc.sightRecord.elementId, other.Id());
    EXPECT_EQ(npc.AI().state, KTAIState::Seeking);
    EXPECT_EQ(npc.AI().substate, 40);
    EXPECT_TRUE(warnings.Texts().empty()) << testing::PrintToString(warnings.Texts());
}

TEST_F(KTElementActorNPCTest, ASaveCutShortFailsWithTheFilesReason)
{
    TestNpc& npc = Add();
    for (int i = 0; i < 3; ++i) npc.QueueInteraction(i, i, 1, 1);
    Save(npc);
    const std::string saved = SavedBytes();
    // Cut inside the interaction queue: the count promises more than the file holds. The
    // NPC's own part ends where the human's record begins with its signature, after the speak
    // flag and the talk partner (5 bytes): the last cut leaves the flag unread.
    const QFMd5 human = ComputeClassSignature(KTElementActorHuman::ClassName);
    // The string is built with an explicit length of 16 because a digest may contain zero bytes,
    // which would end a plain C string early.
    const size_t humanPart = saved.find(std::string(reinterpret_cast<const char*>(human.Digest()), 16));
    ASSERT_NE(humanPart, std::string::npos);
    // 20 bytes stop just after the signature, within the first fields. 200 is nine bytes past the
    // sight record, which ends at 31 + 160 = 191.
    for (size_t keep : {size_t{20}, size_t{200}, humanPart - 5}) {
        {
            // The inner block closes the stream, and so flushes it, before Load opens the same
            // path.
            std::ofstream out(SavePath(), std::ios::binary | std::ios::trunc);
            out.write(saved.data(), static_cast<std::streamsize>(keep));
        }
        warnings.Clear();
        EXPECT_FALSE(Load(npc)) << keep;
        EXPECT_FALSE(warnings.Texts().empty()) << keep;
    }
}

TEST_F(KTElementActorNPCTest, TheLevelTailGivesTheAIsRoutesTheLegalStatusAndTheHidingPlace)
{
    struct Case {
        bool post;
        uint16_t sector;
        bool sectorFound;
    };
    // The three cases are no hiding place, a place in a sector the level has, and a place in a
    // sector it lacks.
    for (const Case& c : {Case{false, 0, false}, Case{true, 0, true}, Case{true, 0xFFFE, false}}) {
        fixtures::ActorRecord actor;
        actor.x = 150;
        actor.y = 160;
        fixtures::ByteWriter tail;
        // The tail holds the route, the alert route, a zero byte, the legal status and a flag. The
        // hiding place follows only when that flag is 1, so its four numbers must be left out
        // otherwise.
        tail.U16(4).U16(0xFFFF).U8(0).U8(2).U8(c.post ? 1 : 0);
        if (c.post) tail.U16(120).U16(130).U16(c.sector).U16(0);
        const std::string path = (level.dir.Path() / "tail.bin").string();
        testsupport::WriteFile(level.dir.Path() / "tail.bin", fixtures::ActorRecordBytes(actor) + tail.Str());
        // A new NPC for each case keeps the hiding place of the case before from passing for a
        // loaded one.
        TestNpc& npc = Add();
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        warnings.Clear();
        ASSERT_TRUE(npc.LoadFromLevel(file, *level.world));
        EXPECT_EQ(npc.AI().routeWayId, 4);
        // 0xFFFF is no way.
        EXPECT_EQ(npc.AI().alertRouteWayId, -1);
        EXPECT_EQ(npc.LegalStatus(), 2);
        const KTMapPosition& hide = npc.AI().hidePoint;
        EXPECT_EQ(hide.x, c.post ? 120.0f : 0.0f);
        EXPECT_EQ(hide.y, c.post ? 130.0f : 0.0f);
        EXPECT_EQ(hide.sector != nullptr, c.sectorFound);
        // A sector the level lacks is reported, and the place kept without it.
        EXPECT_EQ(warnings.Texts().size(), c.post && !c.sectorFound ? 1u : 0u);
    }
}

// The fade divides by (frame / 8 + 1): a third at frame 16.
TEST_F(KTElementActorNPCTest, AFadingNpcDrawsEachLayerAtAThirdOnFrameSixteen)
{
    TestNpc& npc = Add();
    npc.SetDisplayed(true, true);
    // A slowed world with a moving trail gives the trail layers intensities of their own.
    level.world->SetReserve(1000);
    level.world->SetSlowMotion(true);
    ASSERT_TRUE(level.world->SlowedWorld());
    KTSprite& sprite = npc.Sprite();
    for (uint32_t i = 0; i < KTSprite::TrailLength; ++i) {
        sprite.trail[i] = KTSpriteAnimState();
        // Each trail point lies 10 further along than the last, so no two coincide and the trail
        // counts as moving.
        sprite.trail[i].mapPoint = QFGeoPoint2D(10.0f * static_cast<float>(i + 1), 0);
    }
    std::array<uint8_t, 5> plain{}, faded{}, order{};
    sprite.animation = 0;
    npc.LayerIntensities(plain, order);
    // At least two layers must be 3 or brighter, so that a third of them is still above zero. With
    // dark layers, zero divided by anything would match and the fade would go untested.
    ASSERT_GE(std::count_if(plain.begin(), plain.end(), [](uint8_t v) { return v > 2; }), 2);
    // Frames 7 and 8 lie on either side of a step: 7 / 8 + 1 is 1 and 8 / 8 + 1 is 2. The division
    // is whole, so the fade moves in steps of eight frames.
    for (const auto& [frame, divisor] :
         std::vector<std::pair<uint32_t, uint32_t>>{{0, 1}, {7, 1}, {8, 2}, {16, 3}, {24, 4}}) {
        sprite.animation = KTElementActorNPC::FadeAnimation;
        sprite.frame = frame;
        npc.LayerIntensities(faded, order);
        for (size_t layer = 0; layer < 5; ++layer)
            EXPECT_EQ(faded[layer], plain[layer] / divisor) << frame << " " << layer;
    }
}

TEST_F(KTElementActorNPCTest, BusyPostureCommandsAndAnimationAndTheMarkCountdown)
{
    TestNpc& npc = Add();
    EXPECT_FALSE(npc.IsBusy());
    // Each cause of being busy is set alone and undone before the next, so that every answer
    // depends on one cause.
    npc.SetPosture(KTHumanPosture::Falling);
    EXPECT_TRUE(npc.IsBusy());
    npc.SetPosture(KTHumanPosture::Standing);
    npc.Sprite().animation = KTElementActorNPC::BusyAnimation;
    EXPECT_TRUE(npc.IsBusy());
    npc.Sprite().animation = 0;
    KTSequenceElement command(1, static_cast<int32_t>(ActorCommand::TakeInHand), npc.Id());
    npc.currentCommand = &command;
    EXPECT_TRUE(npc.IsBusy());
    // The command must be taken away again: the latch below is let go only when the NPC is no
    // longer busy.
    npc.currentCommand = nullptr;

    // A latch set while busy lets the order result go once the NPC is free.
    npc.AI().SetMoveResultFlags(KTArtificialIntelligence::BusyFlag | 1);
    EXPECT_EQ(npc.AI().moveFailedLatch, 1);
    Step();
    // The step removes the busy flag and keeps the 1, so the order result itself isn't lost with
    // the latch.
    EXPECT_EQ(npc.AI().moveResultFlags, 1);
    EXPECT_EQ(npc.AI().moveFailedLatch, 0);

    npc.InitMarkCountdown();
    Step(3);
    // The countdown starts at 100 and loses one per step, which leaves 97 after three.
    EXPECT_EQ(npc.markCountdown, 97);
    npc.SetDisplayed(false, true);
    EXPECT_EQ(npc.GetMarkCountdown(), 97);
    npc.PushHeard();
    EXPECT_EQ(npc.GetMarkCountdown(), 100);
    npc.SetDisplayed(true, true);
    // The getter gives the count only for an NPC that isn't displayed; once it is shown the answer
    // is 0, though the mark was renewed just before.
    EXPECT_EQ(npc.GetMarkCountdown(), 0);
}

TEST_F(KTElementActorNPCTest, NumbersComeFromOneCounterAndTheTimersAndPostAreSetHere)
{
    TestNpc& first = Add();
    TestNpc& second = Add();
    // The cast keeps the difference right when the 16-bit counter wraps: 0 - 65535 becomes 1
    // again.
    EXPECT_EQ(static_cast<uint16_t>(second.npcNumber - first.npcNumber), 1);
    EXPECT_EQ(first.speakMessage, KTElementActorNPC::NoSpeakMessage);
    EXPECT_EQ(first.AI().owner, &first);

    // Starting a timer notes the substate of that moment, so the substate has to be set first.
    first.AI().substate = 44;
    first.StartAITimer(10, KTElementActorNPC::EventTimer);
    EXPECT_EQ(first.AI().timerSubstate, 44);
    EXPECT_EQ(first.AI().eventTimerEnd, Now() + 10);
    first.ClearAITimerFlag(KTElementActorNPC::EventTimer);
    EXPECT_EQ(first.AI().eventTimerOn, 0);

    first.Where().direction = 4;
    first.SetPostHere();
    EXPECT_NEAR(first.postDirection.x, 1.0f, 1e-6f);
    EXPECT_NEAR(first.postDirection.y, 0.0f, 1e-6f);
    EXPECT_EQ(first.postPosition.x, 150.0f);
    EXPECT_EQ(first.postPosition.sector, level.Area());

    // Both ends of the patrol range take the world's band, while the distance at offset 136 keeps
    // its 400.
    level.world->patrolBand = 250;
    first.ResetPatrolBand();
    EXPECT_EQ(first.sightRecord.patrolNear, 250);
    EXPECT_EQ(first.sightRecord.patrolFar, 250);
    EXPECT_EQ(first.sightRecord.distance136, 400);

    // Custom values outside 0 to 9 are refused with a warning.
    const size_t before = warnings.Texts().size();
    first.SetNPCCustomValue(10, 5);
    EXPECT_EQ(first.GetNPCCustomValue(10), 0);
    // Setting and getting each warn once, which makes two. The refused read answers 0.
    EXPECT_EQ(warnings.Texts().size(), before + 2);
}

std::unique_ptr<KTArtificialIntelligence> MakeNone(KTAIClass, KTElementActorNPC&) { return nullptr; }

// The AI lives above the elements: an NPC made with no factory, or with one that makes nothing,
// is a program fault that names the class it lacks, never an NPC without a mind.
TEST_F(KTElementActorNPCTest, AnNpcMadeWithoutAnAIIsAFatalReportNamingItsClass)
{
    struct Case {
        KTArtificialIntelligence::Factory factory;
        uint32_t kind;
        const char* format;
        const char* className;
    };
    const Case cases[] = {
        {nullptr, KTElementKind::Soldier, "No AI factory is registered to make the %s of an NPC",
         KTArtificialIntelligence::MalignityName},
        {nullptr, KTElementKind::Civilian, "No AI factory is registered to make the %s of an NPC",
         KTArtificialIntelligence::BonhomieName},
        {&MakeNone, KTElementKind::Soldier, "The AI factory made no %s for an NPC",
         KTArtificialIntelligence::MalignityName},
    };
    for (const Case& c : cases) {
        KTArtificialIntelligence::SetFactory(c.factory, nullptr);
        warnings.Clear();
        // The NPC is built inside the lambda because the report must come from its constructor.
        // The format is compared before its %s is filled in, so the class name is looked for
        // separately in the warnings.
        testsupport::ExpectFatal([&] { TestNpc npc(c.kind); }, c.format);
        EXPECT_TRUE(warnings.Saw(c.className)) << c.format;
    }
}

}  // namespace
