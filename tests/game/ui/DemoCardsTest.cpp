// The demo tree's character cards: every demo character's card builds and draws from the tree's
// own faces, slots, marker, menu portraits and card fonts, and the sportsclub's trainings name
// the five skill rows.
#include <gtest/gtest.h>

#include <memory>

#include "game/data/KTObjectProfile.h"
#include "game/data/KTProfileManager.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuPage.h"
#include "game/ui/KTWidgetUpgradePanel.h"
#include "support/DemoMenuTree.h"
#include "tools/DemoInterface.h"
#include "tools/DemoResources.h"
#include "tools/LocalizedTableFiles.h"

namespace {

TEST(DemoCards, EveryDemoCharacterHasACardAndEveryTrainingARow)
{
    testsupport::DemoMenuTree tree;
    ASSERT_NO_FATAL_FAILURE(tree.Open());
    // The tree's profiles.
    const KTProfileManager& profiles = *KTProfileManager::GetInstance();
    KTMenuManager manager(0, 0, 0, 0, nullptr, nullptr);
    KTMenuPage page(1, &manager, uint8_t(0));
    for (const char* font : {KTUIRendererAttributes::kSkillFont, KTUIRendererAttributes::kClosedSkillFont})
        EXPECT_NE(page.GetFont(font), nullptr) << font;

    const int32_t slots = 8222, faceB = 200;
    const auto& soldiers = profiles.GetSoldierTable();
    ASSERT_FALSE(soldiers.empty());
    for (size_t place = 0; place < soldiers.size(); ++place) {
        SCOPED_TRACE(place);
        KTStateHuman character(soldiers[place].get());
        character.SetSkillLevel(KTSkill(0), 2);
        // The last one sits out: its card is locked under the marker.
        if (place + 1 == soldiers.size()) character.SetSuspension(1);
        KTWidgetUpgradePanel card;
        card.Create(u"", QFGeoBoundingBox2D(10, 10, 10, 10), 1, KTWidgetUpgradePanel::kCardPicture, nullptr,
                    &character, -1);
        card.SetDrawTarget(0);
        card.GetRenderer().Build(&page, faceB, &character, slots, demo::kDemoPortraits + 100 + int32_t(place),
                                 false);
        EXPECT_GT(card.Box().max.x, card.Box().min.x);
        EXPECT_EQ(card.GetRenderer().HasMarker(), place + 1 == soldiers.size());
        for (int32_t state : {0, 1, 2, 3}) EXPECT_TRUE(card.GetRenderer().SetState(state)) << state;
        // The second face is the first one's size: its back.
        const QFGeoBoundingBox2D front = card.Box();
        card.GetRenderer().TurnOver(card);
        EXPECT_EQ(card.Box(), front);
        EXPECT_TRUE(card.GetRenderer().SetState(1));
    }

    const char trainings[][5] = {"UPSH", "UPTH", "UPCC", "UPFA", "UPCH"};
    for (int32_t row = 0; row < 5; ++row) {
        const KTObjectProfile* upgrade = profiles.FindObjectProfile(fixtures::FourCharId(trainings[row]));
        ASSERT_NE(upgrade, nullptr) << trainings[row];
        EXPECT_EQ(upgrade->type, KTObjectType::Upgrade);
        EXPECT_EQ(KTWidgetUpgradePanel::GetSkillRow(int32_t(upgrade->subtype)), row) << trainings[row];
    }
}

}  // namespace
