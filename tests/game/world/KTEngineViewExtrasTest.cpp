// What a frame adds around the view, over a headless draw manager with a recording sound system
// and interface:
// the sound listener, the movie effect, the centred picture, the group colour squares, the drag
// and drop surface, and the camera following an element of its own motion.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "PatternedWorld.h"
#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFResourceManager.h"
#include "WorldFixture.h"
#include "game/world/KTWorldServices.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"
#include "tools/SilentInterface.h"

using namespace worldtest;

namespace {

// Keeps the box of each Draw call. The deletion count is a reference into the interface that made
// the effect, because it is read after the effect itself is gone.
class RecordingMovieEffect : public KTWorldMovieEffect {
public:
    explicit RecordingMovieEffect(int& deletions) : deleted(deletions) {}
    ~RecordingMovieEffect() override { ++deleted; }
    void Draw(const QFGeoBoundingBox2D& box) override { boxes.push_back(box); }
    bool Serialize(QFFile&) override { return true; }
    std::vector<QFGeoBoundingBox2D> boxes;
    int& deleted;
};

// The in-game interface for its lifetime.
class RecordingInterface : public fixtures::SilentInterface {
public:
    // m_installed is declared last, so the other fields have their values before the interface is
    // put in place and are still alive when the scope ends.
    RecordingInterface() : m_installed(WithInterface(this)) {}
    std::unique_ptr<KTWorldMovieEffect> CreateMovieEffect() override
    {
        ++created;
        auto effect = std::make_unique<RecordingMovieEffect>(deletedEffects);
        // The caller owns the effect; this plain pointer is good only until the world is deleted.
        effect_ = effect.get();
        return effect;
    }
    int32_t RootSurface() override { return root; }
    // A negative overlay stands for none: the call returns false and leaves surface untouched. 0
    // counts as a surface.
    bool CurrentOverlaySurface(int32_t& surface) override
    {
        if (overlay < 0) return false;
        surface = overlay;
        return true;
    }
    void DrawDragDrop(int32_t surface) override { dragSurfaces.push_back(surface); }

    int created = 0, deletedEffects = 0;
    RecordingMovieEffect* effect_ = nullptr;
    int32_t root = 7, overlay = -1;
    std::vector<int32_t> dragSurfaces;

private:
    static KTServiceSet WithInterface(KTInterfaceServices* ui)
    {
        // Copies the services in force and replaces only the interface, so the others stay in use.
        KTServiceSet set = KTServices::Current();
        set.ui = ui;
        return set;
    }
    KTServiceScope m_installed;
};

// An element that stands somewhere, may move on its own and may fall.
class Followed : public TestElement {
public:
    Followed(uint32_t kind, QFGeoPoint2D point) : TestElement(kind), at(point) {}
    bool Standing(QFGeoPoint2D& point, uint16_t& floor, QFGeoBoundingBox2D&) const override
    {
        point = at;
        floor = 0;
        return true;
    }
    bool IsDead() const override { return dead; }
    bool IsUnconscious() const override { return unconscious; }
    bool SpriteMotion(QFGeoVector2D& m) const override
    {
        m = motion;
        return moving;
    }
    float GetMoveSpeed() const override { return speed; }
    QFGeoPoint2D at;
    bool dead = false, unconscious = false, moving = false;
    QFGeoVector2D motion;
    float speed = 0.0f;
};

// The world draws with the base's draw manager and host, so TearDown deletes the world first, then
// the resource manager, and only then runs the base's part. sound and ui outlive the world: its
// construction already reports to sound, and deleting its movie effect counts into ui.
class ViewExtrasTest : public testsupport::HeadlessScreenTest {
protected:
    void TearDown() override
    {
        world.reset();
        resources.reset();
        HeadlessScreenTest::TearDown();
    }
    void MakeWorld(uint16_t viewW, uint16_t viewH, uint16_t levelW, uint16_t levelH, int32_t bandH = 0,
                   int32_t bandG = 0)
    {
        world = MakePatternedWorld(*draw, *host, viewW, viewH, levelW, levelH, bandH, bandG);
    }
    std::vector<uint16_t> Screen()
    {
        // Surface 0 is the screen. The pixels come row by row, so (x, y) is at y * 800 + x.
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(0, 0, 800, 600));
    }

    std::unique_ptr<QFResourceManager> resources;
    RecordingSound sound;
    RecordingInterface ui;
    std::unique_ptr<KTEngine> world;
};

