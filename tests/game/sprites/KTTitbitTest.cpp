// The titbits: the cap on splinters, each type's tick and launch, the blit by type, following an
// element, the saved list and the manager's end, over the demo bank's titbit frames.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "QFLibNG/QFRandom.h"
#include "SpriteScriptFixture.h"
#include "game/app/IWorldFrameClock.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelSprite.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTTitbit.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

using namespace KTTitbitType;

// An element of the world: a sprite standing somewhere and its depth.
struct Followed : IDisplayable {
    // Titbits reach this sprite through ElementSprite; the tests move an element by writing the
    // sprite's placement directly.
    KTSprite sprite{0u};
    void Display() override {}
    // A constant, so the tests can tell a titbit drawn before its element (depth below 100) from
    // one drawn after it (above 100).
    float GetDepth() override { return 100.0f; }
};

// The world as the titbits see it: its display list, two elements by id, a frame clock.
class TitbitWorld : public KTSpriteWorld, public IWorldFrameClock {
public:
    // Makes this object the current world and the frame clock. The fixture declares it ahead of
    // the manager, so both are in place before a titbit is made and remain until the manager has
    // gone.
    TitbitWorld()
    {
        KTSpriteWorld::SetCurrent(this);
        IWorldFrameClock::SetInstance(this);
    }
    ~TitbitWorld() override
    {
        KTSpriteWorld::SetCurrent(nullptr);
        IWorldFrameClock::SetInstance(nullptr);
    }
    // The value comes back as the first number of the shadow blit in EachTypeBlitsItsOwnWay, which
    // proves that the shadow takes its colour from the world.
    uint16_t GetShadowColour() const override { return 0x1234; }
    void AddToDisplayList(IDisplayable* d) override { list.push_back(d); }
    // Drops each entry equal to the pointer and keeps the order of the rest. The list does not own
    // its entries, so a titbit that ended without this call would leave a dangling pointer here.
    void RemoveFromDisplayList(IDisplayable* d) override
    {
        list.erase(std::remove(list.begin(), list.end(), d), list.end());
    }
    // An id without an element gives null. The tests pass -1 for a titbit that follows nothing,
    // and no element is ever added under that id.
    KTSprite* ElementSprite(int32_t id) const override
    {
        auto it = elements.find(id);
        return it == elements.end() ? nullptr : &it->second->sprite;
    }
    IDisplayable* ElementDisplayable(int32_t id) const override
    {
        auto it = elements.find(id);
        return it == elements.end() ? nullptr : it->second.get();
    }
    uint32_t GetFrameCounter() const override { return frame; }

    std::vector<IDisplayable*> list;
    // Held by pointer, so the references handed out by AddElement stay valid while other elements
    // are added. Adding under an id already in use destroys the former element.
    std::map<int32_t, std::unique_ptr<Followed>> elements;
    // Moves only when a test changes it, so a fade advances by exactly the frames the test counts,
    // however many ticks run.
    uint32_t frame = 0;
};

// The draw manager's blits, recorded; surfaces are made on a real draw manager, so that the
// sprites can draw into them.
class RecordingCanvas : public KTLevelCanvas {
public:
    // The meaning of a and b depends on the kind: for "software" they are the value and the alpha,
    // for "alpha" a is the id of the alpha surface, for "translucent" a is the percentage. The
    // last two kinds leave b at 0.
    struct Blit {
        std::string kind;
        int32_t source, target;
        int32_t a, b;
        uint32_t flags;
    };
    // Keeps a reference only, so the draw manager has to outlive the canvas.
    explicit RecordingCanvas(QFDrawManager& manager) : draw(manager) {}
    int32_t CreateSurface(uint16_t w, uint16_t h) override
    {
        return draw.CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
    }
    bool DeleteSurface(int32_t id) override { return draw.DeleteSurface(id); }
    // Like the two blits below, it records the call and reports success without touching a pixel.
    // The boxes are not recorded, so no test here checks where a blit lands.
    bool BlitSoftware(int32_t source, const QFGeoBoundingBox2D&, int32_t target, const QFGeoBoundingBox2D&,
                      uint16_t value, uint16_t alpha, uint32_t flags) override
    {
        blits.push_back({"software", source, target, value, alpha, flags});
        return true;
    }
    bool AlphaBlit(int32_t source, const QFGeoBoundingBox2D&, int32_t target, const QFGeoBoundingBox2D&,
                   int32_t alpha, uint32_t flags) override
    {
        blits.push_back({"alpha", source, target, alpha, 0, flags});
        return true;
    }
    bool BlitTranslucent(int32_t source, const QFGeoBoundingBox2D&, int32_t target, const QFGeoBoundingBox2D&,
                         uint16_t percent, uint32_t flags) override
    {
        blits.push_back({"translucent", source, target, percent, 0, flags});
        return true;
    }
    QFDrawManager& draw;
    std::vector<Blit> blits;
};

