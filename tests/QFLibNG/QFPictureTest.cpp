#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFPictureTGA.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/PictureFiles.h"

namespace {

using Warnings = testsupport::CollectWarnings;

uint32_t U32At(const std::string& bytes, size_t at)
{
    return static_cast<uint8_t>(bytes[at]) | (static_cast<uint8_t>(bytes[at + 1]) << 8) |
           (static_cast<uint8_t>(bytes[at + 2]) << 16) | (static_cast<uint32_t>(static_cast<uint8_t>(bytes[at + 3])) << 24);
}

std::vector<uint16_t> PixelsOf(const QFPicture& p)
{
    return std::vector<uint16_t>(p.Pixels16(), p.Pixels16() + p.DataSize() / 2);
}

// A 16-bit picture of the given format and words.
void Fill16(QFPicture& p, uint32_t format, uint16_t w, uint16_t h, const std::vector<uint16_t>& words)
{
    auto* block = new uint8_t[words.size() * 2];
    std::memcpy(block, words.data(), words.size() * 2);
    p.AdoptPixels(format, w, h, block, static_cast<uint32_t>(words.size() * 2));
}

// Loading the bytes fails, leaves no pixels and says which file and why, once.
void ExpectRefused(QFPicture& p, const std::string& bytes, const std::string& name, const std::string& reason)
{
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / name, bytes);
    Warnings warnings;
    EXPECT_FALSE(p.Load(dir / name));
    EXPECT_FALSE(p.HasData());
    EXPECT_EQ(p.Pixels(), nullptr);
    ASSERT_EQ(warnings.texts.size(), 1u);
    EXPECT_NE(warnings.texts[0].find(name), std::string::npos) << warnings.texts[0];
    EXPECT_NE(warnings.texts[0].find(reason), std::string::npos) << warnings.texts[0];
}

}  // namespace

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
        EXPECT_EQ(stored, written.size() - 12);
        if (compression == 0) EXPECT_EQ(stored, 64u * 40 * 2);
        else EXPECT_LT(stored, 64u * 40 * 2);

        QFPicturePacked back;
        ASSERT_TRUE(back.Load(dir / "out.pic"));
        EXPECT_EQ(PixelsOf(back), source.pixels);
        EXPECT_EQ(back.StoredSize(), stored);
    }
}

