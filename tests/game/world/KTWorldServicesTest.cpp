#include <gtest/gtest.h>

#include "DemoRecordFactory.h"
#include "WorldFixture.h"
#include "game/app/IWorldFrameClock.h"
#include "game/app/KTMessengerWorld.h"
#include "game/level/KTPlacementWorld.h"
#include "game/navigation/KTPathFinder.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTWorldServices.h"
#include "tools/SilentInterface.h"

using namespace worldtest;

namespace {

// An element the shell can name: its KTElement pointer is only compared, never used.
class NamedElement : public TestElement {
public:
    using TestElement::TestElement;
    KTElement* AsElement() override { return reinterpret_cast<KTElement*>(this); }
};

TEST(KTWorldServices, TheWorldAnswersTheBusForTheLengthOfTheMission)
{
    KTWorldServices services;
    EXPECT_EQ(KTMessengerWorld::Get(), nullptr);
    services.CreateWorld();
    ASSERT_NE(services.World(), nullptr);
    EXPECT_EQ(KTMessengerWorld::Get(), &services);
    EXPECT_EQ(KTPlacementWorld::Current(), services.World());

    auto* pc = new NamedElement(KTElementKind::PlayerCharacter);
    auto* other = new NamedElement(KTElementKind::PlayerCharacter);
    services.World()->AddElement(pc, true, true, -1);
    services.World()->AddElement(other, true, true, -1);
    services.World()->Selection().push_back(other->Id());
    EXPECT_EQ(services.GetPCCount(), 2u);
    EXPECT_EQ(services.GetPC(1), other->AsElement());
    EXPECT_EQ(services.GetPC(2), nullptr);
    EXPECT_TRUE(services.IsSelected(other->AsElement()));
    EXPECT_FALSE(services.IsSelected(pc->AsElement()));
    EXPECT_EQ(services.GetSelectionCount(), 1u);
    EXPECT_EQ(services.GetPlayerCharacters().size(), 2u);
    EXPECT_EQ(services.GetElementClass(pc->AsElement()), 12);

    EXPECT_EQ(services.UpdateWorld(), EndCode::None);
    EXPECT_EQ(services.GetWorldTickCount(), 1u);
    EXPECT_EQ(IWorldFrameClock::CurrentFrame(), 1u);
    EXPECT_EQ(services.SlowedWorldTicks(), KTEngine::FullReserve);

    // The world's pathfinder thread runs between the two calls around the mission.
    services.StartPathFinder();
    EXPECT_EQ(services.World()->PathFinder().State(), KTPathFinder::Idle);
    services.StopPathFinder();
    EXPECT_EQ(services.World()->PathFinder().State(), KTPathFinder::Stopped);
    services.DeleteWorld();
    EXPECT_EQ(KTMessengerWorld::Get(), nullptr);
    EXPECT_EQ(IWorldFrameClock::GetInstance(), nullptr);
    EXPECT_EQ(services.GetPCCount(), 0u);
    EXPECT_EQ(services.UpdateWorld(), EndCode::None);
}

}  // namespace

#include <filesystem>
#include <memory>
#include <optional>

#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTApplication.h"
#include "game/app/KTGame.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/KTShortBriefings.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramAI.h"
#include "support/SilentPages.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"
#include "tools/DemoScript.h"
#include "tools/DemoTree.h"
#include "tools/ScriptAssembler.h"
#include "tools/ScriptTestNatives.h"
#include "tools/SilentInterface.h"
#include "tools/TargetFiles.h"

