// The natives that hand out handles, keep the script globals and offer the general services,
// with their checks, texts and failure values.
#include <gtest/gtest.h>

#include <bit>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTPageServices.h"
#include "game/app/KTStandIns.h"
#include "game/elements/KTElementActorPC.h"
#include "game/level/KTElementKind.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGateBase.h"
#include "game/level/KTLightZone.h"
#include "game/level/KTMapPointRef.h"
#include "game/level/KTPatch.h"
#include "game/level/KTScriptHandle.h"
#include "game/level/KTSectorBuilding.h"
#include "game/level/KTSectorScript.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptObjectNatives.h"
#include "game/script/NativesWorld.h"
#include "game/world/WorldFixture.h"
#include "support/HeadlessScreen.h"
#include "support/SilentPages.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/LevelZoneFiles.h"

namespace {

using KTScriptHandle::Kind;
using worldtest::TestElement;
namespace N = KTScriptObjectNatives;

// A mission world with the script host installed.
class ObjectNatives : public nativestest::NativesWorld {
protected:
    using NativesWorld::Add;
    // The using-declaration above keeps the base class's Add visible. Without it this overload
    // would hide the inherited name, and the call Add(element, script) below would not compile,
    // since a pointer does not convert to uint32_t.
    TestElement* Add(uint32_t kind, bool script)
    {
        auto* element = new TestElement(kind);
        Add(element, script);
        return element;
    }

