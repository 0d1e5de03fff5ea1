// The view over a headless draw manager: bands, clamping, the camera, key scrolling with its
// decay, the cached background against a full redraw, and the order of the scene.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

#include "PatternedWorld.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFRandom.h"
#include "WorldFixture.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/level/KTGreyZone.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "support/WorldPixels.h"
#include "tools/SilentInterface.h"

using namespace worldtest;

namespace {

class ViewTest : public testsupport::HeadlessScreenTest {
protected:
    void TearDown() override
    {
        world.reset();
        HeadlessScreenTest::TearDown();
    }
    void MakeWorld(uint16_t viewW, uint16_t viewH, uint16_t levelW, uint16_t levelH, int32_t bandH = 0,
                   int32_t bandG = 0)
    {
        world = MakePatternedWorld(*draw, *host, viewW, viewH, levelW, levelH, bandH, bandG);
    }
    void Command(GameCommand code)
    {
        KTMessageCode message(code);
        KTMessenger::GetInstance()->Dispatch(message);
    }
    // What a full redraw at the current position shows.
    std::vector<uint16_t> MapUnderView() { return testsupport::MapUnderView(*draw, *world); }
    std::vector<uint16_t> Background() { return testsupport::BackgroundInViewOrder(*draw, *world); }
    std::vector<uint16_t> PlayGround()
    {
        const QFGeoPoint2D o = world->View().ScreenOffset();
        return testsupport::ReadSurfacePixels(
            *draw, 0,
            QFGeoBoundingBox2D(o.x, o.y, o.x + world->View().Size().x, o.y + world->View().Size().y));
    }

    std::unique_ptr<KTEngine> world;
};

TEST_F(ViewTest, LevelBandsOfHeight480AndGap32)
{
    MakeWorld(320, 240, 1000, 1536, 480, 32);
    struct Case {
        float y;
        uint32_t band;
    } cases[] = {{0, 0}, {495, 0}, {496, 1}, {527, 1}, {1007, 1}, {1008, 2}, {1519, 2}, {1520, 3}};
    for (const Case& c : cases) EXPECT_EQ(world->CoordinateToBand(c.y), c.band) << c.y;
    EXPECT_EQ(world->GetLevelBandCount(), 3u);
    int32_t top = 0, bottom = 0;
    EXPECT_EQ(world->GetBandRange(600, top, bottom), 1u);
    EXPECT_EQ(top, 512);
    EXPECT_EQ(bottom, 992);
    // A centre below the band's last view position is held inside the band.
    world->CenterViewOn(QFGeoPoint2D(500, 980));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(340, 992 - 240));
    QFGeoPoint2D p(0, 700);
    world->StepBand(p, 1);
    EXPECT_EQ(p.y, 1212.0f);
    world->StepBand(p, 0);
    EXPECT_EQ(p.y, 700.0f);
}

TEST_F(ViewTest, CenterViewOnClampsToTheLevelCorners)
{
    MakeWorld(320, 240, 1000, 700);
    world->CenterViewOn(QFGeoPoint2D(10, 20));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(0, 0));
    world->CenterViewOn(QFGeoPoint2D(990, 690));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(680, 460));
    world->CenterViewOn(QFGeoPoint2D(500.7f, 300.2f));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(340, 180));
}

TEST_F(ViewTest, ClampViewPositionKeepsTheViewInsideTheLevel)
{
    MakeWorld(320, 240, 1000, 700);
    struct Row {
        QFGeoPoint2D in, out;
        bool changed;
    };
    const Row rows[] = {
        {{100, 200}, {100, 200}, false}, {{-5, 30}, {0, 30}, true},       {{40, -1}, {40, 0}, true},
        {{681, 100}, {680, 100}, true},  {{680, 460}, {680, 460}, false}, {{900, 500}, {680, 460}, true},
    };
    for (const Row& row : rows) {
        QFGeoPoint2D p = row.in;
        EXPECT_EQ(world->ClampViewPosition(p), row.changed) << row.in.x << "," << row.in.y;
        EXPECT_EQ(p, row.out) << row.in.x << "," << row.in.y;
    }
    // A level smaller than the view: the right and lower edges are tested after the negative
    // values, so that axis ends negative.
    world.reset();
    MakeWorld(320, 240, 200, 100);
    QFGeoPoint2D p(-30, 50);
    EXPECT_TRUE(world->ClampViewPosition(p));
    EXPECT_EQ(p, QFGeoPoint2D(-120, -140));
}