class Titbits : public spritetest::SpriteScriptTest {
protected:
    // Sets up from the bottom: scripts on disk, then the pixel format, the draw manager, the
    // canvas that refers to it and the titbit manager that is given the canvas. The format is set
    // before Init runs.
    Titbits()
    {
        // Every splinter file gets the window splinters' profile.
        for (const fixtures::DemoTitbitScript& s : fixtures::DemoTitbitScripts()) {
            Write(s.file, s.script);
            if (s.file == "splinter window")
                for (const char* other : {"splinter cement", "splinter ceramic", "splinter feather",
                                          "splinter glass", "splinter leaf", "splinter newspaper",
                                          "splinter confetti", "splinter wood", "splinter grenade"})
                    Write(other, s.script);
        }
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        draw->Init(320, 240, 1);
        canvas = std::make_unique<RecordingCanvas>(*draw);
        manager = std::make_unique<KTTitbitManager>(canvas.get());
    }
    // Takes down in the reverse order, as each object relies on the one made before it. The world
    // is still alive here, which the manager needs in order to take its remaining titbits out of
    // the display list.
    ~Titbits() override
    {
        manager.reset();
        canvas.reset();
        draw.reset();
    }
    // The types in list order, which is the order of creation, oldest first.
    std::vector<int32_t> Types() const
    {
        std::vector<int32_t> out;
        for (const KTTitbit* t : manager->Titbits()) out.push_back(t->Type());
        return out;
    }
    // The manager owns the titbit. The pointer dangles once a tick, DeleteAll or the manager's end
    // removes it, so tests must stop using it then.
    KTTitbit* Splinter(float x = 100) { return KTTitbit::Launch(WindowSplinters, QFVector3(x, 100, 10), -1); }
    // Puts an element at a world position and registers it under the id. The flag marks the world
    // position as the valid one before Update works on the placement. The reference lasts until
    // the id is given again or the world ends.
    Followed& AddElement(int32_t id, const QFVector3& at)
    {
        auto element = std::make_unique<Followed>();
        element->sprite.placement.worldPosition = at;
        element->sprite.placement.placementFlags = KTPlacementValid::World;
        element->sprite.placement.Update();
        Followed& out = *element;
        world.elements[id] = std::move(element);
        return out;
    }

    TitbitWorld world;
    KTFastFindGrid grid;  // no level: every ray reaches the ground at height 0
    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<RecordingCanvas> canvas;
    std::unique_ptr<KTTitbitManager> manager;
};

TEST_F(Titbits, TheCapKeepsTheThirtyNewestSplintersAndIgnoresTheOtherTypes)
{
    std::vector<KTTitbit*> splinters;
    for (int i = 0; i < 40; ++i) {
        splinters.push_back(Splinter(float(i)));
        if (i == 3) KTTitbit::Launch(Grenade, QFVector3(0, 0, 0), -1);
        if (i == 5) KTTitbit::CreateWithDirection(BloodFront, 2, -1);
        if (i == 7) KTTitbit::CreateMoving(RisingNumber, QFVector3(0, 0, 0), 12, -1);
    }
    // 40 splinters and 3 others: launching applies no cap, so all of them are on display until the
    // next tick.
    EXPECT_EQ(world.list.size(), 43u);
    manager->Update();
    std::vector<KTTitbit*> kept;
    for (KTTitbit* t : manager->Titbits())
        if (t->Type() == WindowSplinters) kept.push_back(t);
    // Splinters 0 to 9 go and 10 to 39 stay in their order. The pointers are compared but not
    // followed, since the first ten now point to deleted titbits.
    EXPECT_EQ(kept, std::vector<KTTitbit*>(splinters.begin() + 10, splinters.end()));
    const std::vector<int32_t> types = Types();
    for (int32_t other : {Grenade, BloodFront, RisingNumber})
        EXPECT_EQ(std::count(types.begin(), types.end(), other), 1) << other << " does not count";
    // 43 less the ten oldest splinters.
    EXPECT_EQ(world.list.size(), 33u) << "the removed titbits left the display list";

    // A 31st: the oldest goes at the next tick.
    KTTitbit* newest = Splinter();
    // The 30 kept and the new one make 31, so splinter 10 goes and splinter 11 becomes the oldest.
    manager->Update();
    kept.clear();
    for (KTTitbit* t : manager->Titbits())
        if (t->Type() == WindowSplinters) kept.push_back(t);
    // Stops the test on a wrong size, as front and back must not be called on an empty vector.
    ASSERT_EQ(kept.size(), 30u);
    EXPECT_EQ(kept.front(), splinters[11]);
    EXPECT_EQ(kept.back(), newest);
}

