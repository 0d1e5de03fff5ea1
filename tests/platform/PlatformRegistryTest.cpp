/*
 * Exercises the registry that is kept as a text file, registry.txt, in the configuration folder.
 * The fixture points that folder at a scratch directory, so a test starts with no keys and must
 * create one before it can set values. The tests cover round trips through the file, the status
 * codes for bad queries and names, and the refusal to replace a file that does not parse. The last
 * test checks how the folder itself is chosen from the environment.
 */
#include "platform/PlatformRegistry.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>

#include "ScopedEnv.h"
#include "support/TestSupport.h"

using platform::Registry;
using platform::RegistryStatus;

namespace {

using platformtest::ScopedEnv;

const std::string kKey = "HKEY_LOCAL_MACHINE\\Software\\Quillfen Software\\Marrowgate 1.0";

class RegistryTest : public ::testing::Test {
protected:
    // Must come before env, which reads its path; on the way out the variable is restored first,
    // then the folder goes.
    testsupport::ScratchDir dir;
    ScopedEnv env{"MARROWGATE_CONFIG_DIR", dir.Path().c_str()};
};

TEST_F(RegistryTest, ValuesSurviveInTheFileAndNamesIgnoreCase)
{
    ASSERT_EQ(Registry::OpenKey(kKey), RegistryStatus::NotFound);
    ASSERT_EQ(Registry::CreateKey(kKey), RegistryStatus::Ok);
    EXPECT_EQ(Registry::OpenKey("HKEY_LOCAL_MACHINE\\Software"), RegistryStatus::Ok);  // parents made too
    EXPECT_EQ(Registry::SetString(kKey, "ID", "v1.1.000 ()"), RegistryStatus::Ok);
    // Above 0x7fffffff, so a number that passed through a signed 32-bit type on its way to the
    // file and back would show.
    EXPECT_EQ(Registry::SetDword(kKey, "Build", 0xfffffffeu), RegistryStatus::Ok);
    // Holds what a line-based, quoted format has to escape: quotes, backslashes, one of them right
    // before a newline, a tab and a control byte. The '=' also ends the \x01 escape, which would
    // otherwise swallow the hex digit 'e'.
    const std::string odd = "a \"quoted\" \\path\\\nline\ttab\x01=end";
    // The name contains the quote and equals signs that the file itself uses between a name and
    // its value.
    EXPECT_EQ(Registry::SetString(kKey, "odd=\"name\"", odd), RegistryStatus::Ok);
    // Differs from "ID" only in case, so it replaces that value instead of adding a second one.
    EXPECT_EQ(Registry::SetString(kKey, "id", "replaced"), RegistryStatus::Ok);

    ASSERT_TRUE(std::filesystem::exists(dir.Path() / "registry.txt"));
    std::string text;
    uint32_t number = 0;
    EXPECT_EQ(Registry::QueryString(kKey, "Id", text, 4096), RegistryStatus::Ok);
    EXPECT_EQ(text, "replaced");
    EXPECT_EQ(Registry::QueryString(kKey, "ODD=\"NAME\"", text, 4096), RegistryStatus::Ok);
    EXPECT_EQ(text, odd);
    std::string upperKey = kKey;
    // toupper is undefined for negative values, hence the cast through unsigned char.
    for (char& c : upperKey) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    EXPECT_EQ(Registry::QueryDword(upperKey, "build", number), RegistryStatus::Ok);
    EXPECT_EQ(number, 0xfffffffeu);
    // The first spelling of a name is the one kept.
    EXPECT_NE(testsupport::ReadFile(dir.Path() / "registry.txt").find("\"ID\"=\"replaced\""),
              std::string::npos);
}

TEST_F(RegistryTest, MissingWrongTypeAndTooLongValuesAreErrors)
{
    // Marker values: a query that fails must leave its output argument as it was, which the checks
    // below rely on.
    std::string text = "unchanged";
    uint32_t number = 7;
    EXPECT_EQ(Registry::QueryString(kKey, "Language", text, 12), RegistryStatus::NotFound);
    EXPECT_EQ(Registry::SetString(kKey, "Language", "1033"), RegistryStatus::NotFound);  // no key yet
    ASSERT_EQ(Registry::CreateKey(kKey), RegistryStatus::Ok);
    EXPECT_EQ(Registry::QueryString(kKey, "Language", text, 12), RegistryStatus::NotFound);
    ASSERT_EQ(Registry::SetString(kKey, "Language", "12345678901"), RegistryStatus::Ok);
    EXPECT_EQ(Registry::QueryString(kKey, "Language", text, 12), RegistryStatus::Ok);  // 11 + terminator fit
    EXPECT_EQ(text, "12345678901");
    text = "unchanged";
    // 12 characters and the terminator need 13 bytes, one more than the limit of 12, so the query
    // gives MoreData and no shortened text.
    ASSERT_EQ(Registry::SetString(kKey, "Language", "123456789012"), RegistryStatus::Ok);
    EXPECT_EQ(Registry::QueryString(kKey, "Language", text, 12), RegistryStatus::MoreData);
    EXPECT_EQ(text, "unchanged");
    EXPECT_EQ(Registry::QueryDword(kKey, "Language", number), RegistryStatus::WrongType);
    EXPECT_EQ(number, 7u);
    ASSERT_EQ(Registry::SetDword(kKey, "Build", 3), RegistryStatus::Ok);
    // A number is not converted to text, however large the limit.
    EXPECT_EQ(Registry::QueryString(kKey, "Build", text, 100), RegistryStatus::WrongType);
}

TEST_F(RegistryTest, NamesOutsideTheLimitsAreRefused)
{
    // With the key in place, the cases that use kKey can fail only for their value name or size,
    // not with NotFound.
    ASSERT_EQ(Registry::CreateKey(kKey), RegistryStatus::Ok);
    struct Case {
        const char* what;
        std::string key, name;
        size_t valueBytes;
    } cases[] = {
        {"empty key", "", "v", 1},
        {"empty component", "A\\\\B", "v", 1},
        {"leading backslash", "\\A", "v", 1},
        {"trailing backslash", "A\\", "v", 1},
        {"control character", "A\nB", "v", 1},
        {"component too long", "A\\" + std::string(256, 'k'), "v", 1},
        {"value name too long", kKey, std::string(16384, 'n'), 1},
        {"value too large", kKey, "v", Registry::kMaxValueBytes},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The other keys were never created, yet the answer is BadName and not NotFound: names are
        // checked before the key is looked up.
        EXPECT_EQ(Registry::SetString(c.key, c.name, std::string(c.valueBytes, 'x')),
                  RegistryStatus::BadName);
        // kKey is itself valid and creating it would succeed, so only the malformed keys are tried
        // here.
        if (c.key != kKey) {
            EXPECT_EQ(Registry::CreateKey(c.key), RegistryStatus::BadName);
        }
    }
    // The longest forms still accepted, each one under a refused case above: 255 against 256 for a
    // component, 16383 against 16384 for a value name, and kMaxValueBytes - 1 against
    // kMaxValueBytes.
    EXPECT_EQ(Registry::CreateKey("A\\" + std::string(255, 'k')), RegistryStatus::Ok);
    EXPECT_EQ(
        Registry::SetString(kKey, std::string(16383, 'n'), std::string(Registry::kMaxValueBytes - 1, 'x')),
        RegistryStatus::Ok);
}

TEST_F(RegistryTest, AFileThatCannotBeReadIsNeverOverwritten)
{
    const std::string broken = "[HKEY_LOCAL_MACHINE\\Software]\n\"Build\"=dword:12\n";
    testsupport::WriteFile(dir.Path() / "registry.txt", broken);
    std::string text;
    testing::internal::CaptureStderr();
    EXPECT_EQ(Registry::QueryString("HKEY_LOCAL_MACHINE\\Software", "Build", text, 12),
              RegistryStatus::Failed);
    // A write has to fail as well: going on from an empty registry would replace the user's file
    // and lose what it held.
    EXPECT_EQ(Registry::SetDword("HKEY_LOCAL_MACHINE\\Software", "Build", 1), RegistryStatus::Failed);
    EXPECT_EQ(Registry::CreateKey(kKey), RegistryStatus::Failed);
    std::string message = testing::internal::GetCapturedStderr();
    EXPECT_NE(message.find("registry.txt:2: bad dword value"), std::string::npos) << message;
    EXPECT_EQ(testsupport::ReadFile(dir.Path() / "registry.txt"), broken);
}

TEST(ConfigFolder, ExplicitFolderThenXdgThenHome)
{
    // Stays set throughout, so the later checks show that the other variables win over it.
    ScopedEnv home("HOME", "/home/player");
    {
        // A null value removes the variable, so settings of the machine that runs the test cannot
        // leak in.
        ScopedEnv xdg("XDG_CONFIG_HOME", nullptr);
        ScopedEnv own("MARROWGATE_CONFIG_DIR", nullptr);
        EXPECT_EQ(platform::ConfigFolder(), "/home/player/.config/marrowgate");
    }
    ScopedEnv xdg("XDG_CONFIG_HOME", "/xdg");
    {
        ScopedEnv own("MARROWGATE_CONFIG_DIR", "");
        EXPECT_EQ(platform::ConfigFolder(), "/xdg/marrowgate");
    }
    // The explicit folder is used as it stands, while the XDG and home paths get "marrowgate"
    // appended.
    ScopedEnv own("MARROWGATE_CONFIG_DIR", "/tmp/own");
    EXPECT_EQ(platform::ConfigFolder(), "/tmp/own");
}

}  // namespace