    // A member of the fixture, so that its address stays valid for the whole test: the location
    // table stores a pointer to it, not a copy.
    KTMapPointRef point;
};

// One run of ids covers two lists. With a registry of 4, ids 0 to 3 read the registry, 4 and 5
// read the two mobile elements in the order they were added, and 6 is the first id past both.
TEST_F(ObjectNatives, GetActorGivesTheRegistryThenTheMobilesAndReportsWhatLiesBeyond)
{
    constexpr const char* kInvalid = "Script Error: Trying to access an invalid actor ID.";
    TestElement* first = Add(KTElementKind::Civilian, true);
    TestElement* late = Add(KTElementKind::Soldier, false);
    // The soldier was added without a script entry, so the registry holds only the civilian until
    // now. Writing entry 3 stretches it from 1 to 4 entries and leaves a hole at 1 and 2.
    KTScript::SetObjectAt(KTScriptHandle::Element(late->Id()), 3);  // entries 1 and 2 stay empty
    TestElement* mobileA = Add(KTElementKind::Mobile, false);
    TestElement* mobileB = Add(KTElementKind::Mobile, false);
    ASSERT_EQ(KTScript::RegistrySize(), 4u);

    EXPECT_EQ(N::GetActor(-1), 0u);
    EXPECT_EQ(N::GetActor(0), KTScriptHandle::Element(first->Id()));
    // A hole inside the registry answers 0 without a warning, just as -1 does; the warnings are
    // checked two lines on.
    EXPECT_EQ(N::GetActor(1), 0u);
    EXPECT_EQ(N::GetActor(3), KTScriptHandle::Element(late->Id()));
    EXPECT_TRUE(warnings.Texts().empty());
    // The registry's size names the first mobile element.
    EXPECT_EQ(N::GetActor(4), KTScriptHandle::Element(mobileA->Id()));
    EXPECT_EQ(N::GetActor(5), KTScriptHandle::Element(mobileB->Id()));
    EXPECT_TRUE(warnings.Texts().empty());
    // The registry's size plus the mobiles, and an id below -1, are reported.
    EXPECT_EQ(N::GetActor(6), 0u);
    EXPECT_EQ(N::GetActor(-2), 0u);
    EXPECT_EQ(warnings.Count(kInvalid), 2u);
    // The count covers the registry alone: 4, not the 6 ids that GetActor accepts here.
    EXPECT_EQ(N::GetScriptObjectCount(), 4);
}

// Every table getter over a table of two entries: -1 is none quietly (but for the light zones),
// the entries give their handles, and the indexes outside are reported with the family's text.
TEST_F(ObjectNatives, TableGettersGiveTheirEntriesAndReportIndexesOutsideTheTables)
{
    // The light zones are sectors too, so they take sector indexes 0 and 1 before the buildings
    // are added.
    for (int i = 0; i < 2; ++i) {
        Grid().Gates().Add(new KTGateBase);
        Grid().AddPatch(new KTPatch, 0, true);
        AddSector(new KTLightZone);
    }
    // Two buildings with a building part between them, which is no building of its own.
    AddSector(new KTSectorBuilding);
    // The part takes sector index 3 but no building index. Building 1 is therefore sector 4, which
    // the check on the building handle below relies on.
    AddSector(new KTSectorBuildingPart);
    AddSector(new KTSectorBuilding);
    LoadWays(2);
    ASSERT_EQ(world->Ways().WayCount(), 2u);

    struct Case {
        const char* native;
        // The getters share one signature, so a single loop can run the same checks on each of
        // them; only the kind, the text and the answer to -1 differ.
        uint32_t (*get)(int32_t);
        Kind kind;
        const char* text;
        bool minusOneIsNone;
    };
    // The texts are spelled as the natives report them, so a change of wording in a native has to
    // be repeated here or the counts fall to zero.
    const Case cases[] = {
        {"GetGate", N::GetGate, Kind::Gate, "Script Error: Trying to acces an invalid gate ID.", true},
        {"GetPatch", N::GetPatch, Kind::Patch, "Script Error: Trying to acces an invalid Patch ID.", true},
        {"GetBuilding", N::GetBuilding, Kind::Building,
         "Script Error: Trying to acces an invalid building ID.", true},
        {"GetWay", N::GetWay, Kind::Way, "Script Error: Trying to acces an invalid way ID.", true},
        {"GetLightZone", N::GetLightZone, Kind::LightZone,
         "Script Error: Trying to access an invalid lightzone ID.", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.native);
        warnings.Clear();
        EXPECT_EQ(c.get(0), KTScriptHandle::Make(c.kind, 0));
        EXPECT_EQ(c.get(1), KTScriptHandle::Make(c.kind, 1));
        EXPECT_TRUE(warnings.Texts().empty());
        EXPECT_EQ(c.get(-1), 0u);
        // Index -1 gives 0 in each family, but the light zones also warn about it, hence an
        // expected count of 1 for them and 0 for the others.
        EXPECT_EQ(warnings.Count(c.text), c.minusOneIsNone ? 0u : 1u);
        // Cleared again so that the count of 2 below belongs to -2 and 2 alone; the light zones'
        // warning for -1 would otherwise make it 3.
        warnings.Clear();
        EXPECT_EQ(c.get(-2), 0u);
        EXPECT_EQ(c.get(2), 0u);
        EXPECT_EQ(warnings.Count(c.text), 2u);
    }
    // What the handles name.
    EXPECT_EQ(KTScript::Gate(N::GetGate(1)), Grid().Gates().At(1));
    EXPECT_EQ(KTScript::Patch(N::GetPatch(1)), Grid().Patches().At(1));
    // Building index 1 against sector index 4: the handle counts buildings, not sectors.
    EXPECT_EQ(KTScript::Building(N::GetBuilding(1)), Grid().Sectors().At(4));
    EXPECT_EQ(KTScript::Way(N::GetWay(1)), world->Ways().WayAt(1));
    EXPECT_EQ(KTScript::LightZone(N::GetLightZone(1)), Grid().LightZones().At(1));
    // A light zone's index comes back; anything else is -1, quietly.
    warnings.Clear();
    EXPECT_EQ(N::GetLightZoneIndex(N::GetLightZone(1)), 1);
    EXPECT_EQ(N::GetLightZoneIndex(N::GetGate(1)), -1);
    // The kind is right but index 2 lies outside a table of two, so the handle resolves to nothing
    // and the answer is -1.
    EXPECT_EQ(N::GetLightZoneIndex(KTScriptHandle::Make(Kind::LightZone, 2)), -1);
    EXPECT_EQ(N::GetLightZoneIndex(0), -1);
    EXPECT_TRUE(warnings.Texts().empty());
}

// The table of script locations by id: a point, an empty entry and a script zone.
TEST_F(ObjectNatives, GetLocationGivesTheEntriesAndReportsAnEmptyOneAndIdsOutsideTheTable)
{
    constexpr const char* kInvalid = "Script Error: Trying to acces an invalid location ID.";
    auto* zone = static_cast<KTSectorScript*>(AddSector(new KTSectorScript));
    // Ids follow the order of these Add calls: 0 is the point, 1 the empty entry and 2 the zone.
    Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, nullptr, &point});
    Grid().ScriptObjects().Add(KTScriptObjectRef{});
    Grid().ScriptObjects().Add(KTScriptObjectRef{nullptr, zone});

    const uint32_t first = N::GetLocation(0);
    EXPECT_EQ(KTScript::Point(first), &point);
    EXPECT_EQ(KTScript::Zone(N::GetLocation(2)), zone);
    EXPECT_EQ(N::GetLocation(-1), 0u);
    EXPECT_TRUE(warnings.Texts().empty());
    // Here an empty entry inside the table is reported, unlike an empty registry entry in
    // GetActor. Together with 3 and -2 it makes the three warnings.
    EXPECT_EQ(N::GetLocation(1), 0u);
    EXPECT_EQ(N::GetLocation(3), 0u);
    EXPECT_EQ(N::GetLocation(-2), 0u);
    EXPECT_EQ(warnings.Count(kInvalid), 3u);
}

