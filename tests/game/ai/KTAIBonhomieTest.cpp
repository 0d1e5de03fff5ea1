// The civilians' AI on real civilians: what frightens them and what does not, the reporter's
// photographs, the hostage who stays put, the escort, the walk that stalls, the return to duty
// that waits for the end of an action, the start from the level data, and the record.

#include <algorithm>
#include <filesystem>
#include <set>

#include "DutyFixture.h"
#include "game/ai/KTArtificialBonhomie.h"
#include "game/ai/KTArtificialMalignity.h"
#include "game/app/KTArchiveVersions.h"
#include "game/data/KTCharacterProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/elements/KTElementObject.h"
#include "game/sequences/KTSequenceElement.h"

namespace aitest {
namespace {

// Opens a real civilian to the tests. Mind() casts a reference, so a factory that made some other
// mind fails with std::bad_cast at the first use instead of handing back a null, and Where() gives
// write access to the protected placement, which AddCivilian fills field by field.
class Civilian : public KTElementActorCivilian {
public:
    Civilian() : KTElementActorCivilian(true) {}
    KTArtificialBonhomie& Mind() { return dynamic_cast<KTArtificialBonhomie&>(AI()); }
    KTPositionInterface& Where() { return m_placement; }
};

// A player character of a side, to be seen holding things.
class Pc : public humantest::TestHuman {
public:
    explicit Pc(int32_t playerSide) : TestHuman(KTElementKind::PlayerCharacter), side(playerSide) {}
    int32_t GetSide() const override { return side; }
    int32_t side;
};

// Puts real civilian minds into the duty tests' world. Events go in through the owner or the mind,
// and timers and the ends of actions are played by hand: TimerEnds stands for a timer running out,
// Done for a finished sequence, ReachPoint for an arrival. The tests then read the state, the goal
// and the sequences sent.
class BonhomieTest : public DutyTest {
protected:
    BonhomieTest()
    {
        // DutyTest's constructor, which has already run, installed the factory for DutyMind.
        // Replacing it here, before a test adds anyone, is what makes AI() the program's own
        // class; with the old factory the cast in Mind() would throw.
        KTArtificialIntelligence::SetFactory(&KTArtificialIntelligenceBase::MakeForClass,
                                             &KTArtificialIntelligenceBase::StartShared);
        reporter.characterType = KTCharacterType::Reporter;
        man.characterType = KTCharacterType::Man;
    }
    // Returns the mind, from which Owner() leads back to the element. The new civilian is handed
    // to the world through AddElement and the fixture keeps no pointer to it. Placement, posture
    // and post are set before that, so the world receives a civilian already standing at its post.
    KTArtificialBonhomie& AddCivilian(const QFVector3& at = QFVector3(400, 300, 0), bool isReporter = false)
    {
        auto* civilian = new Civilian;
        civilian->profile = isReporter ? &reporter : &man;
        // The civilian gets a bare pointer to its state, so something else must own it. Each state
        // is a separate allocation, and its address stays the same when a later AddCivilian makes
        // the vector grow; the test that adds sixty civilians for each fright relies on that.
        records.push_back(std::make_unique<KTStateHuman>(civilian->profile));
        civilian->character = records.back().get();
        civilian->Where().sector = world.level.Area();
        civilian->Where().layer = 0;
        civilian->Where().worldPosition = at;
        civilian->Where().placementFlags = KTPlacementValid::World;
        civilian->Where().Update();
        civilian->SetPosture(KTHumanPosture::Standing);
        civilian->SetPostHere();
        World().AddElement(civilian, false, true, -1);
        return civilian->Mind();
    }
    Pc& AddPc(const QFVector3& at, int32_t side = 0)
    {
        auto* pc = new Pc(side);
        pc->Where().sector = world.level.Area();
        pc->PlaceAt(at);
        World().AddElement(pc, false, true, -1);
        return *pc;
    }
    // A soldier of side 0 at the map point, with the stand-in for its mind.
    KTElementActorNPC& AddSoldier(const QFGeoPoint2D& at)
    {
        auto* npc = new GuardNpc();
        npc->Where().sector = world.level.Area();
        npc->Where().layer = 0;
        npc->Where().worldPosition = QFVector3(at.x, at.y, 0);
        npc->Where().placementFlags = KTPlacementValid::World;
        npc->Where().Update();
        World().AddElement(npc, false, true, -1);
        return *npc;
    }
    // Without a source the noise is a place and nothing more. A reporter then runs to it (substate
    // 30), while the id of a shooter it can see makes it photograph instead (33), so a test picks
    // the reaction through this last argument.
    KTPerception Noise(uint32_t kind, float x, float y, int32_t source = -1) const
    {
        KTPerception noise;
        noise.kind = kind;
        noise.position = At(x, y);
        noise.sourceId = source;
        return noise;
    }
    KTElementActorNPC& Owner(KTArtificialBonhomie& mind) { return *mind.owner; }
    // The ticks of the event timer left.
    uint32_t TimerTicks(KTArtificialBonhomie& mind) { return mind.eventTimerEnd - Now(); }
    // The event timer runs out, as the NPC's tick has it.
    static void TimerEnds(KTArtificialBonhomie& mind)
    {
        // The flag goes down before the event: the handler may launch another timer, and clearing
        // the flag afterwards would switch that new one off.
        mind.eventTimerOn = 0;
        mind.SendEvent(KTAIEvent::Timer);
    }

