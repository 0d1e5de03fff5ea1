/*
 * Drives QFPicturePacked through its stored forms, raw (0), zlib (1) and bzip2 (2), with records
 * that the fixtures build and the tests write to a scratch folder. Good records are loaded,
 * compared with the source words, saved and loaded again; bad ones must be refused with a reason
 * that fits the cause. The cases rest on a 12-byte header, with the compression at byte 4 and the
 * stored size at byte 8, followed by the stored bytes. Pictures above the size limit are turned
 * away by Load, Decode and ReadInfo alike.
 */
#include "QFLibNG/QFPicturePacked.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PictureTestHelpers.h"
#include "QFLibNG/QFPictureTGA.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/PictureFiles.h"

using namespace picturetest;

TEST(QFPicturePacked, EachCompressionReadsAndWritesBack)
{
    const auto source = fixtures::PatternPicture(64, 40, 5);
    for (uint32_t compression : {0u, 1u, 2u}) {
        SCOPED_TRACE(compression);
        testsupport::ScratchDir dir;
        testsupport::WriteFile(dir / "in.pic", fixtures::PictureRecord(source, compression));
        QFPicturePacked in;
        ASSERT_TRUE(in.Load(dir / "in.pic")) << in.LastError();
        EXPECT_EQ(in.GetFormat(), QFPicture::Format565);
        EXPECT_EQ(in.Width(), 64);
        EXPECT_EQ(in.Height(), 40);
        EXPECT_EQ(in.Pitch(), 128);
        EXPECT_EQ(PixelsOf(in), source.pixels);

        in.SetCompression(compression);
        ASSERT_TRUE(in.Save(dir / "out.pic"));
        const std::string written = testsupport::ReadFile(dir.Path() / "out.pic");
        const uint32_t stored = U32At(written, 8);
        EXPECT_EQ(U32At(written, 4), compression);
        // The size field covers only what follows the 12-byte header. Raw, that is 64 x 40 x 2 =
        // 5120 bytes; the packed forms must come out smaller for this pattern.
        EXPECT_EQ(stored, written.size() - 12);
        if (compression == 0)
            EXPECT_EQ(stored, 64u * 40 * 2);
        else
            EXPECT_LT(stored, 64u * 40 * 2);

        QFPicturePacked back;
        ASSERT_TRUE(back.Load(dir / "out.pic"));
        EXPECT_EQ(PixelsOf(back), source.pixels);
        EXPECT_EQ(back.StoredSize(), stored);
    }
}

TEST(QFPicturePacked, BadRecordsAreRefusedWithFileAndReason)
{
    // 4 x 3 pixels of 2 bytes give 24 raw bytes, the size that the bad records below are measured
    // against.
    const auto pic = fixtures::PatternPicture(4, 3);
    const std::string raw = fixtures::PixelBytes(pic);
    // Cutting off the 12-byte header leaves the bare stream, which RawPictureRecord can then put
    // under a header that does not match it.
    std::string zlib = fixtures::PictureRecord(pic, 1).substr(12);
    std::string bz = fixtures::PictureRecord(pic, 2).substr(12);
    std::string zlibDamaged = zlib;
    zlibDamaged[zlibDamaged.size() / 2] ^= 0x55;
    // These two streams are intact but belong to other heights: 4 x 4 unpacks to 32 bytes and 4 x
    // 2 to 16, where a 4 x 3 header calls for 24.
    const auto longer = fixtures::PictureRecord(fixtures::PatternPicture(4, 4), 1).substr(12);
    const auto shorter = fixtures::PictureRecord(fixtures::PatternPicture(4, 2), 2).substr(12);
    // The bytes are chosen so that the reason points at one cause. The raw size of 30 comes with
    // 30 bytes present, so nothing is missing and only the mismatch with 24 remains. 16384 x 4097
    // keeps both sides within the limit, so its 67125248 pixels, more than 67108864, are what
    // refuses it.
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"compression 3", fixtures::RawPictureRecord(4, 3, 3, 24, raw), "unknown compression"},
        {"raw size larger than the picture", fixtures::RawPictureRecord(4, 3, 0, 30, raw + "123456"),
         "raw stored size"},
        {"raw size smaller than the picture", fixtures::RawPictureRecord(4, 3, 0, 20, raw.substr(0, 20)),
         "raw stored size"},
        {"data cut short", fixtures::RawPictureRecord(4, 3, 0, 24, raw.substr(0, 10)), "runs past the end"},
        {"header cut short", raw.substr(0, 7), "header"},
        {"damaged zlib stream",
         fixtures::RawPictureRecord(4, 3, 1, uint32_t(zlibDamaged.size()), zlibDamaged), "zlib"},
        {"zlib stream of a larger picture",
         fixtures::RawPictureRecord(4, 3, 1, uint32_t(longer.size()), longer), "zlib"},
        {"bzip2 stream of a smaller picture",
         fixtures::RawPictureRecord(4, 3, 2, uint32_t(shorter.size()), shorter), "decompresses to 16 bytes"},
        {"bzip2 stream cut short",
         fixtures::RawPictureRecord(4, 3, 2, uint32_t(bz.size() - 5), bz.substr(0, bz.size() - 5)), "bzip2"},
        // 38020 x 56483 x 2 wraps to 24 in 32 bits: the record must not pass for a 4 GB picture.
        {"raw record whose byte count wraps to 24", fixtures::RawPictureRecord(38020, 56483, 0, 24, raw),
         "38020 x 56483 pixels is larger than the largest allowed"},
        {"a side above 16384", fixtures::RawPictureRecord(16385, 1, 1, uint32_t(zlib.size()), zlib),
         "larger than the largest"},
        {"more than 64 Mi pixels", fixtures::RawPictureRecord(16384, 4097, 2, uint32_t(bz.size()), bz),
         "larger than the largest"},
        // A small stream declaring the largest header: refused before its 8 GB block is allocated.
        {"zlib record of 65535 x 65535",
         fixtures::RawPictureRecord(65535, 65535, 1, uint32_t(zlib.size()), zlib), "larger than the largest"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFPicturePacked p;
        ExpectRefused(p, c.bytes, "bad.pic", c.reason);
    }
}