TEST_F(Titbits, CementAndConfettiDoNotFlyAndEndAfterOneCycle)
{
    for (int32_t type : {CementSplinters, Confetti}) {
        KTTitbit* t = KTTitbit::Launch(type, QFVector3(50, 60, 5), -1);
        EXPECT_EQ(t->Animation(), KTTitbit::FlightAnimation) << type;
        EXPECT_EQ(t->LaunchFactor(), 0.0f) << "no flight for " << type;
        EXPECT_TRUE(t->Sprite().placement.motionTargets.empty());
        // Four frames of two ticks each; the first frame shows before the first tick, so the
        // cycle ends on the seventh.
        int ticks = 0;
        // The limit of 100 keeps a titbit that never ends from hanging the test. Once the list is
        // empty, t points to a deleted titbit and is not read again.
        while (!manager->Titbits().empty() && ticks < 100) {
            manager->Update();
            ++ticks;
        }
        EXPECT_EQ(ticks, 7) << type;
        EXPECT_TRUE(world.list.empty());
    }
}

TEST_F(Titbits, AFlyingSplinterIsHiddenAtTheFlightsEndAndRemovedAtDisplayValueZero)
{
    KTTitbit* t = Splinter();
    // A reference into the titbit's own sprite, valid only as long as the titbit is in the
    // manager's list.
    std::vector<KTMotionTarget>& targets = t->Sprite().placement.motionTargets;
    // Replaces the launched path, which depends on random numbers, with three short moves from x
    // 100 to 130, so that the number of ticks is known.
    targets = {{110, 100, 8, 1, 0}, {120, 100, 4, 1, 0}, {130, 100, 0, 1, 0}};
    int ticks = 0;
    while (!targets.empty() && ticks < 10) {
        manager->Update();
        ++ticks;
    }
    EXPECT_TRUE(targets.empty());
    EXPECT_EQ(ticks, 4) << "three steps and the landing";
    EXPECT_NEAR(t->Sprite().placement.worldPosition.x, 130.0f, 1e-3);
    // Hidden: the display value fades frame by frame; the titbit stays until it reads 0.
    bool seenZero = false;
    for (int frame = 0; frame < 1000 && !manager->Titbits().empty(); ++frame) {
        ++world.frame;
        // Read before the tick, because the tick that finds 0 deletes the titbit and t may not be
        // used after it. The frame counter has to advance first, or the value would not fade.
        const uint8_t value = t->UpdateDisplayState();
        manager->Update();
        if (value == 0) {
            seenZero = true;
            EXPECT_TRUE(manager->Titbits().empty()) << "removed by the tick at value 0";
            break;
        }
        ASSERT_EQ(manager->Titbits().size(), 1u) << "still shown at value " << int(value);
    }
    EXPECT_TRUE(seenZero);
}

