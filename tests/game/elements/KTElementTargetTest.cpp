// Targets read from our TGET writer into a loaded world, with an assembled script class that
// counts each handler's calls: activations by command and by the characters' interactions, the
// intact test and the repeat flag, the cursors, the open flag's code object, scripts switched
// off, the fatal empty class name, and the savegame record.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptable.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTTitbit.h"
#include "game/world/PathWorld.h"
#include "support/DemoTreeCopy.h"
#include "support/HeadlessScreen.h"
#include "support/TestSupport.h"
#include "tools/ProfileTables.h"
#include "tools/ScriptAssembler.h"
#include "tools/ScriptNotingMachine.h"
#include "tools/TargetFiles.h"

#include "HumanFixture.h"

namespace {

using fixtures::TargetRecord;
using T = KTElementTarget;

// Each handler counts its calls in a member of its own and keeps the element it was told of.
enum Member : int { Shot = 0, Open = 4, Hand = 8, Exploded = 12, Hit = 16, Who = 20, Initialized = 24 };

// Builds the assembly text of one handler. Registers named H are the object's members and S its
// stack, both addressed by byte offset. Handler("ActivatedByOpen", 4) emits "addi H4, H4, S0" to
// count the call, then reads parameter 0 into S0 and stores it in H20. There the copy is an
// addition with S4, which holds 0. H20 is shared by the five handlers, so it keeps only the latest
// caller.
std::string Handler(const char* name, int member)
{
    const std::string at = std::to_string(member);
    return std::string("function ") + name + "\n beginfunction 8, 0\n assignconsti S0, 1\n addi H" + at +
           ", H" + at + ", S0\n getparam S0, 0\n assignconsti S4, 0\n addi H20, S0, S4\n return\n";
}

// The member offsets written in this text must agree with the enum Member, because Count reads the
// members by those offsets. Initialize counts itself in H24 and leaves H20 alone, so a freshly
// loaded target still has 0 as the element it was told of.
std::string WatcherScript()
{
    return std::string("class Watcher\n") +
           "member int Shot 0\nmember int Open 4\nmember int Hand 8\nmember int Exploded 12\n"
           "member int Hit 16\nmember int Who 20\nmember int Initialized 24\n" +
           "function Initialize\n beginfunction 4, 0\n assignconsti S0, 1\n addi H24, H24, S0\n return\n" +
           Handler("ActivatedByShot", Shot) + Handler("ActivatedByOpen", Open) +
           Handler("ActivatedByHand", Hand) + Handler("ActivatedByExploded", Exploded) +
           Handler("ActivatedByHit", Hit);
}

// Fixture that gives each test a world, a sequence manager and the compiled Watcher class. A test
// usually builds a record with Watched, turns it into a live target with Load, drives it with
// Send, and reads the outcome from the script's own members through Count or Calls.
class TargetWorld : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        sprites = std::make_unique<testsupport::DemoEffectSprites>(dir.Path());
        // The code object, beside the demo's objects.
        fixtures::ProfileTable objects = fixtures::ProfileTable::Objects();
        // The row must be added before the table is written, read and finished, since the lookup
        // by the same profile id below depends on it. The other fields stay empty or zero because
        // the tests use this object only for its identity.
        fixtures::AddObjectRow(objects, {T::CodeProfile, "keycode", "", "", 0, 0, 0, 0, 0});
        testsupport::WriteFile(dir.Path() / "codes.csv", objects.Text());
        ASSERT_TRUE(KTProfileManager::GetInstance()->ReadObjectTable((dir.Path() / "codes.csv").string()));
        KTProfileManager::GetInstance()->FinishObjectTable();
        code = KTProfileManager::GetInstance()->FindObjectProfile(
            KTProfileManager::ParseProfileId(T::CodeProfile));
        ASSERT_NE(code, nullptr);
        ASSERT_TRUE(scriptasm::AssembleToFile(WatcherScript(), (dir.Path() / "targets.scb").string(), error))
            << error;
        // The virtual machine gets the path without its extension, while the assembler wrote
        // "targets.scb".
        ASSERT_TRUE(QFSimpleVirtualMachine::Initialize((dir.Path() / "targets").string()));
        // The lookup captures the fixture and reads level only when it is called. That is why the
        // manager can be built before the world exists, but no actor may be looked up until the
        // next statement has filled level. An id whose element is not a sequence actor yields null
        // through the cast.
        manager = std::make_unique<KTSequenceManager>([this](int32_t id) -> KTSequenceActor* {
            return dynamic_cast<KTSequenceActor*>(level->world->FindById(id));
        });
        level = std::make_unique<worldtest::PathWorld>(pathtest::BlocksPlan());
        KTSequenceManager::SetCurrent(manager.get());
        // The switch is global to the program, so the earlier value is kept for TearDown to put
        // back. It has to be on before a test loads a target, or no script object is bound.
        scriptsWere = KTScriptable::ScriptsOn();
        KTScriptable::SetScriptsOn(true);
    }
    void TearDown() override
    {
        // A test may leave the scripts switched off, so the saved value is restored here whatever
        // the test did. The current manager is cleared before the manager itself is destroyed, so
        // the global pointer never outlives it. GoogleTest also runs TearDown when SetUp stopped
        // at a failed assertion; resetting an empty pointer is harmless then.
        KTScriptable::SetScriptsOn(scriptsWere);
        KTSequenceManager::SetCurrent(nullptr);
        level.reset();
        manager.reset();
        QFSimpleVirtualMachine::Shutdown();
        sprites.reset();
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }

    // A watched target at (150, 150) with the flags, read from its record.
    static TargetRecord Watched(uint32_t flags)
    {
        TargetRecord record;
        record.x = 150, record.y = 150;
        record.activationFlags = flags;
        // The point where a character stands to work the target lies 40 below the target's own
        // position and 10 away from where AddPc places a character by default. The walking and
        // nearest-character tests rely on both distances.
        record.interactionX = 150, record.interactionY = 190;
        record.hasScript = 1;
        record.scriptClass = "Watcher";
        return record;
    }
    // Writes the record to a file, loads a new target from it and puts the target into the world.
    // The target is not deleted here, and the reference is used until the test ends. The checks
    // are EXPECT and not ASSERT because GoogleTest's fatal assertions need a function that returns
    // void.
    T& Load(const TargetRecord& record)
    {
        const std::string path = (dir.Path() / "target.bin").string();
        testsupport::WriteFile(path, fixtures::TargetRecordBytes(record));
        auto* target = new T();
        QFFile file;
        EXPECT_EQ(file.Open(path, QFFile::ModeRead), 0);
        EXPECT_TRUE(target->LoadFromLevel(file, *level->world));
        // Ending exactly at the end of the file shows that the reader consumed the whole record,
        // with no field skipped or read twice.
        EXPECT_EQ(file.Position(), file.Size());
        level->world->AddElement(target, true, true, -1);
        return *target;
    }
    T& LoadWatched(uint32_t flags) { return Load(Watched(flags)); }

    humantest::TestHuman& AddPc(float x = 150, float y = 200)
    {
        auto* pc = new humantest::TestHuman(KTElementKind::PlayerCharacter);
        // Sector and position are set before the character joins the world, so it is never in
        // there without a place.
        pc->Where().sector = level->Area();
        pc->PlaceAt(QFVector3(x, y, 0));
        level->world->AddElement(pc, false, true, -1);
        return *pc;
    }
    // An object of the profile in the character's hands or among what it carries.
    int32_t Give(humantest::TestHuman& pc, const KTObjectProfile* profile, bool inHand)
    {
        auto* object = new KTElementObject();
        object->InitFromProfile(profile, nullptr, nullptr, 0);
        level->world->AddElement(object, false, true, -1);
        // An object in the hand is recorded only in heldObjectId, and a carried one only in the
        // character's items. The cursor and acceptance tests need the two cases apart: a weapon
        // counts when held, the code object when carried.
        if (inHand)
            pc.heldObjectId = object->Id();
        else
            pc.character->AddItem(object->Id());
        return object->Id();
    }

    // Copies four bytes out of the script object's member block at the given byte offset. The
    // target must have a bound script object, because its machine is used without a check; a
    // target loaded with scripts off must not be passed here or to Calls.
    static int32_t Count(T& target, int member)
    {
        int32_t value = 0;
        std::memcpy(&value, target.Machine()->Members().At(static_cast<uint32_t>(member)), sizeof value);
        return value;
    }
    // The calls of every handler, in member order.
    static std::vector<int32_t> Calls(T& target)
    {
        // The order follows the member offsets, so a handler's place in the result is its offset
        // divided by 4: Exploded at 12 is entry 3.
        return {Count(target, Shot), Count(target, Open), Count(target, Hand), Count(target, Exploded),
                Count(target, Hit)};
    }
    // A command for the target from the acting element, started as the manager starts it.
    KTSequenceElement& Send(T& target, ActorCommand type, int32_t actingId, int32_t animation = -1)
    {
        // The command's class depends on what it has to carry. An animation number of 0 or more
        // makes a generic command with the number in field 26 and ignores the acting id; -1 means
        // no animation, because 0 is a valid one. UseObject carries only the acting element, and
        // the remaining types are sent as damage.
        std::unique_ptr<KTSequenceElement> command;
        if (animation >= 0) {
            auto generic =
                std::make_unique<KTSequenceElementGeneric>(1, static_cast<int32_t>(type), target.Id());
            generic->AddField(26, animation);
            command = std::move(generic);
        } else if (type == ActorCommand::UseObject) {
            command = std::make_unique<KTSequenceElementDerived>(1, static_cast<int32_t>(type), target.Id(),
                                                                 actingId);
        } else {
            command = std::make_unique<KTSequenceElementDamage>(1, static_cast<int32_t>(type), target.Id(),
                                                                actingId, -1, 10, 0, 0.0f);
        }
        // The reference is taken before ownership moves into the manager, as the pointer is empty
        // afterwards. RunQueue works the command off before Send returns, so callers can check its
        // state at once.
        KTSequenceElement& sent = *command;
        manager->CreateSequence(std::move(command));
        manager->RunQueue();
        return sent;
    }
    // A point on the target's picture.
    static QFGeoPoint2D OnPicture(T& target)
    {
        // The screen position is the picture's corner of reference; 12 further in both directions
        // lands on the picture for the target these tests load.
        const QFGeoPoint2D at = target.Sprite().placement.screenPosition;
        return QFGeoPoint2D(at.x + 12, at.y + 12);
    }
    // The sequences registered for the actor.
    std::vector<KTSequence*> SequencesOf(int32_t actorId)
    {
        // Looks only at the first element of each sequence. A follow-up attached to a walk is
        // therefore not found here and has to be reached through the walk itself.
        std::vector<KTSequence*> found;
        for (uint32_t i = 0; i < manager->SequenceCount(); ++i) {
            KTSequence& sequence = manager->SequenceAt(i);
            if (sequence.ElementCount() > 0 && sequence.ElementAt(0).actorId == actorId)
                found.push_back(&sequence);
        }
        return found;
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    // What the world asks of the characters' hands, as the program answers it.
    KTElementsPlayerControl control;
    // Members are destroyed in reverse order, so the world goes before the manager and both go
    // before the scratch directory, the same order that TearDown follows.
    std::unique_ptr<testsupport::DemoEffectSprites> sprites;
    std::unique_ptr<KTSequenceManager> manager;
    std::unique_ptr<worldtest::PathWorld> level;
    // Not owned: it points into the profile manager's table. Tests compare it by address and hand
    // it to Give.
    const KTObjectProfile* code = nullptr;
    bool scriptsWere = false;
};

