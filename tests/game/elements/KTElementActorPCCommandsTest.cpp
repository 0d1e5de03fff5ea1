// The player character's commands: the pending attack it goes on with while idle, scripted
// speech, reception, classes, reach tests and actions; its inventory operations as the
// interface and the game hear of them; hand-overs; awards and skills.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "RunningGameServices.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTDifficulty.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTWorldServices.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "tools/ProfileTables.h"
#include "tools/SilentInterface.h"

#include "PcFixture.h"

namespace {

using pctest::Item;
using pctest::Profile;

constexpr int32_t Code(ActorCommand code) { return static_cast<int32_t>(code); }

// Fixes the difficulty for as long as the object lives. The destructor installs an empty source,
// not the previous one, so these objects must not be nested.
struct Difficulty {
    explicit Difficulty(int32_t level)
    {
        KTDifficulty::SetSource([level] { return level; });
    }
    ~Difficulty() { KTDifficulty::SetSource({}); }
};

// The inventory commands the bus carries: "code:value".
struct Bus : KTMessageListener {
    // The listener registers its own address, so it has to leave the bus in its destructor;
    // otherwise the messenger would go on calling an object that is gone.
    Bus() { KTMessenger::GetInstance()->AddListener(this); }
    ~Bus() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        // Messages of other types fail the cast and are passed over, as are other codes, so the
        // list holds portrait refreshes and nothing else.
        if (auto* data = dynamic_cast<KTMessageData*>(&message);
            data && data->code == ElementCommand::RefreshPortrait)
            seen.push_back("42:" + std::to_string(data->value));
        return false;
    }
    std::vector<std::string> seen;
};

// The portrait inventory and the actor lines, as the character asks for them.
struct Interface : fixtures::SilentInterface {
    // Each question is logged before it is answered, so a test can check both the answer's effect
    // and whether the inventory was asked at all.
    bool InventoryHasItemFor(KTElement*, KTElement* object) override
    {
        asked.push_back(object);
        return room;
    }
    void ResetInventoryItemFlag(KTElement*, KTElement* object) override { reset.push_back(object); }
    std::vector<KTElement*> asked, reset;
    bool room = false;
};
struct Pages : testsupport::SilentPages {
    int32_t GetActorLineCount(uint32_t actor, int32_t kind) override
    {
        // Only actor 7 has lines, three of kind 2. Every other pair gives 0, which the speech test
        // uses for a kind without lines.
        return actor == 7 && kind == 2 ? 3 : 0;
    }
};

// A soldier whose inventory takes what it is given.
class Receiver : public npctest::TestNpc {
public:
    Receiver() : TestNpc(KTElementKind::Soldier) {}
    // Records the object and the notice flag and accepts it, without calling the base class, so
    // the soldier's real inventory stays unchanged.
    bool AddInventoryObject(int32_t objectId, bool notify) override
    {
        taken.push_back({objectId, notify});
        return true;
    }
    std::vector<std::pair<int32_t, bool>> taken;
};

// Installs the interface and page doubles for each test. They are members of the fixture, so the
// destructor must withdraw the pointers before the members are destroyed.
class PCCommands : public pctest::PcTest {
protected:
    // Stands on the character's row at x.
    static void PlaceNpc(npctest::TestNpc& npc, float x)
    {
        npc.Where().worldPosition = QFVector3(x, 80, 0);
        // The flags are replaced, not added to, so that Update works from the world position just
        // written and not from an earlier placement.
        npc.Where().placementFlags = KTPlacementValid::World;
        npc.Where().Update();
    }
    PCCommands()
    {
        KTInterfaceServices::Set(&ui);
        KTPageServices::Set(&pages);
    }
    ~PCCommands() override
    {
        KTInterfaceServices::Set(nullptr);
        KTPageServices::Set(nullptr);
        KTMessenger::DeleteInstance();
    }
    Interface ui;
    Pages pages;
};