    KTCharacterProfile man, reporter;
    std::vector<std::unique_ptr<KTStateHuman>> records;
};

TEST_F(BonhomieTest, TheFactoryGivesCiviliansAndSoldiersTheirOwnMinds)
{
    KTArtificialBonhomie& mind = AddCivilian();
    EXPECT_EQ(mind.state, KTAIState::Default);
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultOnPost);
    EXPECT_EQ(mind.startPending, 1);
    EXPECT_EQ(mind.notQuiet, 1);
    mind.SetQuiet(true);
    EXPECT_EQ(mind.notQuiet, 0);
    npctest::TestNpc& soldier = world.Add(KTElementKind::Soldier);
    EXPECT_NE(dynamic_cast<KTArtificialMalignity*>(&soldier.AI()), nullptr);
}

// Runs each fright on sixty fresh civilians and measures the timer it launches. Both bounds are
// inclusive: a club gives one of ten values from 50 to 59, a shot one of forty from 80 to 119, a
// body one of ten from 10 to 19.
TEST_F(BonhomieTest, FleeingLooksHorrifiedForTheTicksOfWhatFrightened)
{
    const struct {
        const char* name;
        uint32_t low, high;
    } cases[] = {{"a club", 50, 59}, {"a shot", 80, 119}, {"a body", 10, 19}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::set<uint32_t> seen;
        for (int i = 0; i < 60; ++i) {
            KTArtificialBonhomie& mind = AddCivilian();
            const std::string name = c.name;
            if (name == "a club") {
                Pc& pc = AddPc(QFVector3(450, 300, 0));
                Arm(pc, KTObjectType::Club);
                Owner(mind).SendElementStimulus(KTAIEvent::View, pc.Id());
            } else if (name == "a shot") {
                Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(KTStimulusKind::Shot, 500, 300));
            } else {
                humantest::TestHuman& body = world.AddHuman(KTElementKind::Civilian);
                Owner(mind).SendElementStimulus(KTAIEvent::SeesBody, body.Id());
            }
            ASSERT_EQ(mind.state, KTAIState::Fleeing);
            ASSERT_EQ(mind.substate, 100);
            const uint32_t ticks = TimerTicks(mind);
            EXPECT_GE(ticks, c.low);
            // TimerTicks subtracts unsigned numbers. An end that lies before the present time
            // wraps to a huge count, so this upper bound catches it as well as a draw that is too
            // long.
            EXPECT_LE(ticks, c.high);
            seen.insert(ticks);
        }
        // Bounds alone would pass for a constant. Sixty even draws from the ten values of the
        // smallest range have a vanishing chance of giving three different ones or fewer, so more
        // than three shows that the length is drawn.
        EXPECT_GT(seen.size(), 3u);
    }
}