TEST_F(ViewExtrasTest, TheListenerGetsTheViewCentreAndItsBandEveryFrame)
{
    // Bands 480 high with gaps of 32 begin every 512, at 0, 512 and 1024. That puts y 700 in band
    // 1 and y 1300 in band 2.
    MakeWorld(320, 240, 1000, 1536, 480, 32);
    // The world's construction puts the listener at the centre of the play ground.
    ASSERT_EQ(sound.listeners.size(), 1u);
    EXPECT_EQ(sound.listeners[0].first, QFGeoPoint2D(160, 120));
    EXPECT_EQ(sound.listeners[0].second, 0u);
    world->CenterViewOn(QFGeoPoint2D(500, 700));
    const QFGeoPoint2D start = world->View().Position();
    // The view starts at y 580 and goes down to 680 at most. Its lower edge then is at 920, above
    // the band's end at 992, so the band stays 1 in every frame.
    world->SetCameraTarget(QFGeoPoint2D(start.x + 200, start.y + 100), 0);
    for (int frame = 0; frame < 12; ++frame) {
        world->UpdateView();
        // One entry from the construction and one per frame, so neither CenterViewOn nor
        // SetCameraTarget reports to the listener by itself.
        ASSERT_EQ(sound.listeners.size(), size_t(frame + 2));
        const QFGeoPoint2D centre(world->View().Position().x + 160, world->View().Position().y + 120);
        EXPECT_EQ(sound.listeners.back().first, centre) << frame;
        EXPECT_EQ(sound.listeners.back().second, 1u) << frame;
    }
    EXPECT_NE(world->View().Position(), start);
    // Another floor: its band goes with the centre.
    world->CenterViewOn(QFGeoPoint2D(500, 1300));
    world->UpdateView();
    EXPECT_EQ(sound.listeners.back().first,
              QFGeoPoint2D(world->View().Position().x + 160, world->View().Position().y + 120));
    EXPECT_EQ(sound.listeners.back().second, 2u);
}

TEST_F(ViewExtrasTest, TheMovieEffectIsDrawnOverThePlayGroundOnTheScreenAndOwnedByTheWorld)
{
    // The play ground starts at (40, 30) on the screen, so a view of 320 by 240 ends at (360,
    // 270).
    MakeWorld(320, 240, 1000, 1000);
    // Wherever the view is on the map, the effect is given the play ground's place on the screen.
    world->SetViewPosition(QFGeoPoint2D(100, 200));
    world->UpdateView();
    world->SetViewPosition(QFGeoPoint2D(130, 210));
    world->UpdateView();
    ASSERT_EQ(ui.created, 1);
    ASSERT_EQ(ui.effect_->boxes.size(), 2u);
    for (const QFGeoBoundingBox2D& box : ui.effect_->boxes) {
        EXPECT_EQ(box.min, QFGeoPoint2D(40, 30));
        EXPECT_EQ(box.max, QFGeoPoint2D(360, 270));
    }
    EXPECT_EQ(world->MovieEffect(), ui.effect_);
    world.reset();
    EXPECT_EQ(ui.deletedEffects, 1);
}

// Picture pixels keep the top bit set, so that none is the key or the marker by chance.
fixtures::Picture565 CentredPicture(uint16_t w, uint16_t h)
{
    // Steps of 5 across and 3 down make neighbours differ, so a picture drawn one pixel off is
    // noticed. The two special pixels overwrite the start of row 0, so w must be at least 2.
    fixtures::Picture565 p;
    p.width = w;
    p.height = h;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            p.pixels.push_back(static_cast<uint16_t>(0x8000 | ((x * 5 + y * 3) & 0x7FFF)));
    p.pixels[0] = 31;      // the marker: what lies under it is darkened to half
    p.pixels[1] = 0x07C0;  // the key: left out
    return p;
}

