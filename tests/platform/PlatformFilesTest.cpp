/*
 * Checks how the platform layer finds, makes, dates, removes and maps files whose names are
 * written with backslashes and in whatever letter case. Each test builds its own small tree in a
 * scratch folder and then asks for it under a differently spelled name. The fixture makes that
 * folder the current one, so relative names in the tests and in the code under test meet in the
 * same place.
 */
#include <gtest/gtest.h>

#include "platform/PlatformFiles.h"
#include "support/TestSupport.h"

using testsupport::ScratchDir;
using testsupport::WriteFile;

namespace {

class PlatformFilesTest : public ::testing::Test {
protected:
    ScratchDir m_dir;
    // Declared after m_dir because it is built from its path; members are destroyed in reverse, so
    // this one goes before the folder does.
    testsupport::CurrentDirIn m_inDir{m_dir.Path()};
};

}  // namespace

TEST_F(PlatformFilesTest, DataPathsResolveComponentByComponent)
{
    WriteFile("Data/Levels/Town.lwp", "x");
    // Differs from Town.lwp by more than case, so a lookup that compared only the start of a name
    // would be caught.
    WriteFile("Data/Levels/town.LWP.bak", "x");
    WriteFile("Data/Sounds/exact.wav", "x");
    // Needs a file system that tells case apart; elsewhere this would write to exact.wav again and
    // leave one file.
    WriteFile("Data/Sounds/EXACT.wav", "x");
    const std::pair<const char*, const char*> cases[] = {
        {"DATA\\LEVELS\\TOWN.LWP", "Data/Levels/Town.lwp"},
        {"data\\levels\\town.lwp.BAK", "Data/Levels/town.LWP.bak"},
        {"Data\\Sounds\\EXACT.wav", "Data/Sounds/EXACT.wav"},  // the exact name wins over another case
        {"data\\sounds\\exact.wav", "Data/Sounds/exact.wav"},
        // From the first missing component on, the name stays as written: a file about to be made.
        {"data\\NEW\\Save.sav", "Data/NEW/Save.sav"},
        {"data\\levels\\", "Data/Levels"},
        {".\\data\\..\\DATA\\levels", "./Data/../Data/Levels"},
        {"", ""},
    };
    for (const auto& [name, native] : cases) EXPECT_EQ(platform::NativePath(name), native) << name;
    const std::string absolute = m_dir.Path().string() + "\\DATA\\levels\\town.lwp";
    EXPECT_EQ(platform::NativePath(absolute), m_dir.Path().string() + "/Data/Levels/Town.lwp");
}

TEST_F(PlatformFilesTest, FoldersFilesAndTheirTimes)
{
    EXPECT_TRUE(platform::MakeDirectory("Saves"));
    EXPECT_FALSE(platform::MakeDirectory("SAVES")) << "it exists, in another case";
    EXPECT_FALSE(platform::MakeDirectory("a\\b")) << "one folder, no parents";
    EXPECT_TRUE(platform::IsDirectory("saves"));
    WriteFile("Saves/One.sav", "1");
    EXPECT_TRUE(platform::PathExists("SAVES\\ONE.SAV"));
    EXPECT_FALSE(platform::IsDirectory("SAVES\\ONE.SAV"));

    // The epoch of file_clock depends on the library, so the time is given in system clock seconds
    // and converted; lastWrite must give the same 1000000000 back.
    const auto when =
        std::chrono::file_clock::from_sys(std::chrono::sys_seconds(std::chrono::seconds(1000000000)));
    std::filesystem::last_write_time("Saves/One.sav", when);
    platform::FileTimes times;
    ASSERT_TRUE(platform::GetFileTimes("saves\\one.sav", times));
    EXPECT_EQ(times.lastWrite, 1000000000);
    EXPECT_FALSE(platform::GetFileTimes("saves\\two.sav", times));

    EXPECT_TRUE(platform::RemoveFile("saves\\ONE.sav"));
    EXPECT_FALSE(platform::PathExists("Saves/One.sav"));
    EXPECT_FALSE(platform::RemoveFile("saves\\ONE.sav"));
}

TEST_F(PlatformFilesTest, MappingTellsWhichStepFailed)
{
    WriteFile("bank.bks", "abc");
    WriteFile("empty.bks", "");
    // A folder must fail at the same step as a missing file, not at a later one.
    std::filesystem::create_directory("folder.bks");
    struct Case {
        const char* name;
        bool ok;
        platform::MappedFile::Failure failure;
        uint64_t size;
    } cases[] = {
        {"BANK.BKS", true, platform::MappedFile::Failure::None, 3},
        {"empty.bks", true, platform::MappedFile::Failure::None, 0},
        {"missing.bks", false, platform::MappedFile::Failure::Open, 0},
        {"folder.bks", false, platform::MappedFile::Failure::Open, 0},
    };
    for (const Case& c : cases) {
        platform::MappedFile mapped;
        std::string error;
        EXPECT_EQ(mapped.Map(c.name, error), c.ok) << c.name;
        EXPECT_EQ(mapped.LastFailure(), c.failure) << c.name;
        EXPECT_EQ(mapped.Size(), c.size) << c.name;
        EXPECT_EQ(error.empty(), c.ok) << c.name << ": " << error;
        // Holds for the empty file too: its size is 0 but its data pointer is not null, so null
        // cannot be used to tell that a file is empty.
        if (c.ok) {
            EXPECT_NE(mapped.Data(), nullptr) << c.name;
        }
    }
}