TEST_F(BonhomieTest, TheHorrifiedLookTurnsAtRandomAndEndsInTheRunToHide)
{
    KTArtificialBonhomie& mind = AddCivilian();
    mind.hidePoint = At(700, 300);
    mind.Flee(At(450, 300), 50, 10);
    const uint32_t before = Sent();
    // A draw that keeps the facing turns nowhere: the look goes on at the next update.
    for (int i = 0; i < 20 && Sent() == before; ++i) mind.Update(16);
    ASSERT_EQ(Sent(), before + 1);
    const int32_t direction = LastElement().FieldOr(KTAICommand::DirectionField, -1);
    const int32_t facing = Owner(mind).Placement().direction;
    // Directions run from 0 to 15 and wrap, and adding 15 modulo 16 is one step back. A civilian
    // facing 0 may turn to 15, 0 or 1. The fallback -1 for a missing field matches none of them.
    EXPECT_TRUE(direction == facing || direction == (facing + 1) % 16 || direction == (facing + 15) % 16)
        << direction;
    TimerEnds(mind);
    EXPECT_EQ(mind.substate, KTAISubstate::FleeingRunToHide);
    EXPECT_EQ(mind.moveGoal.x, 700.0f);
}

TEST_F(BonhomieTest, NoisesOtherThanShotsAndExplosionsFrightenNobody)
{
    for (uint32_t kind :
         {KTStimulusKind::Cry, KTStimulusKind::LandingObject, 1u, KTStimulusKind::Explosion}) {
        SCOPED_TRACE(kind);
        for (bool isReporter : {false, true}) {
            KTArtificialBonhomie& mind = AddCivilian(QFVector3(400, 300, 0), isReporter);
            Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(kind, 500, 300));
            const bool heard = kind == KTStimulusKind::Explosion;
            EXPECT_EQ(mind.state,
                      heard ? (isReporter ? KTAIState::Wondering : KTAIState::Fleeing) : KTAIState::Default);
        }
    }
}

TEST_F(BonhomieTest, NeverSurrenderNeverFleesNorSurrenders)
{
    KTArtificialBonhomie& mind = AddCivilian();
    mind.neverSurrender = 1;
    Pc& club = AddPc(QFVector3(450, 300, 0));
    Arm(club, KTObjectType::Club);
    Owner(mind).SendElementStimulus(KTAIEvent::View, club.Id());
    EXPECT_EQ(mind.state, KTAIState::Default);
    Pc& gun = AddPc(QFVector3(450, 320, 0));
    Arm(gun, KTObjectType::Gun);
    Owner(mind).SendElementStimulus(KTAIEvent::View, gun.Id());
    EXPECT_EQ(mind.state, KTAIState::Default);
    // The gun's bearer is still taken as the target, so the event was handled; it is the change of
    // state that neverSurrender holds back.
    EXPECT_EQ(mind.targetElement, gun.Id());
    Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(KTStimulusKind::Shot, 500, 300));
    // Calls Flee() directly, past the events: the refusal must hold there too, and no timer may be
    // left running, since its Timer event would otherwise reach a mind still on duty.
    mind.Flee(At(450, 300), 10, 10);
    EXPECT_EQ(mind.state, KTAIState::Default);
    EXPECT_FALSE(mind.eventTimerOn);
}

TEST_F(BonhomieTest, AGunMakesACivilianSurrenderAndAClubOfItsOwnSideIsNoThreat)
{
    KTArtificialBonhomie& mind = AddCivilian();
    Pc& friendly = AddPc(QFVector3(450, 300, 0), 1);
    Arm(friendly, KTObjectType::Club);
    Owner(mind).SendElementStimulus(KTAIEvent::View, friendly.Id());
    EXPECT_EQ(mind.state, KTAIState::Default);
    Pc& gun = AddPc(QFVector3(450, 320, 0));
    Arm(gun, KTObjectType::Gun);
    Owner(mind).detections[0].push_back(KTDetectable(gun.Id()));
    // The bearer is entered in the civilian's detection list and marked as seen before the View
    // event. Both tests that expect a surrender prepare this entry first; the views that expect
    // none leave it out.
    Owner(mind).detections[0].back().seen = 1;
    Owner(mind).SendElementStimulus(KTAIEvent::View, gun.Id());
    EXPECT_EQ(mind.state, KTAIState::Surrendering);
    EXPECT_EQ(mind.substate, 111);
    EXPECT_EQ(mind.targetElement, gun.Id());
}

