// Scripts record sequences on the demo level: what each recording native appends, what it
// refuses and with which words, how groups follow one another once the sequence runs, how the
// walks of one actor chain, and the demo mission's own opening.

#include <gtest/gtest.h>

#include <array>
#include <bit>
#include <cmath>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "game/elements/KTElementActorNPC.h"
#include "game/elements/KTElementActorPC.h"
#include "game/elements/KTElementActorSoldier.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementTarget.h"
#include "game/level/KTDoor.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/level/KTScriptHandle.h"
#include "game/script/KTScriptMachine.h"
#include "game/script/ScriptedDemoWorld.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElementMovement.h"
#include "game/world/KTMissionStartServices.h"
#include "tools/ScriptTestNatives.h"

namespace {

using Value = KTGenericValue;
using Fields = std::map<int32_t, KTGenericValue>;

// I, B and P build the expected field values. B narrows to one byte and P holds two floats, so an
// expected value has the same stored type as the recorded one when the field maps are compared.
Value I(int32_t v) { return Value::Of(v); }
Value B(bool v) { return Value::Of(static_cast<uint8_t>(v)); }
Value P(float x, float y) { return Value::Of(std::array<float, 2>{x, y}); }
// Natives take 32-bit words, so a float argument travels as its bit pattern: F(40.0f) is
// 0x42200000, which the script text spells 1109393408.
uint32_t F(float v) { return std::bit_cast<uint32_t>(v); }

// One native call of a test script. The arguments are raw words in the native's own order:
// handles, whole numbers or the bits from F.
struct Call {
    std::string native;
    std::vector<uint32_t> args;
};

// Loads the demo level for each test, finds one handle of every sort the natives tell apart, and
// runs natives through real script functions. The recording is held by KTScript, not by the
// machine that calls, so one test can build it up over several Script and Run calls.
class Recording : public testsupport::ScriptedDemoWorld {
protected:
    // The base set-up has to come before LoadDemo. The handles are then taken from the loaded
    // level, and the asserts stop a test that would otherwise run with a missing one.
    void SetUp() override
    {
        ScriptedDemoWorld::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadDemo());
        // The loop has no break, so the last element of each sort wins. The order of the casts
        // matters: an element that matches an earlier class cannot be taken for the civilian,
        // which is tried last. An object counts only if scripts can reach it through its handle.
        for (KTWorldElement* element : world->Elements()) {
            const uint32_t handle = KTScriptHandle::Element(element->Id());
            if (dynamic_cast<KTElementActorSoldier*>(element))
                soldier = handle;
            else if (dynamic_cast<KTElementTarget*>(element))
                lever = handle;
            else if (dynamic_cast<KTElementObject*>(element) && KTScript::Element(handle))
                object = handle;
            else if (dynamic_cast<KTElementActorNPC*>(element))
                civilian = handle;
        }
        // Entry 12 is read on the next line, so the list must be known to be long enough first.
        ASSERT_GE(world->ScriptObjects().size(), 14u);
        pc = KTScriptHandle::Element(world->ScriptObjects()[12]);
        ASSERT_NE(KTScript::Element(pc), nullptr);
        // Many cases turn on player character against NPC. If entry 12 were something else, the
        // refusals below would fail for the wrong reason.
        ASSERT_TRUE(KTElementKind::IsPlayerCharacter(KTScript::Element(pc)->Kind()));
        // Zero is both the starting value of the handles and the invalid actor the refusal cases
        // pass. A sort not found in the level would turn valid cases into refusals, so it stops
        // the test here.
        ASSERT_NE(soldier, 0u);
        ASSERT_NE(civilian, 0u);
        ASSERT_NE(lever, 0u);
        ASSERT_NE(object, 0u);
        // Patch 0 is the one AWalkToARealDoorLeavesTheLevelToTheNextElement looks up in the grid
        // to learn its gate.
        door = KTScriptHandle::Make(KTScriptHandle::Kind::Patch, 0);
        // A location that is not a point. The cases pass it where a native needs a point, to get
        // the wrong-location texts.
        zone = KTScriptHandle::Make(KTScriptHandle::Kind::LevelLocation, 2);
        ASSERT_EQ(KTScript::LocationKind(zone), 2);
        point = Point(400.0f, 200.0f);
        // Anything reported while loading is dropped, because the tests compare the collected
        // texts exactly.
        warnings.Clear();
    }
    // The open recording and the reserved positions belong to KTScript and not to the fixture, so
    // they would reach into the next test. They are cleared while the world is still there, before
    // the base class tears down.
    void TearDown() override
    {
        KTScript::CloseRecording();
        KTScript::ClearReservedPositions();
        ScriptedDemoWorld::TearDown();
    }

    // Registers a new point and returns its location handle; the place itself is handed over to
    // KTScript. Without a sector the point lies in no part of the level, which is enough for
    // camera and turning natives but gives a walk no route.
    uint32_t Point(float x, float y, KTSector* sector = nullptr)
    {
        auto place = std::make_unique<KTMapPointRef>();
        place->x = x;
        place->y = y;
        place->sector = sector;
        return KTScript::AddLocation(std::move(place));
    }
    // Where an actor stands, as the script's GetActorLocation gives it.
    uint32_t Where(uint32_t actor) { return Run("GetActorLocation", {actor}); }
    // A handle that is no point gives a default position instead of failing, so a test comparing
    // two positions should know that its handles are points.
    KTMapPosition PositionOf(uint32_t location)
    {
        const KTMapPointRef* p = KTScript::Point(location);
        return p ? KTMapPosition(p->x, p->y, p->layer, p->sector) : KTMapPosition();
    }
    int32_t Id(uint32_t handle) { return KTScriptHandle::ElementId(handle); }
    // Null when the id is unknown or the element is of another class; the caller has to know that
    // the handle is an actor's.
    KTElement* Element(uint32_t handle) { return dynamic_cast<KTElement*>(world->FindById(Id(handle))); }

