/*
 * Tests the sound system, KTSound, mostly against a fake audio library that records its calls. A
 * test puts profile settings, launch settings and WAV files in place, initialises the system,
 * drives it through modes, updates, jingles and dialogue, then checks the call log, the collected
 * warnings and KTSound's own fields. Time comes from a stepped clock, so stream positions and ends
 * are exact. The last two tests run over the real mixer on its null output, where sound moves on
 * as blocks are rendered; the first of them races stream-end callbacks against updates.
 */
#include "game/sound/KTSound.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <set>
#include <thread>

#include "QFLibNG/QFFile.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTServices.h"
#include "game/app/KTSoundOutput.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTCampaignServices.h"
#include "game/data/KTMissionProfile.h"
#include "platform/PlatformAudioFake.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformRegistry.h"
#include "support/TestSupport.h"
#include "tools/FxBankFiles.h"
#include "tools/ProfileTables.h"
#include "tools/SoundStateFiles.h"
#include "tools/WavFiles.h"

namespace {

using platform::FakeAudioLibrary;

// A scratch game folder with its own registry store, a stepped clock, a player profile whose
// sound settings each case sets, and the sound system over the recording fake.
class SoundSystemTest : public ::testing::Test {
protected:
    // The default argument lets TEST_F build the fixture without arguments, while a derived
    // fixture can start with a differently scripted library.
    explicit SoundSystemTest(FakeAudioLibrary::Options options = {}) : library(std::move(options)) {}

    // Puts the global state in place step by step: the old settings are saved before they are
    // changed, and the profiles and services exist before the sound system is created. Initialize
    // is left to the test, so that a test can still change settings, the registry or the library
    // first.
    void SetUp() override
    {
        m_saved = g_launchSettings;
        const char* config = std::getenv("MARROWGATE_CONFIG_DIR");
        // An unset variable and an empty one are both kept as an empty string, and TearDown unsets
        // the variable in either case.
        m_savedConfig = config ? config : "";
        setenv("MARROWGATE_CONFIG_DIR", (dir.Path() / "config").c_str(), 1);
        platform::SetClock(&clock);
        g_launchSettings.soundOn = true;
        g_launchSettings.checkSoundData = false;
        // A failed assertion here skips the test body, but TearDown still runs, which is why the
        // settings and the variable are saved above this point.
        std::string error;
        ASSERT_TRUE(fixtures::WriteDemoSoundFiles(dir.Path().string(), error)) << error;
        g_launchSettings.soundsFolder = (dir.Path() / "Data/Sounds").string();
        g_launchSettings.musicsFolder = (dir.Path() / "Musics").string();
        data.GetProfiles().CreateDefaultProfiles();
        KTServiceSet set;
        set.gameData = &data;
        m_scope = std::make_unique<KTServiceScope>(set);
        sound.CreateSound();
    }
    // The sound system goes first, while the services and the stepped clock are still registered.
    // The launch settings come back last, so nothing of this test reaches the next one.
    void TearDown() override
    {
        sound.DestroySound();
        m_scope.reset();
        // The clock is a member of the fixture, so the global pointer to it must be withdrawn
        // before the fixture is destroyed.
        platform::SetClock(nullptr);
        if (m_savedConfig.empty())
            unsetenv("MARROWGATE_CONFIG_DIR");
        else
            setenv("MARROWGATE_CONFIG_DIR", m_savedConfig.c_str(), 1);
        g_launchSettings = m_saved;
    }