TEST_F(BonhomieTest, AHostageStaysPutAndResumesItsDutyWhileASoldierSeesIt)
{
    KTArtificialBonhomie& mind = AddCivilian();
    mind.SetHostage(true);
    EXPECT_EQ(World().Hostages(), std::vector<int32_t>{Owner(mind).Id()});
    for (KTObjectType type : {KTObjectType::Gun, KTObjectType::Club}) {
        Pc& pc = AddPc(QFVector3(450, 300, 0));
        Arm(pc, type);
        Owner(mind).SendElementStimulus(KTAIEvent::View, pc.Id());
        EXPECT_EQ(mind.state, KTAIState::Default);
        // Hidden, it does not come out for an enemy either.
        mind.SetState(KTAIState::Fleeing, KTAISubstate::FleeingHiding);
        Owner(mind).SendElementStimulus(KTAIEvent::View, pc.Id());
        EXPECT_EQ(mind.substate, KTAISubstate::FleeingHiding);
        mind.SetState(KTAIState::Default, KTAISubstate::DefaultOnPost);
    }

    // Frightened by a shot while a soldier of another side sees it: back to duty.
    KTElementActorNPC& soldier = AddSoldier(QFGeoPoint2D(420, 300));
    // Checks the layout before relying on it. The soldier stands 20 units from the civilian at
    // 400; if it were out of sight, the hostage would have no reason to go back to duty and the
    // failure below would mislead.
    ASSERT_TRUE(Owner(mind).CanSeeElement(soldier));
    Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(KTStimulusKind::Shot, 500, 300));
    // A hostage is startled like another civilian and looks horrified first. What differs is the
    // decision when the timer ends, which depends on whether a soldier in action is there at that
    // moment.
    ASSERT_EQ(mind.substate, 100);
    TimerEnds(mind);
    EXPECT_EQ(mind.state, KTAIState::Default);

    // Without a soldier in action it runs.
    soldier.SetPosture(KTHumanPosture::Tied);
    EXPECT_FALSE(mind.IsThreatened());
    Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(KTStimulusKind::Shot, 500, 300));
    TimerEnds(mind);
    EXPECT_EQ(mind.state, KTAIState::Fleeing);
    // Fleeing is also the state of the horrified look, so the state alone would pass if the timer
    // had done nothing; leaving substate 100 shows that the look is over.
    EXPECT_NE(mind.substate, 100);

    // Not a hostage: a hidden civilian that sees an enemy gives up.
    mind.SetHostage(false);
    EXPECT_TRUE(World().Hostages().empty());
    mind.SetState(KTAIState::Fleeing, KTAISubstate::FleeingHiding);
    Pc& pc = AddPc(QFVector3(450, 300, 0));
    Owner(mind).detections[0].push_back(KTDetectable(pc.Id()));
    Owner(mind).detections[0].back().seen = 1;
    Owner(mind).SendElementStimulus(KTAIEvent::View, pc.Id());
    EXPECT_EQ(mind.state, KTAIState::Surrendering);
}