TEST_F(PCCommands, APendingAttackGoesOnWhileTheTargetIsInTheConeAndEndsPastMeterThirtyNine)
{
    Item& gun = Add(Profile(KTObjectType::Gun, KTObjectSubtype::Revolver), true);
    npctest::TestNpc& target = Add();
    struct Case {
        uint32_t meter;
        float x;
        bool held, goesOn;
    };
    // The first case is the one that holds: meter 39, target near, gun in hand. Each of the others
    // breaks one condition: one more on the meter, a target too far away, or empty hands.
    for (const Case& c : {Case{39, 300, true, true}, Case{40, 300, true, false}, Case{0, 900, true, false},
                          Case{0, 300, false, false}}) {
        SCOPED_TRACE(std::to_string(c.meter) + " " + std::to_string(c.x));
        target.record->SetKnockout(c.meter);
        PlaceNpc(target, c.x);
        pc.heldObjectId = c.held ? gun.Id() : -1;
        // The pending ids are set anew in each pass because a case that ends the attack clears
        // them.
        pc.pendingTargetId = target.Id();
        pc.pendingWeaponId = gun.Id();
        // The count is taken before the command runs, so that Registered returns only the
        // sequences this command added.
        const uint32_t mark = manager.SequenceCount();
        KTSequenceElement idle(1, Code(ActorCommand::Idle), pc.Id());
        idle.postureAtReception = KTHumanPosture::Standing;
        pc.ExecuteCommand(idle, 0);
        const auto orders = Registered(mark);
        EXPECT_EQ(pc.HasPendingTarget(), c.goesOn);
        ASSERT_EQ(orders.size(), c.goesOn ? 1u : 0u);
        if (c.goesOn) {
            EXPECT_EQ(orders[0]->type, Code(ActorCommand::Fire));
            // The fallback of -9 is no element's id, so a missing field fails the comparison.
            EXPECT_EQ(orders[0]->FieldOr(KTCommandField::TargetElement, -9), target.Id());
        } else {
            EXPECT_EQ(pc.pendingWeaponId, -1);
        }
        // Going on with the attack adds to the idle and doesn't replace it: the idle gets its
        // orders whether or not the attack continues.
        EXPECT_GT(idle.OrderCount(), 0u) << "the idle runs as the human's all the same";
    }
    // With a club the character walks up to the target and strikes.
    Item& club = Add(Profile(KTObjectType::Club, KTObjectSubtype::Bat), true);
    target.record->SetKnockout(0);
    // The last case ended the attack, so target and weapon must be given again for the club.
    pc.pendingTargetId = target.Id();
    pc.pendingWeaponId = club.Id();
    const uint32_t mark = manager.SequenceCount();
    KTSequenceElement idle(1, Code(ActorCommand::Idle), pc.Id());
    pc.ExecuteCommand(idle, 0);
    const auto orders = Registered(mark);
    ASSERT_EQ(orders.size(), 1u);
    EXPECT_EQ(orders[0]->type, Code(ActorCommand::Follow));
    EXPECT_EQ(orders[0]->targetElement, target.Id());
    // The walk is only the first half of a blow, so the attack must stay pending until the
    // character gets there.
    EXPECT_TRUE(pc.HasPendingTarget());
    // Putting the weapon away forgets the attack.
    KTSequenceElement putAway(1, Code(ActorCommand::PutAway), pc.Id());
    pc.ExecuteCommand(putAway, 0);
    EXPECT_FALSE(pc.HasPendingTarget());
}

