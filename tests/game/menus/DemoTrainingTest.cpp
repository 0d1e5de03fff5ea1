// The demo tree's hiring and training: the sportsclub built from the tree's own pictures, fonts
// and words (its pools in their four looks, stacked down the right edge beside the cards), and
// the speakeasy's places offering characters of both sides, some of them asking for standing.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "QFLibNG/QFResourceManager.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTSoldierProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/menus/KTMenuSpeakeasy.h"
#include "game/menus/KTMenuSportsclub.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuUserInterface.h"
#include "support/DemoMenuTree.h"
#include "support/DemoTreeCopy.h"
#include "support/TestSupport.h"

namespace {

TEST(DemoTraining, TheSportsclubIsBuiltFromTheTreesPicturesAndWords)
{
    testsupport::DemoMenuTree tree;
    ASSERT_NO_FATAL_FAILURE(tree.Open());
    KTCampaign campaign;
    campaign.StartNewCampaign();
    campaign.SetValue(0, 6);
    campaign.SetValue(3, 2);
    ASSERT_FALSE(campaign.GetRoster().empty());

    // Every word of the pages is the tree's own, not a numbered stand-in.
    for (int32_t id : {349, 350, 351, 352, 353, 354, 483, 484, 485, 486, 487, 488, 489})
        EXPECT_NE(GetMenuText(id).rfind(u"Text ", 0), 0u) << id;
    {
        KTMenuUserInterface root(nullptr, KTUserInterface::BindingFile);
        KTMenuManager manager(0, KTMenuSportsclub::kBackgrounds[0], 0, nullptr, &root);
        KTMenuSportsclub page(&manager);
        ASSERT_TRUE(page.Build());
        EXPECT_EQ(page.Cards().size(), campaign.GetRoster().size());
        EXPECT_NE(page.GetFont(KTMenuSportsclub::kFont), nullptr);
        // The pools in their four looks, in a column on the right edge clear of the cards and
        // their strip; the empty ones hidden.
        float top = page.SpreadButton().Box().max.y;
        for (int32_t i = 0; i < KTMenuSportsclub::kPools; ++i) {
            SCOPED_TRACE(i);
            for (uint32_t state = 0; state < 4; ++state) {
                int32_t surface = 0;
                EXPECT_TRUE(tree.resources->GetStateSurface(uint32_t(KTMenuSportsclub::kPoolPictures[i]),
                                                            state, surface));
            }
            const QFGeoBoundingBox2D box = page.Pool(i).Box();
            EXPECT_EQ(box.min.y, top);
            EXPECT_EQ(box.max.x, 800);
            EXPECT_GT(box.min.x, KTMenuCharacterCards::kCardArea.max.x + 20);
            EXPECT_EQ(page.Pool(i).IsVisible(), i == 0 || i == 3);
            top = box.max.y;
        }
        EXPECT_GT(page.ConcentrateButton().Box().max.y - page.ConcentrateButton().Box().min.y, 0);
        page.RestoreBackground();
    }
    KTDragDropManager::DeleteInstance();
}

// The places the speakeasy is run for offer characters of both sides (each side sees only its
// own), and some of them ask for standing.
TEST(DemoTraining, TheSpeakeasysPlacesOfferBothSidesAndRequirements)
{
    testsupport::ScratchDir dir;
    std::string error;
    ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
    testsupport::CurrentDirIn cwd(dir.Path());
    KTCampaign campaign;
    std::set<KTCharacterType> types;
    bool asks = false;
    for (int32_t place : {1, 6, 3, 4}) {
        const KTMapEntry* entry = campaign.GetProfiles().FindMapEntry(KTMissionLocation(place));
        if (!entry) continue;
        for (uint32_t id : entry->characters) {
            const KTSoldierProfile* profile = campaign.GetProfiles().FindSoldierProfile(id);
            ASSERT_NE(profile, nullptr) << TagToString(id);
            types.insert(profile->characterType);
            asks = asks || profile->minimumReputation > 0;
        }
    }
    EXPECT_EQ(types, (std::set<KTCharacterType>{KTCharacterType::Gangster, KTCharacterType::Fed}));
    EXPECT_TRUE(asks);
    for (int32_t side : {0, 1}) {
        campaign.Reset(side, false);
        std::vector<KTMenuSpeakeasy::Candidate> candidates;
        bool any = false;
        for (int32_t place : {1, 6, 3, 4}) {
            KTMenuSpeakeasy::CollectCandidates(place, &candidates);
            any = any || !candidates.empty();
        }
        EXPECT_TRUE(any) << side;
    }
}

}  // namespace
