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
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementFXMasked.h"
#include "game/elements/KTElementMobile.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/KTGreyZone.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelDebugDraw.h"
#include "game/level/KTPatch.h"
#include "game/level/KTPatchSector.h"
#include "game/level/KTSector.h"
#include "game/level/KTSectorLine.h"
#include "game/level/KTSectorLookZone.h"
#include "game/level/KTSectorMotionArea.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "game/world/PatternedWorld.h"
#include "support/HeadlessScreen.h"
#include "support/SilentDebugDraw.h"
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

constexpr uint16_t kBig = 0xF800, kSmall = 0x0410;

fixtures::BankFrame Solid(uint16_t w, uint16_t h, uint16_t colour)
{
    fixtures::Picture565 picture;
    picture.width = w;
    picture.height = h;
    picture.pixels.assign(size_t(w) * h, colour);
    fixtures::BankFrame frame;
    frame.width = w;
    frame.height = h;
    frame.data = fixtures::PackStream(picture);
    return frame;
}

class EffectScene : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        HeadlessScreenTest::SetUp();
        saved = g_launchSettings;
        g_launchSettings.SetDefaults();
        KTSpriteScriptor::DeleteInstance();
        // An effect's cycle starts at its 1 x 1 frame; then a 20 x 20 square and a 10 x 10 one:
        // the smaller frame leaves a trace of the larger unless the background is put back.
        fixtures::SpriteBank bank;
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
        world->Grid().Sectors().Add(new KTSector());
    }
    void TearDown() override
    {
        world.reset();
        holder.reset();
        KTSpriteScriptor::DeleteInstance();
        KTMessenger::DeleteInstance();
        g_launchSettings = saved;
        HeadlessScreenTest::TearDown();
    }
    KTElementFX* Effect(int16_t x, int16_t y, uint16_t sector = 0, uint16_t height = 0,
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
        auto effect = std::make_unique<KTElementFX>();
        if (!effect->LoadEffect(file, world->Grid())) return nullptr;
        world->AddElement(effect.get(), false, true, -1);
        return effect.release();
    }
    std::vector<uint16_t> Background() { return testsupport::BackgroundInViewOrder(*draw, *world); }
    std::vector<uint16_t> MapUnderView() { return testsupport::MapUnderView(*draw, *world); }
    uint16_t Screen(float x, float y)
    {
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(x, y, x + 1, y + 1)).at(0);
    }
    // One world step and one drawn frame.
    void Frame()
    {
        world->Update();
        world->UpdateView();
    }

    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    KTLaunchSettings saved;
    std::unique_ptr<KTFrameHolder> holder;
    std::unique_ptr<KTEngine> world;
};

