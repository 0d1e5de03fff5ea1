// The card pages' interface root: its frame's seven calls in order (the drag's around the
// cursor's and the flip), equal to the toolkit's frame without a drag; the sportsclub's root
// without slots; the portrait table filled by a root and emptied when it goes.
#include "game/ui/KTMenuUserInterface.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFList.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUIPointer.h"
#include "QFLibNG/ScreenFixture.h"
#include "game/app/GameDataDouble.h"
#include "game/app/KTServices.h"
#include "game/ui/KTCharacterPortraits.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTDropTarget.h"
#include "game/ui/KTPortraitSlot.h"
#include "game/ui/KTWidgetPortrait.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"
#include "support/UiTestPage.h"
#include "tools/InterfaceLayoutFiles.h"
#include "tools/PictureFiles.h"
#include "tools/ResFileBuilder.h"
#include "tools/SilentInterface.h"

using namespace fixtures;

namespace {

constexpr int32_t kSlotPicture = 30, kFace = 31, kMenuFace = 32;

// Records each call by name into the test's list (the root owns the steps).
class RecordingSteps : public KTMenuFrameSteps {
public:
    RecordingSteps(std::vector<std::string>& calls, QFUserInterface*& root, QFGeoPoint2D& pointer)
        : m_calls(calls), m_root(root), m_pointer(pointer)
    {
    }
    void UpdateDrag(const QFGeoPoint2D& pointer) override
    {
        m_pointer = pointer;
        m_calls.push_back("UpdateDrag");
    }
    void SaveUnderCursor() override { m_calls.push_back("SaveUnderCursor"); }
    void DrawDrag() override { m_calls.push_back("DrawDrag"); }
    void DrawCursorNow() override { m_calls.push_back("DrawCursorNow"); }
    void Flip() override { m_calls.push_back("Flip"); }
    void RestoreUnder(QFUserInterface* root) override
    {
        m_root = root;
        m_calls.push_back("RestoreUnder");
    }
    void RestoreUnderCursor() override { m_calls.push_back("RestoreUnderCursor"); }

private:
    std::vector<std::string>& m_calls;
    QFUserInterface*& m_root;
    QFGeoPoint2D& m_pointer;
};

class MenuRoot : public ::testing::Test {
protected:
    void SetUp() override
    {
        cwd = std::make_unique<testsupport::CurrentDirIn>(dir.Path());
        ResFileBuilder b;
        auto solid = [](uint16_t colour) {
            return PictureRecord(Picture565{8, 6, std::vector<uint16_t>(48, colour)}, 0);
        };
        b.PictureList(kSlotPicture, 0, {solid(0x0800), solid(0x1000)})
            .PictureList(kFace, 0, {solid(0x2000), solid(0x2800)})
            .PictureList(kMenuFace, 0, {solid(0x3000), solid(0x3800)});
        testsupport::WriteFile(dir / "Data/Interface/menu.res", b.Build());
        resources = std::make_unique<QFResourceManager>();
        data.graphics.screenSize = QFGeoPoint2D(800, 600);
        KTServiceSet set = KTServices::Current();
        set.gameData = &data;
        services = std::make_unique<KTServiceScope>(set);
        std::vector<LayoutNode> slots;
        for (int i = 1; i <= 4; ++i)
            slots.push_back(LayoutControl("Character", "+" + std::to_string(10 + 70 * i), "+10",
                                          "Slot" + std::to_string(i), std::to_string(kSlotPicture)));
        Write("menu", InterfaceLayout("menu.res", {LayoutFrame("0", "0", "800", "120", slots)}));
        Write("binding", InterfaceLayout("menu.res", {LayoutPortraitBinding({{"GAN1", kFace, kMenuFace}})}));
    }
    void TearDown() override
    {
        services.reset();
        resources.reset();
        cwd.reset();
    }
    void Write(const std::string& name, const std::string& text)
    {
        testsupport::WriteFile(dir / ("Data/Configuration/" + name + ".xml"), text);
    }
    static constexpr const char* kLayout = "Data\\Configuration\\menu.xml";
    static constexpr const char* kBinding = "Data\\Configuration\\binding.xml";

