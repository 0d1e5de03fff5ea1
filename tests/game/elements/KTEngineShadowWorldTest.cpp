// What the world gives the shadow viewer: its map picture, and the effects lying on the ground
// drawn into that picture again, clipped to the box asked for.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementFX.h"
#include "game/level/KTSector.h"
#include "game/navigation/KTShadowWorld.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSpriteScriptor.h"
#include "game/world/KTEngine.h"
#include "game/world/PatternedWorld.h"
#include "support/HeadlessScreen.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/MobileFiles.h"
#include "tools/PictureFiles.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"

namespace {

// The two colours must differ, as every check below tells drawn from undrawn by them alone.
constexpr uint16_t kFrameColour = 0xF800, kPaper = 0x1234;

// Builds a small set of files in a scratch directory, one plain frame and a script that plays it,
// and a world whose map picture can be read back pixel by pixel.
class GroundEffectsRedrawn : public testsupport::HeadlessScreenTest {
protected:
    void SetUp() override
    {
        // Comes first because the draw manager and the surface host used below belong to the base
        // fixture.
        HeadlessScreenTest::SetUp();
        saved = g_launchSettings;
        g_launchSettings.SetDefaults();
        // Drops any scriptor left by an earlier test, so that scripts are looked up afresh for
        // this directory.
        KTSpriteScriptor::DeleteInstance();
        // A 20 x 20 square, played from the anchor down and right.
        fixtures::Picture565 picture;
        picture.width = picture.height = 20;
        picture.pixels.assign(400, kFrameColour);
        fixtures::BankFrame frame;
        frame.width = frame.height = 20;
        frame.data = fixtures::PackStream(picture);
        fixtures::SpriteBank bank;
        bank.frames = {frame};
        std::string error;
        ASSERT_TRUE(fixtures::WriteSpriteBank(dir.Path(), bank, error)) << error;
        holder = std::make_unique<KTFrameHolder>();
        holder->SetSurfaceHost(host.get());
        // Load is given no path: it finds the bank through the current directory, so the files
        // must be written by now.
        ASSERT_TRUE(holder->Load(KTFrameHolder::BankAccess::MapWhenPossible));
        fixtures::SpriteScript script;
        fixtures::ScriptProfile profile;
        profile.name = "p";
        profile.width = profile.height = 20;
        profile.animations = {fixtures::RunOfFrames(0, 0, 1, 1, 0)};
        script.profiles = {profile};
        ASSERT_TRUE(fixtures::WriteSpriteScript(dir.Path(), "Data/Animations", "fx", script, error)) << error;
        world = worldtest::MakePatternedWorld(*draw, *host, 200, 150, 400, 300);
        world->Grid().SetSize(7, 5);
        world->Grid().Sectors().Add(new KTSector());
    }
    void TearDown() override
    {
        // Taken down in the reverse order of SetUp, with the base fixture last. gtest also calls
        // this after a failed ASSERT in SetUp, when the world or the holder may still be empty;
        // resetting an empty pointer does nothing.
        world.reset();
        holder.reset();
        KTSpriteScriptor::DeleteInstance();
        KTMessenger::DeleteInstance();
        g_launchSettings = saved;
        HeadlessScreenTest::TearDown();
    }
    void Effect(int16_t x, int16_t y, uint16_t height)
    {
        fixtures::EffectRecord record;
        record.scriptFile = "fx";
        record.profile = "p";
        record.x = x;
        record.y = y;
        record.height = height;
        // Each call writes over the same file, which works because the effect is loaded before the
        // helper returns.
        const std::string path = (dir.Path() / "effect.bin").string();
        testsupport::WriteFile(path, fixtures::EffectRecordBytes(record));
        QFFile file;
        ASSERT_EQ(file.Open(path, QFFile::ModeRead), 0);
        auto effect = std::make_unique<KTElementFX>();
        ASSERT_TRUE(effect->LoadEffect(file, world->Grid()));
        // From here on the world owns the effect.
        world->AddElement(effect.release(), false, true, -1);
    }
    uint16_t Map(float x, float y)
    {
        return testsupport::ReadSurfacePixels(*draw, world->mapSurface,
                                              QFGeoBoundingBox2D(x, y, x + 1, y + 1))
            .at(0);
    }

    testsupport::ScratchDir dir;
    // Must stay below dir: members are initialized in the order of declaration, and this one takes
    // its path from it.
    testsupport::CurrentDirIn here{dir.Path()};
    KTLaunchSettings saved;
    std::unique_ptr<KTFrameHolder> holder;
    std::unique_ptr<KTEngine> world;
};

TEST_F(GroundEffectsRedrawn, TheWorldIsTheViewersAndLendsItsMapPicture)
{
    // Creating the engine is enough to make it the current shadow world, and destroying it clears
    // the pointer.
    ASSERT_EQ(KTShadowWorld::Current(), world.get());
    EXPECT_EQ(KTShadowWorld::Current()->MapSurface(), world->mapSurface);
    world.reset();
    EXPECT_EQ(KTShadowWorld::Current(), nullptr);
}

// The effect on the ground comes back into the picture at its map place, cut at the box; the
// one standing 10 up is no ground effect.
TEST_F(GroundEffectsRedrawn, OnlyTheGroundsEffectsAreDrawnAndOnlyInsideTheBox)
{
    Effect(50, 40, 0);
    Effect(150, 40, 10);
    // Paints over the map's pattern, so a pixel in the frame's colour can only come from the
    // redraw.
    ASSERT_TRUE(draw->Fill(world->mapSurface, nullptr, kPaper, 0));
    world->RedrawGroundEffects(QFGeoBoundingBox2D(0, 0, 60, 300));
    EXPECT_EQ(Map(50, 40), kFrameColour);
    // The frame covers x 50 to 69 and y 40 to 59. The box ends before x 60, so (59, 59) is the
    // last corner pixel left of it.
    EXPECT_EQ(Map(59, 59), kFrameColour);
    EXPECT_EQ(Map(60, 45), kPaper);  // beyond the box
    EXPECT_EQ(Map(49, 45), kPaper);  // left of the frame
    EXPECT_EQ(Map(55, 60), kPaper);  // under it

    world->RedrawGroundEffects(QFGeoBoundingBox2D(0, 0, 400, 300));
    // Column 65 was cut off before; with the box over the whole map it is drawn.
    EXPECT_EQ(Map(65, 45), kFrameColour);
    // Samples 10 apart would hit the 20-high frame whether it was drawn at its map y, rows 40 to
    // 59, or raised by its height, rows 30 to 49.
    for (float y : {25.0f, 35.0f, 45.0f, 55.0f}) EXPECT_EQ(Map(155, y), kPaper) << y;
}

}  // namespace
