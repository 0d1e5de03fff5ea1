// The player's sound settings: their defaults and their saved form.
#include "game/data/KTSoundConfig.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/SaveGameFiles.h"

namespace {

// Checks the seven sound settings through their defaults, saving, copying and a file cut short.
// Changed gives every setting a value other than its default, so one that is lost on the way shows
// up as the default, and its five levels differ from each other, so swapped levels show too.
// ExpectSame then compares the result field by field.
KTSoundConfig Changed()
{
    KTSoundConfig c;
    c.musicLevel = 1;
    c.dialogueLevel = 2;
    c.effectsLevel = 3;
    c.speechLevel = 4;
    c.fifthLevel = 6;
    c.threeD = 1;
    c.lowQuality = 1;
    return c;
}

// A new setting needs a line here and a non-default value in Changed, or its loss would go
// unnoticed.
void ExpectSame(const KTSoundConfig& a, const KTSoundConfig& b)
{
    EXPECT_EQ(a.musicLevel, b.musicLevel);
    EXPECT_EQ(a.dialogueLevel, b.dialogueLevel);
    EXPECT_EQ(a.effectsLevel, b.effectsLevel);
    EXPECT_EQ(a.speechLevel, b.speechLevel);
    EXPECT_EQ(a.fifthLevel, b.fifthLevel);
    EXPECT_EQ(a.threeD, b.threeD);
    EXPECT_EQ(a.lowQuality, b.lowQuality);
}

TEST(KTSoundConfig, ANewProfilePlaysEverythingAtLevelNineIn2DWithTheHighQualitySetUp)
{
    const KTSoundConfig c;
    EXPECT_EQ(c.musicLevel, 9);
    EXPECT_EQ(c.dialogueLevel, 9);
    EXPECT_EQ(c.effectsLevel, 9);
    EXPECT_EQ(c.speechLevel, 9);
    // The only level that does not start at 9.
    EXPECT_EQ(c.fifthLevel, 5);
    EXPECT_EQ(c.threeD, 0);
    EXPECT_EQ(c.lowQuality, 0);
}

TEST(KTSoundConfig, TheSavedBytesFollowTheSignatureInTheirOrderAndReadBack)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "sound.bin";
    {
        KTSoundConfig c = Changed();
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(c.Serialize(file));
    }
    // The file has its own order: both flags as single bytes, then five levels of two bytes, 12
    // bytes after the signature. The distinct levels 2, 4, 3, 1, 6 pin down which one stands
    // where.
    const std::string expected = fixtures::ByteWriter()
                                     .Bytes(fixtures::ClassSignatureBytes("KTSoundConfig"))
                                     .U8(1)   // 3-D
                                     .U8(1)   // low quality
                                     .U16(2)  // dialogue
                                     .U16(4)  // speech
                                     .U16(3)  // effects
                                     .U16(1)  // music
                                     .U16(6)  // fifth
                                     .Str();
    EXPECT_EQ(testsupport::ReadFile(path), expected);

    // Starts from the defaults, so the match with Changed can only come from the file.
    KTSoundConfig back;
    QFFile file;
    ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
    ASSERT_TRUE(back.Serialize(file));
    ExpectSame(back, Changed());
}

TEST(KTSoundConfig, ACopyKeepsAllSeven)
{
    KTSoundConfig copy;
    // Assigns over an object that still holds the defaults, all of which must be replaced.
    copy = Changed();
    ExpectSame(copy, Changed());
    const KTSoundConfig constructed(Changed());
    ExpectSame(constructed, Changed());
}

TEST(KTSoundConfig, AShortFileFailsWithAWarning)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "sound.bin";
    const std::string whole = fixtures::ByteWriter()
                                  .Bytes(fixtures::ClassSignatureBytes("KTSoundConfig"))
                                  .U8(0)
                                  .U8(0)
                                  .U16(9)
                                  .U16(9)
                                  .U16(9)
                                  .U16(9)
                                  .U16(5)
                                  .Str();
    // Of the 12 bytes after the signature, the first cut leaves 11 and splits the fifth level,
    // while the second leaves one, so only the first flag can be read.
    for (size_t cut : {whole.size() - 1, whole.size() - 11}) {
        SCOPED_TRACE(cut);
        testsupport::WriteFile(path, whole.substr(0, cut));
        testsupport::CollectWarnings warnings;
        KTSoundConfig c;
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        EXPECT_FALSE(c.Serialize(file));
        // On a mismatch the first warning is printed; the check for an empty list keeps the index
        // valid when there was none.
        EXPECT_TRUE(warnings.Saw("Serialize failed reason is"))
            << (warnings.texts.empty() ? "" : warnings.texts[0]);
    }
}

}  // namespace