TEST_F(TargetWorld, TheRecordReadsBackFieldByField)
{
    TargetRecord record = Watched(T::OpenFlag | T::ShotFlag);
    // The values are picked so that a conversion shows. The height is added to y, so 150 with z 30
    // must come back as 180.
    record.z = 30;
    // 0x15 is 21 and must come back as 5, so the bit worth 16 is dropped. It becomes the target
    // direction, while the current direction stays 0.
    record.direction = 0x15;
    record.animation = 1;
    record.layer = 0;
    record.outline = {{1, 2}, {3, 4}, {5, 6}};
    // A nonzero value other than 1, to show that the loaded flag is reduced to 1.
    record.shaded = 7;
    record.hasDebris = 1;
    record.debrisType = 5;
    record.debris = {{10.0f, 20.0f, 30.0f}, {-1.5f, 2.0f, 0.5f}};
    record.npcDetection = 1;
    record.shown = 0;
    T& target = Load(record);
    EXPECT_EQ(target.ClassCode(), KTElementClassCode::Target);
    const KTPositionInterface& at = target.Placement();
    EXPECT_EQ(at.worldPosition.x, 150.0f);
    EXPECT_EQ(at.worldPosition.y, 180.0f);
    EXPECT_EQ(at.worldPosition.z, 30.0f);
    EXPECT_EQ(at.targetDirection, 5);
    EXPECT_EQ(at.direction, 0);
    EXPECT_NE(at.sector, nullptr);
    EXPECT_EQ(target.animation, 1u);
    EXPECT_EQ(target.Sprite().row, 16u);  // the worked animation's first row
    EXPECT_EQ(target.activationFlags, T::OpenFlag | T::ShotFlag);
    EXPECT_EQ(target.CodeObject(), code);
    EXPECT_EQ(target.interactionPosition.x, 150.0f);
    EXPECT_EQ(target.interactionPosition.y, 190.0f);
    EXPECT_NE(target.interactionPosition.sector, nullptr);
    EXPECT_EQ(target.outline.size(), 3u);
    EXPECT_EQ(target.shadedDraw, 1);
    // The record's shown value is 0, yet this flag is 1: the record's value appears in
    // IsShownTarget instead, so the two must not be confused.
    EXPECT_EQ(target.alwaysShown, 1);
    // A debris point stands its height above its ground point.
    ASSERT_EQ(target.debrisPoints.size(), 2u);
    EXPECT_EQ(target.debrisType, 5u);
    // The height is added to y here as well: 20 + 30 gives 50, and in the next point 2 + 0.5 gives
    // 2.5. The z value itself is kept.
    EXPECT_EQ(target.debrisPoints[0], QFVector3(10.0f, 50.0f, 30.0f));
    EXPECT_EQ(target.debrisPoints[1], QFVector3(-1.5f, 2.5f, 0.5f));
    EXPECT_TRUE(target.IsDetectedByNpcs());
    EXPECT_FALSE(target.IsShownTarget());
    EXPECT_EQ(target.scriptClass, "Watcher");
    EXPECT_TRUE(target.HasScriptObject());
    EXPECT_EQ(Count(target, Initialized), 1);
    // Without the open flag no code object is looked up.
    EXPECT_EQ(LoadWatched(T::HandFlag).CodeObject(), nullptr);
}