TEST_F(ViewExtrasTest, TheCentredPictureLandsInTheMiddleOfTheViewClippedToTheScreen)
{
    testsupport::ScratchDir dir;
    const fixtures::Picture565 small = CentredPicture(61, 41), large = CentredPicture(900, 700);
    fixtures::ResFileBuilder builder;
    builder.PictureList(KTEngine::CentredPictureResource, 0,
                        {fixtures::PictureRecord(small, 0), fixtures::PictureRecord(large, 0)});
    testsupport::WriteFile(dir / "pictures.res", builder.Build());
    resources = std::make_unique<QFResourceManager>(*host);
    ASSERT_TRUE(resources->AddResourceFile(dir / "pictures.res"));
    MakeWorld(320, 240, 1000, 1000);
    world->SetViewPosition(QFGeoPoint2D(100, 100));

    // The large picture's corner falls at (-250, -200): its columns from 250 on show from screen
    // column 0 to 649, its rows from 200 on in rows 0 to 499. Its marker and key pixels are off
    // the screen, so only the small picture checks those.
    struct Case {
        int32_t state;
        const fixtures::Picture565* picture;
        int x, y;  // where the picture's corner lands, maybe off the screen
    } cases[] = {
        {0, &small, 40 + 129, 30 + 99},   // 320 - 61 and 240 - 41 halved, floored
        {1, &large, 40 - 290, 30 - 230},  // larger than the screen: clipped on every side
        {5, nullptr, 0, 0},               // a state the resource does not hold
    };
    for (const Case& c : cases) {
        // Blanked so that nothing an earlier case drew around the play ground stays in the
        // baseline. The view does not move between the two frames, so a difference between before
        // and after comes from the picture.
        draw->Fill(0, nullptr, 0, 0);
        world->View().SetCentredPicture(-1);
        world->UpdateView();
        const std::vector<uint16_t> before = Screen();
        world->View().SetCentredPicture(c.state);
        world->UpdateView();
        const std::vector<uint16_t> after = Screen();
        for (int y = 0; y < 600; ++y)
            for (int x = 0; x < 800; ++x) {
                const int px = x - c.x, py = y - c.y;
                const size_t at = size_t(y * 800 + x);
                const bool inside =
                    c.picture && px >= 0 && py >= 0 && px < c.picture->width && py < c.picture->height;
                if (!inside || (px == 1 && py == 0)) {
                    ASSERT_EQ(after[at], before[at]) << c.state << ": " << x << "," << y;
                } else if (px == 0 && py == 0) {
                    // Splits the 5-6-5 pixels into red, green and blue and allows 1 either way for
                    // rounding: red 31 halves to 15, and 14 to 16 pass.
                    const uint16_t d = before[at], s = after[at];
                    EXPECT_NEAR(s >> 11, (d >> 11) / 2, 1) << c.state;
                    EXPECT_NEAR((s >> 5) & 63, ((d >> 5) & 63) / 2, 1) << c.state;
                    EXPECT_NEAR(s & 31, (d & 31) / 2, 1) << c.state;
                } else {
                    ASSERT_EQ(after[at], c.picture->pixels[size_t(py * c.picture->width + px)])
                        << c.state << ": " << x << "," << y;
                }
            }
    }
}

TEST_F(ViewExtrasTest, GroupSlotsFillTheirSquaresAtTheBottomOfTheScreen)
{
    MakeWorld(800, 600, 1000, 1000);
    world->View().SetScreenOffset(QFGeoPoint2D(0, 0));
    world->UpdateView();
    const std::vector<uint16_t> before = Screen();
    testsupport::CollectWarnings warnings;
    // Slots are 50 pixels wide, 16 across the 800 of the screen: slot 3 fills x 150 to 199 and
    // slot 15 fills 750 to 799, both in y 550 to 599.
    world->SetGroupSlot(0, 0xF800);
    world->SetGroupSlot(3, 0x07E0);
    world->SetGroupSlot(15, 0x001F);
    world->SetGroupSlot(16, 0xFFFF);  // out of range: warned, nothing kept
    EXPECT_EQ(warnings.Count("Group slot 16"), 1u);
    world->UpdateView();
    const std::vector<uint16_t> after = Screen();
    for (int y = 0; y < 600; ++y)
        for (int x = 0; x < 800; ++x) {
            const size_t at = size_t(y * 800 + x);
            const int slot = x / 50;
            // 0 means an empty slot, whose square shows what was there before.
            const uint16_t colour = y >= 550 ? world->View().GroupSlots()[size_t(slot)] : 0;
            ASSERT_EQ(after[at], colour != 0 ? colour : before[at]) << x << "," << y;
        }
}

TEST_F(ViewExtrasTest, DragAndDropDrawsOnTheOverlayOrTheRoot)
{
    KTWorldServices services;
    services.UpdateDragDrop();  // no world yet: nothing
    EXPECT_TRUE(ui.dragSurfaces.empty());
    services.CreateWorld();
    struct Case {
        int32_t overlay, root, expected;
    } cases[] = {{-1, 7, 7}, {12, 7, 12}, {-1, 0, 0}, {0, 9, 0}};
    // The overlay wins whenever there is one, even surface 0 as in the last case; otherwise the
    // root is used, 0 included.
    for (const Case& c : cases) {
        ui.overlay = c.overlay;
        ui.root = c.root;
        services.UpdateDragDrop();
        ASSERT_FALSE(ui.dragSurfaces.empty());
        EXPECT_EQ(ui.dragSurfaces.back(), c.expected) << c.overlay << " " << c.root;
    }
    EXPECT_EQ(ui.dragSurfaces.size(), 4u);
    // The mission start's companion is still the world's.
    EXPECT_NE(services.World()->Companions().start, nullptr);
}

