/*
 * Checks that QFPictureTGA keeps pixels and row order through a file and refuses files it cannot
 * use. In memory the top row comes first, while a saved file starts with the bottom row, so both
 * Save and Load have to turn the rows over. The tests look at the file's bytes as well as the
 * reloaded picture, because a round trip alone would also pass if neither side turned them.
 */
#include "QFLibNG/QFPictureTGA.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "PictureTestHelpers.h"
#include "QFLibNG/QFPicturePacked.h"
#include "support/TestSupport.h"
#include "tools/ByteWriter.h"
#include "tools/MemorySurfaceHost.h"
#include "tools/PictureFiles.h"

using namespace picturetest;

TEST(QFPictureTGA, EachDepthRoundTripsWithRowsInOrder)
{
    struct Case {
        uint32_t format;
        uint8_t bits;
    } cases[] = {{QFPicture::Format8, 8},
                 {QFPicture::Format555, 16},
                 {QFPicture::Format24, 24},
                 {QFPicture::Format32, 32}};
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.bits));
        const uint16_t w = 3, h = 4;
        const uint32_t rowBytes = w * c.bits / 8;
        std::vector<uint8_t> bytes(rowBytes * h);
        // The largest block has 12 x 4 = 48 bytes, and steps of 7 do not repeat within 256, so
        // each byte is different and a swapped row or byte shows up.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(i * 7 + 1);
        QFPictureTGA p;
        auto* block = new uint8_t[bytes.size()];
        std::memcpy(block, bytes.data(), bytes.size());
        // The picture takes over the block, which is why the test never deletes it.
        p.AdoptPixels(c.format, w, h, block, uint32_t(bytes.size()));

        testsupport::ScratchDir dir;
        ASSERT_TRUE(p.Save(dir / "p.tga"));
        const std::string file = testsupport::ReadFile(dir.Path() / "p.tga");
        ASSERT_EQ(file.size(), 18 + bytes.size());
        EXPECT_EQ(uint8_t(file[16]), c.bits);
        EXPECT_EQ(uint8_t(file[17]), 1);  // bottom-left origin: the bottom row comes first
        EXPECT_EQ(file.substr(18, rowBytes),
                  std::string(reinterpret_cast<char*>(&bytes[rowBytes * (h - 1)]), rowBytes));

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
    // The length is given because a string built from a plain char pointer ends at the first zero
    // byte.
    const std::string red = std::string("\xFF\x00\x00", 3);
    // Bit 0x20 of the descriptor says that the top row comes first. 0x01 leaves that bit clear, so
    // it reads like 0x00, with the bottom row first.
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
    // A 4 x 4 picture at 24 bits needs 48 bytes, so 40 are too few; 12 bytes are less than the 18
    // of the header.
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
    // Save has changed the picture in memory, not just the file. Green drops its lowest bit, 63 to
    // 31, which makes 0xFFFF into 0x7FFF.
    EXPECT_EQ(p.GetFormat(), QFPicture::Format555);
    QFPictureTGA back;
    ASSERT_TRUE(back.Load(dir / "p.tga"));
    EXPECT_EQ(back.GetFormat(), QFPicture::Format555);
    EXPECT_EQ(PixelsOf(back), std::vector<uint16_t>{0x7FFF});
}
