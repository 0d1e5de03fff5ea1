/*
 * Exercises QFFile and the free functions around it on real files in a scratch folder: reading and
 * writing, error codes, search paths, retries on missing files, path lookup without regard to
 * case, mapping and file times. Most calls return 0 or a negative code, and a file missing on
 * reading also raises a warning, which the fixture collects. The search paths and callbacks are
 * global, so they are cleared before and after each test.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "support/TestSupport.h"

using testsupport::ReadFile;
using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

// Each test runs in its own folder with an empty search-path list and no callback.
class QFFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearSearchPaths();
        SetFileNotFoundCallback(nullptr);
        // The callback holds a pointer to this fixture, so TearDown must remove it before the
        // object goes.
        SetWarningCallback([this](const std::string& text) { m_warnings.push_back(text); });
    }
    void TearDown() override
    {
        SetWarningCallback(nullptr);
        SetFileNotFoundCallback(nullptr);
        ClearSearchPaths();
    }

    // Declared before m_inDir, so it is destroyed after it: the process leaves the folder before
    // the folder is removed.
    ScratchDir m_dir;
    testsupport::CurrentDirIn m_inDir{m_dir.Path()};
    std::vector<std::string> m_warnings;
};

// The permission field of the process's mapping that holds the address ("r--p" for a private
// read-only one), from the kernel's own list; empty when no mapping holds it.
std::string MappingPermissions(const void* address)
{
    // Each line starts with a hexadecimal range and the permissions, as in "1000-3000 r--p". The
    // end is exclusive: 0x2fff belongs to that mapping, 0x3000 does not.
    std::ifstream maps("/proc/self/maps");
    const auto at = reinterpret_cast<uintptr_t>(address);
    for (std::string line; std::getline(maps, line);) {
        std::istringstream fields(line);
        std::string range, permissions;
        fields >> range >> permissions;
        const size_t dash = range.find('-');
        const uintptr_t begin = std::stoull(range.substr(0, dash), nullptr, 16);
        const uintptr_t end = std::stoull(range.substr(dash + 1), nullptr, 16);
        if (at >= begin && at < end) return permissions;
    }
    return {};
}

}  // namespace

TEST_F(QFFileTest, OpenModesSetTheDirectionAndSize)
{
    QFFile file;
    ASSERT_EQ(file.Open("a.bin", QFFile::ModeWrite), 0);
    EXPECT_FALSE(file.IsReading());
    uint32_t value = 0x11223344;
    // The same call writes or reads according to the mode the file was opened in, so one routine
    // can serve for saving and loading. Here it writes; after the ModeRead open below it fills its
    // argument.
    ASSERT_EQ(file.ReadWriteValue(value), 0);
    file.Close();
    EXPECT_EQ(ReadFile("a.bin"), std::string("\x44\x33\x22\x11", 4));  // little-endian

    // Appending keeps the four bytes already there, so the file grows to five.
    ASSERT_EQ(file.Open("a.bin", QFFile::ModeAppend), 0);
    uint8_t more = 0x55;
    ASSERT_EQ(file.ReadWrite(&more, 1), 0);
    file.Close();
    EXPECT_EQ(ReadFile("a.bin").size(), 5u);

    ASSERT_EQ(file.Open("a.bin", QFFile::ModeRead), 0);
    EXPECT_TRUE(file.IsReading());
    EXPECT_EQ(file.Size(), 5u);
    EXPECT_EQ(file.Position(), 0u);
    uint32_t back = 0;
    ASSERT_EQ(file.ReadWriteValue(back), 0);
    EXPECT_EQ(back, value);
    EXPECT_EQ(file.Position(), 4u);

    // Mode 8 is mode 2: creates and truncates.
    ASSERT_EQ(file.Open("a.bin", QFFile::ModeWriteAlt), 0);
    file.Close();
    EXPECT_EQ(ReadFile("a.bin").size(), 0u);

    // An unknown mode gives the same code as a missing file, but raises no warning.
    EXPECT_EQ(file.Open("a.bin", 3), -1);
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(QFFileTest, TheArchiveVersionBelongsToTheOwnerOfTheFormat)
{
    QFFile file;
    EXPECT_EQ(file.Version(), 0u);
    // Set before Open on purpose: opening a file neither resets the version nor reads one from it.
    file.SetVersion(18);
    ASSERT_EQ(file.Open("v.bin", QFFile::ModeWrite), 0);
    EXPECT_EQ(file.Version(), 18u);
}

TEST_F(QFFileTest, ErrorCodesHaveFixedTexts)
{
    // The checks below pick rows by index, so a new row belongs at the end. The text for -5 is
    // checked in the short read test.
    const std::pair<int32_t, const char*> table[] = {
        {0, "No error reported"}, {-1, "file not found"}, {-4, "no file actually opened"},
        {-5, "read error"},       {-7, "seek error"},
    };
    QFFile file;
    uint8_t byte = 0;
    // No file has been opened yet, so reading and seeking both fail with -4 before they touch any
    // data.
    EXPECT_EQ(file.ReadWrite(&byte, 1), -4);
    EXPECT_EQ(file.ErrorText(), table[2].second);
    EXPECT_EQ(file.Seek(0, 0), -4);

    WriteFile("two.bin", "ab");
    ASSERT_EQ(file.Open("two.bin", QFFile::ModeRead), 0);
    // A successful Open clears the error left by the calls before it.
    EXPECT_EQ(file.ErrorText(), table[0].second);
    // The second argument is the origin: 0 counts from the start and 2 from the end. 7 is none of
    // the known ones, so the seek fails.
    EXPECT_EQ(file.Seek(0, 7), -7);
    EXPECT_EQ(file.ErrorText(), table[4].second);
    EXPECT_EQ(file.Open("missing.bin", QFFile::ModeRead), -1);
    EXPECT_EQ(file.ErrorText(), table[1].second);
}

TEST_F(QFFileTest, AShortReadKeepsThePositionAndTheStream)
{
    WriteFile("six.bin", "012345");
    QFFile file;
    ASSERT_EQ(file.Open("six.bin", QFFile::ModeRead), 0);
    ASSERT_EQ(file.Seek(4, 0), 0);
    uint32_t four = 0;
    // Only two of the four bytes asked for are left behind position 4. The call fails as a whole
    // and puts the position back, so the caller can ask again for less and gets "45".
    EXPECT_EQ(file.ReadWrite(&four, 4), -5);
    EXPECT_EQ(file.ErrorText(), "read error");
    EXPECT_EQ(file.Position(), 4u);
    char two[2];
    ASSERT_EQ(file.ReadWrite(two, 2), 0);
    EXPECT_EQ(std::string(two, 2), "45");

    ASSERT_EQ(file.Seek(0, 2), 0);
    EXPECT_EQ(file.Position(), file.Size());
}

// The result is false together with the last line, not after it, so a reading loop must use the
// line before it tests the result. An empty file still gives one empty line, and a line feed at
// the very end starts no further line.
TEST_F(QFFileTest, ReadLineDropsCarriageReturnsAndTellsWhetherMoreFollows)
{
    struct Case {
        std::string bytes;
        std::vector<std::pair<std::string, bool>> lines;
    } cases[] = {
        {"ab\r\ncd", {{"ab", true}, {"cd", false}}},
        {"ab\n", {{"ab", false}}},
        {"a\rb\n\nc", {{"ab", true}, {"", true}, {"c", false}}},
        {"", {{"", false}}},
    };
    for (const Case& c : cases) {
        WriteFile("lines.txt", c.bytes);
        QFFile file;
        ASSERT_EQ(file.Open("lines.txt", QFFile::ModeRead), 0);
        for (const auto& [text, more] : c.lines) {
            // The old content must be replaced, not appended to, even when the line read is empty.
            std::string line = "stale";
            EXPECT_EQ(file.ReadLine(line), more) << c.bytes;
            EXPECT_EQ(line, text) << c.bytes;
        }
    }
}

TEST_F(QFFileTest, SearchPathsAreTriedInOrderOfAddition)
{
    WriteFile("first/x.txt", "first");
    WriteFile("second/x.txt", "second");
    WriteFile("second/y.txt", "only second");
    EXPECT_EQ(AddSearchPath("second"), 0);
    EXPECT_EQ(AddSearchPath("first"), 0);
    // Adding a path twice is refused with -10 and leaves the order as it was, so "second" is still
    // tried first.
    EXPECT_EQ(AddSearchPath("second"), -10);

    QFFile file;
    std::string text(16, '\0');
    ASSERT_EQ(file.Open("x.txt", QFFile::ModeRead), 0);
    // The buffer of 16 is larger than the file, so exactly Size() bytes are asked for; asking for
    // all 16 would be a short read and fail.
    ASSERT_EQ(file.ReadWrite(text.data(), file.Size()), 0);
    EXPECT_EQ(text.substr(0, file.Size()), "second");

    std::string name = "y.txt";
    // On success the name is replaced by the path found, joined with a backslash.
    EXPECT_EQ(FindInSearchPaths(name, false), 0);
    EXPECT_EQ(name, "second\\y.txt");
    name = "z.txt";
    EXPECT_EQ(FindInSearchPaths(name, false), -1);
    EXPECT_TRUE(m_warnings.empty()) << "searching reports nothing";

    // A file only in a search path keeps the times of the object: the name as passed is absent.
    QFSystemTime time;
    ASSERT_EQ(file.Open("y.txt", QFFile::ModeRead), 0);
    ASSERT_TRUE(file.GetFileTime(time));
    EXPECT_EQ(time.year, 1970);
}

TEST_F(QFFileTest, TheMissingFileCallbackDecidesOnRetries)
{
    // True asks for another try and false gives up. With these answers the file is tried three
    // times, and each failed try raises its own warning and question.
    std::vector<bool> answers = {true, true, false};
    int asked = 0;
    SetFileNotFoundCallback([&](const std::string& name) {
        EXPECT_EQ(name, "gone.dat");
        return answers[size_t(asked++)];
    });
    QFFile file;
    EXPECT_EQ(file.Open("gone.dat", QFFile::ModeRead), -1);
    EXPECT_EQ(file.LastError(), -1);
    EXPECT_EQ(asked, 3);
    ASSERT_EQ(m_warnings.size(), 3u);
    EXPECT_EQ(m_warnings[0], "Unable to find the file 'gone.dat'");

    // A retry that finds the file (put there by the "user") succeeds.
    asked = 0;
    // The file appears while the callback runs, so the next try finds it and nothing is asked
    // again.
    SetFileNotFoundCallback([&](const std::string&) {
        ++asked;
        WriteFile("late.dat", "x");
        return true;
    });
    EXPECT_EQ(file.Open("late.dat", QFFile::ModeRead), 0);
    EXPECT_EQ(asked, 1);

    // Opens for writing fail without a report and without the callback.
    m_warnings.clear();
    asked = 0;
    EXPECT_EQ(file.Open("no/such/folder/out.bin", QFFile::ModeWrite), -1);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(m_warnings.empty());
}

TEST_F(QFFileTest, WindowsDataPathsResolveWithoutRegardToCase)
{
    WriteFile("data/levels/a.lwp", "level");
    QFFile file;
    ASSERT_EQ(file.Open("Data\\Levels\\A.LWP", QFFile::ModeRead), 0);
    EXPECT_EQ(file.Size(), 5u);
    // Folders count as existing too, although they cannot be opened for reading.
    EXPECT_TRUE(FileExists("DATA\\LEVELS"));
    EXPECT_TRUE(FileExists("Data\\Levels\\a.LWP"));
    EXPECT_FALSE(FileExists("Data\\Levels\\b.lwp"));

    // A new file below existing folders of another case lands in those folders.
    ASSERT_EQ(file.Open("DATA\\Levels\\New.bin", QFFile::ModeWrite), 0);
    file.Close();
    // The folders already there keep their lower case, while the new file takes its spelling from
    // the caller.
    EXPECT_TRUE(std::filesystem::exists("data/levels/New.bin"));

    EXPECT_TRUE(CreateDirectoryByName("Data\\Savegame"));
    // False also when the folder is already there, so a caller cannot take it as proof that the
    // folder is missing.
    EXPECT_FALSE(CreateDirectoryByName("Data\\Savegame"));
    EXPECT_TRUE(std::filesystem::is_directory("data/Savegame"));
    EXPECT_TRUE(DeleteFileByName("Data\\LEVELS\\new.BIN"));
    EXPECT_FALSE(DeleteFileByName("Data\\LEVELS\\new.BIN"));
}

TEST_F(QFFileTest, MapFileGivesTheWholeFileReadOnly)
{
    WriteFile("bank.bks", "sprite bank bytes");
    QFFile file;
    const uint8_t* view = file.MapFile("bank.bks", 1);
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(file.MappedSize(), 17u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(view), 17), "sprite bank bytes");

    // The view is mapped for reading only: a stray write faults instead of changing the file.
    EXPECT_EQ(MappingPermissions(view), "r--p");

    // A file of several pages comes whole, to its last byte.
    std::string pages(3 * 4096 + 5, '\0');
    // i * 7 alone repeats every 256 bytes and would make all pages alike. Adding the page number
    // sets them apart: byte 0 is 0 and byte 4096 is 1, so a page mapped twice or in the wrong
    // place shows up.
    for (size_t i = 0; i < pages.size(); ++i) pages[i] = static_cast<char>(i * 7 + i / 4096);
    WriteFile("pages.bks", pages);
    // A second object keeps the first view mapped until the failing call below, which must release
    // it.
    QFFile large;
    const uint8_t* whole = large.MapFile("pages.bks", 1);
    ASSERT_NE(whole, nullptr);
    ASSERT_EQ(large.MappedSize(), pages.size());
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(whole), pages.size()), pages);

    EXPECT_EQ(file.MapFile("none.bks", 1), nullptr);
    ASSERT_EQ(m_warnings.size(), 1u);
    // rfind with start 0 matches only at the beginning, so this checks the prefix and leaves the
    // rest of the message open.
    EXPECT_EQ(m_warnings[0].rfind("Unable to perform create file, ", 0), 0u);
    EXPECT_EQ(file.MappedSize(), 0u);  // the failed map let the earlier view go
}

TEST_F(QFFileTest, AFolderIsNoFileToRead)
{
    std::filesystem::create_directories("data/levels");
    QFFile file;
    // A folder is treated like a missing file, with the same code, text and warning. No callback
    // is set, so there is a single try.
    EXPECT_EQ(file.Open("Data\\Levels", QFFile::ModeRead), -1);
    EXPECT_EQ(file.ErrorText(), "file not found");
    ASSERT_EQ(m_warnings.size(), 1u);
    EXPECT_TRUE(FileExists("Data\\Levels")) << "it still exists";
}

TEST_F(QFFileTest, FileTimeIsTheLastWriteInUtc)
{
    WriteFile("dated.bin", "x");
    // 2004-03-05 06:07:08 UTC, a Friday.
    const auto when =
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1078466828)));
    // The file clock may count from another epoch than Unix time, hence the conversion with
    // from_sys above.
    std::filesystem::last_write_time("dated.bin", when);
    QFFile file;
    // Opened in another case than on disk, so the time must come from the file that the name
    // resolves to.
    ASSERT_EQ(file.Open("DATED.BIN", QFFile::ModeRead), 0);
    QFSystemTime t;
    ASSERT_TRUE(file.GetFileTime(t));
    // Days of the week count from Sunday as 0, which makes Friday 5; months count from 1.
    EXPECT_EQ(std::vector<int>({t.year, t.month, t.day, t.dayOfWeek, t.hour, t.minute, t.second}),
              std::vector<int>({2004, 3, 5, 5, 6, 7, 8}));
}
