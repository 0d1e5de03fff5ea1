/*
 * Drives a KTEngine through single Update calls and checks what one step does, and in which order,
 * to time, sound, texts, elements, sequences and the selection. Elements made with new are handed
 * to the world, while timed and camera elements stay with the test and the world only points to
 * them. Within a step, elements are updated from the back of the list, those that leave are
 * dropped from the lists, and their deletion waits until the updates are over. The effects are
 * read from counters in the test elements, from recorders of sounds and messages, and from the
 * sequences the manager holds.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFRandom.h"
#include "WorldFixture.h"
#include "game/app/KTMessageData.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerWorld.h"
#include "support/SilentPages.h"

using namespace worldtest;

namespace {

// One case of the slowed world: the reserve to start with, the number of Update calls after
// switching on, and the complete sound log expected. With 0 calls the row covers the switching on
// by itself.
struct SlowRow {
    const char* name;
    uint32_t reserve;
    bool infinite;
    int calls;
    std::vector<std::string> sound;  // from switching on to the last call
    uint32_t reserveAfter;
    bool slowedAfter;
};

// The border lies at 25. Switching on at 25 still plays the start jingle, at 24 the end jingle at
// once. Counting down from 27, three calls lead to 24 and the end jingle sounds a single time, on
// reaching 25.
TEST(KTEngineStep, SlowedWorldReserveAndJingles)
{
    const SlowRow rows[] = {
        {"on at 24: the end jingle", 24, false, 0, {"mode 4", "jingle 7"}, 24, true},
        {"on at 25: the start jingle", 25, false, 0, {"mode 4", "jingle 5"}, 25, true},
        {"reaching 25 plays the end jingle once", 27, false, 3, {"mode 4", "jingle 5", "jingle 7"}, 24, true},
        {"reaching 0 switches off", 2, false, 2, {"mode 4", "jingle 7", "mode 5", "jingle 6"}, 0, false},
        {"infinite reserve", 100, true, 40, {"mode 4", "jingle 5"}, KTEngine::FullReserve, true},
    };
    for (const SlowRow& row : rows) {
        // The recorder has to exist before slow motion is switched on, because the mode change and
        // the first jingle of each row come from that call and not from Update.
        RecordingSound sound;
        KTEngine world(nullptr, 800, 600);
        world.SetReserve(row.reserve);
        world.infiniteReserve = row.infinite;
        world.SetSlowMotion(true);
        for (int i = 0; i < row.calls; ++i) world.Update();
        EXPECT_EQ(sound.calls, row.sound) << row.name;
        // With an infinite reserve the world ends at FullReserve, not at the 100 it was given, so
        // the reserve is filled up rather than merely left alone.
        EXPECT_EQ(world.Reserve(), row.reserveAfter) << row.name;
        EXPECT_EQ(world.SlowedWorld(), row.slowedAfter) << row.name;
    }
}

TEST(KTEngineStep, TextRequestsRunOnceInTheirOrder)
{
    // Each display call adds a word to the log, so the order and the number of calls can be
    // compared together. The object is declared before the world that points to it and so outlives
    // it.
    struct Texts : KTWorldTextDisplays {
        void ShowAllDialogues() override { calls.push_back("dialogues"); }
        void ShowAllDebriefings() override { calls.push_back("debriefings"); }
        void ShowAllPopupTexts() override { calls.push_back("popups"); }
        void OpenDiaryOnShortBriefings() override { calls.push_back("diary"); }
        std::vector<std::string> calls;
    } texts;
    KTWorldCompanions companions;
    companions.texts = &texts;
    KTEngine world(nullptr, 800, 600, companions);
    AddGroup(world);
    // All three requests are pending together. The order expected below is the one the step itself
    // follows, and differs from the order in which the flags appear here.
    world.showShortBriefingsRequest = world.showPopupTextsRequest = world.showDialoguesRequest = true;
    world.Update();
    EXPECT_EQ(texts.calls, (std::vector<std::string>{"dialogues", "popups", "diary"}));
    world.showDebriefingsRequest = true;
    // A second step follows without a new request: the debriefings appear once in the log, so the
    // step clears the flag when it serves it.
    world.Update();
    world.Update();
    EXPECT_EQ(texts.calls, (std::vector<std::string>{"dialogues", "popups", "diary", "debriefings"}));
    EXPECT_FALSE(world.showDialoguesRequest || world.showDebriefingsRequest || world.showPopupTextsRequest ||
                 world.showShortBriefingsRequest);
}

// While slowed, each call counts as a tick and costs one unit of reserve, but the elements and the
// world time move on once in six calls: 1000 becomes 994 for one step. At normal speed each call
// is a step and gives one unit back, here 995.
TEST(KTEngineStep, SixCallsMakeOneSlowedStepAndNormalStepsRefill)
{
    KTEngine world(nullptr, 800, 600);
    AddGroup(world);
    auto* element = new TestElement(KTElementKind::Effect);
    world.AddElement(element, true, true, -1);
    world.SetReserve(1000);
    world.SetSlowMotion(true);
    for (int i = 0; i < 6; ++i) world.Update();
    EXPECT_EQ(world.TickCount(), 6u);
    EXPECT_EQ(world.WorldTime(), 1u);
    EXPECT_EQ(element->updates, 1);
    EXPECT_EQ(world.Reserve(), 994u);
    world.SetSlowMotion(false);
    world.Update();
    EXPECT_EQ(world.WorldTime(), 2u);
    EXPECT_EQ(world.Reserve(), 995u);
}

TEST(KTEngineStep, ElementAnsweringFalseLeavesAndIsDeletedAfterTheStep)
{
    KTEngine world(nullptr, 800, 600);
    int deleted = 0;
    auto* first = new TestElement(KTElementKind::PlayerCharacter, 1.0f);
    auto* leaving = new TestElement(KTElementKind::PlayerCharacter, 2.0f);
    auto* last = new TestElement(KTElementKind::Effect, 3.0f);
    leaving->keep = false;
    leaving->deleted = &deleted;
    // Updates walk from the back: the element before the leaving one still runs after it, and
    // the leaving one is not yet deleted then.
    int deletedSeenByFirst = -1;
    first->onUpdate = [&] { deletedSeenByFirst = deleted; };
    for (auto* e : {first, leaving, last}) world.AddElement(e, true, true, -1);
    // The id is copied now because the element is deleted during Update, and asking it afterwards
    // would read freed memory.
    const int32_t leavingId = leaving->Id();
    // The view and the selection both refer to the leaving element by id. Both references must go
    // along with it, which is checked after the step.
    world.View().SetFollowedElement(leavingId);
    world.Selection() = {first->Id(), leavingId};
    // The queued elements are handed over after the updates.
    world.SequenceManager().CreateSequence(std::make_unique<KTSequenceElement>(1, 20, first->Id()));
    ASSERT_EQ(world.SequenceManager().QueuedCount(), 1u);
    EXPECT_EQ(world.Update(), EndCode::None);
    // The leaving element stands between these two in the walk, so a count of one for each shows
    // that its removal neither skips a neighbour nor updates it twice.
    EXPECT_EQ(first->updates, 1);
    EXPECT_EQ(last->updates, 1);
    EXPECT_EQ(deletedSeenByFirst, 0);
    EXPECT_EQ(deleted, 1);
    EXPECT_EQ(world.FindById(leavingId), nullptr);
    EXPECT_EQ(world.PlayerCharacters(), std::vector<int32_t>{first->Id()});
    EXPECT_EQ(world.View().FollowedElement(), -1);
    EXPECT_EQ(world.Selection(), std::vector<int32_t>{first->Id()});
    EXPECT_EQ(world.DisplayList().size(), 2u);
    EXPECT_EQ(world.SequenceManager().QueuedCount(), 0u);
}

TEST(KTEngineStep, AnElementItsOwnUpdateTookOutIsDeletedOnceAfterTheStep)
{
    KTEngine world(nullptr, 800, 600);
    AddGroup(world);
    int deleted = 0;
    // One takes itself out and goes on answering true, one takes itself out and then answers
    // false as well: each leaves every list at once and is deleted once, after the step.
    auto* stays = new TestElement(KTElementKind::Civilian);
    auto* answersFalse = new TestElement(KTElementKind::Civilian);
    answersFalse->keep = false;
    int deletedDuringStep = -1;
    for (TestElement* e : {stays, answersFalse}) {
        e->deleted = &deleted;
        // The callback runs inside the element's own update, so the object must survive the call
        // that removes it. The counter is read right after the removal, and a value of 0 proves
        // that the deletion was put off.
        e->onUpdate = [&world, &deleted, &deletedDuringStep, e] {
            world.RemoveAndDeleteAfterStep(e);
            deletedDuringStep = deleted;
        };
        world.AddElement(e, true, true, -1);
    }
    const int32_t ids[] = {stays->Id(), answersFalse->Id()};
    world.Update();
    EXPECT_EQ(deletedDuringStep, 0);
    // The element that answered false had already been taken out, so its deletion was asked for in
    // two ways; a total of 2 for two elements shows it happened once.
    EXPECT_EQ(deleted, 2);
    for (int32_t id : ids) EXPECT_EQ(world.FindById(id), nullptr);
    EXPECT_TRUE(world.Npcs().empty());

    // Asked outside a step: out at once, deleted by the next step.
    auto* later = new TestElement(KTElementKind::Civilian);
    later->deleted = &deleted;
    world.AddElement(later, true, true, -1);
    world.RemoveAndDeleteAfterStep(later);
    // Calling Id() on the removed element is valid here because it is deleted only by the next
    // step. After that Update the pointer must no longer be used.
    EXPECT_EQ(world.FindById(later->Id()), nullptr);
    EXPECT_EQ(deleted, 2);
    world.Update();
    EXPECT_EQ(deleted, 3);
}

TEST(KTEngineStep, TimedElementsEndAfterTheirSteps)
{
    KTEngine world(nullptr, 800, 600);
    AddGroup(world);
    // These live on the stack, so the world must never delete them; it counts them down and tells
    // them when they end.
    TimedElement three(3), one(1), zero(0);
    for (auto* t : {&three, &one, &zero}) world.AddTimedElement(t);
    world.Update();
    EXPECT_EQ(one.ended, 1);
    EXPECT_EQ(three.ended, 0);
    world.Update();
    world.Update();
    EXPECT_EQ(three.ended, 1);
    // The element ended in the first step, and two more steps have not ended it again, so it left
    // the list when its count ran out.
    EXPECT_EQ(one.ended, 1);
    // Only a count of 1 ends: one recorded as 0 counts on below zero.
    EXPECT_EQ(zero.ended, 0);
    EXPECT_EQ(zero.steps, -3);
}

TEST(KTEngineStep, LostAndWonEndInTheSameStep)
{
    {
        // A lost mission ends the step before the elements are updated, hence the count of 0. The
        // request also persists: a further Update gives the same end code again.
        KTEngine world(nullptr, 800, 600);
        auto* element = new TestElement(KTElementKind::Effect);
        world.AddElement(element, true, true, -1);
        world.RequestLost();
        EXPECT_EQ(world.Update(), EndCode::FailedToTitle);
        EXPECT_EQ(element->updates, 0);
        EXPECT_EQ(world.Update(), EndCode::FailedToTitle);
    }
    {
        // The won flag with an end code posts the leave command, which the world itself takes.
        testsupport::InstalledPages pages;  // the newspaper of a won mission
        KTEngine world(nullptr, 800, 600);
        world.RequestWon(1);
        EXPECT_EQ(world.Update(), EndCode::Accomplished);
        EXPECT_TRUE(world.EndNow());
    }
}

// Finished sequences stay in the list until the tick count reaches a multiple of 256. After 255
// calls the sequence is finished but still held, and the next call removes it. The second round
// ends at tick 512 and shows that the clearing repeats.
TEST(KTEngineStep, RemovingFinishedSequencesEvery256Ticks)
{
    KTEngine world(nullptr, 800, 600);
    AddGroup(world);
    KTSequenceManager& manager = world.SequenceManager();
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        // A world command that ends when the queue hands it over, in the first step.
        manager.CreateSequence(
            std::make_unique<KTSequenceElement>(1, static_cast<int32_t>(WorldCommand::DisplayMap), -1));
        for (int i = 0; i < 255; ++i) world.Update();
        ASSERT_EQ(manager.SequenceCount(), 1u);
        EXPECT_TRUE(manager.SequenceAt(0).IsFinished());
        world.Update();
        EXPECT_EQ(manager.SequenceCount(), 0u);
    }
}

}  // namespace

namespace {

// Of the three actors that take part, a and b share the square from 15 to 20, and a and c share x
// from 0 to 5 and y from 10 to 20. That makes two pairs and so two commands.
TEST(KTEngineStep, SeparationGivesOneCommandPerOverlappingPair)
{
    KTEngine world(nullptr, 800, 600);
    AddGroup(world);
    KTSequenceManager& manager = world.SequenceManager();
    // a overlaps b and c; b and c are apart; d overlaps everything but does not take part.
    const QFGeoBoundingBox2D boxes[] = {{0, 0, 20, 20}, {15, 15, 30, 30}, {-10, 10, 5, 30}, {0, 0, 30, 30}};
    std::vector<TestElement*> e;
    for (int i = 0; i < 4; ++i) {
        e.push_back(new TestElement(KTElementKind::Civilian));
        e.back()->ground = boxes[i];
        e.back()->separates = i < 3;
        world.AddElement(e.back(), true, true, -1);
    }
    // The generator is seeded with the same number before the call and again before the
    // expectation, so the test replays the same draws. This works because one number is drawn per
    // overlapping pair, in the order of the pairs; an additional draw would shift the results.
    QFSeedRandom(77);
    world.SeparateOverlappingActors();
    // Pairs from the back: (c, a), then (b, a); an odd number picks the first of the pair.
    QFSeedRandom(77);
    const int32_t first = (QFRandom() & 1) ? e[2]->Id() : e[0]->Id();
    const int32_t second = (QFRandom() & 1) ? e[1]->Id() : e[0]->Id();
    const int32_t command = static_cast<int32_t>(ActorCommand::SeparateOverlap);
    EXPECT_EQ(Damages(manager).damages,
              (std::vector<std::pair<int32_t, int32_t>>{{first, command}, {second, command}}));
    EXPECT_EQ(Damages(manager).values, (std::vector<std::pair<int32_t, int32_t>>{{0, 0}, {0, 0}}));
    // The step runs it on every fifth tick only.
    while (manager.SequenceCount() > 0) manager.DeleteSequenceAt(0);
    // The direct call above did not advance the tick, so these are ticks 1 to 4 and the next one
    // is the fifth. The old sequences had to be deleted first, or their commands would still be
    // counted.
    for (int i = 0; i < 4; ++i) world.Update();
    EXPECT_TRUE(Damages(manager).damages.empty());
    world.Update();
    // The boxes have not moved, so the same two pairs are found again.
    EXPECT_EQ(Damages(manager).damages.size(), 2u);
}

}  // namespace

namespace {

// Out of action as its record shows it: dead, unconscious, or only bound (tied, handcuffed or
// carried).
enum class Shape { Fine, Dead, Unconscious, Bound };

// A player character whose countdown and condition are set by the test. A bound one is out of
// action yet neither dead nor unconscious, which lets the test tell these conditions apart.
class CountdownPC : public TestElement {
public:
    CountdownPC(int32_t steps, Shape shape_)
        : TestElement(KTElementKind::PlayerCharacter), countdown(steps), shape(shape_)
    {
    }
    bool TickReinforcementCountdown() override
    {
        if (countdown < 0) return false;
        // The comparison uses the value before the decrement, so a countdown of 2 answers false,
        // false, true and then rests at -1. From there the check above keeps it switched off, and
        // true is given once.
        if (countdown-- == 0) return true;
        return false;
    }
    bool OutOfAction() const override { return shape != Shape::Fine; }
    bool IsDead() const override { return shape == Shape::Dead; }
    bool IsUnconscious() const override { return shape == Shape::Unconscious; }
    int32_t countdown;
    Shape shape;
};

// Answers that a selection exists, so that the bus lets deselections through.
class SelectingWorld : public KTMessengerWorld {
public:
    // The object registers itself as the bus's world for as long as it lives, and its destructor
    // sets that back to null so that no pointer to a dead object remains.
    SelectingWorld() { KTMessengerWorld::Set(this); }
    ~SelectingWorld() override { KTMessengerWorld::Set(nullptr); }
    uint32_t GetPCCount() override { return 0; }
    KTElement* GetPC(uint32_t) override { return nullptr; }
    bool IsPCReady(KTElement*) override { return false; }
    bool IsSelected(KTElement*) override { return true; }
    uint32_t GetSelectionCount() override { return 1; }
};

// Collects the codes of element commands while it exists; it joins the messenger when built and
// leaves it when destroyed. Messages of other types fail the cast and are not recorded.
class ElementCommands : public KTMessageListener {
public:
    ElementCommands() { KTMessenger::GetInstance()->AddListener(this); }
    ~ElementCommands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* data = dynamic_cast<KTMessageData*>(&message)) codes.push_back(data->code);
        return false;
    }
    std::vector<ElementCommand> codes;
};

// The reinforcement countdown of each player character calls the reinforcements once, in the
// step it runs out; dead and unconscious characters leave the selection, the last first, and a
// bound one stays selected.
TEST(KTEngineStep, ReinforcementCountdownsAndOutOfActionSelection)
{
    // This must be in place before the first step, since the deselections are sent over the bus,
    // which asks it whether a selection exists.
    SelectingWorld selecting;
    ElementCommands commands;
    KTEngine world(nullptr, 800, 600);
    auto* soon = new CountdownPC(0, Shape::Fine);
    auto* later = new CountdownPC(2, Shape::Dead);
    auto* off = new CountdownPC(-1, Shape::Unconscious);
    auto* fine = new CountdownPC(-1, Shape::Fine);
    auto* tied = new CountdownPC(-1, Shape::Bound);
    for (CountdownPC* pc : {soon, later, off, fine, tied}) world.AddElement(pc, true, true, -1);
    // The dead and the unconscious are mixed with the two who must stay, so the removal has to
    // pick out single entries instead of cutting off one end.
    world.Selection() = {later->Id(), fine->Id(), off->Id(), tied->Id()};
    std::vector<size_t> calls;
    for (int step = 0; step < 4; ++step) {
        // The log is emptied before each step, so each count belongs to one step alone.
        commands.codes.clear();
        world.Update();
        calls.push_back(static_cast<size_t>(
            std::count(commands.codes.begin(), commands.codes.end(), ElementCommand::CallReinforcements)));
        // The world takes the dead and the unconscious out at the first step, not the bound.
        EXPECT_EQ(std::count(commands.codes.begin(), commands.codes.end(), ElementCommand::Deselect),
                  step == 0 ? 2 : 0)
            << step;
    }
    // The countdown of 0 fires in the first step and the one of 2 in the third. The latter belongs
    // to the dead character, whose countdown therefore keeps running after it has left the
    // selection.
    EXPECT_EQ(calls, (std::vector<size_t>{1, 0, 1, 0}));
    EXPECT_EQ(soon->countdown, -1);
    EXPECT_EQ(later->countdown, -1);
}

TEST(KTEngineStep, ASequenceElementTheSequenceSideForgetsIsNeverReachedAgain)
{
    KTEngine world(nullptr, 800, 600);
    AddGroup(world);
    auto timed = std::make_unique<TimedElement>(1);
    auto camera = std::make_unique<TimedElement>(5);
    TimedElement kept(1);
    world.AddTimedElement(timed.get());
    world.AddTimedElement(&kept);
    world.View().SetCameraElement(camera.get());
    // The world holds plain pointers to both elements, so they must be forgotten before they are
    // freed; otherwise the next Update would reach freed memory through the timed list or the
    // view's camera.
    world.ForgetSequenceElement(timed.get());
    world.ForgetSequenceElement(camera.get());
    timed.reset();
    camera.reset();
    EXPECT_EQ(world.View().CameraElement(), nullptr);
    world.Update();
    // The element that was not forgotten still ends on time, so taking its neighbour out leaves
    // the rest of the timed list intact.
    EXPECT_EQ(kept.ended, 1);
}

TEST(KTEngineStep, TheLevelSeesTheWorldsTick)
{
    KTEngine world(nullptr, 800, 600);
    for (int i = 0; i < 3; ++i) world.Update();
    // Nothing in the test registers the world: building a KTEngine makes it the current
    // KTLevelWorld, whose tick then follows the number of Update calls.
    ASSERT_EQ(KTLevelWorld::Current(), &world);
    EXPECT_EQ(KTLevelWorld::Current()->WorldTick(), 3u);
}

// Pending targets are cleared on leaving the slowed world, not on entering it, and for the player
// characters alone. The soldier is placed between two of them to show that the loop passes over it
// and goes on.
TEST(KTEngineStep, LeavingTheSlowedWorldDropsThePendingTargetsOfThePlayerCharacters)
{
    KTEngine world(nullptr, 800, 600);
    std::vector<TestElement*> added;
    for (uint32_t kind :
         {KTElementKind::PlayerCharacter, KTElementKind::Soldier, KTElementKind::PlayerCharacter}) {
        added.push_back(new TestElement(kind));
        world.AddElement(added.back(), true, true, -1);
    }
    world.SetSlowMotion(true);
    for (TestElement* e : added) EXPECT_EQ(e->pendingCleared, 0);
    world.SetSlowMotion(false);
    EXPECT_EQ(added[0]->pendingCleared, 1);
    EXPECT_EQ(added[1]->pendingCleared, 0);
    EXPECT_EQ(added[2]->pendingCleared, 1);
}

}  // namespace
