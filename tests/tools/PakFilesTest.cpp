#include "tools/PakFiles.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFPicturePacked.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "tools/DemoTree.h"

namespace {

// Reads every record of a slide-show file the way the game does: until the end, no count.
std::vector<std::pair<uint16_t, uint16_t>> Sizes(const std::string& path)
{
    QFFile file;
    std::vector<std::pair<uint16_t, uint16_t>> sizes;
    if (file.Open(path, QFFile::ModeRead) != 0) return sizes;
    while (uint32_t(file.Tell()) < file.Size()) {
        QFPicturePacked picture;
        if (!picture.Read(file)) break;
        sizes.emplace_back(picture.Width(), picture.Height());
    }
    return sizes;
}

TEST(PakFiles, DemoTreeHoldsTheStartPictureAndTheIntroShow)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    using Sizes_ = std::vector<std::pair<uint16_t, uint16_t>>;
    EXPECT_EQ(Sizes(dir / "Data/Interface/Start.sxt"), (Sizes_{{800, 600}}));
    EXPECT_EQ(Sizes(dir / "Data/Interface/Slideshow_in.pak"), (Sizes_{{640, 480}, {640, 480}, {640, 480}}));
}

TEST(PakFiles, RecordsFollowEachOtherInEveryCompression)
{
    testsupport::ScratchDir dir;
    for (uint32_t compression : {0u, 1u, 2u}) {
        const fixtures::Picture565 a = fixtures::CardPicture(17, 9, 1), b = fixtures::PatternPicture(3, 5);
        testsupport::WriteFile(dir / "x.pak", fixtures::PakFile({a, b, a}, compression));
        QFFile file;
        ASSERT_EQ(file.Open(dir / "x.pak", QFFile::ModeRead), 0);
        for (const fixtures::Picture565* expected : {&a, &b, &a}) {
            QFPicturePacked picture;
            ASSERT_TRUE(picture.Read(file)) << compression;
            ASSERT_EQ(picture.DataSize(), expected->pixels.size() * 2);
            EXPECT_EQ(std::vector<uint16_t>(picture.Pixels16(), picture.Pixels16() + expected->pixels.size()),
                      expected->pixels);
        }
        EXPECT_EQ(uint32_t(file.Tell()), file.Size());
    }
}

}  // namespace
