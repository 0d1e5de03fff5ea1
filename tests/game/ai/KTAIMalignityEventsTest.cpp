// The soldiers' events in the calm states: the reaction time, the seen enemy by attitude, the
// noises by kind, the bodies examined one after another, the look-round, the queue replayed
// after a script, the run for help and the choice of a target.

#include <algorithm>
#include <cstdlib>

#include "MalignityFixture.h"
#include "game/app/KTCodes.h"
#include "game/data/KTDifficulty.h"
#include "game/elements/KTDetectable.h"
#include "game/level/KTLevelAI.h"
#include "game/world/KTPerception.h"

namespace aitest {
namespace {

// The tests hand stimuli to the handlers themselves and let no time pass: a launched timer is read
// with LastTimer and then ended by sending Timer(). Orders are likewise not carried out, so a test
// moves or turns the soldier by hand before it reports the arrival.
class EventsTest : public MalignityTest {
protected:
    // The difficulty source and the level's AI data are static and outlive the fixture. Left in
    // place, they would carry over into the next test.
    ~EventsTest() override
    {
        KTDifficulty::SetSource({});
        KTLevelAI::ClearForLevel();
    }
    // The reaction value is the character's Charisma skill. AddSkillValue takes a change and not a
    // new value, so the present value is subtracted first: from 10 to 50 it adds 40.
    static void SetReactionValue(Soldier& soldier, int32_t value)
    {
        soldier.character->AddSkillValue(KTSkill::Charisma,
                                         value - soldier.character->GetSkillValue(KTSkill::Charisma));
    }
    // Writes the two fields directly and not through SetState. The log and the recorded timers
    // stay as they were, so Said still finds remarks made before.
    static void Calm(RecordingMalignity& mind, int32_t substate = KTAISubstate::DefaultOnPost)
    {
        mind.state = KTAIState::Default;
        mind.substate = substate;
    }
    // Asks whether the remark was spoken at some time, not whether it was the last. A remark that
    // could not be spoken is logged under another kind and does not count.
    static bool Said(const RecordingMalignity& mind, int32_t remark)
    {
        const std::vector<int32_t> said = mind.Logged(KTAILogKind::Speak);
        return std::find(said.begin(), said.end(), remark) != said.end();
    }
    static KTStimulus Timer()
    {
        KTStimulus s;
        s.event = KTAIEvent::Timer;
        return s;
    }
    // A bare stimulus with only its code. Tests whose handler reads a noise or a position fill in
    // that part themselves.
    static KTStimulus Event(int32_t code)
    {
        KTStimulus s;
        s.event = code;
        return s;
    }
    static void Kill(KTElementActorHuman& human) { human.character->AddLifePoints(-1000); }
};

TEST_F(EventsTest, TheReactionTimeFollowsTheValueTheDifficultyAndTheDistance)
{
    // With value 5 the sum with a draw of 0 to 9 is at most 14, below 20, and the time becomes 20.
    // Difficulty 0 makes that 60 and difficulty 2 makes it 10, and close range halves it, so the
    // coward at 50 on difficulty 0 gets 30.
    struct Case {
        int32_t value, difficulty;
        uint32_t attitude;
        float distance;
        int32_t lowest, highest;
    } cases[] = {
        {5, 1, KTSoldierAttitude::Aggressive, 200, 20, 20},
        {5, 0, KTSoldierAttitude::Aggressive, 200, 60, 60},
        {5, 2, KTSoldierAttitude::Aggressive, 200, 10, 10},
        {5, 1, KTSoldierAttitude::Guard, 50, 10, 10},
        {5, 0, KTSoldierAttitude::Coward, 50, 30, 30},
        // Only attitudes 1 to 4 are quicker at close range.
        {5, 1, KTSoldierAttitude::Passive, 50, 20, 20},
        // A sum that reaches 20 draws again: the value and a second draw of 0 to 9.
        {25, 1, KTSoldierAttitude::Aggressive, 200, 25, 34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.value << " " << c.difficulty << " " << c.attitude << " " << c.distance);
        // The difficulty is copied into the source, which stays installed until the fixture's
        // destructor runs, when the table of cases no longer exists.
        KTDifficulty::SetSource([d = c.difficulty] { return d; });
        Soldier& soldier = AddSoldier(QFVector3(100, 400, 0), 0, c.attitude);
        SetReactionValue(soldier, c.value);
        RecordingMalignity& mind = soldier.Mind();
        Calm(mind);
        mind.comradeAttacked = 1;  // so that the passive soldier reacts to an unarmed enemy
        Pc& enemy = AddPc(QFVector3(100 + c.distance, 400, 0), 1);
        // The time has a random part, so one result within the bounds could be luck. The soldier
        // is calmed before each draw because the reaction leaves it attacking.
        for (int draw = 0; draw < 8; ++draw) {
            Calm(mind);
            mind.ReactToSeenEnemy(enemy.Id());
            EXPECT_EQ(mind.substate, KTAISubstate::AttackingReactionTime);
            EXPECT_GE(mind.LastTimer(), c.lowest);
            EXPECT_LE(mind.LastTimer(), c.highest);
        }
        EXPECT_EQ(mind.targetElement, enemy.Id());
        // One decision for each of the eight reactions.
        EXPECT_EQ(mind.decisionsComputed, 8);
    }
}

TEST_F(EventsTest, ASeenEnemyIsAnsweredByTheAttitude)
{
    // Attitude 0 needs an armed enemy or an attacked comrade and then reacts without a remark.
    // Attitudes 1 to 4 react to each enemy here, 5 needs a weapon, an attacked comrade or a
    // grudge, and 6 does not react even with all three.
    struct Case {
        uint32_t attitude;
        bool armed, comradeAttacked;
        int32_t hostility;
        bool reacts, remark;
    } cases[] = {
        {0, false, false, 0, false, false}, {0, false, true, 0, true, false},
        {0, true, false, 0, true, false},   {1, false, false, 0, true, true},
        {2, false, false, 0, true, true},   {3, false, false, 0, true, true},
        {4, false, false, 0, true, true},   {5, false, false, 0, false, false},
        {5, false, false, 1, true, true},   {5, true, false, 0, true, true},
        {5, false, true, 0, true, true},    {6, true, true, 1, false, false},
    };
    // One enemy for all: the hostility table holds the first player characters only.
    Pc& enemy = AddPc(QFVector3(300, 400, 0), 1);
    // The gun is handed over once. The cases then arm or disarm the enemy by its held object's id
    // alone, where -1 means empty hands.
    const int32_t enemyGun = Carry(enemy, gun).Id();
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.attitude << " " << c.armed << c.comradeAttacked << c.hostility);
        // A new soldier for each case, so that no remark in the log and no grudge comes from the
        // case before.
        RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, c.attitude).Mind();
        Calm(mind);
        enemy.heldObjectId = c.armed ? enemyGun : -1;
        // The hostility table has to be set up before it is raised. Raising it by 0 leaves no
        // grudge, which the first row of attitude 5 depends on.
        mind.InitHostility();
        mind.RaiseHostility(enemy.Id(), c.hostility);
        mind.comradeAttacked = c.comradeAttacked;
        mind.ReactToSeenEnemy(enemy.Id());
        EXPECT_EQ(mind.state, c.reacts ? KTAIState::Attacking : KTAIState::Default);
        EXPECT_EQ(Said(mind, 0), c.remark);
    }
    // A dead enemy is no enemy.
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, 2).Mind();
    Calm(mind);
    Soldier& dead = AddSoldier(QFVector3(300, 400, 0), 1);
    Kill(dead);
    // Attitude 2 reacted even to an unarmed enemy in the table, so it is the death that keeps this
    // soldier calm.
    mind.ReactToSeenEnemy(dead.Id());
    EXPECT_EQ(mind.state, KTAIState::Default);
}

