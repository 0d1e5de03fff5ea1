// A stock item on a running menu page, driven as a player would: the button goes down on it,
// the pointer moves 12 pixels with it held, and the release drops what nobody takes, so the
// item counts it back.
#include <gtest/gtest.h>

#include <vector>

#include "game/app/KTMessenger.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/data/KTObjectProfile.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUIRendererPictures.h"
#include "game/ui/KTWidgetStockItem.h"
#include "support/MenuTestPage.h"
#include "support/PageDriver.h"

namespace {

using menutest::PageStep;

class StockItemPage : public menutest::MenuScreenTest {
protected:
    void SetUp() override
    {
        menutest::MenuScreenTest::SetUp();
        KTMessenger::DeleteInstance();
        KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
    }
    void TearDown() override
    {
        KTMessengerDragDrop::SetProvider(nullptr);
        KTDragDropManager::DeleteInstance();
        KTMessenger::DeleteInstance();
        menutest::MenuScreenTest::TearDown();
    }
};

TEST_F(StockItemPage, ADragOffTheItemAndARefusedDropCountItOffAndBack)
{
    KTObjectProfile revolver;
    revolver.type = KTObjectType::Gun;
    revolver.subtype = KTObjectSubtype::Revolver;
    revolver.amount = 6;
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    menutest::MenuTestPage page(&manager);
    KTWidgetStockItem item;
    // Above the text button, in the page's free top row.
    item.Create(u"", {20, 40, 20, 40}, 9, uipage::kStatesResource, &revolver, nullptr,
                ktui::StatePicture(uipage::kStatesResource, 0));
    item.AddCount(2);
    page.AddChild(&item);
    page.CloseOn(QFUIMessageCode::Activated, page.cancel.Source());

    std::vector<uint32_t> counts;
    std::vector<bool> dragging;
    driver->onPass = [&](KTMenuManager&, uint32_t) {
        counts.push_back(item.Count());
        dragging.push_back(KTDragDropManager::GetInstance()->IsDragging());
    };
    ASSERT_TRUE(driver->Run(
        page, {PageStep::Wait(), PageStep::PointAt(item), PageStep::HoldButton(0), PageStep::MoveBy(0, 4),
               PageStep::MoveBy(0, 4), PageStep::MoveBy(0, 4), PageStep::MoveBy(0, 4),
               PageStep::ReleaseButton(0), PageStep::Wait(), PageStep::ClickOn(page.cancel)}));
    driver->onPass = nullptr;
    // Dragged once the pointer was 12 pixels off where the press was first tracked, one less in
    // stock meanwhile; the release dropped it back.
    ASSERT_GE(counts.size(), 9u);
    EXPECT_EQ(counts[2], 2u);
    EXPECT_FALSE(dragging[4]);
    EXPECT_TRUE(dragging[7]);
    EXPECT_EQ(counts[7], 1u);
    EXPECT_FALSE(dragging.back());
    EXPECT_EQ(item.Count(), 2u);
    EXPECT_EQ(item.DraggedCount(), 0u);
    EXPECT_TRUE(item.IsVisible());
    page.RemoveChild(&item);
}

}  // namespace