    screentest::Screen screen;
    testsupport::ScratchDir dir;
    std::unique_ptr<testsupport::CurrentDirIn> cwd;
    std::unique_ptr<QFResourceManager> resources;
    apptest::GameDataDouble data;
    std::unique_ptr<KTServiceScope> services;
    SilentInterfaceScope silentInterface;
};

// The frame's calls in order, the drag placed at the interface pointer's position and the root
// handed to the restore; without a threaded input the cursor's four are left out.
TEST_F(MenuRoot, TheFrameMakesTheSevenCallsInOrder)
{
    KTMenuUserInterface root(kLayout, kBinding);
    std::vector<std::string> calls;
    QFUserInterface* restored = nullptr;
    QFGeoPoint2D pointer(-1, -1);
    root.SetFrameSteps(std::make_unique<RecordingSteps>(calls, restored, pointer));
    {
        QFThreadedInput input;
        QFMouseRecord move;
        move.dx = 120;
        move.dy = 70;
        uint8_t keys[256] = {};
        root.RouteEvent(move, keys, 0);
        const QFGeoPoint2D expected = root.GetPointer()->Position();
        root.Frame();
        EXPECT_EQ(calls,
                  (std::vector<std::string>{"UpdateDrag", "SaveUnderCursor", "DrawDrag", "DrawCursorNow",
                                            "Flip", "RestoreUnder", "RestoreUnderCursor"}));
        EXPECT_EQ(restored, &root);
        EXPECT_EQ(pointer, expected);
    }
    calls.clear();
    root.Frame();
    EXPECT_EQ(calls, (std::vector<std::string>{"UpdateDrag", "DrawDrag", "Flip", "RestoreUnder"}));
}

// With no drag under way the frame presents what the toolkit's frame presents, cursor included,
// and leaves the back buffer alike.
TEST_F(MenuRoot, WithoutADragTheFrameIsTheToolkitsFrame)
{
    uipage::UiTestPageFiles files;  // the cursor's picture
    QFThreadedInput input;
    ASSERT_TRUE(input.Cursor().CreateSurfaces());
    input.Cursor().Attach(0);
    input.Cursor().SetCursor(uipage::kCursor, false);
    input.Cursor().SetCursorPosition(QFGeoPoint2D(300, 200), QFGeoVector2D(0, 0));
    auto paint = [&] {
        for (int i = 0; i < 2; ++i) {
            QFViewport v;
            ASSERT_TRUE(screen->LockViewport(0, v));
            for (int y = 0; y < v.height; ++y)
                for (int x = 0; x < v.width; ++x) v.Row(y)[x] = uint16_t(x * 37 + y * 11 + i);
            screen->UnlockViewport(v);
            screen->Flip();
        }
    };
    struct Presented {
        std::vector<uint16_t> front, back;
    };
    auto present = [&](QFUserInterface& ui) {
        paint();
        input.Cursor().ResetSaveBoxes();
        for (int i = 0; i < 3; ++i) ui.Frame();
        return Presented{screen.Pixels(0, true), screen.Pixels(0)};
    };
    QFUserInterface toolkit;
    const Presented expected = present(toolkit);
    ASSERT_EQ(expected.front[200 * 800 + 300], uipage::kCursorColour);
    KTMenuUserInterface root(kLayout, kBinding);
    const Presented menu = present(root);
    EXPECT_TRUE(menu.front == expected.front);
    EXPECT_TRUE(menu.back == expected.back);
    KTDragDropManager::DeleteInstance();
}

// The menu layout's four slots are the root's portraits; the sportsclub's root reads no layout
// and has none, and its configuration path is the binding file.
TEST_F(MenuRoot, TheSportsclubRootHasNoSlots)
{
    {
        KTMenuUserInterface root(kLayout, kBinding);
        QFList<KTPortraitSlot*> slots;
        root.CollectSlots(slots);
        EXPECT_EQ(slots.Count(), 4u);
        EXPECT_NE(root.FindFreePortrait(), nullptr);
        EXPECT_EQ(root.ConfigurationPath(), kLayout);
    }
    KTMenuUserInterface sportsclub(nullptr, kBinding);
    QFList<KTPortraitSlot*> slots;
    sportsclub.CollectSlots(slots);
    EXPECT_EQ(slots.Count(), 0u);
    EXPECT_EQ(sportsclub.FindFreePortrait(), nullptr);
    EXPECT_EQ(sportsclub.WidgetCount(), 0u);
    EXPECT_EQ(sportsclub.ConfigurationPath(), kBinding);
}

// A root fills the character-to-portrait table from the binding file; closing the page (the root
// going) empties it, and the next root fills it again.
TEST_F(MenuRoot, ClosingThePageEmptiesThePortraitTable)
{
    const uint32_t tag = KTCharacterTag("GAN1");
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        {
            KTMenuUserInterface root(nullptr, kBinding);
            ASSERT_EQ(KTCharacterPortraits().count(tag), 1u);
            EXPECT_EQ(KTUserInterface::GetMenuPortraitResource(tag), kMenuFace);
        }
        EXPECT_TRUE(KTCharacterPortraits().empty());
    }
}

// The demo tree's menu layout: four team slots left of the card area, each with its picture, and
// the card pages' two backgrounds of the screen's size.
TEST_F(MenuRoot, TheDemoMenuLayoutHasFourSlotsBesideTheCards)
{
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    KTMenuUserInterface root(KTMenuUserInterface::MenuLayoutFile, KTUserInterface::BindingFile);
    QFList<KTPortraitSlot*> slots;
    root.CollectSlots(slots);
    ASSERT_EQ(slots.Count(), 4u);
    for (uint32_t i = 0; i < slots.Count(); ++i) {
        auto* portrait = dynamic_cast<KTWidgetPortrait*>(slots.At(i));
        ASSERT_NE(portrait, nullptr);
        EXPECT_GT(portrait->Box().max.x, portrait->Box().min.x);
        EXPECT_LE(portrait->Box().max.x, 282);
        EXPECT_GE(portrait->Box().min.y, 0);
    }
    ASSERT_TRUE(resources->AddResourceFile("Data/Interface/Default.res"));
    for (uint32_t picture : {196u, 197u}) {
        QFGeoPoint2D size;
        ASSERT_TRUE(resources->GetResourceSize(picture, size)) << picture;
        EXPECT_EQ(size, QFGeoPoint2D(800, 600));
    }
}

}  // namespace