TEST_F(EventsTest, NoisesAreAnsweredByTheirKind)
{
    // Kinds 0 and 4 start a search, for attitude 0 too. Kinds 2, 3 and 5 only make the soldier
    // wonder, and attitude 0 ignores them; kind 1 is ignored here even by attitude 2. A timer of
    // -1 means that none was launched.
    struct Case {
        uint32_t kind, attitude;
        int32_t state, substate, timer;
    } cases[] = {
        {0, 2, KTAIState::Seeking, KTAISubstate::SeekingHeardNoiseReactionTime, 50},
        {4, 0, KTAIState::Seeking, KTAISubstate::SeekingHeardNoiseReactionTime, 50},
        {2, 2, KTAIState::Wondering, KTAISubstate::WonderingHeardStepsReactionTime, 20},
        {2, 0, KTAIState::Default, KTAISubstate::DefaultOnPost, -1},
        {3, 2, KTAIState::Wondering, KTAISubstate::WonderingWatching, 50},
        {5, 1, KTAIState::Wondering, KTAISubstate::WonderingWatching, 50},
        {3, 0, KTAIState::Default, KTAISubstate::DefaultOnPost, -1},
        {5, 0, KTAIState::Default, KTAISubstate::DefaultOnPost, -1},
        {1, 2, KTAIState::Default, KTAISubstate::DefaultOnPost, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << " " << c.attitude);
        // The soldier must be new in each case, or LastTimer would return the timer of an earlier
        // noise where -1 is expected.
        RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, c.attitude).Mind();
        Calm(mind);
        KTStimulus heard = Event(KTAIEvent::Hear);
        heard.sourceKind = KTStimulusSource::Perception;
        heard.noise.kind = c.kind;
        heard.noise.position = KTMapPosition(400, 420, 0, world.level.Area());
        // Calls the handler directly, so the event priorities that HandleEvent keeps play no part
        // here.
        mind.HandlePerceptionEvent(heard);
        EXPECT_EQ(mind.state, c.state);
        EXPECT_EQ(mind.substate, c.substate);
        EXPECT_EQ(mind.LastTimer(), c.timer);
    }
    // Slow footsteps wait half the reaction value, then the soldier turns and watches.
    Soldier& slow = AddSoldier(QFVector3(100, 400, 0), 0, 2);
    // A value of 50 makes the half, 25, differ from the 20 that the table expects for footsteps.
    SetReactionValue(slow, 50);
    Calm(slow.Mind());
    KTStimulus steps = Event(KTAIEvent::Hear);
    steps.noise.kind = KTStimulusKind::Footsteps;
    steps.noise.position = KTMapPosition(100, 200, 0, world.level.Area());
    slow.Mind().HandlePerceptionEvent(steps);
    EXPECT_EQ(slow.Mind().LastTimer(), 25);
    // The first timer ends the reaction and starts the watching with a new timer of 50; the second
    // ends the watching and the soldier is calm again.
    slow.Mind().HandleProgressEvent(Timer());
    EXPECT_EQ(slow.Mind().substate, KTAISubstate::WonderingWatching);
    EXPECT_EQ(slow.Mind().LastTimer(), 50);
    slow.Mind().HandleProgressEvent(Timer());
    EXPECT_EQ(slow.Mind().state, KTAIState::Default);
}