TEST_F(ViewTest, ResizingKeepsTheCentresOfTheViewAndOfTheCameraTarget)
{
    MakeWorld(320, 240, 1000, 700);
    // A new world redraws its whole view in its first frame.
    EXPECT_EQ(world->View().ScrollState(), 3);
    world->CenterViewOn(QFGeoPoint2D(500, 300));
    world->UpdateView();
    ASSERT_TRUE(world->View().BackgroundValid());
    world->SetCameraTarget(QFGeoPoint2D(100, 100), 0);
    const int32_t before = world->backgroundSurface;
    EXPECT_TRUE(world->ResizeView(400, 300));
    EXPECT_EQ(world->View().Size(), QFGeoVector2D(400, 300));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(300, 150));
    EXPECT_EQ(world->View().CameraTarget(), QFGeoPoint2D(60, 70));
    EXPECT_FALSE(world->View().BackgroundValid());
    EXPECT_NE(world->backgroundSurface, before);
    EXPECT_EQ(draw->GetSurfaceWidth(world->backgroundSurface), 400);
    // Without a camera target there is none afterwards either; near the corner the view stays
    // inside the level.
    world->SetCameraTarget(QFGeoPoint2D(-1, -1), 0);
    EXPECT_TRUE(world->ResizeView(320, 240));
    EXPECT_EQ(world->View().CameraTarget(), QFGeoPoint2D(-1, -1));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(340, 180));
    world->SetViewPosition(QFGeoPoint2D(680, 460));
    EXPECT_TRUE(world->ResizeView(400, 300));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(600, 400));
    // The next frame draws the new view whole.
    world->UpdateView();
    EXPECT_EQ(PlayGround(), MapUnderView());
}

// The graphics options leave the new screen size in the player's configuration, which the
// view reads itself; a size no screen has leaves the view as it was.
TEST_F(ViewTest, ResizingTakesTheScreenSizeOfTheGraphicConfiguration)
{
    struct Row {
        float width, height;
        bool resized;
    };
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const Row rows[] = {
        {400, 300, true},   {640.7f, 480.2f, true}, {1, 1, true},      {16384, 300, true},  {0, 300, false},
        {400, -600, false}, {16385, 300, false},    {nan, 300, false}, {400, 1e30f, false},
    };
    for (const Row& row : rows) {
        MakeWorld(320, 240, 1000, 700);
        apptest::GameDataDouble data;
        data.graphics.screenSize = QFGeoPoint2D(row.width, row.height);
        KTServiceSet set = KTServices::Current();
        set.gameData = &data;
        KTServiceScope scope(set);
        testsupport::CollectWarnings warnings;
        const std::string name = std::to_string(row.width) + " x " + std::to_string(row.height);
        EXPECT_EQ(world->ResizeView(), row.resized) << name;
        const QFGeoVector2D expected = row.resized
                                           ? QFGeoVector2D(std::floor(row.width), std::floor(row.height))
                                           : QFGeoVector2D(320, 240);
        EXPECT_EQ(world->View().Size(), expected) << name;
        EXPECT_EQ(draw->GetSurfaceWidth(world->backgroundSurface), static_cast<int>(expected.x)) << name;
        EXPECT_EQ(warnings.Saw("cannot hold the view"), !row.resized) << name;
        world.reset();
    }
}