// Follows the whole chain of substates: 34 photographs from afar, 32 walks up to the body, 35
// stops there in posture 15 for 50 ticks, and then comes the run to hide. The test does not carry
// the sequences out, so each step begins with the event it sends for the end of the last one.
TEST_F(BonhomieTest, AReporterPhotographsABodyFromAfarThenNearThenHides)
{
    KTArtificialBonhomie& mind = AddCivilian(QFVector3(400, 300, 0), true);
    mind.hidePoint = At(700, 300);
    humantest::TestHuman& body = world.AddHuman(KTElementKind::Civilian);
    body.PlaceAt(QFVector3(200, 300, 0));
    const uint32_t before = Sent();
    Owner(mind).SendElementStimulus(KTAIEvent::SeesBody, body.Id());
    EXPECT_EQ(mind.state, KTAIState::Wondering);
    EXPECT_EQ(mind.substate, 34);
    EXPECT_EQ(mind.lookPoint.x, 200.0f);
    ASSERT_EQ(Sent(), before + 1);
    ASSERT_EQ(Last().ElementCount(), 2u);
    EXPECT_EQ(Last().ElementAt(0).type, 26);
    const int32_t wait = Last().ElementAt(0).FieldOr(9, -1);
    EXPECT_TRUE(wait >= 0 && wait < 10) << wait;
    EXPECT_EQ(Last().ElementAt(1).type, 76);
    EXPECT_EQ(Last().ElementAt(1).group, 2);
    EXPECT_EQ(dynamic_cast<KTSequenceElementDerived&>(Last().ElementAt(1)).value, body.Id());

    mind.SendEvent(KTAIEvent::Done);
    EXPECT_EQ(mind.substate, 32);
    EXPECT_EQ(mind.moveGoal.x, 200.0f);
    EXPECT_EQ(mind.approachDistance, 100.0f);
    mind.SendEvent(KTAIEvent::ReachPoint);
    EXPECT_EQ(mind.substate, 35);
    EXPECT_EQ(Owner(mind).Posture(), 15);
    EXPECT_EQ(TimerTicks(mind), 50u);
    TimerEnds(mind);
    EXPECT_EQ(mind.state, KTAIState::Fleeing);
    EXPECT_EQ(mind.substate, KTAISubstate::FleeingRunToHide);
}

TEST_F(BonhomieTest, AReporterGoesToWatchAShotAndPhotographsAFightItSees)
{
    KTArtificialBonhomie& mind = AddCivilian(QFVector3(400, 300, 0), true);
    Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(KTStimulusKind::Shot, 600, 300));
    EXPECT_EQ(mind.state, KTAIState::Wondering);
    EXPECT_EQ(mind.substate, 30);
    EXPECT_EQ(mind.moveGoal.x, 600.0f);
    EXPECT_EQ(mind.moveGoalFlags & KTMoveFlag::Run, KTMoveFlag::Run);
    mind.SendEvent(KTAIEvent::ReachPoint);
    EXPECT_EQ(mind.substate, 31);
    TimerEnds(mind);
    EXPECT_EQ(mind.state, KTAIState::Default);

    Pc& shooter = AddPc(QFVector3(450, 300, 0));
    ASSERT_TRUE(Owner(mind).CanSeeElement(shooter));
    Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(KTStimulusKind::Shot, 450, 300, shooter.Id()));
    EXPECT_EQ(mind.substate, 33);
    EXPECT_EQ(Last().ElementAt(0).type, 26);
    // While photographing, further shots change nothing.
    Owner(mind).SendPerceptionStimulus(KTAIEvent::Hear, Noise(KTStimulusKind::Shot, 600, 300));
    EXPECT_EQ(mind.substate, 33);
    mind.SendEvent(KTAIEvent::Done);
    EXPECT_EQ(mind.substate, 31);
    // A reporter never fears an armed character.
    Arm(shooter, KTObjectType::Club);
    mind.SetState(KTAIState::Default, KTAISubstate::DefaultOnPost);
    Owner(mind).SendElementStimulus(KTAIEvent::View, shooter.Id());
    EXPECT_EQ(mind.state, KTAIState::Default);
}