TEST_F(EventsTest, AHitSoldiersCryIsWatchedByTheSoldiersWithinAHundred)
{
    Soldier& hit = AddSoldier(QFVector3(100, 400, 0), 0, KTSoldierAttitude::Guard);
    // 80 from the hit soldier and so within the hundred; the far one is 120 away.
    Soldier& near = AddSoldier(QFVector3(180, 400, 0), 0, KTSoldierAttitude::Guard);
    Soldier& far = AddSoldier(QFVector3(220, 400, 0), 0, KTSoldierAttitude::Guard);
    for (Soldier* s : {&hit, &near, &far}) Calm(s->Mind());
    hit.CryOut();
    EXPECT_EQ(near.Mind().substate, KTAISubstate::WonderingWatching);
    EXPECT_EQ(far.Mind().state, KTAIState::Default);
}

TEST_F(EventsTest, ASecondBodyIsExaminedAfterTheFirstUnlessItGotUp)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, KTSoldierAttitude::Aggressive).Mind();
    Calm(mind);
    Soldier& first = AddSoldier(QFVector3(400, 400, 0), 0);
    Soldier& second = AddSoldier(QFVector3(500, 400, 0), 0);
    Soldier& third = AddSoldier(QFVector3(600, 400, 0), 0);
    for (Soldier* body : {&first, &second, &third}) Kill(*body);
    mind.ReactToBody(first.Id());
    EXPECT_TRUE(Said(mind, 11));
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingBodyReactionTime);
    EXPECT_EQ(mind.LastTimer(), 40);
    EXPECT_EQ(mind.objectElement, first.Id());
    // The body already being dealt with is not queued again. The other two wait in the order in
    // which they were seen.
    mind.ReactToBody(first.Id());
    mind.ReactToBody(second.Id());
    mind.ReactToBody(third.Id());
    EXPECT_EQ(mind.pendingBodies, (std::vector<int32_t>{second.Id(), third.Id()}));
    // The aggressive soldier examines at any distance.
    mind.HandleProgressEvent(Timer());
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingBody);
    // At the first body: dead, looked at, remarked once.
    MoveTo(static_cast<KTElementActorHuman&>(*mind.owner), QFVector3(380, 400, 0));
    // The soldier was put 20 from the body at 400. Further off than 60 the body would count as
    // carried away, as the next test shows.
    mind.HandleProgressEvent(Event(KTAIEvent::ReachPoint));
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingBodyLookingDeadBody);
    EXPECT_EQ(mind.examinedBodies, std::vector<int32_t>{first.Id()});
    EXPECT_EQ(mind.LastTimer(), 50);
    // The second got up meanwhile: the third is next.
    second.character->AddLifePoints(100);
    // The end of the look brings the remark and takes the next body from the queue. The second is
    // alive again and is dropped, so the third becomes the object and the queue is empty.
    mind.HandleProgressEvent(Timer());
    EXPECT_TRUE(Said(mind, 13));
    EXPECT_EQ(mind.objectElement, third.Id());
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingBody);
    EXPECT_TRUE(mind.pendingBodies.empty());
}