TEST_F(EffectScene, AGroundEffectLeavesNoTraceInTheBackgroundAfterACycle)
{
    KTElementFX* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    ASSERT_GE(fx->backgroundSurface, 0);
    const int32_t first = fx->backgroundSurface;
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    world->View().SetBackgroundValid(false);
    // Three frames of two ticks each: a cycle is six steps.
    for (int cycle = 0; cycle < 3; ++cycle) {
        SCOPED_TRACE(cycle);
        bool restored = false;
        for (int step = 0; step < 6; ++step) {
            Frame();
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
    testsupport::CollectWarnings warnings;
    KTElementFX* fx = Effect(50, 40, 0, 0, "left");
    ASSERT_NE(fx, nullptr);
    EXPECT_EQ(fx->backgroundSurface, -1);
    EXPECT_TRUE(warnings.Saw("DAS GEHT NICHT ! KTElementFX has left time-space continuum"));
    // Still drawn, and its cycle restarts put nothing back.
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    world->View().SetBackgroundValid(false);
    Frame();
    EXPECT_EQ(Screen(40 + 50 - 4 + 1, 30 + 40 + 1), kBig);
}

TEST_F(EffectScene, ARecordNamingAMissingSectorStopsTheLoad)
{
    testsupport::CollectWarnings warnings;
    EXPECT_EQ(Effect(50, 40, 3), nullptr);
    EXPECT_TRUE(warnings.Saw("The effect record names sector 3 of 1"));
}

TEST_F(EffectScene, TheFirstGraphicSwitchHidesAFreeStandingGroundEffect)
{
    apptest::GameDataDouble data;
    KTServiceSet set = KTServices::Current();
    set.gameData = &data;
    KTServiceScope scope(set);
    KTElementFX* ground = Effect(50, 40);
    KTElementFX* raised = Effect(120, 40, 0, 5);
    ASSERT_TRUE(ground && raised);
    for (uint8_t on : {0, 1}) {
        data.graphics.zeroStrengthEffects = on;
        EXPECT_EQ(ground->IsEffectShown(), on == 1);
        EXPECT_TRUE(raised->IsEffectShown());
        ground->alwaysShown = 1;
        EXPECT_TRUE(ground->IsEffectShown());
        ground->alwaysShown = 0;
    }
}

TEST_F(EffectScene, APendingAnimationStartsAtTheNextDisplay)
{
    KTElementFX* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    world->View().SetBackgroundValid(false);
    Frame();
    fx->pendingAnimation = 4;
    fx->SetInWorld(false);
    world->UpdateView();
    EXPECT_EQ(fx->pendingAnimation, 4);  // kept while not present
    fx->SetInWorld(true);
    // A cycle-restart frame too: the restore takes the frame's place and the animation starts.
    fx->backgroundDirty = 1;
    fx->Sprite().frame = 0;
    world->UpdateView();
    EXPECT_EQ(fx->pendingAnimation, int32_t(KTElementFX::NoAnimation));
    EXPECT_EQ(fx->Sprite().animation, 4u);
    EXPECT_EQ(fx->backgroundDirty, 0);
}

// The frame holder's tint needs coded frames; what the scene hands the sprite is the choice.
TEST_F(EffectScene, TheSceneTintsAnEffectAsTheGreyZoneOverItsRoomOrItsDoorTintsIt)
{
    KTElementFX* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    world->missionSideValues = {0x1111, 0x2222, 0x3333, 0x4444};
    world->campaignSideVariant = 0;  // the values of slots 2 and 3
    KTSectorMotionArea room;
    KTGreyZone zone;
    room.greyZone = &zone;
    KTPatch door;
    struct Case {
        const char* name;
        bool onPatch;
        int32_t occupants;
        uint8_t visited;
        uint8_t doorTint;
        uint32_t mode;
        uint16_t tint;
    } cases[] = {
        {"hidden room, not visited", false, 0, 0, 0, KTFrameDrawMode::Tinted, 0x3333},
        {"hidden room, visited", false, 0, 1, 0, KTFrameDrawMode::Tinted, 0x4444},
        {"room with a player character in it", false, 1, 1, 0, KTFrameDrawMode::Shadowed, 0},
        {"door while its zone hides the room", true, 0, 0, 1, KTFrameDrawMode::Tinted, 0x3333},
        {"door while the room shows", true, 0, 0, 0, KTFrameDrawMode::Shadowed, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        zone.occupants = c.occupants;
        zone.visited = c.visited;
        door.greyZoneVisibility = c.doorTint;
        fx->Placement().sector = &room;
        fx->SetPatch(c.onPatch ? &door : nullptr);
        const KTRenderParams params = fx->SceneParams();
        EXPECT_EQ(params.mode, c.mode);
        if (c.mode == KTFrameDrawMode::Tinted) {
            EXPECT_EQ(params.tintColour, c.tint);
        }
    }
    // The door's tint follows the byte its grey zone keeps.
    door.SetGreyZone(&zone);
    zone.visited = 1;
    door.greyZoneVisibility = 1;
    EXPECT_EQ(fx->SceneParams().tintColour, 0x4444);
    door.SetGreyZone(nullptr);
    fx->SetPatch(nullptr);
    fx->Placement().sector = nullptr;
    room.greyZone = nullptr;
}

TEST_F(EffectScene, TheFrameIsBlittedTranslucentShadedOrPlain)
{
    KTElementFX* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    constexpr uint16_t kGrey = 0x8410;
    const auto drawn = [&] {
        draw->Fill(0, nullptr, kGrey, 0);
        fx->Sprite().frame = 1;  // the 20 x 20 square, not a cycle restart
        fx->Display(0, world->ViewBox(), world->View().ScreenOffset());
        return Screen(40 + 50 + 5, 30 + 40 + 5);
    };
    // Plain: the software blit is off for the element or for the effect.
    fx->softBlit = 0;
    EXPECT_EQ(drawn(), kBig);
    fx->softBlit = 1;
    fx->shadedDraw = 0;
    EXPECT_EQ(drawn(), kBig);
    // Shaded: the frame's pixels of the shade colour darken what lies beneath.
    fx->shadedDraw = 1;
    fx->shadeColour = kBig;
    const uint16_t shaded = drawn();
    EXPECT_NE(shaded, kBig);
    EXPECT_LT(shaded >> 11, kGrey >> 11);
    EXPECT_LT((shaded >> 5) & 0x3F, (kGrey >> 5) & 0x3F);
    // Fading in (display value 40): translucent, whatever the shading.
    fx->SetDisplayed(false, true);
    fx->SetDisplayed(true, false);
    world->Update();
    const uint16_t faded = drawn();
    EXPECT_NE(faded, kBig);
    EXPECT_NE(faded, kGrey);
    EXPECT_GT(faded >> 11, kGrey >> 11);  // red of the frame mixed in
    EXPECT_LT(faded >> 11, uint16_t(kBig >> 11));
}

TEST_F(EffectScene, ARequestedOutlineIsDrawnOnceOverTheFrame)
{
    KTElementFX* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    constexpr uint16_t kGrey = 0x8410, kRim = 0x001F;
    fx->outlineColours[2] = kRim & 0xFF;  // colour 1
    fx->outlineColours[3] = kRim >> 8;
    fx->outlineColourIndex = 1;
    fx->outlineWidth = 2;
    fx->outlineRequested = 1;
    const auto display = [&] {
        draw->Fill(0, nullptr, kGrey, 0);
        fx->Sprite().frame = 1;  // the 20 x 20 square
        fx->Display(0, world->ViewBox(), world->View().ScreenOffset());
    };
    display();
    EXPECT_EQ(fx->outlineRequested, 0);
    ASSERT_GE(fx->outlineSurface, 0);
    // The frame's rectangles without the view's offset place the rim, two pixels deep.
    for (const auto& [x, y] : {std::pair{50, 40}, {51, 41}, {69, 59}, {60, 41}, {50, 50}})
        EXPECT_EQ(Screen(float(x), float(y)), kRim) << x << "," << y;
    for (const auto& [x, y] : {std::pair{52, 42}, {60, 50}, {49, 40}, {70, 59}})
        EXPECT_EQ(Screen(float(x), float(y)), kGrey) << x << "," << y;
    EXPECT_EQ(Screen(40 + 50 + 5, 30 + 40 + 5), kBig) << "the frame itself";
    // Once drawn the request is spent.
    display();
    EXPECT_EQ(Screen(50, 40), kGrey);
}

TEST_F(EffectScene, TheScreenBoxDebugFramesTheBackgroundBoxAndTheFrame)
{
    KTElementFX* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    ASSERT_EQ(fx->backgroundBox, QFGeoBoundingBox2D(0, 0, 20, 20));
    constexpr uint16_t kGrey = 0x8410, kBox = 0xFFFF, kFrame = 64000;
    // The view's left 60 columns of the map from its top, at the screen's corner: the frame is
    // the 10 x 10 square at (50, 40), the background box reaches to (70, 60).
    const QFGeoBoundingBox2D view(0, 0, 60, 150);
    const auto display = [&] {
        draw->Fill(0, nullptr, kGrey, 0);
        fx->Sprite().frame = 2;
        fx->Display(0, view, QFGeoPoint2D(0, 0));
    };
    display();
    for (const auto& [x, y] : {std::pair{65, 40}, {68, 60}, {70, 50}, {59, 60}})
        EXPECT_EQ(Screen(float(x), float(y)), kGrey) << "nothing without the flag " << x << "," << y;
    world->screenBoxDebug = 1;
    display();
    const struct {
        int x, y;
        uint16_t colour;
    } expected[] = {
        {50, 40, kFrame},
        {55, 40, kFrame},
        {60, 45, kFrame},
        {55, 50, kFrame},
        {50, 55, kBox},
        {55, 60, kBox},
        {59, 60, kBox},
        {55, 45, kSmall},
        // Past the view's right side: neither the box's top and bottom nor its right edge.
        {65, 40, kGrey},
        {65, 60, kGrey},
        {70, 50, kGrey},
    };
    for (const auto& e : expected) EXPECT_EQ(Screen(float(e.x), float(e.y)), e.colour) << e.x << "," << e.y;
}

TEST_F(EffectScene, TheMaskedPartIsShadedButNeverTranslucent)
{
    auto* part = new KTElementFXMasked();
    world->AddElement(part, false, true, -1);
    // Borrow a loaded effect's sprite record: a masked part read from the same record.
    fixtures::EffectRecord record;
    record.scriptFile = "fx";
    record.profile = "p";
    record.x = 50;
    record.y = 40;
    const std::string path = (dir.Path() / "part.bin").string();
    testsupport::WriteFile(path, fixtures::EffectRecordBytes(record));
    QFFile file;
    ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
    ASSERT_TRUE(part->LoadEffect(file, world->Grid()));
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    constexpr uint16_t kGrey = 0x8410;
    part->Sprite().frame = 1;
    part->SetDisplayed(false, true);  // a display value of 0 would hide a translucent blit
    part->softBlit = 0;
    draw->Fill(0, nullptr, kGrey, 0);
    part->Display(0, world->ViewBox(), world->View().ScreenOffset());
    EXPECT_EQ(Screen(40 + 50 + 5, 30 + 40 + 5), kBig);
    part->softBlit = 1;
    part->shadeColour = kBig;
    draw->Fill(0, nullptr, kGrey, 0);
    part->Display(0, world->ViewBox(), world->View().ScreenOffset());
    EXPECT_LT(Screen(40 + 50 + 5, 30 + 40 + 5) >> 11, kGrey >> 11);
}

// Outlines handed to the debug overlay, by colour.
class RecordingOverlay : public testsupport::SilentDebugDraw {
public:
    void DrawPolygon(const QFGeoVectorPolygon2D& polygon, uint32_t colour, uint32_t opacity) override
    {
        drawn.push_back({polygon.PointCount(), colour, opacity});
    }
    struct Drawn {
        uint32_t points, colour, opacity;
    };
    std::vector<Drawn> drawn;
};

TEST_F(EffectScene, ADoorThatOutlinesItsSectorsDrawsThemWhileNotSwitching)
{
    KTElementFX* fx = Effect(50, 40);
    ASSERT_NE(fx, nullptr);
    world->SetViewPosition(QFGeoPoint2D(0, 0));
    const auto shape = [](KTSector& sector, int corners) {
        for (int i = 0; i < corners; ++i) sector.AddPoint(QFGeoPoint2D(float(i * 10), float(i * i)));
    };
    KTPatch door;
    door.states.Add(KTPatchState());
    door.states.Add(KTPatchState());
    KTPatchSector closed, open;
    shape(closed, 3);
    shape(open, 4);
    door.states.At(0).shownSectors.Add(&closed);
    door.states.At(1).shownSectors.Add(&open);
    KTSectorLookZone look;
    KTSectorMotionArea room;
    shape(room, 5);
    look.SetArea(&room);
    door.lookZones.Add(&look);
    fx->SetPatch(&door);
    RecordingOverlay overlay;
    KTLevelDebugDraw::SetCurrent(&overlay);
    const auto outlined = [&] {
        overlay.drawn.clear();
        fx->Sprite().frame = 1;
        fx->Display(0, world->ViewBox(), world->View().ScreenOffset());
        std::vector<uint32_t> points;
        for (const auto& d : overlay.drawn) {
            EXPECT_EQ(d.colour, 0x60D0u);
            EXPECT_EQ(d.opacity, 0x60u);
            points.push_back(d.points);
        }
        return points;
    };
    EXPECT_TRUE(outlined().empty());  // the byte is clear
    door.drawSectors = 1;
    EXPECT_EQ(outlined(), (std::vector<uint32_t>{3, 5}));
    door.currentState = door.targetState = 1;
    EXPECT_EQ(outlined(), (std::vector<uint32_t>{4, 5}));
    door.targetState = 0;  // switching: only the watched room
    EXPECT_EQ(outlined(), (std::vector<uint32_t>{5}));
    KTLevelDebugDraw::SetCurrent(nullptr);
    fx->SetPatch(nullptr);
}

TEST_F(EffectScene, MaskedPartsFollowTheirMobile)
{
    auto* mobile = new KTElementMobile();
    auto* part = new KTElementFXMasked();
    mobile->AddPart(part);
    world->AddElement(mobile, false, true, -1);
    part->ownerId = mobile->Id();
    mobile->stopped = 1;
    const uint32_t tick = part->Sprite().tick, frame = part->Sprite().frame;
    part->Update();
    EXPECT_EQ(part->Sprite().tick, tick);
    EXPECT_EQ(part->Sprite().frame, frame);
    // Out of the world with its mobile: nothing drawn.
    mobile->SetInWorld(false);
    draw->Fill(0, nullptr, 0x1234, 0);
    part->Display(0, world->ViewBox(), world->View().ScreenOffset());
    EXPECT_EQ(Screen(45, 35), 0x1234);
}

class CartScene : public EffectScene {
protected:
    void SetUp() override
    {
        EffectScene::SetUp();
        // The way: (100, 100) to (300, 100), the first point starting it at speed 10.
        std::vector<fixtures::WayPointRecord> way(2);
        way[0].place.x = 100, way[0].place.y = 100;
        way[0].data = fixtures::AssembleCommands({fixtures::SpeedCommand(10.0f)});
        way[1].place.x = 300, way[1].place.y = 100;
        fixtures::ByteWriter ways;
        ways.U32(1).Bytes(fixtures::WaysBody({way}));
        const std::string waysPath = (dir.Path() / "ways.bin").string();
        testsupport::WriteFile(waysPath, ways.Str());
        QFFile waysFile;
        ASSERT_EQ(waysFile.Open(waysPath, QFFile::ModeRead), 0);
        world->Ways().LoadWays(waysFile);
        fixtures::EffectRecord part;
        part.scriptFile = "fx";
        part.profile = "p";
        part.x = -10, part.y = -10;
        cart.parts = {part};
        cart.zone = fixtures::BoxOutline(-20, -20, 20, 20);
    }
    std::string CartFile(const std::string& bytes)
    {
        const std::string path = (dir.Path() / "cart.bin").string();
        testsupport::WriteFile(path, bytes);
        return path;
    }
    void Load(KTElementMobile& mobile)
    {
        QFFile file;
        ASSERT_EQ(file.Open(CartFile(fixtures::CartRecordBytes(cart)), QFFile::ModeRead), 0);
        ASSERT_TRUE(mobile.LoadFromLevel(file, *world));
    }
    static float LinesMinX(const KTElementMobile& mobile)
    {
        float minX = 1e9f;
        for (uint32_t i = 0; i < mobile.ObstacleLineCount(); ++i)
            minX = std::min(minX, mobile.ObstacleLine(i)->MinX());
        return minX;
    }
    static float OutlineMinX(const KTElementMobile& mobile)
    {
        float minX = 1e9f;
        for (uint32_t i = 0; i < mobile.zone.outline.PointCount(); ++i)
            minX = std::min(minX, mobile.zone.outline.Point(i).x);
        return minX;
    }
    void Save(KTElementMobile& mobile)
    {
        QFFile out;
        ASSERT_EQ(out.Open(dir.Path() / "cart.sav", QFFile::ModeWrite), 0);
        ASSERT_TRUE(mobile.Serialize(out));
    }
    void Read(KTElementMobile& mobile)
    {
        testsupport::CollectWarnings warnings;  // the reader's ids differ from the saved ones
        QFFile in;
        ASSERT_EQ(in.Open(dir.Path() / "cart.sav", QFFile::ModeRead), 0);
        ASSERT_TRUE(mobile.Serialize(in));
    }
    // A walker of 10 x 10 crossing the way from above to below at x.
    bool WalkerPasses(float x)
    {
        return world->Grid().SweepAreaEx(QFGeoPoint2D(x, 40), QFGeoPoint2D(x, 160), 0, QFGeoPoint2D(5, 5));
    }

    fixtures::CartRecord cart;
};

TEST_F(CartScene, ACartStandsWhereItsRecordSaysAndCarriesItsGeometryAlong)
{
    auto* mobile = new KTElementMobile();
    Load(*mobile);
    world->AddElement(mobile, false, true, -1);
    EXPECT_EQ(mobile->Placement().mapPosition.x, 100.0f);
    ASSERT_EQ(mobile->PartCount(), 1u);
    EXPECT_EQ(mobile->MaskedPart(0)->ownerId, mobile->Id());
    const QFGeoPoint2D partAt = mobile->MaskedPart(0)->Placement().mapPosition;
    EXPECT_EQ(mobile->ZoneBounds().min.x, 80.0f);
    EXPECT_EQ(OutlineMinX(*mobile), 80.0f);
    ASSERT_EQ(mobile->ObstacleLineCount(), 4u);
    EXPECT_EQ(LinesMinX(*mobile), 80.0f);
    for (uint32_t i = 0; i < 4; ++i) {
        const KTSectorLine* line = mobile->ObstacleLine(i)->AsSectorLine();
        ASSERT_NE(line, nullptr);
        EXPECT_EQ(line->bandStart, 0.0f);
        EXPECT_EQ(line->bandEnd, 15.0f);
    }
    EXPECT_FALSE(WalkerPasses(100));
    EXPECT_TRUE(WalkerPasses(150));
    // Five steps along the way move the part, the zone with its outline and its lines by 50.
    for (int t = 0; t < 5; ++t) mobile->Update();
    EXPECT_EQ(mobile->Placement().mapPosition.x, 150.0f);
    EXPECT_EQ(mobile->MaskedPart(0)->Placement().mapPosition.x, partAt.x + 50.0f);
    EXPECT_EQ(mobile->ZoneBounds().min.x, 130.0f);
    EXPECT_EQ(OutlineMinX(*mobile), 130.0f);
    EXPECT_EQ(LinesMinX(*mobile), 130.0f);
    EXPECT_TRUE(mobile->zone.ContainsPoint(QFGeoPoint2D(150, 100)));
    EXPECT_FALSE(mobile->zone.ContainsPoint(QFGeoPoint2D(100, 100)));
    EXPECT_TRUE(WalkerPasses(100));
    EXPECT_FALSE(WalkerPasses(150));
}

TEST_F(CartScene, ASavegameReadPutsTheCartsGeometryWhereTheSavedOneStood)
{
    // The cart of the world stands at its start; another, made from the same record, travels.
    auto* standing = new KTElementMobile();
    Load(*standing);
    world->AddElement(standing, false, true, -1);
    standing->stopped = 1;
    KTElementMobile travelling;
    Load(travelling);
    for (int t = 0; t < 5; ++t) travelling.Update();
    Save(travelling);
    EXPECT_FALSE(WalkerPasses(100));
    EXPECT_TRUE(WalkerPasses(150));
    // Read into the world's cart: its zone, outline and lines come to x = 130 .. 170, and the
    // walkers meet it there.
    Read(*standing);
    EXPECT_EQ(standing->ZoneBounds().min.x, 130.0f);
    EXPECT_EQ(OutlineMinX(*standing), 130.0f);
    EXPECT_EQ(LinesMinX(*standing), 130.0f);
    EXPECT_EQ(standing->speed, 10.0f);
    EXPECT_TRUE(WalkerPasses(100));
    EXPECT_FALSE(WalkerPasses(150));
    // The travelling cart's part is not in the world: it goes with the cart.
    delete travelling.MaskedPart(0);
}

TEST_F(CartScene, ARecordThatCannotBeReadTakesItsPartsAlong)
{
    const std::string whole = fixtures::CartRecordBytes(cart);
    KTElementMobile mobile;
    QFFile file;
    // Cut inside the way fields: the part is made before the record fails.
    ASSERT_EQ(file.Open(CartFile(whole.substr(0, whole.size() - 6)), QFFile::ModeRead), 0);
    EXPECT_FALSE(mobile.LoadFromLevel(file, *world));
    EXPECT_EQ(mobile.PartCount(), 0u);  // and none leaks (the sanitizer's leak check)
}

TEST_F(EffectScene, EachPatchOfTheChunkHandsItsEffectElementToTheWorld)
{
    // The factory the load finds is put back after the chunk.
    const KTPatchEffectFactory previous = PatchEffectFactory();
    int made = 0;
    SetPatchEffectFactory([&made]() -> std::unique_ptr<KTPatchEffect> {
        ++made;
        return nullptr;
    });
    KTElementsFactory factory;
    KTElementFactory::Set(&factory);
    std::vector<fixtures::PatchRecord> patches(2);
    for (size_t i = 0; i < patches.size(); ++i) {
        patches[i].effect.scriptFile = "fx";
        patches[i].effect.profile = "p";
        patches[i].effect.x = int16_t(50 + 60 * i);
        patches[i].effect.y = 40;
    }
    const std::string path = (dir.Path() / "patches.bin").string();
    testsupport::WriteFile(path, fixtures::PatchChunk(patches));
    QFFile file;
    ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
    world->Grid().SetFloorCount(0);
    const size_t before = world->Elements().size();
    KTLevelLoad(*world, nullptr, KTLevelLoadSettings(), nullptr).ReadPatches(file);
    KTElementFactory::Set(nullptr);
    ASSERT_EQ(world->Grid().Patches().Count(), 2u);
    ASSERT_EQ(world->Elements().size(), before + 2);
    for (uint32_t i = 0; i < 2; ++i) {
        SCOPED_TRACE(i);
        KTPatch* patch = world->Grid().Patches().At(i);
        auto* fx = dynamic_cast<KTElementFX*>(patch->effect);
        ASSERT_NE(fx, nullptr);
        EXPECT_EQ(world->Elements()[before + i], fx);  // owned by the world, in chunk order
        EXPECT_EQ(fx->patch, patch);
        EXPECT_EQ(fx->ClassCode(), KTElementClassCode::Effect);
        EXPECT_EQ(fx->Placement().mapPosition.x, float(50 + 60 * i));
        EXPECT_EQ(patch->TakeEffect(), nullptr);  // the patch keeps no owning pointer
    }
    PatchEffectFactory()();
    EXPECT_EQ(made, 1);
    SetPatchEffectFactory(previous);
}

}  // namespace
