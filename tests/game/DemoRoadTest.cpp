// The demo road replayed whole through the program's real input path: `KTRunProgram` in this
// process over a copy of the demo tree with no savegame folder (a first run), SDL's dummy
// drivers, the settings in a scratch folder, the stepped clock (frames and page timers take no
// real time) and a fixed seed. A road player pushes SDL events only, step by step, as the pages
// and the mission's states come (support/RoadPlayer.h). The warnings of the run are kept; one
// outside the short list below fails the test, as a fatal report does.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/KTProgram.h"
#include "game/app/KTApplication.h"
#include "game/app/KTArchive.h"
#include "game/app/KTGame.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTToolbox.h"
#include "game/app/RecordingServices.h"
#include "game/console/KTCheatConsole.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTMission.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTMenuMissionPrep.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuTitle.h"
#include "game/menus/KTMessageBox.h"
#include "game/menus/KTPopup.h"
#include "game/world/KTEngine.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformRegistry.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramRoad.h"
#include "support/RoadPlayer.h"
#include "support/TestSupport.h"

namespace {

using testsupport::RoadInputs;
using testsupport::RoadPlayer;
using testsupport::RoadView;
using testsupport::Tap;
using testsupport::TypeText;

// The warnings a road may give: the first run's, and the demo level's own.
const std::vector<std::string> kAllowedWarnings = {
    "no current player profile archive. Creating default player profiles.",
    "Door strap point at (140,440) is not accessible!",
    "Door strap point at (900,847) is not accessible!",
    "Trying to play an invalid dialogue. The current level has no dialogue withe ID 0.",
};

// Where the test runs (its frames go there): taken before a test moves into its scratch folder.
const std::filesystem::path kBesideTheTest = std::filesystem::current_path();

// The side's first missions of the demo campaign.
constexpr uint32_t kSideOneFirst = KTMissionProfile::MakeId('P', '1');

// The word that unlocks the console once its digest is set.
constexpr const char* kUnlockWord = "ROADWORKS";

uint32_t CurrentMissionId()
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->GetCurrentMission() : nullptr;
    return mission && mission->GetProfile() ? mission->GetProfile()->id : 0;
}

int32_t MissionState(uint32_t id)
{
    KTCampaign* campaign = KTCampaign::GetInstance();
    KTMission* mission = campaign ? campaign->FindMissionEntry(id) : nullptr;
    return mission ? mission->GetState() : -1;
}

// A message box that shows the menu text.
RoadPlayer::Condition MessageBoxWith(int32_t text)
{
    return RoadPlayer::OnPage<KTMessageBox>(
        [text](KTMessageBox& box) { return testsupport::FindControl(box, GetMenuText(text)) != nullptr; });
}

// A click on the top page's text button labelled with the menu text.
RoadPlayer::Action ClickLabel(int32_t text)
{
    return [text](const RoadView& v) { return RoadPlayer::Click(GetMenuText(text))(v); };
}

// The program run by the road's steps, with everything a road test asserts afterwards.
class DemoRoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(here.dir.Path(), error)) << error;
        // A first run: no savegame folder, and no profiles in it.
        std::filesystem::remove_all(here.dir.Path() / "Data" / "Savegame");
        testsupport::ResetProgramState();
        platform::SetClock(&clock);
    }
    void TearDown() override
    {
        platform::SetClock(nullptr);
        testsupport::EndProgramState();
    }

    // The program until it ends; its exit code. The player's steps must all have been taken.
    int32_t Run()
    {
        testsupport::FatalThrows fatal;
        const auto start = std::chrono::steady_clock::now();
        int32_t code = -1;
        try {
            code = KTRunProgram({}, world, {}, kSeed);
        } catch (const testsupport::FatalReport& report) {
            ADD_FAILURE() << "fatal report " << report.file << ":" << report.line << ": " << report.format;
        }
        seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        EXPECT_TRUE(player.Finished()) << "the road stopped after " << player.StepsDone() << " steps";
        EXPECT_EQ(warnings.Unexpected(kAllowedWarnings), std::vector<std::string>{});
        // The program left nothing behind.
        EXPECT_EQ(KTGame::GetCurrent(), nullptr);
        EXPECT_EQ(QFThreadedInput::GetInstance(), nullptr);
        EXPECT_EQ(QFDrawManager::GetInstance(), nullptr);
        return code;
    }

    // Steps of both roads.
    void FirstRunPopup()
    {
        // The name, Return ends its edit; Down focuses the first difficulty, Down again the second,
        // Return chooses it and Return confirms.
        player.Add(
            {"first-run popup", RoadPlayer::OnPage<KTMenuPopup>(),
             RoadPlayer::Keys(TypeText("E2E") + Tap(SDL_SCANCODE_RETURN) + Tap(SDL_SCANCODE_DOWN) +
                              Tap(SDL_SCANCODE_DOWN) + Tap(SDL_SCANCODE_RETURN) + Tap(SDL_SCANCODE_RETURN)),
             600});
    }
    void TitlePlay(const std::string& name)
    {
        player.Add({name, RoadPlayer::OnPage<KTMenuTitle>(),
                    [this](const RoadView& v) {
                        KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance();
                        if (KTPlayerProfile* profile = profiles ? profiles->GetCurrentProfile() : nullptr) {
                            profileName = profile->GetName();
                            profileDifficulty = profile->GetDifficulty();
                        }
                        return ClickLabel(KTMenuTitle::kPlayText)(v);
                    },
                    600});
    }
    void TitleQuit(const std::string& name, std::function<void()> check = nullptr)
    {
        player.Add({name, RoadPlayer::OnPage<KTMenuTitle>(),
                    [check](const RoadView& v) {
                        if (check) check();
                        return ClickLabel(KTMenuTitle::kQuitText)(v);
                    },
                    600});
    }
    void NewGame(int32_t side)
    {
        player.Add({"new game: side " + std::to_string(side), RoadPlayer::OnPage<KTMenuNewGame>(),
                    ClickLabel(KTMenuNewGame::kSideTexts[side]), 600});
        // Escape ends the intro at its first frame.
        player.Add({"the intro ended by a key", [](const RoadView& v) { return v.videoFrame >= 0; },
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_ESCAPE, false)), 600});
    }
    void StartMission(uint32_t mission)
    {
        player.Add({"preparation: start", RoadPlayer::OnPage<KTMenuMissionPrep>(),
                    [this, mission](const RoadView& v) {
                        missionAtPreparation = CurrentMissionId();
                        EXPECT_EQ(missionAtPreparation, mission);
                        return ClickLabel(KTMenuMissionPrep::kButtonTexts[KTMenuMissionPrep::Start])(v);
                    },
                    600});
        player.Add({"the start question: yes", MessageBoxWith(KTMenuMissionPrep::kStartQuestion),
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_RETURN)), 600});
        player.Add({"the mission's opening popup", RoadPlayer::OnPage<KTPopup>(),
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_RETURN)), 3000});
        player.Add({"the mission's dialogue", RoadPlayer::OnPage<KTMenuDialogue>(),
                    RoadPlayer::Keys(Tap(SDL_SCANCODE_ESCAPE)), 3000});
    }

    static constexpr uint32_t kSeed = 12345;
    apptest::ScratchWorld here;
    platform::SteppedClock clock{1000000};
    testsupport::RoadWarnings warnings;
    RoadPlayer player{kBesideTheTest};
    testsupport::RoadWorld world{player};
    double seconds = 0;
    uint32_t missionAtPreparation = 0;
    std::u16string profileName;  // the current profile at the first title
    int32_t profileDifficulty = -1;
};