TEST_F(EventsTest, AtTheBodyTheSoldierWakesASleeperOrSearchesWhenItIsGone)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, KTSoldierAttitude::Aggressive).Mind();
    Soldier& sleeper = AddSoldier(QFVector3(140, 400, 0), 0);
    // A tied human is alive but out of action, and the soldier treats it as a sleeper to be woken.
    sleeper.SetPosture(KTHumanPosture::Tied);
    mind.ExamineBody(sleeper.Id());
    // Counted beforehand, so that exactly one order is known to come from the arrival.
    const uint32_t sent = Sent();
    mind.HandleProgressEvent(Event(KTAIEvent::ReachPoint));
    EXPECT_TRUE(Said(mind, 12));
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingBodyAwakeningSleeper);
    ASSERT_EQ(Sent(), sent + 1);
    EXPECT_EQ(LastElement().type, static_cast<int32_t>(ActorCommand::Revive));
    EXPECT_EQ(static_cast<KTSequenceElementDerived&>(LastElement()).value, sleeper.Id());
    EXPECT_EQ(mind.LastTimer(), 200);
    // The order's completion ends the waking before its timer of 200 has run out.
    mind.HandleProgressEvent(Event(KTAIEvent::Done));
    EXPECT_EQ(mind.state, KTAIState::Default);

    // A body carried off beyond 60: the soldier searches round itself, and sees the body anew.
    Soldier& gone = AddSoldier(QFVector3(170, 400, 0), 0);
    Kill(gone);
    KTElementActorHuman& self = *mind.owner;
    // The record is added by hand and marked as seen, so that the reset to 0 at the end can only
    // come from the soldier finding the body gone.
    self.detections[KTElementActorHuman::WatchList].push_back(KTDetectable(gone.Id()));
    self.detections[KTElementActorHuman::WatchList].back().seen = 1;
    mind.ExamineBody(gone.Id());
    mind.searchFlags = 256;
    mind.HandleProgressEvent(Event(KTAIEvent::ReachPoint));
    ASSERT_EQ(mind.searches.size(), 1u);
    // The search is centred on the soldier's own 100, 400 and not on the body's place at 170. The
    // flags are the 256 set above with 2 added.
    EXPECT_EQ(mind.searches[0], (std::vector<float>{100, 400, 300, 258, 666}));
    const KTDetectable* record = self.FindDetectable(gone.Id(), KTElementActorHuman::WatchList);
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->seen, 0);
}

