#include "game/app/KTMenuServices.h"

#include "game/app/KTServicePointer.h"

namespace {

// Without menu pages the player's only choice is to quit: the title answers 1.
class MenuStandIn : public KTMenuServices {
public:
    KTTitleChoice RunTitleMenu() override { return KTTitleChoice{1, nullptr}; }
    int32_t RunCampaignMap(KTPendingRequest&) override { return 1; }
    void LoadExclamations() override {}
    void DestroyLocalizedResources() override {}
    bool AskRetryInGame(const std::string&) override { return false; }
};

using Pointer = KTServicePointer<KTMenuServices, MenuStandIn>;

}  // namespace

KTMenuServices& KTMenuServices::Get() { return Pointer::Get(); }
void KTMenuServices::Set(KTMenuServices* services) { Pointer::Set(services); }