TEST_F(BonhomieTest, AStalledWalkIsSentAgainAtTheFourthCheck)
{
    KTArtificialBonhomie& mind = AddCivilian();
    // Starts a real walk and then deletes its sequence, which leaves a mind that takes itself to
    // be walking with nothing moving it. The goal and the flags stay behind, and the repeat is
    // checked against them.
    mind.GoTo(At(600, 300), 0x2000, 1.0f);
    while (Sent() > 0) world.manager.DeleteSequenceAt(0);
    mind.SetState(KTAIState::Default, 14);
    for (uint32_t phase : {0u, 16u, 64u, 128u}) mind.Update(phase);
    // Four updates but three checks: 0, 64 and 128 count and 16 does not. The update at 192 below
    // is the fourth check, which sends the walk again and sets the count back to 0.
    EXPECT_EQ(mind.blockedRetries, 3);
    const uint32_t before = Sent();
    mind.Update(192);
    EXPECT_EQ(mind.blockedRetries, 0);
    ASSERT_EQ(Sent(), before + 1);
    EXPECT_EQ(mind.moveGoal.x, 600.0f);
    EXPECT_EQ(mind.moveGoalFlags, 0x2000);

    // A goal in no sector cannot be walked to.
    while (Sent() > 0) world.manager.DeleteSequenceAt(0);
    mind.moveGoal.sector = nullptr;
    for (uint32_t phase : {0u, 64u, 128u}) mind.Update(phase);
    mind.log.clear();
    mind.Update(192);
    ASSERT_FALSE(mind.log.empty());
    EXPECT_EQ(mind.log[0].kind, KTAILogKind::Event);
    EXPECT_EQ(mind.log[0].value, KTAIEvent::CouldntReachPoint);
    // Which sends the civilian back to its post.
    EXPECT_EQ(mind.substate, 8);

    // On its post the checks start anew.
    mind.SetState(KTAIState::Default, KTAISubstate::DefaultOnPost);
    // Left at 2 on purpose: a check on the post must drop the count, or the next walk would start
    // with two stalls already counted.
    mind.blockedRetries = 2;
    mind.Update(0);
    EXPECT_EQ(mind.blockedRetries, 0);
}

TEST_F(BonhomieTest, AReturnToDutyWhileBusyComesBackAfterTheAction)
{
    KTArtificialBonhomie& mind = AddCivilian();
    Owner(mind).SetPosture(KTHumanPosture::Falling);
    mind.panicWord = 3;
    mind.SetState(KTAIState::Fleeing, KTAISubstate::FleeingHiding);
    mind.ResumeDuty(0);
    EXPECT_EQ(mind.panicWord, 0);
    EXPECT_EQ(mind.moveResultFlags & 2, 2);
    ASSERT_EQ(mind.queuedStimuli.size(), 1u);
    EXPECT_EQ(mind.queuedStimuli.front().event, KTAIEvent::ReturnToDuty);
    EXPECT_EQ(mind.state, KTAIState::Fleeing);

    Owner(mind).SetPosture(KTHumanPosture::Standing);
    mind.moveResultFlags = 0;
    mind.moveFailedLatch = 0;
    // A copy, because popping the queue destroys its front element and HandleEvent still needs the
    // stimulus afterwards.
    KTStimulus queued = mind.queuedStimuli.front();
    mind.PopQueuedStimulus();
    mind.HandleEvent(queued);
    EXPECT_EQ(mind.state, KTAIState::Default);
    EXPECT_EQ(mind.substate, 8);
}

TEST_F(BonhomieTest, TheEscortTakesTheCivilianAlongAndLeavesItItsNewPost)
{
    KTArtificialBonhomie& mind = AddCivilian();
    auto& civilian = static_cast<Civilian&>(Owner(mind));
    Pc& pc = AddPc(QFVector3(450, 300, 0));
    civilian.SetEscortable(true);
    civilian.SetEscort(pc.Id(), true);
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultEscorted);
    // Escorted, a civilian neither fears nor returns to its post.
    Arm(pc, KTObjectType::Club);
    Owner(mind).SendElementStimulus(KTAIEvent::View, pc.Id());
    mind.SendEvent(KTAIEvent::ReturnToDuty);
    mind.SendEvent(KTAIEvent::CouldntReachPoint);
    EXPECT_EQ(mind.substate, KTAISubstate::DefaultEscorted);

    // Moved 200 units from the first post before the escort ends. The post must follow to 600; a
    // post left at 400 would send the civilian walking back where it came from.
    civilian.SetMapPoint(QFGeoPoint2D(600, 320));
    civilian.SetEscort(-1, true);
    EXPECT_EQ(Owner(mind).postPosition.x, 600.0f);
    EXPECT_FALSE(mind.onRoute);
    EXPECT_EQ(mind.state, KTAIState::Default);
    EXPECT_NE(mind.substate, KTAISubstate::DefaultEscorted);

    // A blow ends the escort without events and sends it to hide.
    civilian.SetEscort(pc.Id(), true);
    Owner(mind).SendValueStimulus(KTAIEvent::LostLife, 0);
    EXPECT_EQ(civilian.GetEscort(), -1);
    EXPECT_EQ(mind.state, KTAIState::Fleeing);
}

