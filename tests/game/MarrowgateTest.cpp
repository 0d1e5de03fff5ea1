// The built program, started as the player starts it: in its folder holding the demo tree.
#include <bzlib.h>
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <optional>

#include "game/app/KTApplication.h"
#include "game/app/KTLaunchSettings.h"
#include "platform/PlatformInstanceLock.h"
#include "platform/PlatformRegistry.h"
#include "support/DemoTreeCopy.h"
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
    // did not end by itself.
    int Run(const std::string& arguments, std::string& output, const std::string& environment = "")
    {
        std::string command = "cd '" + game().string() + "' && SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " +
                              environment + " " + "MARROWGATE_CONFIG_DIR='" + config().string() +
                              "' timeout 60 '" MARROWGATE_PROGRAM "' " + arguments + " >'" +
                              (dir / "output") + "' 2>&1";
        int status = std::system(command.c_str());
        output = testsupport::ReadFile(dir / "output");
        if (!WIFEXITED(status)) return -1000;
        return WEXITSTATUS(status) == 124 ? -1000 : WEXITSTATUS(status);
    }

    testsupport::ScratchDir dir;
};

TEST_F(ProgramTest, StartsOnTheDemoTreeAndEndsCleanlyByItself)
{
    std::string output;
    ASSERT_EQ(Run("", output), 0) << output;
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
// the mission's quiet intro at its first frame. Each missing in turn stops the program with
// its missing-file report, so the plain start above and the demo mission's road did open them.
// The mission runs without its script, whose start waits for the player to read its popup.
TEST_F(ProgramTest, TheMenuAndTheMissionMusicOpenFromTheDemoTree)
{
    struct Case {
        const char* file;
        const char* environment;
        const char* arguments;
    };
    for (const Case& c : {Case{"menu.wav", "", ""},
                          Case{"GREENMafia01 Intro.wav", "MARROWGATE_DEMO_MISSION=1", "-NOSCRIPT"}}) {
        SCOPED_TRACE(c.file);
        const std::filesystem::path music = game() / "Data" / "Musics" / c.file;
        std::filesystem::rename(music, dir / "gone.wav");
        std::filesystem::remove_all(game() / "Data" / "Savegame");
        std::string output;
        const int code = Run(c.arguments, output, c.environment);
        std::filesystem::rename(dir / "gone.wav", music);
        EXPECT_NE(code, 0) << output;
        EXPECT_NE(code, -1000) << "it ended by itself";
        const std::filesystem::path log = game() / "Data" / "Configuration" / "release.log";
        std::optional<std::string> text = DecodeStreams(testsupport::ReadFile(log));
        ASSERT_TRUE(text);
        EXPECT_NE(text->find("FATAL: MISSING FILE"), std::string::npos) << *text;
        EXPECT_NE(text->find(c.file), std::string::npos) << *text;
    }
}

TEST_F(ProgramTest, AnEmptyArgumentGivenOnPurposeStopsTheOptions)
{
    std::string output;
    EXPECT_EQ(Run("'' -GETMINORVER", output), 0) << "the version query after it is not read";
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