    // Gives the current profile's own settings by reference. A change written here has an effect
    // on the sound system at the next Initialize or ReapplySettings.
    KTSoundConfig& Settings() { return data.GetProfiles().GetCurrentProfile()->sound; }
    // Writes a tone of the wanted length into the music folder. The length becomes a frame count:
    // at the default rate of 22050 Hz, 1000 ms are 22050 frames and 5000 ms are 110250.
    void Music(const std::string& name, uint32_t ms = 1000)
    {
        fixtures::WavFormat format;
        fixtures::WriteToneWav((dir.Path() / "Musics" / (name + ".wav")).string(), format.rate * ms / 1000,
                               format);
    }
    // Jingles lie in the sounds folder, not in the music folder. 2205 frames at the default 22050
    // Hz are a tenth of a second.
    void Jingles()
    {
        for (const char* name :
             {"jingle_Mission_Won.wav", "jingle_PC_Skill_Increase.wav", "jingle_Recruit.wav"})
            fixtures::WriteToneWav((dir.Path() / "Data/Sounds" / name).string(), 2205, fixtures::WavFormat{});
    }
    // Initialises the system and then clears the log, so that a later count of Init or Close sees
    // just what the test itself caused. Settings that should shape the set-up must be made before
    // this call.
    void Start()
    {
        std::string cause;
        ASSERT_TRUE(sound.Initialize(cause)) << cause;
        library.ClearCalls();
    }
    // A level whose music lists hold these names.
    void ActivateWith(const std::string& quiet, const std::string& alert, const std::string& fight)
    {
        // The lists are filled after Activate, so the names given here are in force whatever
        // Activate has put there. The intro belongs to the quiet loop alone; alert and fight have
        // none.
        sound.Activate(nullptr);
        sound.cache.quietLoops = {quiet};
        sound.cache.quietIntros = {quiet + " Intro"};
        sound.cache.alertLoops = {alert};
        sound.cache.fightLoops = {fight};
    }
    // Calls that begin with the text (a name with some of its arguments).
    size_t Count(const std::string& prefix)
    {
        const std::vector<std::string> calls = library.Calls();
        // rfind with position 0 can match at the very start only, which makes it a test for a
        // prefix. "SetVolume(0, " therefore counts calls on channel 0 and not those on channel 10.
        return size_t(std::count_if(calls.begin(), calls.end(),
                                    [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
    // Lists the opened streams in order, by file name without folder and extension. Jingles and
    // dialogue lines would appear as well as music, since the filter looks at the call's name
    // alone.
    std::vector<std::string> Opened()
    {
        std::vector<std::string> names;
        for (const std::string& call : library.Calls())
            if (call.rfind("OpenStream(", 0) == 0) {
                // The name lies between the last slash and the extension: a path ending in
                // "/Musics/quiet Intro.wav" gives "quiet Intro".
                const size_t slash = call.find_last_of('/');
                names.push_back(call.substr(slash + 1, call.find(".wav") - slash - 1));
            }
        return names;
    }

    // The order of these members matters. The folder comes before the campaign services, whose
    // initialiser asks for its path, and the library comes before the sound system built on it;
    // destruction runs the other way, so the sound system goes before its library.
    testsupport::ScratchDir dir;
    // Turns a fatal report into an exception, so that a test can expect one and go on.
    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    platform::SteppedClock clock;
    KTCampaignServices data{(dir.Path() / "Savegame").string()};
    FakeAudioLibrary library;
    KTSound sound{library};

private:
    KTLaunchSettings m_saved;
    std::string m_savedConfig;
    std::unique_ptr<KTServiceScope> m_scope;
};

// Drops the calls that begin with the prefix and keeps the rest in order, so that a sequence can
// be compared without the queries mixed into it. Calls to it can be nested to drop several kinds.
std::vector<std::string> Without(const std::vector<std::string>& calls, const std::string& prefix)
{
    std::vector<std::string> kept;
    for (const std::string& c : calls)
        if (c.rfind(prefix, 0) != 0) kept.push_back(c);
    return kept;
}

// Fixes the order of the set-up calls for both quality choices. The profile stores low quality and
// the sound system stores its opposite: 0 gives mixer 4, 32 channels and quality true, and 1 gives
// mixer 0, 16 channels and quality false.
TEST_F(SoundSystemTest, TheSetUpFollowsTheQualityChoice)
{
    struct Case {
        uint8_t lowQuality;
        const char* mixer;
        const char* init;
    };
    for (const Case& c :
         {Case{0, "SetMixer(4)", "Init(44100, 32, 8)"}, Case{1, "SetMixer(0)", "Init(44100, 16, 8)"}}) {
        SCOPED_TRACE(c.mixer);
        // The second case would otherwise start on a system that the first has already
        // initialised. The log is cleared after the new creation, so it starts with Initialize.
        sound.DestroySound();
        sound.CreateSound();
        library.ClearCalls();
        Settings().lowQuality = c.lowQuality;
        std::string cause;
        ASSERT_TRUE(sound.Initialize(cause));
        const std::vector<std::string> calls =
            Without(Without(Without(library.Calls(), "DriverName"), "DriverCaps"), "DriverCount");
        // Just the first seven calls are compared, up to and including Init; what Initialize does
        // after that is left open. The output type is set twice, once before the driver is chosen
        // and once after the mixer.
        const std::vector<std::string> head(calls.begin(), calls.begin() + 7);
        EXPECT_EQ(head, (std::vector<std::string>{"Version()", "SetOutput(2)", "SetDriver(0)", c.mixer,
                                                  "SetOutput(2)", "SetBufferSize(100)", c.init}));
        EXPECT_EQ(sound.quality, c.lowQuality == 0);
        EXPECT_TRUE(sound.libraryUp);
        EXPECT_EQ(sound.channelCount, c.lowQuality ? 16 : 32);
    }
}

// Uses a second library and a second sound system, because the version is an option given when the
// fake is built.
TEST_F(SoundSystemTest, AnotherLibraryVersionIsFatal)
{
    FakeAudioLibrary::Options options;
    options.version = 3.7f;
    FakeAudioLibrary other(options);
    KTSound second(other);
    std::string cause;
    // The fatal report is matched by its unformatted text, while the warning below is matched with
    // the number filled in: "%.02f" turns the needed version into 3.60.
    testsupport::ExpectFatal([&] { second.Initialize(cause); }, "Invalid DLL version ! Need FMOD %.02f\n");
    EXPECT_TRUE(warnings.Saw("Invalid DLL version ! Need FMOD 3.60\n"));
}

TEST_F(SoundSystemTest, AStaleDriverChoiceIsMadeAgainAndStored)
{
    const std::string key = kProductRegistryKey;
    ASSERT_EQ(platform::Registry::CreateKey(key), platform::RegistryStatus::Ok);
    // A checksum that does not belong to the present drivers makes the stored device 3 stale, so
    // the choice has to fall back to driver 0 and both values must be written again.
    platform::Registry::SetDword(key, "SoundConfig", 12345);
    platform::Registry::SetDword(key, "SoundDevice", 3);
    Start();
    EXPECT_EQ(sound.driver, 0);
    // The device starts at 7 so that the expected 0 can only come from the registry.
    uint32_t stored = 0, device = 7;
    ASSERT_EQ(platform::Registry::QueryDword(key, "SoundConfig", stored), platform::RegistryStatus::Ok);
    ASSERT_EQ(platform::Registry::QueryDword(key, "SoundDevice", device), platform::RegistryStatus::Ok);
    EXPECT_EQ(stored, KTSound::DriverChecksum(library));
    EXPECT_NE(stored, 12345u);
    EXPECT_EQ(device, 0u);
    // A matching choice is taken as it is: no driver's capabilities are asked but the one's.
    sound.DestroySound();
    sound.CreateSound();
    // Clearing the log here also removes the DriverName calls that the test's own DriverChecksum
    // call made above.
    library.ClearCalls();
    std::string cause;
    ASSERT_TRUE(sound.Initialize(cause));
    EXPECT_EQ(library.CountCalls("DriverName"), 1u);  // the checksum's
    EXPECT_EQ(library.CountCalls("DriverCaps"), 1u);  // the chosen driver's
}

TEST_F(SoundSystemTest, ThreeDWithoutHardwareWarnsAndStarts)
{
    Settings().threeD = 1;
    std::string cause;
    // The missing 3D hardware is not a failure: Initialize returns true and uses the cause text to
    // carry the warning.
    EXPECT_TRUE(sound.Initialize(cause));
    EXPECT_EQ(cause, "Want to use 3D sound on a device that doesn't support it !");
    EXPECT_TRUE(warnings.Saw("Want to use 3D sound on a device that doesn't support it !"));
    EXPECT_FALSE(sound.threeD);
    EXPECT_EQ(library.CountCalls("SetMinHardwareChannels"), 0u);
    // The choice has not changed at the later passes (the title menu, the options): the library
    // is not set up again, and the warning is not given again.
    library.ClearCalls();
    // The profile still asks for 3D while the system runs without it. Comparing these two would
    // set the library up again at each pass, so the wish has to be compared with the wish last
    // applied.
    for (int pass = 0; pass < 5; ++pass) sound.ReapplySettings();
    EXPECT_EQ(library.CountCalls("Init"), 0u);
    EXPECT_EQ(library.CountCalls("Close"), 0u);
    EXPECT_EQ(warnings.Count("Want to use 3D sound"), 1u);
    // Taking the wish back counts as a change, even though the system was already running without
    // 3D, so the library is set up once more.
    Settings().threeD = 0;
    sound.ReapplySettings();
    EXPECT_EQ(library.CountCalls("Init"), 1u);
}

// With sound off the calls still report success: Initialize and PlayDialogue return true, even for
// a file that does not exist, and a dialogue counts as done at once, so a caller waiting for its
// end goes on.
TEST_F(SoundSystemTest, WithSoundOffNothingReachesTheLibrary)
{
    g_launchSettings.soundOn = false;
    std::string cause;
    EXPECT_TRUE(sound.Initialize(cause));
    sound.SetMode(SoundMode::Menu, true);
    sound.PlayJingle(Jingle::MissionWon);
    EXPECT_TRUE(sound.PlayDialogue("none.wav"));
    EXPECT_TRUE(sound.IsDialogueDone());
    // The log has not been cleared in this test, so this also covers CreateSound in SetUp.
    EXPECT_TRUE(library.Calls().empty());
    // Its saved state is the one byte.
    QFFile out;
    ASSERT_EQ(out.Open((dir.Path() / "off.sav").string(), QFFile::ModeWrite), 0);
    // The version is set between opening and serialising, because the layout of the saved state
    // depends on it.
    out.SetVersion(18);
    EXPECT_TRUE(sound.Serialize(out));
    out.Close();
    // The string is built by count, since a literal holding just a zero character would convert to
    // an empty string.
    EXPECT_EQ(testsupport::ReadFile(dir.Path() / "off.sav"), std::string(1, '\0'));
}

TEST_F(SoundSystemTest, ModesRepeatOnlyWithForceAndSlowMotionNeedsQuality)
{
    Music("menu");
    Start();
    sound.SetMode(SoundMode::PauseAll, false);  // the mode a new system starts in
    EXPECT_EQ(Count("SetPaused(-1000, 1)"), 0u);
    // Leaves the starting mode first, so that the next PauseAll is a real change. Of the two
    // unforced calls that follow, only the first reaches the library, and the forced one then
    // reaches it again.
    sound.SetMode(SoundMode::ResumeAll, false);
    sound.SetMode(SoundMode::PauseAll, false);
    sound.SetMode(SoundMode::PauseAll, false);
    EXPECT_EQ(Count("SetPaused(-1000, 1)"), 1u);
    sound.SetMode(SoundMode::PauseAll, true);
    EXPECT_EQ(Count("SetPaused(-1000, 1)"), 2u);

    sound.SetMode(SoundMode::Menu, false);
    EXPECT_EQ(Opened(), std::vector<std::string>{"menu"});
    EXPECT_NE(sound.menuMusic.channel, -1);
    sound.SetMode(SoundMode::Game, true);
    // A closed stream is recognised by handle 0 together with channel -1.
    EXPECT_EQ(sound.menuMusic.handle, 0u);
    EXPECT_EQ(sound.menuMusic.channel, -1);

    // Low quality comes first. Both passes change the mode, to 4 and then to 5, but the music
    // switches to slow motion and asks for a change only in the pass with full quality. As the
    // first pass ends in mode 5, the unforced SlowMotion of the second is again a change.
    for (uint8_t low : {uint8_t(1), uint8_t(0)}) {
        SCOPED_TRACE(int(low));
        Settings().lowQuality = low;
        sound.ReapplySettings();
        // The music state is set by hand before each attempt, so that what is checked afterwards
        // comes from SetMode alone.
        sound.musicMode = KTSound::kQuiet;
        sound.musicChange = false;
        sound.SetMode(SoundMode::SlowMotion, false);
        EXPECT_EQ(sound.mode, 4);
        EXPECT_EQ(sound.musicMode, low ? KTSound::kQuiet : KTSound::kSlowMotion);
        EXPECT_EQ(sound.musicChange.load(), low == 0);
        sound.SetMode(SoundMode::NormalSpeed, false);
        EXPECT_EQ(sound.mode, 5);
    }
}

TEST_F(SoundSystemTest, OnlyA3DOrQualityChangeReinitialisesTheLibrary)
{
    Start();
    // A level becomes a factor by division by 9: level 0 gives 0, and level 3 gives 3/9. New
    // levels are taken over without touching the library's set-up.
    Settings().musicLevel = 0;
    Settings().dialogueLevel = 3;
    sound.ReapplySettings();
    EXPECT_EQ(Count("Init("), 0u);
    EXPECT_EQ(Count("Close()"), 0u);
    EXPECT_FLOAT_EQ(sound.geometry.musicFactor, 0.0f);
    EXPECT_FLOAT_EQ(sound.geometry.dialogueFactor, 3.0f / 9.0f);
    // The lowered game volume acts on the effects, here from 1.0 to 0.3, and leaves the dialogue
    // at 3/9 so that speech stays as loud as it was.
    sound.LowerGameVolume();
    EXPECT_FLOAT_EQ(sound.geometry.effectsFactor, 0.3f);
    EXPECT_FLOAT_EQ(sound.geometry.dialogueFactor, 3.0f / 9.0f);
    sound.RestoreGameVolume();
    EXPECT_FLOAT_EQ(sound.geometry.effectsFactor, 1.0f);
    Settings().lowQuality = 1;
    sound.ReapplySettings();
    // One Close and one Init show that the quality change restarts the library exactly once, now
    // with 16 channels.
    EXPECT_EQ(Count("Close()"), 1u);
    EXPECT_EQ(Count("Init(44100, 16, 8)"), 1u);
}

TEST_F(SoundSystemTest, ReapplyingResumesTheMenuMusicWhereItWas)
{
    // The track is longer than the 1200 ms played below, so the position still lies within its
    // first run.
    Music("menu", 5000);
    Start();
    sound.SetMode(SoundMode::Menu, false);
    clock.Advance(1200);
    Settings().lowQuality = 1;
    // The restart closes the library and with it the menu stream, so the position has to be read
    // before that and set on the newly opened stream.
    sound.ReapplySettings();
    const std::vector<std::string> calls = library.Calls();
    // The search leaves the stream's handle open, because the reopened stream may have another
    // one, and looks for the position of 1200 ms.
    EXPECT_NE(std::find_if(calls.begin(), calls.end(),
                           [](const std::string& c) {
                               return c.rfind("SetStreamTimeMs(", 0) == 0 &&
                                      c.find(", 1200)") != std::string::npos;
                           }),
              calls.end());
    EXPECT_NE(sound.menuMusic.channel, -1);
}

// The saved state by archive version: the mode field only in 5 and from 7 on, the requests'
// count from 13 on; what is written reads back and is written again byte for byte.
TEST_F(SoundSystemTest, TheSavedStateFollowsTheArchiveVersion)
{
    Music("GREENMafia01", 4000);
    Start();
    fixtures::SoundStateFields fields;
    fields.mode = 4;
    fields.listenerX = 120.0f;
    fields.listenerY = 80.0f;
    fields.band = 2;
    fields.musicMode = 1;
    fields.fades[1] = 100;
    fields.loopIndex = 0;
    fields.musicMs = 1500;
    // The versions lie on both sides of each change in the layout: 4 and 6 have no mode field, 5
    // and 7 have one, and 13 adds the count of requests.
    for (uint32_t version : {4u, 5u, 6u, 7u, 13u}) {
        SCOPED_TRACE(version);
        const std::string bytes = fixtures::SoundStateBytes(fields, version);
        testsupport::WriteFile(dir.Path() / "in.sav", bytes);
        // The saved state holds a music mode and an index into that mode's list, not a file name,
        // so the quiet list must be filled before the state is read. Mode 1 with index 0 then
        // leads to this name.
        sound.cache.quietLoops = {"GREENMafia01"};
        sound.cache.quietIntros = {"GREENMafia01 Intro"};
        // Differs from the saved mode 4, so that a version without the field shows itself by
        // leaving 3 in place.
        sound.mode = 3;
        library.ClearCalls();
        QFFile in;
        ASSERT_EQ(in.Open((dir.Path() / "in.sav").string(), QFFile::ModeRead), 0);
        in.SetVersion(version);
        ASSERT_TRUE(sound.Serialize(in));
        // Everything must have been consumed; a field read in the wrong version would leave the
        // position short of the end or run past it.
        EXPECT_EQ(in.Position(), bytes.size());
        EXPECT_EQ(sound.mode, version == 5 || version >= 7 ? 4 : 3);
        EXPECT_EQ(sound.geometry.band, 2);
        EXPECT_EQ(sound.fades[1].load(), 100u);
        // The music goes on at the saved millisecond, on the next update.
        EXPECT_EQ(Opened(), std::vector<std::string>{"GREENMafia01"});
        EXPECT_EQ(Count("SetStreamTimeMs(" + std::to_string(sound.gameMusic.handle) + ", 1500)"), 1u);
        sound.Update();
        // Loading opens the stream and sets its position, and the update then starts it on channel
        // 0. The clock stands still, so the position remains at 1500 ms.
        EXPECT_EQ(Count("PlayStream(0, "), 1u);
        // The position is a whole percentage of the length: 1500 * 100 / 4000 gives 37, with the
        // half cut off.
        EXPECT_EQ(sound.GetMusicPosition(), 1500u * 100 / 4000);

        QFFile out;
        ASSERT_EQ(out.Open((dir.Path() / "out.sav").string(), QFFile::ModeWrite), 0);
        out.SetVersion(version);
        ASSERT_TRUE(sound.Serialize(out));
        out.Close();
        // The length shows whether the same optional fields were written for this version as were
        // read.
        EXPECT_EQ(testsupport::ReadFile(dir.Path() / "out.sav").size(), bytes.size());
    }
}

TEST_F(SoundSystemTest, ACutSavedStateFailsWithAWarning)
{
    Start();
    const std::string bytes = fixtures::SoundStateBytes({}, 13);
    // The last five bytes are missing, so the reading begins normally and runs out before the end.
    // Serialize must then return false and leave a warning with the reason.
    testsupport::WriteFile(dir.Path() / "cut.sav", bytes.substr(0, bytes.size() - 5));
    QFFile in;
    ASSERT_EQ(in.Open((dir.Path() / "cut.sav").string(), QFFile::ModeRead), 0);
    in.SetVersion(13);
    EXPECT_FALSE(sound.Serialize(in));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
}

// The music's choice from the three fade counters: quiet wins a tie with alert, fight must be
// strictly above the winner.
TEST_F(SoundSystemTest, TheFadeCountersChooseTheMusic)
{
    for (const char* name : {"quiet", "quiet Intro", "alert", "fight"}) Music(name);
    Start();
    struct Case {
        uint32_t quiet, alert, fight;
        int32_t mode;
    };
    // With 128, 128, 0 quiet wins the tie; with 128, 128, 128 fight is not above quiet, so quiet
    // stays, and 129 is enough for fight. With 0, 200, 200 alert beats quiet and holds against an
    // equal fight. All counters at zero mean quiet.
    for (const Case& c :
         {Case{128, 128, 0, 1}, Case{0, 1, 0, 2}, Case{128, 128, 128, 1}, Case{128, 128, 129, 3},
          Case{0, 200, 200, 2}, Case{0, 200, 201, 3}, Case{0, 0, 0, 1}}) {
        SCOPED_TRACE(std::to_string(c.quiet) + " " + std::to_string(c.alert) + " " + std::to_string(c.fight));
        // Each case activates anew and deactivates at its end, so that the music chosen in one
        // case does not carry over into the next.
        ActivateWith("quiet", "alert", "fight");
        sound.fades[0] = c.quiet + 1;  // the update steps each down by one first
        sound.fades[1] = c.alert + 1;
        sound.fades[2] = c.fight + 1;
        sound.Update();
        EXPECT_EQ(sound.musicMode.load(), c.mode);
        sound.Deactivate(true);
    }
}

// Follows the opened files through five updates. The first update, with all counters at zero,
// opens the intro; the alert replaces it; the return to quiet opens the intro again, and from then
// on the plain loop repeats.
TEST_F(SoundSystemTest, QuietAfterAlertPlaysTheIntroOnceThenTheLoop)
{
    for (const char* name : {"quiet", "quiet Intro", "alert", "fight"}) Music(name);
    Start();
    ActivateWith("quiet", "alert", "fight");
    sound.Update();
    // StepFade and StartFade take the music mode, which starts at 1, while the fades array starts
    // at 0: mode 2, alert, steps fades[1].
    sound.StepFade(2);  // the soldiers are alerted
    sound.Update();
    sound.StartFade(1);
    sound.Update();
    sound.StepFade(1);  // a quiet loop ended
    // The mode stays quiet here, so the flag is set by hand to make the next update choose a loop
    // again, as after the end of a stream.
    sound.musicChange = true;
    sound.Update();
    sound.StepFade(1);
    sound.musicChange = true;
    sound.Update();
    EXPECT_EQ(Opened(), (std::vector<std::string>{"quiet Intro", "alert", "quiet Intro", "quiet", "quiet"}));
    // The mask takes the channel's index out of its handle. The game music sits on channel 0 even
    // after several streams.
    EXPECT_EQ(sound.gameMusic.channel & platform::audio::kIndexMask, 0);
}

// An empty name is a valid choice, not an error: the mode changes to alert, the quiet music does
// not play in its place, and nothing is opened.
TEST_F(SoundSystemTest, AnEmptyAlertNamePlaysSilence)
{
    for (const char* name : {"quiet", "quiet Intro"}) Music(name);
    Start();
    ActivateWith("quiet", "", "");
    sound.StartFade(2);
    sound.Update();
    EXPECT_EQ(sound.musicMode.load(), KTSound::kAlert);
    EXPECT_TRUE(Opened().empty());
    EXPECT_EQ(sound.gameMusic.handle, 0u);
    EXPECT_EQ(sound.gameMusic.channel, -1);
    EXPECT_EQ(sound.GetMusicPosition(), 0u);
    EXPECT_EQ(Count("SetVolume(0, "), 0u) << "no refresh of a closed music's channel";
}

TEST_F(SoundSystemTest, MissionEndJinglesSilenceTheMusicOthersPlayOverIt)
{
    for (const char* name : {"quiet", "quiet Intro"}) Music(name);
    Jingles();
    Start();
    for (Jingle jingle : {Jingle::PcSkillIncrease, Jingle::Recruit, Jingle::MissionWon}) {
        SCOPED_TRACE(int(jingle));
        ActivateWith("quiet", "", "");
        sound.Update();
        // Without music playing at this point, the check that MissionWon silences it would pass
        // without showing anything.
        ASSERT_NE(sound.gameMusic.handle, 0u);
        sound.PlayJingle(jingle);
        EXPECT_NE(sound.jingle.channel, -1);
        // After MissionWon the music's handle must be 0; after the other two jingles it must still
        // be open.
        EXPECT_EQ(sound.gameMusic.handle != 0, jingle != Jingle::MissionWon);
        sound.Deactivate(true);
    }
}

TEST_F(SoundSystemTest, AJingleOrDialogueWithoutAFreeChannelIsSkipped)
{
    Jingles();
    fixtures::WriteToneWav((dir.Path() / "line.wav").string(), 22050, fixtures::WavFormat{});
    Start();
    // The two failures are used up by the jingle and by the first dialogue line, so the third
    // attempt below plays normally.
    library.FailNext("PlayStream", 2);
    sound.PlayJingle(Jingle::PcSkillIncrease);
    EXPECT_EQ(sound.jingle.handle, 0u);
    // A skipped line still returns true and counts as done, so a scene that waits for its end is
    // not held up.
    EXPECT_TRUE(sound.PlayDialogue((dir.Path() / "line.wav").string()));
    EXPECT_TRUE(sound.IsDialogueDone());
    EXPECT_EQ(warnings.Count("it is skipped"), 2u);
    EXPECT_TRUE(sound.PlayDialogue((dir.Path() / "line.wav").string()));
    EXPECT_FALSE(sound.IsDialogueDone());
}

// A line so short that it has ended before its start is through (here inside the volume
// call) is done all the same: its end is not overwritten by the start.
TEST_F(SoundSystemTest, ALineThatEndsAsItStartsIsDone)
{
    const std::string line = (dir.Path() / "line.wav").string();
    fixtures::WriteToneWav(line, 441, fixtures::WavFormat{});  // 20 ms
    Start();
    // The hook runs inside the SetVolume call that PlayDialogue makes. It moves the clock 100 ms
    // on, past the 20 ms line, and waits until the end callback has run, so the end is certain to
    // come before the start has finished.
    library.BeforeNextSetVolume([&] {
        clock.Advance(100);
        EXPECT_TRUE(library.WaitForEndCallbacks(1, 10000));
    });
    ASSERT_TRUE(sound.PlayDialogue(line));
    EXPECT_TRUE(sound.IsDialogueDone());
    // The next line is not done until it ends.
    ASSERT_TRUE(sound.PlayDialogue(line));
    EXPECT_FALSE(sound.IsDialogueDone());
    clock.Advance(100);
    // The callbacks are counted from the start of the test, so the second line's end is number 2.
    // The hook served one call only and does not disturb this line.
    EXPECT_TRUE(library.WaitForEndCallbacks(2, 10000));
    EXPECT_TRUE(sound.IsDialogueDone());
}

// A stream file that is there but damaged stops the program with the missing file's report and
// the library's reason beside it.
TEST_F(SoundSystemTest, ADamagedStreamFileIsReportedWithTheLibrarysReason)
{
    // The first 36 bytes of a WAV file with the usual 16-byte format chunk stop right before the
    // data chunk: the file exists and opens, but holds no sound.
    const std::string damaged = fixtures::WavBytes(fixtures::WavFormat{}, {}).substr(0, 36);
    testsupport::WriteFile(dir.Path() / "Musics/quiet.wav", damaged);
    testsupport::WriteFile(dir.Path() / "Data/Sounds/jingle_Recruit.wav", damaged);
    testsupport::WriteFile(dir.Path() / "line.wav", damaged);
    Start();
    std::string reason;
    {
        platform::WavInfo info;
        ASSERT_FALSE(platform::ReadWavInfo((dir.Path() / "line.wav").string(), info, reason));
        // Takes the reader's reason without the part up to the first ": ", so that the same text
        // can be looked for in the warnings of all three files, which have the same contents.
        reason = reason.substr(reason.find(": ") + 2);
        ASSERT_FALSE(reason.empty());
    }
    struct Case {
        const char* format;
        std::function<void()> play;
    };
    // Pairs each way of opening a stream with its own report. The texts are the unformatted ones,
    // as ExpectFatal compares them.
    const Case cases[] = {
        {"FATAL: MISSING FILE \"%s\". Unable to open music stream ! (%s)",
         [&] { sound.OpenMusicStream("quiet", sound.gameMusic, false, 0); }},
        {"FATAL: MISSING FILE \"%s\". Unable to open jingle stream ! (%s)",
         [&] { sound.PlayJingle(Jingle::Recruit); }},
        {"FATAL: MISSING FILE \"%s\". Unable to open dialog stream ! (%s)",
         [&] { sound.PlayDialogue((dir.Path() / "line.wav").string()); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.format);
        // The warnings add up over the three cases, so the count before is kept and exactly one
        // more is expected.
        const size_t before = warnings.Count(reason);
        testsupport::ExpectFatal(c.play, c.format);
        EXPECT_EQ(warnings.Count(reason), before + 1) << reason;
    }
}

TEST_F(SoundSystemTest, TheDialogueLevelDoesNotDependOnTheDialogueVolume)
{
    fixtures::WriteToneWav((dir.Path() / "line.wav").string(), 22050, fixtures::WavFormat{});
    // At volume 0 a level worked out by dividing by the dialogue volume would divide by zero,
    // hence the check below that the result is finite.
    Settings().dialogueLevel = 0;
    Start();
    ASSERT_TRUE(sound.PlayDialogue((dir.Path() / "line.wav").string()));
    float left = 0, right = 0;
    library.CurrentLevels(sound.dialogue.channel, left, right);
    // The expected value is worked out from the fake's own channel levels: left and right are
    // added and capped at 1 before scaling.
    EXPECT_FLOAT_EQ(sound.GetDialogueLevel(), 255.0f * std::min(left + right, 1.0f));
    EXPECT_TRUE(std::isfinite(sound.GetDialogueLevel()));
}

// The fake's scripted loudness of a stream reaches the dialogue level as it is, whatever the
// dialogue volume; a silent stream reads 0, and a closed one has no levels to script.
TEST_F(SoundSystemTest, TheDialogueLevelIsTheStreamsOwnLoudness)
{
    fixtures::WriteToneWav((dir.Path() / "line.wav").string(), 22050, fixtures::WavFormat{});
    Settings().dialogueLevel = 4;
    Start();
    ASSERT_TRUE(sound.PlayDialogue((dir.Path() / "line.wav").string()));
    // The handle is copied, so that the closed stream can still be addressed after StopDialogue.
    const platform::AudioStream stream = sound.dialogue.handle;
    for (float level : {0.0f, 0.005f, 0.015f, 0.1f, 0.2f, 0.5f}) {
        // The level is split between both sides because the dialogue level adds them: 0.5 is
        // scripted as 0.25 and 0.25.
        ASSERT_TRUE(library.SetStreamLevels(stream, level / 2, level / 2));
        EXPECT_NEAR(sound.GetDialogueLevel(), level, 1e-5f) << level;
    }
    sound.StopDialogue();
    EXPECT_FALSE(library.SetStreamLevels(stream, 0.1f, 0.1f));
}

TEST_F(SoundSystemTest, AMusicStreamThatNeverComesReadyStaysSilent)
{
    for (const char* name : {"quiet", "quiet Intro"}) Music(name);
    Start();
    // More polls than the system is willing to make, so the wait has to give up. StreamLengthMs is
    // the call used for polling, and its count is limited to kStreamPolls plus one.
    library.SetStreamPollsUntilReady(5000);
    ActivateWith("quiet", "", "");
    sound.Update();
    EXPECT_EQ(sound.gameMusic.handle, 0u);
    EXPECT_TRUE(warnings.Saw("not ready after 2 s"));
    EXPECT_LE(library.CountCalls("StreamLengthMs"), KTSound::kStreamPolls + 1);
}

// The streams take their records in the channel table; the end of a level stops and frees
// everything but the menu music.
TEST_F(SoundSystemTest, StreamsAreRecordedAndTheMenuMusicOutlivesTheLevel)
{
    for (const char* name : {"menu", "quiet", "quiet Intro"}) Music(name);
    Jingles();
    fixtures::WriteToneWav((dir.Path() / "line.wav").string(), 22050, fixtures::WavFormat{});
    Start();
    sound.SetMode(SoundMode::Menu, false);
    ActivateWith("quiet", "", "");
    sound.Update();
    sound.PlayJingle(Jingle::PcSkillIncrease);
    ASSERT_TRUE(sound.PlayDialogue((dir.Path() / "line.wav").string()));
    // A record counts only if it still holds this very channel handle, because a place in the
    // table can be taken over by a later sound. 99 stands for no valid record and equals none of
    // the expected kinds.
    auto kindOf = [&](int32_t channel) {
        const KTSoundChannel* record = sound.ChannelRecord(channel);
        return record && record->handle == channel ? record->kind : 99u;
    };
    EXPECT_EQ(kindOf(sound.menuMusic.channel), uint32_t(KTSoundChannel::Music));
    EXPECT_EQ(kindOf(sound.gameMusic.channel), uint32_t(KTSoundChannel::Music));
    EXPECT_EQ(kindOf(sound.jingle.channel), uint32_t(KTSoundChannel::Jingle));
    EXPECT_EQ(kindOf(sound.dialogue.channel), uint32_t(KTSoundChannel::Dialogue));
    // Kept before Deactivate, to show that the same channel goes on playing and that the music was
    // not merely started again.
    const int32_t menuChannel = sound.menuMusic.channel;
    sound.Deactivate(true);
    EXPECT_EQ(sound.gameMusic.channel, -1);
    EXPECT_EQ(sound.jingle.channel, -1);
    EXPECT_EQ(sound.dialogue.channel, -1);
    EXPECT_TRUE(library.IsPlaying(menuChannel));
    EXPECT_EQ(kindOf(menuChannel), uint32_t(KTSoundChannel::Music));
    size_t used = 0;
    // Each comparison adds 0 or 1, so the sum is the number of occupied records. Just the menu
    // music's may be left.
    for (const KTSoundChannel& record : sound.Channels()) used += record.kind != KTSoundChannel::Free;
    EXPECT_EQ(used, 1u);
}

// Slow motion with the quality set-up slows what plays to a quarter of its default frequency
// and back; with low quality it leaves the channels alone.
TEST_F(SoundSystemTest, SlowMotionChangesThePitchOfWhatPlaysOnlyWithQuality)
{
    for (uint8_t low : {uint8_t(0), uint8_t(1)}) {
        SCOPED_TRACE(int(low));
        Settings().lowQuality = low;
        // The quality is applied at set-up, so each pass builds the system anew after changing the
        // setting.
        sound.DestroySound();
        sound.CreateSound();
        Start();
        sound.Activate(nullptr);
        KTSoundRequest shot;
        shot.kind = KTSoundRequestKind::Effect;
        shot.id = 1;  // the demo bank's shot
        const int32_t channel = sound.PlayOnChannel(shot, KTSoundAttributes{}, 0);
        ASSERT_NE(channel, -1);
        platform::FakeAudioLibrary::ChannelState state;
        ASSERT_TRUE(library.Channel(channel, state));
        // The frequency is read before slow motion begins, which keeps the test independent of the
        // bank's figures. The quarter is a whole-number division: 22050 would become 5512.
        const int32_t normal = state.frequency;
        sound.SetMode(SoundMode::SlowMotion, false);
        ASSERT_TRUE(library.Channel(channel, state));
        EXPECT_EQ(state.frequency, low ? normal : normal / 4);
        sound.SetMode(SoundMode::NormalSpeed, false);
        ASSERT_TRUE(library.Channel(channel, state));
        EXPECT_EQ(state.frequency, normal);
        sound.Deactivate(true);
    }
}

// The quiet loop by the campaign's side and its count of played missions modulo 3; the alert
// and fight loops as the mission's row names them.
TEST_F(SoundSystemTest, TheMusicNamesFollowTheSideTheMissionCountAndTheMission)
{
    std::string error;
    ASSERT_TRUE(fixtures::WriteDemoProfileTables(dir.Path(), error)) << error;
    // Declared before the campaign, so the scratch folder with the tables is the current one for
    // as long as the campaign exists.
    testsupport::CurrentDirIn here{dir.Path()};
    KTCampaign campaign;
    struct Case {
        int32_t side, played;
        const char* quiet;
        const char* mission;
    };
    // Side 0 takes the Mafia loops and side 1 the Police loops, and 0, 1 or 2 played missions
    // choose 01, 02 or 03. The quiet name does not depend on the mission passed in; the alert and
    // fight names depend on nothing else.
    for (const Case& c : {Case{0, 0, "GREENMafia01", "MA"}, Case{0, 1, "GREENMafia02", "ML"},
                          Case{0, 2, "GREENMafia03", "MA"}, Case{1, 0, "GREENPolice01", "PB"},
                          Case{1, 1, "GREENPolice02", "PA"}, Case{1, 2, "GREENPolice03", "PB"}}) {
        SCOPED_TRACE(c.quiet);
        campaign.Reset(c.side, true);
        const char* const ids[2][2] = {{"MA", "ML"}, {"PB", "PA"}};
        // Sets as many of the side's missions to state 2 as should count as played. Two
        // identifiers per side are enough, because no case has more than two. Reset has cleared
        // the earlier case's states.
        for (int32_t i = 0; i < c.played; ++i)
            campaign.FindMissionEntry(KTMissionProfile::MakeId(ids[c.side][i][0], ids[c.side][i][1]))
                ->SetState(2);
        sound.cache.LoadMusicLoops(
            campaign.FindMissionEntry(KTMissionProfile::MakeId(c.mission[0], c.mission[1])));
        EXPECT_EQ(sound.cache.quietLoops, std::vector<std::string>{c.quiet});
        EXPECT_EQ(sound.cache.quietIntros, std::vector<std::string>{std::string(c.quiet) + " Intro"});
        EXPECT_EQ(sound.cache.alertLoops, std::vector<std::string>{std::string(c.mission) + "_alert"});
        EXPECT_EQ(sound.cache.fightLoops, std::vector<std::string>{std::string(c.mission) + "_fight"});
    }
    // Without a mission the alert and fight names are empty: the data check names them.
    g_launchSettings.checkSoundData = true;
    sound.cache.LoadMusicLoops(nullptr);
    EXPECT_EQ(sound.cache.alertLoops, std::vector<std::string>{""});
    EXPECT_TRUE(warnings.Saw("KTSoundCache: missing yellow music loop"));
    EXPECT_TRUE(warnings.Saw("KTSoundCache: missing red music loop"));
    EXPECT_FALSE(warnings.Saw("missing green music loop"));
    // An empty list gives an empty name, which plays as silence, whereas an index past the end of
    // a filled list, as for the fight loops below, is fatal.
    sound.cache.alertLoops.clear();
    EXPECT_EQ(sound.cache.GetAlertLoop(0), "");
    sound.cache.fightLoops = {"f"};
    EXPECT_THROW(sound.cache.GetFightLoop(1), testsupport::FatalReport);
}

// A library that hands every call to another and runs each stream-end callback inside a
// wrapper of the test's, on the library's own thread.
class WatchedEnds final : public platform::AudioLibrary {
public:
    using Around = std::function<void(const std::function<void()>& callback)>;
    // Keeps a reference to the wrapped library without owning it, so that library must outlive
    // this object.
    WatchedEnds(platform::AudioLibrary& wrapped, Around aroundEnd)
        : inner(wrapped), around(std::move(aroundEnd))
    {
    }

    bool SetStreamEndCallback(platform::AudioStream stream, StreamEndCallback callback) override
    {
        // Clearing a callback is passed on as it is. Wrapped, it would look like a real callback
        // to the library and would call an empty function at the stream's end.
        if (!callback) return inner.SetStreamEndCallback(stream, {});
        // The callback is captured by value because the parameter is gone when the stream ends.
        // The wrapper itself is captured by pointer and must outlive the streams opened through
        // it.
        return inner.SetStreamEndCallback(
            stream, [this, callback](platform::AudioStream s) { around([&] { callback(s); }); });
    }

    // From here on, arguments and results pass through unchanged, so failures of the wrapped
    // library reach the sound system as they are.
    float Version() override { return inner.Version(); }
    bool SetOutput(platform::AudioOutputType output) override { return inner.SetOutput(output); }
    platform::AudioOutputType Output() override { return inner.Output(); }
    int32_t DriverCount() override { return inner.DriverCount(); }
    std::string DriverName(int32_t driver) override { return inner.DriverName(driver); }
    bool DriverCaps(int32_t driver, uint32_t& caps) override { return inner.DriverCaps(driver, caps); }
    bool SetDriver(int32_t driver) override { return inner.SetDriver(driver); }
    bool SetMixer(platform::AudioMixerType mixer) override { return inner.SetMixer(mixer); }
    bool SetMinHardwareChannels(int32_t count) override { return inner.SetMinHardwareChannels(count); }
    bool SetMaxHardwareChannels(int32_t count) override { return inner.SetMaxHardwareChannels(count); }
    bool SetBufferSize(int32_t milliseconds) override { return inner.SetBufferSize(milliseconds); }
    bool Init(int32_t rate, int32_t channels, uint32_t flags) override
    {
        return inner.Init(rate, channels, flags);
    }
    void Close() override { inner.Close(); }
    std::string ErrorText() override { return inner.ErrorText(); }
    int32_t MaxChannels() override { return inner.MaxChannels(); }
    int32_t HardwareChannelCount() override { return inner.HardwareChannelCount(); }
    bool Set3DDistanceFactor(float factor) override { return inner.Set3DDistanceFactor(factor); }
    bool Set3DRolloffFactor(float factor) override { return inner.Set3DRolloffFactor(factor); }
    bool Set3DListener(const platform::AudioVector& position, const platform::AudioVector& velocity,
                       const platform::AudioVector& forward, const platform::AudioVector& top) override
    {
        return inner.Set3DListener(position, velocity, forward, top);
    }
    void Update3D() override { inner.Update3D(); }
    bool Set3DAttributes(int32_t channel, const platform::AudioVector& position,
                         const platform::AudioVector& velocity) override
    {
        return inner.Set3DAttributes(channel, position, velocity);
    }
    platform::AudioSample LoadSample(int32_t slot, const std::string& path, uint32_t mode) override
    {
        return inner.LoadSample(slot, path, mode);
    }
    void FreeSample(platform::AudioSample sample) override { inner.FreeSample(sample); }
    uint32_t SampleMode(platform::AudioSample sample) override { return inner.SampleMode(sample); }
    uint32_t SampleLength(platform::AudioSample sample) override { return inner.SampleLength(sample); }
    bool SampleDefaults(platform::AudioSample sample, int32_t& frequency, int32_t& volume, int32_t& pan,
                        int32_t& priority) override
    {
        return inner.SampleDefaults(sample, frequency, volume, pan, priority);
    }
    bool SetSampleMinMaxDistance(platform::AudioSample sample, float minDistance, float maxDistance) override
    {
        return inner.SetSampleMinMaxDistance(sample, minDistance, maxDistance);
    }
    int32_t PlaySound(int32_t channel, platform::AudioSample sample, bool paused) override
    {
        return inner.PlaySound(channel, sample, paused);
    }
    bool StopSound(int32_t channel) override { return inner.StopSound(channel); }
    bool SetVolume(int32_t channel, int32_t volume) override { return inner.SetVolume(channel, volume); }
    bool SetPan(int32_t channel, int32_t pan) override { return inner.SetPan(channel, pan); }
    bool SetPriority(int32_t channel, int32_t priority) override
    {
        return inner.SetPriority(channel, priority);
    }
    bool SetFrequency(int32_t channel, int32_t frequency) override
    {
        return inner.SetFrequency(channel, frequency);
    }
    bool SetCurrentPosition(int32_t channel, uint32_t frame) override
    {
        return inner.SetCurrentPosition(channel, frame);
    }
    bool SetPaused(int32_t channel, bool paused) override { return inner.SetPaused(channel, paused); }
    bool IsPlaying(int32_t channel) override { return inner.IsPlaying(channel); }
    bool CurrentLevels(int32_t channel, float& left, float& right) override
    {
        return inner.CurrentLevels(channel, left, right);
    }
    platform::AudioStream OpenStream(const std::string& path, uint32_t mode) override
    {
        return inner.OpenStream(path, mode);
    }
    uint32_t StreamLengthMs(platform::AudioStream stream) override { return inner.StreamLengthMs(stream); }
    uint32_t StreamTimeMs(platform::AudioStream stream) override { return inner.StreamTimeMs(stream); }
    bool SetStreamTimeMs(platform::AudioStream stream, uint32_t milliseconds) override
    {
        return inner.SetStreamTimeMs(stream, milliseconds);
    }
    int32_t PlayStream(int32_t channel, platform::AudioStream stream) override
    {
        return inner.PlayStream(channel, stream);
    }
    bool StopStream(platform::AudioStream stream) override { return inner.StopStream(stream); }
    bool CloseStream(platform::AudioStream stream) override { return inner.CloseStream(stream); }

private:
    platform::AudioLibrary& inner;
    Around around;
};

// Our mixer on its null output: 50 ms loops end on its streamer thread, whose callbacks step
// the fade counters while the main thread's updates step them down and choose the next loop,
// and the AI reports alert changes. Every counter stays within 0..256, no loop end is lost (a
// lost one would leave the music silent for good), and no fade step is lost: around each end
// callback the counter it steps is read before and after, and it must have gone up by its step
// (and by the AI's steps made meanwhile, up to 256), less one for each update that overlapped.
TEST(SoundStreamsOnTheMixer, LoopEndsOnTheStreamerThreadRaceNoUpdate)
{
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    const KTLaunchSettings saved = g_launchSettings;
    g_launchSettings.soundOn = true;
    g_launchSettings.musicsFolder = (dir.Path() / "Musics").string();
    fixtures::WavFormat format;
    // A twentieth of the rate in frames is 50 ms of sound.
    for (const char* name : {"q", "q Intro", "a", "f"})
        fixtures::WriteToneWav((dir.Path() / "Musics" / (std::string(name) + ".wav")).string(),
                               format.rate / 20, format);
    platform::MixerAudioLibrary mixer;
    // The mixer is set up here by hand and Initialize is not called, which is why libraryUp is set
    // by hand further down.
    ASSERT_TRUE(mixer.SetOutput(platform::AudioOutputType::Null));
    ASSERT_TRUE(mixer.Init(44100, 32, 0));

    // Counted by the main thread around its updates and its AI steps (by counter).
    std::atomic<uint64_t> updatesStarted{0}, updatesDone{0};
    std::atomic<uint64_t> aiStarted[3] = {0, 0, 0}, aiDone[3] = {0, 0, 0};
    std::atomic<uint32_t> ends{0}, checked{0}, lost{0};
    // The sound system needs the library to exist first, so the wrapper gets at it through this
    // pointer, which is set before any stream is opened.
    KTSound* watched = nullptr;
    WatchedEnds library(mixer, [&](const std::function<void()>& callback) {
        KTSound& s = *watched;
        // The order of the reads matters. The finished updates are read before the fades, and the
        // started ones after the fades are read again, so an update that lowered a counter in
        // between cannot be missed.
        const uint64_t doneBefore = updatesDone;
        const uint16_t alerted = s.alertedSoldiers, fighting = s.fightingSoldiers;
        uint32_t before[3];
        uint64_t aiBefore[3];
        for (int k = 0; k < 3; ++k) before[k] = s.fades[k];
        for (int k = 0; k < 3; ++k) aiBefore[k] = aiStarted[k];
        callback();
        uint64_t aiAfter[3];
        uint32_t after[3];
        for (int k = 0; k < 3; ++k) aiAfter[k] = aiDone[k];
        for (int k = 0; k < 3; ++k) after[k] = s.fades[k];
        const bool sameSoldiers = alerted == s.alertedSoldiers && fighting == s.fightingSoldiers;
        const uint64_t overlapping = updatesStarted - doneBefore;
        ++ends;
        // The soldiers' counts change every 64 passes: with fewer updates in the window and the
        // same counts at both ends, the callback read these counts.
        if (!sameSoldiers || overlapping >= 32) return;
        // The callback steps the counter of the present situation: fighting soldiers come before
        // alerted ones, and with neither it is the quiet counter.
        const int k = fighting ? 2 : alerted ? 1 : 0;
        // The callback's own step plus the AI's. An AI step under way at both reads leaves done
        // below started, say 4 against 5; the comparison keeps that unsigned difference from
        // wrapping round.
        const uint64_t steps = 1 + (aiAfter[k] > aiBefore[k] ? aiAfter[k] - aiBefore[k] : 0);
        // One step adds 128, up to 256, and each update takes one off. From 100 with two
        // overlapping updates at least min(228, 256) - 2 = 226 must remain; from 200 it is 256 - 2
        // = 254.
        const int64_t least = std::min<int64_t>(before[k] + 128 * int64_t(steps), 256) - int64_t(overlapping);
        ++(int64_t(after[k]) >= least ? checked : lost);
    });
    {
        KTSound sound(library);
        watched = &sound;
        sound.CreateSound();
        sound.libraryUp = true;
        sound.Activate(nullptr);
        sound.cache.quietLoops = {"q"};
        sound.cache.quietIntros = {"q Intro"};
        sound.cache.alertLoops = {"a"};
        sound.cache.fightLoops = {"f"};

        std::atomic<bool> stop{false};
        std::thread renderer([&] {
            // 441 stereo frames are 10 ms at 44.1 kHz. The thread renders without pausing, so a 50
            // ms loop ends after about five blocks, much sooner than in real time.
            std::vector<int16_t> block(2 * 441);
            while (!stop) mixer.Render(block.data(), 441);
        });
        // Holds the handles of the music streams seen so far. A loop counts once, however many
        // passes find it playing.
        std::set<platform::AudioStream> loops;
        bool inRange = true;
        // The deadline only stops a run whose loop ends were lost: forty loops take well under a
        // second alone, but a loaded machine under the sanitizers has taken more than three.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (uint32_t pass = 0; loops.size() < 40 && std::chrono::steady_clock::now() < deadline; ++pass) {
            // The alerted count changes every 64 passes and the fighting count every 256: pass 64
            // is the first with an alerted soldier and pass 256 the first with a fighting one.
            sound.alertedSoldiers = uint16_t(pass / 64 % 2);
            sound.fightingSoldiers = uint16_t(pass / 256 % 2);
            if (pass % 16 == 0) {
                // Every sixteenth pass makes an AI step, in turn for alert and fight: pass 0 gives
                // kind 2 and pass 16 kind 3. The counters' index is one lower than the kind.
                const int32_t kind = 2 + int32_t(pass / 16 % 2);
                ++aiStarted[kind - 1];
                sound.StepFade(kind);
                ++aiDone[kind - 1];
            }
            ++updatesStarted;
            sound.Update();
            ++updatesDone;
            // The counters are unsigned, so one stepped below zero would wrap to a huge number,
            // and this one upper limit covers both ends.
            for (const auto& fade : sound.fades) inRange = inRange && fade.load() <= 256;
            if (sound.gameMusic.handle) loops.insert(sound.gameMusic.handle);
        }
        // The renderer must be joined before the sound system and the mixer go away, and because a
        // std::thread destroyed while still joinable ends the program.
        stop = true;
        renderer.join();
        sound.DestroySound();
        EXPECT_TRUE(inRange);
        EXPECT_GE(loops.size(), 40u);
        EXPECT_EQ(lost.load(), 0u);
        // Most ends fall in a short window; those that do not are left unchecked.
        EXPECT_GE(checked.load(), ends.load() / 2) << ends.load() << " ends";
    }
    g_launchSettings = saved;
}

// A video's sound through the sound system's output: resampled to the mixer's 44.1 kHz in
// stereo, queued behind what plays, dropped by StopPcm; the fake library has no such output.
TEST(SoundStreamsOnTheMixer, AVideosSoundIsResampledOntoTheMixer)
{
    const KTLaunchSettings saved = g_launchSettings;
    g_launchSettings.soundOn = true;
    platform::MixerAudioLibrary mixer;
    ASSERT_TRUE(mixer.SetOutput(platform::AudioOutputType::Null));
    ASSERT_TRUE(mixer.Init(44100, 32, 0));
    {
        KTSound sound(mixer);
        sound.CreateSound();
        EXPECT_EQ(sound.GetOutputHandle(), nullptr) << "the library is not up";
        sound.libraryUp = true;
        KTSoundOutput* output = sound.GetOutputHandle();
        ASSERT_NE(output, nullptr);
        // A tenth of a second at 22050 Hz, mono, in two calls: 4410 frames at 44.1 kHz.
        const std::vector<int16_t> pcm(2205, 8000);
        // The sound comes in two unequal parts to show that they join without a gap: 1000 and 1205
        // samples, doubled in rate, make 4410 frames.
        output->QueuePcm(pcm.data(), 1000, 22050, 1);
        output->QueuePcm(pcm.data() + 1000, 1205, 22050, 1);
        // Room for 8820 stereo frames, twice the length of the queued sound, so that sound running
        // on too long would be counted as well.
        std::vector<int16_t> block(2 * 8820);
        ASSERT_TRUE(mixer.Render(block.data(), 8820));
        uint32_t heard = 0;
        for (uint32_t i = 0; i < 8820; ++i)
            if (block[2 * i] != 0 && block[2 * i + 1] != 0) ++heard;
        EXPECT_NEAR(double(heard), 4410.0, 4.0);
        output->QueuePcm(pcm.data(), 2205, 22050, 1);
        // Nothing has been rendered since the queueing, so the whole tenth of a second is still
        // waiting and must be dropped.
        output->StopPcm();
        ASSERT_TRUE(mixer.Render(block.data(), 4410));
        // This rendering filled only the first half of the block; the second half still belongs to
        // the earlier one and is not looked at.
        EXPECT_TRUE(std::all_of(block.begin(), block.begin() + 2 * 4410, [](int16_t v) { return v == 0; }));
        FakeAudioLibrary fake;
        KTSound other(fake);
        // With the library marked as up, the null result below can only come from the fake's lack
        // of such an output.
        other.libraryUp = true;
        EXPECT_EQ(other.GetOutputHandle(), nullptr);
        sound.DestroySound();
    }
    g_launchSettings = saved;
}

}  // namespace
