// What a non-player character tells its AI (the recording AI's log): what it sees and hears by
// detection list, the ends of its commands by code and state, the script messages of talk and
// escort, finished remarks, cries, death and the introduction of its body to the other NPCs;
// and what it shows and accepts of a character with empty hands.
#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "game/data/KTObjectProfile.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"

#include "NpcFixture.h"

namespace {

using npctest::NpcTest;
using npctest::TestNpc;

// An object element with a profile of its own.
class TestObject : public KTElement {
public:
    // Takes the profile by reference, so the caller's profile has to outlive each later call of
    // GetObjectProfile.
    explicit TestObject(const KTObjectProfile& p) : KTElement(KTElementKind::Object, true), profile(p) {}
    const KTObjectProfile* GetObjectProfile() const override { return &profile; }
    const KTObjectProfile& profile;
};

// Adds three helpers to the NPC fixture: a detection record for a chosen list, the log of a mind
// reduced to its event codes, and an object put straight into a character's hand.
class KTElementActorNPCEventsTest : public NpcTest {
protected:
    // The category equals the index of the list the record is meant for, so a record with list 2
    // goes with detections[2].
    KTDetectable Record(int32_t id, uint32_t list)
    {
        KTDetectable record(id);
        record.category = list;
        return record;
    }
    // Gives the codes in the order they were told, counted from the last clearing of the log.
    // Comparing the whole vector therefore also catches an extra event or a wrong order.
    std::vector<int32_t> Events(TestNpc& npc)
    {
        std::vector<int32_t> codes;
        for (const KTStimulus& s : npc.Mind().events) codes.push_back(s.event);
        return codes;
    }
    // Writes the held id directly instead of running a take command, so the character is armed
    // from the next check on. The returned reference can be ignored, as the tests here do.
    KTElement& Hold(humantest::TestHuman& human, const KTObjectProfile& profile)
    {
        auto* object = new TestObject(profile);
        level.world->AddElement(object, false, true, -1);
        human.heldObjectId = object->Id();
        return *object;
    }
};

// List 0 holds characters and tells a soldier different events for a civilian and a player
// character. Lists 1 to 3 report the same body as a body, an object and a broken aquarium.
TEST_F(KTElementActorNPCEventsTest, SightGainedTellsTheEventOfItsListAndDropsWhatIsReportedOnce)
{
    TestNpc& soldier = Add();
    humantest::TestHuman& civilian = AddHuman(KTElementKind::Civilian);
    humantest::TestHuman& pc = AddHuman(KTElementKind::PlayerCharacter);
    TestNpc& body = Add(KTElementKind::Civilian);
    KTDetectable seenCivilian = Record(civilian.Id(), 0), seenPc = Record(pc.Id(), 0);
    soldier.OnSightGained(seenCivilian);
    soldier.OnSightGained(seenPc);
    // The three lists are filled first, since the check for an empty list below would otherwise
    // hold without any removal.
    for (uint32_t list : {1u, 2u, 3u}) soldier.detections[list].push_back(Record(body.Id(), list));
    for (uint32_t list : {1u, 2u, 3u}) {
        // This is a fresh record with the same id and list, not the stored one, so the removal has
        // to find its entry by content and not by address.
        KTDetectable record = Record(body.Id(), list);
        soldier.OnSightGained(record);
        EXPECT_TRUE(soldier.detections[list].empty()) << list;
    }
    const auto& events = soldier.Mind().events;
    // Stops the test on a wrong count, because the loop below reads events[0] to events[4] without
    // a check.
    ASSERT_EQ(events.size(), 5u);
    // Rows stand in the order of the calls above: civilian, player character, then lists 1, 2 and
    // 3.
    const struct {
        int32_t event, kind, element;
    } expected[] = {
        {KTAIEvent::ViewCivilianToKill, KTStimulusSource::Element, civilian.Id()},
        {KTAIEvent::View, KTStimulusSource::Element, pc.Id()},
        {KTAIEvent::SeesBody, KTStimulusSource::Element, body.Id()},
        {KTAIEvent::SeesObject, KTStimulusSource::Value, body.Id()},
        {KTAIEvent::SeesBrokenAquarium, KTStimulusSource::Value11, body.Id()},
    };
    for (size_t i = 0; i < 5; ++i) {
        EXPECT_EQ(events[i].event, expected[i].event) << i;
        EXPECT_EQ(events[i].sourceKind, expected[i].kind) << i;
        // The id sits in a different member for each source kind: element3 for Element, element5
        // for Value, element11 for Value11. Reading the wrong one would compare a field that does
        // not carry this event's id.
        const int32_t element = events[i].sourceKind == KTStimulusSource::Element ? events[i].element3
                                : events[i].sourceKind == KTStimulusSource::Value ? events[i].element5
                                                                                  : events[i].element11;
        EXPECT_EQ(element, expected[i].element) << i;
        EXPECT_EQ(events[i].sender, -1);
    }
    // With empty hands the caller's record stays unmarked; the next test shows the opposite case.
    EXPECT_EQ(seenPc.armed, 0);
}

TEST_F(KTElementActorNPCEventsTest, AnArmedHumanIsMarkedAndRaisingAWeaponIsToldOnce)
{
    TestNpc& soldier = Add();
    humantest::TestHuman& pc = AddHuman(KTElementKind::PlayerCharacter);
    humantest::TestHuman& armed = AddHuman(KTElementKind::PlayerCharacter);
    KTObjectProfile gun;
    gun.type = KTObjectType::Gun;
    Hold(armed, gun);
    // OnSightGained writes its mark into the record it is given, so the test keeps a named one to
    // read afterwards.
    KTDetectable seenArmed = Record(armed.Id(), 0);
    soldier.OnSightGained(seenArmed);
    EXPECT_EQ(seenArmed.armed, 1);

    // CheckRaisedWeapons takes no record but goes through the soldier's own list, so this
    // character has to be stored there and marked as seen.
    soldier.detections[0].push_back(Record(pc.Id(), 0));
    soldier.detections[0].back().seen = 1;
    soldier.CheckRaisedWeapons();
    // The single View comes from the armed character above; the check adds nothing for a listed
    // character with empty hands.
    EXPECT_EQ(Events(soldier), (std::vector<int32_t>{KTAIEvent::View}));
    Hold(pc, gun);
    soldier.CheckRaisedWeapons();
    // The second check runs with the gun still in hand and must stay silent, otherwise the event
    // would come again on each check.
    soldier.CheckRaisedWeapons();
    EXPECT_EQ(Events(soldier), (std::vector<int32_t>{KTAIEvent::View, KTAIEvent::EnemyRisesWeapon}));
    EXPECT_EQ(soldier.Mind().events.back().element3, pc.Id());

    // Brass knuckles only count while they strike, to an observer on duty.
    KTObjectProfile knuckles;
    knuckles.type = KTObjectType::Club;
    // The subtype sets knuckles apart from other clubs; with the type alone this would not be the
    // special case tested here.
    knuckles.subtype = KTObjectSubtype::Knuckle;
    humantest::TestHuman& boxer = AddHuman(KTElementKind::PlayerCharacter);
    Hold(boxer, knuckles);
    KTDetectable seenBoxer = Record(boxer.Id(), 0);
    soldier.OnSightGained(seenBoxer);
    EXPECT_EQ(seenBoxer.armed, 0);
    // Only the soldier's state changes between the two calls. The boxer and the record are the
    // same, so the mark going from 0 to 1 depends on the observer.
    soldier.AI().state = KTAIState::Attacking;
    soldier.OnSightGained(seenBoxer);
    EXPECT_EQ(seenBoxer.armed, 1);
}

TEST_F(KTElementActorNPCEventsTest, NoOutOfViewForAKnockedOutCharacterAndCiviliansHearNothing)
{
    TestNpc& soldier = Add();
    TestNpc& civilian = Add(KTElementKind::Civilian);
    humantest::TestHuman& pc = AddHuman(KTElementKind::PlayerCharacter);
    KTDetectable record = Record(pc.Id(), 0);
    pc.record->SetKnockout(100);
    // Makes sure of the precondition: if the character were awake, the silence checked next would
    // prove nothing about knockout.
    ASSERT_TRUE(pc.IsUnconscious());
    soldier.OnSightLost(record);
    EXPECT_TRUE(Events(soldier).empty());
    // The same record is lost again with the knockout at 0, so the event that now comes shows that
    // only the knockout held it back.
    pc.record->SetKnockout(0);
    soldier.OnSightLost(record);
    EXPECT_EQ(Events(soldier), (std::vector<int32_t>{KTAIEvent::OutOfView}));

    // The character is heard by its noise source: where its steps are, as footsteps.
    pc.noiseSource.position = KTMapPosition(230.0f, 210.0f, 0, level.Area());
    pc.noiseSource.kind = KTStimulusKind::Footsteps;
    KTDetectable noise = Record(pc.Id(), 0);
    // The civilian gets the very record that makes the soldier hear, so its empty log is due to
    // the listener and not to the noise.
    civilian.OnNoiseStart(noise);
    EXPECT_TRUE(Events(civilian).empty());
    soldier.OnNoiseStart(noise);
    soldier.OnNoiseEnd(noise);
    // Two events in all: the OutOfView from above and one Hear. Start and end of a noise together
    // thus make one event, not two.
    ASSERT_EQ(Events(soldier).size(), 2u);
    const KTStimulus& heard = soldier.Mind().events.back();
    EXPECT_EQ(heard.event, KTAIEvent::Hear);
    EXPECT_EQ(heard.sourceKind, KTStimulusSource::Perception);
    EXPECT_EQ(heard.noise.position.x, 230.0f);
    EXPECT_EQ(heard.noise.position.sector, level.Area());
    EXPECT_EQ(heard.noise.kind, KTStimulusKind::Footsteps);
    EXPECT_EQ(heard.noise.sourceId, pc.Id());
}

// One code can tell different events by state, and one state different events by code: Ended means
// Done for Turn, Impossible for TakeInHand and nothing for Idle.
TEST_F(KTElementActorNPCEventsTest, TheEndOfACommandTellsTheEventOfItsCodeAndState)
{
    // Marks the rows in which the AI must be told nothing; the loop turns it into an empty list.
    constexpr int32_t None = -1;
    const struct {
        ActorCommand code;
        int32_t state, event;
    } cases[] = {
        {ActorCommand::Turn, KTCommandState::Done, KTAIEvent::Done},
        {ActorCommand::Turn, KTCommandState::Ended, KTAIEvent::Done},
        {ActorCommand::Turn, KTCommandState::Refused, KTAIEvent::Impossible},
        {ActorCommand::NpcAct118, KTCommandState::Refused, KTAIEvent::Impossible},
        {ActorCommand::Idle, KTCommandState::Done, KTAIEvent::Done},
        {ActorCommand::Idle, KTCommandState::Ended, None},
        {ActorCommand::GoTo, KTCommandState::Done, KTAIEvent::ReachPoint},
        {ActorCommand::CrossLink, KTCommandState::Refused, KTAIEvent::CouldntReachPoint},
        {ActorCommand::Walking, KTCommandState::Ended, None},
        {ActorCommand::Strike, KTCommandState::Done, KTAIEvent::Done},
        {ActorCommand::TakeInHand, KTCommandState::Ended, KTAIEvent::Impossible},
        {ActorCommand::OpenDoor, KTCommandState::Done, None},
    };
    TestNpc& npc = Add();
    for (const auto& c : cases) {
        // All rows share one NPC, so the log is emptied first; otherwise the events of earlier
        // rows would be counted in later ones.
        npc.Mind().events.clear();
        KTSequenceElement command(1, static_cast<int32_t>(c.code), npc.Id());
        command.state = c.state;
        npc.OnCommandEnded(command);
        // For example, GoTo with Done expects exactly {ReachPoint}, while OpenDoor with Done
        // expects {}.
        const std::vector<int32_t> expected =
            c.event == None ? std::vector<int32_t>{} : std::vector<int32_t>{c.event};
        EXPECT_EQ(Events(npc), expected) << static_cast<int32_t>(c.code) << " state " << c.state;
    }

    // A command waiting behind it, or the AI stopping the action itself, tells nothing.
    npc.Mind().events.clear();
    KTSequenceElement turn(1, static_cast<int32_t>(ActorCommand::Turn), npc.Id());
    KTSequenceElement behind(1, static_cast<int32_t>(ActorCommand::Turn), npc.Id());
    // The first row of the table shows that Turn with Done normally tells Done, so silence here
    // can only come from the waiting command or the stopping flag.
    turn.state = KTCommandState::Done;
    turn.waiting = &behind;
    npc.OnCommandEnded(turn);
    // Detached again so that the second call tests stoppingAction alone.
    turn.waiting = nullptr;
    npc.AI().stoppingAction = 1;
    npc.OnCommandEnded(turn);
    npc.AI().stoppingAction = 0;
    EXPECT_TRUE(Events(npc).empty());

    // The end of the partner's talk lets the partner go; another's end does not.
    npc.talkPartnerId = 5;
    KTSequenceElementGeneric talk(1, static_cast<int32_t>(ActorCommand::Talk), npc.Id());
    // ThrowTarget carries the id of the other party in the talk. With 6 against a partner of 5 the
    // partner must stay; with 5 it is reset to -1.
    talk.AddField(KTCommandField::ThrowTarget, 6);
    talk.state = KTCommandState::Refused;
    npc.OnCommandEnded(talk);
    EXPECT_EQ(npc.talkPartnerId, 5);
    talk.SetField(KTCommandField::ThrowTarget, 5);
    talk.state = KTCommandState::Done;
    npc.OnCommandEnded(talk);
    EXPECT_EQ(npc.talkPartnerId, -1);
    // Still empty after both talks, so the end of a talk only settles the partner and tells the AI
    // no event, whether refused or done.
    EXPECT_TRUE(Events(npc).empty());
}

TEST_F(KTElementActorNPCEventsTest, TalkIsTakenOnlyForItsMessageAndEscortMessagesHoldTheAI)
{
    TestNpc& npc = Add(KTElementKind::Civilian);
    humantest::TestHuman& pc = AddHuman(KTElementKind::PlayerCharacter);
    npc.SetSpeakMessage(77);
    // Sends one talk command with the given message and returns the state the NPC left it in. The
    // command dies with the call, so only its state is handed out.
    const auto talk = [&](int32_t message) {
        auto command =
            std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::Talk), npc.Id());
        command->AddField(KTElementActorNPC::TalkMessageField, message);
        command->AddField(KTCommandField::ThrowTarget, pc.Id());
        // Starts from Running so that a Refused or Done read afterwards was set by the handler.
        command->state = KTCommandState::Running;
        npc.HandleScriptMessage(*command);
        return command->state;
    };
    EXPECT_EQ(talk(78), KTCommandState::Refused);
    EXPECT_EQ(npc.talkPartnerId, -1);
    // Checks only that the talk was not refused; an accepted talk need not be finished when the
    // handler returns.
    EXPECT_NE(talk(77), KTCommandState::Refused);
    // While a talk runs, another is refused and the partner stays.
    npc.talkPartnerId = pc.Id() + 100;
    EXPECT_EQ(talk(77), KTCommandState::Refused);
    EXPECT_EQ(npc.talkPartnerId, pc.Id() + 100);

    // The same for commands without fields: escort and show messages are answered within the call,
    // so the returned state is already Done.
    const auto message = [&](ActorCommand code) {
        KTSequenceElement command(1, static_cast<int32_t>(code), npc.Id());
        command.state = KTCommandState::Running;
        npc.HandleScriptMessage(command);
        return command.state;
    };
    EXPECT_EQ(message(ActorCommand::EscortStart), KTCommandState::Done);
    EXPECT_EQ(npc.AI().locked, 1);
    // The lock of an escort is set without queueing: events are not marked to be kept for the time
    // after it.
    EXPECT_EQ(npc.AI().queueWhileLocked, 0);
    EXPECT_EQ(message(ActorCommand::EscortEnd), KTCommandState::Done);
    EXPECT_EQ(npc.AI().locked, 0);
    // Hidden first, since ShowNpc would otherwise have nothing to change and the check below would
    // hold anyway.
    npc.SetDisplayed(false, true);
    EXPECT_EQ(message(ActorCommand::ShowNpc), KTCommandState::Done);
    EXPECT_TRUE(npc.IsDisplayed());
}

