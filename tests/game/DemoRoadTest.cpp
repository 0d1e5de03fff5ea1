// The demo road replayed whole through the program's real input path (support/DemoRoad.h) on
// SDL's dummy drivers and the stepped clock: frames and page timers take no real time.
#include <gtest/gtest.h>

#include "support/DemoRoad.h"

namespace {

using namespace demoroad;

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
    const std::vector<std::string> expected = {
        "KTMenuPopup",  "KTMenuTitle", "KTMenuNewGame",  "KTMenuMap",           "KTMenuMissionPrep",
        "KTMessageBox", "KTPopup",     "KTMenuDialogue", "KTMenuMissionResult", "KTMenuTitle"};
    EXPECT_EQ(player.OpenedPages(), expected);
    RecordProperty("seconds", std::to_string(seconds));
}

// Won: side 0's first mission prepared (its briefing heard) and started; in the mission its
// opening pages closed, a portrait clicked, the lever clicked and worked, the diary resumed and
// then saved into a new slot "mid", the group walked into the way out; the newspaper closed by a
// key, the debriefing run out and saved, the map's saves. Back at the title, "mid" loads into
// the running mission (the characters where they stood at the save, the lever's door open),
// whose diary quits.
TEST_F(DemoRoad, TheWonRoadThroughTheMissionTheMapAndItsSaves) { WonRoad(true); }

}  // namespace
