#include "game/menus/KTMenuScreenServices.h"

#include "game/app/KTGameDataServices.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuMissionPrep.h"
#include "game/menus/KTMenuTitle.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTMenuManager.h"

KTTitleChoice KTMenuScreenServices::RunTitleMenu()
{
    KTTitleChoice choice;
    KTMenuManager manager(0, KTMenuTitle::kBackground, KTMenuTitle::kFill, nullptr, nullptr);
    {
        KTMenuTitle page(&manager);
        if (page.Build()) page.Open(1, 1);
        page.RestoreBackground();
        choice.result = page.GetResult();
        choice.loadSlot = page.GetLoadRequest();
    }
    return choice;
}

// Until the campaign map is built, the current mission's preparation stands in for it: a
// confirmed start plays the mission, anything else goes back to the title.
MapResult KTMenuScreenServices::RunCampaignMap(KTPendingRequest&)
{
    if (!KTGameDataServices::Get().GetCurrentMission()) return MapResult::BackToTitle;
    return KTMenuMissionPrep::Run(nullptr) ? MapResult::Play : MapResult::BackToTitle;
}

void KTMenuScreenServices::LoadExclamations() { KTLocalizedResources::GetInstance().LoadExclamations(); }

void KTMenuScreenServices::DestroyLocalizedResources() { KTLocalizedResources::DestroyInstance(); }

bool KTMenuScreenServices::AskRetryInGame(const std::string& fileName)
{
    return KTMessageBox::AskRetry(fileName);
}
