/*
 * Adapts the main loop's menu requests to the screens and resources that carry them out. Each call
 * is self-contained: the object has no fields, and results travel back by return value or through
 * the caller's request.
 */
#include "game/menus/KTMenuScreenServices.h"

#include "game/app/KTGameDataServices.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuMap.h"
#include "game/menus/KTMenuTitle.h"
#include "game/menus/KTMessageBox.h"
#include "game/ui/KTMenuManager.h"

KTTitleChoice KTMenuScreenServices::RunTitleMenu()
{
    KTTitleChoice choice;
    KTMenuManager manager(0, KTMenuTitle::kBackground, KTMenuTitle::kFill, nullptr, nullptr);
    {
        // The inner scope destroys the page before its manager, and both answers are copied out
        // while the page still exists.
        KTMenuTitle page(&manager);
        if (page.Build()) page.Open(1, 1);
        page.RestoreBackground();
        choice.result = page.GetResult();
        choice.loadSlot = page.GetLoadRequest();
    }
    return choice;
}

// The map's pending pair is the loop's request: {7, slot} is a savegame to load.
MapResult KTMenuScreenServices::RunCampaignMap(KTPendingRequest& request)
{
    // The pair carries the request in and the map's own request out. The slot travels as an
    // untyped pointer, so the cast back relies on the map leaving a KTSaveGame pointer or null
    // there. Any result but BackToTitle counts as Play.
    KTMenuPair pending;
    pending.code = int32_t(request.code);
    pending.data = request.slot;
    const int32_t result = KTMenuMap::Run(nullptr, pending);
    request.code = EndCode(pending.code);
    request.slot = static_cast<KTSaveGame*>(pending.data);
    return result == KTMenuMap::BackToTitle ? MapResult::BackToTitle : MapResult::Play;
}

void KTMenuScreenServices::LoadExclamations() { KTLocalizedResources::GetInstance().LoadExclamations(); }

void KTMenuScreenServices::DestroyLocalizedResources() { KTLocalizedResources::DestroyInstance(); }

bool KTMenuScreenServices::AskRetryInGame(const std::string& fileName)
{
    return KTMessageBox::AskRetry(fileName);
}
