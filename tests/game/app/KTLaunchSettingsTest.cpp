/*
 * Checks the start-up steps that work on the global g_launchSettings: filling in defaults,
 * splitting the command line, applying its options, writing hunk.cfg and the registry values, and
 * choosing the language folder. Options change the global, and WriteVersionToRegistry later builds
 * its text from it. SelectLanguage reads the registry and makes the chosen folder searchable for
 * QFFile. Since settings, search paths, current folder and registry store outlive a single call,
 * the tests reset them between cases.
 */
#include "game/app/KTLaunchSettings.h"

#include <gtest/gtest.h>

#include <cstring>

#include "QFLibNG/QFFile.h"
#include "RecordingServices.h"
#include "platform/PlatformRegistry.h"

using platform::Registry;
using platform::RegistryStatus;

namespace {

class LaunchSettingsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Assigning a fresh object first drops whatever an earlier test left, including in any
        // field that SetDefaults does not touch.
        g_launchSettings = KTLaunchSettings{};
        g_launchSettings.SetDefaults();
        // SelectLanguage adds to the search paths, which would otherwise carry over and let a
        // later test find files in a stale folder.
        ClearSearchPaths();
    }
    void TearDown() override { ClearSearchPaths(); }
    apptest::ScratchWorld world;
};

TEST_F(LaunchSettingsTest, DefaultsHoldTheVersionFoldersAndSwitches)
{
    const KTLaunchSettings& s = g_launchSettings;
    EXPECT_EQ(s.majorVersion, 1);
    EXPECT_EQ(s.minorVersion, 1);
    EXPECT_EQ(s.buildNumber, 0);
    EXPECT_EQ(s.versionQuery, 0);
    EXPECT_EQ(s.versionSuffix, "");
    // The palette folder alone ends in a backslash; the other ten do not, which matters to code
    // that appends a file name.
    const std::pair<std::string, const char*> folders[] = {
        {s.savegameFolder, "Data\\Savegame"},
        {s.levelsFolder, "Data\\Levels"},
        {s.soundsFolder, "Data\\Sounds"},
        {s.musicsFolder, "Data\\Musics"},
        {s.charactersFolder, "Data\\Characters"},
        {s.animationsFolder, "Data\\Animations"},
        {s.configurationFolder, "Data\\Configuration"},
        {s.interfaceFolder, "Data\\Interface"},
        {s.textFolder, "Data\\Text"},
        {s.cinematicsFolder, "Data\\Cinematics"},
        {s.paletteFolder, "Data\\Palette\\"},
    };
    for (const auto& [actual, expected] : folders) EXPECT_EQ(actual, expected);
    EXPECT_TRUE(s.debugBanner);
    EXPECT_TRUE(s.fullScreen);
    EXPECT_TRUE(s.scriptsOn);
    EXPECT_FALSE(s.leaveRequest || s.checkSoundData || s.leaveAfterOptions || s.bloodOn || s.command46Flag);
}

