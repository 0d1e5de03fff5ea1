// Effects over a headless screen: a ground effect painted into the world's background and put
// back at each cycle, the graphic switch, the pending animation, the record's sector check, and
// a mobile element's masked parts.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/elements/KTElementFx.h"
#include "game/elements/KTElementMobile.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTSector.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "game/world/KTEngine.h"
#include "game/world/PatternedWorld.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "support/WorldPixels.h"
#include "tools/ByteWriter.h"
#include "tools/LevelZoneFiles.h"
#include "tools/MobileFiles.h"
#include "tools/PatchLevelFiles.h"
#include "tools/PictureFiles.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

// Two RGB565 colours that differ in each channel, so one pixel read from the screen tells which of
// the two squares was drawn.
constexpr uint16_t kBig = 0xF800, kSmall = 0x0410;

// The size goes both into the picture that gets packed and into the frame around the packed
// stream; the same arguments feed both so that they agree.
fixtures::BankFrame Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    fixtures::Picture565 picture;
    picture.width = w;
    picture.height = h;
    // Widening before the multiply matters: two uint16_t operands are promoted to int, and a large
    // enough product would overflow it.
    picture.pixels.assign(size_t(w) * h, colour);
    fixtures::BankFrame frame;
    frame.width = w;
    frame.height = h;
    frame.data = fixtures::PackStream(picture);
    return frame;
}

class EffectScene : public testsupport::HeadlessScreenTest {
protected:
    // The settings are copied before SetDefaults overwrites them, so that TearDown can put them
    // back. A failed ASSERT here ends SetUp and skips the test body, but TearDown still runs;
    // resetting an empty pointer does nothing, so it copes with a half-built scene.
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        saved = g_launchSettings;
        g_launchSettings.SetDefaults();
        KTSpriteScriptor::DeleteInstance();
        // An effect's cycle starts at its 1 x 1 frame; then a 20 x 20 square and a 10 x 10 one:
        // the smaller frame leaves a trace of the larger unless the background is put back.
        fixtures::SpriteBank bank;
        // The position in this list is the number the tests read from Sprite().frame: 0 is the
        // key-coloured pixel, 1 the large square, 2 the small one.
        bank.frames = {Solid(1, 1, fixtures::kFrameKey), Solid(20, 20, kBig), Solid(10, 10, kSmall)};
        std::string error;
        ASSERT_TRUE(fixtures::WriteSpriteBank(dir.Path(), bank, error)) << error;
        holder = std::make_unique<KTFrameHolder>();
        holder->SetSurfaceHost(host.get());
        ASSERT_TRUE(holder->Load(KTFrameHolder::BankAccess::MapWhenPossible));
        fixtures::SpriteScript script;
        fixtures::ScriptProfile profile;
        profile.name = "p";
        profile.width = 20;
        profile.height = 20;
        // Animation 0 runs through the three bank frames and animation 4 holds just the large
        // square. The second gives the pending-animation test something to switch to.
        profile.animations = {fixtures::RunOfFrames(0, 0, 3, 1, 0), fixtures::RunOfFrames(4, 1, 1, 0, 0)};
        // A profile whose frame hangs 4 left of the anchor.
        fixtures::ScriptProfile left = profile;
        left.name = "left";
        fixtures::ScriptAnimation hanging = fixtures::RunOfFrames(0, 1, 1, 0, 0);
        hanging.frames[0].x = -4;
        left.animations = {hanging};
        script.profiles = {profile, left};
        ASSERT_TRUE(fixtures::WriteSpriteScript(dir.Path(), "Data/Animations", "fx", script, error)) << error;
        world = worldtest::MakePatternedWorld(*draw, *host, 200, 150, 400, 300);
        world->Grid().SetSize(7, 5);
        // With one sector in the grid, 0 is the single valid sector number, which is also the
        // default of Effect.
        world->Grid().Sectors().Add(new KTSector());
    }
    // The world and its elements go before the frame holder, the reverse of the order in SetUp.
    // The singletons are dropped so that their state does not reach the next test.
    void TearDown() override
    {
        world.reset();
        holder.reset();
        KTSpriteScriptor::DeleteInstance();
        KTMessenger::DeleteInstance();
        g_launchSettings = saved;
        HeadlessScreenTest::TearDown();
    }
    // Writes the record to a scratch file and loads it through LoadEffect, which also gets the
    // grid to check the sector against. A refused record yields nullptr and the unique_ptr frees
    // the effect. On success the pointer is released once the world has the element, so callers
    // must not delete it.
    KTElementFx* Effect(int16_t x, int16_t y, uint16_t sector = 0, uint16_t height = 0,
                        const char* profile = "p")
    {
        fixtures::EffectRecord record;
        record.scriptFile = "fx";
        record.profile = profile;
        record.x = x;
        record.y = y;
        record.height = height;
        record.sector = sector;
        const std::string path = (dir.Path() / "effect.bin").string();
        testsupport::WriteFile(path, fixtures::EffectRecordBytes(record));
        QFFile file;
        EXPECT_EQ(file.Open(path, QFFile::ModeRead), 0);
        auto effect = std::make_unique<KTElementFx>();
        if (!effect->LoadEffect(file, world->Grid())) return nullptr;
        world->AddElement(effect.get(), false, true, -1);
        return effect.release();
    }
    std::vector<uint16_t> Background() { return testsupport::BackgroundInViewOrder(*draw, *world); }
    std::vector<uint16_t> MapUnderView() { return testsupport::MapUnderView(*draw, *world); }
    uint16_t Screen(float x, float y)
    {
        // The box is one pixel wide and high; at(0) throws if nothing was read, where plain
        // indexing would run past the end.
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(x, y, x + 1, y + 1)).at(0);
    }
    // One world step and one drawn frame.
    void Frame()
    {
        // Update comes before UpdateView, so the frame number a test reads afterwards is the one
        // just drawn.
        world->Update();
        world->UpdateView();
    }

    // The next member is built from this one, so the declaration order matters; destruction runs
    // the other way, and the directory object outlives the one that uses its path.
    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    KTLaunchSettings saved;
    std::unique_ptr<KTFrameHolder> holder;
    std::unique_ptr<KTEngine> world;
};

