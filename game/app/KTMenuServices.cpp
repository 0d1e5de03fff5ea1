#include "game/app/KTMenuServices.h"

#include "game/app/KTServicePointer.h"

namespace {

// Without menu pages the player's only choice is to quit.
class MenuStandIn : public KTMenuServices {
public:
    KTTitleChoice RunTitleMenu() override { return KTTitleChoice{TitleResult::Quit, nullptr}; }
    // Sends the main loop back to the title, where this class answers Quit, so the loop cannot
    // circle between the two.
    MapResult RunCampaignMap(KTPendingRequest&) override { return MapResult::BackToTitle; }
    void LoadExclamations() override {}
    void DestroyLocalizedResources() override {}
    bool AskRetryInGame(const std::string&) override { return false; }
};

using Pointer = KTServicePointer<KTMenuServices, MenuStandIn>;

}  // namespace

KTMenuServices& KTMenuServices::Get() { return Pointer::Get(); }
void KTMenuServices::Set(KTMenuServices* services) { Pointer::Set(services); }
