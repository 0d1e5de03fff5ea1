#pragma once
// The menus behind the main loop: the title menu on a manager of its own, the campaign map
// screen, the actors' lines of the localized resources, and the retry question over a missing
// file.

#include "game/app/KTMenuServices.h"

class KTMenuScreenServices : public KTMenuServices {
public:
    KTTitleChoice RunTitleMenu() override;
    MapResult RunCampaignMap(KTPendingRequest& request) override;
    void LoadExclamations() override;
    void DestroyLocalizedResources() override;
    bool AskRetryInGame(const std::string& fileName) override;
};