// Two characters arrived at beam-me point 1, none at 0; the mission has three points.
TEST_F(ObjectNatives, GetBeamMeGivesTheFirstCharacterAtThePointAndReportsPointsBeyondTheMission)
{
    constexpr const char* kMissing = "Script Error : Trying to access non existing beam-me !";
    world->beamMePoints = 3;
    // Added before the others with a different point, so a search that ignored beamMeId would
    // return this one and fail the first check.
    auto* elsewhere = new KTElementActorPC();
    elsewhere->beamMeId = 2;
    auto* first = new KTElementActorPC();
    first->beamMeId = 1;
    auto* second = new KTElementActorPC();
    second->beamMeId = 1;
    auto* never = new KTElementActorPC();  // never arrived: the id of none
    // The order in this list decides who counts as first at point 1, because two characters carry
    // that id.
    for (KTElementActorPC* pc : {elsewhere, first, second, never}) world->AddElement(pc, true, true, -1);

    EXPECT_EQ(N::GetBeamMe(1), KTScriptHandle::Element(first->Id()));
    EXPECT_EQ(N::GetBeamMe(2), KTScriptHandle::Element(elsewhere->Id()));
    // Point 0 exists in a mission of three points (0 to 2), so finding nobody there is an ordinary
    // 0 without a warning.
    EXPECT_EQ(N::GetBeamMe(0), 0u);
    EXPECT_TRUE(warnings.Texts().empty());
    EXPECT_EQ(N::GetBeamMe(3), 0u);
    EXPECT_EQ(N::GetBeamMe(never->beamMeId), 0u);
    // The parameter is unsigned: -1 becomes 4294967295, far beyond the three points, and is
    // reported like 3.
    EXPECT_EQ(N::GetBeamMe(static_cast<uint32_t>(-1)), 0u);
    EXPECT_EQ(warnings.Count(kMissing), 3u);
}