    // The calls run one after another as the functions of a script assembled for them; their
    // results in order.
    std::vector<uint32_t> Script(const std::vector<Call>& calls)
    {
        // The classes are loaded into the one shared program, so every call needs a class name of
        // its own: Recorder1, Recorder2 and so on, counted across all tests of the run.
        static int classes = 0;
        const std::string name = "Recorder" + std::to_string(++classes);
        std::string text = "class " + name + "\n";
        for (size_t i = 0; i < calls.size(); ++i) {
            text += "function C" + std::to_string(i) + "\n beginfunction 36, 0\n";
            // Each argument takes a four-byte slot: the first S0, the second S4, the eighth S28.
            // The result goes to S32, which makes the 36 bytes the function begins with. Eight
            // arguments are therefore the most a call can have; a ninth would share the slot of
            // the result.
            for (size_t a = 0; a < calls[i].args.size(); ++a) {
                const std::string slot = "S" + std::to_string(4 * a);
                // The word is written as a signed number, so 0xFFFFFFFF appears in the text as -1
                // and keeps its bits.
                text += " assignconsti " + slot + ", " +
                        std::to_string(static_cast<int32_t>(calls[i].args[a])) + "\n nativeparam " + slot +
                        "\n";
            }
            // The native's result is copied to S32 and returned from there, which is how
            // GetReturnValue below can hand it to the test.
            text += " nativecall " + calls[i].native + "\n nativegetreturn S32\n returnvalue S32\n";
        }
        std::string error;
        EXPECT_TRUE(scripttest::LoadScript(text, QFSimpleVirtualMachine::Program(), error)) << error;
        // The machine lives only for this call. What its functions recorded stays in KTScript, so
        // a later Script or Run goes on with the same recording.
        KTScriptMachine machine;
        EXPECT_TRUE(machine.Bind(name));
        std::vector<uint32_t> results;
        for (size_t i = 0; i < calls.size(); ++i) {
            // A value none of the tests expects, so that a result which was not written cannot
            // pass for a native's 0 or 1.
            uint32_t result = 0xDEAD;
            // A failed call is reported but does not end the loop. The results keep one entry for
            // each call, and tests may index them by the call's place.
            EXPECT_TRUE(machine.CallFunction("C" + std::to_string(i)));
            machine.GetReturnValue(&result);
            results.push_back(result);
        }
        return results;
    }
    // Runs a single native in a class of its own. One call gives one result, so front() has
    // something to return.
    uint32_t Run(const std::string& native, const std::vector<uint32_t>& args = {})
    {
        return Script({{native, args}}).front();
    }
    // Zero stands both for an empty recording and for none at all. Where the difference matters
    // the tests also look at RecordingLevel, which is 0 only in the second case.
    uint32_t Recorded()
    {
        return KTScript::RecordedSequence() ? KTScript::RecordedSequence()->ElementCount() : 0;
    }
    // Needs an open recording with at least one element: with none, the index would wrap round
    // below zero. Check Recorded() with an ASSERT before calling this.
    KTSequenceElement& Last() { return KTScript::RecordedSequence()->ElementAt(Recorded() - 1); }
    // The recorded walks (go-to steps; the waits and crossings at doors on the way have no
    // motion or flags of their own).
    std::vector<KTSequenceElementMovement*> Walks()
    {
        std::vector<KTSequenceElementMovement*> walks;
        // With no recording open the count is 0, so the loop does not touch the null sequence and
        // the list comes back empty.
        for (uint32_t i = 0; i < Recorded(); ++i)
            if (auto* walk =
                    dynamic_cast<KTSequenceElementMovement*>(&KTScript::RecordedSequence()->ElementAt(i)))
                if (walk->type == KTSequenceElementMovement::GoToType) walks.push_back(walk);
        return walks;
    }

    // Collects the texts the natives report from here on. It is cleared before a step whose texts
    // are to be compared, so that only that step's own are in it.
    testsupport::CollectWarnings warnings;
    // Handles found in SetUp; 0 means not found.
    uint32_t pc = 0, soldier = 0, civilian = 0, lever = 0, object = 0, door = 0, zone = 0, point = 0;
};

