// The built program, started as the player starts it: in its folder holding the demo tree.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>

#include "QFLibNG/QFErrorReporter.h"
#include "game/KTProgram.h"
#include "game/app/KTApplication.h"
#include "game/app/KTLaunchSettings.h"
#include "game/world/KTWorldServices.h"
#include "platform/PlatformClock.h"
#include "platform/PlatformInstanceLock.h"
#include "platform/PlatformRegistry.h"
#include "support/DemoTreeCopy.h"
#include "support/MenuPlayer.h"
#include "support/ProgramRoad.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"

namespace {

// Decodes a file of concatenated bzip2 streams; nullopt when it is not one.
std::optional<std::string> DecodeStreams(const std::string& data)
{
    std::string text;
    size_t offset = 0;
    while (offset < data.size()) {
        bz_stream stream{};
        if (BZ2_bzDecompressInit(&stream, 0, 0) != BZ_OK) return std::nullopt;
        stream.next_in = const_cast<char*>(data.data() + offset);
        stream.avail_in = static_cast<unsigned>(data.size() - offset);
        int rc = BZ_OK;
        char buffer[4096];
        while (rc == BZ_OK) {
            stream.next_out = buffer;
            stream.avail_out = sizeof buffer;
            rc = BZ2_bzDecompress(&stream);
            text.append(buffer, sizeof buffer - stream.avail_out);
        }
        offset = data.size() - stream.avail_in;
        BZ2_bzDecompressEnd(&stream);
        if (rc != BZ_STREAM_END) return std::nullopt;
    }
    return text;
}

class ProgramTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(game(), error)) << error;
        testsupport::EmptyIntroSlideShow(game());
        setenv("MARROWGATE_CONFIG_DIR", config().c_str(), 1);
    }
    void TearDown() override { unsetenv("MARROWGATE_CONFIG_DIR"); }

    std::filesystem::path game() const { return dir.Path() / "game"; }
    std::filesystem::path config() const { return dir.Path() / "config"; }

    // Runs the program headless in the game's folder; returns its exit code, -1000 when it
    // did not end by itself. With closeWhen, the program's window is closed (SDL's interrupt)
    // a second after that file or folder of the game's appears.
    int Run(const std::string& arguments, std::string& output, const std::string& environment = "",
            const std::string& closeWhen = "")
    {
        const std::string program =
            "timeout 60 '" MARROWGATE_PROGRAM "' " + arguments + " >'" + (dir / "output") + "' 2>&1";
        const std::string run =
            closeWhen.empty() ? program
                              : "{ " + program + " & pid=$!; for i in $(seq 600); do [ -e '" + closeWhen +
                                    "' ] && break; sleep 0.1; done; sleep 1; kill -INT $pid; wait $pid; }";
        std::string command = "cd '" + game().string() +
                              "' && export SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + environment + " " +
                              "MARROWGATE_CONFIG_DIR='" + config().string() + "' && " + run;
        int status = std::system(command.c_str());
        output = testsupport::ReadFile(dir / "output");
        if (!WIFEXITED(status)) return -1000;
        return WEXITSTATUS(status) == 124 ? -1000 : WEXITSTATUS(status);
    }

    void ExpectMissingFileReport(const std::string& file)
    {
        const std::filesystem::path log = game() / "Data" / "Configuration" / "release.log";
        std::optional<std::string> text = DecodeStreams(testsupport::ReadFile(log));
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("FATAL: MISSING FILE"), std::string::npos) << *text;
        EXPECT_NE(text->find(file), std::string::npos) << *text;
    }

    testsupport::ScratchDir dir;
};

