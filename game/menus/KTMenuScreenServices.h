#pragma once
// The menus behind the main loop: the title menu on a manager of its own, the actors' lines of
// the localized resources, and the retry question over a missing file. Until the campaign map
// screen exists, its turn plays the campaign's current mission, or goes back to the title
// without one.

#include "game/app/KTMenuServices.h"

class KTMenuScreenServices : public KTMenuServices {
public:
    KTTitleChoice RunTitleMenu() override;
    MapResult RunCampaignMap(KTPendingRequest& request) override;
    void LoadExclamations() override;
    void DestroyLocalizedResources() override;
    bool AskRetryInGame(const std::string& fileName) override;
};