TEST_F(KTElementActorNPCEventsTest, AFinishedRemarkClearsTheCurrentOneAndIsLogged)
{
    TestNpc& soldier = Add();
    TestNpc& civilian = Add(KTElementKind::Civilian);
    soldier.AI().pendingRemark = 5;
    soldier.AI().pendingRemarkFlags = 9;
    // The number has to match the pending remark: 4 against 5 is ignored, and only 5 clears both
    // the remark and its flags.
    soldier.CommandHook41(4);
    EXPECT_EQ(soldier.AI().pendingRemark, 5);
    soldier.CommandHook41(5);
    EXPECT_EQ(soldier.AI().pendingRemark, KTArtificialIntelligence::NoRemark);
    EXPECT_EQ(soldier.AI().pendingRemarkFlags, 0);
    ASSERT_EQ(soldier.AI().log.size(), 1u);
    EXPECT_EQ(soldier.AI().log[0].kind, KTArtificialIntelligence::RemarkFinishedLog);
    EXPECT_EQ(soldier.AI().log[0].value, 0);
    // A civilian's remarks are counted from 21.
    civilian.AI().pendingRemark = 23;
    // The hook gets the number within the civilian's own range, so 2 stands for 21 + 2 = 23, the
    // remark pending here.
    civilian.CommandHook41(2);
    EXPECT_EQ(civilian.AI().pendingRemark, KTArtificialIntelligence::NoRemark);

    // A remark command plays the remark; without sound it is done at once.
    auto say = std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(ActorCommand::SayRemark),
                                                          soldier.Id());
    say->AddField(KTElementActorNPC::RemarkField, 7);
    say->AddField(KTElementActorNPC::RemarkFlagsField, KTElementActorNPC::WaitForRemarkFlag);
    say->AddField(KTElementActorNPC::RemarkVariantField, 2);
    say->state = KTCommandState::Running;
    soldier.ExecuteCommand(*say, 0);
    EXPECT_EQ(soldier.Mind().remarks.back(),
              (elementstest::RecordingAI::Remark{7, KTElementActorNPC::WaitForRemarkFlag, 2}));
    EXPECT_EQ(say->state, KTCommandState::Done);

    // The log keeps its last 26 entries.
    for (int32_t i = 0; i < 30; ++i) soldier.AI().AddLogEntry(1, i);
    ASSERT_EQ(soldier.AI().log.size(), KTArtificialIntelligence::LogLength);
    EXPECT_EQ(soldier.AI().log.front().value, 4);
}