TEST_F(BonhomieTest, StartTakesTheRouteOrThePostAndPicksUpWhatLiesThere)
{
    SetWays({{{300, 300, ""}, {500, 300, ""}}});
    KTArtificialBonhomie& walker = AddCivilian(QFVector3(310, 300, 0));
    Owner(walker).levelIdleAction = 0;
    walker.routeWayId = 0;
    walker.Start();
    EXPECT_EQ(walker.startPending, 0);
    EXPECT_TRUE(walker.onRoute);
    EXPECT_EQ(walker.substate, 10);
    // The walker stands at 310, nearest to the point at 300 but already past it, so it goes on to
    // the second point and not back.
    EXPECT_EQ(walker.moveGoal.x, 500.0f);

    KTArtificialBonhomie& stander = AddCivilian(QFVector3(200, 200, 0));
    Owner(stander).levelIdleAction = 0;
    Owner(stander).Placement().direction = 6;
    KTObjectProfile stuff;
    stuff.type = KTObjectType::Stuff;
    auto* object = new KTElementObject();
    object->InitFromProfile(&stuff, nullptr, nullptr, 0);
    object->Placement().worldPosition = QFVector3(202, 201, 0);
    World().AddElement(object, false, true, -1);
    stander.routeWayId = -1;
    stander.Start();
    EXPECT_FALSE(stander.onRoute);
    EXPECT_EQ(stander.substate, KTAISubstate::DefaultOnPost);
    const uint32_t ticks = TimerTicks(stander);
    EXPECT_GE(ticks, 20u);
    EXPECT_LT(ticks, 60u);
    EXPECT_EQ(KTArtificialIntelligenceBase::DirectionOf(Owner(stander).postDirection, 1.0f), 6);
    EXPECT_EQ(Owner(stander).ObjectOwner(object->Id()), Owner(stander).Id());
}

TEST_F(BonhomieTest, TheRecordKeepsTheHostageFromVersionEight)
{
    for (uint32_t version :
         {KTArchiveVersion::AINeverSurrender, KTArchiveVersion::BonhomieHostage, KTArchiveVersion::Written}) {
        SCOPED_TRACE(version);
        KTArtificialBonhomie& written = AddCivilian();
        // Written to the field directly, without SetHostage, so the world's list of hostages plays
        // no part. Before version 8 the record does not carry it and the reading mind keeps its 0.
        written.hostage = 1;
        written.panicWord = 0x1234;
        written.reservedWord = 0x5678;
        written.startPending = 0;
        // A new mind has 1 in startPending and notQuiet, so a 0 in the reading mind must have come
        // from the file. The two words above get different values, so that a swap of the fields
        // shows.
        written.notQuiet = 0;
        written.reservedElement = Owner(written).Id();
        KTArtificialBonhomie& read = AddCivilian(QFVector3(500, 300, 0));
        const std::filesystem::path path = world.level.dir.Path() / "bonhomie.sav";
        ASSERT_TRUE(testsupport::RoundTrip(
            path, [&](QFFile& file) { return written.SerializeLocalAI(file); },
            [&](QFFile& file) { return read.SerializeLocalAI(file); }, version));
        EXPECT_EQ(read.hostage, version >= 8 ? 1 : 0);
        EXPECT_EQ(read.panicWord, 0x1234);
        EXPECT_EQ(read.reservedWord, 0x5678);
        EXPECT_EQ(read.startPending, 0);
        EXPECT_EQ(read.notQuiet, 0);
        EXPECT_EQ(read.reservedElement, Owner(written).Id());
    }
}

}  // namespace
}  // namespace aitest