TEST_F(EffectScene, AGroundEffectLeavesNoTraceInTheBackgroundAfterACycle)
{
    KTElementFx* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    // An effect without a saved background holds -1 here, so an index from 0 up means that a
    // surface was taken.
    ASSERT_GE(fx->backgroundSurface, 0);
    const int32_t first = fx->backgroundSurface;
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    world->View().SetBackgroundValid(false);
    // Three frames of two ticks each: a cycle is six steps.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        // Guards against an empty pass: a cycle that never came back to frame 0 would compare no
        // background and still succeed.
        bool restored = false;
        for (int step = 0; step < 6; ++step) {
            Frame();
            // Read again at each step, because the scroll set at the end of one cycle can move the
            // view during the next.
            const QFGeoPoint2D v = world->View().Position();
            if (fx->Sprite().frame == 0) {
                restored = true;
                EXPECT_EQ(fx->backgroundDirty, 0);
                EXPECT_EQ(Background(), MapUnderView());
            } else {
                // The scene shows the current frame at the effect's place.
                EXPECT_EQ(Screen(40 + 50 + 5 - v.x, 30 + 40 + 5 - v.y),
                          fx->Sprite().frame == 1 ? kBig : kSmall);
            }
        }
        EXPECT_TRUE(restored);
        // A scroll between cycles: the strips come from the level picture, the rest stays.
        world->Scroll().vector = QFGeoVector2D(4.0f, 3.0f);
        world->SetScrollState(2);
    }
    EXPECT_EQ(fx->backgroundSurface, first);  // saved once
}

TEST_F(EffectScene, FramesLeftOfTheAnchorGetNoSavedBackground)
{
    // Has to exist before Effect is called, since the warning is given while the effect is loaded.
    testsupport::CollectWarnings warnings;
    KTElementFx* fx = Effect(50, 40, 0, 0, "left");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->backgroundSurface, -1);
    EXPECT_TRUE(warnings.Saw("DAS GEHT NICHT ! KTElementFX has left time-space continuum"));
    // Still drawn, and its cycle restarts put nothing back.
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    world->View().SetBackgroundValid(false);
    Frame();
    // Pixel (87, 71) lies one in from the frame's corner: 50 - 4 puts its left edge at 46 on the
    // map and 86 on the screen.
    EXPECT_EQ(Screen(40 + 50 - 4 + 1, 30 + 40 + 1), kBig);
}

