// The human's actions on other characters, falls and carried bodies, over a sprite-script fixture
// on the demo bank: each animation has four frames of one tick with its event frame at frame 2,
// so an action answers started, running (twice), event, finished. What the actions do with
// objects is recorded by the human.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "HumanCommandSetup.h"
#include "NpcFixture.h"
#include "QFLibNG/QFRandom.h"
#include "game/app/KTLaunchSettings.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementActorCivilian.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "support/TestSupport.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

using humantest::CommandHuman;
using humantest::Held;
using humantest::HumanCommandTest;
using humantest::TestObject;
namespace AS = KTActionStatus;
using PS = std::pair<uint32_t, int32_t>;  // posture, stance

constexpr uint16_t kFrames = 4;
constexpr uint16_t kEventFrame = 2;
// The event frame answers on the fourth tick and the end on the fifth. Tests compare the whole
// list, so an action that is one tick longer or shorter fails.
const std::vector<int32_t> kOnePlay = {AS::Started, AS::Running, AS::Running, AS::KeyFrame, AS::Finished};

fixtures::SpriteScript ActionScript()
{
    // These are animation ids, which need not equal the code of the order that plays them: order
    // 626 plays animation 405.
    const std::vector<uint16_t> ids = {0,   370, 371, 372, 373, 378, 379, 380, 383, 384, 386, 390,
                                       392, 393, 394, 398, 405, 406, 412, 433, 436, 437, 455};
    fixtures::ScriptProfile profile;
    profile.name = "p";
    profile.width = 24;
    profile.height = 48;
    for (uint16_t id : ids)
        for (uint32_t d = 0; d < 16; ++d) {
            // The walk with a body steps forward; the rest play in place.
            const int16_t step = id == 398 ? 4 : 0;
            // Each direction takes its own run of frames: direction 3 starts at frame 12 and ends
            // at 15.
            fixtures::ScriptAnimation a = fixtures::RunOfFrames(id, d * kFrames, kFrames, 0, step);
            a.keyFrame = kEventFrame;
            profile.animations.push_back(a);
        }
    fixtures::SpriteScript script;
    script.profiles = {profile};
    return script;
}

// A human that notes what its actions do with objects, its awards and voice lines.
class OtherHuman : public CommandHuman {
public:
    using CommandHuman::CommandHuman;
    // Reports the moment of destruction through a flag that outlives the human, since the human
    // itself can't be asked afterwards.
    ~OtherHuman() override
    {
        if (deleted) *deleted = true;
    }
    // The overrides that log do nothing else, so objects stay where they are and a test sees only
    // what the action asked for and in which order.
    void UseUpObject(int32_t id, int32_t pieces) override { Note("use up", id, pieces); }
    void ScatterHeldObject(bool) override { Note("scatter held"); }
    void ScatterInventory() override { Note("scatter inventory"); }
    // Answers the same count for any object id, so a test sets the human's money through one
    // field.
    int32_t ObjectCount(int32_t) const override { return count; }
    float WeaponStunValue(const KTObjectProfile&) const override { return stunValue; }
    void AwardPoints(int32_t skill, int32_t points) override { Note("award", skill, points); }
    void PlayVoiceLine(int32_t kind, uint32_t, int32_t) override { Note("voice", kind); }

    // Negative numbers are left out of the text: "voice" with 8 becomes "voice 8", and "award"
    // with 2 and 7 becomes "award 2 7". Tests compare these strings exactly.
    void Note(const std::string& what, int32_t a = -1, int32_t b = -1)
    {
        log.push_back(what + (a >= 0 ? " " + std::to_string(a) : "") +
                      (b >= 0 ? " " + std::to_string(b) : ""));
    }

    std::vector<std::string> log;
    int32_t count = 0;
    float stunValue = 0.0f;
    bool* deleted = nullptr;
};

class HumanOnOthers : public HumanCommandTest {
protected:
    // The settings are saved before SetDefaults overwrites them. The sprite bank has to be on disk
    // and the surface host set before the holder loads, and the shared scriptor is dropped so that
    // an earlier test's scripts are not reused.
    HumanOnOthers() : saved(g_launchSettings)
    {
        g_launchSettings.SetDefaults();
        KTSpriteScriptor::DeleteInstance();
        std::string error;
        EXPECT_TRUE(fixtures::WriteSpriteBank(dir.Path(), fixtures::DemoSpriteBank(), error)) << error;
        holder.SetSurfaceHost(&host);
        EXPECT_TRUE(holder.Load(KTFrameHolder::BankAccess::MapWhenPossible));
        EXPECT_TRUE(fixtures::WriteSpriteScript(dir.Path(), "Data/Characters", "acts", ActionScript(), error))
            << error;
        // A character of the group in action: without one the mission is lost at once.
        level.world->AddElement(new KTElement(KTElementKind::PlayerCharacter, true), true, true, -1);
    }
    // The scriptor and the launch settings outlive a test, so both are put back for the next one.
    ~HumanOnOthers() override
    {
        KTSpriteScriptor::DeleteInstance();
        g_launchSettings = saved;
    }