TEST_F(Titbits, AnUnknownTypeWarnsAndFliesLikeFeathers)
{
    // The same seed before both launches gives them the same random numbers, so velocities and
    // animations can be compared for exact equality.
    QFSeedRandom(77);
    KTTitbit* feathers = KTTitbit::Launch(FeatherSplinters, QFVector3(10, 20, 30), -1);
    testsupport::CollectWarnings warnings;
    QFSeedRandom(77);
    KTTitbit* unknown = KTTitbit::Launch(8, QFVector3(10, 20, 30), -1);
    EXPECT_TRUE(warnings.Saw("Unknown titbit type 8 (Create)"));
    EXPECT_EQ(unknown->Sprite().name, "Eclats d'objets");
    EXPECT_EQ(unknown->LaunchVelocity().x, feathers->LaunchVelocity().x);
    EXPECT_EQ(unknown->LaunchVelocity().y, feathers->LaunchVelocity().y);
    EXPECT_EQ(unknown->LaunchVelocity().z, feathers->LaunchVelocity().z);
    EXPECT_EQ(unknown->LaunchFactor(), 0.5f);
    EXPECT_EQ(unknown->Animation(), feathers->Animation());
    // Forgets the warning from the launch, so that the next check sees only what the tick reports.
    warnings.Clear();
    manager->Update();
    EXPECT_FALSE(warnings.Saw("Hourglass")) << "type 8 steps as a splinter";
    // Type 8 is unknown to the launch but has a tick of its own kind; type 13 is unknown to the
    // tick as well and warns there.
    KTTitbit::Launch(13, QFVector3(0, 0, 0), -1);
    manager->Update();
    EXPECT_TRUE(warnings.Saw("Unknown titbit type 13 (Hourglass)"));
}

// Works out the expected numbers with the launch's own formulas from the same seed. The order of
// the draws is part of the check: x, y, z where the type has one, then the animation.
TEST_F(Titbits, TheLaunchDrawsVelocityAndAnimationAnewByType)
{
    struct Case {
        int32_t type;
        float span, offset;  // x and y: r * span / 32767 + offset
        float zSpan, zOffset;
        bool flatZ;
        float factor;
    };
    const Case cases[] = {{CeramicSplinters, 10, -5, -5, 5, false, 0.5f},
                          {WoodSplinters, 10, -5, -5, 5, false, 0.5f},
                          {7, 10, -5, 0, 0, true, 0.5f},
                          {WindowSplinters, 10, -5, 0, 0, true, 0.5f},
                          {BloodBack, 10, -5, 0, 0, true, 0.5f},
                          {SpentBullet, 10, -5, 0, 0, true, 0.5f},
                          {GrenadeSplinters, 100, -50, -10, 10, false, 2.0f}};
    for (const Case& c : cases) {
        QFSeedRandom(1234);
        // With a span of 10 and an offset of -5, a draw of 0 gives -5 and a draw of 32767 gives 5.
        // Grenade splinters spread ten times as far, from -50 to 50.
        const float x = float(QFRandom()) * c.span / 32767.0f + c.offset;
        const float y = float(QFRandom()) * c.span / 32767.0f + c.offset;
        // The negative span turns the range round: for ceramic a draw of 0 gives 5 and 32767 gives
        // 0, so the launch never points down. A flat type must not draw a number here, or its
        // animation would come from the fourth draw instead of the third.
        const float z = c.flatZ ? 0.0f : float(QFRandom()) * c.zSpan / 32767.0f + c.zOffset;
        // One of the four animations 510 to 513.
        const uint32_t animation = 510 + uint32_t(QFRandom() % 4);
        // Winds the generator back, so that the launch draws the numbers just used above.
        QFSeedRandom(1234);
        KTTitbit* t = KTTitbit::Launch(c.type, QFVector3(1, 2, 3), -1);
        EXPECT_FLOAT_EQ(t->LaunchVelocity().x, x) << c.type;
        EXPECT_FLOAT_EQ(t->LaunchVelocity().y, y) << c.type;
        EXPECT_FLOAT_EQ(t->LaunchVelocity().z, z) << c.type;
        EXPECT_EQ(t->LaunchFactor(), c.factor) << c.type;
        EXPECT_EQ(t->Animation(), animation) << c.type;
        EXPECT_NE(x, y) << "each number drawn anew";
    }
    // The grenade plays 535 and does not fly.
    KTTitbit* grenade = KTTitbit::Launch(Grenade, QFVector3(0, 0, 0), -1);
    EXPECT_EQ(grenade->Animation(), KTTitbit::GrenadeAnimation);
    EXPECT_EQ(grenade->LaunchFactor(), 0.0f);
}

