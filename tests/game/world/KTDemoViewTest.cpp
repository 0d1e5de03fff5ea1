// The demo mission built by our tools, loaded onto a headless draw manager: played for 250
// steps with its view scrolled, the back buffer's play ground shows the map under the view,
// with the player characters' figures at their points; the door's leaf shows its opening, a
// standing character is drawn facing the way it turned, and one behind the pillar is hidden by
// the pillar's mask where the picture shows the pillar.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFDrawManagerSurfaces.h"
#include "QFLibNG/QFSimpleVirtualMachine.h"
#include "WorldFixture.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessenger.h"
#include "game/elements/KTElementFX.h"
#include "game/elements/KTElementObject.h"
#include "game/elements/KTElementsFactory.h"
#include "game/level/CKTMask.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTPatch.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceActor.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTLevelLoad.h"
#include "support/DemoTreeCopy.h"
#include "support/ProgramAI.h"
#include "support/SurfacePixels.h"
#include "support/TestSupport.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/SilentInterface.h"

using namespace worldtest;

namespace {

// The demo mission on an 800 x 600 back buffer, its 640 x 480 play ground at (80, 60).
class KTDemoView : public testing::Test {
protected:
    fixtures::SilentInterfaceScope silentInterface;

    void SetUp() override
    {
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        const std::string levels = (dir.Path() / "Data" / "Levels").string();
        ASSERT_TRUE(QFSimpleVirtualMachine::Initialize(levels + "/demo"));
        sprites = std::make_unique<testsupport::DemoEffectSprites>(dir.Path());
        QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16::Rgb565);
        draw = std::make_unique<QFDrawManager>();
        ASSERT_TRUE(draw->Init(800, 600, 1));
        host = std::make_unique<QFDrawManagerSurfaces>(*draw);
        KTElementFactory::Set(&factory);
        // The characters take their commands, their idling among them, from the world's manager.
        world = std::make_unique<KTEngine>(host.get(), 640, 480);
        world->View().SetScreenOffset(QFGeoPoint2D(80, 60));
        world->View().SetBands(768, world->View().BandGap());
        const KTLevelLoadSettings settings = demo::DemoMissionSettings(levels);
        KTLevelLoad load(*world, host.get(), settings, &group);
        ASSERT_TRUE(load.Run());
    }
    void TearDown() override
    {
        world.reset();
        KTElementFactory::Set(nullptr);
        QFSimpleVirtualMachine::Shutdown();
        host.reset();
        draw.reset();
        sprites.reset();
        QFDrawManager::ClearPixelFormatSetting();
    }
    // One world step and one drawn frame.
    void Frame()
    {
        ASSERT_EQ(world->Update(), EndCode::None);
        world->UpdateView();
    }
    // The back buffer's pixels over a map box, and the level picture's under it.
    std::vector<uint16_t> Shown(const QFGeoBoundingBox2D& map)
    {
        const QFGeoVector2D shift = QFGeoVector2D(world->View().ScreenOffset()) - world->View().Position();
        return testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(map.min + shift, map.max + shift));
    }
    std::vector<uint16_t> Map(const QFGeoBoundingBox2D& map)
    {
        return testsupport::ReadSurfacePixels(*draw, world->mapSurface, map);
    }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::unique_ptr<testsupport::DemoEffectSprites> sprites;
    std::unique_ptr<QFDrawManager> draw;
    std::unique_ptr<QFDrawManagerSurfaces> host;
    KTElementsFactory factory;
    testsupport::ProgramAI programAI;
    demo::GroupLoadHost group;
    std::unique_ptr<KTEngine> world;
};