// Records every native once with good arguments and compares the whole element, then runs calls
// that must be refused. A refusal returns 0, reports exactly one text, appends nothing and leaves
// the recording as it was.
TEST_F(Recording, EachNativeAppendsItsElementOrRefusesWithItsTextInItsOrder)
{
    const float x = 400.0f, y = 200.0f;
    // What one good call must append: the element's kind and type, the actor it addresses, and for
    // a generic element its complete set of numbered fields. The set is compared whole, so an
    // additional field fails as well as a missing one.
    struct Valid {
        Call call;
        uint8_t kind;
        int32_t type;
        int32_t actor;
        Fields fields;
        int32_t target = -1;  // a derived element's value
    };
    // The actor id of an element that addresses no actor, such as a timer or a camera move.
    const int32_t none = -1;
    const uint8_t plain = KTSequenceKind::Plain, generic = KTSequenceKind::Generic;
    // For the speaking natives field 20 is built from two choices. It is 12 for a plain line; the
    // flag adds 16 and the subtitled natives add 32. That gives 28 with the flag, 44 with
    // subtitles and 60 with both. Field 21 is the variant, or -1 for the natives that take none.
    // Flags become true for any non-zero word, so the 9 passed to RecordActionAvailable is stored
    // as true.
    const Valid valid[] = {
        {{"RecordStopActor", {soldier}}, plain, 160, Id(soldier), {}},
        {{"RecordLeaveCorpse", {pc}}, plain, 104, Id(pc), {}},
        {{"RecordSitDown", {civilian}}, plain, 74, Id(civilian), {}},
        {{"RecordSurrender", {soldier}}, plain, 73, Id(soldier), {}},
        {{"RecordLockAI", {soldier}}, plain, 125, Id(soldier), {}},
        {{"RecordUnlockAI", {soldier}}, plain, 126, Id(soldier), {}},
        {{"RecordLockUser", {}}, plain, 4, none, {}},
        {{"RecordUnLockUser", {}}, plain, 5, none, {}},
        {{"RecordClearCameraLock", {}}, plain, 13, none, {}},
        {{"RecordLockCameraOn", {pc}}, KTSequenceKind::Derived, 12, none, {}, Id(pc)},
        {{"RecordDestroyTarget", {lever}}, KTSequenceKind::Damage, 69, Id(lever), {}},
        {{"RecordPlayDialog", {5}}, generic, 11, none, {{24, I(5)}, {25, I(0)}}},
        {{"RecordScrollCameraTo", {point}}, generic, 6, none, {{13, P(x, y)}, {14, I(0)}}},
        {{"RecordMoveCameraTo", {point, 3}}, generic, 6, none, {{13, P(x, y)}, {14, I(3)}}},
        {{"RecordJumpCameraTo", {point}}, generic, 7, none, {{13, P(x, y)}}},
        {{"RecordTimer", {10}}, generic, 10, none, {{9, I(10)}}},
        {{"RecordFreezeAll", {5}}, generic, 17, none, {{35, B(true)}}},
        {{"RecordDisplayPopupText", {8}}, generic, 16, none, {{23, I(8)}}},
        // A player character may say any line; the flag and the subtitles choose the kind.
        {{"RecordSpeak", {pc, 28, 1}}, generic, 77, Id(pc), {{19, I(28)}, {21, I(-1)}, {20, I(28)}}},
        {{"RecordSpeak", {soldier, 27, 0}},
         generic,
         77,
         Id(soldier),
         {{19, I(27)}, {21, I(-1)}, {20, I(12)}}},
        {{"RecordSpeakVariant", {soldier, 40, 2, 1}},
         generic,
         77,
         Id(soldier),
         {{19, I(40)}, {21, I(2)}, {20, I(28)}}},
        {{"RecordSpeakSubtitled", {pc, 3, 1}}, generic, 77, Id(pc), {{19, I(3)}, {21, I(-1)}, {20, I(60)}}},
        {{"RecordSpeakSubtitled", {soldier, 3, 0}},
         generic,
         77,
         Id(soldier),
         {{19, I(3)}, {21, I(-1)}, {20, I(44)}}},
        {{"RecordSpeakVariantSubtitled", {civilian, 4, 1, 0}},
         generic,
         77,
         Id(civilian),
         {{19, I(4)}, {21, I(1)}, {20, I(44)}}},
        {{"RecordPlayAnim", {lever, 2}}, generic, 20, Id(lever), {{26, I(2)}}},
        {{"RecordPlayAnimLoop", {lever, 3}}, generic, 21, Id(lever), {{26, I(3)}}},
        {{"RecordPlayAnimFreeze", {pc, 4}}, generic, 22, Id(pc), {{26, I(4)}}},
        {{"RecordTurnTo", {pc, point}}, generic, 39, Id(pc), {{13, P(x, y)}}},
        {{"RecordTurn", {pc, 4}}, generic, 39, Id(pc), {{13, P(0, 0)}, {7, I(4)}}},
        {{"RecordReplaceAnim", {pc, 5, 6}}, generic, 156, Id(pc), {{33, I(5)}, {34, I(6)}}},
        {{"RecordRestoreAnim", {pc, 5}}, generic, 157, Id(pc), {{33, I(5)}}},
        {{"RecordActionAvailable", {pc, 2, 9}}, generic, 96, Id(pc), {{15, I(2)}, {16, B(true)}}},
        {{"RecordCharacterAvailable", {pc, 0}}, generic, 97, Id(pc), {{17, B(false)}}},
        // No actor: the message goes to the mission's script.
        {{"RecordSendMessage", {0, 7}}, generic, 14, none, {{10, I(7)}, {11, I(0)}, {12, I(0)}}},
        {{"RecordSendMessageWithArguments", {soldier, 1001, 5, 6}},
         generic,
         14,
         Id(soldier),
         {{10, I(1001)}, {11, I(5)}, {12, I(6)}}},
        {{"RecordLockRealDoor", {door, 1}}, generic, 18, none, {{36, I(0)}, {37, B(true)}}},
        {{"RecordSetRealDoorState", {door, 0}}, generic, 19, none, {{36, I(0)}, {38, B(false)}}},
        {{"RecordAddExclamationToDiary", {pc, 9, 2}},
         generic,
         78,
         none,
         {{19, I(9)}, {21, I(2)}, {0, I(Id(pc))}}},
        {{"RecordAddExclamationToDiaryNamed", {soldier, 30, 9, 2}},
         generic,
         78,
         none,
         {{19, I(9)}, {21, I(2)}, {22, I(30)}, {0, I(Id(soldier))}}},
        {{"RecordAddPopupTextToDiary", {12}}, generic, 79, none, {{23, I(12)}, {22, I(-1)}}},
        {{"RecordAddPopupTextToDiaryNamed", {civilian, 31, 12}},
         generic,
         79,
         none,
         {{23, I(12)}, {22, I(31)}}},
        {{"RecordMoveActor", {civilian, 1}}, generic, 81, none, {{1, I(Id(civilian))}, {7, I(1)}}},
    };
    for (const Valid& v : valid) {
        SCOPED_TRACE(v.call.native);
        // The timer fills group 1 and the raise opens group 2, so the element under test must
        // carry 2. Recorded straight after Start it would be in group 1, and a native that ignored
        // the level would go unnoticed.
        const std::vector<uint32_t> results =
            Script({{"Start", {}}, {"RecordTimer", {1}}, {"IncrementSequenceLevel", {}}, v.call});
        // IncrementSequenceLevel returns the level it has reached, here 2 because the timer had
        // already used level 1.
        EXPECT_EQ(results[2], 2u);
        ASSERT_EQ(Recorded(), 2u);
        KTSequenceElement& e = Last();
        EXPECT_EQ(e.Kind(), v.kind);
        EXPECT_EQ(e.type, v.type);
        EXPECT_EQ(e.ActorId(), v.actor);
        EXPECT_EQ(e.group, 2);
        // An element points back to the sequence that holds it from the moment it is recorded.
        EXPECT_EQ(e.sequence, KTScript::RecordedSequence());
        // For the other kinds the cast gives null and the fields are not looked at. An element of
        // the wrong class is caught by the Kind check above.
        if (auto* g = dynamic_cast<KTSequenceElementGeneric*>(&e)) {
            EXPECT_EQ(g->Fields(), v.fields);
        }
        if (auto* d = dynamic_cast<KTSequenceElementDerived*>(&e)) {
            EXPECT_EQ(d->value, v.target);
        }
        if (auto* damage = dynamic_cast<KTSequenceElementDamage*>(&e)) {
            // A target destroyed by script has neither an attacker nor a striking object, and the
            // element takes no life points by itself.
            EXPECT_EQ(damage->attackerId, -1);
            EXPECT_EQ(damage->objectId, -1);
            EXPECT_EQ(damage->lifeDamage, 0);
        }
        // The text after << is evaluated only when the check fails, so front() is not called on an
        // empty list.
        EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
        // Start is refused while a recording is open, so each case has to close its own.
        KTScript::CloseRecording();
    }

    // A call that must be refused: open tells whether Start runs first, and text is what the
    // report must contain.
    struct Refused {
        Call call;
        bool open;
        const char* text;
    };
    // The rows also fix which check comes first where a call is wrong in two ways. RecordPlayAnim
    // with actor 0 and no recording complains of the actor, while RecordPlayAnimFreeze in the same
    // state complains of the missing recording. Moving a check inside a native changes the text
    // and fails here. The limit on lines is tested at 28, the first number refused to anyone but a
    // player character.
    const Refused refused[] = {
        {{"RecordStopActor", {0}}, true, "Script Error: Trying to stop an invalid actor by record."},
        {{"RecordStopActor", {object}}, true, "Script Error: Trying to stop an 'actor' who has no legs."},
        {{"RecordLeaveCorpse", {soldier}},
         true,
         "Script Error: In RecordLeaveCorpse, the taker is not a valid actor"},
        {{"RecordSitDown", {object}}, true, "ACHTUNG : Script error (\"RecordSitDown\") : invalid actor !"},
        {{"RecordSurrender", {0}}, true, "OJE ! Script Error (RecordSurrender) : Invalid actor."},
        {{"RecordSurrender", {lever}}, true, "OJE ! Script Error (RecordSurrender) : Actor not a human."},
        {{"RecordSurrender", {soldier}},
         false,
         "Script error in RecordSurrender: trying to record in a sequence without having started one."},
        {{"RecordLockAI", {object}}, true, "Script Error: Wrong parameters for lock AI method"},
        {{"RecordUnlockAI", {0}}, true, "Script Error: Wrong parameters for unlock AI method"},
        {{"RecordLockUser", {}},
         false,
         "Script Error: to declare a fire at sequence you must initialize the sequence at first"},
        {{"RecordUnLockUser", {}},
         false,
         "Script Error: to declare a fire at sequence you must initialize the sequence at first"},
        {{"RecordClearCameraLock", {}},
         false,
         "Script error in RecordClearCameraLock: trying to record in a sequence without having started one."},
        {{"RecordLockCameraOn", {lever}}, true, "Script Error (RecordLockCameraOn) : Illegal actor"},
        {{"RecordDestroyTarget", {0}}, true, "OJE ! Script Error (RecordDestroyTarget) : Invalid actor."},
        {{"RecordDestroyTarget", {pc}},
         true,
         "OJE ! Script Error (RecordDestroyTarget) : Actor not a target."},
        {{"RecordScrollCameraTo", {0}},
         false,
         "Script Error: to declare a fire at sequence you must initialize the sequence at first"},
        {{"RecordMoveCameraTo", {0, 1}},
         true,
         "JETZT GEHT'S LOS ! Script error : Trying to move the camera to NULL !"},
        {{"RecordJumpCameraTo", {zone}}, true, "Script Error: Wrong kind of location for this operation"},
        {{"RecordTimer", {5}},
         false,
         "Script error in RecordTimer: trying to record in a sequence without having started one."},
        {{"RecordSpeak", {0, 1, 0}},
         false,
         "Script Error: to declare a speak sequence you must initialize the sequence at first"},
        {{"RecordSpeak", {lever, 1, 0}}, true, "Script Error: trying to do a record speak on a non-human."},
        {{"RecordSpeak", {soldier, 28, 0}}, true, "Script Error: ID for speak is 28, must be < 28."},
        {{"RecordSpeakVariant", {pc, 1, 1, 0}},
         false,
         "Script Error: to declare a speak PC sequence you must initialize the sequence at first"},
        {{"RecordSpeakVariant", {0, 1, 1, 0}},
         true,
         "Script Error: trying to do a record speak on a non-human."},
        {{"RecordSpeakSubtitled", {civilian, 28, 1}},
         true,
         "Script Error ( RecordSpeakSubtitled) : ID for speak is 28, must be < 28."},
        {{"RecordSpeakSubtitled", {object, 1, 1}},
         true,
         "Script Error (RecordSpeakSubtitled) : trying to do a record speak on a non-human."},
        {{"RecordSpeakVariantSubtitled", {0, 1, 1, 1}},
         true,
         "Script Error (RecordSpeakVariantSubtitled) : Invalid actor !"},
        {{"RecordSpeakVariantSubtitled", {lever, 1, 1, 1}},
         true,
         "Script Error (RecordSpeakVariantSubtitled) : trying to do a record speak on a non-human."},
        {{"RecordPlayAnim", {0, 1}},
         false,
         "Script error in RecordPlayAnim: trying yto use an invalid actor."},
        {{"RecordPlayAnim", {pc, 1}},
         false,
         "Script Error: to declare a play anim sequence you must initialize the sequence at first"},
        {{"RecordPlayAnim", {object, 1}},
         true,
         "Script Error: trying to do a play anim on a non actor thing."},
        {{"RecordPlayAnimLoop", {0, 1}},
         true,
         "Script error in RecordPlayAnimLoop: trying yto use an invalid actor."},
        {{"RecordPlayAnimFreeze", {0, 1}},
         false,
         "Script Error: to declare a play anim sequence you must initialize the sequence at first"},
        {{"RecordPlayAnimFreeze", {object, 1}},
         true,
         "Script Error: trying to do a play anim on neither an actor nor a target."},
        {{"RecordTurnTo", {lever, point}},
         true,
         "ACHTUNG : Script error (\"RecordTurnTo\") : invalid actor !"},
        {{"RecordTurnTo", {pc, zone}},
         true,
         "ACHTUNG : Script error in \"RecordTurnTo\" : invalid location !"},
        {{"RecordTurn", {object, 4}}, true, "ACHTUNG : Script error (\"RecordTurn\") : invalid actor !"},
        {{"RecordReplaceAnim", {0, 1, 2}},
         true,
         "Script Error: You tried to create a replace-anim sequence with an illegal actor"},
        {{"RecordRestoreAnim", {pc, 1}},
         false,
         "Script Error: To create a sequence you must initialize the sequence at first"},
        {{"RecordRestoreAnim", {lever, 1}},
         true,
         "Script Error: You tried to create a restore-anim sequence with an illegal actor"},
        {{"RecordActionAvailable", {0, 1, 1}},
         true,
         "Script Error: You tried to create a action available sequence with an illegal actor"},
        {{"RecordCharacterAvailable", {lever, 1}},
         true,
         "Script Error (RecordCharacterAvailable) : Illegal actor"},
        {{"RecordSendMessage", {lever, 1}},
         true,
         "Script Error : trying to send a message to non actor object."},
        {{"RecordSendMessageWithArguments", {object, 1, 2, 3}},
         true,
         "Script Error : trying to send a message to non actor object."},
        {{"RecordLockRealDoor", {0, 1}},
         true,
         "O JE ! Script Error: Trying to open/close a patch that appears not to be a real door."},
        {{"RecordSetRealDoorState", {pc, 1}},
         true,
         "O JE ! Script Error: Trying to open/close a patch that appears not to be a real door."},
        {{"RecordAddExclamationToDiary", {pc, 1, 1}},
         false,
         "NEIN ! Script Error (RecordAddExclamationToDiary) : You must initialize the sequence at first"},
        {{"RecordAddExclamationToDiary", {soldier, 1, 1}},
         true,
         "OJE ! Script Error (RecordAddExclamationToDiary) : Invalid actor (only PCs allowed)."},
        {{"RecordAddExclamationToDiaryNamed", {soldier, 1, 1, 1}},
         false,
         "NEIN ! Script Error (RecordAddExclamationToDiaryNamed) : You must initialize the sequence at "
         "first"},
        {{"RecordAddExclamationToDiaryNamed", {pc, 1, 1, 1}},
         true,
         "OJE ! Script Error (RecordAddExclamationToDiaryNamed) : Invalid actor (only NPCs allowed)."},
        {{"RecordAddPopupTextToDiary", {1}},
         false,
         "NEIN ! Script Error (RecordAddPopupTextToDiary) : You must initialize the sequence at first"},
        {{"RecordAddPopupTextToDiaryNamed", {pc, 1, 1}},
         false,
         "NEIN ! Script Error (RecordAddPopupTextToDiaryNamed) : You must initialize the sequence at first"},
        {{"RecordAddPopupTextToDiaryNamed", {lever, 1, 1}},
         true,
         "OJE ! Script Error (RecordAddPopupTextToDiaryNamed) : Invalid actor (only humans allowed)."},
        {{"RecordMoveActor", {pc, 1}},
         false,
         "NEIN ! Script Error (RecordMoveActor) : You must initialize the sequence at first"},
        {{"RecordMoveActor", {0, 1}}, true, "Script Error (RecordMoveActor) : Invalid actor."},
    };
    for (const Refused& r : refused) {
        SCOPED_TRACE(r.call.native + (r.open ? " (open)" : " (closed)"));
        // Start runs as a script of its own, and the recording it opens is still there for the
        // next one.
        if (r.open) Run("Start");
        // Clearing after Start means that the single text expected below can only come from the
        // native under test.
        warnings.Clear();
        EXPECT_EQ(Run(r.call.native, r.call.args), 0u);
        ASSERT_EQ(warnings.Texts().size(), 1u);
        // The expected words may stand anywhere in the report, so anything put before or after
        // them does not matter.
        EXPECT_EQ(warnings.Texts().front().find(r.text) != std::string::npos, true)
            << warnings.Texts().front() << "\nexpected " << r.text;
        EXPECT_EQ(Recorded(), 0u);
        // A refusal neither closes an open recording nor raises its level, and it does not open
        // one either.
        EXPECT_EQ(KTScript::RecordingLevel(), r.open ? 1u : 0u);
        KTScript::CloseRecording();
    }
}

