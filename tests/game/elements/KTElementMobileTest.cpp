// Mobile elements on a way of the world's network: the way-point programs they run (assembled
// by the fixture builder), their travel, their parts and their saved record.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/KTCodes.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/elements/KTElementMobile.h"
#include "game/level/KTBond.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTScriptable.h"
#include "game/level/KTSightObstacle.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sound/KTSoundSource.h"
#include "game/sound/KTSoundSourceManager.h"
#include "game/world/KTEngine.h"
#include "support/InstalledSound.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/LevelGridBuilder.h"
#include "tools/LevelZoneFiles.h"
#include "tools/MobileFiles.h"
#include "tools/ScriptAssembler.h"

namespace {

using namespace fixtures;

class MobileWorld : public ::testing::Test {
protected:
    // Also called by hand at the end of loop passes, so it runs again after the last pass;
    // resetting an empty world is harmless.
    void TearDown() override
    {
        world.reset();
        KTMessenger::DeleteInstance();
    }
    // A way of points at (x, 100) with the programs given, loaded into a fresh world; a mobile
    // with two parts starting at the first point.
    // A program text starting with kScript makes a scripted point, whose class is the rest.
    static constexpr const char* kScript = "script:";
    // Writes the points to a ways file, loads it into a new world and sets the mobile on way 0. It
    // stops short of PlaceAtStart, which runs the first point's program, so that a test can set
    // the direction, the shaking or the bonds beforehand. The reference stays valid until TearDown
    // or the next Make, as the world holds the mobile.
    KTElementMobile& Make(const std::vector<std::pair<float, std::string>>& points, bool withParts = true)
    {
        // No drawing object is passed: these tests step the world's elements and never draw a
        // view.
        world = std::make_unique<KTEngine>(nullptr, 320, 240);
        std::vector<WayPointRecord> way;
        for (const auto& [x, program] : points) {
            WayPointRecord record;
            record.place.x = static_cast<int16_t>(x);
            record.place.y = 100;
            record.data = program;
            // Searching backwards from position 0 can match only at the start, which makes this a
            // prefix test.
            if (program.rfind(kScript, 0) == 0) {
                record.hasScript = 1;
                // A scripted point carries its class name with a closing zero byte in place of
                // commands: "script:Stop" becomes the five bytes of "Stop" and the zero.
                record.data = program.substr(std::string(kScript).size()) + std::string(1, '\0');
            }
            way.push_back(record);
        }
        ByteWriter bytes;
        bytes.U32(1).Bytes(WaysBody({way}));
        const std::string path = (dir.Path() / "ways.bin").string();
        testsupport::WriteFile(path, bytes.Str());
        QFFile file;
        EXPECT_EQ(file.Open(path, QFFile::ModeRead), 0);
        world->Ways().LoadWays(file);
        auto* mobile = new KTElementMobile();
        // Tests that read a saved record into a bare KTElementMobile pass false, so that the saved
        // mobile has no parts either.
        if (withParts)
            for (int i = 0; i < 2; ++i) mobile->AddPart(new KTElementFXMasked());
        // The way is chosen before the mobile joins the world; a failure here would mean that the
        // ways file was not read as written.
        EXPECT_TRUE(mobile->path.SetWay(0));
        world->AddElement(mobile, false, true, -1);
        return *mobile;
    }
    // Collects the parts for range loops; the pointers are borrowed from the mobile and end with
    // it.
    std::vector<KTElementFXMasked*> Parts(const KTElementMobile& m)
    {
        std::vector<KTElementFXMasked*> parts;
        for (uint32_t i = 0; i < m.PartCount(); ++i) parts.push_back(m.MaskedPart(i));
        return parts;
    }