TEST_F(PCCommands, AScriptedSpeechAsksForItsLineAndEndsOrWaitsForIt)
{
    KTCharacterProfile profile;
    profile.actorTableId = 7;
    KTStateHuman record(&profile);
    // The character is pointed at a local record whose profile names actor 7, the one with lines.
    // The pointer is put back at the end, before the record goes out of scope.
    pc.character = &record;
    const bool sound = g_launchSettings.soundOn;
    // Builds a speech, runs it and hands it back, so the caller can look at the state it was left
    // in. Each call adds one entry to pc.voices, in order.
    const auto speak = [&](int32_t kind, int32_t index, int32_t flags) {
        auto speech = std::make_unique<KTSequenceElementGeneric>(1, Code(ActorCommand::SayRemark), pc.Id());
        speech->AddField(KTElementActorPC::SpeechKindField, kind);
        speech->AddField(KTElementActorPC::SpeechIndexField, index);
        speech->AddField(KTElementActorPC::SpeechFlagsField, flags);
        pc.ExecuteCommand(*speech, 0);
        return speech;
    };
    // No lines of the kind: the index stays -1; the speech is done at once.
    auto none = speak(1, -1, 0);
    ASSERT_EQ(pc.voices.size(), 1u);
    EXPECT_EQ(pc.voices[0], (pctest::TestPC::Voice{1, KTElementActorPC::SpeechVoiceFlags, -1}));
    EXPECT_EQ(none->state, KTCommandState::Done);
    // Three lines: one of them; a given index stays.
    speak(2, -1, 0);
    // The line is picked by the character, so only its range can be checked: 0 to 2 for three
    // lines.
    EXPECT_GE(pc.voices[1].index, 0);
    EXPECT_LT(pc.voices[1].index, 3);
    // A given index is passed on as it is, even 5 where there are three lines; the count matters
    // only when -1 asks for a choice.
    speak(2, 5, 0);
    EXPECT_EQ(pc.voices[2].index, 5);
    // Waiting for the line's end needs the sound on; then it idles instead of ending.
    g_launchSettings.soundOn = false;
    // With the sound off no line will ever end, so waiting for it would hold the sequence forever;
    // the flag is ignored and the speech is done.
    EXPECT_EQ(speak(2, 1, KTElementActorPC::SpeechWaitsFlag)->state, KTCommandState::Done);
    g_launchSettings.soundOn = true;
    auto waits = speak(2, 1, KTElementActorPC::SpeechWaitsFlag);
    EXPECT_NE(waits->state, KTCommandState::Done);
    // The sound setting is global and would otherwise carry over into the tests that follow.
    g_launchSettings.soundOn = sound;
    pc.character = pc.record.get();
}

TEST_F(PCCommands, AWalksClosingElementIsDoneOnReceptionWithVoiceLineThree)
{
    KTSequenceElement closing(2, Code(ActorCommand::CloseMovement), pc.Id());
    // Reception alone finishes this element: it is never executed here, yet its state is Done and
    // the voice has been asked for.
    EXPECT_TRUE(pc.ReceiveCommand(closing));
    EXPECT_EQ(closing.state, KTCommandState::Done);
    EXPECT_EQ(pc.voices, (std::vector<pctest::TestPC::Voice>{{KTElementActorPC::MoveClosedLine, 0, -1}}));
}