// With an interface whose layout names a play ground, the view takes its size and shows at
// its corner; the screen size no longer counts.
TEST_F(ViewTest, ResizingTakesTheInterfacesPlayGround)
{
    struct Ground : fixtures::SilentInterface {
        QFGeoBoundingBox2D GetPlayGround() override { return QFGeoBoundingBox2D(10, 20, 810, 500); }
    } ground;
    MakeWorld(320, 240, 1000, 700);
    KTServiceSet set = KTServices::Current();
    set.ui = &ground;
    KTServiceScope scope(set);
    EXPECT_TRUE(world->ResizeView());
    EXPECT_EQ(world->View().Size(), QFGeoVector2D(800, 480));
    EXPECT_EQ(world->View().ScreenOffset(), QFGeoPoint2D(10, 20));
}

// A level lower than the view, with floor bands: a view centred above the level's top lies in
// the first band.
TEST_F(ViewTest, APositionAboveTheLevelIsInTheFirstBand)
{
    MakeWorld(800, 600, 1000, 480, 480, 32);
    for (float y : {-1.0f, -120.0f, -1e6f}) EXPECT_EQ(world->CoordinateToBand(y), 0u) << y;
    world->CenterViewOn(QFGeoPoint2D(500, 240));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(100, 0));
    EXPECT_EQ(world->GetViewBand(), 0u);
}

// A level smaller than the view: the centring leaves it at a negative position, no scroll
// moves it, and the part of the view beyond the level is drawn black, not read from outside
// the picture.
TEST_F(ViewTest, ALevelSmallerThanTheViewStaysWhereTheCentringPutIt)
{
    MakeWorld(320, 240, 200, 100);
    world->CenterViewOn(QFGeoPoint2D(100, 50));
    EXPECT_EQ(world->View().Position().x, -120.0f);
    EXPECT_EQ(world->View().Position().y, 0.0f);  // the band's top: one band, the whole level
    world->UpdateView();
    for (GameCommand c : {GameCommand::ScrollRight, GameCommand::ScrollLeft, GameCommand::ScrollDown}) {
        for (int i = 0; i < 5; ++i) {
            Command(c);
            world->UpdateView();
        }
        EXPECT_EQ(world->View().Position(), QFGeoPoint2D(-120, 0));
    }
    const std::vector<uint16_t> shown = PlayGround();
    for (int y = 0; y < 240; y += 7)
        for (int x = 0; x < 320; x += 5) {
            const int mx = x - 120, my = y;
            const uint16_t expected = mx >= 0 && mx < 200 && my < 100 ? MapPixel(mx, my) : 0;
            ASSERT_EQ(shown[size_t(y * 320 + x)], expected) << x << "," << y;
        }
}

// A grey zone of the level with an irregular mask, drawn onto the view's background.
KTGreyZone* AddGreyZone(KTEngine& world, float x0, float y0, float x1, float y1)
{
    auto* zone = new KTGreyZone;
    static_cast<QFGeoBoundingBox2D&>(*zone) = QFGeoBoundingBox2D(x0, y0, x1, y1);
    zone->mask.assign(size_t(zone->BytesPerRow()) * zone->Height(), 0);
    for (uint32_t y = 0; y < zone->Height(); ++y)
        for (uint32_t x = 0; x < zone->Width(); ++x)
            if ((x * x + 3 * y) % 7 < 4)
                zone->mask[y * zone->BytesPerRow() + x / 8] |= uint8_t(0x80u >> (x % 8));
    zone->maskSize = uint32_t(zone->mask.size());
    zone->SetSurfaces(world.backgroundSurface, world.mapSurface);
    world.Grid().AddGreyZone(zone);
    return zone;
}