TEST_F(TargetWorld, EachAcceptedActivationCallsItsHandlerOnceWithTheActingElement)
{
    struct Row {
        ActorCommand type;
        uint32_t flag;
        int member;
    };
    // The pairs do not follow the names: the Hit command needs the exploded flag and HitPlain the
    // hit flag. Swapping them would call the wrong handler.
    const Row rows[] = {
        {ActorCommand::UseObject, T::HandFlag, Hand},
        {ActorCommand::Hit, T::ExplodedFlag, Exploded},
        {ActorCommand::HitPlain, T::HitFlag, Hit},
        {ActorCommand::HitFromDirection, T::ShotFlag, Shot},
    };
    const uint32_t all = T::ShotFlag | T::OpenFlag | T::HandFlag | T::ExplodedFlag | T::HitFlag;
    for (const Row& row : rows) {
        SCOPED_TRACE(static_cast<int>(row.type));
        // The first round has all five flags set, so a command reaching more than its own handler
        // would show in another counter. The second lacks just the row's flag, so none of the
        // other four may stand in for it.
        for (uint32_t flags : {all, all & ~row.flag}) {
            T& target = LoadWatched(flags);
            KTSequenceElement& command = Send(target, row.type, 77);
            // The command finishes in both rounds. A target that refuses an activation must still
            // complete it, or the sequence would stay stuck on it.
            EXPECT_EQ(command.state, KTCommandState::Done);
            std::vector<int32_t> expected(5, 0);
            if (flags & row.flag) expected[static_cast<size_t>(row.member / 4)] = 1;
            EXPECT_EQ(Calls(target), expected) << flags;
            // The script is told a script handle built from the id, not the bare 77. Where no
            // handler ran, the member keeps its initial 0.
            EXPECT_EQ(static_cast<uint32_t>(Count(target, Who)),
                      flags & row.flag ? KTScriptHandle::Element(77) : 0u);
        }
    }
    // The open activation comes from the character's act, which reaches the target as an
    // element; another value calls nothing.
    T& target = LoadWatched(all);
    KTElement& element = target;
    element.Activate(T::OpenFlag, 5);
    element.Activate(0x4, 5);
    EXPECT_EQ(Calls(target), (std::vector<int32_t>{0, 1, 0, 0, 0}));
    // A command the target does not know is left alone.
    KTSequenceElement& other = Send(target, ActorCommand::Strike, 5);
    EXPECT_NE(other.state, KTCommandState::Done);
}

