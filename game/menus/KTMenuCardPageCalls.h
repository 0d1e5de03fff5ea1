#pragma once
// What the speakeasy and the sportsclub run beyond themselves: the options page, the savegame
// list and the save of the campaign map's state with a thumbnail of the screen. The pages call
// the current set, the built pages unless a test has put its own in place. Main thread only.

#include <cstdint>
#include <memory>

#include "game/ui/KTMenuManager.h"
#include "game/ui/KTMenuPair.h"

class KTSaveGame;
class QFPicture;
class QFUserInterface;

class KTMenuCardPageCalls {
public:
    virtual ~KTMenuCardPageCalls() = default;

    // The options page: true when a control of it was pressed.
    virtual bool RunOptions(QFUserInterface* owner);
    // The savegame list in the mode (KTMenuList::Load or Save).
    virtual KTMenuPair RunList(QFUserInterface* owner, uint8_t mode);
    // The screen as it is now, as a map-screen save's thumbnail; null when it cannot be read.
    virtual std::unique_ptr<QFPicture> GrabThumbnail();
    // The map state into the slot with the thumbnail (which may be null); false when it could
    // not be written.
    virtual bool SaveMapState(KTSaveGame* slot, QFPicture* thumbnail);

    static KTMenuCardPageCalls& Current();
    // Null puts the built ones back.
    static void SetCurrent(KTMenuCardPageCalls* calls);
};

namespace ktcardpages {

// The screen and the cursor's area at the current profile's display size.
void SwitchToProfileResolution();
// The options page through the current calls; true when it changed the display size.
bool OptionsChangedResolution(QFUserInterface* owner);
// The savegame list in save mode with a thumbnail grabbed before it opened; a save answer
// writes the map state into its slot. The answer comes back for the caller to act on.
KTMenuPair RunSaveList(QFUserInterface* owner);

// A card page on a manager of its own over the side's background until it closes without a
// restart (the options changed the display size: it is built again at the new size); the list
// answer of its last pass.
template <class Page, class... BuildArguments>
KTMenuPair RunPage(QFUserInterface* owner, QFUserInterface& root, const BuildArguments&... arguments)
{
    KTMenuPair answer;
    for (bool again = true; again;) {
        KTMenuManager manager(0, Page::SideBackground(), 0, owner, &root);
        Page page(&manager);
        if (page.Build(arguments...)) page.Open(1, 1);
        again = page.IsRestarting();
        answer = page.ListAnswer();
        page.RestoreBackground();
        if (again) SwitchToProfileResolution();
    }
    return answer;
}

}  // namespace ktcardpages
