#include "game/menus/KTMenuCardPageCalls.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFPicture.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/data/KTPlayerProfileManager.h"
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

namespace ktcardpages {

// The new display size the options page chose: the screen and the cursor's area follow it.
void SwitchToProfileResolution()
{
    const QFGeoPoint2D size = KTPlayerProfileManager::CurrentScreenSize();
    if (QFDrawManager* draw = QFDrawManager::GetInstance())
        draw->SetResolution(uint16_t(size.x), uint16_t(size.y), 16);
    if (QFThreadedInput* input = QFThreadedInput::GetInstance())
        input->SetCursorArea(QFGeoBoundingBox2D(0, 0, size.x, size.y));
}

// The options page; true when it changed the display size.
bool OptionsChangedResolution(QFUserInterface* owner)
{
    const QFGeoPoint2D before = KTPlayerProfileManager::CurrentScreenSize();
    return KTMenuCardPageCalls::Current().RunOptions(owner) &&
           KTPlayerProfileManager::CurrentScreenSize() != before;
}

// The savegame list with the thumbnail of the screen grabbed before it opened: a save answer
// writes the map state into its slot; the answer comes back for the caller to act on.
KTMenuPair RunSaveList(QFUserInterface* owner)
{
    KTMenuCardPageCalls& calls = KTMenuCardPageCalls::Current();
    const std::unique_ptr<QFPicture> thumbnail = calls.GrabThumbnail();
    const KTMenuPair answer = calls.RunList(owner, KTMenuList::Save);
    if (answer.code == KTMenuList::SaveSlot &&
        !calls.SaveMapState(static_cast<KTSaveGame*>(answer.data), thumbnail.get()))
        ReportError(false, "KTmenucardpages", __LINE__,
                    "The campaign could not be saved into the chosen savegame");
    return answer;
}

}  // namespace ktcardpages