namespace {

TEST(KTWorldServices, TheMissionsLevelLoadsWithItsScript)
{
    fixtures::SilentInterfaceScope silentInterface;
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::DemoEffectSprites sprites(dir.Path());
    const KTLaunchSettings saved = g_launchSettings;
    g_launchSettings.levelsFolder = (dir.Path() / "Data" / "Levels").string();
    g_launchSettings.scriptsOn = true;
    KTMissionProfile profile;
    profile.protoLevelName = "demo";
    profile.missionFileName = "demo";
    KTMission mission(&profile);
    DemoRecordFactory factory;
    KTElementFactory::Set(&factory);
    testsupport::ProgramAI programAI;
    {
        KTFrameHolder frames;
        {
            // The level's effects draw from the demo bank, found by its name.
            testsupport::CurrentDirIn in(dir.Path());
            ASSERT_TRUE(frames.Load());
        }
        // The level load's steps go to the pages.
        testsupport::InstalledPages pages;
        KTWorldServices services;
        ASSERT_EQ(services.GetScriptName(&mission), "demo");
        ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(g_launchSettings.levelsFolder + "\\demo"));
        services.CreateWorld();
        services.LoadLevel(&mission);
        // The level's start steps the frame holder's colour cycles once.
        EXPECT_EQ(frames.ColourCycles().Position(), 1u);
        EXPECT_EQ(services.World()->beamMePoints, 2u);
        // The proto-level's ground effect and the two patches' effects, the demo's civilian,
        // soldier (its revolver has no entry), lever, its own player character, cart and the four
        // objects lying in room A (one element before them is made without an entry), then,
        // without a campaign nobody arrives: two empty entries.
        EXPECT_EQ(services.World()->ScriptObjects(),
                  (std::vector<int32_t>{0, 1, 2, 3, 4, 6, 7, 8, 10, 11, 12, 13, -1, -1}));
        testsupport::CollectWarnings warnings;
        services.StartMission();
        // The world's own script object, bound to the demo's "StartUp", ran its "Initialize":
        // without the game's natives (a folder above this one) it ends at its first native call,
        // which sets the mission's clock up in a script global.
        ASSERT_TRUE(services.World()->IsBound());
        EXPECT_TRUE(warnings.Saw("Native 0 is not in the table"));
        EXPECT_TRUE(warnings.Saw("Script class StartUp, function Initialize"));
        for (int i = 0; i < 10; ++i) services.UpdateWorld();
        QFSimpleVirtualMachine::Shutdown();
    }
    KTElementFactory::Set(nullptr);
    g_launchSettings = saved;
    KTScriptable::SetScriptsOn(false);
}

// The running mission names its files from the mission's profile record: a row naming another
// proto-level and mission loads those and the script of the mission's name.
class ProfileFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        effectSprites.emplace(dir.Path());
        const std::filesystem::path levels = dir.Path() / "Data" / "Levels";
        // "other": the demo's level files under a name of their own, with a script whose
        // "Initialize" answers 9 where the demo's answers 7 (and the classes the demo way, the
        // demo's way out and the demo's lever name).
        for (const char* extension : {".lwp", ".lwm"})
            std::filesystem::copy_file(levels / (std::string("demo") + extension),
                                       levels / (std::string("other") + extension));
        std::string script = scripttest::kStartUpScript;
        script.replace(script.find("assignconsti S0, 7"), 18, "assignconsti S0, 9");
        script += "class Guard\nclass Exit\n" + demo::DemoScriptClass(fixtures::kDemoTargetClass);
        ASSERT_TRUE(scriptasm::AssembleToFile(script, (levels / "other.scb").string(), error)) << error;
        saved = g_launchSettings;
        g_launchSettings.levelsFolder = levels.string();
        KTElementFactory::Set(&factory);
        set.world = &world;
        set.gameData = &data;
        set.sprites = &sprites;
        set.sound = &sound;
        set.ui = &ui;
        set.pages = &pages;
        installed.emplace(set);
        KTApplication::ResetFlags();
    }
    void TearDown() override
    {
        game.reset();  // the mission ends while its services are installed
        installed.reset();
        KTMessenger::DeleteInstance();
        KTElementFactory::Set(nullptr);
        g_launchSettings = saved;
    }
    // What was reported on the standard error while the mission was made.
    std::string MakeMission(const char* proto, const char* mission)
    {
        profile.protoLevelName = proto;
        profile.missionFileName = mission;
        testing::internal::CaptureStderr();
        game = std::make_unique<KTGame>(&entry, nullptr, nullptr);
        return testing::internal::GetCapturedStderr();
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::optional<testsupport::DemoEffectSprites> effectSprites;
    KTLaunchSettings saved;
    DemoRecordFactory factory;
    testsupport::ProgramAI programAI;
    KTWorldServices world;
    // The briefing record, as the calls it got.
    struct Briefings : KTShortBriefings {
        void Add(int32_t id, bool active, bool marked) override
        {
            calls.push_back("add " + std::to_string(id) + " " + std::to_string(active) +
                            std::to_string(marked));
        }
        bool Acknowledge(int32_t) override { return false; }
        bool Serialize(QFFile&) override { return true; }
        std::vector<std::string> calls;
    };
    struct BriefingData : apptest::GameDataDouble {
        KTShortBriefings* GetShortBriefings() override { return &record; }
        Briefings record;
    } data;
    KTFrameHolderServices sprites;  // no frame holder: the mission's start releases nothing
    testsupport::SilentSound sound;
    fixtures::SilentInterface ui;
    testsupport::SilentPages pages;
    KTServiceSet set;
    std::optional<KTServiceScope> installed;
    KTMissionProfile profile;
    KTMission entry{&profile};
    std::unique_ptr<KTGame> game;
};