    // Cases in a loop call this repeatedly in one world, and the humans of earlier cases stay
    // there unless a test removes them. The names "acts" and "p" must match the script written by
    // the constructor.
    OtherHuman& Human(const QFGeoPoint2D& at = QFGeoPoint2D(150, 150),
                      uint32_t kind = KTElementKind::Civilian, uint16_t posture = 1)
    {
        auto* human = new OtherHuman(kind, level.Area(), at);
        level.world->AddElement(human, false, true, -1);
        human->SetPosture(posture);
        human->Sprite().LoadGraphics(0, "acts", "p", "");
        return *human;
    }
    npctest::TestNpc& Npc(const QFGeoPoint2D& at)
    {
        // Uses the same script as the humans, so an NPC can show the animations that an action
        // gives its partner.
        auto* npc = new npctest::TestNpc(KTElementKind::Soldier);
        npc->Where().sector = level.Area();
        npc->Where().layer = 0;
        npc->SetMapPoint(at);
        npc->Where().Update();
        level.world->AddElement(npc, false, true, -1);
        npc->Sprite().LoadGraphics(0, "acts", "p", "");
        return *npc;
    }
    // The command the human runs, with one order of the code.
    KTOrder& Current(KTElementActorHuman& human, std::unique_ptr<KTSequenceElement> command, int32_t code)
    {
        // The reference is taken before the pointer is moved. The command keeps its address even
        // when the vector grows, so the human's pointer and the returned order stay valid for the
        // rest of the test.
        KTSequenceElement& kept = *command;
        commands.push_back(std::move(command));
        human.currentCommand = &kept;
        // Marks the order as not yet begun; Tick clears it after the first call of RunAction.
        human.newOrder = 1;
        human.Sprite().animation = KTNoAnimation;  // each action starts its animation afresh
        return *kept.AddOrder(static_cast<uint32_t>(code));
    }
    // An order of the code in a command with the partner.
    KTOrder& On(KTElementActorHuman& human, const KTElement& partner, int32_t code, int32_t commandType = 59)
    {
        // The command names the actor and the partner by id, so the action has to look the partner
        // up.
        return Current(human,
                       std::make_unique<KTSequenceElementDerived>(1, commandType, human.Id(), partner.Id()),
                       code);
    }
    // One tick of the order, as the actor's update runs it: the event-reached byte after the
    // event frame.
    static int32_t Tick(KTElementActorHuman& human, KTOrder& order)
    {
        const int32_t status = human.RunAction(&order);
        // Cleared only after the call, so that the first tick alone sees the order as new. A
        // second order has to go through Current again to start properly.
        human.newOrder = 0;
        if (status == AS::KeyFrame) order.reached = 1;
        return status;
    }
    std::vector<int32_t> PlayOut(KTElementActorHuman& human, KTOrder& order, uint32_t limit = 50)
    {
        std::vector<int32_t> statuses;
        // The limit ends an action that never finishes, and the empty check comes first because
        // back() needs an element. The final answer is part of the returned list.
        while (statuses.size() < limit &&
               (statuses.empty() || (statuses.back() != AS::Finished && statuses.back() != AS::Refused)))
            statuses.push_back(Tick(human, order));
        return statuses;
    }
    // An object the human carries (and holds, when asked).
    TestObject& Carried(CommandHuman& human, const Held& held, KTSkill skill, bool inHand)
    {
        TestObject& object = AddObject(held);
        // The skill set here is the one whose number the log shows in an award; the 7 below is its
        // points, as in "award 2 7".
        object.profile.skill = skill;
        object.profile.values49and50 = {7, 0};  // the experience a use earns
        human.State().AddItem(object.Id());
        // Carrying and holding are separate: the item is in the inventory either way, and only
        // this id puts it in the hand.
        if (inHand) human.heldObjectId = object.Id();
        return object;
    }

    // Construction follows this order: the directory has to exist before it becomes the current
    // one, and the surface host before the frame holder that is given a pointer to it.
    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    KTLaunchSettings saved;
    fixtures::MemorySurfaceHost host{16};
    KTFrameHolder holder;
    std::vector<std::unique_ptr<KTSequenceElement>> commands;
};

