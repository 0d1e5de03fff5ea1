// The developer's requests to look through the level's texts, run by the world's step over the
// demo mission with the menus' displays as the world's companions: each request runs its pages
// once and is cleared.
#include "game/menus/KTMenuTextDisplays.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "game/data/KTCampaign.h"
#include "game/data/KTShortBriefingList.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTMenuDiary.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTPopup.h"
#include "game/ui/KTMenuManager.h"
#include "game/world/DemoMissionGame.h"
#include "tools/DemoMissionTexts.h"
#include "tools/LocalizedTableFiles.h"

namespace {

class TextDisplaysWorld : public KTWorldServices {
public:
    TextDisplaysWorld() { companions.texts = &displays; }
    KTMenuTextDisplays displays;
};

using TextDisplaysOverTheDemoMission = DemoMissionGame<TextDisplaysWorld>;

TEST_F(TextDisplaysOverTheDemoMission, EachRequestRunsItsPagesOnceAndIsCleared)
{
    testsupport::CurrentDirIn here(dir.Path());
    ClearSearchPaths();
    AddSearchPath("1033");
    std::vector<std::string> opened;
    size_t briefings = 0;
    {
        KTCampaign campaign;
        campaign.SelectMission(fixtures::FourCharId("MA\0\0"));
        testsupport::CollectWarnings warnings;  // the demo's pictures are not attached here
        KTMenuManager::SetPassHook([&](KTMenuManager& manager) {
            const std::vector<KTMenuPage*>* top = manager.TopList();
            KTMenuPage* page = top && !top->empty() ? top->front() : nullptr;
            // Each page is closed as soon as it shows, so any page here is a new one.
            if (!page) return;
            if (auto* diary = dynamic_cast<KTMenuDiary*>(page)) {
                briefings = diary->Briefings() ? diary->Briefings()->GetActive().size() : 0;
                opened.push_back("diary");
            } else {
                opened.push_back(dynamic_cast<KTMenuDialogue*>(page)        ? "dialogue"
                                 : dynamic_cast<KTPopup*>(page)             ? "popup"
                                 : dynamic_cast<KTMenuMissionResult*>(page) ? "result"
                                                                            : "other");
            }
            page->Close();
        });
        KTEngine* world = services.World();
        world->showDialoguesRequest = world->showDebriefingsRequest = world->showPopupTextsRequest =
            world->showShortBriefingsRequest = true;
        world->Update();
        KTMenuManager::SetPassHook(nullptr);
        EXPECT_FALSE(world->showDialoguesRequest);
        EXPECT_FALSE(world->showDebriefingsRequest);
        EXPECT_FALSE(world->showPopupTextsRequest);
        EXPECT_FALSE(world->showShortBriefingsRequest);
        // The next step runs nothing again.
        world->Update();
    }
    // The demo mission's one dialogue, its result text once for each of its two result lists (one
    // entry each), then its one popup text, then the diary with every short briefing of the
    // mission.
    EXPECT_EQ(opened, (std::vector<std::string>{"dialogue", "result", "result", "popup", "diary"}));
    EXPECT_EQ(briefings, demo::DemoMissions()[0].briefings.size());
    KTLocalizedResources::DestroyInstance();
    ClearSearchPaths();
}

}  // namespace