TEST_F(PCCommands, TheCharactersOwnClassesRequirementsAndActions)
{
    for (const auto& [type, cls] :
         {std::pair{37, 10}, std::pair{98, 10}, std::pair{99, 10}, std::pair{46, 7}, std::pair{48, 7},
          std::pair{91, 0}, std::pair{100, 0}, std::pair{105, 8}, std::pair{116, 8}}) {
        KTSequenceElement command(1, type, pc.Id());
        EXPECT_EQ(pc.GetCommandClass(command), cls) << type;
    }
    KTSequenceElement stored(1, 98, pc.Id());
    // A class stored in the command goes before the one derived from its type: type 98 gives 10
    // above, but here the answer is 3.
    stored.commandClass = 3;
    EXPECT_EQ(pc.GetCommandClass(stored), 3);
    struct Masks {
        int32_t type;
        uint32_t a, b;
    };
    for (const Masks& m : {Masks{9, 1, 1}, Masks{113, 1, 1}, Masks{100, 65, 17}, Masks{110, 1, 17}}) {
        KTSequenceElement command(1, m.type, pc.Id());
        // The outputs start at 9, a value no case expects, so one that is left unwritten shows up.
        uint32_t a = 9, b = 9, c = 9;
        pc.GetCommandRequirements(command, a, b, c);
        EXPECT_EQ(a, m.a) << m.type;
        EXPECT_EQ(b, m.b) << m.type;
        EXPECT_EQ(c, 0u) << m.type;
    }
    KTOrder pause;
    pause.animation = KTActorAction::CrossingPause;
    EXPECT_EQ(pc.RunAction(&pause), KTActionStatus::Finished);
    EXPECT_EQ(pc.RunAction(nullptr), KTActionStatus::Finished);
    // A dormant character doesn't get to its order: the same pause that finished at once above now
    // stays running.
    pc.dormant = 1;
    EXPECT_EQ(pc.RunAction(&pause), KTActionStatus::Running);
}

TEST_F(PCCommands, TheReachTestsOfTheCharactersCommands)
{
    npctest::TestNpc& body = Add();
    // The character stands at x 100, so the body is 50 away here, within the reach of 60.
    body.SetMapPoint(QFGeoPoint2D(150, 80));
    body.SetPosture(KTHumanPosture::Unconscious);
    KTSequenceElementDerived take(1, 101, pc.Id(), body.Id());
    EXPECT_TRUE(pc.CanExecuteCommand(take, true));
    body.SetMapPoint(QFGeoPoint2D(170, 80));
    EXPECT_FALSE(pc.CanExecuteCommand(take, true)) << "70 away is beyond 60";
    // The second argument turns the distance test on. Without it the body 70 away is accepted, but
    // its posture still counts, as the standing one below shows.
    EXPECT_TRUE(pc.CanExecuteCommand(take, false));
    body.SetPosture(KTHumanPosture::Standing);
    EXPECT_FALSE(pc.CanExecuteCommand(take, false));
    KTSequenceElement walk(1, Code(ActorCommand::GoTo), pc.Id());
    KTSequenceElement wait(1, Code(ActorCommand::WaitTicks), pc.Id());
    KTSequenceElement strike(1, Code(ActorCommand::Strike), pc.Id());
    EXPECT_TRUE(pc.CanExecuteCommand(walk, false));
    EXPECT_FALSE(pc.CanExecuteCommand(strike, false)) << "the human's own test refuses it";
    pc.SetPosture(KTHumanPosture::Tied);
    EXPECT_FALSE(pc.CanExecuteCommand(walk, false));
    // Tied hands stop the walk but not the waiting, so a script can still let time pass for a tied
    // character.
    EXPECT_TRUE(pc.CanExecuteCommand(wait, false));
}

TEST_F(PCCommands, CollectingAnUpgradeNeedsNoRoomAndEveryOtherObjectAsksTheInventory)
{
    KTObjectProfile upgrade = Profile(KTObjectType::Upgrade, KTObjectSubtype::UpgradeShooting);
    upgrade.id = TagFromString("UPSH");
    Item& boost = Add(upgrade, false);
    Item& rope = Add(Profile(KTObjectType::Stuff, KTObjectSubtype::Rope), false);
    // 5 is the highest level a skill can have, so the upgrade may be collected even when it can't
    // raise anything.
    pc.record->SetSkillLevel(KTSkill::Shooting, 5);
    EXPECT_TRUE(pc.CanCollect(boost.Id()));
    EXPECT_TRUE(ui.asked.empty());
    EXPECT_FALSE(pc.CanCollect(rope.Id()));
    ui.room = true;
    EXPECT_TRUE(pc.CanCollect(rope.Id()));
    // The rope appears twice, once for each call: the answer isn't remembered, and room made in
    // between counts at once.
    EXPECT_EQ(ui.asked, (std::vector<KTElement*>{&rope, &rope}));
}

