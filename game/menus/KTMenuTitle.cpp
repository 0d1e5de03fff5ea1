/*
 * Builds the title page, turns button presses into sub-pages or a result for the caller, and
 * scrolls the credits. OnMessage matches a message's source against the button array and hands it
 * to one handler. A handler either runs a page through m_pages and redraws the title, or stores
 * m_result and closes. Build has to come first, since it fills the controls and runs the first-run
 * popup. After the page closes the caller reads GetResult, and for a load also GetLoadRequest.
 */
#include "game/menus/KTMenuTitle.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFInput.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFThreadedInput.h"
#include "game/app/KTApplication.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTSoundServices.h"
#include "game/app/KTToolbox.h"
#include "game/data/KTPlayerProfileManager.h"
#include "game/data/KTSaveGameManager.h"
#include "game/menus/KTMenuList.h"
#include "game/menus/KTMenuMovies.h"
#include "game/menus/KTMenuNewGame.h"
#include "game/menus/KTMenuOptions.h"
#include "game/menus/KTMenuPopup.h"
#include "game/menus/KTMenuProfiles.h"
#include "game/ui/KTMenuManager.h"
#include "platform/PlatformClock.h"

namespace {

const QFGeoBoundingBox2D kPageBox(0, 0, 800, 600);
const QFGeoBoundingBox2D kNameBox(0, 100, 640, 600);
const QFGeoBoundingBox2D kStatisticsBox(0, 175, 640, 600);
constexpr uint32_t kColumnGap = 2;
const QFGeoVector2D kColumnInset(30, 25);
constexpr size_t kMaxStatistics = 2047;
// Indexed with the values of the Button enum, so both must keep the same order: Options is 3, and
// entry 3 here is its text, 12.
constexpr int32_t kButtonTexts[KTMenuTitle::kButtons] = {
    KTMenuTitle::kPlayText,    KTMenuTitle::kLoadText,   KTMenuTitle::kProfilesText,
    KTMenuTitle::kOptionsText, KTMenuTitle::kMoviesText, KTMenuTitle::kCreditsText,
    KTMenuTitle::kQuitText};

void SetCursor(bool on)
{
    if (QFThreadedInput* input = QFThreadedInput::GetInstance()) input->SetSoftwareCursor(on);
}

}  // namespace

void KTMenuTitlePages::RunNewGame(QFUserInterface* owner) { KTMenuNewGame::Run(owner); }
KTMenuPair KTMenuTitlePages::RunList(QFUserInterface* owner, uint8_t mode)
{
    return KTMenuList::Run(owner, mode);
}
void KTMenuTitlePages::RunProfiles(QFUserInterface* owner) { KTMenuProfiles::Run(owner); }
bool KTMenuTitlePages::RunOptions(QFUserInterface* owner) { return KTMenuOptions::Run(owner); }
void KTMenuTitlePages::RunMovies(QFUserInterface* owner) { KTMenuMovies::Run(owner); }
void KTMenuTitlePages::StartMenuMusic() { KTSoundServices::Get().StartMenuMusic(); }

KTMenuTitlePages& KTMenuTitlePages::Default()
{
    // Made on the first call and shared by every title that is given no pages of its own. The
    // title keeps only a reference, so pages passed in their place must outlive it.
    static KTMenuTitlePages pages;
    return pages;
}

KTMenuTitle::KTMenuTitle(KTMenuManager* manager, KTMenuTitlePages& pages)
    : KTMenuKeyboardPage(0, manager, 0, 0), m_pages(pages)
{
    m_loadRequest.Clear();
}

KTMenuTitle::~KTMenuTitle() { RemoveChild(nullptr); }

bool KTMenuTitle::Build()
{
    // Without a window no control is added, and the caller gets false.
    if (!Create(u"Intro", kPageBox, 0)) return false;
    KTMenuManager* manager = GetManager();
    QFFont* menuText = GetFont("MenuText");
    QFFont* editField = GetFont("EditField");
    for (int32_t i = 0; i < kButtons; ++i)
        m_buttons[i].SetText(manager, GetMenuText(kButtonTexts[i]), kButtonPicture);
    m_name.CreateWithResource(u"", kNameBox, 0, -1);
    m_statistics.CreateWithResource(u"", kStatisticsBox, 0, -1);
    m_name.GetRenderer().SetFont(editField);
    m_statistics.GetRenderer().SetFont(menuText);
    std::vector<QFControl*> column;
    for (KTMenuTextButton& button : m_buttons) {
        AddChild(&button);
        column.push_back(&button);
    }
    AddChild(&m_name);
    AddChild(&m_statistics);
    LayoutColumnBottomRight(column, kColumnGap, kColumnInset);
    KTFocusManager& focus = GetFocusManager();
    for (KTMenuTextButton& button : m_buttons) focus.AddItem(&button, 1);
    // On a first run this opens the new-profile popup, so Build returns only after the player has
    // answered it.
    UpdateProfileText();
    return true;
}