// A line with n blanks gives n + 1 arguments, some of them empty: "a " gives "a" and "", and an
// empty line still gives one empty argument. No settings are touched, so the fixture is not
// needed.
TEST(SplitCommandLine, EveryBlankEndsAnArgument)
{
    struct Case {
        const char* line;
        std::vector<std::string> arguments;
    } cases[] = {
        {"", {""}},
        {"-NOSCRIPT", {"-NOSCRIPT"}},
        {"-NOSCRIPT -SETREG", {"-NOSCRIPT", "-SETREG"}},
        {"-NOSCRIPT  -SETREG", {"-NOSCRIPT", "", "-SETREG"}},
        {" ", {"", ""}},
        {"a ", {"a", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        // Splitting needs a writable buffer, so the literal is copied together with its
        // terminating zero.
        std::vector<char> text(c.line, c.line + std::strlen(c.line) + 1);
        std::vector<char*> split = SplitCommandLine(text.data());
        std::vector<std::string> got(split.begin(), split.end());
        EXPECT_EQ(got, c.arguments);
        // The arguments point into the caller's buffer rather than to copies, so the buffer must
        // outlive them. For " " the buffer holds two bytes and the last argument points at the
        // terminator, which is still inside.
        for (char* argument : split)
            EXPECT_TRUE(argument >= text.data() && argument < text.data() + text.size());
    }
}

TEST_F(LaunchSettingsTest, EachOptionSetsItsSwitchAndConsumesOneArgument)
{
    // Options match exactly: lower case, a trailing blank or a missing dash makes one unknown, and
    // an unknown option changes neither index nor switches. The three version options set
    // versionQuery to 1, 2 or 3 without asking to leave, while -SETREG and -EXTRACTHUNK set
    // leaveAfterOptions.
    struct Case {
        const char* option;
        bool known;
        uint16_t versionQuery;
        bool scriptsOn, checkSoundData, leaveAfterOptions, hunkWritten;
    } cases[] = {
        {"-NOSCRIPT", true, 0, false, false, false, false},
        {"-CHECKSOUNDDATA", true, 0, true, true, false, false},
        {"-SETREG", true, 0, true, false, true, false},
        {"-GETMAJORVER", true, 1, true, false, false, false},
        {"-GETMINORVER", true, 2, true, false, false, false},
        {"-GETBUILZUNK", true, 3, true, false, false, false},
        {"-EXTRACTHUNK", true, 0, true, false, true, true},
        {"-noscript", false, 0, true, false, false, false},
        {"-NOSCRIPT ", false, 0, true, false, false, false},
        {"", false, 0, true, false, false, false},
        {"NOSCRIPT", false, 0, true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // The global and hunk.cfg persist across passes, so both are reset here; otherwise a
        // switch or file from the previous option would be taken for this one's effect.
        g_launchSettings.SetDefaults();
        std::filesystem::remove("hunk.cfg");
        // The parser takes char*, which a string literal cannot supply, so the option is copied
        // into a string.
        std::string option = c.option;
        char* arguments[] = {option.data()};
        int32_t index = 0;
        EXPECT_EQ(ParseCommandLineOption(arguments, index, 1), c.known);
        EXPECT_EQ(index, c.known ? 1 : 0);
        EXPECT_EQ(g_launchSettings.versionQuery, c.versionQuery);
        EXPECT_EQ(g_launchSettings.scriptsOn, c.scriptsOn);
        EXPECT_EQ(g_launchSettings.checkSoundData, c.checkSoundData);
        EXPECT_EQ(g_launchSettings.leaveAfterOptions, c.leaveAfterOptions);
        EXPECT_EQ(std::filesystem::exists("hunk.cfg"), c.hunkWritten);
    }
    // A later version query replaces an earlier one.
    std::string first = "-GETBUILZUNK", second = "-GETMAJORVER";
    char* arguments[] = {first.data(), second.data()};
    int32_t index = 0;
    // Each call moves index on by one: the first sets the query to 3, the second to 1, and the
    // third finds index equal to the count and returns false, which ends the loop.
    while (ParseCommandLineOption(arguments, index, 2)) {
    }
    EXPECT_EQ(index, 2);
    EXPECT_EQ(g_launchSettings.versionQuery, 1);
}

TEST_F(LaunchSettingsTest, HunkConfigListsEveryChunkTagAndVersion)
{
    WriteHunkConfig();
    const std::string expected =
        "Mask[ 1296126795, 1 ]\n"
        "Motion[ 1297045061, 1 ]\n"
        "Animation[ 1095649613, 2 ]\n"
        "Sight[ 1397180500, 2 ]\n"
        "Miscellaneous[ 1296651075, 2 ]\n"
        "Bond[ 1112493636, 1 ]\n"
        "Patch[ 1346458656, 12 ]\n"
        "Sound[ 1397638176, 1 ]\n"
        "Material[ 1296127008, 1 ]\n"
        "Lift[ 1279870548, 2 ]\n"
        "Building[ 1112885580, 4 ]\n"
        "Light[ 1280979488, 1 ]\n"
        "Jump[ 1247420448, 3 ]\n"
        "Header[ 1212498244, 3 ]\n"
        "Actor[ 1162626381, 2 ]\n"
        "Tactic[ 1095311392, 1 ]\n"
        "Mobile[ 1128354388, 2 ]\n"
        "Path[ 1347895641, 2 ]\n"
        "Scroll[ 1346458179, 3 ]\n"
        "Bonus[ 1112493653, 2 ]\n"
        "Script[ 1396920912, 1 ]\n"
        "Tenant[ 1196775763, 2 ]\n";
    // The whole text is compared, so order, spacing and the final line break all count. A new
    // chunk or a raised version must be entered in the list above as well.
    EXPECT_EQ(testsupport::ReadFile(world.dir / "hunk.cfg"), expected);
}

TEST_F(LaunchSettingsTest, VersionValuesAreWrittenToTheProductKey)
{
    EXPECT_TRUE(WriteVersionToRegistry());
    std::string text;
    // Starts at a value that none of the queries should return, so a query that left it alone
    // would not pass.
    uint32_t number = 99;
    ASSERT_EQ(Registry::QueryString(kProductRegistryKey, "ID", text, 256), RegistryStatus::Ok);
    // The build number is padded to three digits, and the brackets stay even when the suffix is
    // empty.
    EXPECT_EQ(text, "v1.1.000 ()");
    ASSERT_EQ(Registry::QueryString(kProductRegistryKey, "Path", text, 4096), RegistryStatus::Ok);
    EXPECT_EQ(std::filesystem::path(text), std::filesystem::current_path());
    const std::pair<const char*, uint32_t> numbers[] = {
        {"Major Version", 1}, {"Minor Version", 1}, {"Build", 0}};
    for (const auto& [name, value] : numbers) {
        ASSERT_EQ(Registry::QueryDword(kProductRegistryKey, name, number), RegistryStatus::Ok) << name;
        EXPECT_EQ(number, value) << name;
    }
    g_launchSettings.buildNumber = 7;
    g_launchSettings.versionSuffix = "demo";
    // The values are taken from the global at the time of the call, and a second write replaces
    // the first: build 7 with suffix "demo" becomes "v1.1.007 (demo)".
    WriteVersionToRegistry();
    Registry::QueryString(kProductRegistryKey, "ID", text, 256);
    EXPECT_EQ(text, "v1.1.007 (demo)");
}

TEST_F(LaunchSettingsTest, LanguageFolderFromTheRegistryWhenItsFolderExists)
{
    // A stored value wins only if it is a plain folder name, fits the buffer and exists as a
    // folder; it need not be a number, as "Deutsch" shows. Otherwise a fixed order decides: with
    // 1041 and 2057 present, 2057 is chosen. The refused names do have existing folders, so the
    // refusal cannot come from a missing one. With no folder at all the result is empty.
    struct Case {
        const char* what;
        std::optional<std::string> stored;
        std::vector<std::string> folders;
        std::string chosen;
    } cases[] = {
        {"no value: first of the list that exists", std::nullopt, {"1036", "1033", "1041"}, "1033"},
        {"the list's order, not the folders'", std::nullopt, {"1041", "2057"}, "2057"},
        {"a valid stored id wins", "1040", {"1033", "1040"}, "1040"},
        {"a stored id without its folder", "1040", {"1033", "1036"}, "1033"},
        {"any existing folder is taken", "Deutsch", {"Deutsch", "3082"}, "Deutsch"},
        {"an id with a trailing blank", "1033 ", {"1033 ", "1036"}, "1033 "},
        {"the parent folder is refused", "..", {"1031"}, "1031"},
        {"a name holding .. is refused", "..1033", {"..1033", "1031"}, "1031"},
        {"a path is refused", "lang/1033", {"lang/1033", "1031"}, "1031"},
        {"a Windows path is refused", "lang\\1033", {"lang/1033", "1031"}, "1031"},
        {"a value too long for the buffer", "103100000000", {"103100000000", "1036"}, "1036"},
        {"nothing exists", "1033", {}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // An emptied game folder keeps the language folders of one case from being chosen in the
        // next.
        std::filesystem::remove_all(world.dir.Path() / "game");
        std::filesystem::create_directories(world.dir.Path() / "game");
        std::filesystem::current_path(world.dir.Path() / "game");
        // Deleting the store file drops the Language value of the case before.
        std::filesystem::remove(Registry::StoreFile());
        if (c.stored) {
            ASSERT_EQ(Registry::CreateKey(kProductRegistryKey), RegistryStatus::Ok);
            ASSERT_EQ(Registry::SetString(kProductRegistryKey, "Language", *c.stored), RegistryStatus::Ok);
        }
        for (const std::string& folder : c.folders) std::filesystem::create_directories(folder);
        ClearSearchPaths();
        EXPECT_EQ(SelectLanguage(), c.chosen);
    }
    // Moves back up from the game folder so that the test ends in the scratch root, where it
    // began.
    std::filesystem::current_path(world.dir.Path());
}

TEST_F(LaunchSettingsTest, TheChosenLanguageFolderIsSearchedForFiles)
{
    // The file exists only inside 1036, and the bare name opened below can be found only if
    // SelectLanguage has made that folder searchable. No Language value is stored, so 1036 is
    // chosen from the built-in list.
    testsupport::WriteFile(world.dir.Path() / "1036" / "only-here.txt", "bonjour");
    ASSERT_EQ(SelectLanguage(), "1036");
    QFFile file;
    ASSERT_EQ(file.Open("only-here.txt", QFFile::ModeRead), QFFile::ErrNone);
    char text[7] = {};
    EXPECT_EQ(file.ReadWrite(text, 7), QFFile::ErrNone);
    // The seven bytes read fill the array and leave no terminator, so the length is given.
    EXPECT_EQ(std::string(text, 7), "bonjour");
}

}  // namespace
