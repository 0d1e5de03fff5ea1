#include "QFLibNG/QFPictureSurfaceCache.h"

#include <gtest/gtest.h>

#include <vector>

#include "ScreenFixture.h"
#include "tools/PictureFiles.h"

using screentest::MakePicture;
using screentest::Screen;
using screentest::Warnings;

namespace {

constexpr uint16_t kBack = 0x0001;

fixtures::Picture565 Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    return {w, h, std::vector<uint16_t>(size_t(w) * h, colour)};
}

}  // namespace

// Ids from 1, never reused; the cache deletes its surfaces when an entry goes and when it goes.
TEST(PictureSurfaceCache, IdsGrowAndSurfacesBelongToTheCache)
{
    Screen screen(64, 48);
    auto picture = MakePicture(Solid(4, 4, 0x1234)), mask = MakePicture(Solid(4, 4, 0xFFFF));
    auto cache = std::make_unique<QFPictureSurfaceCache>(0);
    EXPECT_EQ(cache->Add(*picture, *mask, 0), 1u);
    const int32_t firstSurface = cache->SurfacesOf(1).first;
    EXPECT_NE(cache->SurfacesOf(1).second, 0);  // unkeyed: the mask stays
    EXPECT_EQ(cache->Add(*picture, *mask, 0), 2u);
    cache->Remove(1);
    EXPECT_EQ(screen->GetSurface(firstSurface), nullptr);
    EXPECT_EQ(cache->Add(*picture, *mask, 1), 3u);
    EXPECT_EQ(cache->SurfacesOf(3).second, 0);
    cache->Remove(77);  // not held: nothing happens
    EXPECT_EQ(cache->EntryCount(), 2u);
    const auto kept = cache->SurfacesOf(2);
    cache.reset();
    EXPECT_EQ(screen->GetSurface(kept.first), nullptr);
    EXPECT_EQ(screen->GetSurface(kept.second), nullptr);
}

// A surface that cannot be made gives 0 and leaves no entry and no surface behind, whichever of
// the two creations fails (the picture's by a refused creation, the mask's by a size of 0).
TEST(PictureSurfaceCache, AddThatCannotMakeASurfaceAddsNothing)
{
    Screen screen(64, 48);
    Warnings warnings;
    auto picture = MakePicture(Solid(4, 4, 0x1234)), mask = MakePicture(Solid(4, 4, 0xFFFF));
    auto empty = MakePicture(Solid(0, 0, 0));
    QFPictureSurfaceCache cache(0);
    const int32_t probe = screen->CreateSurface(1, 1, 0);
    screen->GetDisplay()->InjectFault(platform::DisplayCall::CreateSurface,
                                      platform::DisplayResult::OutOfVideoMemory);
    EXPECT_EQ(cache.Add(*picture, *mask, 0), 0u);
    EXPECT_EQ(cache.Add(*picture, *empty, 1), 0u);
    EXPECT_EQ(cache.EntryCount(), 0u);
    const int32_t next = screen->CreateSurface(1, 1, 0);
    for (int32_t id = probe + 1; id < next; ++id) EXPECT_EQ(screen->GetSurface(id), nullptr) << id;
    EXPECT_EQ(cache.Add(*picture, *mask, 0), 1u);  // no id was spent on the failures
}

// Keyed entries leave the pixels whose mask is 0 alone; a box wholly off the screen draws
// nothing and answers true; a box cut by the screen's edge draws the matching part.
TEST(PictureSurfaceCache, DrawKeyedClippedAndOffScreen)
{
    Screen screen(64, 48);
    fixtures::Picture565 p = Solid(8, 8, 0), m = Solid(8, 8, 0xFFFF);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x) p.pixels[y * 8 + x] = uint16_t(0x1000 + x * 16 + y);
    m.pixels[0] = 0;  // (0, 0) is not drawn
    auto picture = MakePicture(p), mask = MakePicture(m);
    QFPictureSurfaceCache cache(0);
    const uint32_t id = cache.Add(*picture, *mask, 1);
    screen.Fill(0, kBack);
    EXPECT_TRUE(cache.Draw(id, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(100, 10, 108, 18)));
    EXPECT_TRUE(cache.Draw(id, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(-3, 10, 5, 18)));
    EXPECT_TRUE(cache.Draw(id, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(20, 20, 28, 28)));
    EXPECT_FALSE(cache.Draw(99, QFGeoBoundingBox2D(0, 0, 8, 8), QFGeoBoundingBox2D(20, 20, 28, 28)));
    const auto px = screen.Pixels(0);
    EXPECT_EQ(screen.At(px, 20, 20), kBack);  // mask 0
    EXPECT_EQ(screen.At(px, 21, 20), 0x1000 + 16);
    EXPECT_EQ(screen.At(px, 27, 27), 0x1000 + 7 * 16 + 7);
    EXPECT_EQ(screen.At(px, 0, 10), 0x1000 + 3 * 16);  // the left three columns were cut off
    EXPECT_EQ(screen.At(px, 4, 17), 0x1000 + 7 * 16 + 7);
    EXPECT_EQ(screen.At(px, 5, 12), kBack);
    size_t drawn = 0;
    for (uint16_t v : px) drawn += v != kBack;
    EXPECT_EQ(drawn, 63u + 5u * 8u);
}