// The target is the current self while it handles a command; a human's act of opening it,
// and its "Initialize", run with the self of their caller.
TEST_F(TargetWorld, TheTargetIsTheCurrentSelfOnlyWhileItHandlesACommand)
{
    using scripttest::NotingHandler;
    // This Watcher replaces the counting one for the test. Each note holds the handler's number,
    // its argument and the current element at the time; Initialize is noted without an argument,
    // which gives the 0 in the expected list.
    scripttest::NotingScripts scripts("class Watcher\n" + NotingHandler("Initialize", 1, false, nullptr) +
                                          NotingHandler("ActivatedByHand", 2, true, nullptr) +
                                          NotingHandler("ActivatedByOpen", 3, true, nullptr),
                                      dir.Path());
    ASSERT_TRUE(scripts.Loaded()) << scripts.Error();
    // Sets a known self for the caller, so the -1 expected in the first and third notes is the
    // value the target left untouched.
    KTScriptable::SetCurrentElement(-1);
    T& target = LoadWatched(T::HandFlag | T::OpenFlag);
    Send(target, ActorCommand::UseObject, 77);
    KTElement& element = target;
    element.Activate(T::OpenFlag, 5);
    const int32_t acting = static_cast<int32_t>(KTScriptHandle::Element(77));
    const int32_t opening = static_cast<int32_t>(KTScriptHandle::Element(5));
    EXPECT_EQ(scripttest::Notes(),
              (std::vector<scripttest::Note>{{1, 0, -1}, {2, acting, target.Id()}, {3, opening, -1}}));
    // The self is put back once the command is done. Otherwise later script code would run as this
    // target.
    EXPECT_EQ(KTScriptable::CurrentElement(), -1);
}