TEST_F(PCCommands, AnEndedThrowClearsTheObjectsInventoryFlag)
{
    Item& knife = Add(Profile(KTObjectType::Throwable, KTObjectSubtype::ThrowKnife), false);
    KTSequenceElementGeneric throwing(1, Code(ActorCommand::Throw), pc.Id());
    // A throw names its object in a field of the command itself, while the walk below gets it from
    // the target of its follow-up element.
    throwing.AddField(KTCommandField::Item, knife.Id());
    pc.OnCommandEnded(throwing);
    // A walk whose follow-up puts the object down tells the same of its object.
    Item& rope = Add(Profile(KTObjectType::Stuff, KTObjectSubtype::Rope), false);
    pc.followUpSequence = std::make_unique<KTSequence>();
    pc.followUpSequence->AddElement(
        std::make_unique<KTSequenceElementDerived>(1, Code(ActorCommand::PutDown), pc.Id(), rope.Id()));
    KTSequenceElement follow(1, Code(ActorCommand::Follow), pc.Id());
    pc.OnCommandEnded(follow);
    KTSequenceElement plainWalk(1, Code(ActorCommand::GoTo), pc.Id());
    pc.OnCommandEnded(plainWalk);
    // The plain walk adds nothing, and the two objects come in the order in which their commands
    // ended.
    EXPECT_EQ(ui.reset, (std::vector<KTElement*>{&knife, &rope}));
}

TEST_F(PCCommands, AGiftLeavesTheHandsAndGoesToACharacterOrJustAway)
{
    Bus bus;
    Item& gun = Add(Profile(KTObjectType::Gun, KTObjectSubtype::Revolver), true, true);
    // The soldier is made on the heap and not deleted here, since the world keeps the elements
    // added to it.
    auto* soldier = new Receiver;
    soldier->Where().sector = level.Area();
    level.world->AddElement(soldier, false, true, -1);
    EXPECT_TRUE(pc.GiveObject(gun.Id(), soldier->Id()));
    EXPECT_EQ(pc.heldObjectId, -1);
    EXPECT_EQ(soldier->taken, (std::vector<std::pair<int32_t, bool>>{{gun.Id(), true}}));
    // The gift refreshes the portrait once, with the value 1 that a removal carries.
    EXPECT_EQ(bus.seen, std::vector<std::string>{"42:1"});
    // A prop takes nothing; the answer is true.
    Item& prop = Add(Profile(KTObjectType::Stuff, KTObjectSubtype::Document), false);
    // The gun has left the hands by now, and still the call succeeds; the soldier's list stays at
    // one entry, so nothing was handed over twice.
    EXPECT_TRUE(pc.GiveObject(gun.Id(), prop.Id()));
    EXPECT_EQ(soldier->taken.size(), 1u);
}

TEST_F(PCCommands, AwardsFollowTheDifficultyAndSkillsStayWithinTheirLevels)
{
    // Five points are doubled at difficulty 0, kept at 1 and halved at 2, where 5 / 2 is cut to 2.
    for (const auto& [d, points] : {std::pair{0, 10}, std::pair{1, 5}, std::pair{2, 2}}) {
        Difficulty difficulty(d);
        // A new record in each pass keeps the points of one difficulty from adding to the next.
        KTStateHuman record(nullptr);
        pc.character = &record;
        pc.AwardPoints(static_cast<int32_t>(KTSkill::Throwing), 5);
        EXPECT_EQ(record.GetSkillValue(KTSkill::Throwing), points) << d;
    }
    // The last local record went with its loop pass, so the pointer must be put back before
    // anything uses the character again.
    pc.character = pc.record.get();
    struct Case {
        uint32_t level;
        int32_t change;
        uint32_t stored;
    };
    // 4 + 3 is held at the top level 5, and 1 - 2 at 0. The level is unsigned, so without the
    // lower limit it would wrap to a huge number. 2 + 2 stays inside and is stored as it is.
    for (const Case& c : {Case{4, 3, 5}, Case{1, -2, 0}, Case{2, 2, 4}}) {
        pc.record->SetSkillLevel(KTSkill::Charisma, c.level);
        pc.AdjustSkill(static_cast<int32_t>(KTSkill::Charisma), c.change);
        EXPECT_EQ(pc.record->GetSkillLevel(KTSkill::Charisma), c.stored) << c.level << " " << c.change;
    }
}