TEST(QFPicturePacked, PicturesUpToTheLimitLoadAndDecodeRefusesBeyondIt)
{
    // The longest side allowed still loads.
    const auto wide = fixtures::PatternPicture(QFPicturePacked::kMaxSide, 1, 2);
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / "wide.pic", fixtures::PictureRecord(wide, 1));
    QFPicturePacked in;
    ASSERT_TRUE(in.Load(dir / "wide.pic")) << in.LastError();
    EXPECT_EQ(in.Pitch(), 2 * QFPicturePacked::kMaxSide);
    EXPECT_EQ(PixelsOf(in), wide.pixels);

    const std::string raw(24, '\0');
    QFPicturePacked p;
    // 38020 x 56483 x 2 is 4294967320, which leaves 24 in 32 bits, and 24 bytes are passed. A size
    // check done on the wrapped product would find this call consistent.
    EXPECT_FALSE(
        p.Decode(38020, 56483, QFPicturePacked::Raw, reinterpret_cast<const uint8_t*>(raw.data()), 24));
    EXPECT_FALSE(p.HasData());
    EXPECT_NE(p.LastError().find("larger than the largest"), std::string::npos) << p.LastError();

    // The header of a picture beyond the limit gives no information: it cannot be loaded.
    testsupport::WriteFile(dir / "huge.pic", fixtures::RawPictureRecord(38020, 56483, 0, 24, raw));
    EXPECT_EQ(p.ReadInfo(dir / "huge.pic").width, 0);
    EXPECT_EQ(p.ReadInfo(dir / "huge.pic").byteSize, 0u);
}

TEST(QFPicturePacked, WritingA555PictureStores565)
{
    testsupport::ScratchDir dir;
    QFPicturePacked p;
    Fill16(p, QFPicture::Format555, 2, 1, {0x7FFF, 0x03E0});
    p.SetCompression(0);
    ASSERT_TRUE(p.Save(dir / "p.pic"));
    // Save converts the picture object itself, so the caller holds a 565 picture afterwards.
    EXPECT_EQ(p.GetFormat(), QFPicture::Format565);
    QFPicturePacked back;
    ASSERT_TRUE(back.Load(dir / "p.pic"));
    // Going from 5 to 6 bits doubles green: 31 becomes 62, so 0x03E0 turns into 0x07C0 and white
    // 0x7FFF into 0xFFDF, not 0xFFFF.
    EXPECT_EQ(PixelsOf(back), (std::vector<uint16_t>{0xFFDF, 0x07C0}));
}

TEST(QFPicturePacked, ReadInfoGivesTheHeaderOrNothing)
{
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / "p.pic", fixtures::PictureRecord(fixtures::PatternPicture(6, 5), 2));
    QFPicturePacked p;
    const QFPictureInfo info = p.ReadInfo(dir / "p.pic");
    EXPECT_EQ(info.width, 6);
    EXPECT_EQ(info.height, 5);
    EXPECT_EQ(info.bitsPerPixel, 16);
    // byteSize is the unpacked size, 6 x 5 x 2 = 60, although the record holds a bzip2 stream.
    EXPECT_EQ(info.byteSize, 60u);
    Warnings warnings;
    EXPECT_EQ(p.ReadInfo(dir / "missing.pic").width, 0);
}
