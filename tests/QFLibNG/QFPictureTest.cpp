/*
 * Exercises the operations that QFPicture shares with its packed and TGA forms: saving,
 * converting, resizing, filtering, cropping and exchanging pixels with surfaces. Most of them
 * change the picture in place, so a step in a test starts from the result of the step before; Crop
 * and CopyFrom give separate pictures. The unit of the pitch depends on where the pixels came
 * from: loaded and converted pictures count bytes, captured and resized ones count pixels.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PictureTestHelpers.h"
#include "QFLibNG/QFPicturePacked.h"
#include "QFLibNG/QFPictureTGA.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/PictureFiles.h"

using namespace picturetest;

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
    // The device is not present on all systems, so this part runs only where it exists. It covers
    // a failure after a successful open, which the missing folder above cannot.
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

TEST(QFPicture, ConversionsGiveTheLayoutsValues)
{
    QFPicture p;
    Fill16(p, QFPicture::Format565, 3, 1, {0xFFFF, 0xF800, 0x07E0});
    // Converting to the format the picture already has answers false, so a false result does not
    // always mean that the pixels are unusable.
    EXPECT_FALSE(p.ConvertTo(QFPicture::Format565));
    ASSERT_TRUE(p.ConvertTo(QFPicture::Format555));
    EXPECT_EQ(PixelsOf(p), (std::vector<uint16_t>{0x7FFF, 0x7C00, 0x03E0}));
    ASSERT_TRUE(p.ConvertTo(QFPicture::Format565));
    // The way through 555 costs green its lowest bit: 63 becomes 31 and comes back as 62, so
    // 0x07E0 ends as 0x07C0.
    EXPECT_EQ(PixelsOf(p), (std::vector<uint16_t>{0xFFDF, 0xF800, 0x07C0}));

    ASSERT_TRUE(p.ConvertTo(QFPicture::Format24));
    EXPECT_EQ(p.Pitch(), 9);
    EXPECT_EQ(p.DataSize(), 9u);
    const std::vector<uint8_t> rgb(p.Pixels(), p.Pixels() + 9);
    // Channels are shifted up without filling the low bits: red 31 x 8 = 248 and green 62 x 4 =
    // 248, so white is 248 and not 255. This keeps the way back to 16 bits exact.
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
    // A captured picture's pitch counts pixels, 320 here, although each pixel takes 2 bytes.
    EXPECT_EQ(p.Pitch(), 320);
    ASSERT_TRUE(p.Resize({160, 120}, 1));
    EXPECT_EQ(p.Width(), 160);
    EXPECT_EQ(p.Pitch(), 160);
    EXPECT_EQ(p.DataSize(), 160u * 120 * 2);
    for (uint16_t px : PixelsOf(p)) ASSERT_EQ(px, (15 << 11) | 4);

    QFPicture q;
    Fill16(q, QFPicture::Format555, 4, 2, {1, 2, 3, 4, 5, 6, 7, 8});
    ASSERT_TRUE(q.Resize({2, 1}, 0));
    // Each source pixel is written to its halved position. Pixels 1, 2, 5 and 6 all land on the
    // first target, where 6 comes last; 3, 4, 7 and 8 land on the second.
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
    // Target pixel (3, 3) takes source pixel (7, 7), the last one. Here the pitch is 16 bytes;
    // used as a count of pixels it would put row 7 at pixel 112 of 64.
    EXPECT_EQ(PixelsOf(p)[15], src.pixels[63]);
}

TEST(QFPicture, MedianOfOneBrightPixelIsBlack)
{
    std::vector<uint16_t> words(25, 0);
    // Word 12 is the centre of the 5 x 5 picture. The 3 x 3 windows that reach it lie wholly
    // inside, each with eight zeros against one bright pixel, so the median is 0 whatever the
    // filter does at the edges.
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
    // Crop takes the corner first and the size second, and the caller owns the picture it returns.
    std::unique_ptr<QFPicture> cut(p.Crop({3, 2}, {4, 3}));
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->Width(), 4);
    EXPECT_EQ(cut->Height(), 3);
    EXPECT_EQ(cut->Pitch(), 8);
    EXPECT_EQ(cut->DataSize(), 24u);
    EXPECT_EQ(cut->GetFormat(), QFPicture::Format565);
    // The cut remembers the size of the picture it was taken from, not its own.
    EXPECT_EQ(cut->SourceSize().x, 10.0f);
    EXPECT_EQ(cut->SourceSize().y, 6.0f);
    // Byte 6 + 2 x pitch of the source is pixel (3, 2).
    EXPECT_EQ(0, std::memcmp(cut->Pixels(), p.Pixels() + 6 + 2 * p.Pitch(), 8));
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(cut->Pixels16()[y * 4 + x], src.pixels[(y + 2) * 10 + x + 3]);

    Warnings warnings;
    // The rectangle would end at column 8 + 4 = 12 of 10, the next one at row 5 + 2 = 7 of 6. Each
    // refusal gives null and one warning.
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
    // The surface is 3 x 2 and the picture 2 x 2; a blit does not scale, so the sizes have to
    // match.
    EXPECT_FALSE(p.BlitToSurface(host, host.CreateSurface(3, 2, 1)));
    ASSERT_TRUE(p.BlitToSurface(host, id));
    // The blit converts the picture itself to the 15-bit layout of the host, so the 565 values are
    // gone afterwards.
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
    // The copy has its own block, so changing or deleting one picture leaves the other alone.
    EXPECT_NE(copy.Pixels(), back.Pixels());
}
