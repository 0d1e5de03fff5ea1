#include "game/menus/KTMenuCardPageCalls.h"

#include "QFLibNG/QFPicture.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMap.h"
#include "game/menus/KTMenuOptions.h"

namespace {

KTMenuCardPageCalls*& Installed()
{
    static KTMenuCardPageCalls* calls = nullptr;
    return calls;
}

}  // namespace

bool KTMenuCardPageCalls::RunOptions(QFUserInterface* owner) { return KTMenuOptions::Run(owner); }

KTMenuPair KTMenuCardPageCalls::RunList(QFUserInterface* owner, uint8_t mode)
{
    return KTMenuList::Run(owner, mode);
}

std::unique_ptr<QFPicture> KTMenuCardPageCalls::GrabThumbnail() { return KTMenuMap::GrabThumbnail(); }

bool KTMenuCardPageCalls::SaveMapState(KTSaveGame* slot, QFPicture* thumbnail)
{
    return KTMenuMap::SerializeState(slot, false, thumbnail);
}

KTMenuCardPageCalls& KTMenuCardPageCalls::Current()
{
    static KTMenuCardPageCalls built;
    return Installed() ? *Installed() : built;
}

void KTMenuCardPageCalls::SetCurrent(KTMenuCardPageCalls* calls) { Installed() = calls; }
