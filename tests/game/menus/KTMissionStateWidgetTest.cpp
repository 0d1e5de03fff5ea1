// The mission-state panel that nothing in the game creates: its window centred on the screen,
// its zoom in and out, and its question's answers.
#include "game/menus/KTMissionStateWidget.h"

#include <gtest/gtest.h>

#include <cmath>

#include "LevelPagesFixture.h"
#include "QFLibNG/QFInput.h"
#include "game/app/KTMessageCode.h"
#include "game/app/KTMessageListener.h"
#include "game/app/KTMessenger.h"
#include "game/menus/KTMessageBox.h"

namespace {

using menutest::PageStep;

struct Heard : KTMessageListener {
    bool HandleEvent(KTMessage& message) override
    {
        if (auto* code = dynamic_cast<KTMessageCode*>(&message)) codes.push_back(code->code);
        return true;
    }
    std::vector<GameCommand> codes;
};

class KTMissionStateWidgetTest : public levelpages::LevelPagesTest {
protected:
    void SetUp() override
    {
        levelpages::LevelPagesTest::SetUp();
        KTMessenger::GetInstance()->AddListener(&heard);
    }
    void TearDown() override
    {
        KTMessenger::GetInstance()->RemoveListener(&heard);
        KTMessenger::DeleteInstance();
        levelpages::LevelPagesTest::TearDown();
    }
    // Updates until the panel stands still (the question answered by the key); the updates.
    int Zoom(KTMissionStateWidget& panel, uint32_t key)
    {
        int updates = 0;
        std::u16string asked;
        driver->onPass = [&](KTMenuManager& manager, uint32_t) {
            if (KTMessageBox* box = Top<KTMessageBox>(manager)) asked = box->Message().GetRenderer().Text();
        };
        driver->RunLoop("question",
                        [&] {
                            while (panel.GetPhase() != KTMissionStateWidget::Phase::Still && updates < 100) {
                                panel.Update();
                                ++updates;
                            }
                        },
                        {PageStep::Wait(), PageStep::Wait(), PageStep::Press(key)});
        driver->onPass = nullptr;
        lastAsked = asked;
        return updates;
    }
    Heard heard;
    std::u16string lastAsked;
};

TEST_F(KTMissionStateWidgetTest, ItZoomsInAsksAndSendsItsCodeOrZoomsAway)
{
    KTMissionStateWidget panel;
    ASSERT_TRUE(panel.Create());
    EXPECT_EQ(panel.Name(), KTMissionStateWidget::kName);
    // Picture 252 (440 x 220) centred on the 800 x 600 screen: the window from its corner.
    EXPECT_EQ(panel.GetBox(), QFGeoBoundingBox2D(180, 190, 780, 590));
    EXPECT_EQ(panel.Button().GetRenderer().Text(), u"yes");
    panel.SetText(u"the mission is won");
    panel.SetMessageCode(GameCommand::Refresh);

    // In: from 1.5 by two thirds a step until below 0.03 (ten steps), then the question; its
    // button sends the code and hides the panel.
    panel.StartAnimation(true);
    EXPECT_FLOAT_EQ(panel.Scale(), 1.5f);
    EXPECT_EQ(Zoom(panel, QFScanCode::Return), 10);
    EXPECT_EQ(lastAsked, u"the mission is won");
    EXPECT_EQ(heard.codes, std::vector<GameCommand>{GameCommand::Refresh});
    EXPECT_FALSE(panel.IsVisible());

    // Declined: it zooms away from 0.05 by half again a step until 0.8, and hides.
    panel.SetVisible(true);
    heard.codes.clear();
    panel.StartAnimation(true);
    const int updates = Zoom(panel, QFScanCode::Escape);
    EXPECT_TRUE(heard.codes.empty());
    EXPECT_EQ(panel.GetPhase(), KTMissionStateWidget::Phase::Still);
    EXPECT_FALSE(panel.IsVisible());
    EXPECT_GE(panel.Scale(), KTMissionStateWidget::kLeavingEnd);
    EXPECT_EQ(updates, 10 + 7);
}

}  // namespace