TEST_F(TargetWorld, ASecondShotDoesNothingUnlessRepeatedOrPutBackToRowZero)
{
    struct Row {
        const char* name;
        bool repeat;
        int32_t backTo;  // a script's animation command after the first shot, -1 for none
        int32_t shots;
    };
    const Row rows[] = {
        {"worked", false, -1, 1}, {"repeat flag", true, -1, 2}, {"back to row 0", false, 0, 2}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        T& target = LoadWatched(T::ShotFlag | T::HitFlag);
        target.repeat = row.repeat ? 1 : 0;
        Send(target, ActorCommand::HitFromDirection, 3);
        // The script shows the destroyed target.
        target.SetAnimation(1);
        EXPECT_EQ(target.animationMode, PlayMode::HoldLast);
        EXPECT_NE(target.Sprite().row, 0u);
        if (row.backTo >= 0) {
            // Animation 0 is passed as a real number here, which is why Send uses -1 for none. It
            // returns the target to looping on row 0 and makes it intact again, without touching
            // the repeat flag.
            KTSequenceElement& back = Send(target, ActorCommand::ScriptAnimationOnce, -1, row.backTo);
            EXPECT_EQ(back.state, KTCommandState::Done);
            EXPECT_EQ(target.animationMode, PlayMode::Loop);
        }
        Send(target, ActorCommand::HitFromDirection, 3);
        Send(target, ActorCommand::HitPlain, 3);
        EXPECT_EQ(Count(target, Shot), row.shots);
        // The plain hit is sent only in the second round, so it counts one less than the shots: 1
        // shot and 0 hits for the worked target, 2 shots and 1 hit for the other rows.
        EXPECT_EQ(Count(target, Hit), row.shots - 1);
    }
}

TEST_F(TargetWorld, WithScriptsOffTheScriptBlockIsReadNothingIsBoundAndCommandsStillFinish)
{
    KTScriptable::SetScriptsOn(false);
    TargetRecord record = Watched(T::ShotFlag | T::HandFlag);
    record.shown = 0;  // read past the script block
    T& unbound = Load(record);
    // The class name is still read with scripts off. Skipping the block would leave the reader in
    // the wrong place for the fields behind it, such as the shown value checked below.
    EXPECT_EQ(unbound.scriptClass, "Watcher");
    EXPECT_FALSE(unbound.HasScriptObject());
    EXPECT_FALSE(unbound.IsBound());
    EXPECT_FALSE(unbound.IsShownTarget());
    // A target bound while scripts were on calls nothing once they are off.
    KTScriptable::SetScriptsOn(true);
    T& bound = LoadWatched(T::ShotFlag | T::HandFlag);
    KTScriptable::SetScriptsOn(false);
    for (T* target : {&unbound, &bound}) {
        for (ActorCommand type : {ActorCommand::UseObject, ActorCommand::HitFromDirection})
            EXPECT_EQ(Send(*target, type, 3).state, KTCommandState::Done);
        // Animation commands do not depend on the scripts: the target changes its play mode with
        // or without a bound script object.
        EXPECT_EQ(Send(*target, ActorCommand::ScriptAnimationRepeat, -1, 1).state, KTCommandState::Done);
        EXPECT_EQ(target->animationMode, PlayMode::OnceHold);
    }
    // Only the bound target can be asked, since the other has no script members to read.
    EXPECT_EQ(Calls(bound), std::vector<int32_t>(5, 0));
}