TEST_F(Titbits, ARisingNumberClimbsFivePerTickAndEndsOnItsEleventhStep)
{
    Followed& pc = AddElement(4, QFVector3(200, 150, 0));
    KTTitbit* t = KTTitbit::CreateMoving(RisingNumber, QFVector3(200, 150, 0), 37, 4);
    EXPECT_EQ(t->Value(), 37);
    EXPECT_EQ(t->Surface(), -1) << "a number has no sprite graphics";
    for (int step = 1; step <= 10; ++step) {
        manager->Update();
        // Has to hold before t is read, since a number that ended early would already be deleted.
        ASSERT_EQ(manager->Titbits().size(), 1u) << step;
        EXPECT_FLOAT_EQ(t->Sprite().placement.worldPosition.z, 5.0f * float(step));
    }
    // The number stands where its element is, raised by its rise.
    pc.sprite.placement.worldPosition = QFVector3(300, 120, 7);
    const QFVector3 shown = t->NumberPoint();
    EXPECT_FLOAT_EQ(shown.x, 300);
    EXPECT_FLOAT_EQ(shown.y, 120);
    EXPECT_FLOAT_EQ(shown.z, 57);
    EXPECT_LT(t->GetDepth(), 100.0f + 1.0f);
    EXPECT_GT(t->GetDepth(), 100.0f) << "just after its element";
    // The eleventh step removes the number, so t is not used after it.
    manager->Update();
    EXPECT_TRUE(manager->Titbits().empty());
}

TEST_F(Titbits, BloodFollowsItsElementBeforeOrAfterItByDirection)
{
    Followed& victim = AddElement(9, QFVector3(40, 80, 12));
    victim.sprite.placement.layer = 2;
    for (int32_t type : {BloodFront, BloodBack})
        for (int32_t direction = 0; direction < 16; ++direction) {
            // Passes 16 to 31 and expects 0 to 15 back, which shows that a direction wraps round
            // at 16.
            KTTitbit* t = KTTitbit::CreateWithDirection(type, direction + 16, 9);
            EXPECT_EQ(t->Sprite().placement.direction, direction);
            EXPECT_EQ(t->Animation(), type == BloodFront ? 500u : 501u);
            // Position and layer are compared after a tick, as it is the tick that brings the
            // blood to its element.
            manager->Update();
            EXPECT_FLOAT_EQ(t->Sprite().placement.worldPosition.x, 40);
            EXPECT_FLOAT_EQ(t->Sprite().placement.worldPosition.z, 12);
            EXPECT_EQ(t->Sprite().placement.layer, 2);
            // The eight directions 12 to 15 and 0 to 3. In direction 3 front blood is drawn before
            // the element and back blood after it; from direction 4 to 11 the two change places.
            const bool faceDown = direction < 4 || direction >= 12;
            const bool before = type == BloodFront ? faceDown : !faceDown;
            EXPECT_EQ(t->GetDepth() < 100.0f, before) << type << " in direction " << direction;
            // Leaves one titbit at a time in the list, so each round starts empty.
            manager->DeleteAll();
        }
    // Followed as the element moves.
    KTTitbit* t = KTTitbit::CreateWithDirection(BloodFront, 0, 9);
    victim.sprite.placement.worldPosition = QFVector3(60, 90, 0);
    manager->Update();
    EXPECT_FLOAT_EQ(t->Sprite().placement.worldPosition.x, 60);
    EXPECT_FLOAT_EQ(t->Sprite().placement.worldPosition.y, 90);
}