TEST(QFPicturePacked, BadRecordsAreRefusedWithFileAndReason)
{
    const auto pic = fixtures::PatternPicture(4, 3);
    const std::string raw = fixtures::PixelBytes(pic);
    std::string zlib = fixtures::PictureRecord(pic, 1).substr(12);
    std::string bz = fixtures::PictureRecord(pic, 2).substr(12);
    std::string zlibDamaged = zlib;
    zlibDamaged[zlibDamaged.size() / 2] ^= 0x55;
    const auto longer = fixtures::PictureRecord(fixtures::PatternPicture(4, 4), 1).substr(12);
    const auto shorter = fixtures::PictureRecord(fixtures::PatternPicture(4, 2), 2).substr(12);
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"compression 3", fixtures::RawPictureRecord(4, 3, 3, 24, raw), "unknown compression"},
        {"raw size larger than the picture", fixtures::RawPictureRecord(4, 3, 0, 30, raw + "123456"), "raw stored size"},
        {"raw size smaller than the picture", fixtures::RawPictureRecord(4, 3, 0, 20, raw.substr(0, 20)), "raw stored size"},
        {"data cut short", fixtures::RawPictureRecord(4, 3, 0, 24, raw.substr(0, 10)), "runs past the end"},
        {"header cut short", raw.substr(0, 7), "header"},
        {"damaged zlib stream", fixtures::RawPictureRecord(4, 3, 1, uint32_t(zlibDamaged.size()), zlibDamaged), "zlib"},
        {"zlib stream of a larger picture", fixtures::RawPictureRecord(4, 3, 1, uint32_t(longer.size()), longer), "zlib"},
        {"bzip2 stream of a smaller picture", fixtures::RawPictureRecord(4, 3, 2, uint32_t(shorter.size()), shorter),
         "decompresses to 16 bytes"},
        {"bzip2 stream cut short", fixtures::RawPictureRecord(4, 3, 2, uint32_t(bz.size() - 5), bz.substr(0, bz.size() - 5)),
         "bzip2"},
        // 38020 x 56483 x 2 wraps to 24 in 32 bits: the record must not pass for a 4 GB picture.
        {"raw record whose byte count wraps to 24", fixtures::RawPictureRecord(38020, 56483, 0, 24, raw),
         "38020 x 56483 pixels is larger than the largest allowed"},
        {"a side above 16384", fixtures::RawPictureRecord(16385, 1, 1, uint32_t(zlib.size()), zlib), "larger than the largest"},
        {"more than 64 Mi pixels", fixtures::RawPictureRecord(16384, 4097, 2, uint32_t(bz.size()), bz),
         "larger than the largest"},
        // A small stream declaring the largest header: refused before its 8 GB block is allocated.
        {"zlib record of 65535 x 65535", fixtures::RawPictureRecord(65535, 65535, 1, uint32_t(zlib.size()), zlib),
         "larger than the largest"},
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
    EXPECT_FALSE(p.Decode(38020, 56483, QFPicturePacked::Raw, reinterpret_cast<const uint8_t*>(raw.data()), 24));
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
    EXPECT_EQ(p.GetFormat(), QFPicture::Format565);
    QFPicturePacked back;
    ASSERT_TRUE(back.Load(dir / "p.pic"));
    EXPECT_EQ(PixelsOf(back), (std::vector<uint16_t>{0xFFDF, 0x07C0}));
}

TEST(QFPicture, WritesReportFailure)
{
    testsupport::ScratchDir dir;
    QFPicturePacked packed;
    Fill16(packed, QFPicture::Format565, 100, 100, std::vector<uint16_t>(10000, 0x1234));
    packed.SetCompression(0);
    EXPECT_FALSE(packed.Save(dir / "no/such/folder/p.pic"));
    QFPictureTGA tga;
    Fill16(tga, QFPicture::Format555, 100, 100, std::vector<uint16_t>(10000, 0x1234));
    EXPECT_FALSE(tga.Save(dir / "no/such/folder/p.tga"));
    if (std::filesystem::exists("/dev/full")) {
        // The device accepts the open and refuses the bytes.
        EXPECT_FALSE(packed.Save("/dev/full"));
        EXPECT_FALSE(tga.Save("/dev/full"));
    }
    QFPictureTGA empty;
    EXPECT_FALSE(empty.Save(dir / "empty.tga"));
    QFPicture base;
    EXPECT_FALSE(base.Save(dir / "base.pic"));
    EXPECT_FALSE(base.Load(dir / "base.pic"));
}

TEST(QFPictureTGA, EachDepthRoundTripsWithRowsInOrder)
{
    struct Case {
        uint32_t format;
        uint8_t bits;
    } cases[] = {{QFPicture::Format8, 8}, {QFPicture::Format555, 16}, {QFPicture::Format24, 24}, {QFPicture::Format32, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bits));
        const uint16_t w = 3, h = 4;
        const uint32_t rowBytes = w * c.bits / 8;
        std::vector<uint8_t> bytes(rowBytes * h);
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        QFPictureTGA p;
        auto* block = new uint8_t[bytes.size()];
        std::memcpy(block, bytes.data(), bytes.size());
        p.AdoptPixels(c.format, w, h, block, uint32_t(bytes.size()));

        testsupport::ScratchDir dir;
        ASSERT_TRUE(p.Save(dir / "p.tga"));
        const std::string file = testsupport::ReadFile(dir.Path() / "p.tga");
        ASSERT_EQ(file.size(), 18 + bytes.size());
        EXPECT_EQ(uint8_t(file[16]), c.bits);
        EXPECT_EQ(uint8_t(file[17]), 1);  // bottom-left origin: the bottom row comes first
        EXPECT_EQ(file.substr(18, rowBytes), std::string(reinterpret_cast<char*>(&bytes[rowBytes * (h - 1)]), rowBytes));

        QFPictureTGA back;
        ASSERT_TRUE(back.Load(dir / "p.tga"));
        EXPECT_EQ(back.GetFormat(), c.format);
        EXPECT_EQ(back.Pitch(), rowBytes);
        ASSERT_EQ(back.DataSize(), bytes.size());
        EXPECT_EQ(0, std::memcmp(back.Pixels(), bytes.data(), bytes.size()));

        QFPictureTGA info;
        EXPECT_EQ(info.ReadInfo(dir / "p.tga").bitsPerPixel, c.bits);
        EXPECT_EQ(info.Info().byteSize, bytes.size());
    }
}