TEST_F(TargetWorld, AnEmptyOrUnknownScriptClassNameStopsLoading)
{
    struct Row {
        const char* name;
        const char* fatal;
    };
    const Row rows[] = {
        {"", "Script error: a scripted object had no valid script class name."},
        {"Nobody",
         "ICH GLAUB' DEIN SCHWEIN PFEIFT : Structural error in KTM, an Actor has got a script reference "
         "that does not exist !"}};
    for (const Row& row : rows) {
        TargetRecord record = Watched(T::HandFlag);
        record.scriptClass = row.name;
        const std::string path = (dir.Path() / "target.bin").string();
        testsupport::WriteFile(path, fixtures::TargetRecordBytes(record));
        // Kept on the stack and never added to the world, because loading is expected to stop
        // inside LoadFromLevel.
        T target;
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        testsupport::ExpectFatal([&] { target.LoadFromLevel(file, *level->world); }, row.fatal);
    }
}

TEST_F(TargetWorld, AHandActivationWithoutItsFlagIsNotOfferedAndTheCursorStaysThePointer)
{
    humantest::TestHuman& pc = AddPc();
    level->world->Selection() = {pc.Id()};
    struct Row {
        uint32_t flags;
        bool accepted;
        uint16_t cursor;
    };
    const Row rows[] = {{T::ShotFlag | T::HitFlag | T::ExplodedFlag, false, CursorId::Pointer},
                        {T::HandFlag, true, CursorId::TargetHand}};
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        T& target = LoadWatched(row.flags);
        EXPECT_EQ(target.AcceptsInteraction(T::ActorInteraction, OnPicture(target), pc.Id()), row.accepted);
        // Beside the picture nothing is offered.
        EXPECT_FALSE(target.AcceptsInteraction(T::ActorInteraction, QFGeoPoint2D(600, 600), pc.Id()));
        // The cursor follows the same rule as the acceptance above: the hand appears only with the
        // hand flag, and otherwise the pointer stays.
        target.SetInteractionCursor(T::ActorInteraction, pc.Id());
        EXPECT_EQ(level->world->ShownCursor(), row.cursor);
        // A plain interaction is never a target's.
        EXPECT_FALSE(target.AcceptsInteraction(1, OnPicture(target), pc.Id()));
        // In the second row the hand cursor is showing at this moment, so the check also proves
        // that an interaction of another kind sets it back to the pointer.
        target.SetInteractionCursor(1, pc.Id());
        EXPECT_EQ(level->world->ShownCursor(), CursorId::Pointer);
    }
}

