// The developer's requests to look through the level's texts, run by the world's step over the
// demo mission with the menus' displays as the world's companions: each request runs its pages
// once and is cleared.
#include "game/menus/KTMenuTextDisplays.h"

#include <gtest/gtest.h>

#include "QFLibNG/QFFile.h"
#include "game/data/KTCampaign.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTPopup.h"
#include "game/ui/KTMenuManager.h"
#include "game/world/DemoMissionGame.h"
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
    {
        KTCampaign campaign;
        campaign.SelectMission(fixtures::FourCharId("M1\0\0"));
        testsupport::CollectWarnings warnings;  // the demo's pictures are not attached here
        KTMenuManager::SetPassHook([&](KTMenuManager& manager) {
            const std::vector<KTMenuPage*>* top = manager.TopList();
            KTMenuPage* page = top && !top->empty() ? top->front() : nullptr;
            // Each page is closed as soon as it shows, so any page here is a new one.
            if (!page) return;
            opened.push_back(dynamic_cast<KTMenuDialogue*>(page)        ? "dialogue"
                             : dynamic_cast<KTPopup*>(page)             ? "popup"
                             : dynamic_cast<KTMenuMissionResult*>(page) ? "result"
                                                                        : "other");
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
    // entry each), then its one popup text; the diary's short briefings are not built yet.
    EXPECT_EQ(opened, (std::vector<std::string>{"dialogue", "result", "result", "popup"}));
    KTLocalizedResources::DestroyInstance();
    ClearSearchPaths();
}

}  // namespace