TEST_F(EventsTest, LookingRoundTurnsByFiveTwiceBeforeDuty)
{
    // The last argument is the direction, 3, from which the two turns by five lead to 8 and 13.
    Soldier& soldier = AddSoldier(QFVector3(100, 400, 0), 0, 1, 3);
    RecordingMalignity& mind = soldier.Mind();
    mind.SetState(KTAIState::Wondering, KTAISubstate::WonderingLooking1);
    for (int32_t expected : {8, 13}) {
        mind.HandleProgressEvent(Timer());
        // Stays -1 if the order carries no direction, which no expected value matches.
        int32_t turned = -1;
        EXPECT_TRUE(LastElement().FindField(KTAICommand::DirectionField, turned));
        EXPECT_EQ(turned, expected);
        EXPECT_GE(mind.LastTimer(), 30);
        EXPECT_LE(mind.LastTimer(), 37);
        // The order is not carried out here, so the turn is entered by hand. Without it the second
        // turn would start from 3 again and give 8 instead of 13.
        soldier.Placement().direction = expected;
    }
    EXPECT_EQ(mind.substate, KTAISubstate::WonderingLooking3);
    // In the last look a timer changes nothing; only Done sends the soldier back to duty.
    mind.HandleProgressEvent(Timer());
    EXPECT_EQ(mind.substate, KTAISubstate::WonderingLooking3);
    mind.HandleProgressEvent(Event(KTAIEvent::Done));
    EXPECT_EQ(mind.state, KTAIState::Default);
}

TEST_F(EventsTest, TheQueueAfterAScriptStopsWhenLockedOrAResultIsPending)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, 2).Mind();
    Calm(mind);
    // The last of the three is the only one with a visible result, the hesitation at the cornice.
    // Finding that substate at the end shows that the queue was worked through and not merely
    // emptied.
    for (int32_t code : {KTAIEvent::Stop, KTAIEvent::Stop, KTAIEvent::CorniceProximityAlert})
        mind.queuedStimuli.push_back(Event(code));
    // The two obstacles are tried one at a time, and each must leave all three stimuli in the
    // queue for a later attempt.
    mind.moveResultFlags = 1;
    EXPECT_FALSE(mind.HandleSetbackEvent(Event(KTAIEvent::AfterScriptGoOn)));
    EXPECT_EQ(mind.queuedStimuli.size(), 3u);
    mind.moveResultFlags = 0;
    mind.locked = 1;
    mind.HandleSetbackEvent(Event(KTAIEvent::AfterScriptGoOn));
    EXPECT_EQ(mind.queuedStimuli.size(), 3u);
    mind.locked = 0;
    mind.HandleSetbackEvent(Event(KTAIEvent::AfterScriptGoOn));
    EXPECT_TRUE(mind.queuedStimuli.empty());
    EXPECT_EQ(mind.substate, KTAISubstate::WonderingHesitatingCornice);
}

TEST_F(EventsTest, ASoldierRunsForHelpOnceAndNeverWithoutAHidePoint)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, KTSoldierAttitude::Alarmist).Mind();
    const KTMapPosition noise(300, 400, 0, world.level.Area());
    // No hide point: the alarmist searches where the noise came from.
    mind.lookPoint = noise;
    // Puts the soldier at the end of its reaction to a noise, where the next timer makes it choose
    // between running for help and searching.
    mind.SetState(KTAIState::Seeking, KTAISubstate::SeekingHeardNoiseReactionTime);
    mind.HandleProgressEvent(Timer());
    EXPECT_EQ(mind.searches.size(), 1u);
    EXPECT_EQ(mind.ranForHelp, 0);
    // With a place to run to the same soldier can go for help, but only the first time: the second
    // call is refused although the point is still set.
    mind.hidePoint = KTMapPosition(500, 200, 0, world.level.Area());
    EXPECT_TRUE(mind.RunForHelp(noise));
    EXPECT_TRUE(Said(mind, 6));
    EXPECT_EQ(mind.substate, KTAISubstate::FleeingRunForHelp);
    EXPECT_FALSE(mind.RunForHelp(noise));
    // The same situation as at the start, now with a hide point but the run already used, so it
    // ends in a second search.
    mind.SetState(KTAIState::Seeking, KTAISubstate::SeekingHeardNoiseReactionTime);
    mind.HandleProgressEvent(Timer());
    EXPECT_EQ(mind.searches.size(), 2u);
}