constexpr Held kRope{KTObjectType::Stuff, KTObjectSubtype::Rope};
constexpr Held kPlaster{KTObjectType::Stuff, KTObjectSubtype::Plaster};
constexpr Held kBribeObject{KTObjectType::Stuff, KTObjectSubtype::Bribe};

// Finds the code anywhere among the events the NPC's mind holds, so other events before or after
// it don't matter.
bool HasEvent(npctest::TestNpc& npc, int32_t code)
{
    for (const KTStimulus& event : npc.Mind().events)
        if (event.event == code) return true;
    return false;
}

TEST_F(HumanOnOthers, TyingRefusesAConsciousOrDistantPartnerOnItsFirstTickAndTiesAnUnconsciousOne)
{
    struct Case {
        bool unconscious;
        QFGeoPoint2D at;
        std::vector<int32_t> statuses;
    };
    // The reach lies between the two distances used: 40 is accepted and 50 is refused.
    const Case cases[] = {
        {false, {150, 190}, {AS::Refused}},  // conscious, in reach
        {true, {150, 200}, {AS::Refused}},   // 50 away: out of reach
        {true, {150, 190}, kOnePlay},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.unconscious);
        OtherHuman& pc = Human(QFGeoPoint2D(150, 150), KTElementKind::PlayerCharacter);
        Carried(pc, kRope, KTSkill::CloseCombat, true);
        npctest::TestNpc& npc = Npc(c.at);
        // Only the knockout value is set, not the posture, so a refused partner is still expected
        // to be Standing.
        if (c.unconscious) npc.record->SetKnockout(100);
        KTOrder& order = On(pc, npc, 390);
        const bool tied = c.statuses.back() == AS::Finished;
        // The first tick runs on its own because the partner has to be halted as soon as the
        // action starts, not only when it ends.
        std::vector<int32_t> statuses = {Tick(pc, order)};
        EXPECT_EQ(npc.dormant, tied ? 1 : 0) << "halted only when it is tied";
        // A refused order must not be ticked again; otherwise the remaining answers are appended,
        // to compare the whole run with kOnePlay.
        if (statuses.back() != AS::Refused) {
            const std::vector<int32_t> rest = PlayOut(pc, order);
            statuses.insert(statuses.end(), rest.begin(), rest.end());
        }
        EXPECT_EQ(statuses, c.statuses);
        EXPECT_EQ(npc.Posture(), tied ? KTHumanPosture::Tied : KTHumanPosture::Standing);
        EXPECT_EQ(HasEvent(npc, KTAIEvent::Handcuffed), tied);
        // A refusal leaves no trace: no award is logged and the partner gets no event.
        EXPECT_EQ(pc.log, tied ? std::vector<std::string>{"award 2 7"} : std::vector<std::string>{});
        if (tied) {
            EXPECT_EQ(PS(pc.Posture(), pc.stance), PS(2, 0));
        }
    }
}

TEST_F(HumanOnOthers, TreatingHealsTwiceTheSquaredSkillPlusOneAndTakesTheStunOff)
{
    struct Case {
        int32_t skill;
        uint32_t kind;
        int32_t life;
        bool award;
    };
    // Starting from 50 life points, skill 0 heals 2 x 0 + 1 = 1 and skill 3 heals 2 x 9 + 1 = 19,
    // which gives 51 and 69.
    const Case cases[] = {
        {0, KTElementKind::Civilian, 51, false},
        {3, KTElementKind::Civilian, 69, false},
        {3, KTElementKind::PlayerCharacter, 69, true},
        {0, KTElementKind::PlayerCharacter, 51, false},  // nothing learnt at skill 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        OtherHuman& medic = Human(QFGeoPoint2D(150, 150), c.kind);
        medic.State().SetSkillLevel(KTSkill::Medicine, static_cast<uint32_t>(c.skill));
        TestObject& plaster = Carried(medic, kPlaster, KTSkill::Medicine, true);
        OtherHuman& patient = Human(QFGeoPoint2D(170, 150));
        // AddLifePoints takes a difference, so this brings the patient to exactly 50 from whatever
        // it started with.
        patient.State().AddLifePoints(50 - patient.State().GetLifePoints());
        patient.State().SetKnockout(200);
        KTOrder& order = On(medic, patient, 626, static_cast<int32_t>(ActorCommand::Treat));
        EXPECT_EQ(PlayOut(medic, order), kOnePlay);
        // The whole stun of 200 goes even at skill 0; only the healing depends on the skill.
        EXPECT_EQ(std::make_tuple(patient.State().GetLifePoints(), patient.State().GetKnockout()),
                  std::make_tuple(c.life, 0u));
        std::vector<std::string> expected;
        // The award comes before the plaster is used up, and the list comparison holds the action
        // to that order. It needs both a player character and a skill above 0.
        if (c.award) expected.push_back("award 3 7");
        expected.push_back("use up " + std::to_string(plaster.Id()) + " 1");
        EXPECT_EQ(medic.log, expected);
        EXPECT_EQ(medic.Sprite().animation, 405u);
    }
}