TEST_F(ViewTest, AfterRandomScrollsTheBackgroundEqualsAFullRedraw)
{
    MakeWorld(320, 240, 1200, 900);
    KTGreyZone::SetTintColours(0x7BEF, 0x39E7);
    KTGreyZone* zones[] = {AddGreyZone(*world, 500, 300, 740, 481), AddGreyZone(*world, 97, 560, 413, 803)};
    // What a full redraw shows: the level picture, tinted where a zone nobody is in masks it.
    auto expected = [&] {
        std::vector<uint16_t> pixels = MapUnderView();
        const QFGeoPoint2D p = world->View().Position();
        for (KTGreyZone* zone : zones) {
            if (zone->occupants != 0) continue;
            for (int y = 0; y < 240; ++y)
                for (int x = 0; x < 320; ++x) {
                    const int zx = int(p.x) + x - int(zone->min.x), zy = int(p.y) + y - int(zone->min.y);
                    if (zx < 0 || zy < 0 || zx >= int(zone->Width()) || zy >= int(zone->Height())) continue;
                    if (!(zone->mask[size_t(zy) * zone->BytesPerRow() + size_t(zx) / 8] &
                          (0x80u >> (zx % 8))))
                        continue;
                    uint16_t& pixel = pixels[size_t(y * 320 + x)];
                    pixel = KTGreyZone::Tint(pixel, zone->TintColour(), 16);
                }
        }
        return pixels;
    };
    world->CenterViewOn(QFGeoPoint2D(600, 450));
    world->UpdateView();
    QFSeedRandom(7);
    const GameCommand keys[] = {GameCommand::ScrollDown, GameCommand::ScrollUp, GameCommand::ScrollRight,
                                GameCommand::ScrollLeft};
    int moved = 0, wrapped = 0, tinted = 0;
    for (int frame = 0; frame < 600; ++frame) {
        const int r = QFRandom() % 8;
        if (r < 4) Command(keys[r]);
        if (r == 4) Command(keys[QFRandom() % 4]), Command(keys[QFRandom() % 4]);
        if (frame % 97 == 50)
            world->SetCameraTarget(QFGeoPoint2D(float(QFRandom() % 880), float(QFRandom() % 660)), 0);
        // A character walks into the first room and out again: the zone is drawn while the
        // background is turned about its wrap point.
        if (frame == 180) zones[0]->Enter();
        if (frame == 400) zones[0]->Leave();
        const QFGeoPoint2D before = world->View().Position();
        world->UpdateView();
        if (world->View().Position() != before) ++moved;
        if (world->View().BackgroundWrap().x != 0.0f && world->View().BackgroundWrap().y != 0.0f) ++wrapped;
        ASSERT_GE(world->View().Position().x, 0.0f);
        ASSERT_GE(world->View().Position().y, 0.0f);
        ASSERT_LE(world->View().Position().x, 880.0f);
        ASSERT_LE(world->View().Position().y, 660.0f);
        if (frame % 50 == 49 || frame == 181 || frame == 401) {
            const std::vector<uint16_t> shown = expected();
            ASSERT_EQ(Background(), shown) << "frame " << frame;
            ASSERT_EQ(PlayGround(), shown) << "frame " << frame;
            if (shown != MapUnderView()) ++tinted;
        }
    }
    EXPECT_GT(moved, 100);
    EXPECT_GT(wrapped, 100);
    EXPECT_GE(tinted, 3);
}