TEST(PCCampaign, AnAwardRaisesTheMissionScoreByThePointsGiven)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoProfileTables(dir.Path(), error)) << error;
    // The tables are written and the directory changed before the campaign is made, so that it
    // finds them in the current directory.
    testsupport::CurrentDirIn here{dir.Path()};
    KTCampaign campaign;
    campaign.SetMissionScore(3);
    Difficulty easy(KTDifficulty::kEasy);
    pctest::TestPC pc;
    pc.AwardPoints(static_cast<int32_t>(KTSkill::Shooting), 4);
    // The score gets the points after the difficulty has acted on them: 4 doubled is 8, and 3 + 8
    // is 11.
    EXPECT_EQ(campaign.GetMissionScore(), 11);
}

// The running mission hears of a used-up key: menu text 416 goes to its message log.
TEST(PCInventory, RemovingAKeyOfCountZeroShowsText416)
{
    elementstest::RunningGameServices services;
    KTWorldServices& world = services.world;
    {
        // The inner block ends the game and the bus listener before the messenger is deleted
        // below, as the listener still has to sign off from it.
        KTGame game(nullptr, nullptr, nullptr);
        ASSERT_NE(world.World(), nullptr);
        Bus bus;
        auto* pc = new pctest::TestPC;
        world.World()->AddElement(pc, true, true, -1);
        KTObjectProfile keyProfile = Profile(KTObjectType::Key, KTObjectSubtype::KeyA);
        KTObjectProfile codeProfile = Profile(KTObjectType::KeyCode, KTObjectSubtype::Nix);
        // An item has to be in two places: in the world, which gives it its id, and in the
        // character's record, which lists that id as carried.
        const auto add = [&](const KTObjectProfile& profile, int32_t count) -> Item& {
            auto* item = new Item(profile);
            item->count = count;
            world.World()->AddElement(item, false, true, -1);
            pc->record->AddItem(item->Id());
            return *item;
        };
        Item& spent = add(keyProfile, 0);
        Item& kept = add(keyProfile, 1);
        add(codeProfile, 0);
        const std::u16string text = GetMenuText(KTElementActorPC::EmptyKeyText);
        // A key with a count of 1 isn't used up, so its removal is announced on the bus but leaves
        // no line in the log.
        pc->RemoveInventoryObject(kept.Id(), true);
        EXPECT_TRUE(game.GetHistory().Lines().empty());
        pc->RemoveInventoryObject(spent.Id(), true);
        EXPECT_EQ(game.GetHistory().Lines(), std::vector<std::u16string>{text});
        // By index too (the keycode is all that is left), and without notice no message.
        pc->RemoveInventoryAt(0, false);
        // The notice flag governs only the bus. The used-up keycode still adds its text to the
        // log, while the bus keeps the two entries from the removals before.
        EXPECT_EQ(game.GetHistory().Lines(), (std::vector<std::u16string>{text, text}));
        EXPECT_EQ(bus.seen, (std::vector<std::string>{"42:1", "42:1"}));
        pc->AddInventoryObject(kept.Id(), true);
        // Taking an object in refreshes the portrait with 0, where a removal sends 1.
        EXPECT_EQ(bus.seen.back(), "42:0");
    }
    // The messenger and the application flags are shared by the whole program, so they are reset
    // for the next test.
    KTMessenger::DeleteInstance();
    KTApplication::ResetFlags();
}

}  // namespace
