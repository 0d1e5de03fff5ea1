/*
 * Checks how KTKeyConfig loads, saves, copies and searches its table of key codes. Constructing
 * one loads preset 0 from keyset1.cfg below the current folder, so a test must write its files
 * before it creates the object. SerializeSetFile then loads or saves a preset by number, and the
 * fixture gathers the warnings that loading raises.
 */
#include "game/app/KTKeyConfig.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "support/TestSupport.h"
#include "tools/KeySetFiles.h"

namespace {

// The key-set files are looked up below the current folder, the game's folder.
class KeyConfigTest : public ::testing::Test {
protected:
    KeyConfigTest() : m_previous(std::filesystem::current_path())
    {
        // The class opens its files by relative path, so the scratch folder has to be current
        // before a KTKeyConfig is built.
        std::filesystem::current_path(m_dir.Path());
        SetWarningCallback([this](const std::string& t) { warnings.push_back(t); });
    }
    ~KeyConfigTest() override
    {
        // The callback captures this and must be gone before the warnings vector is. The old
        // folder is likewise restored before m_dir is destroyed.
        SetWarningCallback(nullptr);
        std::filesystem::current_path(m_previous);
    }
    void WriteSet(const char* name, const std::string& bytes)
    {
        testsupport::WriteFile(m_dir.Path() / "Data" / "Configuration" / name, bytes);
    }
    std::string Read(const char* name)
    {
        return testsupport::ReadFile(m_dir.Path() / "Data" / "Configuration" / name);
    }

    testsupport::ScratchDir m_dir;
    std::filesystem::path m_previous;
    std::vector<std::string> warnings;
};

TEST_F(KeyConfigTest, WithoutItsPresetFileANewConfigurationBindsNothing)
{
    KTKeyConfig config;
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i) EXPECT_EQ(config.KeyAt(i), 0) << i;
    // The set number is the preset number plus 2, even when the file is missing: preset 0 gives 2,
    // preset 1 gives 3.
    EXPECT_EQ(config.SetNumber(), 2);
    EXPECT_EQ(warnings.back(), "Unable to locate file 'data\\configuration\\keyset1.cfg'");
}

TEST_F(KeyConfigTest, PresetsLoadTheirTablesAndTakeTheirOwnSetNumber)
{
    // The stored set numbers are deliberately wrong: the preset number decides.
    WriteSet("keyset1.cfg", fixtures::KeySetBytes(77, fixtures::DemoKeySet(0)));
    WriteSet("keyset2.cfg", fixtures::KeySetBytes(0, fixtures::DemoKeySet(1)));
    KTKeyConfig config;
    EXPECT_EQ(config.SetNumber(), 2);
    EXPECT_EQ(config.KeyAt(0), fixtures::DemoKeySet(0)[0]);
    // The second argument picks the direction: false loads the file, true saves it.
    ASSERT_TRUE(config.SerializeSetFile(1, false));
    EXPECT_EQ(config.SetNumber(), 3);
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i)
        EXPECT_EQ(config.KeyAt(i), fixtures::DemoKeySet(1)[i]);
    // A preset number without a file of its own yields just the folder.
    EXPECT_EQ(KTKeyConfig::SetFileName(2), "data\\configuration\\");
}

TEST_F(KeyConfigTest, SetFilesRoundTripByteForByte)
{
    // Set number 2 is the one preset 0 takes on loading, so the saved bytes can equal these
    // exactly.
    const std::string bytes = fixtures::KeySetBytes(2, fixtures::DemoKeySet(0));
    ASSERT_EQ(bytes.size(), 34u);
    WriteSet("keyset1.cfg", bytes);
    KTKeyConfig config;
    // With the input deleted, the bytes read back can only come from the save.
    std::filesystem::remove(m_dir.Path() / "Data" / "Configuration" / "keyset1.cfg");
    ASSERT_TRUE(config.SerializeSetFile(0, true));
    EXPECT_EQ(Read("keyset1.cfg"), bytes);

    // A copy is a separate table.
    KTKeyConfig copy(config);
    copy.KeyAt(0) = 1;
    EXPECT_EQ(config.KeyAt(0), 200);
    config = copy;
    EXPECT_EQ(config.KeyAt(0), 1);
}

TEST_F(KeyConfigTest, AShortFileLeavesTheTableAsItWas)
{
    WriteSet("keyset1.cfg", fixtures::KeySetBytes(2, fixtures::DemoKeySet(0)));
    // Only 20 of the 34 bytes are kept, so the load starts on valid data and runs out partway. The
    // table from keyset1.cfg must survive whole, not half overwritten.
    WriteSet("keyset2.cfg", fixtures::KeySetBytes(3, fixtures::DemoKeySet(1)).substr(0, 20));
    KTKeyConfig config;
    EXPECT_FALSE(config.SerializeSetFile(1, false));
    // rfind with position 0 matches only at the start, which makes this a prefix test.
    EXPECT_EQ(warnings.back().rfind("Serialize failed reason is ", 0), 0u) << warnings.back();
    for (uint16_t i = 0; i < KTKeyConfig::kKeyCount; ++i)
        EXPECT_EQ(config.KeyAt(i), fixtures::DemoKeySet(0)[i]);
}

TEST_F(KeyConfigTest, IndexOfKeyFindsTheLowestEntry)
{
    // No preset file exists here, so the table starts as zeros and 57 stands only where it is put.
    KTKeyConfig config;
    config.KeyAt(3) = 57;
    config.KeyAt(9) = 57;
    EXPECT_EQ(config.IndexOfKey(57), 3);
    EXPECT_EQ(config.IndexOfKey(58), KTKeyConfig::kNotFound);
}

TEST_F(KeyConfigTest, AKeyCodeThatNoKeyHasLoadsUnbound)
{
    WriteSet("keyset1.cfg", fixtures::KeySetBytes(2, fixtures::OutOfRangeKeySet()));
    KTKeyConfig config;
    EXPECT_EQ(config.KeyAt(0), 0) << "0x0100";
    EXPECT_EQ(config.KeyAt(14), 0) << "0xFFFF";
    for (uint16_t i = 1; i < 14; ++i) EXPECT_EQ(config.KeyAt(i), fixtures::DemoKeySet(0)[i]) << i;
    EXPECT_EQ(config.KeyAt(15), fixtures::DemoKeySet(0)[15]);
    // One warning for each replaced code, in table order; the valid codes between them raise none.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("Key 0 of the key set holds the code 256"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("Key 14 of the key set holds the code 65535"), std::string::npos)
        << warnings[1];
}

}  // namespace