// The doubled percent sign in the format prints one: a score of 1200 and a progress of 45 give
// "1200" on the second line and "45 %" on the third, each after its label.
std::u16string KTMenuTitle::FormatStatistics(const KTPlayerProfile& profile)
{
    std::u16string text = FormatWide(
        u"%s : %s\n\n\n%s : %i\n\n\n%s : %i %%\n\n\n",
        {GetMenuText(kDifficultyLabel), KTPlayerProfile::GetDifficultyText(profile.GetDifficulty()),
         GetMenuText(kTotalLabel), profile.GetScore(), GetMenuText(kCompletionLabel), profile.GetProgress()});
    if (text.size() > kMaxStatistics) text.resize(kMaxStatistics);
    return text;
}

void KTMenuTitle::UpdateProfileText()
{
    KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance();
    if (profiles && profiles->IsFirstRun()) {
        // The popup opens over what the screen shows: the title's background first.
        GetManager()->Redraw();
        KTMenuPopup popup(GetManager());
        // A popup that could not be built is not opened, but the steps below still run and its
        // result is read all the same.
        if (popup.Build()) popup.Open(1, 1);
        popup.RestoreBackground();
        // Cleared before the answer is looked at, so declining counts as an answer too and the
        // existing profile stays in use.
        profiles->ClearFirstRun();
        if (popup.GetResult() == 1) {
            std::u16string name;
            popup.GetName(name);
            // The new profile takes the place of the one at index 0 and is expected at the end of
            // the list. Starting from one profile, the delete leaves none, the create makes it one
            // again, and index 1 - 1 = 0 is selected.
            profiles->DeleteProfileAt(0);
            profiles->CreateProfile(name, popup.GetDifficulty());
            profiles->SelectProfile(profiles->GetProfileCount() - 1);
            profiles->Save();
        }
        GetManager()->Redraw();
    }
    // Fetched only now, because the popup may have deleted the profile that was current before.
    // Without a profile both texts are emptied.
    KTPlayerProfile* profile = KTPlayerProfileManager::Current();
    m_name.SetText(profile ? profile->GetName() : u"");
    m_statistics.SetText(profile ? FormatStatistics(*profile) : u"");
}

// The search ends at kButtons when the source is none of the buttons, which lands in the default
// case. Such messages, and those with another code, go on to the base page; a press handled here
// does not.
void KTMenuTitle::OnMessage(const QFUIMessage& message)
{
    if (message.code == QFUIMessageCode::Activated) {
        const void* source = message.source;
        int32_t button = 0;
        while (button < kButtons && source != static_cast<const QFControl*>(&m_buttons[button])) ++button;
        switch (button) {
            case Play:
                return OnPlay();
            case Load:
                return OnLoad();
            case Profiles:
                return OnProfiles();
            case Options:
                return OnOptions();
            case Movies:
                m_pages.RunMovies(GetManager()->GetUIRoot());
                GetManager()->Redraw();
                return;
            case Credits:
                return OnCredits();
            case Quit:
                return OnQuit();
            default:
                break;
        }
    }
    KTMenuKeyboardPage::OnMessage(message);
}

void KTMenuTitle::OnPlay()
{
    m_result = TitleResult::Play;
    KTPlayerProfile* profile = KTPlayerProfileManager::Current();
    // Only a player without a profile or without a slot goes through the new-game page. In both
    // cases the title then closes with Play, whatever happened on that page.
    if (!profile || profile->GetSlotCount() == 0) m_pages.RunNewGame(GetManager()->GetUIRoot());
    Close();
}