TEST_F(ProfileFiles, AMissionsRowNamesItsScriptAndLevel)
{
    g_launchSettings.scriptsOn = true;
    const std::string reported = MakeMission("other", "other");
    EXPECT_EQ(reported.find("Unable to load"), std::string::npos) << reported;
    ASSERT_NE(world.World(), nullptr);
    EXPECT_EQ(world.World()->beamMePoints, 2u);
    const QFSimpleVirtualMachine* script = world.World()->Machine();
    ASSERT_NE(script, nullptr);
    int32_t initialized = 0;
    script->GetReturnValue(&initialized);
    EXPECT_EQ(initialized, 9) << "the script of the row, not the demo's";
    game.reset();
    EXPECT_EQ(world.World(), nullptr);
}

TEST_F(ProfileFiles, TheLevelLoadClearsTheRunningMissionsShortBriefing)
{
    g_launchSettings.scriptsOn = false;
    MakeMission("demo", "demo");
    ASSERT_NE(world.World(), nullptr);
    EXPECT_EQ(data.record.calls, (std::vector<std::string>{"add -1 01"}));
}

// The player's element display switch reaches every element with the level's load, and again
// when the shell refreshes the world after the options.
TEST_F(ProfileFiles, TheElementsTakeThePlayersGraphicSwitch)
{
    g_launchSettings.scriptsOn = false;
    for (const uint8_t loaded : {0, 1}) {
        data.graphics.elementDisplaySwitch = loaded;
        MakeMission("demo", "demo");
        ASSERT_NE(world.World(), nullptr);
        ASSERT_FALSE(world.World()->Elements().empty());
        // The test elements record it (the effects and the cart are the game's own).
        for (KTWorldElement* element : world.World()->Elements())
            if (auto* test = dynamic_cast<TestElement*>(element)) {
                EXPECT_EQ(test->displaySwitch, loaded) << element->Id();
            }
        data.graphics.elementDisplaySwitch = 5;
        KTMissionWorldServices::Get().RefreshElementsConfig();
        for (KTWorldElement* element : world.World()->Elements())
            if (auto* test = dynamic_cast<TestElement*>(element)) {
                EXPECT_EQ(test->displaySwitch, 5) << element->Id();
            }
        game.reset();
    }
}

TEST_F(ProfileFiles, AMissingScriptIsReportedByItsOwnName)
{
    // Without scripts the level loads all the same; the machine was still asked for the file.
    g_launchSettings.scriptsOn = false;
    std::filesystem::remove(dir.Path() / "Data" / "Levels" / "other.scb");
    const std::string reported = MakeMission("demo", "other");
    const std::string line =
        "Unable to load the bytecode file " + g_launchSettings.levelsFolder + "\\other\n";
    EXPECT_NE(reported.find(line), std::string::npos) << reported;
    EXPECT_EQ(reported.find("\\demo"), std::string::npos) << reported;
    EXPECT_EQ(world.World()->beamMePoints, 2u);
}

}  // namespace