// The class of the NPC picks the remark, 18 for the soldier and 24 for the civilian; flags and the
// variant of -1 are the same for both.
TEST_F(KTElementActorNPCEventsTest, CriesArePainOrDeathRemarksByClassAndAnUnconsciousNpcFallsSilent)
{
    TestNpc& soldier = Add();
    TestNpc& civilian = Add(KTElementKind::Civilian);
    soldier.CryOut();
    civilian.CryOut();
    const uint16_t flags = KTElementActorNPC::CryRemarkFlags;
    EXPECT_EQ(soldier.Mind().remarks.back(), (elementstest::RecordingAI::Remark{18, flags, -1}));
    EXPECT_EQ(civilian.Mind().remarks.back(), (elementstest::RecordingAI::Remark{24, flags, -1}));
    // The cry goes out as the world's stimulus from where the NPC stands, to the NPCs near.
    level.world->noiseDisplay = 1;
    soldier.CryOut();
    ASSERT_EQ(level.world->NoiseEvents().size(), 1u);
    const KTPerception& cry = level.world->NoiseEvents().back().stimulus;
    EXPECT_EQ(cry.kind, KTStimulusKind::Cry);
    EXPECT_EQ(cry.range, 100);
    EXPECT_EQ(cry.position.x, 150.0f);
    EXPECT_EQ(cry.sourceId, soldier.Id());
    soldier.record->SetKnockout(100);
    ASSERT_TRUE(soldier.IsUnconscious());
    soldier.CryOut();
    // The soldier cried twice while awake, so two remarks and one recorded noise must stay as they
    // were; the third value shows that no remark is left pending.
    EXPECT_EQ(soldier.Mind().remarks.size(), 2u);
    EXPECT_EQ(level.world->NoiseEvents().size(), 1u);
    EXPECT_EQ(soldier.AI().pendingRemark, KTArtificialIntelligence::NoRemark);
}

