/*
 * Answers the mission's requests for pages by running the matching menu and turning its code and
 * data into an end code and a save slot. The bool results of the debriefing and mission-result
 * calls tell whether those outputs were filled. The only state kept is the loading screen and
 * m_loadingShown, which is true from ShowLoadingScreen to CloseLoadingScreen; progress calls
 * outside that span do nothing. Text lookups go straight to the shared localized resources.
 */
#include "game/menus/KTMissionPageServices.h"

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFUIPointer.h"
#include "game/app/KTToolbox.h"
#include "game/menus/KTGameRoot.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuDebriefing.h"
#include "game/menus/KTMenuDialogue.h"
#include "game/menus/KTMenuDiary.h"
#include "game/menus/KTMenuMissionResult.h"
#include "game/menus/KTMenuNewspaper.h"
#include "game/menus/KTMessageBox.h"
#include "game/menus/KTPopup.h"
#include "game/ui/KTMenuManager.h"
#include "game/ui/KTUserInterface.h"
#include "game/ui/KTWidgetPortrait.h"
#include "game/world/KTEngine.h"

KTMissionPageServices::KTMissionPageServices(KTLoadingScreen::FontSource fonts) : m_loading(std::move(fonts))
{
}

void KTMissionPageServices::ShowLoadingScreen(KTMissionEntry*, float limit)
{
    m_loading.Show(0, limit);
    // Set before the first draw, and from here on the progress calls take effect.
    m_loadingShown = true;
    m_loading.progress += 0.0f;
    m_loading.Draw();
}

// Replaces the progress, where AdvanceLoadingProgress adds to it: setting 10 and then advancing by
// 5 leaves 15. Both redraw at once.
void KTMissionPageServices::SetLoadingProgress(float progress)
{
    if (!m_loadingShown) return;
    m_loading.progress = progress;
    m_loading.Draw();
}

void KTMissionPageServices::AdvanceLoadingProgress(float step)
{
    // A load outside a mission's start (a savegame read into the level) has no screen to move.
    if (!m_loadingShown) return;
    m_loading.progress += step;
    m_loading.Draw();
}

void KTMissionPageServices::CloseLoadingScreen()
{
    if (!m_loadingShown) return;
    m_loading.Close();
    // Makes a second close, or a late progress call, do nothing.
    m_loadingShown = false;
}

// The diary over the game's interface; its code is an end code as it stands (0, 5, 6, 7, 8).
KTPendingRequest KTMissionPageServices::RunInGameMenu(bool& displayChanged)
{
    const KTMenuPair result = KTMenuDiary::RunFromGame(KTGameInterfaceRoot(), displayChanged);
    return {static_cast<EndCode>(result.code), static_cast<KTSaveGame*>(result.data)};
}

// Only while the world asks for it (its script's autosave switches it off); the page's code is
// an end code as it stands (0, 1, 2, 6, 7).
bool KTMissionPageServices::RunDebriefing(EndCode& code, KTSaveGame*& slot)
{
    KTEngine* world = KTEngine::Current();
    // Returns with code and slot untouched, so the caller must look at the result before using
    // them.
    if (!world || !world->newspaper) return false;
    // Gathers the interface's portraits for the page. Slots of another type fail the cast and are
    // left out, and without an interface the list is empty but the page still runs.
    std::vector<KTWidgetPortrait*> portraits;
    if (KTUserInterface* root = KTGameInterfaceRoot()) {
        QFList<KTPortraitSlot*> found;
        root->CollectSlots(found);
        for (uint32_t i = 0; i < found.Count(); ++i)
            if (auto* portrait = dynamic_cast<KTWidgetPortrait*>(found.At(i))) portraits.push_back(portrait);
    }
    const KTMenuPair result = KTMenuDebriefing::Run(std::move(portraits));
    code = static_cast<EndCode>(result.code);
    slot = static_cast<KTSaveGame*>(result.data);
    return true;
}

// An empty text asks for the mission's own text, any other is shown as given. False means the page
// left no result, and code and slot are then untouched.
bool KTMissionPageServices::RunMissionResult(const std::u16string& text, EndCode& code, KTSaveGame*& slot)
{
    constexpr uint8_t kWithOptions = 1;
    if (text.empty())
        KTMenuMissionResult::ShowMissionText(kWithOptions);
    else
        KTMenuMissionResult::Show(text, kWithOptions);
    if (!KTMenuMissionResult::GetResultFlag()) return false;
    const KTMenuPair& result = *KTMenuMissionResult::GetResultCell();
    // Only the load code is passed on as Load; every other code becomes None. The slot is filled
    // from the result in either case.
    code = result.code == KTMenuMissionResult::kLoadCode ? EndCode::Load : EndCode::None;
    slot = static_cast<KTSaveGame*>(result.data);
    return true;
}

void KTMissionPageServices::RunNewspaper()
{
    // The default pointer area serves as the page's size when there is no draw manager; otherwise
    // it is the size of surface 0.
    QFGeoVector2D screen(QFUIPointer::kDefaultWidth, QFUIPointer::kDefaultHeight);
    if (QFDrawManager* draw = QFDrawManager::GetInstance()) screen = draw->GetSurfaceSize(0);
    KTMenuNewspaper::Run(KTGameInterfaceRoot(), QFGeoBoundingBox2D(0, 0, screen.x, screen.y));
}

void KTMissionPageServices::RunDialogue(int32_t dialogueId) { KTMenuDialogue::RunOverInterface(dialogueId); }

void KTMissionPageServices::RunPopup(int32_t textId) { KTPopup::ShowText(textId); }

void KTMissionPageServices::ResetPopupText() { KTPopup::ForgetLastTick(); }

namespace {

constexpr int32_t kQuickLoadOtherMissionText = 171;

}  // namespace

// Over a tinted copy of the mission's screen, its view drawn first; the mission's interface gets
// the pointer back when the box goes.
bool KTMissionPageServices::AskQuickLoadOtherMission()
{
    KTMenuManager manager(0, 0, 1, 1, KTGameInterfaceRoot(), nullptr);
    return KTMessageBox::Run(&manager, GetMenuText(kQuickLoadOtherMissionText), KTMessageBox::kPicture);
}

// A negative number is beyond every table's end.
KTPageServices::PopupText KTMissionPageServices::GetPopupText(int32_t number, std::u16string& text)
{
    // The cast turns -1 into 4294967295, so a negative number needs no test of its own.
    return KTLocalizedResources::GetInstance().GetPopupText(uint32_t(number), text);
}

bool KTMissionPageServices::GetMissionText(int32_t number, std::u16string& text)
{
    KTLocalizedResources& resources = KTLocalizedResources::GetInstance();
    // Without mission resource 0 the text is left as it was. True means that the resource is
    // there, not that the number was found in it.
    if (!resources.GetMissionResource(0)) return false;
    resources.GetMissionText(text, uint32_t(number), 0);
    return true;
}

int32_t KTMissionPageServices::GetActorLineCount(uint32_t actorId, int32_t kind)
{
    return KTLocalizedResources::GetInstance().GetActorLineCount(actorId, uint32_t(kind));
}

std::u16string KTMissionPageServices::GetActorLine(uint32_t actorId, int32_t kind, int32_t index)
{
    // Starts empty, so a lookup that writes nothing gives the caller an empty string.
    std::u16string text;
    KTLocalizedResources::GetInstance().GetActorText(actorId, uint32_t(kind), uint32_t(index), text);
    return text;
}