TEST_F(Titbits, EachTypeBlitsItsOwnWay)
{
    const QFGeoBoundingBox2D view(0, 0, 320, 240);
    const QFGeoPoint2D origin(0, 0);
    struct Case {
        int32_t type;
        std::string kind;
        int32_t a, b;
        uint32_t flags;
    };
    // The -2 stands for the titbit's own surface, whose id is known only once the titbit exists;
    // the check on a below puts it in.
    for (const Case& c : {Case{GlassSplinters, "translucent", 100, 0, 1}, Case{Grenade, "alpha", -2, 0, 257},
                          Case{SpentBullet, "software", 31, 40, 1}, Case{BloodBack, "software", 31, 40, 1}}) {
        manager->DeleteAll();
        canvas->blits.clear();
        KTTitbit* t = c.type == BloodBack
                          ? KTTitbit::CreateWithDirection(c.type, 3, -1)
                          : KTTitbit::CreateAt(c.type, QFVector3(100, 100, 0), QFVector3(0, 0, 0), -1);
        // Fixes the place and the animation by hand, so that what is shown does not depend on a
        // random launch.
        if (c.type == GlassSplinters || c.type == Grenade) {
            t->Sprite().placement.worldPosition = QFVector3(100, 100, 0);
            t->Sprite().placement.placementFlags = KTPlacementValid::World;
            t->Sprite().placement.Update();
            t->Sprite().SetAnimation(c.type == Grenade ? 535 : 510, 0);
        }
        // A splinter with targets left counts as flying and draws a shadow first, which would make
        // two blits instead of one.
        t->Sprite().placement.motionTargets.clear();
        // A negative id means that there is no surface, as with the rising numbers, and then no
        // sprite could be blitted.
        ASSERT_GE(t->Surface(), 0);
        t->Display(0, view, origin);
        ASSERT_EQ(canvas->blits.size(), 1u) << c.type;
        const RecordingCanvas::Blit& b = canvas->blits[0];
        EXPECT_EQ(b.kind, c.kind) << c.type;
        EXPECT_EQ(b.source, t->Surface());
        EXPECT_EQ(b.target, 0);
        EXPECT_EQ(b.a, c.a == -2 ? t->Surface() : c.a) << c.type;
        EXPECT_EQ(b.b, c.b) << c.type;
        EXPECT_EQ(b.flags, c.flags) << c.type;
    }
    // A flying splinter first draws its shadow on the ground below it, in the world's shadow
    // colour, from the frame after its own.
    manager->DeleteAll();
    canvas->blits.clear();
    KTTitbit* flying = KTTitbit::CreateAt(WoodSplinters, QFVector3(100, 100, 30), QFVector3(0, 0, 0), -1);
    flying->Sprite().SetAnimation(510, 0);
    flying->Sprite().placement.motionTargets = {{120, 100, 30, 4, 0}};
    flying->Display(0, view, origin);
    // The order matters as well as the count: the shadow goes first, so that the splinter is drawn
    // over it. Both blits must exist before they are indexed.
    ASSERT_EQ(canvas->blits.size(), 2u);
    EXPECT_EQ(canvas->blits[0].kind, "software");
    EXPECT_EQ(canvas->blits[0].a, 0x1234);
    EXPECT_EQ(canvas->blits[0].b, 40);
    EXPECT_EQ(canvas->blits[1].kind, "translucent");
    // The shadow borrows the sprite for a moment, with another frame and the ground's height.
    // Display has to restore both, or drawing would change what the next tick starts from.
    EXPECT_EQ(flying->Sprite().frame, 0u) << "the frame put back";
    EXPECT_FLOAT_EQ(flying->Sprite().placement.worldPosition.z, 30.0f) << "the position put back";

    // A fading splinter blits at its display value; one out of the view is not drawn.
    manager->DeleteAll();
    canvas->blits.clear();
    KTTitbit* fading = KTTitbit::CreateAt(LeafSplinters, QFVector3(50, 50, 0), QFVector3(0, 0, 0), -1);
    fading->Sprite().SetAnimation(510, 0);
    // Starts the fade; the three frames added next bring the display value below the full 100.
    fading->SetDisplayed(false, false);
    world.frame += 3;
    fading->Display(0, view, origin);
    ASSERT_EQ(canvas->blits.size(), 1u);
    EXPECT_LT(canvas->blits[0].a, 100);
    // Asking again within the same frame gives the value the blit used, because the fade follows
    // the frame counter and not the number of calls.
    EXPECT_EQ(canvas->blits[0].a, fading->UpdateDisplayState());
    canvas->blits.clear();
    // The view begins at 500 while the splinter stands at 50, so nothing of it falls inside.
    fading->Display(0, QFGeoBoundingBox2D(500, 500, 600, 600), origin);
    EXPECT_TRUE(canvas->blits.empty());
}