TEST_F(HumanOnOthers, ABribeCostsSixLessTheSkillBelowFiveAndOneFromFive)
{
    struct Case {
        int32_t skill;
        int32_t money;
        int32_t paid;
        bool forgets;
    };
    // The price is 6 - 0 = 6 at skill 0 and 6 - 4 = 2 at skill 4, then stays at 1. With 5 coins at
    // skill 0 the price of 6 can't be met.
    const Case cases[] = {
        {0, 10, 6, true},
        {4, 10, 2, true},
        {5, 10, 1, true},
        {0, 5, 5, false},  // too little: all of it goes, and the NPC remembers
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.skill);
        OtherHuman& pc = Human(QFGeoPoint2D(150, 150), KTElementKind::PlayerCharacter);
        pc.State().SetSkillLevel(KTSkill::Charisma, static_cast<uint32_t>(c.skill));
        pc.count = c.money;
        TestObject& money = Carried(pc, kBribeObject, KTSkill::Charisma, true);
        // The profile id is what makes the object money; the next test keeps the type and subtype,
        // changes the id and is refused.
        money.profile.id = KTProfileManager::ParseProfileId("MONY");
        npctest::TestNpc& npc = Npc(QFGeoPoint2D(170, 150));
        // Gives the NPC something to remember: a hit by the briber. A successful bribe is seen by
        // this queue being emptied.
        npc.QueueInteraction(KTAggressionEvent{KTAggressionEvent::Hit, pc.Id(), npc.Id(), 0});
        KTOrder& order = On(pc, npc, 622, static_cast<int32_t>(ActorCommand::Bribe));
        // A bribe that is too small still plays to its end and is not refused; only its effects
        // differ.
        EXPECT_EQ(PlayOut(pc, order), kOnePlay);
        std::vector<std::string> expected = {"voice 8"};
        if (c.forgets) expected.push_back("award 4 7");
        expected.push_back("use up " + std::to_string(money.Id()) + " " + std::to_string(c.paid));
        EXPECT_EQ(pc.log, expected);
        EXPECT_EQ(npc.interactionQueue.empty(), c.forgets);
    }
}

TEST_F(HumanOnOthers, ABribeWithoutMoneyIsRefusedAndTouchesNothing)
{
    OtherHuman& pc = Human(QFGeoPoint2D(150, 150), KTElementKind::PlayerCharacter);
    pc.count = 10;
    TestObject& other = Carried(pc, kBribeObject, KTSkill::Charisma, true);
    other.profile.id = KTProfileManager::ParseProfileId("BRIB");
    npctest::TestNpc& npc = Npc(QFGeoPoint2D(170, 150));
    npc.QueueInteraction(KTAggressionEvent{KTAggressionEvent::Hit, pc.Id(), npc.Id(), 0});
    KTOrder& order = On(pc, npc, 622, static_cast<int32_t>(ActorCommand::Bribe));
    // The refusal comes on the fourth tick, in place of the event frame, so the money is looked
    // for only when it would change hands.
    EXPECT_EQ(PlayOut(pc, order), (std::vector<int32_t>{AS::Started, AS::Running, AS::Running, AS::Refused}));
    EXPECT_TRUE(pc.log.empty());
    EXPECT_EQ(npc.interactionQueue.size(), 1u);
}

TEST_F(HumanOnOthers, AKnockdownEndsDeadWhenTheHumanDiedDuringTheFallElseUnconscious)
{
    for (const bool dies : {false, true})
        for (const bool odd : {false, true}) {  // the start steps back a frame on an odd draw
            SCOPED_TRACE(dies);
            uint32_t seed = 1;
            // Tries seeds until the first draw has the wanted parity: an even draw in the first
            // round, an odd one in the second. The loop needs no body, as its step raises the seed
            // and reseeds.
            for (QFSeedRandom(seed); (QFRandom() & 1) != (odd ? 1 : 0); QFSeedRandom(++seed)) {
            }
            OtherHuman& human = Human();
            auto blow = std::make_unique<KTSequenceElementDamage>(1, 70, human.Id(), -1, -1, 10, 30, 20.0f);
            KTOrder& order = Current(human, std::move(blow), 370);
            // Seeded again right before the first tick, because the search has used up the draw
            // and the action must get that same one.
            QFSeedRandom(seed);
            EXPECT_EQ(Tick(human, order), AS::Started);
            EXPECT_EQ(PS(human.Posture(), human.stance), PS(KTHumanPosture::Falling, KTStance::Walking));
            // Life is taken away only after the fall has begun, so the final posture has to be
            // decided at the end of the fall and not at the blow.
            if (dies) human.State().AddLifePoints(-human.State().GetLifePoints());
            const std::vector<int32_t> rest = PlayOut(human, order);
            // Only the last answer is compared, as stepping back a frame can change how many ticks
            // the fall takes.
            EXPECT_EQ(rest.back(), AS::Finished);
            EXPECT_EQ(PS(human.Posture(), human.stance),
                      PS(dies ? KTHumanPosture::Dead : KTHumanPosture::Unconscious, KTStance::Normal));
        }
}