TEST(QFPictureTGA, OriginBitChoosesTheRowOrderOnRead)
{
    // Two rows of one 24-bit pixel: top red, bottom blue.
    const std::string top = "\xFF\x00\x00", bottom = std::string("\x00\x00\xFF", 3);
    const std::string red = std::string("\xFF\x00\x00", 3);
    struct Case {
        uint8_t descriptor;
        std::string rows;
    } cases[] = {{0x00, bottom + red}, {0x01, bottom + red}, {0x20, red + bottom}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.descriptor));
        testsupport::ScratchDir dir;
        testsupport::WriteFile(dir / "p.tga", fixtures::TgaFile(1, 2, 24, c.rows, c.descriptor));
        QFPictureTGA p;
        ASSERT_TRUE(p.Load(dir / "p.tga"));
        EXPECT_EQ(std::string(reinterpret_cast<char*>(p.Pixels()), 6), red + bottom);
    }
}

TEST(QFPictureTGA, BadFilesAreRefused)
{
    struct Case {
        const char* name;
        std::string bytes;
        const char* reason;
    } cases[] = {
        {"bits 15", fixtures::TgaFile(1, 1, 15, "ab"), "unsupported bits per pixel 15"},
        {"pixels cut short", fixtures::TgaFile(4, 4, 24, std::string(40, 'x')), "pixel data is cut short"},
        {"header cut short", fixtures::TgaFile(4, 4, 24, "").substr(0, 12), "header is cut short"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QFPictureTGA p;
        ExpectRefused(p, c.bytes, "bad.tga", c.reason);
    }
}

TEST(QFPictureTGA, A565PictureIsWrittenAs555)
{
    testsupport::ScratchDir dir;
    QFPictureTGA p;
    Fill16(p, QFPicture::Format565, 1, 1, {0xFFFF});
    ASSERT_TRUE(p.Save(dir / "p.tga"));
    EXPECT_EQ(p.GetFormat(), QFPicture::Format555);
    QFPictureTGA back;
    ASSERT_TRUE(back.Load(dir / "p.tga"));
    EXPECT_EQ(back.GetFormat(), QFPicture::Format555);
    EXPECT_EQ(PixelsOf(back), std::vector<uint16_t>{0x7FFF});
}

TEST(QFPicture, ConversionsGiveTheLayoutsValues)
{
    QFPicture p;
    Fill16(p, QFPicture::Format565, 3, 1, {0xFFFF, 0xF800, 0x07E0});
    EXPECT_FALSE(p.ConvertTo(QFPicture::Format565));
    ASSERT_TRUE(p.ConvertTo(QFPicture::Format555));
    EXPECT_EQ(PixelsOf(p), (std::vector<uint16_t>{0x7FFF, 0x7C00, 0x03E0}));
    ASSERT_TRUE(p.ConvertTo(QFPicture::Format565));
    EXPECT_EQ(PixelsOf(p), (std::vector<uint16_t>{0xFFDF, 0xF800, 0x07C0}));

    ASSERT_TRUE(p.ConvertTo(QFPicture::Format24));
    EXPECT_EQ(p.Pitch(), 9);
    EXPECT_EQ(p.DataSize(), 9u);
    const std::vector<uint8_t> rgb(p.Pixels(), p.Pixels() + 9);
    EXPECT_EQ(rgb, (std::vector<uint8_t>{248, 248, 248, 248, 0, 0, 0, 248, 0}));
    ASSERT_TRUE(p.ConvertTo(QFPicture::Format555));
    EXPECT_EQ(PixelsOf(p), (std::vector<uint16_t>{0x7FFF, 0x7C00, 0x03E0}));
    ASSERT_TRUE(p.ConvertTo(QFPicture::Format24));
    const std::vector<uint8_t> rgb555(p.Pixels(), p.Pixels() + 9);
    EXPECT_EQ(rgb555, rgb);
    ASSERT_TRUE(p.ConvertTo(QFPicture::Format565));
    EXPECT_EQ(p.Pitch(), 6);
    EXPECT_EQ(PixelsOf(p), (std::vector<uint16_t>{0xFFDF, 0xF800, 0x07C0}));
    EXPECT_FALSE(p.ConvertTo(QFPicture::Format32));
    EXPECT_FALSE(p.ConvertTo(QFPicture::Format8));
}

TEST(QFPicture, ResizeAveragesBoxesOrTakesNearest)
{
    fixtures::MemorySurfaceHost host;
    const int32_t id = host.CreateSurface(320, 240, 1);
    QFViewport v;
    ASSERT_TRUE(host.LockViewport(id, v));
    for (int y = 0; y < 240; ++y)
        for (int x = 0; x < 320; ++x)
            v.Row(y)[x] = static_cast<uint16_t>(((x & 1) ? (20 << 11) : (10 << 11)) | ((y & 1) ? 6 : 2));
    host.Unlock(id);
    QFPicture p;
    ASSERT_TRUE(p.CaptureSurface(host, id));
    EXPECT_EQ(p.Pitch(), 320);
    ASSERT_TRUE(p.Resize({160, 120}, 1));
    EXPECT_EQ(p.Width(), 160);
    EXPECT_EQ(p.Pitch(), 160);
    EXPECT_EQ(p.DataSize(), 160u * 120 * 2);
    for (uint16_t px : PixelsOf(p)) ASSERT_EQ(px, (15 << 11) | 4);

    QFPicture q;
    Fill16(q, QFPicture::Format555, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(q.Resize({2, 1}, 0));
    EXPECT_EQ(PixelsOf(q), (std::vector<uint16_t>{6, 8}));  // later pixels overwrite earlier ones
    EXPECT_FALSE(q.Resize({2, 1}, 2));
    QFPicture rgb;
    rgb.AdoptPixels(QFPicture::Format24, 1, 1, new uint8_t[3](), 3);
    EXPECT_FALSE(rgb.Resize({2, 2}, 0));
}

TEST(QFPicture, ResizeOfALoadedPictureStaysInsideIt)
{
    // A loaded picture's pitch counts bytes: rows still follow each other.
    testsupport::ScratchDir dir;
    const auto src = fixtures::PatternPicture(8, 8);
    testsupport::WriteFile(dir / "p.pic", fixtures::PictureRecord(src, 0));
    QFPicturePacked p;
    ASSERT_TRUE(p.Load(dir / "p.pic"));
    ASSERT_TRUE(p.Resize({4, 4}, 0));
    EXPECT_EQ(PixelsOf(p)[15], src.pixels[63]);
}

TEST(QFPicture, MedianOfOneBrightPixelIsBlack)
{
    std::vector<uint16_t> words(25, 0);
    words[12] = 0xFFFF;
    for (uint32_t format : {QFPicture::Format565, QFPicture::Format555}) {
        QFPicture p;
        Fill16(p, format, 5, 5, words);
        ASSERT_TRUE(p.MedianFilter(3, 3));
        EXPECT_EQ(PixelsOf(p), std::vector<uint16_t>(25, 0));
    }
    QFPicture q;
    Fill16(q, QFPicture::Format565, 3, 1, {0x0010, 0xFFFF, 0x0008});
    ASSERT_TRUE(q.MedianFilter(3, 1));
    // The window of the middle pixel holds 0x10, 0xFFFF and 0x08; by key the middle is 0x10.
    EXPECT_EQ(PixelsOf(q)[1], 0x0010);
}

TEST(QFPicture, CropTakesTheRectangleAndRefusesOutside)
{
    const auto src = fixtures::PatternPicture(10, 6);
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / "p.pic", fixtures::PictureRecord(src, 2));
    QFPicturePacked p;
    ASSERT_TRUE(p.Load(dir / "p.pic"));
    std::unique_ptr<QFPicture> cut(p.Crop({3, 2}, {4, 3}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Width(), 4);
    EXPECT_EQ(cut->Height(), 3);
    EXPECT_EQ(cut->Pitch(), 8);
    EXPECT_EQ(cut->DataSize(), 24u);
    EXPECT_EQ(cut->GetFormat(), QFPicture::Format565);
    EXPECT_EQ(cut->SourceSize().x, 10.0f);
    EXPECT_EQ(cut->SourceSize().y, 6.0f);
    // Byte 6 + 2 x pitch of the source is pixel (3, 2).
    EXPECT_EQ(0, std::memcmp(cut->Pixels(), p.Pixels() + 6 + 2 * p.Pitch(), 8));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(cut->Pixels16()[y * 4 + x], src.pixels[(y + 2) * 10 + x + 3]);

    Warnings warnings;
    EXPECT_EQ(p.Crop({8, 0}, {4, 1}), nullptr);
    EXPECT_EQ(p.Crop({0, 5}, {1, 2}), nullptr);
    EXPECT_EQ(warnings.texts.size(), 2u);
}

TEST(QFPicture, SurfacesTakeThePictureInTheScreensLayout)
{
    fixtures::MemorySurfaceHost host(15);
    const int32_t id = host.CreateSurface(2, 2, 1);
    QFPicture p;
    Fill16(p, QFPicture::Format565, 2, 2, {0xFFFF, 0xF800, 0x07E0, 0x001F});
    EXPECT_FALSE(p.BlitToSurface(host, host.CreateSurface(3, 2, 1)));
    ASSERT_TRUE(p.BlitToSurface(host, id));
    EXPECT_EQ(p.GetFormat(), QFPicture::Format555);
    EXPECT_EQ(host.Find(id)->pixels, (std::vector<uint16_t>{0x7FFF, 0x7C00, 0x03E0, 0x001F}));

    QFPicture back;
    ASSERT_TRUE(back.CaptureSurface(host, id));
    EXPECT_EQ(back.GetFormat(), QFPicture::Format555);
    EXPECT_EQ(PixelsOf(back), host.Find(id)->pixels);
    EXPECT_FALSE(back.CaptureSurface(host, 999));

    // A picture without pixels goes into a surface of its size and copies nothing.
    testsupport::ScratchDir dir;
    testsupport::WriteFile(dir / "empty.pic", fixtures::RawPictureRecord(0, 3, 0, 0, ""));
    QFPicturePacked empty;
    ASSERT_TRUE(empty.Load(dir / "empty.pic"));
    EXPECT_FALSE(empty.HasData());
    EXPECT_TRUE(empty.BlitToSurface(host, host.CreateSurface(0, 3, 1)));
    EXPECT_TRUE(empty.CaptureSurface(host, host.CreateSurface(3, 0, 1)));

    QFPicture copy;
    ASSERT_TRUE(copy.CopyFrom(back));
    EXPECT_EQ(PixelsOf(copy), PixelsOf(back));
    EXPECT_NE(copy.Pixels(), back.Pixels());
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
    EXPECT_EQ(info.byteSize, 60u);
    Warnings warnings;
    EXPECT_EQ(p.ReadInfo(dir / "missing.pic").width, 0);
}