TEST_F(EffectScene, ARecordNamingAMissingSectorStopsTheLoad)
{
    testsupport::CollectWarnings warnings;
    // Sector numbers start at 0, so 3 is past the end of the one-sector grid; LoadEffect fails and
    // the world gets no element.
    EXPECT_EQ(Effect(50, 40, 3), nullptr);
    EXPECT_TRUE(warnings.Saw("The effect record names sector 3 of 1"));
}

TEST_F(EffectScene, TheFirstGraphicSwitchHidesAFreeStandingGroundEffect)
{
    apptest::GameDataDouble data;
    // Starting from the current set keeps the other services as they are. The scope is declared
    // after the game data, so it ends before that object is destroyed.
    KTServiceSet set = KTServices::Current();
    set.gameData = &data;
    KTServiceScope scope(set);
    KTElementFx* ground = Effect(50, 40);
    // Height is what sets the two effects apart: the switch is expected to act on the one at
    // height 0 and to leave the one at 5 alone.
    KTElementFx* raised = Effect(120, 40, 0, 5);
    ASSERT_TRUE(ground && raised);
    for (uint8_t on : {0, 1}) {
        data.graphics.zeroStrengthEffects = on;
        EXPECT_EQ(ground->IsEffectShown(), on == 1);
        EXPECT_TRUE(raised->IsEffectShown());
        // The flag overrides the switch, which counts in the pass with the switch at 0. It is
        // cleared again so that it does not decide the next pass.
        ground->alwaysShown = 1;
        EXPECT_TRUE(ground->IsEffectShown());
        ground->alwaysShown = 0;
    }
}

TEST_F(EffectScene, APendingAnimationStartsAtTheNextDisplay)
{
    KTElementFx* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    world->View().SetBackgroundValid(false);
    Frame();
    fx->pendingAnimation = 4;
    fx->SetInWorld(false);
    // The view is updated without a world step, so a change of animation from here on can only
    // come from the display.
    world->UpdateView();
    EXPECT_EQ(fx->pendingAnimation, 4);  // kept while not present
    fx->SetInWorld(true);
    // A cycle-restart frame too: the restore takes the frame's place and the animation starts.
    fx->backgroundDirty = 1;
    fx->Sprite().frame = 0;
    world->UpdateView();
    // The request is cleared once it is taken up, so that later displays do not start the
    // animation again.
    EXPECT_EQ(fx->pendingAnimation, int32_t(KTElementFx::NoAnimation));
    EXPECT_EQ(fx->Sprite().animation, 4u);
    EXPECT_EQ(fx->backgroundDirty, 0);
}

TEST_F(EffectScene, MaskedPartsFollowTheirMobile)
{
    auto* mobile = new KTElementMobile();
    auto* part = new KTElementFxMasked();
    mobile->AddPart(part);
    world->AddElement(mobile, false, true, -1);
    // The part is tied to its mobile by this id, read here after the mobile has joined the world.
    part->ownerId = mobile->Id();
    mobile->stopped = 1;
    const uint32_t tick = part->Sprite().tick, frame = part->Sprite().frame;
    part->Update();
    EXPECT_EQ(part->Sprite().tick, tick);
    EXPECT_EQ(part->Sprite().frame, frame);
    // Out of the world with its mobile: nothing drawn.
    mobile->SetInWorld(false);
    // The marker colour shows whether Display painted: the pixel checked is 5 in from the view's
    // corner at (40, 30).
    draw->Fill(0, nullptr, 0x1234, 0);
    part->Display(0, world->ViewBox(), world->View().ScreenOffset());
    EXPECT_EQ(Screen(45, 35), 0x1234);
}

