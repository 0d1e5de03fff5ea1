// Frames made from the state pictures of a picture resource: trimmed to their opaque box, packed
// as 565 streams with the world's shadow colour in their shadow pixels, made once.
#include <gtest/gtest.h>

#include <vector>

#include "QFLibNG/QFPointList2D.h"
#include "QFLibNG/QFResourceManager.h"
#include "SpriteBankFixture.h"
#include "tools/ResFileBuilder.h"

namespace {

// K is the key, X and Y are plain colours. All three have the lowest green bit clear, so they pass
// through 555 and back unchanged and one expected stream serves both depths.
constexpr uint16_t K = 0x07C0, X = 0xF800, Y = 0x0840;
constexpr uint32_t kMarks = 50;

fixtures::Picture565 Marked()
{
    // The opaque box is columns 1 to 3 of rows 1 to 3; its middle row is empty.
    fixtures::Picture565 p{6, 5, std::vector<uint16_t>(30, K)};
    p.pixels[1 * 6 + 1] = X;
    p.pixels[3 * 6 + 1] = X;
    p.pixels[3 * 6 + 2] = Y;
    // 31 marks a shadow pixel and counts as opaque. It is the one pixel in column 3, so without it
    // the box would be two columns wide instead of three.
    p.pixels[3 * 6 + 3] = 31;
    return p;
}

class ResourceFrames : public ::testing::TestWithParam<uint16_t> {
protected:
    void SetUp() override
    {
        fixtures::ResFileBuilder b;
        b.PictureList(kMarks, 0,
                      {fixtures::PictureRecord(Marked(), 0),
                       fixtures::PictureRecord(fixtures::Picture565{3, 2, std::vector<uint16_t>(6, K)}, 0)});
        testsupport::WriteFile(dir / "marks.res", b.Build());
        ASSERT_TRUE(resources.AddResourceFile(dir / "marks.res"));
        frames.SetSurfaceHost(&host);
    }
    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    // The order of these members matters: resources is built from host, so host has to be declared
    // before it.
    fixtures::MemorySurfaceHost host{GetParam()};
    QFResourceManager resources{host};
    KTFrameHolder frames;
    spritetest::ShadowWorld world{spritetest::ShadowFor(GetParam())};
};

TEST_P(ResourceFrames, StatesPackToTheirOpaqueBoxOnceAndTheirSurfacesStayAsTheyWere)
{
    int32_t surface = -1;
    ASSERT_TRUE(resources.GetStateSurface(kMarks, 0, surface));
    // Taken before the frames are made, to show later that the shadow colour goes into the packed
    // stream and not into the surface it was read from.
    const std::vector<uint16_t> before = host.Find(surface)->pixels;

    uint32_t count = 0;
    QFPointList2D offsets;
    const uint32_t first = frames.GetSurfaceFromResource(resources, kMarks, count, offsets);
    EXPECT_EQ(first, 0u);
    ASSERT_EQ(count, 2u);
    ASSERT_EQ(offsets.Count(), 2u);
    // An offset is the top left corner of the opaque box within the picture. A picture of nothing
    // but key has no box: it still gets a frame and an offset, with size 0 and (0, 0), so states
    // and frames keep the same numbering.
    EXPECT_EQ(offsets.At(0), QFGeoPoint2D(1, 1));
    EXPECT_EQ(offsets.At(1), QFGeoPoint2D(0, 0));
    EXPECT_EQ(host.Find(surface)->pixels, before);

    const KTBankFrame& marked = frames.Frame(0);
    EXPECT_EQ(marked.width, 3);
    EXPECT_EQ(marked.height, 3);
    EXPECT_EQ(marked.bankFrame, 0);
    EXPECT_FALSE(marked.hasSource);
    EXPECT_EQ(marked.dictionary, KTFrameHolder::NoDictionary);
    // A row is its first and last column followed by the pixels between them. The three rows take
    // 3, 2 and 5 values, and the last pixel is s where the picture had 31.
    const uint16_t s = world.colour;
    // The left column alone: 0, 0 and one pixel; the empty row: 0xFFFF, 0xFFFF. In 565 on
    // either screen, the shadow already in the screen's colour.
    EXPECT_EQ(std::vector<uint16_t>(marked.data.get(), marked.data.get() + marked.size / 2),
              (std::vector<uint16_t>{0, 0, X, 0xFFFF, 0xFFFF, 0, 2, X, Y, s}));
    const KTBankFrame& empty = frames.Frame(1);
    EXPECT_EQ(empty.width, 0);
    EXPECT_EQ(empty.height, 0);
    EXPECT_EQ(empty.size, 0u);

    // Asked again: the same frames and offsets, nothing added.
    QFPointList2D again;
    // The list is a new one, so the call must hand out the offsets again even though it makes no
    // frames.
    EXPECT_EQ(frames.GetSurfaceFromResource(resources, kMarks, count, again), first);
    EXPECT_EQ(frames.FrameCount(), 2u);
    ASSERT_EQ(again.Count(), 2u);
    EXPECT_EQ(again.At(0), offsets.At(0));
}

TEST_P(ResourceFrames, AnUnlockableSurfaceGivesAnEmptyFrameAndAWarning)
{
    int32_t surface = -1;
    ASSERT_TRUE(resources.GetStateSurface(kMarks, 0, surface));
    QFViewport held;
    // The lock is held while the frames are made, so the holder's own attempt to lock the same
    // surface fails.
    ASSERT_TRUE(host.LockViewport(surface, held));
    testsupport::CollectWarnings warnings;
    uint32_t count = 0;
    QFPointList2D offsets;
    frames.GetSurfaceFromResource(resources, kMarks, count, offsets);
    EXPECT_TRUE(warnings.Saw("cannot be locked"));
    EXPECT_EQ(frames.Frame(0).height, 0);
    // Drawing it writes nothing.
    std::vector<uint16_t> pixels(4, 0xAAAA);
    QFViewport view;
    view.width = 2;
    view.height = 2;
    // The pitch is in bytes: two pixels of two bytes each.
    view.pitch = 4;
    view.pixels = pixels.data();
    frames.BlitFrame(view, 0, 0.5f, KTFrameHolder::NoDictionary);
    EXPECT_EQ(pixels, std::vector<uint16_t>(4, 0xAAAA));
    host.Unlock(surface);
}

TEST_P(ResourceFrames, AResourceTheFilesDoNotHoldHasNoFrames)
{
    // The count and the list start with leftovers, so the test fails if the call returns without
    // resetting them.
    uint32_t count = 7;
    QFPointList2D offsets;
    offsets.Add(QFGeoPoint2D(3, 3));
    // 0 is also a valid first frame number, as the first test shows, so a caller has to tell the
    // two apart by the count.
    EXPECT_EQ(frames.GetSurfaceFromResource(resources, 999, count, offsets), 0u);
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(offsets.Count(), 0u);
    EXPECT_EQ(frames.FrameCount(), 0u);
}

INSTANTIATE_TEST_SUITE_P(Depths, ResourceFrames, ::testing::Values(16, 15),
                         [](const ::testing::TestParamInfo<uint16_t>& depth) {
                             return depth.param == 16 ? std::string("Screen565") : std::string("Screen555");
                         });

TEST(ShadowInStreams, TheMarkerBecomesTheColourAndTheColourMovesUp)
{
    // Three rows: an empty one, columns 0 to 2 with the pixels 31, 0x2964 and 7, and column 1
    // alone with 31. The column numbers must be stepped over, not recoloured. Each pixel is
    // changed at most once, otherwise a 31 that has become 0x2964 would go on to 0x2965.
    std::vector<uint16_t> stream = {0xFFFF, 0xFFFF, 0, 2, 31, 0x2964, 7, 1, 1, 31};
    KTFrameHolder::ApplyShadowToStream(stream.data(), uint32_t(stream.size() * 2), 0x2964);
    EXPECT_EQ(stream, (std::vector<uint16_t>{0xFFFF, 0xFFFF, 0, 2, 0x2964, 0x2965, 7, 1, 1, 0x2964}));
}

}  // namespace
