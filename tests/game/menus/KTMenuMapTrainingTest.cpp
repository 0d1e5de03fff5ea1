// The campaign map with training points waiting, as picking up the demo's shooting training
// leaves them: the map's prompt answered yes opens the sportsclub on the roster, spread hands the
// points to the cards, apply writes them into the characters and empties the pool, and the map
// goes on.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "MapScreenFixture.h"
#include "game/data/KTStateHuman.h"
#include "game/menus/KTMenuMap.h"
#include "game/menus/KTMenuSportsclub.h"
#include "game/ui/KTDragDropManager.h"
#include "tools/InterfaceLayoutFiles.h"

namespace {

void Press(KTMenuPage& page, QFControl& control)
{
    QFUIMessage message;
    message.code = QFUIMessageCode::Activated;
    message.source = &control;
    page.OnMessage(message);
}

class MapTraining : public maptest::MapScreenTest {
protected:
    // The demo's characters without their figures: the cards' characters need no sprites here.
    void ChangeTables(fixtures::ProfileTableSet& tables) override
    {
        tables.soldiers = fixtures::ProfileTable::Soldiers();
        for (const char* code : {"GAN1", "GAN2", "GAN3", "GAN4", "FED1", "FED2", "FED3", "FED4"}) {
            tables.soldiers.Row().Set(0, code).Set(1, code).Set(2, code[0] == 'G' ? "gangster" : "fed");
            tables.soldiers.Set(7, "100").Set(8, "1").Set(9, "1").Set(10, "1").Set(11, "1").Set(12, "1");
            tables.soldiers.Set(27, "0").Set(28, "0");
        }
    }
    std::vector<std::u16string> MenuTexts() override
    {
        std::vector<std::u16string> texts = MapScreenTest::MenuTexts();
        texts[KTMenuMap::kSportsclubPrompt] = u"train now";
        return texts;
    }
    void SetUp() override
    {
        MapScreenTest::SetUp();
        // The card pages' portrait binding (beside the fonts, in the lower-case folder the game
        // finds first), every demo character on pictures the test has not.
        std::vector<fixtures::PortraitEntry> binding;
        for (const char* code : {"GAN1", "GAN2", "GAN3", "GAN4", "FED1", "FED2", "FED3", "FED4"})
            binding.push_back({code, 31, 40});
        testsupport::WriteFile(
            root / "data/configuration/interface_portrait_binding.xml",
            fixtures::InterfaceLayout("map.res", {fixtures::LayoutPortraitBinding(binding)}));
    }
    void TearDown() override
    {
        KTDragDropManager::DeleteInstance();
        MapScreenTest::TearDown();
    }
};

TEST_F(MapTraining, ThePromptOpensTheSportsclubWhoseApplyWritesTheTraining)
{
    KTCampaign& campaign = Campaign();
    if (campaign.GetRoster().empty()) campaign.StartNewCampaign();
    const std::vector<KTStateHuman*> roster = campaign.GetRoster();
    ASSERT_FALSE(roster.empty());
    std::vector<uint32_t> before;
    for (KTStateHuman* member : roster) before.push_back(member->GetSkillLevel(KTSkill::Shooting));
    campaign.AddToValue(0, 3);

    std::vector<std::string> seen;  // the pages on top, each once in a row
    bool spread = false, applied = false;
    std::vector<int32_t> poolAfterSpread;
    driver->onPass = [&](KTMenuManager& manager, uint32_t) {
        std::string now;
        if (KTMessageBox* box = Top<KTMessageBox>(manager)) {
            now = ToNarrowString(box->Message().GetRenderer().Text());
            Press(*box, box->Button(1));
        } else if (KTMenuSportsclub* club = Top<KTMenuSportsclub>(manager)) {
            now = "sportsclub";
            if (!spread) {
                spread = true;
                Press(*club, club->SpreadButton());
                poolAfterSpread.push_back(int32_t(club->Pool(0).Level()));
            } else if (!applied) {
                applied = true;
                Press(*club, club->ButtonAt(KTMenuSportsclub::Apply));
            }
        } else if (Top<KTMenuMap>(manager)) {
            now = "map";
            if (applied) manager.CloseAll();
        }
        if (!now.empty() && (seen.empty() || seen.back() != now)) seen.push_back(now);
    };
    KTMenuPair pending;
    ASSERT_TRUE(driver->RunLoop(
        "map", [&] { KTMenuMap::Run(nullptr, pending, KTMenuMapPages::Default()); }, {}, 300));
    driver->onPass = nullptr;
    // The prompt first; the map's other notices may follow the sportsclub.
    ASSERT_GE(seen.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(seen.begin(), seen.begin() + 3),
              (std::vector<std::string>{"map", "train now", "sportsclub"}));
    EXPECT_EQ(seen.back(), "map");
    EXPECT_EQ(std::count(seen.begin(), seen.end(), "train now"), 1);
    EXPECT_EQ(poolAfterSpread, std::vector<int32_t>{0});
    EXPECT_EQ(campaign.GetValue(0), 0);
    uint32_t gained = 0;
    for (size_t i = 0; i < roster.size(); ++i)
        gained += roster[i]->GetSkillLevel(KTSkill::Shooting) - before[i];
    EXPECT_EQ(gained, 3u);
}

}  // namespace