// The first start waits in the title's popup for a player; closing the window there ends it.
TEST_F(ProgramTest, StartsOnTheDemoTreeAndEndsCleanlyWhenItsWindowCloses)
{
    std::string output;
    ASSERT_EQ(Run("", output, "", "Data/Savegame/Profile_000"), 0) << output;
    EXPECT_EQ(output, "") << "a plain start has no arguments and prints nothing";
    std::string id;
    ASSERT_EQ(platform::Registry::QueryString(kProductRegistryKey, "ID", id, 256),
              platform::RegistryStatus::Ok);
    EXPECT_EQ(id, "v1.1.000 ()");
    const std::filesystem::path log = game() / "Data" / "Configuration" / "release.log";
    ASSERT_TRUE(std::filesystem::exists(log)) << "every run keeps its release log";
    std::optional<std::string> text = DecodeStreams(testsupport::ReadFile(log));
    ASSERT_TRUE(text) << "release.log is no sequence of bzip2 streams";
    EXPECT_EQ(text->find("Fatal"), std::string::npos) << *text;
    EXPECT_EQ(text->find("Warning"), std::string::npos) << *text;
}

// The sound system plays on the dummy device from the demo tree: the menu music at the start,
// the mission's quiet intro at its first frame. Each missing stops the program with its
// missing-file report, so the plain start above and the road into the demo mission did open
// them. The menu music goes at the start, before any page; the mission's is reached through the
// real title (the popup, play, side 0) by the menu player, in a child of this test.
TEST_F(ProgramTest, TheMenuMusicOpensFromTheDemoTree)
{
    const std::filesystem::path music = game() / "Data" / "Musics" / "menu.wav";
    std::filesystem::remove(music);
    std::string output;
    const int code = Run("", output);
    EXPECT_NE(code, 0) << output;
    EXPECT_NE(code, -1000) << "it ended by itself";
    ExpectMissingFileReport("menu.wav");
}

TEST_F(ProgramTest, TheMissionMusicOpensFromTheDemoTreeOnTheTitlesRoad)
{
    std::filesystem::remove(game() / "Data" / "Musics" / "GREENMafia01 Intro.wav");
    GTEST_FLAG_SET(death_test_style, "fast");
    EXPECT_EXIT(
        {
            testsupport::CurrentDirIn here(game());
            testsupport::ResetProgramState();
            platform::SteppedClock clock{1000000};
            platform::SetClock(&clock);
            testsupport::MenuPlayer menus;
            // The report is out before the hook runs; the child ends there, without the exit
            // handlers of this test program (which would take the shared demo tree away).
            SetFatalHook([](const char*, int32_t, const char*) { std::_Exit(255); });
            KTWorldServices world;
            std::exit(KTRunProgram({}, world) == 0 ? 0 : 1);
        },
        ::testing::ExitedWithCode(255), "FATAL: MISSING FILE \"Data.Musics.GREENMafia01 Intro.wav\"");
}

TEST_F(ProgramTest, AnEmptyArgumentGivenOnPurposeStopsTheOptions)
{
    std::string output;
    EXPECT_EQ(Run("'' -GETMINORVER", output, "", "Data/Savegame/Profile_000"), 0)
        << "the version query after it is not read: the program starts (its window closed at the title)";
    EXPECT_EQ(output, "Invalid arguments  on command line\n");
}

TEST_F(ProgramTest, OptionsEndTheProgramWithTheirExitCodes)
{
    struct Case {
        const char* arguments;
        int exitCode;
    } cases[] = {
        {"-GETMAJORVER", 1}, {"-GETMINORVER", 1}, {"-GETBUILZUNK", 0}, {"-NOSCRIPT -EXTRACTHUNK", 0}};
    for (const Case& c : cases) {
        std::string output;
        EXPECT_EQ(Run(c.arguments, output), c.exitCode) << c.arguments << ": " << output;
    }
    EXPECT_TRUE(std::filesystem::exists(game() / "hunk.cfg"));
}

TEST_F(ProgramTest, ASecondCopyEndsWithZeroAndTouchesNothing)
{
    platform::InstanceLock first;
    ASSERT_EQ(first.Acquire(KTApplication::kInstanceLockName), platform::InstanceLock::Result::Acquired);
    std::string output;
    EXPECT_EQ(Run("-EXTRACTHUNK", output), 0) << output;
    EXPECT_FALSE(std::filesystem::exists(game() / "hunk.cfg"));
    EXPECT_FALSE(std::filesystem::exists(platform::Registry::StoreFile()));
}

}  // namespace
