#include "game/menus/KTMenuScreenServices.h"

#include "game/app/KTGameDataServices.h"
#include "game/menus/KTLocalizedResources.h"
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

MapResult KTMenuScreenServices::RunCampaignMap(KTPendingRequest&)
{
    return KTGameDataServices::Get().GetCurrentMission() ? MapResult::Play : MapResult::BackToTitle;
}

void KTMenuScreenServices::LoadExclamations() { KTLocalizedResources::GetInstance().LoadExclamations(); }

void KTMenuScreenServices::DestroyLocalizedResources() { KTLocalizedResources::DestroyInstance(); }

bool KTMenuScreenServices::AskRetryInGame(const std::string& fileName)
{
    return KTMessageBox::AskRetry(fileName);
}