// Without grey zones a scroll's strips and the copy to the screen are one pass over the rows;
// what it leaves on the background and the screen is what a full redraw shows, on every side
// and across the wrap point. Where the pass does not apply it does nothing and says so.
TEST_F(ViewTest, AScrollInOnePassShowsWhatAFullRedrawShows)
{
    MakeWorld(320, 240, 1200, 900);
    world->CenterViewOn(QFGeoPoint2D(600, 450));
    world->UpdateView();
    struct Case {
        float dx, dy;
        bool applies;
    };
    // On the level throughout; all but the first come back to where they started.
    const Case cases[] = {{7, 5, true},      {6, 6, true},     {-6, 6, true},    {6, -6, true},
                          {-6, -6, true},    {0, 13, true},    {0, -13, true},   {29, 0, true},
                          {-29, 0, true},    {319, 0, true},   {-319, 0, true},  {0, 239, true},
                          {0, -239, true},   {-170, 97, true}, {170, -97, true}, {150, -200, true},
                          {-150, 200, true}, {0, 0, false},    {320, 0, false},  {0, -240, false}};
    int wrapped = 0;
    for (const Case& c : cases) {
        const std::string where = std::to_string(c.dx) + ", " + std::to_string(c.dy);
        world->View().KeepPosition();
        const QFGeoPoint2D from = world->View().Position(), wrap = world->View().BackgroundWrap();
        world->View().SetPosition(from + QFGeoVector2D(c.dx, c.dy));
        ASSERT_EQ(world->View().Position(), from + QFGeoVector2D(c.dx, c.dy)) << where;
        ASSERT_EQ(world->ScrollAndPresentBackground(), c.applies) << where;
        if (!c.applies) {
            EXPECT_EQ(world->View().BackgroundWrap(), wrap) << where;
            world->View().SetPosition(from);
            continue;
        }
        const std::vector<uint16_t> shown = MapUnderView();
        ASSERT_EQ(Background(), shown) << where;
        ASSERT_EQ(PlayGround(), shown) << where;
        if (world->View().BackgroundWrap().x != 0.0f && world->View().BackgroundWrap().y != 0.0f) ++wrapped;
    }
    EXPECT_GT(wrapped, 10);
    // A grey zone may mask the strips: the strips and the copy go apart.
    AddGreyZone(*world, 500, 300, 740, 481);
    world->View().KeepPosition();
    world->View().SetPosition(world->View().Position() + QFGeoVector2D(6, 6));
    EXPECT_FALSE(world->ScrollAndPresentBackground());
}

struct EndRecorder : KTTimedElement {
    int32_t StepsLeft() const override { return 0; }
    void SetStepsLeft(int32_t) override {}
    void End() override { ++ended; }
    int ended = 0;
};

TEST_F(ViewTest, ACameraMoveStopsOnItsTarget)
{
    MakeWorld(320, 240, 2000, 1500);
    struct Case {
        QFGeoPoint2D target;
        uint16_t speed;
    } cases[] = {{{1237, 801}, 0}, {{3, 1259}, 0}, {{500, 500}, 7}, {{0, 0}, 0}};
    for (const Case& c : cases) {
        EndRecorder recorder;
        world->View().SetCameraElement(&recorder);
        world->SetCameraTarget(c.target, c.speed);
        int frames = 0;
        while (world->View().CameraTarget().x != -1.0f && frames < 1000) {
            world->UpdateView();
            ++frames;
        }
        EXPECT_EQ(world->View().Position(), c.target);
        EXPECT_EQ(recorder.ended, 1);
        EXPECT_EQ(world->View().CameraElement(), nullptr);
        EXPECT_EQ(world->View().CameraSpeed(), 1.0f);
        EXPECT_EQ(PlayGround(), MapUnderView());
    }
    // A target outside the level ends the move at the step that would leave it.
    world->SetCameraTarget(QFGeoPoint2D(5000, 0), 0);
    for (int i = 0; i < 1000 && world->View().CameraTarget().x != -1.0f; ++i) world->UpdateView();
    EXPECT_EQ(world->View().CameraTarget().x, -1.0f);
    EXPECT_LE(world->View().Position().x, 2000.0f - 320.0f);
    EXPECT_GT(world->View().Position().x, 2000.0f - 320.0f - 32.0f);
}