// The counters are static members of the AI class and so outlive any single world. Without a
// reset, soldiers of a past world would count in the next.
TEST_F(KTElementActorNPCEventsTest, TheAlertCountersBelongToOneWorldTheNextStartsAtNone)
{
    Add().AI().SetAlertLevel(2, 0);
    Add().AI().SetAlertLevel(1, 0);
    ASSERT_EQ(KTArtificialIntelligence::SoldiersAlert(), 2);
    // The old world is destroyed before the new one is built. A plain assignment would construct
    // the new world first and destroy the old one after it, and the counters would see the two in
    // the other order.
    level.world.reset();
    level.world = std::make_unique<KTEngine>(nullptr, 800, 600);
    EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel, (std::array<int16_t, 3>{0, 0, 0}));
    EXPECT_EQ(KTArtificialIntelligence::SoldiersAlert(), 0);
}

TEST_F(KTElementActorNPCEventsTest, ADeadNpcSleepsForeverAndItsBodyIsIntroducedOnTheNextTick)
{
    TestNpc& victim = Add();
    TestNpc& witness = Add();
    TestNpc& other = Add(KTElementKind::Civilian);
    // Raises the alert first, so that death has something to take back: the counter for level 2
    // goes from 1 to 0 along with the victim's own level.
    victim.AI().SetAlertLevel(2, 0);
    EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel[2], 1);
    // The queued interaction and the value 9 below are leftovers that must be gone later: the
    // queue right after Die, reservedA by the tick that introduces the body.
    victim.QueueInteraction(1, 2, 3, 4);
    victim.reservedA = 9;
    victim.Die(-1, -1);
    EXPECT_EQ(victim.AI().alertLevel, 0);
    EXPECT_EQ(KTArtificialIntelligence::soldiersAtLevel[2], 0);
    EXPECT_EQ(victim.AI().state, KTAIState::Sleeping);
    EXPECT_EQ(victim.AI().substate, KTAISubstate::SleepingForever);
    EXPECT_TRUE(victim.interactionQueue.empty());
    // Die only sets this request; the witness still has no record of the body until a tick carries
    // it out.
    EXPECT_EQ(victim.reintroduce, 1);
    EXPECT_TRUE(witness.detections[1].empty());

    // A frozen world waits with the introduction.
    level.world->frozen = 1;
    // A tick in a frozen world must leave the request standing rather than drop it, or the body
    // would go unnoticed after the thaw.
    Step();
    EXPECT_EQ(victim.reintroduce, 1);
    level.world->frozen = 0;
    Step();
    EXPECT_EQ(victim.reintroduce, 0);
    EXPECT_EQ(victim.reservedA, 0u);
    // Soldier and civilian alike get the body, in list 1, the list whose sight event is SeesBody.
    for (TestNpc* npc : {&witness, &other}) {
        ASSERT_EQ(npc->detections[1].size(), 1u);
        EXPECT_EQ(npc->detections[1][0].elementId, victim.Id());
        EXPECT_EQ(npc->detections[1][0].category, 1u);
    }
    // The victim is an NPC itself and has to be left out when its body is handed round.
    EXPECT_TRUE(victim.detections[1].empty());
    // Introduced again, nobody holds it twice; removed, nobody holds it.
    victim.IntroduceToAllNPCs();
    EXPECT_EQ(witness.detections[1].size(), 1u);
    victim.RemoveFromAllNPCs();
    EXPECT_TRUE(witness.detections[1].empty());
    EXPECT_TRUE(other.detections[1].empty());
    // The static counters last beyond this test, so they are cleared for whatever runs next in the
    // same process.
    KTArtificialIntelligence::ResetAlertCounters();
}