TEST_F(EffectScene, ACartStandsWhereItsRecordAndItsSavegameSay)
{
    // The way: (100, 100) to (300, 100), the first point starting it at speed 10.
    std::vector<fixtures::WayPointRecord> way(2);
    way[0].place.x = 100, way[0].place.y = 100;
    way[0].data = fixtures::AssembleCommands({fixtures::SpeedCommand(10.0f)});
    way[1].place.x = 300, way[1].place.y = 100;
    fixtures::ByteWriter ways;
    // The leading 1 is the number of ways that follow.
    ways.U32(1).Bytes(fixtures::WaysBody({way}));
    const std::string waysPath = (dir.Path() / "ways.bin").string();
    testsupport::WriteFile(waysPath, ways.Str());
    QFFile waysFile;
    ASSERT_EQ(waysFile.Open(waysPath, QFFile::ModeRead), 0);
    world->Ways().LoadWays(waysFile);

    fixtures::CartRecord cart;
    fixtures::EffectRecord part;
    part.scriptFile = "fx";
    part.profile = "p";
    // Part and zone coordinates are relative to the cart, so both land around its current place on
    // the way.
    part.x = -10, part.y = -10;
    cart.parts = {part};
    cart.zone = fixtures::BoxOutline(-20, -20, 20, 20);
    const std::string cartPath = (dir.Path() / "cart.bin").string();
    testsupport::WriteFile(cartPath, fixtures::CartRecordBytes(cart));
    // Opening the file anew lets each mobile read the record from its start. The ASSERTs return
    // from the lambda only, and the test body goes on after a failure.
    const auto load = [&](KTElementMobile& mobile) {
        QFFile file;
        ASSERT_EQ(file.Open(cartPath, QFFile::ModeRead), 0);
        ASSERT_TRUE(mobile.LoadFromLevel(file, *world));
    };
    auto* mobile = new KTElementMobile();
    load(*mobile);
    world->AddElement(mobile, false, true, -1);
    EXPECT_EQ(mobile->Placement().mapPosition.x, 100.0f);
    ASSERT_EQ(mobile->PartCount(), 1u);
    EXPECT_EQ(mobile->MaskedPart(0)->ownerId, mobile->Id());
    const QFGeoPoint2D partAt = mobile->MaskedPart(0)->Placement().mapPosition;
    // The first way point at 100 plus the box's left edge at -20 gives 80.
    EXPECT_EQ(mobile->ZoneBounds().min.x, 80.0f);
    // One line for each side of the box; the smallest MinX among them is the left side and must
    // match the zone's edge.
    ASSERT_EQ(mobile->ObstacleLineCount(), 4u);
    float minX = 1e9f;
    for (uint32_t i = 0; i < mobile->ObstacleLineCount(); ++i)
        minX = std::min(minX, mobile->ObstacleLine(i)->MinX());
    EXPECT_EQ(minX, 80.0f);
    // Five steps along the way move the part, the zone and its lines by 50.
    for (int t = 0; t < 5; ++t) mobile->Update();
    EXPECT_EQ(mobile->Placement().mapPosition.x, 150.0f);
    EXPECT_EQ(mobile->MaskedPart(0)->Placement().mapPosition.x, partAt.x + 50.0f);
    EXPECT_EQ(mobile->ZoneBounds().min.x, 130.0f);

    // Read into a freshly loaded cart, the record puts its geometry where the saved one stood.
    const std::string savePath = (dir.Path() / "cart.sav").string();
    {
        // The inner scope ends the writing before the file is opened for reading. Serialize works
        // in both directions, following the mode of the file it gets.
        QFFile out;
        ASSERT_EQ(out.Open(savePath, QFFile::ModeWrite), 0);
        ASSERT_TRUE(mobile->Serialize(out));
    }
    KTElementMobile copy;
    // The level record alone puts the left edge at 80, so finding 130 after Serialize shows that
    // the zone and its lines were moved to the saved place.
    load(copy);
    testsupport::CollectWarnings warnings;  // the copy's ids differ from the saved ones
    QFFile in;
    ASSERT_EQ(in.Open(savePath, QFFile::ModeRead), 0);
    ASSERT_TRUE(copy.Serialize(in));
    EXPECT_EQ(copy.ZoneBounds().min.x, 130.0f);
    minX = 1e9f;
    for (uint32_t i = 0; i < copy.ObstacleLineCount(); ++i)
        minX = std::min(minX, copy.ObstacleLine(i)->MinX());
    EXPECT_EQ(minX, 130.0f);
    EXPECT_EQ(copy.speed, 10.0f);
    // The copy's part is not in the world: it goes with the copy.
    delete copy.MaskedPart(0);
}

}  // namespace