TEST_F(ObjectNatives, ScriptGlobalsGrowOnlyByInitScriptGlobalAndRefuseIndexesOutsideThem)
{
    constexpr const char* kInvalid = "Script Error: Non-valid ID for script global";
    // The table grows to the index plus 16 entries, and the new ones are zero: 5 + 16 = 21 here,
    // and 21 + 16 = 37 further down.
    N::InitScriptGlobal(5, 7);
    std::vector<int32_t> expected(21, 0);
    expected[5] = 7;
    EXPECT_EQ(world->ScriptGlobals(), expected);
    EXPECT_TRUE(warnings.Texts().empty());

    // Index 21 is the first one past the 21 entries. Setting neither stores nor grows; reading
    // answers -1, which a global may also hold, so only the warning tells the two apart.
    N::SetScriptGlobal(21, 1);
    N::SetScriptGlobal(-1, 1);
    EXPECT_EQ(world->ScriptGlobals(), expected);
    EXPECT_EQ(N::GetScriptGlobal(21), -1);
    EXPECT_EQ(N::GetScriptGlobal(-1), -1);
    EXPECT_EQ(warnings.Count(kInvalid), 4u);

    // A negative index would write before the table: refused, nothing changes.
    warnings.Clear();
    N::InitScriptGlobal(-1, 4);
    EXPECT_EQ(world->ScriptGlobals(), expected);
    EXPECT_EQ(warnings.Count(kInvalid), 1u);

    // Inside the table the value is stored; an index inside does not grow it.
    warnings.Clear();
    N::SetScriptGlobal(20, 3);
    N::InitScriptGlobal(2, 8);
    EXPECT_EQ(N::GetScriptGlobal(20), 3);
    EXPECT_EQ(N::GetScriptGlobal(2), 8);
    EXPECT_EQ(N::GetScriptGlobal(5), 7);
    EXPECT_EQ(world->ScriptGlobals().size(), 21u);
    // 21 equals the current size, so it is outside the table and makes it grow once more.
    N::InitScriptGlobal(21, 1);
    EXPECT_EQ(world->ScriptGlobals().size(), 37u);
    EXPECT_EQ(N::GetScriptGlobal(21), 1);
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(ObjectNatives, NotAndAreEqualReadTheValuesAsTheirBits)
{
    EXPECT_FALSE(N::Not(5));
    EXPECT_TRUE(N::Not(0));
    // The bits of -0.0f are 0x80000000, which is not zero, although the float compares equal to 0.
    EXPECT_FALSE(N::Not(std::bit_cast<uint32_t>(-0.0f)));  // a float's bits, not its value
    // 1.0f has the bits 0x3F800000, so it differs from the integer 1.
    EXPECT_FALSE(N::AreEqual(std::bit_cast<uint32_t>(1.0f), 1));
    EXPECT_TRUE(N::AreEqual(std::bit_cast<uint32_t>(1.0f), std::bit_cast<uint32_t>(1.0f)));
    EXPECT_FALSE(N::AreEqual(std::bit_cast<uint32_t>(0.0f), std::bit_cast<uint32_t>(-0.0f)));
    EXPECT_TRUE(N::AreEqual(static_cast<uint32_t>(-1), 0xFFFFFFFFu));
}

TEST_F(ObjectNatives, TheMissionParameterStartsAtZeroAndTakesTheScriptsValue)
{
    EXPECT_EQ(world->missionParameter, 0);
    N::SetMissionParameter(-12);
    EXPECT_EQ(world->missionParameter, -12);
    // This native takes its two arguments and leaves the mission parameter alone, without a
    // warning.
    N::ReservedNative123(1, 2);
    EXPECT_EQ(world->missionParameter, -12);
    EXPECT_TRUE(warnings.Texts().empty());
}

TEST_F(ObjectNatives, ShowDialogueRunsTheDialoguePageOfTheId)
{
    testsupport::SilentPages pages;
    KTPageServices::Set(&pages);
    N::ShowDialogue(14);
    N::ShowDialogue(3);
    // The service pointer refers to a local object and has to be reset before that object goes out
    // of scope, or it would dangle for later tests.
    KTPageServices::Set(nullptr);
    EXPECT_EQ(pages.dialoguesRun, (std::vector<int32_t>{14, 3}));
}

// The game commands the bus carries.
struct GameCommands : KTMessageListener {
    GameCommands() { KTMessenger::GetInstance()->AddListener(this); }
    ~GameCommands() override { KTMessenger::GetInstance()->RemoveListener(this); }
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* command = dynamic_cast<KTMessageCode*>(&message)) {
            codes.push_back(static_cast<int32_t>(command->code));
            // Sampled at the moment of delivery, so entry i tells whether the console was already
            // visible when codes[i] arrived. Looking at the console after the call could not prove
            // the order.
            consoleShown.push_back(QFDrawManager::GetInstance()->IsConsoleShown());
        }
        return false;
    }
    std::vector<int32_t> codes;
    std::vector<bool> consoleShown;
};

class CodeEntry : public testsupport::HeadlessScreenTest {};

TEST_F(CodeEntry, OpenCodeEntryShowsTheConsoleBeforeItAsksForTheCodePrompt)
{
    ASSERT_FALSE(draw->IsConsoleShown());
    {
        // The inner scope ends the listener before the messenger is deleted below; its destructor
        // still has to find the instance it registered with.
        GameCommands commands;
        N::OpenCodeEntry();
        EXPECT_EQ(commands.codes, (std::vector<int32_t>{static_cast<int32_t>(GameCommand::EnterCode)}));
        EXPECT_EQ(commands.consoleShown, (std::vector<bool>{true}));
    }
    // Pins the number of the command, so that inserting a value ahead of it in the enum is
    // noticed.
    EXPECT_EQ(static_cast<int32_t>(GameCommand::EnterCode), 29);
    KTMessenger::DeleteInstance();
}

}  // namespace