TEST_F(EventsTest, TheTargetIsTheNearestWithThePenaltiesOfTheFlags)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, KTSoldierAttitude::Aggressive).Mind();
    Pc& near = AddPc(QFVector3(150, 400, 0), 1);
    Pc& middle = AddPc(QFVector3(250, 400, 0), 1);
    Pc& far = AddPc(QFVector3(400, 400, 0), 1);
    // The order counts: where two enemies come out equal, the one earlier in this list is taken.
    mind.enemiesInSight = {near.Id(), middle.Id(), far.Id()};
    EXPECT_EQ(mind.PickTarget(0), near.Id());
    // The nearest has surrendered, so the choice passes to the next one at 150.
    near.SetActionStateValue(KTStance::HandsUp);
    EXPECT_EQ(mind.PickTarget(0), middle.Id());
    near.SetActionStateValue(KTStance::Normal);
    // Distances 50, 150 and 300; the counts add 100 each with bit 0, 10000 with bit 1 alone.
    near.hitReactionCounter = 3;
    middle.hitReactionCounter = 2;
    // 50 plus 300 and 150 plus 200 are both 350, while the far one has no count and stays at 300.
    EXPECT_EQ(mind.PickTarget(1), far.Id());
    far.hitReactionCounter = 1;
    EXPECT_EQ(mind.PickTarget(1), near.Id());  // 350 twice: the first stays
    // With both bits set the 100 of bit 0 applies. At 10000 a count the far one would win, as it
    // does in the next line.
    EXPECT_EQ(mind.PickTarget(3), near.Id());
    // 30050, 20150 and 10300: the count now outweighs the distance.
    EXPECT_EQ(mind.PickTarget(2), far.Id());
    // Ties keep the first.
    Pc& twin = AddPc(QFVector3(50, 400, 0), 1);
    mind.enemiesInSight = {near.Id(), twin.Id()};
    near.hitReactionCounter = 0;
    EXPECT_EQ(mind.PickTarget(0), near.Id());
    // The vengeful never picks an enemy it bears no grudge against, unless menacing.
    RecordingMalignity& vengeful = AddSoldier(QFVector3(100, 400, 0), 0, KTSoldierAttitude::Vengeful).Mind();
    vengeful.InitHostility();
    vengeful.enemiesInSight = {near.Id()};
    // -1 stands for no target, although an enemy is in sight.
    EXPECT_EQ(vengeful.PickTarget(0), -1);
    vengeful.state = KTAIState::Menacing;
    EXPECT_EQ(vengeful.PickTarget(0), near.Id());
    // Out of action is skipped.
    near.SetPosture(KTHumanPosture::Tied);
    // The soldier is still menacing, so it is the tied posture and not the missing grudge that
    // rules the enemy out.
    EXPECT_EQ(vengeful.PickTarget(0), -1);
}

TEST_F(EventsTest, EventsReachTheirHandlersThroughTheDispatch)
{
    RecordingMalignity& mind = AddSoldier(QFVector3(100, 400, 0), 0, 2).Mind();
    Calm(mind);
    KTStimulus heard = Event(KTAIEvent::Hear);
    heard.sourceKind = KTStimulusSource::Perception;
    heard.noise.kind = KTStimulusKind::Shot;
    heard.noise.position = KTMapPosition(300, 420, 0, world.level.Area());
    // Through HandleEvent, unlike the direct calls above, so the event's priority is recorded and
    // becomes the threshold for those that follow.
    mind.HandleEvent(heard);
    EXPECT_EQ(mind.eventPriority, 2);
    EXPECT_EQ(mind.priorityThreshold, 2);
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingHeardNoiseReactionTime);
    // The place of the noise is kept while the reaction time runs, because the search that follows
    // starts from it.
    EXPECT_EQ(mind.lookPoint.x, 300.0f);
    // A call to look elsewhere does not interrupt; an alarm call has the priority.
    KTStimulus alert = Event(KTAIEvent::CallAlert);
    alert.sourceKind = KTStimulusSource::PositionValue;
    alert.position4 = KTMapPosition(600, 500, 0, world.level.Area());
    alert.element4 = mind.owner->Id();
    mind.HandleEvent(alert);
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingHeardNoiseReactionTime);
    // Codes without a handler change nothing.
    KTStimulus unknown = Event(40);
    // False reports that no handler took the event; the soldier goes on waiting as before.
    EXPECT_FALSE(mind.HandleEvent(unknown));
    EXPECT_EQ(mind.substate, KTAISubstate::SeekingHeardNoiseReactionTime);
    // The aggressive soldier searches where the noise was.
    mind.HandleProgressEvent(Timer());
    ASSERT_EQ(mind.searches.size(), 1u);
    // The search is centred on the noise at 300, 420. The 600, 500 of the alert has not replaced
    // the look point.
    EXPECT_EQ(mind.searches[0], (std::vector<float>{300, 420, 300, 514, 666}));
}

}  // namespace
}  // namespace aitest