TEST_F(TargetWorld, AWeaponInHandIsOfferedOnlyTheActivationsOfItsKind)
{
    KTObjectProfile gun, club, stuff;
    gun.type = KTObjectType::Gun;
    club.type = KTObjectType::Club;
    // The subtype does not matter for the acceptance rows but decides the knife cursor checked
    // further down.
    club.subtype = KTObjectSubtype::Knife;
    stuff.type = KTObjectType::Stuff;
    struct Row {
        const KTObjectProfile* held;
        uint32_t flags;
        bool accepted;
    };
    // A held object limits the offer to its own kind: a gun to the shot flag, a club to the hit
    // flag. The hand flag does not help while something is held, and other objects are refused
    // even with all bits set.
    const Row rows[] = {{&gun, T::ShotFlag, true},
                        {&gun, T::HitFlag | T::HandFlag, false},
                        {&club, T::HitFlag, true},
                        {&club, T::ShotFlag | T::HandFlag, false},
                        {&stuff, 0xFFFFFFFF, false}};
    for (const Row& row : rows) {
        humantest::TestHuman& pc = AddPc();
        Give(pc, row.held, true);
        T& target = LoadWatched(row.flags);
        EXPECT_EQ(target.AcceptsInteraction(T::ActorInteraction, OnPicture(target), pc.Id()), row.accepted)
            << static_cast<int>(row.held->type) << " " << row.flags;
    }
    // A knife shows its cursor; with empty hands a selected gun keeps the hand from being offered.
    humantest::TestHuman& armed = AddPc();
    Give(armed, &club, true);
    T& target = LoadWatched(T::HandFlag | T::HitFlag);
    target.SetInteractionCursor(T::ActorInteraction, armed.Id());
    EXPECT_EQ(level->world->ShownCursor(), CursorId::NpcKnife);
    humantest::TestHuman& bare = AddPc();
    humantest::TestHuman& gunner = AddPc(300, 300);
    Give(gunner, &gun, true);
    // The bare-handed character stands 10 from the interaction point and the gunner far off at
    // (300, 300), so the refusal comes from the gun in the selection and not from distance. With
    // the gunner deselected the same question is answered with yes.
    level->world->Selection() = {bare.Id(), gunner.Id()};
    EXPECT_FALSE(target.AcceptsInteraction(T::ActorInteraction, OnPicture(target), bare.Id()));
    level->world->Selection() = {bare.Id()};
    EXPECT_TRUE(target.AcceptsInteraction(T::ActorInteraction, OnPicture(target), bare.Id()));
}

TEST_F(TargetWorld, AnOpenFlaggedTargetBuildsTheOpenWalkOnlyForACarrierOfTheCodeObject)
{
    for (bool carries : {true, false}) {
        SCOPED_TRACE(carries);
        humantest::TestHuman& pc = AddPc();
        level->world->Selection() = {pc.Id()};
        if (carries) Give(pc, code, false);
        // Both flags are set to show that opening goes before the hand: a character without the
        // code object gets the refused cursor, not the hand.
        T& target = LoadWatched(T::OpenFlag | T::HandFlag);
        EXPECT_TRUE(target.AcceptsInteraction(T::ActorInteraction, OnPicture(target), pc.Id()));
        target.SetInteractionCursor(T::ActorInteraction, pc.Id());
        EXPECT_EQ(level->world->ShownCursor(), carries ? CursorId::TargetOpen : CursorId::TargetOpenRefused);
        // The result is true in both cases. A refused opening still uses up the interaction, and
        // only the missing walk tells it from an accepted one.
        EXPECT_TRUE(target.Interact(T::ActorInteraction, OnPicture(target), pc.Id(), 0));
        const std::vector<KTSequence*> walks = SequencesOf(pc.Id());
        ASSERT_EQ(walks.size(), carries ? 1u : 0u);
        if (!carries) continue;
        KTSequenceElement& walk = walks[0]->ElementAt(0);
        EXPECT_EQ(walk.type, static_cast<int32_t>(ActorCommand::Follow));
        ASSERT_TRUE(walk.followUp && walk.followUp->ElementCount() == 1);
        // A cast to a reference throws when the type is wrong, so the test fails here instead of
        // reading a field that does not exist.
        auto& act = dynamic_cast<KTSequenceElementDerived&>(walk.followUp->ElementAt(0));
        EXPECT_EQ(act.type, static_cast<int32_t>(ActorCommand::Activate));
        // The character is the actor and the target the value. For the hand it is the other way
        // round, with the target receiving the act.
        EXPECT_EQ(act.actorId, pc.Id());
        EXPECT_EQ(act.value, target.Id());
    }
}