TEST_F(Titbits, AMixedListSavesAndLoads)
{
    AddElement(5, QFVector3(10, 10, 0));
    KTTitbit* splinter = Splinter(70);
    splinter->Sprite().placement.motionTargets = {{80, 100, 0, 2, 0}};
    KTTitbit::CreateMoving(RisingNumber, QFVector3(10, 10, 0), 250, 5);
    KTTitbit::CreateWithDirection(BloodBack, 6, 5);
    KTTitbit::Launch(Grenade, QFVector3(30, 40, 0), -1);
    // Ticks first, so that rows, frames and heights have moved on from their starting values and a
    // load that merely created fresh titbits would show up.
    for (int i = 0; i < 3; ++i) manager->Update();
    splinter->SetDisplayed(false, false);
    struct Saved {
        int32_t type;
        uint32_t animation;
        int32_t value, element;
        uint32_t row, frame;
        QFVector3 position;
        uint8_t displayed;
    };
    // Copies plain values, because the titbits are deleted before the comparison and pointers to
    // them would be useless.
    const auto snapshot = [this] {
        std::vector<Saved> out;
        for (KTTitbit* t : manager->Titbits())
            out.push_back({t->Type(), t->Animation(), t->Value(), t->Element(), t->Sprite().row,
                           t->Sprite().frame, t->Sprite().placement.worldPosition,
                           uint8_t(t->IsDisplayed())});
        return out;
    };
    const std::vector<Saved> before = snapshot();
    {
        // The inner block ends the writing file before the same name is opened for reading.
        QFFile file;
        ASSERT_EQ(file.Open("titbits.sav", QFFile::ModeWrite), 0);
        ASSERT_TRUE(manager->SerializeList(file));
    }
    manager->DeleteAll();
    // An extra splinter that was not saved: if reading added to the list instead of replacing it,
    // the sizes below would differ.
    Splinter();
    {
        QFFile file;
        ASSERT_EQ(file.Open("titbits.sav", QFFile::ModeRead), 0);
        ASSERT_TRUE(manager->SerializeList(file));
    }
    const std::vector<Saved> after = snapshot();
    // Must hold before the loop, which indexes both lists by the size of the saved one.
    ASSERT_EQ(after.size(), before.size()) << "reading replaced the list";
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].type, before[i].type) << i;
        EXPECT_EQ(after[i].animation, before[i].animation) << i;
        EXPECT_EQ(after[i].value, before[i].value) << i;
        EXPECT_EQ(after[i].element, before[i].element) << i;
        EXPECT_EQ(after[i].row, before[i].row) << i;
        EXPECT_EQ(after[i].frame, before[i].frame) << i;
        EXPECT_FLOAT_EQ(after[i].position.x, before[i].position.x) << i;
        EXPECT_FLOAT_EQ(after[i].position.z, before[i].position.z) << i;
        EXPECT_EQ(after[i].displayed, before[i].displayed) << i;
    }
    // Each loaded titbit entered the display list, and the extra splinter left it.
    EXPECT_EQ(world.list.size(), before.size());
    for (KTTitbit* t : manager->Titbits())
        EXPECT_TRUE(t->Type() == RisingNumber || t->Surface() >= 0) << "surfaces made again";

    // A short file: a warning and false.
    const std::string bytes = testsupport::ReadFile(dir.Path() / "titbits.sav");
    // Without its last three bytes the file ends inside the saved data, so reading fails part of
    // the way through.
    testsupport::WriteFile(dir.Path() / "short.sav", bytes.substr(0, bytes.size() - 3));
    testsupport::CollectWarnings warnings;
    QFFile file;
    ASSERT_EQ(file.Open("short.sav", QFFile::ModeRead), 0);
    EXPECT_FALSE(manager->SerializeList(file));
    EXPECT_TRUE(warnings.Saw("Serialize failed reason is"));
    // A count the file cannot hold makes nothing.
    testsupport::WriteFile(dir.Path() / "count.sav", std::string("\xFF\xFF\xFF\x0F", 4));
    QFFile counted;
    ASSERT_EQ(counted.Open("count.sav", QFFile::ModeRead), 0);
    EXPECT_FALSE(manager->SerializeList(counted));
    EXPECT_TRUE(manager->Titbits().empty());
}

TEST_F(Titbits, TheManagersEndDeletesItsTitbitsOutOfTheDisplayList)
{
    Splinter();
    KTTitbit::CreateMoving(RisingNumber, QFVector3(0, 0, 0), 1, -1);
    ASSERT_EQ(world.list.size(), 2u);
    EXPECT_EQ(KTTitbitManager::Current(), manager.get());
    // Ends the manager early while the world is still there to be checked. The fixture's own reset
    // later finds an empty pointer and does nothing.
    manager.reset();
    EXPECT_TRUE(world.list.empty());
    EXPECT_EQ(KTTitbitManager::Current(), nullptr);
    testsupport::CollectWarnings warnings;
    // Create returns null in this state, so its callers have to check the result before using it.
    EXPECT_EQ(KTTitbit::Create(WindowSplinters, -1), nullptr) << "no manager, no titbit";
}

}  // namespace