// Lost: side 1's first mission prepared and started, its opening pages closed; the console
// opened with F11 takes the word, which does not unlock it before the digest is set and does
// after; "LOOSE" loses the mission, its result page's OK leads to the title, which quits.
TEST_F(DemoRoad, TheLostRoadThroughTheConsoleBackToTheTitle)
{
    FirstRunPopup();
    TitlePlay("title: play");
    NewGame(1);
    StartMission(kSideOneFirst);
    // The console, while the world runs with no page over it.
    const RoadInputs word = Tap(SDL_SCANCODE_F11, false) + TypeText(kUnlockWord, false) +
                            Tap(SDL_SCANCODE_RETURN, false) + Tap(SDL_SCANCODE_RETURN, false);
    bool lockedBeforeDigest = false, unlockedAfter = false;
    int32_t stateAtResult = -1;
    auto running = [this](int32_t after) {
        return [this, after](const RoadView& v) { return v.worldStep && world.steps > after; };
    };
    player.Add({"console: the word without a digest", running(60), RoadPlayer::Keys(word), 600});
    player.Add(
        {"console: the word with the digest", running(0),
         [&](const RoadView&) {
             KTCheatConsole* console = KTCheatConsole::GetInstance();
             lockedBeforeDigest = console && console->IsLocked();
             EXPECT_EQ(platform::Registry::CreateKey(kProductRegistryKey), platform::RegistryStatus::Ok);
             EXPECT_EQ(platform::Registry::SetString(kProductRegistryKey, KTCheatConsole::kUnlockDigestValue,
                                                     ComputeClassSignature(kUnlockWord).HexDigest()),
                       platform::RegistryStatus::Ok);
             return word;
         },
         600});
    player.Add({"console: LOOSE", running(0),
                [&](const RoadView&) {
                    KTCheatConsole* console = KTCheatConsole::GetInstance();
                    unlockedAfter = console && !console->IsLocked();
                    return Tap(SDL_SCANCODE_F11, false) + TypeText("LOOSE", false) +
                           Tap(SDL_SCANCODE_RETURN, false);
                },
                600});
    player.Add({"the mission result: OK", RoadPlayer::OnPage<KTMenuMissionResult>(),
                [&](const RoadView&) {
                    stateAtResult = MissionState(kSideOneFirst);
                    return Tap(SDL_SCANCODE_RETURN);
                },
                600});
    int32_t stateAtTitle = -1;
    TitleQuit("title: quit", [&] { stateAtTitle = MissionState(kSideOneFirst); });

    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(profileName, u"E2E");
    EXPECT_EQ(profileDifficulty, 1);
    EXPECT_EQ(missionAtPreparation, kSideOneFirst);
    EXPECT_TRUE(lockedBeforeDigest) << "the word unlocked the console before its digest was set";
    EXPECT_TRUE(unlockedAfter) << "the word did not unlock the console with its digest set";
    EXPECT_EQ(world.missions, 1);
    EXPECT_EQ(world.ends, std::vector<EndCode>{EndCode::FailedToTitle});
    EXPECT_EQ(stateAtResult, KTMission::kNotPlayed);
    EXPECT_EQ(stateAtTitle, KTMission::kNotPlayed) << "the lost mission stays unplayed";
    const std::vector<std::string> expected = {"KTMenuPopup",       "KTMenuTitle",         "KTMenuNewGame",
                                               "KTMenuMissionPrep", "KTMessageBox",        "KTPopup",
                                               "KTMenuDialogue",    "KTMenuMissionResult", "KTMenuTitle"};
    EXPECT_EQ(player.OpenedPages(), expected);
    RecordProperty("seconds", std::to_string(seconds));
}

}  // namespace