// Checks the levels while recording, then launches the sequence and counts world steps to see that
// group 2 waits for group 1. The rest goes through Start and Thanx in the wrong state: twice open,
// empty, and closed.
TEST_F(Recording, GroupsRunOneAfterAnotherAndTheRecordingOpensAndClosesOnce)
{
    // Two raises in a row open one group only; the first raise before anything recorded none.
    EXPECT_EQ(Script({{"Start", {}},
                      {"IncrementSequenceLevel", {}},
                      {"RecordTimer", {10}},
                      {"IncrementSequenceLevel", {}},
                      {"IncrementSequenceLevel", {}},
                      {"RecordTimer", {5}}}),
              (std::vector<uint32_t>{1, 1, 1, 2, 2, 1}));
    ASSERT_EQ(Recorded(), 2u);
    KTSequence* recorded = KTScript::RecordedSequence();
    EXPECT_EQ(recorded->ElementAt(0).group, 1);
    EXPECT_EQ(recorded->ElementAt(1).group, 2);
    // The ids are taken before Thanx, because afterwards RecordedSequence is null and the elements
    // can be found only through the sequence manager.
    const int32_t first = recorded->ElementAt(0).Id(), second = recorded->ElementAt(1).Id();
    // Thanx ends the recording and hands the sequence to the manager, which is why the pointer is
    // null, the level is 0 and both elements are found there.
    EXPECT_EQ(Run("Thanx"), 1u);
    EXPECT_EQ(KTScript::RecordedSequence(), nullptr);
    EXPECT_EQ(KTScript::RecordingLevel(), 0u);
    KTSequenceManager& manager = world->SequenceManager();
    ASSERT_NE(manager.FindElement(first), nullptr);
    ASSERT_NE(manager.FindElement(second), nullptr);
    // The timers count 10 and then 5 steps from the step they start on: the second starts on
    // the step the first ends.
    int32_t firstEnded = -1, secondEnded = -1;
    // Runs until the second timer has ended, with 20 steps as a limit so that a timer that hangs
    // fails the checks below instead of looping for ever.
    for (int32_t tick = 1; tick <= 20 && secondEnded < 0; ++tick) {
        ASSERT_EQ(world->Update(), EndCode::None);
        // Both elements are looked up again at each step instead of keeping the pointers. One that
        // can no longer be found counts as ended, just like one in a final state.
        KTSequenceElement* a = manager.FindElement(first);
        KTSequenceElement* b = manager.FindElement(second);
        if (firstEnded < 0 && (!a || KTCommandState::IsFinal(a->state))) firstEnded = tick;
        if (!b || KTCommandState::IsFinal(b->state)) secondEnded = tick;
    }
    // Either step is accepted, so the test does not depend on whether the first step after the
    // launch is already counted.
    EXPECT_GE(firstEnded, 10);
    EXPECT_LE(firstEnded, 11);
    // The step on which the first timer ends is also the first of the second's five. If the first
    // ends on step 10, the second counts 10, 11, 12, 13 and 14, which is four later and not five.
    EXPECT_EQ(secondEnded, firstEnded + 4);
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();

    // A second Start is refused and the first recording goes on; Thanx launches it.
    EXPECT_EQ(Script({{"Start", {}}, {"RecordTimer", {3}}, {"Start", {}}}), (std::vector<uint32_t>{1, 1, 0}));
    EXPECT_TRUE(
        warnings.Saw("Script error in Start: you cannont start a new record sequence while another is still "
                     "being recorded."));
    ASSERT_EQ(Recorded(), 1u);
    // The timer recorded before the refused Start. Finding this id in the manager after Thanx
    // shows that the first recording was not replaced.
    const int32_t kept = Last().Id();
    EXPECT_EQ(Run("Thanx"), 1u);
    EXPECT_NE(manager.FindElement(kept), nullptr);

    // An empty sequence is dropped with a word, and the next Start works.
    warnings.Clear();
    // Thanx returns 1 even for an empty sequence, since it did end a recording; only the text
    // tells that nothing was launched.
    EXPECT_EQ(Script({{"Start", {}}, {"Thanx", {}}, {"Start", {}}}), (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_EQ(warnings.Texts(),
              (std::vector<std::string>{"Script Error: Trying to launch an empty sequence."}));
    // This is the level of the recording opened by the third call.
    EXPECT_EQ(KTScript::RecordingLevel(), 1u);

    // Closed: nothing to end, no level to raise.
    KTScript::CloseRecording();
    warnings.Clear();
    EXPECT_EQ(Script({{"Thanx", {}}, {"IncrementSequenceLevel", {}}}), (std::vector<uint32_t>{0, 0}));
    EXPECT_EQ(
        warnings.Texts(),
        (std::vector<std::string>{"Script Error in Thanx: End a sequence recording without ever started it.",
                                  "Trying to increment the sequence level without starting a sequence"}));
}

// A reservation is the place a walker will have reached at the end of what is recorded so far. The
// next walk starts its route there, since the actor itself has not moved yet. Movers holds the
// actors' ids and ReachedPositions their places at the same index.
TEST_F(Recording, AnActorsWalksChainThroughItsReservationAndTheirStyleSetsClassAndRun)
{
    const uint32_t roomB = Where(soldier),
                   prisonerPlace = Where(KTScriptHandle::Element(world->PlayerCharacters()[0]));
    // The two checks fix the layout the test needs: the first walk has to change sector, and the
    // second has to stay within the soldier's.
    ASSERT_NE(PositionOf(roomB).sector, PositionOf(Where(pc)).sector);
    ASSERT_EQ(PositionOf(roomB).sector, PositionOf(prisonerPlace).sector);

    // From room A to room B the route passes the door; the next walk starts in room B.
    EXPECT_EQ(Script({{"Start", {}}, {"RecordMove", {pc, roomB, 0}}}), (std::vector<uint32_t>{1, 1}));
    // The number of elements depends on the route, so it is kept and not written out. It must be
    // more than one, or no door was passed.
    const uint32_t firstWalk = Recorded();
    ASSERT_GT(firstWalk, 1u);
    // RecordMove raises the level by itself, giving each element of a route a group of its own. A
    // route of three elements ends in group 3 and leaves the level at 3, so the last group equals
    // the number of elements.
    EXPECT_EQ(KTScript::RecordingLevel(), static_cast<uint32_t>(Last().group));
    EXPECT_EQ(Last().group, static_cast<int32_t>(firstWalk));
    // Its one step shares the group of the last one before it: only IncrementSequenceLevel
    // puts a walk after another.
    EXPECT_EQ(Run("RecordMove", {pc, prisonerPlace, 0}), 1u);
    // Only one element is added because the route starts from the reservation in room B. From
    // where the actor really stands it would have to pass the door again.
    ASSERT_EQ(Recorded(), firstWalk + 1);
    EXPECT_EQ(Last().group, static_cast<int32_t>(firstWalk));
    EXPECT_EQ(Last().targetPosition, PositionOf(prisonerPlace));
    // Both walks were recorded with style 0: no run flag, and a class still to be computed.
    for (KTSequenceElementMovement* walk : Walks()) {
        EXPECT_EQ(walk->motion, 19);
        EXPECT_EQ(walk->flags & KTSequenceElementMovement::RunFlag, 0u);
        EXPECT_EQ(walk->commandClass, KTSequenceElement::ClassNotComputed);
    }

    // Style 4 is refused, yet the walker's reservation has moved on.
    warnings.Clear();
    // The reservation is moved before the style is checked, so this refused call still changes
    // where the actor's next walk would start.
    EXPECT_EQ(Run("RecordMove", {pc, roomB, 4}), 0u);
    EXPECT_EQ(warnings.Texts(),
              (std::vector<std::string>{
                  "Script Error: You tried to create a move sequence with an illegal style"}));
    EXPECT_EQ(Recorded(), firstWalk + 1);
    // Three walks of the same actor leave one entry, which is updated in place.
    ASSERT_EQ(KTScript::Movers(), (std::vector<int32_t>{Id(pc)}));
    EXPECT_EQ(KTScript::ReachedPositions()[0], PositionOf(roomB));
    KTScript::CloseRecording();

    // Style 3 runs and raises the class: 6 for a move, 7 for a move near, which stops short.
    struct Styled {
        // The class is expected on every element of the route, the stopping distance only on the
        // last.
        Call call;
        int32_t commandClass;
        float stop;
    };
    // Styles 1 and 3 both set the run flag, but only 3 raises the class, so the third row keeps
    // the uncomputed one. The distance is a plain whole number here, 50 becoming 50.0f, unlike the
    // seeks, which take the bits of a float.
    const Styled styled[] = {
        {{"RecordMove", {pc, roomB, 3}}, 6, 0.0f},
        {{"RecordMoveNear", {pc, roomB, 3, 50}}, 7, 50.0f},
        {{"RecordMoveNear", {pc, roomB, 1, 50}}, KTSequenceElement::ClassNotComputed, 50.0f}};
    for (const Styled& s : styled) {
        SCOPED_TRACE(s.call.native + " style " + std::to_string(s.call.args[2]));
        EXPECT_EQ(Script({{"Start", {}}, s.call}), (std::vector<uint32_t>{1, 1}));
        // More than one element means that the route passes the door from room A again. The place
        // reached in the previous recording does not carry over into this one.
        ASSERT_GT(Recorded(), 1u);
        // The class goes on the waits and crossings at the door as well, so all elements are
        // checked. The run flag is looked for on the walks only.
        for (uint32_t i = 0; i < Recorded(); ++i)
            EXPECT_EQ(KTScript::RecordedSequence()->ElementAt(i).commandClass, s.commandClass);
        for (KTSequenceElementMovement* walk : Walks())
            EXPECT_NE(walk->flags & KTSequenceElementMovement::RunFlag, 0u);
        EXPECT_EQ(Last().stopDistance, s.stop);
        KTScript::CloseRecording();
    }
}

TEST_F(Recording, AWalkWithoutARouteAppendsNothingAndLeavesTheRecordingOpen)
{
    // A point in no sector of the level: the builder finds no route.
    const uint32_t nowhere = Point(400.0f, 200.0f);
    // Both walks return 0, yet the timer after them is still recorded. A failed route therefore
    // does not close the recording, and the timer's group below shows that it does not raise the
    // level.
    EXPECT_EQ(Script({{"Start", {}},
                      {"RecordMove", {pc, nowhere, 0}},
                      {"RecordMoveNear", {civilian, nowhere, 0, 10}},
                      {"RecordTimer", {1}}}),
              (std::vector<uint32_t>{1, 0, 0, 1}));
    EXPECT_EQ(KTScript::RecordingLevel(), 1u);
    ASSERT_EQ(Recorded(), 1u);
    EXPECT_EQ(Last().group, 1);
    // The lone timer is launched as usual, and the second Start succeeds because Thanx has closed
    // the recording.
    EXPECT_EQ(Script({{"Thanx", {}}, {"Start", {}}}), (std::vector<uint32_t>{1, 1}));
}

// Tests both sides of the limit on one real door: a point 299.9 away finds it and a point exactly
// 300 away does not, so the distance has to be less than 300. To make this exact the test moves
// the door point for a while and puts it back at the end.
TEST_F(Recording, EnteringABuildingTakesTheNearestDoorWithin300)
{
    QFVector<KTGateBase*>& gates = world->Grid().Gates();
    std::vector<KTDoor*> doors;
    // The list holds gates of several kinds, and only those marked as doors are taken.
    for (uint32_t i = 0; i < gates.Count(); ++i)
        if (gates.At(i)->kind == KTGateKind::Door) doors.push_back(dynamic_cast<KTDoor*>(gates.At(i)));
    ASSERT_FALSE(doors.empty());
    // A side of the first door where no other door lies within 300 of a point 300 away.
    const KTDoor& first = *doors.front();
    QFGeoPoint2D away;
    bool found = false;
    // Tries the four sides in turn and keeps the first that suits. If another door were near the
    // chosen point, the far case would find that one and the refusal could not be tested.
    for (const QFGeoPoint2D& step :
         {QFGeoPoint2D(0, 300), QFGeoPoint2D(0, -300), QFGeoPoint2D(300, 0), QFGeoPoint2D(-300, 0)}) {
        // Rounding the door point down first makes the candidate a whole-number point, exactly 300
        // from the door once the door has been moved in the same way.
        away = QFGeoPoint2D(std::floor(first.doorPoint.x) + step.x, std::floor(first.doorPoint.y) + step.y);
        found = true;
        // Compares squared lengths, so 90000 is 300 times 300. Equality also rules a side out,
        // which keeps the other doors clearly beyond the limit.
        for (const KTDoor* d : doors)
            if (d != &first && (d->doorPoint - away).LengthSquared(1.0f) <= 90000.0f) found = false;
        if (found) break;
    }
    ASSERT_TRUE(found);
    // The door point itself is moved to a whole number so that 300 is exact.
    const QFGeoPoint2D kept = first.doorPoint;
    // The reference first names this same door, so the lines below already see the moved point.
    doors.front()->doorPoint = QFGeoPoint2D(std::floor(kept.x), std::floor(kept.y));
    // A step of length one from the door towards the free side: an offset of (0, -300) gives (0,
    // -1), and near lies 299.9 along it.
    const QFGeoPoint2D along((away.x - first.doorPoint.x) / 300.0f, (away.y - first.doorPoint.y) / 300.0f);
    const uint32_t near = Point(first.doorPoint.x + along.x * 299.9f, first.doorPoint.y + along.y * 299.9f);
    const uint32_t far = Point(away.x, away.y);

    EXPECT_EQ(Script({{"Start", {}}, {"RecordEnterBuilding", {pc, near, 0}}}), (std::vector<uint32_t>{1, 1}));
    ASSERT_GT(Recorded(), 0u);
    // The walk is reserved up to the door's end A, not to the point the script named; that point
    // only serves to choose the door.
    EXPECT_EQ(KTScript::ReachedPositions().at(0), first.endA);
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
    const uint32_t appended = Recorded();
    // The same recording is still open, so the refusal must leave the number of elements as it
    // was.
    EXPECT_EQ(Run("RecordEnterBuilding", {pc, far, 0}), 0u);
    EXPECT_EQ(Recorded(), appended);
    // The report prints the point as whole numbers without a sign, so the expected text is built
    // with the same casts.
    char text[160];
    std::snprintf(
        text, sizeof text,
        "Script Error: Trying to walk into a building, but no door found in a radius of 300 points around "
        "(%u, %u)",
        static_cast<unsigned>(away.x), static_cast<unsigned>(away.y));
    EXPECT_EQ(warnings.Texts(), (std::vector<std::string>{text}));
    // Gives the level its own door point back.
    doors.front()->doorPoint = kept;
}

// An actor entering is placed outside the map and walks in; one leaving walks to the given place
// and then off the edge. Both ask FindLevelEdgeExit for the outer point, so the test asks the grid
// the same question and compares.
TEST_F(Recording, EnteringAndLeavingTheGameAskTheMapEdgeByTheFacing)
{
    KTElement* walker = Element(pc);
    const uint32_t roomA = Where(pc);
    const KTMapPosition target = PositionOf(roomA);
    // RecordEnterGame is called below with direction -1, which stands for the actor's own facing.
    // The expected outer point is therefore worked out with this value.
    const int32_t facing = walker->Placement().direction;
    QFGeoPoint2D edge, outside, backEdge, back;
    world->Grid().FindLevelEdgeExit(edge, outside, target, static_cast<uint32_t>(facing));
    // Leaving towards 4 uses direction 12, eight further on, whereas entering uses the direction
    // as it is.
    world->Grid().FindLevelEdgeExit(backEdge, back, target, 12);
    // The two outer points must differ, or the checks could not tell which direction was used.
    ASSERT_NE(outside, back);

    // Off the map, the actor comes back on at the outer point and walks in.
    walker->leftMap = 1;
    walker->SetInWorld(false);
    // The actor is put back into the world while recording, before the sequence runs; only the
    // walk in from the edge is left to the sequence.
    EXPECT_EQ(Script({{"Start", {}}, {"RecordEnterGame", {pc, roomA, static_cast<uint32_t>(-1), 1}}}),
              (std::vector<uint32_t>{1, 1}));
    EXPECT_EQ(walker->leftMap, 0);
    EXPECT_TRUE(walker->InWorld());
    const float h = world->Grid().GetPointOnFloor(target).z;
    // The outer point supplies x and y only. Layer and sector come from the target, and so does
    // the floor height checked next.
    EXPECT_EQ(walker->MapPosition(), KTMapPosition(outside.x, outside.y, target.layer, target.sector));
    EXPECT_EQ(walker->Placement().worldPosition.z, h);
    ASSERT_EQ(Recorded(), 1u);
    EXPECT_EQ(Last().type, 32);
    // 66 is 64 and 2 together. The 64 comes with style 1, as on the seek of that style; the
    // leaving walk below has style 0 and carries only the 2.
    EXPECT_EQ(Last().flags, 66u);
    EXPECT_EQ(Last().group, 1);
    // The casts leave only x and y to be compared.
    EXPECT_EQ(static_cast<QFGeoPoint2D>(Last().targetPosition), static_cast<QFGeoPoint2D>(target));
    EXPECT_EQ(KTScript::RecordingLevel(), 1u);
    // Already walking in this recording: only its reservation moves.
    const uint32_t roomB = Where(soldier);
    // The position stays at the first outer point although another direction is asked for: only an
    // actor without a reservation is placed at the edge.
    EXPECT_EQ(Run("RecordEnterGame", {pc, roomB, 8, 0}), 1u);
    EXPECT_EQ(walker->MapPosition(), KTMapPosition(outside.x, outside.y, target.layer, target.sector));
    EXPECT_EQ(KTScript::ReachedPositions().at(0), PositionOf(roomB));
    EXPECT_EQ(Recorded(), 2u);

    // Leaving towards direction 4 walks off the edge in direction 12's ray, one group on.
    KTScript::CloseRecording();
    EXPECT_EQ(Script({{"Start", {}}, {"RecordLeaveGame", {pc, roomA, 4, 0}}}), (std::vector<uint32_t>{1, 1}));
    // At least two elements are needed, because the group of the last is compared with the one
    // before it.
    ASSERT_GE(Recorded(), 2u);
    EXPECT_EQ(static_cast<QFGeoPoint2D>(Last().targetPosition), back);
    EXPECT_EQ(Last().flags, 2u);
    // The step off the map is in a group of its own, so it cannot start before the walk to the
    // edge of the route has ended.
    EXPECT_EQ(Last().group, KTScript::RecordedSequence()->ElementAt(Recorded() - 2).group + 1);
    EXPECT_EQ(KTScript::RecordingLevel(), static_cast<uint32_t>(Last().group));
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();

    // Without an open recording only the level's text.
    KTScript::CloseRecording();
    // Reservations outlive CloseRecording, so they are cleared by hand. Only then does the empty
    // list below show that the refused call made none.
    KTScript::ClearReservedPositions();
    const KTMapPosition before = walker->MapPosition();
    EXPECT_EQ(Run("RecordLeaveGame", {pc, roomB, 4, 0}), 0u);
    EXPECT_EQ(warnings.Texts(),
              (std::vector<std::string>{
                  "Script Error: To create a sequence you must initialize the sequence at first"}));
    EXPECT_TRUE(KTScript::Movers().empty());
    // The refusal comes before anything is done to the actor, which still stands where it did.
    EXPECT_EQ(walker->MapPosition(), before);
}

// The seeking natives take the walker, the one sought, the style and the distance, and some add a
// receiver, a message and its two arguments. Refusals come first, then two good seeks in one
// recording.
TEST_F(Recording, SeeksTestTheirActorsAndCarryTheirMessage)
{
    const uint32_t distance = F(40.0f);
    struct Case {
        Call call;
        const char* text;  // null: recorded
    };
    const char* const illegal = "Script Error: You tried to create a move sequence with an illegal actor";
    // The row with 999 is one below the smallest message number allowed, and 1000 is accepted in
    // the recording further down. The rows with a bad style, 4 and 5, have valid actors, so that
    // only the style can be the cause.
    const Case cases[] = {
        {{"RecordSeekActor", {lever, soldier, 0, distance}}, illegal},
        {{"RecordSeekActor", {pc, 0, 0, distance}}, illegal},
        {{"RecordSeekActor", {pc, soldier, 4, distance}},
         "Script Error: You tried to create a move sequence with an illegal style"},
        {{"RecordSeekActorMessage", {pc, soldier, 0, distance, lever, 5}},
         "Script Error: Wrong parameters for RecordSeekActorMessage method"},
        {{"RecordSeekActorMessage", {0, soldier, 0, distance, 0, 5}}, illegal},
        {{"RecordSeekActorMessageWithArguments", {pc, soldier, 0, distance, 0, 999, 1, 2}},
         "Script Error: ID for custom event is 999, must be >= 1000."},
        {{"RecordSeekActorMessageWithArguments", {pc, soldier, 5, distance, 0, 1000, 1, 2}},
         "ACH ! Script Error : You tried to create a move sequence with an illegal style"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.call.native);
        warnings.Clear();
        EXPECT_EQ(Script({{"Start", {}}, c.call}), (std::vector<uint32_t>{1, 0}));
        EXPECT_EQ(warnings.Texts(), (std::vector<std::string>{c.text}));
        EXPECT_EQ(Recorded(), 0u);
        KTScript::CloseRecording();
    }

    warnings.Clear();
    // Two walkers seek in the same recording, one with a message and one without, so the message
    // can be seen to go only to the seek that asked for it.
    EXPECT_EQ(
        Script({{"Start", {}},
                {"RecordSeekActor", {pc, soldier, 1, distance}},
                {"RecordSeekActorMessageWithArguments", {civilian, pc, 0, distance, soldier, 1000, 7, 8}}}),
        (std::vector<uint32_t>{1, 1, 1}));
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
    ASSERT_EQ(Recorded(), 2u);
    KTSequenceElement& seek = KTScript::RecordedSequence()->ElementAt(0);
    EXPECT_EQ(seek.type, 33);
    EXPECT_EQ(seek.targetElement, Id(soldier));
    EXPECT_EQ(seek.stopDistance, 40.0f);
    EXPECT_EQ(seek.flags, 64u);
    // A seek without a message has no second sequence attached.
    EXPECT_EQ(seek.followUp, nullptr);
    KTSequenceElement& told = Last();
    // Still group 1: a seek does not raise the level, so both walkers start together.
    EXPECT_EQ(told.group, 1);
    EXPECT_EQ(told.ActorId(), Id(civilian));
    // The message is not an element of the recording, which still counts two. It sits alone in a
    // sequence attached to the seek, with the same type and fields RecordSendMessageWithArguments
    // would record.
    ASSERT_NE(told.followUp, nullptr);
    ASSERT_EQ(told.followUp->ElementCount(), 1u);
    auto* message = dynamic_cast<KTSequenceElementGeneric*>(&told.followUp->ElementAt(0));
    ASSERT_NE(message, nullptr);
    EXPECT_EQ(message->type, 14);
    // The message is addressed to the soldier, who is neither the one walking nor the one sought.
    EXPECT_EQ(message->ActorId(), Id(soldier));
    EXPECT_EQ(message->Fields(), (Fields{{10, I(1000)}, {11, I(7)}, {12, I(8)}}));
    // Seeks neither read nor make reservations.
    EXPECT_TRUE(KTScript::Movers().empty());
}

// The native records a walk to the door and then the use of it one group later, but leaves the
// level where it was. A script that wants its next element to wait has to raise the level itself.
TEST_F(Recording, AWalkToARealDoorLeavesTheLevelToTheNextElement)
{
    KTPatch* patch = world->Grid().Patches().At(0);
    ASSERT_GT(patch->doors.Count(), 0u);
    // The element carries the index of the patch's door among the level's gates, not the patch
    // number the script passed.
    const int32_t gate = world->Grid().Gates().Find(patch->doors.At(0), 1);
    struct Refused {
        Call call;
        const char* text;
    };
    const char* const notADoor =
        "O JE ! Script Error: Trying to open/close a patch that appears not to be a real door.";
    // A lever in place of the actor is refused with the door text too, so that text does not prove
    // that the patch was wrong.
    const Refused refused[] = {
        {{"RecordActorSetRealDoorState", {pc, 0, 1, 0}}, notADoor},
        {{"RecordActorSetRealDoorState", {lever, door, 1, 0}}, notADoor},
        {{"RecordActorSetRealDoorState", {pc, door, 1, 4}},
         "ACH ! Script Error : You tried to create a move sequence with an illegal style"}};
    for (const Refused& r : refused) {
        warnings.Clear();
        Script({{"Start", {}}, r.call});
        EXPECT_EQ(warnings.Texts(), (std::vector<std::string>{r.text}));
        EXPECT_EQ(Recorded(), 0u);
        KTScript::CloseRecording();
    }

    warnings.Clear();
    Script({{"Start", {}}, {"RecordActorSetRealDoorState", {pc, door, 0, 1}}, {"RecordTimer", {5}}});
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
    // Three is the least possible: a walk, the use of the door and the timer. The index three from
    // the end below relies on it.
    ASSERT_GE(Recorded(), 3u);
    KTSequence& sequence = *KTScript::RecordedSequence();
    EXPECT_EQ(sequence.ElementAt(0).group, 1);
    // The timer is last, so the use of the door is the one before it.
    KTSequenceElement& use = sequence.ElementAt(Recorded() - 2);
    EXPECT_EQ(use.type, 44);
    EXPECT_EQ(use.ActorId(), Id(pc));
    EXPECT_EQ(use.group, sequence.ElementAt(Recorded() - 3).group + 1);
    EXPECT_EQ(dynamic_cast<KTSequenceElementGeneric&>(use).Fields(), (Fields{{32, I(gate)}}));
    // Masking with 66 asks for both bits, the 64 of style 1 and the 2, and ignores any others.
    for (KTSequenceElementMovement* walk : Walks()) EXPECT_EQ(walk->flags & 66u, 66u);
    EXPECT_EQ(Last().type, 10);
    // Although recorded last, the timer is in group 1 and so starts together with the walk, before
    // the door is used.
    EXPECT_EQ(Last().group, 1);
    EXPECT_EQ(KTScript::RecordingLevel(), 1u);
    EXPECT_TRUE(KTScript::Movers().empty());
}

// The demo's "Initialize" opens on the soldier in room B and jumps back to the group after 50
// steps.
TEST_F(Recording, TheDemoOpensOnRoomBAndReturnsToTheGroup)
{
    // Both view positions are worked out before the script runs and must differ, since the test
    // tells the two shots apart by nothing else.
    KTWorldView& view = world->View();
    const QFGeoPoint2D roomB = view.OriginFor(PositionOf(Where(soldier)));
    const QFGeoPoint2D group = view.OriginFor(PositionOf(Where(pc)));
    ASSERT_NE(roomB, group);
    KTMissionStartServices start;
    start.SetWorld(&*world);
    // The script opens and launches its recording within this call, so no recording is left open.
    // The view is already on room B before the first world step.
    start.RunScriptInitialize();
    EXPECT_EQ(KTScript::RecordedSequence(), nullptr);
    EXPECT_EQ(view.Position(), roomB);
    // Steps 1 to 49 must all keep the view on room B, so a jump back that comes early fails with
    // the number of its step.
    for (int32_t step = 1; step < 50; ++step) {
        ASSERT_EQ(world->Update(), EndCode::None);
        ASSERT_EQ(view.Position(), roomB) << "step " << step;
    }
    // Two steps are run before looking, so the return may fall on step 50 or 51, the same freedom
    // of one step the timer test gives.
    for (int32_t step = 50; step <= 51; ++step) ASSERT_EQ(world->Update(), EndCode::None);
    EXPECT_EQ(view.Position(), group);
    EXPECT_TRUE(warnings.Texts().empty()) << warnings.Texts().front();
}

}  // namespace