TEST_F(KTElementActorNPCEventsTest, ABlowThatCostsNoLifeIsAStunHitForTheAI)
{
    TestNpc& npc = Add();
    humantest::TestHuman& pc = AddHuman(KTElementKind::PlayerCharacter);
    // The hitter's id travels with the event as its element, so the AI can tell who struck.
    npc.OnHit(0, 10, pc.Id(), -1);
    ASSERT_EQ(Events(npc), (std::vector<int32_t>{KTAIEvent::GotHit}));
    EXPECT_EQ(npc.Mind().events[0].element3, pc.Id());
    // An unconscious NPC is told nothing of further blows.
    npc.record->SetKnockout(100);
    // The very same blow as before; only the knockout differs, so the count staying at 1 is due to
    // it.
    npc.OnHit(0, 10, pc.Id(), -1);
    EXPECT_EQ(Events(npc).size(), 1u);
}

TEST_F(KTElementActorNPCEventsTest, WithoutASpeakMessageTheNpcShowsNoTalkIconAndLeavesTheCursorToTheHuman)
{
    TestNpc& npc = Add(KTElementKind::Civilian);
    humantest::TestHuman& pc = AddHuman(KTElementKind::PlayerCharacter);
    // Zeroed, so that any icon written shows up in the comparison with an empty array.
    std::array<uint16_t, 5> icons{};
    npc.OverheadIcons(icons);
    EXPECT_EQ(icons, (std::array<uint16_t, 5>{}));
    EXPECT_FALSE(npc.HasSpeakMessage());
    // Puts a known cursor in place, so that an untouched cursor can be told from one the NPC has
    // set.
    level.world->SetPointerCursor(CursorId::Pointer);
    npc.SetInteractionCursor(KTElementActorNPC::ActorInteraction, pc.Id());
    EXPECT_EQ(level.world->ShownCursor(), CursorId::Pointer);
    EXPECT_FALSE(npc.AcceptsInteraction(KTElementActorNPC::ActorInteraction, npc.MapPoint(), pc.Id()));

    npc.SetSpeakMessage(12);
    EXPECT_TRUE(npc.HasSpeakMessage());
    npc.OverheadIcons(icons);
    EXPECT_EQ(icons[KTElementActorNPC::TalkRecord], KTElementActorNPC::TalkIconOtherSide);
    npc.SetInteractionCursor(KTElementActorNPC::ActorInteraction, pc.Id());
    EXPECT_EQ(level.world->ShownCursor(), CursorId::NpcTalk);
    // A fleeing NPC has no time to talk, unless it hides.
    npc.AI().state = KTAIState::Fleeing;
    EXPECT_FALSE(npc.HasSpeakMessage());
    npc.AI().substate = KTAISubstate::FleeingHiding;
    EXPECT_TRUE(npc.HasSpeakMessage());

    // Legal status and witnessed acts have icons of their own.
    npc.SetLegalStatus(KTElementActorNPC::ProtectedStatus);
    // Gives the NPC a witnessed act to show; the witness icon is expected from a queue that is not
    // empty.
    npc.QueueInteraction(pc.Id(), npc.Id(), 0, 0);
    npc.OverheadIcons(icons);
    EXPECT_EQ(icons[KTElementActorNPC::StatusRecord], KTElementActorNPC::ProtectedIcon);
    EXPECT_EQ(icons[KTElementActorNPC::WitnessRecord], KTElementActorNPC::WitnessIcon);
    npc.TidyInteractionQueue();
    // Asks for the capacity and not the size, because emptying alone could keep the memory
    // reserved; tidying must also give it back.
    EXPECT_EQ(npc.interactionQueue.capacity(), 0u);
}