TEST_F(ViewTest, ReleasedKeysDecayFromStep31In31Frames)
{
    // Large enough that the whole run and its decay stay clear of the level's edges.
    MakeWorld(320, 240, 2000, 2000);
    world->CenterViewOn(QFGeoPoint2D(160, 120));
    world->UpdateView();
    for (int i = 0; i < 40; ++i) {
        Command(GameCommand::ScrollRight);
        Command(GameCommand::ScrollDown);
        world->UpdateView();
    }
    EXPECT_EQ(world->Scroll().horizontalSteps, 31u);
    EXPECT_EQ(world->Scroll().verticalSteps, 31u);
    EXPECT_EQ(world->Scroll().vector.x, 32.0f);
    const QFGeoPoint2D held = world->View().Position();
    float expected = 0;
    for (int i = 30; i >= 0; --i) expected += world->Scroll().firstSteps[size_t(i)];
    int frames = 0;
    while (world->Scroll().horizontalSteps != 0) {
        world->UpdateView();
        ++frames;
        ASSERT_LE(frames, 40);
    }
    EXPECT_EQ(frames, 31);
    EXPECT_EQ(world->Scroll().verticalSteps, 0u);
    EXPECT_EQ(world->View().Position().x - held.x, expected);
    EXPECT_EQ(world->View().Position().y - held.y, expected);
    const QFGeoPoint2D rest = world->View().Position();
    world->UpdateView();
    EXPECT_EQ(world->View().Position(), rest);
    EXPECT_EQ(PlayGround(), MapUnderView());

    // Turning back starts the run again from rest.
    Command(GameCommand::ScrollRight);
    world->UpdateView();
    Command(GameCommand::ScrollLeft);
    EXPECT_EQ(world->Scroll().horizontalSteps, 0u);
    EXPECT_EQ(world->Scroll().horizontalReverse, 1u);
}

// A key step as large as the view height forces a full redraw and stops both counters.
TEST_F(ViewTest, AKeyStepLargerThanTheViewRedrawsWhole)
{
    MakeWorld(320, 20, 1000, 1000);
    world->UpdateView();
    bool forced = false;
    for (int i = 0; i < 40 && !forced; ++i) {
        Command(GameCommand::ScrollRight);
        Command(GameCommand::ScrollDown);
        if (world->Scroll().vector.y > 20.0f) {
            forced = true;
            EXPECT_EQ(world->View().ScrollState(), 3u);
            EXPECT_EQ(world->Scroll().verticalSteps, 0u);
            EXPECT_EQ(world->Scroll().horizontalSteps, 0u);
        }
        world->UpdateView();
    }
    EXPECT_TRUE(forced);
    EXPECT_EQ(PlayGround(), MapUnderView());
}

struct DrawnElement : TestElement {
    DrawnElement(float z, std::vector<int32_t>& into, bool shown) : TestElement(1, z), log(into)
    {
        SetDisplayed(shown, true);
    }
    void Display() override
    {
        EXPECT_EQ(KTEngine::CurrentSceneFrame().surface, 0);
        log.push_back(Id());
    }
    std::vector<int32_t>& log;
};

TEST_F(ViewTest, TheSceneDrawsTheDisplayListBackToFront)
{
    MakeWorld(320, 240, 1000, 1000);
    std::vector<int32_t> log;
    const float depths[] = {50, 10, 30, 10, 80};
    const bool shown[] = {true, true, true, true, false};
    std::vector<DrawnElement*> elements;
    for (int i = 0; i < 5; ++i) {
        elements.push_back(new DrawnElement(depths[i], log, shown[i]));
        world->AddElement(elements.back(), false, true, -1);
    }
    world->SetViewPosition(QFGeoPoint2D(100, 200));
    world->ReleasePointer();
    world->UpdateView();
    const std::vector<int32_t> expected = {elements[1]->Id(), elements[3]->Id(), elements[2]->Id(),
                                           elements[0]->Id()};
    EXPECT_EQ(log, expected);
    EXPECT_TRUE(world->View().TakesPointer());
    EXPECT_EQ(KTEngine::CurrentSceneFrame().viewBox.min, QFGeoPoint2D(100, 200));
    EXPECT_EQ(KTEngine::CurrentSceneFrame().screenOffset, QFGeoPoint2D(40, 30));
    // The hidden one stays in the list.
    EXPECT_EQ(world->DisplayList().size(), 5u);
    // Depths change: the next frame sorts again.
    elements[4]->SetDisplayed(true, true);
    elements[4]->depth = 0;
    log.clear();
    world->UpdateView();
    ASSERT_EQ(log.size(), 5u);
    EXPECT_EQ(log.front(), elements[4]->Id());
}

