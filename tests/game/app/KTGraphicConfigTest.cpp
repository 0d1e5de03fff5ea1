/*
 * Checks the file format that KTGraphicConfig::Serialize reads and writes through a QFFile: a
 * 16-byte class signature, three one-byte switches, then width and height as 32-bit floats. The
 * tests build the bytes by hand in a scratch folder, open the file and call Serialize, whose
 * direction follows the mode the file was opened in. The failure tests cut the file short or swap
 * the signature, and so tell an ordinary false return from a fatal report.
 */
#include "game/app/KTGraphicConfig.h"

#include <gtest/gtest.h>

#include <string>

#include "QFLibNG/QFFile.h"
#include "game/app/KTArchive.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"

namespace {

// The length is passed explicitly because a digest may hold zero bytes, which would end a C string
// early.
std::string Signature(const char* name)
{
    const QFMd5 digest = ComputeClassSignature(name);
    return std::string(reinterpret_cast<const char*>(digest.Digest()), 16);
}

TEST(KTGraphicConfig, ANewConfigurationSavesItsDefaultsAndReadsBack)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "graphics.bin";
    {
        KTGraphicConfig config;
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeWrite), 0);
        ASSERT_TRUE(config.Serialize(file));
    }
    // 800.0f is 0x44480000, 600.0f is 0x44160000.
    const std::string expected = fixtures::ByteWriter()
                                     .Bytes(Signature("KTGraphicConfig"))
                                     .U8(1)
                                     .U8(1)
                                     .U8(1)
                                     .U32(0x44480000)
                                     .U32(0x44160000)
                                     .Str();
    const std::string written = testsupport::ReadFile(path);
    EXPECT_EQ(written, expected);

    // Two switches and both dimensions differ from the defaults, so a load that changed nothing
    // would be noticed. 0x44800000 is 1024.0f and 0x44400000 is 768.0f.
    const std::string changed = fixtures::ByteWriter()
                                    .Bytes(Signature("KTGraphicConfig"))
                                    .U8(0)
                                    .U8(1)
                                    .U8(0)
                                    .U32(0x44800000)
                                    .U32(0x44400000)
                                    .Str();
    testsupport::WriteFile(path, changed);
    KTGraphicConfig config;
    {
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        ASSERT_TRUE(config.Serialize(file));
    }
    EXPECT_EQ(config.zeroStrengthEffects, 0);
    EXPECT_EQ(config.elementDisplaySwitch, 1);
    EXPECT_EQ(config.spareSwitch, 0);
    EXPECT_EQ(config.screenSize, QFGeoPoint2D(1024.0f, 768.0f));
    QFFile again;
    ASSERT_EQ(again.Open(path + ".2", QFFile::ModeWrite), 0);
    ASSERT_TRUE(config.Serialize(again));
    // Unlike the earlier files, this one is still in scope when its path is read back, so it is
    // closed by hand first.
    again.Close();
    EXPECT_EQ(testsupport::ReadFile(path + ".2"), changed);
}

TEST(KTGraphicConfig, AScreenSizeThatCannotBeReadFails)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "graphics.bin";
    const std::string whole = fixtures::ByteWriter()
                                  .Bytes(Signature("KTGraphicConfig"))
                                  .U8(1)
                                  .U8(1)
                                  .U8(1)
                                  .U32(0x44800000)
                                  .U32(0x44400000)
                                  .Str();
    // The whole file has 16 + 3 + 8 = 27 bytes. The cuts leave 26, 23 and 19: the height one byte
    // short, the height missing, and both floats missing.
    for (size_t cut : {whole.size() - 1, whole.size() - 4, whole.size() - 8}) {
        SCOPED_TRACE(cut);
        testsupport::WriteFile(path, whole.substr(0, cut));
        // Made anew for each cut, so a warning from an earlier pass cannot satisfy the check.
        testsupport::CollectWarnings warnings;
        KTGraphicConfig config;
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        EXPECT_FALSE(config.Serialize(file));
        EXPECT_FALSE(warnings.texts.empty()) << "the failure is reported";
    }
}

TEST(KTGraphicConfig, ATruncatedSwitchFailsAndAWrongSignatureIsFatal)
{
    testsupport::ScratchDir dir;
    const std::string path = dir / "graphics.bin";
    // Only two of the three switch bytes follow the signature.
    testsupport::WriteFile(path, Signature("KTGraphicConfig") + std::string("\x01\x01", 2));
    {
        KTGraphicConfig config;
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        EXPECT_FALSE(config.Serialize(file));
    }
    // The 11 zero bytes fill the three switches and two floats, so the length is right and only
    // the signature is wrong.
    testsupport::WriteFile(path, Signature("KTKeyConfig") + std::string(11, '\0'));
    // Turns a fatal report into an exception that EXPECT_THROW can catch.
    testsupport::FatalThrows fatal;
    KTGraphicConfig config;
    QFFile file;
    ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
    EXPECT_THROW(config.Serialize(file), testsupport::FatalReport);
}

}  // namespace
