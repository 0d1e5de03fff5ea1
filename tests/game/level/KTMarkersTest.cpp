#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "SpriteTestSetup.h"
#include "game/level/KTBlinkMarker.h"
#include "game/level/KTWorldMarker3D.h"

using leveltest::RecordingCanvas;
using leveltest::RecordingSprite;
using leveltest::StandInFrames;
using leveltest::StandInView;

namespace {

// View and screen are the same box, so a map point keeps its coordinates on the screen unless a
// test passes another screen box.
const QFGeoBoundingBox2D kView(0, 0, 800, 600);
const QFGeoBoundingBox2D kScreen(0, 0, 800, 600);
const QFGeoPoint2D kInView(200, 100), kOutOfView(2000, 100);

// The marker owns the sprite, and the plain pointer only looks into it. Member order matters:
// sprite must be set before marker takes it, and marker, declared last, is destroyed first, while
// the canvas it deletes its surface through still exists.
template <class Marker>
struct MarkerSetup {
    StandInView view;
    StandInFrames frames;
    RecordingCanvas canvas;
    RecordingSprite* sprite = new RecordingSprite;
    Marker marker{std::unique_ptr<KTLevelSprite>(sprite), canvas, frames};
};

}  // namespace

TEST(Markers, PreparingBothMarkers)
{
    {
        MarkerSetup<KTWorldMarker3D> s;
        s.marker.RenderModel();
        EXPECT_EQ(s.sprite->tableRows, 2u);
        EXPECT_EQ(s.frames.resources, std::vector<uint32_t>{177});
        EXPECT_EQ(s.sprite->filled.at(0), (std::vector<uint32_t>{0, 1177, 21, 2, 0, 3}));
        EXPECT_EQ(s.marker.SurfaceId(), 7);
        // The anchor is the footprint's upper left corner with its signs turned: (-16, -8) gives
        // (16, 8).
        EXPECT_EQ(s.sprite->footprint, QFGeoBoundingBox2D(-16, -8, 16, 8));
        EXPECT_EQ(s.sprite->anchor, QFGeoPoint2D(16, 8));
    }
    MarkerSetup<KTBlinkMarker> s;
    s.marker.Prepare();
    EXPECT_EQ(s.sprite->tableRows, 2u);
    EXPECT_EQ(s.sprite->filled.at(0), (std::vector<uint32_t>{0, 1006, 9, 2, 0, 3}));
    EXPECT_EQ(s.sprite->anchor, QFGeoPoint2D(16, 8));
}

TEST(Markers, WorldMarkerStepsOncePerFrameAndLoops)
{
    MarkerSetup<KTWorldMarker3D> s;
    s.marker.RenderModel();
    // Ten characters in one frame: one advance.
    s.view.counter = 1;
    // The counter stays at 1 for all ten draws, so the frame moves once while the sprite is drawn
    // ten times.
    for (int i = 0; i < 10; ++i) s.marker.Draw(0, kView, kScreen, kInView, 0, 100);
    EXPECT_EQ(s.marker.Frame(), 1);
    EXPECT_EQ(s.sprite->drawn.size(), 10u);
    // Out of view it still advances; after 20 comes 0.
    for (uint32_t c = 2; c <= 21; ++c) {
        s.view.counter = c;
        s.marker.Draw(0, kView, kScreen, kOutOfView, 0, 100);
    }
    // Twenty new counter values from frame 1 would give 21, which wraps to 0. The count of drawn
    // sprites stays at 10 because none of these draws was in view.
    EXPECT_EQ(s.marker.Frame(), 0);
    EXPECT_EQ(s.sprite->drawn.size(), 10u);
    s.view.counter = 22;
    s.marker.Draw(0, kView, kScreen, kInView, 4, 100);
    EXPECT_EQ(s.sprite->drawn.back().frame, 1);
    EXPECT_EQ(s.sprite->drawn.back().row, 0);
    EXPECT_EQ(s.sprite->layer, 4);
    // The map position minus the anchor: 200 - 16 = 184 and 100 - 8 = 92.
    EXPECT_EQ(s.sprite->screen, QFGeoPoint2D(184, 92)) << "centred on the map position";
    EXPECT_EQ(s.sprite->calls.back(), "height");
    // The clip takes the view's corner on the screen.
    s.marker.Draw(0, kView, QFGeoBoundingBox2D(5, 7, 805, 607), kInView, 4, 100);
    EXPECT_EQ(s.sprite->offsets.back(), QFGeoPoint2D(5, 7));
}