TEST_F(ViewTest, GetViewRectAndSetViewPosition)
{
    MakeWorld(320, 240, 1000, 1000);
    QFGeoBoundingBox2D box;
    world->GetViewRect(box);
    EXPECT_EQ(box.min, QFGeoPoint2D(0, 0));
    EXPECT_EQ(box.max, QFGeoPoint2D(320, 240));
    world->SetViewPosition(QFGeoPoint2D(10.9f, -3.2f));
    EXPECT_EQ(world->View().Position(), QFGeoPoint2D(10, -4));
}

// A box selection shows as four edges in the colour of its sense, cut to the play ground.
TEST_F(ViewTest, TheRubberBandIsDrawnInItsColourAndCutToThePlayGround)
{
    MakeWorld(320, 240, 1000, 1000);
    world->CenterViewOn(QFGeoPoint2D(500, 500));  // view position (340, 380)
    struct Case {
        bool selecting;
        uint16_t colour;
    } cases[] = {{true, 1847}, {false, 883}};
    for (const Case& c : cases) {
        world->View().SetBoxDrag(true);
        world->View().SetLeftDrag(c.selecting);
        // From inside the view to beyond its right and bottom edges.
        world->View().SetDragBox(QFGeoPoint2D(400, 420), QFGeoPoint2D(900, 900));
        world->UpdateView();
        const std::vector<uint16_t> shown = PlayGround();
        auto at = [&](int x, int y) { return shown[size_t(y * 320 + x)]; };
        // Screen (100, 70) to the play ground's last column and row, in view coordinates
        // (60, 40) to (319, 239).
        EXPECT_EQ(at(60, 40), c.colour);
        EXPECT_EQ(at(200, 40), c.colour);
        EXPECT_EQ(at(60, 150), c.colour);
        EXPECT_EQ(at(319, 150), c.colour);
        EXPECT_EQ(at(200, 239), c.colour);
        EXPECT_EQ(at(200, 150), MapPixel(340 + 200, 380 + 150));
        EXPECT_EQ(at(59, 40), MapPixel(340 + 59, 380 + 40));
    }
    world->View().SetBoxDrag(false);
    world->UpdateView();
    EXPECT_EQ(PlayGround(), MapUnderView());
}

// The hover follows the pointer's map point when the view scrolls under a pointer the world
// takes, and only then.
TEST_F(ViewTest, AScrollUnderThePointerBringsTheHoverUpToDate)
{
    MakeWorld(320, 240, 1000, 1000);
    world->CenterViewOn(QFGeoPoint2D(500, 500));
    // The pointer rests on the screen; the hover's map point moves with the view.
    auto hovered = [&] { return world->PointerPosition().x; };
    world->UpdateView();  // the first frame redraws whole
    world->UpdateView();  // static
    EXPECT_EQ(hovered(), 0.0f);
    Command(GameCommand::ScrollRight);
    world->UpdateView();
    const float afterScroll = hovered();
    EXPECT_EQ(afterScroll, world->GetPointerMapPoint().x);
    EXPECT_NE(afterScroll, 0.0f);
    world->ReleasePointer();
    world->Scroll().vector = QFGeoVector2D(6, 0);
    world->SetScrollState(2);
    world->UpdateView();
    EXPECT_EQ(hovered(), afterScroll);
}

}  // namespace
