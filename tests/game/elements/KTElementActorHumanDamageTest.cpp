// Hits, the stun meter and death of a human, putting a carried body down, and the plaster and
// the body a character takes up.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "HumanCommandSetup.h"
#include "NpcFixture.h"
#include "game/app/KTCodes.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"

namespace {

using humantest::CommandHuman;
using humantest::Held;

// The item put in the healer's hands in the plaster test; with empty hands the same interaction
// takes up a body instead.
constexpr Held kPlaster{KTObjectType::Stuff, KTObjectSubtype::Plaster};

// A human whose legal status, engagement and voice lines the test sets and notes.
class Victim : public CommandHuman {
public:
    using CommandHuman::CommandHuman;
    int32_t LegalStatus() const override { return legal; }
    bool IsEngaged() const override { return engaged; }
    // Keeps the kind alone and drops the other two arguments, so a test can compare the calls, in
    // order, with a plain list of numbers.
    void PlayVoiceLine(int32_t kind, uint32_t, int32_t) override { voices.push_back(kind); }
    // Zero lets a PC's hit be booked, as does 1. The booking test raises it to 2 to stop that.
    int32_t legal = 0;
    bool engaged = false;
    std::vector<int32_t> voices;
};

// Fixture for tests on plain humans: it builds them in the level's world and reads back their
// record, and reads the sequence manager for the walks that an interaction starts.
class HumanDamageTest : public humantest::HumanCommandTest {
protected:
    HumanDamageTest()
    {
        // The group's first character plays on side 1, where a hit on an NPC is booked.
        pc = &Add(KTElementKind::PlayerCharacter);
        pc->side = 1;
    }
    // Builds a human and puts it in the level's world at once. Tests hold a reference and never
    // delete the human themselves. By default they all stand on the same point, so a test that
    // checks placement has to move one.
    Victim& Add(uint32_t kind = KTElementKind::Civilian, const QFGeoPoint2D& at = QFGeoPoint2D(150, 150))
    {
        auto* human = new Victim(kind, level.Area(), at);
        level.world->AddElement(human, false, true, -1);
        return *human;
    }
    // Life points down to the value (the maximum is 100).
    static void SetLife(Victim& human, int32_t life)
    {
        // AddLifePoints takes a difference, so going from 100 to 20 adds -80. This changes the
        // record without going through OnHit, so no stun, hit reaction or booking comes with it.
        human.State().AddLifePoints(life - human.State().GetLifePoints());
    }
    uint32_t Meter(Victim& human) { return human.State().GetKnockout(); }
    // The first element of the newest sequence, or null when there is no sequence or the newest
    // one is empty. Callers assert on null before they read it.
    KTSequenceElement* LastStarted()
    {
        if (manager.SequenceCount() == 0) return nullptr;
        KTSequence& last = manager.SequenceAt(manager.SequenceCount() - 1);
        return last.ElementCount() ? &last.ElementAt(0) : nullptr;
    }
    Victim* pc = nullptr;
};

// The stun is scaled by the life left after the blow, not before it. In the first row 20 - 10
// leaves 10, so the meter gets 10 x 100 / 10 = 100; dividing by the old 20 would give 50, which
// does not knock out. The division drops the remainder, so 1000 / 90 gives 11.
TEST_F(HumanDamageTest, ABlowCostsLifeAndStunsTheMoreTheLessLifeIsLeft)
{
    struct Row {
        int32_t life, lifeLoss, stun;
        int32_t lifeAfter;
        uint32_t meterAfter;
        bool out, dead;
    };
    const Row rows[] = {
        {20, 10, 10, 10, 100, true, false},   // 10 x 100 / 10 raises the meter above 50
        {100, 10, 10, 90, 11, false, false},  // 10 x 100 / 90
        {30, 100, 10, 0, 0, false, true},     // the stun of a deadly blow is ignored
        {50, 0, 20, 50, 40, false, false},    // stun alone: the meter rises, not above 50
        {50, 0, 0, 50, 0, false, false},
    };
    for (const Row& row : rows) {
        // A new soldier for each row, so the meter and the reaction counter start from zero and no
        // row builds on the one before.
        Victim& human = Add(KTElementKind::Soldier);
        SetLife(human, row.life);
        human.OnHit(row.lifeLoss, row.stun, -1, -1);
        EXPECT_EQ(human.State().GetLifePoints(), row.lifeAfter) << row.life << " " << row.lifeLoss;
        EXPECT_EQ(Meter(human), row.meterAfter) << row.life << " " << row.lifeLoss;
        EXPECT_EQ(human.IsUnconscious(), row.out) << row.life;
        EXPECT_EQ(human.IsDead(), row.dead) << row.life;
        // The reaction is started by lost life. A blow that only stuns leaves the counter at 0,
        // even though the meter rises.
        EXPECT_EQ(human.hitReactionCounter, row.lifeLoss ? 5 : 0);
        // Awareness is a flag of its own, kept apart from the meter and the life points; both a
        // knock-out and death must clear it.
        EXPECT_EQ(human.aware, row.out || row.dead ? 0u : 1u);
    }
    // A dead human takes no further hits.
    Victim& dead = Add();
    SetLife(dead, 0);
    // A PC's hit on a living civilian would be booked, and 60 would knock it out. That nothing
    // changes here shows that death is checked before the stun, the reaction and the booking.
    dead.OnHit(10, 60, pc->Id(), -1);
    EXPECT_EQ(Meter(dead), 0u);
    EXPECT_EQ(dead.hitReactionCounter, 0);
    EXPECT_TRUE(level.world->AggressionEvents().empty());
}

// Two separate switches guard NPCs and PCs. Each spares the life points, but booking an aggression
// does not depend on damage having been done.
TEST_F(HumanDamageTest, InvulnerabilitySparesLifeButThePCsBlowOnAnNpcIsStillBooked)
{
    level.world->npcInvulnerable = 1;
    Victim& civilian = Add();
    civilian.OnHit(10, 10, pc->Id(), -1);
    EXPECT_EQ(civilian.State().GetLifePoints(), 100);
    EXPECT_EQ(Meter(civilian), 0u);
    // The tick is read after the hit. The world does not advance in between, so it equals the tick
    // stored in the event.
    const KTAggressionEvent booked{KTAggressionEvent::Hit, pc->Id(), civilian.Id(), level.world->TickCount()};
    ASSERT_EQ(level.world->AggressionEvents(), std::vector<KTAggressionEvent>{booked});
    // PCs stay vulnerable until their own switch is on.
    Victim& other = Add(KTElementKind::PlayerCharacter);
    other.OnHit(10, 0, -1, -1);
    EXPECT_EQ(other.State().GetLifePoints(), 90);
    level.world->pcInvulnerable = 1;
    other.OnHit(10, 0, -1, -1);
    EXPECT_EQ(other.State().GetLifePoints(), 90);
    // Switched off again so that the blow of 500 below can really kill its target.
    level.world->npcInvulnerable = 0;

    // Nothing is booked for a blow of nothing, an engaged NPC, a legal status above 1, an
    // attacker that is no PC, or a blow that killed.
    const size_t before = level.world->AggressionEvents().size();
    Victim& target = Add();
    // From here each call breaks one condition for booking while the others hold: nothing dealt,
    // engaged, status 2, an attacker that is no PC (twice), and a deadly blow. The status stays at
    // 1 for the last three, which would not prevent a booking by itself.
    target.OnHit(0, 0, pc->Id(), -1);
    target.engaged = true;
    target.OnHit(1, 0, pc->Id(), -1);
    target.engaged = false;
    target.legal = 2;
    target.OnHit(1, 0, pc->Id(), -1);
    target.legal = 1;
    // An id far from those in use, meant to match no element. The next call gives an attacker that
    // exists but is an NPC, the target itself.
    target.OnHit(1, 0, other.Id() + 1000, -1);
    target.OnHit(1, 0, target.Id(), -1);
    target.OnHit(500, 0, pc->Id(), -1);
    EXPECT_EQ(level.world->AggressionEvents().size(), before);
    EXPECT_TRUE(target.IsDead());
}

// A falling meter stops at 30 for these postures, which keeps the human out. From 60 a request for
// 10 gives 30 in posture 6, but 10 in posture 5 or 1, where the human wakes and becomes aware
// again.
TEST_F(HumanDamageTest, AHumanHeldLyingOrCarriedDoesNotWakeAsItsMeterFalls)
{
    struct Row {
        uint16_t posture;
        uint32_t meter;
        bool out;
    };
    const Row rows[] = {{6, 30, true},  {7, 30, true},  {9, 30, true}, {11, 30, true},
                        {12, 30, true}, {5, 10, false}, {1, 10, false}};
    for (const Row& row : rows) {
        Victim& human = Add();
        // 60 is above the 50 needed to knock out. The posture is set after this, so that the fall
        // to 10 meets the posture of the row.
        human.SetStunMeter(60, -1);
        ASSERT_TRUE(human.IsUnconscious());
        EXPECT_EQ(human.aware, 0u);
        human.SetPosture(row.posture);
        human.SetStunMeter(10, -1);
        EXPECT_EQ(Meter(human), row.meter) << row.posture;
        EXPECT_EQ(human.IsUnconscious(), row.out) << row.posture;
        EXPECT_EQ(human.aware, row.out ? 0u : 1u) << row.posture;
    }
    // The meter keeps to 0..300; a fall by the tick's step goes through the same rule.
    Victim& human = Add();
    human.SetStunMeter(1000, -1);
    EXPECT_EQ(Meter(human), 300u);
    // 300 - 400 would be -100, so the meter stops at 0. This human is in none of the held
    // postures, so nothing stops it at 30 and it wakes.
    human.AddStun(-400, -1);
    EXPECT_EQ(Meter(human), 0u);
    EXPECT_FALSE(human.IsUnconscious());
    human.SetStunMeter(-5, -1);
    EXPECT_EQ(Meter(human), 0u);
}

// Heal adds life and takes from the meter: 40 + 30 = 70 and 70 - 50 = 20. The second call would
// pass both limits and ends at 100 and 0. Unlike SetStunMeter it leaves the awareness flag alone,
// so for a while a human can be conscious by its meter and still not aware.
TEST_F(HumanDamageTest, HealingRaisesLifeToTheMaximumAndLowersTheMeterOnTheRecordAlone)
{
    Victim& human = Add();
    SetLife(human, 40);
    human.SetStunMeter(70, -1);
    human.Heal(30, 50);
    EXPECT_EQ(human.State().GetLifePoints(), 70);
    EXPECT_EQ(Meter(human), 20u);
    EXPECT_FALSE(human.IsUnconscious());
    // The awareness comes back with the tick, not here.
    EXPECT_EQ(human.aware, 0u);
    human.Heal(500, 500);
    EXPECT_EQ(human.State().GetLifePoints(), 100);
    EXPECT_EQ(Meter(human), 0u);
}

TEST_F(HumanDamageTest, PuttingACarriedBodyDownLaysItInItsLyingForm)
{
    // Pairs of the posture while carried and the posture once laid down: 9 becomes unconscious
    // (5), 10 dead (8), 11 tied (6) and 12 handcuffed (7). 13 stays as it is.
    const std::pair<uint16_t, uint16_t> forms[] = {{9, 5}, {10, 8}, {11, 6}, {12, 7}, {13, 13}};
    for (const auto& [carried, lying] : forms) {
        Victim& carrier = Add(KTElementKind::PlayerCharacter);
        Victim& body = Add();
        if (carried == 11 || carried == 10) SetLife(body, 0);  // a dead body, tied or not
        // Captor and carrier point at each other by id, captorId on the body and carriedBodyId on
        // the carrier. Both must be back at -1 after the body is put down, or one side would still
        // refer to the other.
        body.SetCaptor(&carrier);
        body.SetPosture(carried);
        carrier.SetPosture(KTHumanPosture::Carrying);
        carrier.stance = KTStance::Walking;
        // Moved away from the point where both were created, so that finding the body here proves
        // it was placed on the carrier's point.
        carrier.SetMapPoint(QFGeoPoint2D(300, 200));
        carrier.DropCarriedBody(true);
        EXPECT_EQ(body.Posture(), lying) << carried;
        EXPECT_EQ(carrier.Posture(), KTHumanPosture::Standing);
        EXPECT_EQ(carrier.stance, KTStance::Normal);
        EXPECT_EQ(carrier.carriedBodyId, -1);
        EXPECT_EQ(body.captorId, -1);
        // Kept in place: on the carrier's point.
        EXPECT_EQ(body.Placement().mapPosition, QFGeoPoint2D(300, 200)) << carried;
    }
    // Put down ahead of the carrier, the body waits for its new point.
    Victim& carrier = Add(KTElementKind::PlayerCharacter);
    Victim& body = Add();
    body.SetCaptor(&carrier);
    body.SetPosture(9);
    carrier.DropCarriedBody(false);
    EXPECT_EQ(body.Posture(), KTHumanPosture::Unconscious);
    // With false the posture changes at once but the position does not: the body is marked as
    // waiting for its point.
    EXPECT_EQ(body.pending2D, 1);
    // A carrier that dies lets its body go.
    Victim& dying = Add(KTElementKind::PlayerCharacter);
    Victim& carried = Add();
    carried.SetCaptor(&dying);
    carried.SetPosture(12);
    // Death goes through the same release as a deliberate drop: posture 12 turns into 7 and the
    // captor is cleared, so no body stays tied to a dead carrier.
    dying.OnHit(1000, 0, -1, -1);
    EXPECT_EQ(carried.Posture(), KTHumanPosture::Handcuffed);
    EXPECT_EQ(carried.captorId, -1);
}

TEST_F(HumanDamageTest, APCThatKillsASoldierSpeaks)
{
    Victim& soldier = Add(KTElementKind::Soldier);
    Victim& civilian = Add();
    soldier.OnHit(1000, 0, pc->Id(), -1);
    civilian.OnHit(1000, 0, pc->Id(), -1);
    // Two kills but a single line of kind 6: the soldier's death makes the PC speak, the
    // civilian's does not.
    EXPECT_EQ(pc->voices, std::vector<int32_t>{6});
    EXPECT_EQ(soldier.aware, 0u);
}

TEST_F(HumanDamageTest, APlasterOverAHealthyConsciousHumanShowsTheRefusedCursorAndIsRefused)
{
    Victim& healer = Add(KTElementKind::PlayerCharacter);
    GiveHeld(healer, kPlaster);
    struct Row {
        const char* what;
        int32_t life;
        uint32_t meter;
        bool captor;
        uint16_t cursor;
    };
    // A plaster is taken by a human that is wounded or knocked out, provided it is alive and
    // nobody carries it. The cursor and Interact must agree on this, so one column serves as the
    // expected value for both.
    const Row rows[] = {
        {"healthy", 100, 0, false, CursorId::PlasterRefused}, {"wounded", 60, 0, false, CursorId::Plaster},
        {"knocked out", 100, 60, false, CursorId::Plaster},   {"dead", 0, 0, false, CursorId::PlasterRefused},
        {"carried", 60, 0, true, CursorId::PlasterRefused},
    };
    for (const Row& row : rows) {
        Victim& human = Add();
        SetLife(human, row.life);
        human.SetStunMeter(static_cast<int32_t>(row.meter), -1);
        if (row.captor) human.SetCaptor(pc);
        // The cursor belongs to the world and would otherwise keep the value of the previous row.
        level.world->SetPointerCursor(CursorId::Pointer);
        human.SetInteractionCursor(KTElementActorHuman::ActorInteraction, healer.Id());
        EXPECT_EQ(level.world->ShownCursor(), row.cursor) << row.what;
        // A refusal must also leave the sequence manager untouched, not merely return false.
        const uint32_t sequences = manager.SequenceCount();
        const bool taken = human.Interact(KTElementActorHuman::ActorInteraction, {}, healer.Id(), 0);
        EXPECT_EQ(taken, row.cursor == CursorId::Plaster) << row.what;
        if (!taken) {
            EXPECT_EQ(manager.SequenceCount(), sequences) << row.what;
            continue;
        }
        // The healer walks up to the human, then treats it.
        KTSequenceElement* walk = LastStarted();
        ASSERT_NE(walk, nullptr);
        EXPECT_EQ(walk->type, static_cast<int32_t>(ActorCommand::Follow));
        EXPECT_EQ(walk->targetElement, human.Id());
        EXPECT_EQ(walk->stopDistance, KTElementActorHuman::TreatDistance);
        ASSERT_TRUE(walk->followUp);
        // The patient's id is read from the derived element's value, so the cast must succeed
        // before it can be checked.
        auto* treat = dynamic_cast<KTSequenceElementDerived*>(&walk->followUp->ElementAt(0));
        ASSERT_NE(treat, nullptr);
        EXPECT_EQ(treat->type, static_cast<int32_t>(ActorCommand::Treat));
        EXPECT_EQ(treat->value, human.Id());
        if (row.captor) human.SetCaptor(nullptr);
    }
    // The second click of a double click makes the walk a run, whatever the human.
    Victim& human = Add();
    // The human is unhurt, which was refused above with 0 as the last argument; with 8 it is
    // taken.
    EXPECT_TRUE(human.Interact(KTElementActorHuman::ActorInteraction, {}, healer.Id(), 8));
    // Another kind of interaction is refused.
    SetLife(human, 50);
    // The human is wounded, so a plaster would be welcome and the kind of interaction is the one
    // reason left to refuse.
    EXPECT_FALSE(human.Interact(1, {}, healer.Id(), 0));
}

// What counts is whether the human is down, not whether it is conscious: the tied and handcuffed
// rows have full life and an empty meter and are still taken up. A refused human leaves the plain
// pointer instead of showing a refusal cursor.
TEST_F(HumanDamageTest, EmptyHandsTakeUpABodyButNotAStandingHuman)
{
    Victim& lifter = Add(KTElementKind::PlayerCharacter, QFGeoPoint2D(200, 150));
    struct Row {
        const char* what;
        uint16_t posture;
        int32_t life;
        uint32_t meter;
        bool taken;
    };
    const Row rows[] = {
        {"standing", 1, 100, 0, false}, {"knocked out", 5, 100, 60, true}, {"dead", 8, 0, 0, true},
        {"tied", 6, 100, 0, true},      {"handcuffed", 7, 100, 0, true},
    };
    for (const Row& row : rows) {
        Victim& human = Add();
        SetLife(human, row.life);
        human.SetStunMeter(static_cast<int32_t>(row.meter), -1);
        // Set after the life and the meter, so that the posture of the row is the one the
        // interaction meets.
        human.SetPosture(row.posture);
        level.world->SetPointerCursor(CursorId::Pointer);
        human.SetInteractionCursor(KTElementActorHuman::ActorInteraction, lifter.Id());
        EXPECT_EQ(level.world->ShownCursor(), row.taken ? CursorId::TakeBody : CursorId::Pointer) << row.what;
        EXPECT_EQ(human.Interact(KTElementActorHuman::ActorInteraction, {}, lifter.Id(), 0), row.taken)
            << row.what;
        if (!row.taken) continue;
        KTSequenceElement* walk = LastStarted();
        ASSERT_NE(walk, nullptr);
        ASSERT_TRUE(walk->followUp);
        EXPECT_EQ(walk->followUp->ElementAt(0).type, static_cast<int32_t>(ActorCommand::LiftBody))
            << row.what;
        // A body somebody carries is nobody else's to take up.
        human.SetCaptor(pc);
        EXPECT_FALSE(human.Interact(KTElementActorHuman::ActorInteraction, {}, lifter.Id(), 0));
        EXPECT_FALSE(human.AcceptsInteraction(KTElementActorHuman::ActorInteraction, {}, lifter.Id()));
        // Freed again before the next row, since a carrier has room for one carried body id.
        human.SetCaptor(nullptr);
    }
    // Without an actor nothing is taken.
    Victim& body = Add();
    body.SetPosture(KTHumanPosture::Tied);
    // A tied body is taken up in the table above, so the missing actor is what causes the refusal.
    EXPECT_FALSE(body.Interact(KTElementActorHuman::ActorInteraction, {}, -1, 0));
    EXPECT_FALSE(body.AcceptsInteraction(KTElementActorHuman::ActorInteraction, {}, -1));
}

// The icon number falls as the meter rises, and 9 is reached exactly at 80: 79 still gives 10. The
// frame is offset by the human's id, so humans with different ids need not blink in step; at tick
// 7, id 5 shows frame 12 % 10 = 2.
TEST_F(HumanDamageTest, AnUnconsciousHumanNotLyingFlatShowsTheStarsOfItsMeter)
{
    const std::pair<uint32_t, uint16_t> stars[] = {{55, 11}, {79, 10}, {80, 9}, {300, 9}};
    for (const auto& [meter, icon] : stars) {
        Victim& human = Add();
        human.SetStunMeter(static_cast<int32_t>(meter), -1);
        human.SetPosture(KTHumanPosture::Tied);
        // The icon records are shared by all humans. Clearing the first one keeps an earlier
        // human's result from passing for this one's.
        KTElementActorHuman::OverheadIcons()[0] = {};
        // Starts as true, so a false afterwards shows that the call itself changed it.
        bool skip = true;
        human.PrepareOverheadIcons(skip);
        EXPECT_FALSE(skip);
        const auto& record = KTElementActorHuman::OverheadIcons()[0];
        EXPECT_EQ(record.hidden, 0) << meter;
        EXPECT_EQ(record.icon, icon) << meter;
        EXPECT_EQ(record.frame, (level.world->TickCount() + static_cast<uint32_t>(human.Id())) % 10);
    }
    // Lying flat (5 or 9), awake or dead: no stars.
    for (uint16_t posture : {5, 9}) {
        Victim& human = Add();
        // With 100 on the meter a tied human would show icon 9, so the posture is what hides the
        // stars here.
        human.SetStunMeter(100, -1);
        human.SetPosture(posture);
        KTElementActorHuman::OverheadIcons()[0] = {};
        bool skip = true;
        human.PrepareOverheadIcons(skip);
        EXPECT_EQ(KTElementActorHuman::OverheadIcons()[0].hidden, 1) << posture;
    }
}

// ---- What an NPC's AI hears of its stun meter and its kills ----

class NpcDamageTest : public npctest::NpcTest {
protected:
    // Copies the event codes in the order the AI received them and leaves out the rest of each
    // stimulus, so tests compare plain numbers.
    static std::vector<int32_t> Events(npctest::TestNpc& npc)
    {
        std::vector<int32_t> codes;
        for (const KTStimulus& event : npc.Mind().events) codes.push_back(event.event);
        return codes;
    }
};

TEST_F(NpcDamageTest, AnEscortedNpcStaysOutAndAWakingNpcTellsItsAI)
{
    npctest::TestNpc& npc = Add(KTElementKind::Civilian);
    npc.SetStunMeter(60, -1);
    // While the AI is locked the meter stops at 30, as it does for a held human: 60 falls to 30
    // although 10 was asked for. After the unlock the same call brings it to 10 and the NPC wakes.
    npc.AI().Lock(false);
    npc.SetStunMeter(10, -1);
    EXPECT_EQ(npc.record->GetKnockout(), 30u);
    EXPECT_TRUE(npc.IsUnconscious());
    npc.AI().Unlock();
    // Drops what the knock-out and the lock may have left, so the comparison below sees just the
    // events of waking.
    npc.Mind().events.clear();
    npc.SetStunMeter(10, -1);
    EXPECT_FALSE(npc.IsUnconscious());
    EXPECT_EQ(npc.aware, 1u);
    EXPECT_EQ(Events(npc), std::vector<int32_t>{KTAIEvent::FitAgain});
}

TEST_F(NpcDamageTest, ASoldierThatKillsRemarksOnIt)
{
    npctest::TestNpc& soldier = Add(KTElementKind::Soldier);
    npctest::TestNpc& civilian = Add(KTElementKind::Civilian);
    // Die is called directly with the killer's id, without a hit. The remark thus comes from the
    // death itself, and it goes to the killer's AI, not the victim's.
    civilian.Die(soldier.Id(), -1);
    EXPECT_EQ(soldier.Mind().remarks, (std::vector<elementstest::RecordingAI::Remark>{{2, 0, -1}}));
    EXPECT_TRUE(civilian.IsDead());
    EXPECT_EQ(civilian.aware, 0u);
}

}  // namespace