TEST_F(KTElementActorNPCEventsTest, TheNpcResolvesItsOwnCommandClassesAndTurnsStepByStep)
{
    TestNpc& npc = Add();
    // Nine of the codes resolve to class 8, and 121 alone to class 3.
    const struct {
        int32_t code, expected;
    } cases[] = {{74, 8},  {75, 8},  {118, 8}, {120, 8}, {122, 8},
                 {123, 8}, {129, 8}, {131, 8}, {138, 8}, {121, 3}};
    for (const auto& c : cases) {
        KTSequenceElement command(1, c.code, npc.Id());
        EXPECT_EQ(npc.GetCommandClass(command), c.expected) << c.code;
    }
    KTSequenceElement stored(1, 74, npc.Id());
    // Code 74 resolves to 8 in the table above, so getting 2 shows that a class already stored in
    // the command goes before the code.
    stored.commandClass = 2;
    EXPECT_EQ(npc.GetCommandClass(stored), 2);

    KTSequenceElement turn(1, static_cast<int32_t>(ActorCommand::NpcTurnSteps), npc.Id());
    npc.ExecuteCommand(turn, 0);
    ASSERT_EQ(turn.OrderCount(), 1u);
    EXPECT_EQ(turn.OrderAt(0).animation, KTElementActorNPC::TurnStepAction);
    // While dormant the NPC keeps the action Running, so the turn waits and is not lost.
    npc.dormant = 1;
    EXPECT_EQ(npc.RunAction(&turn.OrderAt(0)), KTActionStatus::Running);
    npc.dormant = 0;
    // Awake but without an order there is nothing to turn, and the action ends at once instead of
    // running on.
    EXPECT_EQ(npc.RunAction(nullptr), KTActionStatus::Finished);
}