TEST(Markers, WorldMarkerIntensity)
{
    MarkerSetup<KTWorldMarker3D> s;
    s.marker.RenderModel();
    s.marker.Draw(0, kView, kScreen, kInView, 0, 100);
    // The last argument is the intensity: 100 takes the alpha blit, while 50 takes the translucent
    // one and is passed on as its strength.
    s.marker.Draw(0, kView, kScreen, kInView, 0, 50);
    ASSERT_EQ(s.canvas.blits.size(), 2u);
    EXPECT_EQ(s.canvas.blits[0].kind, "alpha");
    EXPECT_EQ(s.canvas.blits[0].source, 7);
    EXPECT_EQ(s.canvas.blits[0].a, 7) << "the surface is its own alpha";
    EXPECT_EQ(s.canvas.blits[0].flags, 0x101u);
    EXPECT_EQ(s.canvas.blits[1].kind, "translucent");
    EXPECT_EQ(s.canvas.blits[1].a, 50);
    EXPECT_EQ(s.canvas.blits[1].flags, 1u);
}

// One step every third frame of the mission world: 1 .. 8, 8, 7 .. 0, 0, then 1 again.
TEST(Markers, BlinkSequence)
{
    MarkerSetup<KTBlinkMarker> s;
    s.marker.Prepare();
    std::vector<uint16_t> perStep;
    for (uint32_t c = 0; c < 3 * 20; ++c) {
        s.view.counter = c;
        s.marker.Draw(0, kView, kScreen, kInView, 0, 0);
        // Sampled at the first frame of each step, so 60 counter values give 20 entries. The cycle
        // is 18 steps long, since 8 and 0 are each held twice at the turns; the last two entries
        // show it starting over.
        if (c % 3 == 0) perStep.push_back(s.marker.Frame());
    }
    const std::vector<uint16_t> expected = {0, 1, 2, 3, 4, 5, 6, 7, 8, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 1};
    EXPECT_EQ(perStep, expected);
    // Three frames per step, each drawn once here.
    EXPECT_EQ(s.sprite->drawn.size(), 60u);
    EXPECT_EQ(s.sprite->drawn[3].frame, 1);
    EXPECT_EQ(s.sprite->drawn[5].frame, 1);
    EXPECT_EQ(s.sprite->drawn[6].frame, 2);
}

TEST(Markers, BlinkLooks)
{
    MarkerSetup<KTBlinkMarker> s;
    s.marker.Prepare();
    // For this marker the last argument picks the look, not an intensity: 1 gives row 1 and flags
    // 0x101, 0 gives row 0 and 0x201. The third draw is out of view and leaves neither a sprite
    // nor a blit.
    s.marker.Draw(0, kView, kScreen, kInView, 0, 1);
    s.marker.Draw(0, kView, kScreen, kInView, 0, 0);
    s.marker.Draw(0, kView, kScreen, kOutOfView, 0, 0);
    ASSERT_EQ(s.sprite->drawn.size(), 2u);
    EXPECT_EQ(s.sprite->drawn[0].row, 1);
    EXPECT_EQ(s.sprite->drawn[1].row, 0);
    ASSERT_EQ(s.canvas.blits.size(), 2u);
    EXPECT_EQ(s.canvas.blits[0].kind, "alpha");
    EXPECT_EQ(s.canvas.blits[0].flags, 0x101u);
    EXPECT_EQ(s.canvas.blits[1].flags, 0x201u);
    EXPECT_EQ(s.canvas.blits[1].a, 7);
}

TEST(Markers, SurfacesAreDeletedWithTheMarkers)
{
    RecordingCanvas canvas;
    StandInFrames frames;
    {
        KTWorldMarker3D unprepared(std::make_unique<RecordingSprite>(), canvas, frames);
        KTBlinkMarker blink(std::make_unique<RecordingSprite>(), canvas, frames);
        blink.Prepare();
    }
    // Only the prepared marker had a surface to delete; the unprepared one must not ask the canvas
    // to delete anything.
    EXPECT_EQ(canvas.deleted, std::vector<int32_t>{7});
}