void KTMenuTitle::OnLoad()
{
    // Kept in a member because the caller fetches its data through GetLoadRequest after the title
    // has closed. Any code but LoadSlot leaves m_result alone and the title open.
    m_loadRequest = m_pages.RunList(GetManager()->GetUIRoot(), KTMenuList::Load);
    if (m_loadRequest.code == KTMenuList::LoadSlot) {
        m_result = TitleResult::Load;
        Close();
        return;
    }
    GetManager()->Redraw();
}

void KTMenuTitle::OnProfiles()
{
    // Taken before the page runs, since another profile may be current afterwards with a screen
    // size of its own.
    const QFGeoPoint2D before = KTPlayerProfileManager::CurrentScreenSize();
    m_pages.RunProfiles(GetManager()->GetUIRoot());
    m_pages.StartMenuMusic();
    const QFGeoPoint2D after = KTPlayerProfileManager::CurrentScreenSize();
    // Going from 800 x 600 to 1024 x 768 sets the display to the new size at 16 bits, lets the
    // cursor range over 0..1024 by 0..768 and closes with ShowAgain. With an equal size only the
    // name and statistics need refreshing.
    if (after != before) {
        const auto width = uint16_t(after.x), height = uint16_t(after.y);
        if (QFDrawManager* draw = QFDrawManager::GetInstance()) draw->SetResolution(width, height, 16);
        if (QFThreadedInput* input = QFThreadedInput::GetInstance())
            input->SetCursorArea(QFGeoBoundingBox2D(0, 0, after.x, after.y));
        m_result = TitleResult::ShowAgain;
        Close();
    } else {
        UpdateProfileText();
    }
    GetManager()->Redraw();
}

void KTMenuTitle::OnOptions()
{
    const QFGeoPoint2D before = KTPlayerProfileManager::CurrentScreenSize();
    // The order of the operands matters: the page runs on the left, so the size read on the right
    // is the one it left behind. ShowAgain needs both a true result and a changed size; otherwise
    // the title stays open.
    if (m_pages.RunOptions(GetManager()->GetUIRoot()) &&
        KTPlayerProfileManager::CurrentScreenSize() != before) {
        m_result = TitleResult::ShowAgain;
        Close();
    }
    GetManager()->Redraw();
}

void KTMenuTitle::OnCredits()
{
    // The credits do not run at all while the launch settings' sound switch is off.
    if (!g_launchSettings.soundOn) return;
    SetCursor(false);
    RunCredits();
    SetCursor(true);
    GetManager()->Redraw();
}

void KTMenuTitle::OnQuit()
{
    m_result = TitleResult::Quit;
    // Profiles are saved before the close, while the page is still handling the press.
    if (KTPlayerProfileManager* profiles = KTPlayerProfileManager::GetInstance()) profiles->Save();
    Close();
}

// With Hc = 2000 and H = 600 the margin is (768 - 600) / 2 = 84. At s = 1314 the sum is 1998,
// below 1999, so s becomes 1315; there the sum is 1999 and s stays. The screen then ends at
// picture row 1915.
int32_t KTMenuTitle::NextCreditsRow(int32_t s, int32_t H, int32_t Hc)
{
    return s + H + (768 - H) / 2 < Hc - 1 ? s + 1 : s;
}

