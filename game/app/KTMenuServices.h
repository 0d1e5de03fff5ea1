#pragma once
// What the entry uses of the menu pages and the UI toolkit: the title menu, the campaign map,
// the localized resources and the game's own retry box.

#include <cstdint>
#include <string>

#include "game/app/KTGameDataServices.h"

// The title page's result; TitleResult::Load loads loadSlot.
struct KTTitleChoice {
    TitleResult result = TitleResult::None;
    KTSaveGame* loadSlot = nullptr;
};

class KTMenuServices {
public:
    virtual ~KTMenuServices() = default;

    // A menu manager with its own interface root (0, 272, 0, 0, 0) and the title page over it,
    // built and opened modally; both are destroyed before this returns.
    virtual KTTitleChoice RunTitleMenu() = 0;
    // The campaign map screen: any result but BackToTitle and Quit goes on.
    virtual MapResult RunCampaignMap(KTPendingRequest& request) = 0;
    virtual void LoadExclamations() = 0;  // of every character profile
    virtual void DestroyLocalizedResources() = 0;
    // The game's own box asking to retry a missing file; true for a retry.
    virtual bool AskRetryInGame(const std::string& fileName) = 0;

    static KTMenuServices& Get();
    // None installed: Get is a fatal error.
    static void Set(KTMenuServices* services);
};