TEST_F(ViewExtrasTest, AFollowedNpcThatFallsStopsTheFollowInTheSameFrame)
{
    struct Case {
        uint32_t kind;
        bool dead, unconscious, stops;
    } cases[] = {
        {KTElementKind::Civilian, true, false, true},
        {KTElementKind::Soldier, false, true, true},
        {KTElementKind::Civilian, false, false, false},
        {KTElementKind::PlayerCharacter, true, false, false},  // only NPCs are dropped
    };
    for (const Case& c : cases) {
        MakeWorld(320, 240, 4000, 4000);
        world->SetViewPosition(QFGeoPoint2D(1000, 1000));
        world->UpdateView();  // the first frame redraws whole, without moving
        // It stands 600 to the right of where the view should show it, so the view is still short
        // of it after the first follow frame and must go on moving where the follow does not stop.
        auto* element = new Followed(c.kind, QFGeoPoint2D(1000 + 160 + 600, 1000 + 120));
        world->AddElement(element, false, true, -1);
        world->View().SetFollowedElement(element->Id());
        world->View().SetFollowMode(1);
        world->View().SetFollowScreenPoint(QFGeoPoint2D(160, 120));
        world->UpdateView();
        const QFGeoPoint2D followed = world->View().Position();
        EXPECT_GT(followed.x, 1000.0f);
        // The fall comes between two frames. The next UpdateView has to notice it before moving
        // the view, or the position would differ from followed.
        element->dead = c.dead;
        element->unconscious = c.unconscious;
        world->UpdateView();
        if (c.stops) {
            EXPECT_EQ(world->View().FollowedElement(), -1);
            EXPECT_EQ(world->View().FollowMode(), 0u);
            EXPECT_EQ(world->View().Position(), followed);
        } else {
            EXPECT_EQ(world->View().FollowedElement(), element->Id());
            EXPECT_GT(world->View().Position().x, followed.x);
        }
    }
}

// The element stands at the view position plus the follow screen point plus an offset, its
// sprite moving by m (or standing).
TEST_F(ViewExtrasTest, FollowPlanningWithTheElementsOwnMotion)
{
    // velocity is the whole-pixel step of the view in one frame. For a standing element, exact
    // thirtieths of 300, 60 and 30 would be 10, 2 and 1; the expected 9, 1 and 0 come from
    // flooring values just below those. A moving element gives its own speed on each axis, with
    // the sign of the offset: 6.5 becomes 6 to the right but -7 upwards, since flooring always
    // goes down.
    struct Case {
        const char* name;
        QFGeoVector2D offset;
        bool moving;
        // An axis on which the motion runs against the offset, such as 300 with -4, gets no step.
        // Offsets of 1 or less in size are used in place of the speed, so 0.5 floors to 0 and -0.5
        // to -1.
        QFGeoVector2D motion;
        float speed;
        QFGeoVector2D velocity;
        // 0 where both axes came out as 0 and nothing was planned; a planned step leaves it at 14.
        uint16_t countdown;  // after the frame
    } cases[] = {
        {"standing: a thirtieth, floored", {300, -150}, false, {0, 0}, 9.0f, {9, -5}, 14},
        {"a zero motion counts as standing", {60, 30}, true, {0, 0}, 9.0f, {1, 0}, 14},
        {"moving away: both axes at its speed", {300, -150}, true, {4, 0}, 6.5f, {6, -7}, 14},
        {"the other speed", {-300, 150}, true, {0, 3}, 12.0f, {-12, 12}, 14},
        {"coming on both axes: nothing planned", {300, -150}, true, {-4, 2}, 6.5f, {0, 0}, 0},
        {"one axis cut, the other below 1", {300, 0.5f}, true, {-4, 0}, 6.5f, {0, 0}, 0},
        {"exactly 1 keeps its value", {1, -40}, true, {3, 0}, 6.5f, {1, -7}, 14},
        {"below 1 is floored", {-0.5f, 200}, true, {0, 5}, 6.5f, {-1, 6}, 14},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeWorld(320, 240, 4000, 4000);
        const QFGeoPoint2D view(1000, 1000), screen(160, 120);
        world->SetViewPosition(view);
        world->UpdateView();  // the first frame redraws whole, without moving
        auto* element = new Followed(KTElementKind::Civilian, QFGeoPoint2D(view.x + screen.x + c.offset.x,
                                                                           view.y + screen.y + c.offset.y));
        element->moving = c.moving;
        element->motion = c.motion;
        element->speed = c.speed;
        world->AddElement(element, false, true, -1);
        world->View().SetFollowedElement(element->Id());
        world->View().SetFollowMode(1);
        world->View().SetFollowScreenPoint(screen);
        world->UpdateView();
        EXPECT_EQ(world->View().FollowVelocity().x, c.velocity.x);
        EXPECT_EQ(world->View().FollowVelocity().y, c.velocity.y);
        EXPECT_EQ(world->View().FollowCountdown(), c.countdown);
        // The step is taken in the same frame that plans it.
        EXPECT_EQ(world->View().Position(), view + c.velocity);
    }
}

}  // namespace