TEST_F(KTElementActorNPCEventsTest, TheLifeGaugeIsABlackBackTheFilledPartAndAHalfStrengthLine)
{
    TestNpc& npc = Add();
    // The last three arguments are the colour of the filled part. At 0.5 the back is 160 - 140 =
    // 20 wide and the fill 10; the line has the same width and half the colour, 120, 160, 100
    // becoming 60, 80, 50.
    const auto boxes = npc.LifeGaugeBoxes(0.5f, 12, 120, 160, 100);
    EXPECT_EQ(boxes[0].x0, 140);
    EXPECT_EQ(boxes[0].x1, 160);
    EXPECT_EQ(boxes[0].y0, 162);
    EXPECT_EQ(boxes[0].red + boxes[0].green + boxes[0].blue, 0);
    EXPECT_EQ(boxes[1].x1 - boxes[1].x0, 10);
    EXPECT_EQ(boxes[1].green, 160);
    EXPECT_EQ(boxes[2].x1 - boxes[2].x0, 10);
    EXPECT_EQ(boxes[2].red, 60);
    EXPECT_EQ(boxes[2].green, 80);
    EXPECT_EQ(boxes[2].blue, 50);
}

TEST_F(KTElementActorNPCEventsTest, OnlyTheNearestEmptyHandedSelectedCharacterWalksUpToTalk)
{
    TestNpc& npc = Add(KTElementKind::Civilian);
    humantest::TestHuman& nearer = AddHuman(KTElementKind::PlayerCharacter);
    humantest::TestHuman& farther = AddHuman(KTElementKind::PlayerCharacter);
    farther.PlaceAt(QFVector3(300, 150, 0));
    // The farther character comes first in the selection, so choosing the nearer one must follow
    // from distance and not from order.
    level.world->Selection() = {farther.Id(), nearer.Id()};
    // Serves as the count that a refused request must leave alone and, later, as the index of the
    // one sequence that is added.
    const uint32_t before = manager.SequenceCount();
    // Without a speak message the human's answer holds: nothing.
    EXPECT_FALSE(npc.Interact(1, npc.MapPoint(), nearer.Id(), 0));
    npc.SetSpeakMessageOnce(55);
    // The farther character is selected too and the NPC now has a message, so only the distance
    // can turn it away.
    EXPECT_FALSE(npc.Interact(1, npc.MapPoint(), farther.Id(), 0));
    EXPECT_EQ(manager.SequenceCount(), before);
    ASSERT_TRUE(npc.Interact(1, npc.MapPoint(), nearer.Id(), 0));
    ASSERT_EQ(manager.SequenceCount(), before + 1);

    KTSequence& walk = manager.SequenceAt(before);
    ASSERT_EQ(walk.ElementCount(), 1u);
    KTSequenceElement& movement = walk.ElementAt(0);
    EXPECT_EQ(movement.type, static_cast<int32_t>(ActorCommand::Follow));
    EXPECT_EQ(movement.actorId, nearer.Id());
    EXPECT_EQ(movement.targetElement, npc.Id());
    EXPECT_EQ(movement.stopDistance, KTElementActorNPC::TalkDistance);
    // A walk like any other: neither straight through what lies between nor off the map.
    EXPECT_EQ(movement.Flags() & (KTSequenceElement::GoStraightFlag | KTSequenceElement::MayLeaveMapFlag),
              0u);
    // The talk hangs on the walk as its follow-up instead of being a second sequence, which is why
    // the count rose by only one.
    ASSERT_TRUE(movement.followUp);
    KTSequence& talk = *movement.followUp;
    ASSERT_EQ(talk.ElementCount(), 2u);
    // Said once: the character's line first, then the NPC's talk.
    KTSequenceElement& line = talk.ElementAt(0);
    EXPECT_EQ(line.type, static_cast<int32_t>(ActorCommand::SayRemark));
    EXPECT_EQ(line.actorId, nearer.Id());
    // Groups 1 and 2 put the line before the talk; in one common group the order of the two would
    // not be expressed.
    EXPECT_EQ(line.group, 1);
    EXPECT_EQ(line.FieldOr(KTElementActorNPC::RemarkField, 0), KTElementActorNPC::SpeakFirstRemark);
    EXPECT_EQ(line.FieldOr(KTElementActorNPC::RemarkVariantField, 0), -1);
    KTSequenceElement& listen = talk.ElementAt(1);
    EXPECT_EQ(listen.type, static_cast<int32_t>(ActorCommand::Talk));
    EXPECT_EQ(listen.actorId, npc.Id());
    EXPECT_EQ(listen.group, 2);
    EXPECT_EQ(listen.FieldOr(KTElementActorNPC::TalkMessageField, 0), 55);
    // Names the character as the other party, in the same field the NPC compares with its partner
    // when a talk ends.
    EXPECT_EQ(listen.FieldOr(KTCommandField::ThrowTarget, -1), nearer.Id());
}

}  // namespace