TEST_F(HumanOnOthers, AKnockdownPushesAwayFromTheFacingAndBumpsTheStandingCharactersAhead)
{
    // Facing 0 (-y), the body slides towards +y, about 6.1 a tick: the one ahead stays within
    // reach of its first two places (156.1 and 162.2), the last one out of it.
    OtherHuman& human = Human(QFGeoPoint2D(150, 150));
    // The attacker also stands ahead, 10 away, yet gets no blow: both new sequences below are for
    // the other human.
    OtherHuman& attacker = Human(QFGeoPoint2D(150, 160));
    OtherHuman& ahead = Human(QFGeoPoint2D(155, 168));
    Human(QFGeoPoint2D(150, 140));                                                     // behind
    Human(QFGeoPoint2D(150, 164), KTElementKind::Civilian, KTHumanPosture::Crouched);  // not standing
    Human(QFGeoPoint2D(150, 180));                                                     // too far
    auto blow =
        std::make_unique<KTSequenceElementDamage>(1, 70, human.Id(), attacker.Id(), -1, 10, 30, 20.0f);
    KTOrder& order = Current(human, std::move(blow), 370);
    // Each bump is started as a sequence of its own, so the growth of this count is the number of
    // bumps.
    const uint32_t before = manager.SequenceCount();
    Tick(human, order);
    const QFGeoVector2D push = human.Where().mapMotionVector;
    EXPECT_FLOAT_EQ(push.x, 0.0f);
    // The blow's knockback of 20 becomes the push, scaled by SightYFactor because it runs along y.
    EXPECT_NEAR(push.y, 20.0f * KTElementActorHuman::SightYFactor, 1e-3f);
    // Every tick of the slide: a small blow on the one ahead, from the attacker.
    Tick(human, order);
    // Two ticks make two bumps, so the same human is hit again on every tick it is within reach.
    ASSERT_EQ(manager.SequenceCount(), before + 2);
    for (uint32_t i = before; i < before + 2; ++i) {
        auto* bump = dynamic_cast<KTSequenceElementDamage*>(&manager.SequenceAt(i).ElementAt(0));
        // Stops the test before the null pointer of a failed cast would be used.
        ASSERT_NE(bump, nullptr);
        // The bump is laid to the original attacker, not to the falling human that does the
        // pushing.
        EXPECT_EQ(std::make_tuple(bump->type, bump->actorId, bump->attackerId, bump->objectId),
                  std::make_tuple(70, ahead.Id(), attacker.Id(), -1));
        // Weaker than the blow that caused it: life damage 3 against 10, no stun against 30 and a
        // knockback of 10 against 20.
        EXPECT_EQ(std::make_tuple(bump->lifeDamage, bump->stunDamage, bump->knockback),
                  std::make_tuple(3, 0, 10.0f));
    }
}

TEST_F(HumanOnOthers, AKnockedDownBodySlidesTheWholePushOverTheFallAndStopsShortOfABlock)
{
    struct Case {
        const char* name;
        QFGeoPoint2D at;
        bool open;
    };
    // Facing 0 the push goes towards +y: on open floor, then into the block at y 300.
    for (const Case& c : {Case{"open floor", {150, 150}, true}, Case{"before a block", {450, 290}, false}}) {
        SCOPED_TRACE(c.name);
        OtherHuman& human = Human(c.at);
        auto blow = std::make_unique<KTSequenceElementDamage>(1, 70, human.Id(), -1, -1, 10, 30, 20.0f);
        KTOrder& order = Current(human, std::move(blow), 370);
        std::vector<float> ys;
        // Running is only a starting value that lets the loop begin. The limit of 50 ends it
        // should the fall never finish.
        for (int32_t status = AS::Running; status != AS::Finished && ys.size() < 50;) {
            status = Tick(human, order);
            ys.push_back(human.MapPoint().y);
        }
        const float push = 20.0f * KTElementActorHuman::SightYFactor;
        // A push straight along y must not drift sideways, with or without a block.
        EXPECT_FLOAT_EQ(human.MapPoint().x, c.at.x);
        if (c.open) {
            // One step on each tick but the finishing one: the push's length in all.
            EXPECT_NEAR(human.MapPoint().y, c.at.y + push, 1e-3f);
            // The slide begins on the very first tick and does not wait for the event frame.
            EXPECT_GT(ys.front(), c.at.y);
        } else {
            // From 290, two steps of about 6.1 would already reach 302.2, so staying below 300
            // shows that the block held the body back.
            EXPECT_LT(human.MapPoint().y, 300.0f);
        }
        // Takes the body out of the world so that the next case starts without it.
        human.SetInWorld(false);
    }
}