TEST_F(KTDemoView, TheDemoMissionRuns250StepsAndThePlayGroundShowsTheMap)
{
    // The mission's own player character, then the group's.
    ASSERT_EQ(world->PlayerCharacters().size(), 3u);
    world->CenterViewOnElement(world->PlayerCharacters()[1]);
    EXPECT_EQ(world->View().Position(),
              QFGeoPoint2D(0, 16));  // (256, 256) centred, held by the level's top-left
    for (int i = 0; i < 250; ++i) {
        ASSERT_EQ(world->Update(), EndCode::None);
        // Right for a while, then down, then left: the view scrolls and comes to rest.
        const GameCommand key = i < 60   ? GameCommand::ScrollRight
                                : i < 90 ? GameCommand::ScrollDown
                                : i < 98 ? GameCommand::ScrollLeft
                                         : GameCommand::None;
        if (key != GameCommand::None) {
            KTMessageCode message(key);
            KTMessenger::GetInstance()->Dispatch(message);
        }
        world->UpdateView();
    }
    EXPECT_EQ(world->WorldTime(), 250u);
    const QFGeoPoint2D p = world->View().Position();
    EXPECT_GT(p.x, 0.0f);
    EXPECT_LT(p.x, 1024.0f - 640.0f);
    EXPECT_EQ(p.y, 768.0f - 480.0f);
    const std::vector<uint16_t> shown =
        testsupport::ReadSurfacePixels(*draw, 0, QFGeoBoundingBox2D(80, 60, 720, 540));
    const std::vector<uint16_t> map = testsupport::ReadSurfacePixels(
        *draw, world->mapSurface, QFGeoBoundingBox2D(p.x, p.y, p.x + 640, p.y + 480));
    ASSERT_EQ(shown.size(), map.size());
    // The player characters' figures (their sprites from the tree's humans) cover some
    // pixels, the effects' frames (the level's, the patches' and the cart's) and the objects
    // lying in sight others; everything else is the map.
    const QFGeoBoundingBox2D viewBox(p.x, p.y, p.x + 640, p.y + 480);
    std::vector<QFGeoBoundingBox2D> frames, figures;
    const auto addFrame = [&](KTWorldElement* element) {
        QFGeoBoundingBox2D source, destination;
        if (auto* effect = dynamic_cast<KTElementFX*>(element);
            effect && effect->Sprite().ClipToView(viewBox, source, destination, viewBox.min))
            frames.push_back(destination);
        if (auto* object = dynamic_cast<KTElementObject*>(element);
            object && object->GetSprite() &&
            object->GetSprite()->ClipToView(viewBox, source, destination, viewBox.min))
            frames.push_back(destination);
    };
    for (KTWorldElement* element : world->Elements()) {
        addFrame(element);
        for (uint32_t i = 0; i < element->PartCount(); ++i) addFrame(element->Part(i));
    }
    for (int32_t id : world->PlayerCharacters()) {
        QFGeoBoundingBox2D source, destination;
        KTSprite* figure = world->FindById(id)->GetSprite();
        ASSERT_NE(figure, nullptr);
        if (figure->ClipToView(viewBox, source, destination, viewBox.min)) figures.push_back(destination);
    }
    ASSERT_FALSE(figures.empty());
    int drawn = 0, wrong = 0;
    for (size_t i = 0; i < shown.size(); ++i) {
        const float x = p.x + float(i % 640), y = p.y + float(i / 640);
        const auto inside = [x, y](const std::vector<QFGeoBoundingBox2D>& boxes) {
            for (const QFGeoBoundingBox2D& f : boxes)
                if (x >= f.min.x && x < f.max.x && y >= f.min.y && y < f.max.y) return true;
            return false;
        };
        if (inside(frames)) continue;
        if (inside(figures)) {
            drawn += shown[i] != map[i];
        } else {
            wrong += shown[i] != map[i];
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(drawn, 0);
}

// The door between rooms A and B opens: on the screen its leaf shrinks to the open frame's few
// rows, and the floor shows again where the closed leaf stood.
TEST_F(KTDemoView, TheDoorLeafShowsItsOpening)
{
    KTPatch* door = nullptr;
    QFVector<KTPatch*>& patches = world->Grid().Patches();
    for (uint32_t i = 0; i < patches.Count(); ++i)
        if (patches.At(i) && patches.At(i)->realDoor) door = patches.At(i);
    ASSERT_NE(door, nullptr);
    auto* leaf = dynamic_cast<KTElementFX*>(door->effect);
    ASSERT_NE(leaf, nullptr);
    world->CenterViewOn(door->position);
    for (int i = 0; i < 3; ++i) Frame();
    // The leaf's frame on the map: the closed leaf fills it, the open one only its top rows.
    const QFGeoBoundingBox2D view = world->ViewBox();
    QFGeoBoundingBox2D source, box;
    ASSERT_TRUE(leaf->Sprite().ClipToView(view, source, box, view.min));
    const auto width = static_cast<size_t>(box.max.x - box.min.x);
    const auto height = static_cast<size_t>(box.max.y - box.min.y);
    ASSERT_GT(height, 8u);
    // Whether each row of the box shows the level picture unchanged.
    const auto floorRows = [&] {
        const std::vector<uint16_t> shown = Shown(box), map = Map(box);
        std::vector<bool> rows(height);
        for (size_t y = 0; y < height; ++y)
            rows[y] = std::equal(shown.begin() + long(y * width), shown.begin() + long((y + 1) * width),
                                 map.begin() + long(y * width));
        return rows;
    };
    const std::vector<bool> closed = floorRows();
    EXPECT_EQ(std::count(closed.begin(), closed.end(), true), 0);

    door->PlayAnimation(1, true);
    for (int i = 0; i < 100 && door->currentState != 1; ++i) Frame();
    ASSERT_EQ(door->currentState, 1u);
    Frame();
    const std::vector<bool> open = floorRows();
    EXPECT_FALSE(open.front());
    EXPECT_TRUE(open.back());
    EXPECT_GT(std::count(open.begin(), open.end(), true), long(height / 2));
}

// A standing character turned half round is drawn from its other side: none of the pictures
// of its standing loop after the turn is one it showed before.
TEST_F(KTDemoView, AStandingCharacterIsDrawnFacingTheWayItTurned)
{
    const int32_t id = world->PlayerCharacters()[1];
    KTWorldElement* pc = world->FindById(id);
    ASSERT_NE(pc, nullptr);
    world->CenterViewOnElement(id);
    QFGeoPoint2D feet;
    uint16_t floor = 0;
    QFGeoBoundingBox2D area;
    ASSERT_TRUE(pc->Standing(feet, floor, area));
    const QFGeoBoundingBox2D figure(feet.x - 20, feet.y - 56, feet.x + 20, feet.y + 4);
    // The pictures of a whole standing loop and more.
    const auto loop = [&] {
        std::vector<std::vector<uint16_t>> pictures;
        for (int i = 0; i < 48; ++i) {
            Frame();
            pictures.push_back(Shown(figure));
        }
        return pictures;
    };
    const std::vector<std::vector<uint16_t>> before = loop();
    pc->TurnFacingBy(8);
    const std::vector<std::vector<uint16_t>> after = loop();
    // Turning takes its steps first; the loop's end stands facing the new way.
    for (size_t i = after.size() / 2; i < after.size(); ++i)
        EXPECT_EQ(std::find(before.begin(), before.end(), after[i]), before.end()) << "picture " << i;
    EXPECT_NE(before.front(), Map(figure));
}

// A player character standing behind the pillar of room A (north of its footprint's lower
// edge) is hidden where the painted pillar stands in front of it: the pillar's mask dithers
// the figure's pixels over the pillar, so that many of them show the picture's pillar, and
// leaves the rest of the figure as it is drawn without the mask.
TEST_F(KTDemoView, AFigureBehindThePillarIsHiddenWhereThePictureShowsThePillar)
{
    const CKTMask* pillar = nullptr;
    const KTCompiledFloor* floor0 = world->Grid().CompiledFloor(0);
    ASSERT_NE(floor0, nullptr);
    for (uint32_t i = 0; i < floor0->masks.count; ++i)
        if (floor0->masks.items[i]->obstacles.Count() > 0) pillar = floor0->masks.items[i];
    ASSERT_NE(pillar, nullptr);
    auto* pc = dynamic_cast<KTElement*>(world->FindById(world->PlayerCharacters()[1]));
    ASSERT_NE(pc, nullptr);
    // Behind the pillar's lower edge ((300, 300) to (320, 320)), its feet clear of the block.
    pc->Placement().SetMapPoint(QFGeoPoint2D(310, 296));
    ASSERT_TRUE(pillar->HitTest(QFGeoPoint2D(310, 296)));
    world->CenterViewOn(QFGeoPoint2D(310, 296));
    for (int i = 0; i < 3; ++i) Frame();
    const QFGeoBoundingBox2D box = pillar->bounds;
    const std::vector<uint16_t> map = Map(box), masked = Shown(box);
    // The same frame drawn again with the mask's outline moved away: nothing stands behind it.
    auto* moved = const_cast<CKTMask*>(pillar);
    moved->outline1.Translate(QFGeoVector2D(4096, 0));
    world->UpdateView();
    const std::vector<uint16_t> plain = Shown(box);
    moved->outline1.Translate(QFGeoVector2D(-4096, 0));
    ASSERT_EQ(masked.size(), plain.size());
    // The mask's covered pixels, box row by row.
    const auto width = size_t(box.max.x - box.min.x), height = size_t(box.max.y - box.min.y);
    std::vector<uint8_t> row;
    size_t offset = 0;
    int figureOverPillar = 0, hidden = 0, elsewhereChanged = 0;
    for (size_t y = 0; y < height; ++y) {
        offset = CKTMask::DecodeRow(pillar->byteMap, offset, uint32_t((width + 7) / 8), row);
        for (size_t x = 0; x < width; ++x) {
            const size_t i = y * width + x;
            if (!row[x]) {
                elsewhereChanged += masked[i] != plain[i];
                continue;
            }
            if (plain[i] == map[i]) continue;  // no figure pixel there
            ++figureOverPillar;
            hidden += masked[i] == map[i];
        }
    }
    EXPECT_GT(figureOverPillar, 100) << "the figure stands over the pillar's picture";
    EXPECT_GT(hidden, figureOverPillar / 4);
    EXPECT_LT(hidden, figureOverPillar) << "dithered, not cut away";
    EXPECT_EQ(elsewhereChanged, 0);
}

}  // namespace
