/*
 * Reads picture files back record by record through QFPicturePacked and compares the pixels with
 * what is expected. One test takes the files from a scratch copy of the demo tree and checks their
 * picture sizes and that their contents differ. The other writes its own file in each compression
 * and checks that the reader gets back the same pixels and stops exactly at the end of the file.
 */
#include "tools/PakFiles.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"

namespace {

// Reads every record of a slide-show file the way the game does: until the end, no count.
std::vector<fixtures::Picture565> Pictures(const std::string& path)
{
    QFFile file;
    std::vector<fixtures::Picture565> pictures;
    // A file that can't be opened gives an empty list, and a bad record ends the list early.
    // Callers notice either by comparing the number of pictures.
    if (file.Open(path, QFFile::ModeRead) != 0) return pictures;
    while (uint32_t(file.Tell()) < file.Size()) {
        QFPicturePacked picture;
        if (!picture.Read(file)) break;
        const size_t count = size_t(picture.Width()) * picture.Height();
        // A pixel takes two bytes, so a 640 by 480 record needs 614400. A shorter one must stop
        // here, because the copy below reads count pixels whatever the record holds.
        if (picture.DataSize() < count * 2) break;
        pictures.push_back({uint16_t(picture.Width()), uint16_t(picture.Height()),
                            std::vector<uint16_t>(picture.Pixels16(), picture.Pixels16() + count)});
    }
    return pictures;
}

// The demo's start picture and entry slides are drawn scenes, one different from the other,
// and never the builders' test cards.
TEST(PakFiles, DemoTreeHoldsTheStartPictureAndTheIntroShow)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    const struct {
        const char* file;
        std::vector<std::pair<uint16_t, uint16_t>> sizes;
    } cases[] = {
        {"Data/Interface/Start.sxt", {{800, 600}}},
        {"Data/Interface/Slideshow_in.pak", {{640, 480}, {640, 480}, {640, 480}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        const std::vector<fixtures::Picture565> pictures = Pictures(dir / c.file);
        std::vector<std::pair<uint16_t, uint16_t>> sizes;
        for (const fixtures::Picture565& p : pictures) sizes.emplace_back(p.width, p.height);
        // Comparing the whole list checks the number of records too, so a slide that failed to
        // read shows up as a missing size.
        ASSERT_EQ(sizes, c.sizes);
        for (size_t i = 0; i < pictures.size(); ++i) {
            for (uint32_t seed = 0; seed < 8; ++seed)
                EXPECT_NE(pictures[i].pixels,
                          fixtures::CardPicture(pictures[i].width, pictures[i].height, seed).pixels)
                    << "picture " << i << " is test card " << seed;
            // Starting j below i compares each pair once: for three slides 1 with 0, then 2 with 0
            // and 1.
            for (size_t j = 0; j < i; ++j)
                EXPECT_NE(pictures[i].pixels, pictures[j].pixels) << i << " and " << j;
        }
    }
}

TEST(PakFiles, RecordsFollowEachOtherInEveryCompression)
{
    testsupport::ScratchDir dir;
    for (uint32_t compression : {0u, 1u, 2u}) {
        // The two pictures differ in size, 306 and 30 bytes of pixels, and the first is repeated
        // after the second, so a reader that lost its place between records would return wrong
        // pixels.
        const fixtures::Picture565 a = fixtures::CardPicture(17, 9, 1), b = fixtures::PatternPicture(3, 5);
        testsupport::WriteFile(dir / "x.pak", fixtures::PakFile({a, b, a}, compression));
        QFFile file;
        ASSERT_EQ(file.Open(dir / "x.pak", QFFile::ModeRead), 0);
        for (const fixtures::Picture565* expected : {&a, &b, &a}) {
            QFPicturePacked picture;
            ASSERT_TRUE(picture.Read(file)) << compression;
            // This has to stop the test on a mismatch, since the next line copies the expected
            // number of pixels from the record.
            ASSERT_EQ(picture.DataSize(), expected->pixels.size() * 2);
            EXPECT_EQ(std::vector<uint16_t>(picture.Pixels16(), picture.Pixels16() + expected->pixels.size()),
                      expected->pixels);
        }
        EXPECT_EQ(uint32_t(file.Tell()), file.Size());
    }
}

}  // namespace