TEST_F(HumanOnOthers, LiftingAPartnerThatIsNotOutOfActionEndsAtOnce)
{
    OtherHuman& carrier = Human();
    OtherHuman& standing = Human(QFGeoPoint2D(170, 150));
    // The answer is Finished and not Refused, so the order ends as if done although nothing was
    // lifted.
    EXPECT_EQ(PlayOut(carrier, On(carrier, standing, 393)), std::vector<int32_t>{AS::Finished});
    OtherHuman& held = Human(QFGeoPoint2D(150, 170), KTElementKind::Civilian, KTHumanPosture::Unconscious);
    held.State().SetKnockout(100);
    OtherHuman& other = Human(QFGeoPoint2D(130, 170));
    // This partner does lie unconscious; having a captor already is the only thing that keeps it
    // from being lifted.
    held.SetCaptor(&other);
    EXPECT_EQ(PlayOut(carrier, On(carrier, held, 393)), std::vector<int32_t>{AS::Finished});
    for (const OtherHuman* h : {&standing, &held})
        EXPECT_EQ(
            std::make_tuple(h->Posture(), h->dormant, h->log.size()),
            std::make_tuple(h == &held ? KTHumanPosture::Unconscious : KTHumanPosture::Standing, 0, 0u));
    EXPECT_EQ(held.captorId, other.Id());
    // Neither attempt may leave half a link behind: the carrier has no body, and the held one
    // keeps its first captor.
    EXPECT_EQ(carrier.carriedBodyId, -1);
    EXPECT_EQ(carrier.Posture(), KTHumanPosture::Standing);
    // Current resets the animation before each order, so finding it still unset shows that the
    // action started none.
    EXPECT_EQ(carrier.Sprite().animation, KTNoAnimation) << "nothing played";
}

TEST_F(HumanOnOthers, ALyingBodyIsLiftedInItsCarriedFormAndPutDownLyingAgain)
{
    struct Case {
        uint16_t lying, carried;
        bool unconscious;
    };
    // Each lying posture has a carried one, and putting the body down maps it back: 5 is lifted as
    // 9 and lies as 5 again.
    const Case cases[] = {{5, 9, true}, {6, 11, false}, {7, 12, false}, {8, 10, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lying);
        OtherHuman& carrier = Human();
        OtherHuman& body = Human(QFGeoPoint2D(150, 170), KTElementKind::Civilian, c.lying);
        if (c.unconscious) body.State().SetKnockout(100);
        // The human's state has to agree with its posture, so the dead one loses its life and the
        // unconscious one above gets a knockout.
        if (c.lying == KTHumanPosture::Dead) body.State().AddLifePoints(-body.State().GetLifePoints());
        EXPECT_EQ(PlayOut(carrier, On(carrier, body, 393)), kOnePlay);
        // The link is kept on both sides, the body's id on the carrier and the carrier's id on the
        // body. Lifting sets the two together and putting down returns both to -1.
        EXPECT_EQ(std::make_tuple(carrier.Posture(), carrier.carriedBodyId, body.captorId, body.Posture()),
                  std::make_tuple(KTHumanPosture::Carrying, body.Id(), carrier.Id(), c.carried));
        EXPECT_EQ(body.dormant, 1);
        EXPECT_EQ(body.log, std::vector<std::string>{"scatter inventory"});
        EXPECT_EQ(body.MapPoint(), carrier.MapPoint()) << "moved onto the carrier on the event frame";
        // Carried forms 11 and 12 have animations of their own, 383 and 436, while 9 and 10 share
        // 379.
        EXPECT_EQ(body.Sprite().animation, c.carried == 11 ? 383u : c.carried == 12 ? 436u : 379u);
        // Put down on the event frame.
        EXPECT_EQ(PlayOut(carrier, On(carrier, body, 394)), kOnePlay);
        EXPECT_EQ(std::make_tuple(carrier.Posture(), carrier.carriedBodyId, body.captorId, body.Posture()),
                  std::make_tuple(KTHumanPosture::Standing, -1, -1, c.lying));
    }
}