TEST_F(TargetWorld, TheNearestEmptyHandedSelectedCharacterWalksUpAndTheTargetIsWorked)
{
    humantest::TestHuman& near = AddPc(150, 200);
    humantest::TestHuman& far = AddPc(500, 500);
    level->world->Selection() = {near.Id(), far.Id()};
    T& target = LoadWatched(T::HandFlag);
    // Distance is what decides here: both characters are selected and empty-handed, but near
    // stands 10 from the interaction point and far more than 450. Asking for the farther one
    // returns false and starts no walk.
    EXPECT_FALSE(target.Interact(T::ActorInteraction, OnPicture(target), far.Id(), 0));
    EXPECT_TRUE(SequencesOf(far.Id()).empty());
    EXPECT_TRUE(target.Interact(T::ActorInteraction, OnPicture(target), near.Id(), 0));
    const std::vector<KTSequence*> walks = SequencesOf(near.Id());
    ASSERT_EQ(walks.size(), 1u);
    KTSequenceElement& walk = walks[0]->ElementAt(0);
    EXPECT_EQ(walk.targetPosition.x, 150.0f);
    EXPECT_EQ(walk.targetPosition.y, 190.0f);
    ASSERT_TRUE(walk.followUp && walk.followUp->ElementCount() == 1);
    auto& act = dynamic_cast<KTSequenceElementDerived&>(walk.followUp->ElementAt(0));
    // The target itself receives the act once the character arrives.
    EXPECT_EQ(act.type, static_cast<int32_t>(ActorCommand::UseObject));
    EXPECT_EQ(act.actorId, target.Id());
    EXPECT_EQ(act.value, near.Id());
    // Registers the act directly, as if the walk had ended. The move empties walk.followUp, so the
    // act had to be checked before this.
    manager->RegisterSequence(std::move(walk.followUp));
    manager->RunQueue();
    EXPECT_EQ(Calls(target), (std::vector<int32_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(static_cast<uint32_t>(Count(target, Who)), KTScriptHandle::Element(near.Id()));
}

TEST_F(TargetWorld, TheSavegameRecordKeepsTheAnimationTheFlagsAndTheScriptsMembers)
{
    T& saved = LoadWatched(T::HandFlag);
    Send(saved, ActorCommand::UseObject, 9);
    Send(saved, ActorCommand::ScriptAnimationLoop, -1, 1);
    // Changed after loading so that the saved flags differ from the hand flag the copy is loaded
    // with. Equal flags at the end can then only come from the savegame.
    saved.activationFlags = T::ShotFlag | T::HitFlag;
    const std::string path = (dir.Path() / "target.sav").string();
    {
        // The inner block closes the file before it is opened again for reading.
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(saved.Serialize(out));
    }
    T& copy = LoadWatched(T::HandFlag);
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    testsupport::CollectWarnings warnings;  // the copy's element id differs
    // The same method writes or reads depending on how the file was opened. The copy has already
    // been loaded as a target with its own script object, whose counters were still 0 and are now
    // overwritten.
    ASSERT_TRUE(copy.Serialize(in));
    EXPECT_EQ(in.Position(), in.Size());
    EXPECT_EQ(copy.animation, 1u);
    EXPECT_EQ(copy.animationMode, PlayMode::LoopEndless);
    EXPECT_EQ(copy.Sprite().row, 16u);  // shown as saved, no longer intact
    EXPECT_EQ(copy.activationFlags, T::ShotFlag | T::HitFlag);
    EXPECT_EQ(Calls(copy), (std::vector<int32_t>{0, 0, 1, 0, 0}));
    EXPECT_EQ(static_cast<uint32_t>(Count(copy, Who)), KTScriptHandle::Element(9));
}

}  // namespace

TEST_F(TargetWorld, ShotHitOrBlownUpEachDebrisPointThrowsOneToNineTitbits)
{
    TargetRecord record = Watched(T::ShotFlag | T::ExplodedFlag | T::HandFlag);
    record.hasDebris = 1;
    record.debrisType = static_cast<uint32_t>(KTTitbitType::WindowSplinters);
    record.debris = {{150.0f, 150.0f, 10.0f}, {160.0f, 150.0f, 20.0f}};
    // A reference to the world's live list, so each size() below sees the titbits thrown since.
    const auto& titbits = level->world->Titbits().Titbits();
    for (ActorCommand type : {ActorCommand::HitFromDirection, ActorCommand::Hit}) {
        T& target = Load(record);
        // Taken after loading and anew for each target, because the titbits of the first command
        // may still be in the list.
        const size_t before = titbits.size();
        Send(target, type, 3);
        const size_t thrown = titbits.size() - before;
        // Two debris points with one to nine titbits each give at least 2 and at most 18.
        EXPECT_GE(thrown, 2u);
        EXPECT_LE(thrown, 18u);
        // A hand's work throws none; nor does a second shot at the worked target.
        target.SetAnimation(1);
        Send(target, ActorCommand::UseObject, 3);
        Send(target, type, 3);
        EXPECT_EQ(titbits.size() - before, thrown);
    }
}