void KTMenuTitle::RunCredits()
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    QFResourceManager* resources = QFResourceManager::GetInstance();
    if (!draw || !resources) return;
    const int32_t background = MakeCenteredPictureSurface(kCreditsBackground, 0);
    const auto W = int32_t(draw->GetWidth()), H = int32_t(draw->GetHeight());
    int32_t credits = -1;
    // A failed lookup is put back to -1, which the drawing and the release below test for. The
    // size is then 0 x 0, the scroll never advances, and only the background shows until the
    // player leaves.
    if (!resources->GetStateSurfaceUnchecked(uint32_t(kCreditsPicture), 0, credits)) credits = -1;
    const QFGeoVector2D size = credits >= 0 ? draw->GetSurfaceSize(credits) : QFGeoVector2D(0, 0);
    const auto Wc = int32_t(size.x), Hc = int32_t(size.y);
    // Each pass is put together here and copied to surface 0 in one go before the flip. If it
    // cannot be created the loop is skipped and only the cleanup runs.
    const int32_t work = draw->CreateSurface(uint16_t(W), uint16_t(H), 0);
    const int32_t x0 = (W - Wc) / 2;
    // Starts a whole screen above the picture's first row, so the credits enter from the bottom
    // edge.
    int32_t s = -H;
    QFMouseRecord mouse;
    uint8_t keys[256] = {};
    QFThreadedInput* input = QFThreadedInput::GetInstance();
    platform::Clock& clock = platform::GetClock();
    bool ended = false;
    while (!ended && work >= 0) {
        // Empties the queue on every pass, so a press is not left waiting behind older events.
        while (input && input->PopEvent(mouse, keys))
            if (mouse.button0 == 1 || keys[QFScanCode::Escape]) ended = true;
        if (ended) break;
        HandleTaskSwitchKeys(keys);
        // While the application is inactive nothing is drawn and s stands still, so the scroll
        // goes on from the same row afterwards. Waiting for a message keeps the loop from
        // spinning.
        if (!KTApplication::IsActive()) {
            WaitAndDispatchMessage();
            continue;
        }
        const uint32_t start = clock.TickCount();
        if (background >= 0) draw->Blit(background, nullptr, work, nullptr, 0);
        if (credits >= 0) {
            // While s is negative the picture covers only the lower part of the screen. With H =
            // 600, s = -600 draws nothing, and s = -100 puts picture rows 0 to 500 at screen rows
            // 100 to 600.
            if (s < 0) {
                if (H + s > 0) {
                    const QFGeoBoundingBox2D from(0, 0, float(Wc), float(H + s));
                    const QFGeoBoundingBox2D to(float(x0), float(-s), float(W - x0), float(H));
                    draw->BlitSoftware(credits, &from, work, &to, 31, 50, QFBLIT_COLORKEY);
                }
            } else {
                const QFGeoBoundingBox2D from(0, float(s), float(Wc), float(s + H));
                const QFGeoBoundingBox2D to(float(x0), 0, float(W - x0), float(H));
                draw->BlitSoftware(credits, &from, work, &to, 31, 50, QFBLIT_COLORKEY);
            }
        }
        s = NextCreditsRow(s, H, Hc);
        draw->Blit(work, nullptr, 0, nullptr, 0);
        draw->Flip();
        // The pass's rest is slept away: a spin would never end on a clock that only moves
        // when told to.
        const uint32_t spent = clock.TickCount() - start;
        // After 7 ms of work it sleeps the other 13; a pass of 20 ms or more does not sleep. The
        // subtraction is unsigned, so it stays right when the tick counter wraps.
        if (spent < kCreditsPassMs) clock.Sleep(kCreditsPassMs - spent);
        m_creditsRow = s;
    }
    // The background and work surfaces were created for this run and are deleted. The credits
    // picture belongs to the resource manager and is only released.
    if (background >= 0) draw->DeleteSurface(background);
    if (work >= 0) draw->DeleteSurface(work);
    if (credits >= 0) resources->Release(uint32_t(kCreditsPicture));
}

// The caller has to delete the surface returned. If the picture cannot be had, it is still a valid
// surface, filled with the colour alone.
int32_t MakeCenteredPictureSurface(int32_t picture, uint16_t colour)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return -1;
    const uint16_t W = draw->GetWidth(), H = draw->GetHeight();
    const int32_t surface = draw->CreateSurface(W, H, 0);
    if (surface < 0) return -1;
    const QFGeoBoundingBox2D screen(0, 0, float(W), float(H));
    draw->Fill(surface, &screen, colour, 0);
    QFResourceManager* resources = QFResourceManager::GetInstance();
    int32_t source = -1;
    if (!resources || !resources->GetStateSurfaceUnchecked(uint32_t(picture), 0, source)) return surface;
    const QFGeoVector2D size = draw->GetSurfaceSize(source);
    // The overlap is the smaller size on each axis. On an 800 x 600 screen a 1024 x 768 picture is
    // read from (112, 84) and drawn at (0, 0), while a 640 x 480 one is read from (0, 0) and drawn
    // at (80, 60).
    const float w = std::min(size.x, float(W)), h = std::min(size.y, float(H));
    const QFGeoBoundingBox2D overlap(0, 0, w, h);
    const QFGeoBoundingBox2D to = overlap.Offset(QFGeoVector2D((float(W) - w) / 2, (float(H) - h) / 2));
    const QFGeoBoundingBox2D from = overlap.Offset(QFGeoVector2D((size.x - w) / 2, (size.y - h) / 2));
    draw->Blit(source, &from, surface, &to, 0);
    resources->Release(uint32_t(picture));
    return surface;
}