TEST_F(HumanOnOthers, ACarriedBodyWalksWithItsCarrier)
{
    OtherHuman& carrier = Human();
    OtherHuman& body = Human(QFGeoPoint2D(150, 170), KTElementKind::Civilian, KTHumanPosture::Tied);
    // The body has to be lifted first, as the walk with a body relies on the link this makes.
    PlayOut(carrier, On(carrier, body, 393));
    auto walk = std::make_unique<KTSequenceElementMovement>(carrier.Id());
    walk->targetPosition = KTMapPosition(300, 150, 0, level.Area());
    KTOrder& order = Current(carrier, std::move(walk), 398);
    order.target = QFGeoPoint2D(300, 150);
    // At a step of 4 a frame, six ticks are far too few for the 150 to the target, so the carrier
    // is still walking at each check.
    for (int i = 0; i < 6; ++i) {
        Tick(carrier, order);
        EXPECT_EQ(PS(carrier.Posture(), carrier.stance), PS(KTHumanPosture::Carrying, KTStance::Walking));
        // Compared after every tick, so the body has to move in the same tick as its carrier and
        // may not trail one behind.
        EXPECT_EQ(body.MapPoint(), carrier.MapPoint());
        EXPECT_EQ(body.Where().targetDirection, carrier.Where().targetDirection);
    }
    EXPECT_GT(carrier.MapPoint().x, 150.0f) << "it walked";
    EXPECT_EQ(body.Sprite().animation, 386u) << "the tied body's variant";
}

// Turning towards each other: the answers and both directions after each tick.
TEST_F(HumanOnOthers, FacingEachOtherEndsOnTheFirstTickOnWhichNeitherTurned)
{
    OtherHuman& pc = Human(QFGeoPoint2D(150, 150), KTElementKind::PlayerCharacter);
    OtherHuman& partner = Human(QFGeoPoint2D(250, 150));
    KTOrder& order = On(pc, partner, 623, static_cast<int32_t>(ActorCommand::FacePartner));
    const std::vector<int32_t> statuses = PlayOut(pc, order, 100);
    ASSERT_GT(statuses.size(), 2u);
    EXPECT_EQ(statuses.back(), AS::Finished);
    // A turn answers Running from its first tick and never Started, unlike the actions that play
    // an animation.
    EXPECT_EQ(std::vector<int32_t>(statuses.begin(), statuses.end() - 1),
              std::vector<int32_t>(statuses.size() - 1, AS::Running));
    // The partner stands towards +x, which is direction 4. Looking back is the opposite one, 4 + 8
    // = 12.
    EXPECT_EQ(std::make_pair(pc.Where().direction, partner.Where().direction), std::make_pair(4, 12));
    EXPECT_EQ(pc.log, std::vector<std::string>{"award 4 1"});

    // Turned already: over on the first tick, and nothing answers running until cancelled.
    pc.log.clear();
    // The point is awarded again although nobody had to turn, so it belongs to the end of the
    // order and not to the turning.
    EXPECT_EQ(PlayOut(pc, On(pc, partner, 623, static_cast<int32_t>(ActorCommand::FacePartner))),
              std::vector<int32_t>{AS::Finished});
    EXPECT_EQ(pc.log, std::vector<std::string>{"award 4 1"});

    // A civilian talked to may not be talked to again.
    auto* civilian = new KTElementActorCivilian(true);
    civilian->Placement().sector = level.Area();
    civilian->SetMapPoint(QFGeoPoint2D(150, 250));
    civilian->Placement().Update();
    level.world->AddElement(civilian, false, true, -1);
    // Both values start non-zero, so that the zeros at the end can only come from the finished
    // order.
    civilian->talkValue = 7;
    civilian->talkFlag = 1;
    EXPECT_EQ(
        PlayOut(pc, On(pc, *civilian, 623, static_cast<int32_t>(ActorCommand::FacePartner)), 100).back(),
        AS::Finished);
    EXPECT_EQ(std::make_pair(civilian->talkValue, civilian->talkFlag), std::make_pair(0u, 0u));
}