    // Declared ahead of the world, so the scratch directory is still there while the world is
    // destroyed.
    testsupport::ScratchDir dir;
    std::unique_ptr<KTEngine> world;
};

// One row of the table: the way to build, how many Updates to run after PlaceAtStart, and what
// must hold then. With 0 ticks the check sees what the first point's program did during the
// placing itself.
struct ProgramCase {
    const char* name;
    std::vector<std::pair<float, std::string>> points;
    uint32_t ticks;
    std::function<void(KTElementMobile&, const testsupport::CollectWarnings&)> check;
};

TEST_F(MobileWorld, AssembledProgramsRunAsTheirCommandsSay)
{
    const std::string none;
    // The first point's program runs in PlaceAtStart. Animation 0 and a null CurrentWayPoint are
    // the marks used below for "not set yet" and "no commands left to run".
    const std::vector<ProgramCase> cases = {
        {"animation ids of 0x80 and 0x85",
         {{0, AssembleCommands({AnimationCommand(3), AnimationCommand(7, 0x85)})}, {100, none}},
         0,
         [](KTElementMobile& m, auto&) { EXPECT_EQ(m.animationId, 7); }},
        {"0x81 speed 0 takes the mobile and its parts out of the world",
         {{0, AssembleCommands({SpeedCommand(0.0f)})}, {100, none}},
         3,
         [](KTElementMobile& m, auto&) {
             EXPECT_FALSE(m.InWorld());
             for (uint32_t i = 0; i < m.PartCount(); ++i) EXPECT_FALSE(m.MaskedPart(i)->InWorld());
             EXPECT_EQ(m.Placement().mapPosition.x, 0.0f);  // frozen at its start
         }},
        {"0x81 sets the speed it travels at",
         {{0, AssembleCommands({SpeedCommand(4.0f)})}, {100, none}},
         3,
         [](KTElementMobile& m, auto&) {
             EXPECT_TRUE(m.InWorld());
             // Three ticks at speed 4 from x = 0 give 12, so the tick count here is also the
             // number of moves made.
             EXPECT_FLOAT_EQ(m.Placement().mapPosition.x, 12.0f);
         }},
        {"0x82 slows down to the target exactly at the way point",
         {{0, AssembleCommands({SpeedCommand(10.0f), AccelerateCommand(2.0f, 1)})}, {100, none}},
         20,
         [](KTElementMobile& m, auto&) {
             // Going from 10 to 2 evenly over 100 units averages 6 a tick, about 17 ticks, so 20
             // are enough to pass the point. The comparison is exact: the speed must end on the
             // target itself, without a remainder from the summed steps.
             EXPECT_EQ(m.speed, 2.0f);
             EXPECT_EQ(m.acceleration, 0.0f);
         }},
        {"0x82 takes a target speed of 0 as 0.1",
         {{0, AssembleCommands({SpeedCommand(1.0f), AccelerateCommand(0.0f, 1)})}, {100, none}},
         1,
         [](KTElementMobile& m, auto&) { EXPECT_FLOAT_EQ(m.targetSpeed, 0.1f); }},
        {"0x82 naming the point it stands on takes the target speed at once",
         {{0, AssembleCommands({AccelerateCommand(3.0f, 0)})}, {100, none}},
         0,
         [](KTElementMobile& m, auto&) {
             // The distance to the point it stands on is zero, which leaves no stretch to spread a
             // change over; the speed is set directly and no acceleration remains.
             EXPECT_EQ(m.speed, 3.0f);
             EXPECT_EQ(m.acceleration, 0.0f);
         }},
        {"0x83 holds the rest of the list for one tick",
         {{0, AssembleCommands({SpeedCommand(100.0f)})},
          {100, AssembleCommands({PauseCommand(9), AnimationCommand(5)})}},
         1,
         [](KTElementMobile& m, auto&) {
             // Speed 100 reaches the second point in one tick. The pause stores its 9 and breaks
             // off the list, so the animation command behind it has not run and the way point is
             // still current.
             EXPECT_EQ(m.pauseValue, 9);
             EXPECT_EQ(m.animationId, 0);
             EXPECT_NE(m.CurrentWayPoint(), nullptr);
             for (uint32_t i = 0; i < m.PartCount(); ++i)
                 EXPECT_EQ(m.MaskedPart(i)->animationRate, KTElementMobile::StillRate);
             // The stored 9 does not mean nine ticks: the very next Update runs the rest of the
             // list and lets go of the way point.
             m.Update();
             EXPECT_EQ(m.animationId, 5);
             EXPECT_EQ(m.CurrentWayPoint(), nullptr);
         }},
        {"0x84 warns and the list goes on",
         {{0, AssembleCommands({FlipCommand(), AnimationCommand(4)})}, {100, none}},
         0,
         [](KTElementMobile& m, const testsupport::CollectWarnings& w) {
             // The deprecated command takes effect only as a warning; unlike an unknown opcode it
             // does not break off the run, so the animation is set within the placing.
             EXPECT_TRUE(w.Saw("\"Flip extremities\" command of moving elements was declared deprecated !"));
             EXPECT_EQ(m.animationId, 4);
             EXPECT_EQ(m.CurrentWayPoint(), nullptr);
         }},
        {"an unknown opcode warns, ends the tick's run and still lowers the counter",
         {{0, AssembleCommands({RawCommand(0x77), AnimationCommand(4)})}, {100, none}},
         1,
         [](KTElementMobile& m, const testsupport::CollectWarnings& w) {
             // PlaceAtStart meets 0x77, warns and stops for that tick; the one Update that follows
             // goes on to the animation command. A count of one shows that the bad opcode was
             // passed over and not read a second time.
             EXPECT_EQ(w.Count("VERBOTEN : Unknown mobile element waypoint command !"), 1u);
             EXPECT_EQ(m.animationId, 4);
             EXPECT_EQ(m.CurrentWayPoint(), nullptr);
         }},
        {"0x86 turns every part",
         {{0, AssembleCommands({DirectionCommand(0x13)})}, {100, none}},
         0,
         [](KTElementMobile& m, auto&) {
             // From 0x13 the parts keep 3, the value of its low four bits; the bit above them does
             // not reach the direction.
             for (uint32_t i = 0; i < m.PartCount(); ++i)
                 EXPECT_EQ(m.MaskedPart(i)->Placement().direction, 3);
         }},
        {"an empty block passes straight on",
         {{0, none}, {100, none}},
         0,
         [](KTElementMobile& m, auto&) {
             EXPECT_EQ(m.CurrentWayPoint(), nullptr);
             // With nothing to run at point 0, the path has already moved on to the point it
             // travels to next.
             EXPECT_EQ(m.path.current, 1u);
         }},
        {"a one-point way keeps arriving at its point",
         {{50, AssembleCommands({AnimationCommand(2)})}},
         5,
         [](KTElementMobile& m, auto&) {
             // With no second point there is no distance to cover, so after five ticks both the
             // place and the path index are unchanged.
             EXPECT_EQ(m.Placement().mapPosition.x, 50.0f);
             EXPECT_EQ(m.path.current, 0u);
         }},
    };
    for (const ProgramCase& c : cases) {
        SCOPED_TRACE(c.name);
        // In place before Make, so that warnings from loading the way are collected along with
        // those from the program.
        testsupport::CollectWarnings warnings;
        KTElementMobile& mobile = Make(c.points);
        mobile.PlaceAtStart();
        for (uint32_t t = 0; t < c.ticks; ++t) mobile.Update();
        c.check(mobile, warnings);
        // Each row gets a fresh world; without this the singleton would carry over from one row to
        // the next.
        TearDown();
    }
}

TEST_F(MobileWorld, DirectionConditionsChooseTheList)
{
    // Condition 1 runs only forward, 2 only backward, 0 always; variant 2 falls back to its
    // second list.
    for (uint8_t condition : {0, 1, 2}) {
        for (bool forward : {true, false}) {
            SCOPED_TRACE(testing::Message()
                         << "condition " << int(condition) << (forward ? " forward" : " back"));
            WayPointProgram program;
            program.variant = 2;
            program.condition = condition;
            // A share of 100 takes chance out of the choice, so the direction alone decides
            // between the lists.
            program.choices = {{100, {AnimationCommand(1)}}};
            program.secondCondition = 0;
            program.secondChoices = {{100, {AnimationCommand(2)}}};
            KTElementMobile& mobile = Make({{0, AssembleWayPointProgram(program)}, {100, {}}});
            // Has to be set before PlaceAtStart, which evaluates the condition when it runs the
            // first point's program.
            mobile.path.forward = forward ? 1 : 0;
            mobile.PlaceAtStart();
            // For condition 1 going back, (1 == 1) == false is false and the second list runs; for
            // condition 2 going back, (2 == 1) == false is true and the first one does.
            const bool first = condition == 0 || (condition == 1) == forward;
            EXPECT_EQ(mobile.animationId, first ? 1 : 2);
            TearDown();
        }
    }
}

TEST_F(MobileWorld, SeededChoicesFollowTheirPercentages)
{
    // The draw r in 1..100 walks the choices; a sum below 100 leaves room for none.
    WayPointProgram program;
    // The shares add up to 80, which leaves the draws from 81 to 100 without a choice.
    program.choices = {{30, {AnimationCommand(1)}}, {50, {AnimationCommand(2)}}};
    const std::string bytes = AssembleWayPointProgram(program);
    for (uint32_t seed : {1u, 2u, 3u, 4u, 5u, 6u, 7u, 8u}) {
        QFSeedRandom(seed);
        // Looks ahead at the draw the program will get; seeding again with the same value then
        // replays it. This holds as long as nothing in Make draws a number before PlaceAtStart
        // does.
        const int32_t r = QFRandom() % 100 + 1;
        QFSeedRandom(seed);
        KTElementMobile& mobile = Make({{0, bytes}, {100, {}}});
        mobile.PlaceAtStart();
        // The borders belong to the lower choice: 30 gives animation 1, 31 and 80 give 2, and 81
        // leaves the starting value 0.
        EXPECT_EQ(mobile.animationId, r <= 30 ? 1 : r <= 80 ? 2 : 0) << "draw " << r;
        TearDown();
    }
}

TEST_F(MobileWorld, AccelerationTowardsAMissingPointIsFatal)
{
    // Turns a fatal error into an exception for the length of the test, which lets ExpectFatal
    // catch it.
    testsupport::FatalThrows fatal;
    // The way has points 0 and 1, so 7 names none. The number is checked when the command runs,
    // which is why the error is expected from PlaceAtStart and not from Make.
    KTElementMobile& mobile = Make({{0, AssembleCommands({AccelerateCommand(2.0f, 7)})}, {100, {}}});
    testsupport::ExpectFatal(
        [&] { mobile.PlaceAtStart(); },
        "VERBOTEN : Mobile element waypoint command referencing non-existing waypoint (%d) !");
}

TEST_F(MobileWorld, ShuttlesBackAndForthAlongItsWay)
{
    // The middle point has an empty program and must be passed without losing a tick, or the
    // positions below would shift.
    KTElementMobile& mobile = Make({{0, AssembleCommands({SpeedCommand(10.0f)})}, {50, {}}, {100, {}}});
    mobile.PlaceAtStart();
    std::vector<float> xs;
    for (int t = 0; t < 24; ++t) {
        mobile.Update();
        // Entry t is the place after t + 1 updates, so index 9 is the tenth step and index 23 the
        // twenty-fourth: 100 out, 100 back and 40 out again.
        xs.push_back(mobile.Placement().mapPosition.x);
    }
    EXPECT_EQ(xs[9], 100.0f);  // at the far end after ten steps of 10
    EXPECT_EQ(xs[19], 0.0f);   // and back
    EXPECT_EQ(xs[23], 40.0f);  // on its way out again
    for (KTElementFXMasked* part : Parts(mobile)) EXPECT_EQ(part->Placement().mapPosition.x, 40.0f);
}

TEST_F(MobileWorld, StoppedOrAbsentItDoesNotMove)
{
    KTElementMobile& mobile = Make({{0, AssembleCommands({SpeedCommand(10.0f)})}, {100, {}}});
    mobile.PlaceAtStart();
    // Code 150 stops the mobile, 149 lets it go on and 152 takes it out. One Update after each
    // shows the effect: x stays at 0, goes to 10, then stays at 10.
    EXPECT_TRUE(mobile.HandleScriptCode(150));
    mobile.Update();
    EXPECT_EQ(mobile.Placement().mapPosition.x, 0.0f);
    EXPECT_TRUE(mobile.HandleScriptCode(149));
    mobile.Update();
    EXPECT_EQ(mobile.Placement().mapPosition.x, 10.0f);
    EXPECT_TRUE(mobile.HandleScriptCode(152));
    mobile.Update();
    EXPECT_EQ(mobile.Placement().mapPosition.x, 10.0f);
    // A code the mobile does not handle is answered with false, so the caller can tell it from one
    // that was carried out.
    EXPECT_FALSE(mobile.HandleScriptCode(153));
}

TEST_F(MobileWorld, TheRecordRoundTrips)
{
    KTElementMobile& mobile =
        Make({{0, AssembleCommands({SpeedCommand(5.0f), PauseCommand(3), AnimationCommand(2)})}, {100, {}}},
             false);
    // Placing runs the speed and pause commands and the Update runs the animation command behind
    // the pause, so the record is taken with the whole program done.
    mobile.PlaceAtStart();
    mobile.Update();
    const std::string path = (dir.Path() / "mobile.sav").string();
    {
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(mobile.Serialize(out));
    }
    KTElementMobile copy;
    // The copy needs a way and a place on it before the read. Placing it already sets speed 5 and
    // pause 3, so the animation id is the telling value: it lies behind the pause and can only
    // come from the record.
    copy.path.SetWay(0);
    copy.PlaceAtStart();
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    testsupport::CollectWarnings warnings;  // the copy's element id differs
    ASSERT_TRUE(copy.Serialize(in));
    EXPECT_EQ(copy.speed, 5.0f);
    EXPECT_EQ(copy.pauseValue, 3);
    EXPECT_EQ(copy.animationId, 2);
    EXPECT_EQ(copy.path.current, mobile.path.current);
    // Whether a way point is current is compared with the saved mobile, not with a fixed answer,
    // so the check holds in either state.
    EXPECT_EQ(copy.CurrentWayPoint() != nullptr, mobile.CurrentWayPoint() != nullptr);
    EXPECT_EQ(copy.commandOffset, mobile.commandOffset);
    EXPECT_EQ(copy.Placement().mapPosition.x, mobile.Placement().mapPosition.x);
}

// A saved command offset at or past the end of its way point's commands names nothing to run:
// the read drops it with a warning and keeps one inside the commands.
TEST_F(MobileWorld, ACommandOffsetPastItsWayPointsCommandsIsDroppedWhenRead)
{
    KTElementMobile& mobile =
        Make({{0, AssembleCommands({SpeedCommand(5.0f), PauseCommand(30), AnimationCommand(2)})}, {100, {}}},
             false);
    // Paused at its first point, in the middle of the point's commands.
    mobile.PlaceAtStart();
    // The pause must have left commands to resume; otherwise there would be no offset inside the
    // program to start from.
    ASSERT_NE(mobile.CurrentWayPoint(), nullptr);
    ASSERT_GE(mobile.commandOffset, 0);
    const int32_t inside = mobile.commandOffset;
    const int32_t size = static_cast<int32_t>(mobile.CurrentWayPoint()->commandData.size());
    const std::string path = (dir.Path() / "mobile.sav").string();
    // Tries both sides of the limit: size - 1 is the last offset inside the commands and is kept,
    // size is the first one outside and is read as -1, the value for nothing to resume.
    const struct {
        int32_t offset;
        int32_t read;
    } cases[] = {{inside, inside}, {size - 1, size - 1}, {size, -1}, {size + 1000, -1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.offset);
        // Planted straight into the field so that Serialize writes it. The mobile is not updated
        // afterwards, so it never runs from a bad offset itself.
        mobile.commandOffset = c.offset;
        {
            QFFile out;
            ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
            ASSERT_TRUE(mobile.Serialize(out));
        }
        KTElementMobile copy;
        copy.path.SetWay(0);
        copy.PlaceAtStart();
        QFFile in;
        ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
        testsupport::CollectWarnings warnings;
        ASSERT_TRUE(copy.Serialize(in));
        EXPECT_EQ(copy.commandOffset, c.read);
        // The warning must appear exactly when the offset is dropped; a kept offset must not raise
        // it.
        EXPECT_EQ(warnings.Saw("command offset"), c.read == -1);
    }
}

// Takes one mobile's record over into another, which must already have its way set. A failed
// ASSERT returns only from this helper, and the calling test continues.
void SaveAndRead(KTElementMobile& from, KTElementMobile& into, const std::filesystem::path& path)
{
    {
        // Ends with the inner scope, so the file is closed before it is opened again for reading.
        QFFile out;
        ASSERT_EQ(out.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(from.Serialize(out));
    }
    QFFile in;
    ASSERT_EQ(in.Open(path, QFFile::ModeRead), 0);
    testsupport::CollectWarnings warnings;  // the copy's element id differs
    ASSERT_TRUE(into.Serialize(in));
}

TEST_F(MobileWorld, TheScriptsCodesReachItThroughASequenceElement)
{
    KTElementMobile& mobile = Make({{0, AssembleCommands({SpeedCommand(10.0f)})}, {100, {}}});
    mobile.PlaceAtStart();
    // Sequence elements name their actor by id; this finds it in the world and gives null for an
    // element that is not an actor.
    KTSequenceManager manager([this](int32_t id) -> KTSequenceActor* {
        return dynamic_cast<KTSequenceActor*>(world->FindById(id));
    });
    KTSequenceManager::SetCurrent(&manager);
    // The rows build on each other, as the same mobile is used throughout: Go undoes Stop, and
    // Activate undoes Deactivate. Leaving the world does not set the stopped flag.
    const struct {
        ActorCommand code;
        uint8_t stopped;
        bool inWorld;
    } cases[] = {
        {ActorCommand::MobileStop, 1, true},
        {ActorCommand::MobileGo, 0, true},
        {ActorCommand::MobileDeactivate, 0, false},
        {ActorCommand::MobileActivate, 0, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        auto command = std::make_unique<KTSequenceElement>(0, static_cast<int32_t>(c.code), mobile.Id());
        // Taken before the move, since the manager owns the element from then on. The state is
        // read after RunQueue, which relies on the manager still keeping the finished element.
        KTSequenceElement& sent = *command;
        manager.CreateSequence(std::move(command));
        manager.RunQueue();
        EXPECT_EQ(sent.state, KTCommandState::Done);
        EXPECT_EQ(mobile.stopped, c.stopped);
        EXPECT_EQ(mobile.InWorld(), c.inWorld);
        // The parts must enter and leave the world together with their mobile.
        for (KTElementFXMasked* part : Parts(mobile)) EXPECT_EQ(part->InWorld(), c.inWorld);
    }
    // The manager is a local object, so the global pointer to it is cleared before it goes out of
    // scope.
    KTSequenceManager::SetCurrent(nullptr);
}

// The stop's class counts its "ReachPoint" calls (member 0) and keeps the element told (4).
const char* const kStopScript =
    "class Stop\n"
    "member int Reached 0\n"
    "member int Who 4\n"
    "function Initialize\n"
    " beginfunction 4, 0\n"
    " return\n"
    "function ReachPoint\n"
    " beginfunction 8, 0\n"
    " assignconsti S0, 1\n"
    " addi H0, H0, S0\n"
    " getparam S0, 0\n"
    " assignconsti S4, 0\n"
    " addi H4, S0, S4\n"
    " return\n";

TEST_F(MobileWorld, AScriptedPointHandsTheArrivalToItsReachPointHandler)
{
    std::string error;
    // The file is written with its .scb ending, while Initialize below is given the same path
    // without it.
    ASSERT_TRUE(scriptasm::AssembleToFile(kStopScript, (dir.Path() / "stops.scb").string(), error)) << error;
    ASSERT_TRUE(QFSimpleVirtualMachine::Initialize((dir.Path() / "stops").string()));
    const bool scriptsWere = KTScriptable::ScriptsOn();
    for (bool on : {true, false}) {
        SCOPED_TRACE(on ? "scripts on" : "scripts off");
        KTScriptable::SetScriptsOn(true);  // the point binds its class as the way is read
        KTElementMobile& mobile = Make(
            {{0, AssembleCommands({SpeedCommand(10.0f)})}, {50, std::string(kScript) + "Stop"}, {100, {}}});
        // Switched only after loading, so the point is bound in both passes and the setting
        // decides just whether its handler runs.
        KTScriptable::SetScriptsOn(on);
        mobile.PlaceAtStart();
        // Eight ticks at 10 end at 80, past the scripted point at 50. Had the arrival held the
        // mobile for a tick, it would be at 70.
        for (int t = 0; t < 8; ++t) mobile.Update();
        // Told once, and on its way again at once: the point has no program of its own.
        KTWayPoint& stop = *(*mobile.path.way)[1];
        ASSERT_TRUE(stop.IsBound());
        const auto member = [&](int offset) {
            int32_t v;
            // Members are addressed by byte offset in a raw block; copying the bytes avoids
            // assuming an alignment or a type there.
            std::memcpy(&v, stop.Machine()->Members().At(offset), 4);
            return v;
        };
        EXPECT_EQ(member(0), on ? 1 : 0);
        if (on) {
            // The handler stores its first parameter, which must be the script handle made from
            // the mobile's id, not the plain id.
            EXPECT_EQ(static_cast<uint32_t>(member(4)), KTScriptHandle::Element(mobile.Id()));
        }
        EXPECT_EQ(mobile.Placement().mapPosition.x, 80.0f);
        // Destroys the world with its bound points before the virtual machine is shut down below.
        TearDown();
    }
    KTScriptable::SetScriptsOn(scriptsWere);
    QFSimpleVirtualMachine::Shutdown();
}

TEST_F(MobileWorld, AShakingMobileLetsEachPartWanderWithinAUnitOfItsPlace)
{
    for (float speed : {10.0f, 1.0f}) {
        SCOPED_TRACE(speed);
        // The way is long enough for 40 ticks at speed 10, 400 units in all, so the mobile never
        // arrives or turns during the test.
        KTElementMobile& mobile = Make({{0, AssembleCommands({SpeedCommand(speed)})}, {1000, {}}});
        mobile.PlaceAtStart();
        mobile.shake = 1;
        // A fixed seed makes the random shaking the same in each run.
        QFSeedRandom(7);
        std::vector<QFGeoPoint2D> before(mobile.PartCount());
        // Offsets that stay at zero would meet all the limits below; this makes sure that at least
        // one part really moved.
        bool wandered = false;
        for (int t = 0; t < 40; ++t) {
            mobile.Update();
            const QFGeoPoint2D at = mobile.Placement().mapPosition;
            // Checked with ASSERT because the loop below indexes the offsets by part number.
            ASSERT_EQ(mobile.partOffsets.size(), mobile.PartCount());
            for (uint32_t i = 0; i < mobile.PartCount(); ++i) {
                const QFGeoPoint2D o = mobile.partOffsets[i];
                EXPECT_LE(std::fabs(o.x), KTElementMobile::ShakeLimit);
                EXPECT_LE(std::fabs(o.y), KTElementMobile::ShakeLimit);
                // At most a tenth of the speed a tick, on each axis.
                EXPECT_LE(std::fabs(o.x - before[i].x), 0.1f * speed + 1e-5f);
                EXPECT_LE(std::fabs(o.y - before[i].y), 0.1f * speed + 1e-5f);
                // The part stands where the mobile does (its own place is (0, 0)), moved by it.
                const QFGeoPoint2D part = mobile.MaskedPart(i)->Placement().mapPosition;
                EXPECT_NEAR(part.x - at.x, o.x, 1e-3f);
                EXPECT_NEAR(part.y - at.y, o.y, 1e-3f);
                wandered = wandered || o.x != before[i].x;
                before[i] = o;
            }
        }
        EXPECT_TRUE(wandered);
        TearDown();
    }
}

TEST_F(MobileWorld, ItsSoundSourcesAreSavedByTheirIndexInTheSoundSystem)
{
    testsupport::InstalledSound sound;
    sound.levelActive = true;
    // A level source before the mobile's: the mobile's indexes start at 1.
    auto levelSource = std::make_unique<KTSoundSource>();
    // Takes index 0 in the sound system, which keeps an index there from being mistaken for the
    // mobile's own numbering from 0.
    sound.AddSource(levelSource);
    KTElementMobile& mobile = Make({{0, {}}, {100, {}}}, false);
    mobile.PlaceAtStart();
    mobile.CreateSounds();
    // -1 marks a source that was not made, so the second call, with the flag set, starts from
    // nothing.
    EXPECT_EQ(mobile.soundSources[0], -1);  // the sound flag is clear
    mobile.soundFlag = 1;
    mobile.CreateSounds();
    const int32_t samples[] = {117, 117, 116};
    const uint32_t kinds[] = {KTSoundSource::Once, KTSoundSource::Once, KTSoundSource::Continuous};
    const uint16_t reach[] = {800, 800, 640};
    for (int i = 0; i < KTElementMobile::SourceCount; ++i) {
        SCOPED_TRACE(i);
        // The level's source comes first, so the mobile's three stand at 1, 2 and 3.
        ASSERT_EQ(mobile.soundSources[i], i + 1);
        const KTSoundSource* source = sound.Sources().GetSource(i + 1);
        ASSERT_NE(source, nullptr);
        EXPECT_EQ(source->sampleId, samples[i]);
        EXPECT_EQ(source->kind, kinds[i]);
        EXPECT_EQ(source->nearDistance, 120);
        EXPECT_EQ(source->nearVolume, 255);
        EXPECT_EQ(source->farDistance, reach[i]);
        // New sources start silent; creating them must not begin to play them.
        EXPECT_EQ(source->enabled, 0);
    }
    // Read back: the same sources, and the third one playing now is enabled.
    mobile.thirdSourcePlaying = 1;
    // Reads in the presence of the same sound system, so the saved indexes must lead back to the
    // existing sources.
    KTElementMobile copy;
    copy.path.SetWay(0);
    copy.PlaceAtStart();
    SaveAndRead(mobile, copy, dir.Path() / "sounds.sav");
    for (int i = 0; i < KTElementMobile::SourceCount; ++i) EXPECT_EQ(copy.soundSources[i], i + 1);
    // Index 3 is the mobile's third source; the read switches it on in the sound system itself
    // because the saved flag says that it is playing.
    EXPECT_EQ(sound.Sources().GetSource(3)->enabled, 1);
    // A source the sound system has dropped is saved as none.
    sound.Sources().Remove(sound.Sources().GetSource(2));
    KTElementMobile again;
    again.path.SetWay(0);
    again.PlaceAtStart();
    SaveAndRead(mobile, again, dir.Path() / "sounds.sav");
    // Removing source 2 does not renumber the others: the third source is still found at 3.
    EXPECT_EQ(again.soundSources[0], 1);
    EXPECT_EQ(again.soundSources[1], -1);
    EXPECT_EQ(again.soundSources[2], 3);
}

// A bond that records its crossings.
class RecordingBond : public KTBond {
public:
    // Keeps a reference to the log, which must therefore outlive the bond.
    RecordingBond(int number, std::vector<int>& log) : m_number(number), m_log(log) {}
    // Notes only which bond was told, in the order of the calls; the element that crossed plays no
    // part.
    void OnCrossed(KTLevelElement*) override { m_log.push_back(m_number); }

private:
    int m_number;
    std::vector<int>& m_log;
};

TEST_F(MobileWorld, BondsCrossedInOneMoveAreToldOnceEachInChainOrder)
{
    // At speed 100 the whole way is covered in a single tick, so the five bonds fall into one
    // move.
    KTElementMobile& mobile = Make({{0, AssembleCommands({SpeedCommand(100.0f)})}, {100, {}}}, false);
    fixtures::LevelGridBuilder builder(10, 8, 1);
    std::vector<int> log;
    KTSightObstacle first, second, third;
    // Builds a vertical line from y = 50 to 150, which the way at y = 100 crosses. The two areas
    // are the ones the line joins, and null stands for no area.
    const auto bond = [&](int number, float x, KTSightObstacle* a, KTSightObstacle* b) {
        auto* line = new RecordingBond(number, log);
        line->Set(QFGeoPoint2D(x, 50), QFGeoPoint2D(x, 150), nullptr);
        line->areaA = a;
        line->areaB = b;
        builder.Add(0, line);
    };
    // Registered out of order; the chain runs from the area the mobile stands on (none).
    bond(3, 60, &third, &second);
    bond(1, 20, nullptr, &first);
    bond(2, 40, &first, &second);
    // The same bond twice: told once, with one warning.
    bond(4, 80, &third, nullptr);
    bond(5, 80, &third, nullptr);
    std::unique_ptr<KTFastFindGrid> grid = builder.Compile();
    // Collects from before the placing, so the count covers the whole crossing and would show a
    // repeated warning.
    testsupport::CollectWarnings warnings;
    mobile.PlaceAtStart();
    mobile.Update();
    EXPECT_EQ(mobile.Placement().mapPosition.x, 100.0f);
    EXPECT_EQ(warnings.Count("Double bond : (80.000000,50.000000) - (80.000000,150.000000) !"), 1u);
    // An ASSERT, since the lines below reach into the first four entries. Five bonds were crossed,
    // and the doubled one counts once.
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(std::vector<int>(log.begin(), log.begin() + 3), (std::vector<int>{1, 2, 3}));
    // Of the two bonds in the same place, the one added first is told and the later one, 5, is
    // left out.
    EXPECT_EQ(log[3], 4);
}

}  // namespace
