// The world's pictures over a headless screen: the whole level drawn view by view, the
// savegame thumbnail, and the mission's side values.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "PatternedWorld.h"
#include "QFLibNG/QFPicture.h"
#include "game/app/KTMessenger.h"
#include "game/data/KTSaveGameThumbnail.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"

namespace {

class PicturesTest : public testsupport::HeadlessScreenTest {
protected:
    void TearDown() override
    {
        world.reset();
        KTMessenger::DeleteInstance();
        HeadlessScreenTest::TearDown();
    }
    // Every pixel of the picture equals the level picture's, taken the same way.
    void ExpectTheMap(const QFPicture& picture, uint16_t w, uint16_t h)
    {
        ASSERT_EQ(picture.Width(), w);
        ASSERT_EQ(picture.Height(), h);
        QFPicture map;
        ASSERT_TRUE(map.CaptureSurface(*draw, world->mapSurface));
        ASSERT_EQ(map.GetFormat(), picture.GetFormat());
        uint32_t wrong = 0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                if (picture.Pixels16()[size_t(y) * picture.Pitch() / 2 + size_t(x)] !=
                    map.Pixels16()[size_t(y) * map.Pitch() / 2 + size_t(x)])
                    ++wrong;
        EXPECT_EQ(wrong, 0u);
    }
    std::unique_ptr<KTEngine> world;
};

TEST_F(PicturesTest, TheLevelPictureIsAssembledFromViewTiles)
{
    struct Row {
        const char* name;
        uint16_t levelW, levelH;
    };
    // View 200 x 150: one view wide and two high; one and a half views wide (the second column
    // is drawn from level width - view width, overlapping the first).
    for (const Row& row :
         {Row{"1 x 2 views", 200, 300}, Row{"1.5 x 1 views", 300, 150}, Row{"2.5 x 1.5", 500, 225}}) {
        SCOPED_TRACE(row.name);
        world = worldtest::MakePatternedWorld(*draw, *host, 200, 150, row.levelW, row.levelH);
        world->SetViewPosition(QFGeoPoint2D(37, 11));
        QFPicture picture;
        ASSERT_TRUE(world->RenderLevelToPicture(picture));
        ExpectTheMap(picture, row.levelW, row.levelH);
        EXPECT_EQ(world->View().Position().x, 37.0f);
        EXPECT_EQ(world->View().Position().y, 11.0f);
        EXPECT_FALSE(world->View().BackgroundValid());
        world.reset();
    }
}

TEST_F(PicturesTest, TheThumbnailIsTheScreenAt160By120)
{
    world = worldtest::MakePatternedWorld(*draw, *host, 200, 150, 400, 300);
    EXPECT_FALSE(world->thumbnail);
    draw->Fill(0, nullptr, 0xF800, 0);
    EXPECT_TRUE(world->CaptureThumbnail());
    ASSERT_TRUE(world->thumbnail);
    EXPECT_EQ(world->thumbnail->Width(), KTSaveGameThumbnail::kWidth);
    EXPECT_EQ(world->thumbnail->Height(), KTSaveGameThumbnail::kHeight);
    EXPECT_EQ(world->thumbnail->Pixels16()[0], 0xF800);
}

TEST_F(PicturesTest, SideValuesFollowTheSideVariantAndTheFlag)
{
    world = worldtest::MakePatternedWorld(*draw, *host, 200, 150, 400, 300);
    world->missionSideValues = {11, 22, 33, 44};
    world->campaignSideVariant = 0;
    EXPECT_EQ(world->GetMissionSideValue(0), 33);
    EXPECT_EQ(world->GetMissionSideValue(1), 44);
    world->campaignSideVariant = 1;
    EXPECT_EQ(world->GetMissionSideValue(0), 11);
    EXPECT_EQ(world->GetMissionSideValue(7), 22);
}

}  // namespace