TEST_F(HumanOnOthers, TheDeathFallKillsTheHumanAndTheWorldDeletesItAfterTheStep)
{
    bool deleted = false;
    OtherHuman& human = Human();
    human.deleted = &deleted;
    // Kept now, because the id is looked up after the human has left the world.
    const int32_t id = human.Id();
    KTOrder& order =
        Current(human, Command(human, static_cast<int32_t>(ActorCommand::HitFromDirection)), 455);
    EXPECT_EQ(Tick(human, order), AS::Started);
    // Posture and state part here: the human lies in the Dead posture from the first tick, but its
    // life is taken only when the fall finishes.
    EXPECT_EQ(human.Posture(), KTHumanPosture::Dead);
    EXPECT_FALSE(human.IsDead()) << "it dies at the end";
    EXPECT_EQ(PlayOut(human, order).back(), AS::Finished);
    EXPECT_TRUE(human.IsDead());
    // It can no longer be found by id, but the object still exists. Deleting it inside its own
    // action would destroy an object whose method is still running.
    EXPECT_EQ(level.world->FindById(id), nullptr);
    EXPECT_FALSE(deleted);
    // The command belongs to the test, so the human lets go of it before the world deletes the
    // human.
    human.currentCommand = nullptr;
    level.world->Update();
    // From here on the reference to the human is dangling; only the flag may be read.
    EXPECT_TRUE(deleted);
}

TEST_F(HumanOnOthers, ChloroformStunsThePartnerBySkillOnTheEnd)
{
    OtherHuman& human = Human();
    human.State().SetSkillLevel(KTSkill::CloseCombat, 5);
    // The override returns this for any weapon, so the stun depends only on this number and the
    // skill.
    human.stunValue = 60.0f;
    TestObject& bottle =
        Carried(human, Held{KTObjectType::Stuff, KTObjectSubtype::Chloroform}, KTSkill::CloseCombat, true);
    OtherHuman& partner = Human(QFGeoPoint2D(150, 190));
    EXPECT_EQ(PlayOut(human, On(human, partner, 392)), kOnePlay);
    // 5 x 60 / 5 = 60 on a human of 100 life points: out.
    EXPECT_EQ(partner.State().GetKnockout(), 60u);
    EXPECT_TRUE(partner.IsUnconscious());
    // The partner is moved onto the human's own place, from 40 away.
    EXPECT_EQ(partner.MapPoint(), human.MapPoint());
    // It drops only what it holds; the whole inventory is scattered when a body is lifted, not
    // here.
    EXPECT_EQ(partner.log, std::vector<std::string>{"scatter held"});
    EXPECT_EQ(human.log, std::vector<std::string>{"use up " + std::to_string(bottle.Id()) + " 1"});
}

TEST_F(HumanOnOthers, HandcuffingTakesAPartnerWithHandsUpOrLyingWithinReach)
{
    struct Case {
        int32_t code;
        uint16_t posture;
        int32_t stance;
        std::vector<int32_t> statuses;
    };
    // Code 625 takes a standing partner only with its hands up, and code 641 takes a lying one.
    // The third case is refused on its first tick because the stance is Normal.
    const Case cases[] = {
        {625, 1, KTStance::HandsUp, kOnePlay},
        {641, 5, KTStance::Normal, kOnePlay},
        {625, 1, KTStance::Normal, {AS::Refused}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        OtherHuman& pc = Human(QFGeoPoint2D(150, 150), KTElementKind::PlayerCharacter);
        npctest::TestNpc& npc = Npc(QFGeoPoint2D(150, 190));
        npc.SetPosture(c.posture);
        npc.stance = c.stance;
        // The lying NPC needs a knockout to match its posture; the standing ones are left without.
        if (c.posture == 5) npc.record->SetKnockout(100);
        EXPECT_EQ(PlayOut(pc, On(pc, npc, c.code)), c.statuses);
        const bool cuffed = c.statuses.back() == AS::Finished;
        EXPECT_EQ(npc.Posture(), cuffed ? KTHumanPosture::Handcuffed : c.posture);
        EXPECT_EQ(HasEvent(npc, KTAIEvent::Handcuffed), cuffed);
        if (!cuffed) continue;
        EXPECT_EQ(pc.log, std::vector<std::string>{"voice 10"});
        // Facing the same way as the one who cuffs it means that its back is turned to him.
        EXPECT_EQ(npc.Where().targetDirection, pc.Where().targetDirection) << "turned its back";
        // Both handcuffed NPCs end at 30, though one was given no knockout and the other started
        // from 100.
        EXPECT_EQ(npc.record->GetKnockout(), 30u) << "held at the floor of a bound human";
        // Cuffing a lying partner leaves the player character in posture 2, cuffing a standing one
        // in posture 1.
        EXPECT_EQ(PS(pc.Posture(), pc.stance), PS(c.code == 641 ? 2 : 1, 0));
    }
}

}  // namespace
