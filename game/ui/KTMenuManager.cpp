/*
 * Puts menu pages on a stack of lists and drives them from a blocking loop until the number of
 * lists differs from what it was on entry. Construction makes the backdrop surface, then saves the
 * interface's and cursor's settings and replaces them; destruction puts them back. A pass of the
 * loop paces itself, drains the input queue through the interface, hands the resulting records to
 * the top list's pages, fires timers, updates the pages and draws. Opening a modal page from a
 * page's handler nests a second loop inside the first, and the outer one goes on once the list
 * count is back to its own.
 */
#include "game/ui/KTMenuManager.h"

#include <algorithm>
#include <bitset>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFFont.h"
#include "QFLibNG/QFResourceManager.h"
#include "QFLibNG/QFUserInterface.h"
#include "QFLibNG/QFViewport.h"
#include "game/app/KTApplication.h"
#include "game/app/KTCodes.h"
#include "game/app/KTGame.h"
#include "game/app/KTGameInputTranslator.h"
#include "game/app/KTMissionWorldServices.h"
#include "game/app/KTToolbox.h"
#include "game/sprites/KTFontManager.h"
#include "game/ui/KTMenuPage.h"
#include "platform/PlatformClock.h"

namespace {

// A function-local static is built on first use, so a hook can be set whatever the order of static
// initialisation. The one hook serves the loops of all managers.
KTMenuManager::PassHook& Hook()
{
    static KTMenuManager::PassHook hook;
    return hook;
}

QFGeoBoundingBox2D ScreenBox(QFDrawManager& dm)
{
    const QFGeoVector2D size = dm.GetSurfaceSize(0);
    return QFGeoBoundingBox2D(0, 0, size.x, size.y);
}

int32_t CreateScreenSurface(QFDrawManager& dm)
{
    const QFGeoVector2D size = dm.GetSurfaceSize(0);
    return dm.CreateSurface(uint16_t(size.x), uint16_t(size.y), 0);
}

KTMenuManager::PageObserver& Observer()
{
    static KTMenuManager::PageObserver observer;
    return observer;
}

}  // namespace

void KTMenuManager::SetPassHook(PassHook hook) { Hook() = std::move(hook); }

void KTMenuManager::SetPageObserver(PageObserver observer) { Observer() = std::move(observer); }

void KTMenuManager::Observe(const KTMenuPage* page, bool opened)
{
    if (page && Observer()) Observer()(*page, opened);
}

KTMenuManager::KTMenuManager(QFUserInterface* owner, QFUserInterface* ui, int32_t target)
    : m_owner(owner), m_ui(ui), m_input(QFThreadedInput::GetInstance()), m_cache(target)
{
    // m_ownsInterface decides in the destructor between deleting the interface and giving a
    // borrowed one its old settings back.
    if (!m_ui) {
        m_ui = new QFUserInterface();
        m_ownsInterface = 1;
    }
}

KTMenuManager::KTMenuManager(int32_t target, int32_t source, uint8_t tint, uint8_t redrawView,
                             QFUserInterface* owner, QFUserInterface* ui)
    : KTMenuManager(owner, ui, target)
{
    // The surface has to exist before Initialize, which hands m_background to the interface.
    m_background = CaptureBackground(source, tint, redrawView);
    Initialize(target);
}

KTMenuManager::KTMenuManager(int32_t target, int32_t picture, uint16_t fill, QFUserInterface* owner,
                             QFUserInterface* ui)
    : KTMenuManager(owner, ui, target)
{
    m_background = LoadBackground(picture, fill);
    Initialize(target);
}

KTMenuManager::~KTMenuManager()
{
    if (QFDrawManager* dm = QFDrawManager::GetInstance(); dm && m_background >= 0)
        dm->DeleteSurface(m_background);
    // The fonts are attached to m_cache, so they are detached here while that member is still
    // alive.
    ReleaseFonts();
    if (m_input) {
        {
            platform::LockGuard cursor(m_input->CursorLock());
            m_input->Cursor().SetThreadDrawing(m_savedThreadDrawing != 0);
        }
        m_input->SetSoftwareCursor(m_savedSoftwareCursor != 0);
        if (m_owner) {
            // Input left over from the menu is dropped before the owner takes over, and the owner
            // gets the present cursor position instead of the one it had when the menu opened.
            m_input->ClearEvents();
            m_owner->SetPointerPosition(m_input->GetCursorPosition());
            m_owner->SetPointerHotSpot(QFGeoVector2D(m_input->GetHotSpot()));
        }
    }
    if (m_ownsInterface) {
        delete m_ui;
    } else {
        // The surface is gone and its id may be handed out again: the interface must not draw
        // from it.
        m_ui->SetBackgroundSurface(m_previousBackground);
        m_ui->SetTooltipFont(m_previousTooltipFont);
    }
    m_ui = nullptr;
    // Released only now, when the interface that held the raw pointer is deleted or has its
    // previous font back.
    m_tooltipFont.reset();
    m_timers.clear();
    m_stack.clear();
}

void KTMenuManager::Initialize(int32_t target)
{
    m_mouse = QFMouseRecord{};
    std::fill(std::begin(m_keys), std::end(m_keys), uint8_t{0});
    m_ui->SetDrawTarget(target);
    // Read before the next line overwrites it; the destructor returns this value to a borrowed
    // interface.
    m_previousBackground = m_ui->GetBackgroundSurface();
    m_ui->SetBackgroundSurface(m_background);
    // Routes a cleared mouse and keyboard state and discards the answer, so no page hears of it.
    m_ui->RouteEvent(m_mouse, m_keys, 1);
    if (m_input) {
        // Input queued before the menu existed must not reach its first page.
        m_input->ClearEvents();
        {
            platform::LockGuard cursor(m_input->CursorLock());
            m_input->Cursor().ResetSaveBoxes();
        }
        m_ui->SetPointerPosition(m_input->GetCursorPosition());
        // Both cursor settings are saved before they are changed below. Without an input object
        // nothing is saved, and the destructor skips the restoring on the same test.
        m_savedThreadDrawing = m_input->Cursor().IsThreadDrawing() ? 1 : 0;
        m_savedSoftwareCursor = m_input->IsSoftwareCursorOn() ? 1 : 0;
        {
            platform::LockGuard cursor(m_input->CursorLock());
            m_input->Cursor().SetThreadDrawing(false);
        }
        m_input->SetSoftwareCursor(true);
    }
    m_previousTooltipFont = m_ui->GetTooltipFont();
    m_tooltipFont = KTFontManager::Instance().GetFont(kTooltipFont);
    m_ui->SetTooltipFont(m_tooltipFont.get());
    m_ui->SetTooltipDelay(kTooltipDelay);
}

// Returns -1 when there is no draw manager or no surface could be made; the destructor takes a
// negative id as nothing to delete. The view is redrawn before the copy so that the copy contains
// it, and only for a redrawView of exactly 1.
int32_t KTMenuManager::CaptureBackground(int32_t source, uint8_t tint, uint8_t redrawView)
{
    if (KTGame::GetCurrent() && redrawView == 1) KTMissionWorldServices::Get().UpdateView();
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (!dm) return -1;
    const int32_t surface = CreateScreenSurface(*dm);
    if (surface < 0) return -1;
    dm->Blit(source, nullptr, surface, nullptr, 0);
    if (tint) TintSurface(surface, kTintHue, kTintFactor);
    return surface;
}

int32_t KTMenuManager::LoadBackground(int32_t picture, uint16_t fill)
{
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (!dm) return -1;
    const int32_t surface = CreateScreenSurface(*dm);
    if (surface < 0) return -1;
    const QFGeoBoundingBox2D screen = ScreenBox(*dm);
    dm->Fill(surface, &screen, fill, 0);
    QFResourceManager* resources = QFResourceManager::GetInstance();
    int32_t pictureSurface = -1;
    // A picture that cannot be had is no failure: the menu gets the plain fill, and Release is not
    // called.
    if (!resources || !resources->GetStateSurfaceUnchecked(uint32_t(picture), 0, pictureSurface))
        return surface;
    const QFGeoVector2D size = dm->GetSurfaceSize(pictureSurface);
    const float W = screen.max.x, H = screen.max.y;
    // The overlap is the smaller size on each axis, centred in both surfaces. A 640x480 picture on
    // an 800x600 screen lands at (80, 60) uncropped; one 1000 wide is read from x = 100 and fills
    // the 800 from x = 0.
    const float w = std::min(size.x, W), h = std::min(size.y, H);
    const QFGeoBoundingBox2D overlap(0, 0, w, h);
    const QFGeoBoundingBox2D destination = overlap.Offset(QFGeoVector2D((W - w) / 2, (H - h) / 2));
    const QFGeoBoundingBox2D from = overlap.Offset(QFGeoVector2D((size.x - w) / 2, (size.y - h) / 2));
    dm->Blit(pictureSurface, &from, surface, &destination, 0);
    resources->Release(uint32_t(picture));
    return surface;
}

bool KTMenuManager::TintSurface(int32_t surface, uint16_t hue, float factor)
{
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (!dm) return false;
    QFViewport v;
    if (!dm->LockViewport(surface, v)) return false;
    const bool wideGreen = dm->GetBitDepth() == 16;
    const int redShift = wideGreen ? 11 : 10;
    const float greenScale = wideGreen ? 64.0f : 32.0f;
    const uint32_t greenMask = wideGreen ? 0x3F : 0x1F;
    const auto hueF = float(hue);
    // A pixel's tint depends on its value alone: each value met is worked out once.
    std::vector<uint16_t> tinted(65536);
    // A separate flag is needed because 0 is a valid tinted value and cannot mark an entry as
    // missing.
    std::bitset<65536> known;
    // The pitch is in bytes, while the row pointer counts 16-bit pixels.
    const int32_t stride = v.pitch / 2;
    for (int32_t y = 0; y < v.height; ++y) {
        uint16_t* row = v.pixels + static_cast<intptr_t>(y) * stride;
        for (int32_t x = 0; x < v.width; ++x) {
            const uint16_t pixel = row[x];
            if (!known[pixel]) {
                // Doubling red gives greys a saturation; without it they would stay grey whatever
                // the hue. White in 5-6-5 at factor 0.2 becomes r 0.3875, g 0.197, b 0.194, hence
                // saturation 0.5 and value 0.3875.
                const float r = float((pixel >> redShift) & 0x1F) / 32.0f * 2.0f * factor;
                const float g = float((pixel >> 5) & greenMask) / greenScale * factor;
                const float b = float(pixel & 0x1F) / 32.0f * factor;
                float h = 0, s = 0, value = 0;
                RgbToHsv(r, g, b, h, s, value);
                float nr = 0, ng = 0, nb = 0;
                HsvToRgb(hueF, s, value, nr, ng, nb);
                // The mask keeps the low bits, so a component has to stay below 1.0: 1.0 gives 32,
                // and 32 & 0x1F is 0. A factor of up to 0.5 ensures it, as full red is then 31/32
                // x 2 x 0.5 = 0.96875.
                const uint32_t pr = uint32_t(int32_t(nr * 32.0f)) & 0x1F;
                const uint32_t pg = uint32_t(int32_t(ng * greenScale)) & greenMask;
                const uint32_t pb = uint32_t(int32_t(nb * 32.0f)) & 0x1F;
                tinted[pixel] = uint16_t(pr << redShift | pg << 5 | pb);
                known[pixel] = true;
            }
            row[x] = tinted[pixel];
        }
    }
    dm->UnlockViewport(v);
    return true;
}

void KTMenuManager::CenterPage(KTMenuPage* page)
{
    QFDrawManager* dm = QFDrawManager::GetInstance();
    if (!dm) return;
    const QFGeoVector2D screen = dm->GetSurfaceSize(0);
    const QFGeoBoundingBox2D box = page->GetBox();
    const float width = box.max.x - box.min.x, height = box.max.y - box.min.y;
    // Half the screen is cut to a whole number, but half the page is not: on an 801 wide screen a
    // 301 wide page starts at 400 - 150.5 = 249.5. The box keeps its size.
    const QFGeoPoint2D corner(float(int32_t(screen.x) / 2) - width / 2,
                              float(int32_t(screen.y) / 2) - height / 2);
    page->MoveChildren(QFGeoBoundingBox2D(corner, corner + QFGeoVector2D(width, height)));
}

void KTMenuManager::HidePage(KTMenuPage* page)
{
    // The page stays in the interface; ShowPage is enough to bring it back when the lists above it
    // close.
    page->SetVisible(false);
    page->SetEnabled(false);
}

void KTMenuManager::ShowPage(KTMenuPage* page)
{
    page->SetVisible(true);
    page->SetEnabled(true);
}

void KTMenuManager::OpenPage(KTMenuPage* page, uint8_t modal, uint8_t centre)
{
    PushPage(page, modal);
    if (centre == 1) CenterPage(page);
    // Blocks until the page's list is closed, so the page must outlive this call.
    if (modal) Run();
}

void KTMenuManager::PushPage(KTMenuPage* page, uint8_t newList)
{
    if (newList) {
        // Just the top list needs hiding, since the ones below were hidden when it was pushed.
        if (!m_stack.empty())
            for (KTMenuPage* p : m_stack.back()) HidePage(p);
        m_stack.push_back({page});
    } else {
        if (m_stack.empty()) return;
        std::vector<KTMenuPage*>& top = m_stack.back();
        // A page already in the list is handed to the interface again but not entered twice, and
        // the observer is not told a second time.
        if (std::find(top.begin(), top.end(), page) != top.end()) {
            m_ui->AddWidget(page);
            return;
        }
        top.push_back(page);
    }
    m_ui->AddWidget(page);
    Observe(page, true);
}

void KTMenuManager::ClosePage(KTMenuPage* page)
{
    if (m_stack.empty()) return;
    std::vector<KTMenuPage*>& top = m_stack.back();
    if (!top.empty() && top.front() == page) {
        // The copy is needed because pop_back destroys the vector that top refers to, while the
        // observer still has to hear of its pages. It is told after the pop, so it sees the
        // reduced stack.
        const std::vector<KTMenuPage*> closed = top;
        for (KTMenuPage* p : top) m_ui->RemoveWidgets(p);
        m_stack.pop_back();
        for (KTMenuPage* p : closed) Observe(p, false);
        if (!m_stack.empty())
            for (KTMenuPage* p : m_stack.back()) ShowPage(p);
        return;
    }
    // The widgets go even if the page is not in the top list; the observer hears only of a page
    // that was. The list count stays the same here, so a running loop goes on.
    m_ui->RemoveWidgets(page);
    const auto at = std::find(top.begin(), top.end(), page);
    if (at == top.end()) return;
    top.erase(at);
    Observe(page, false);
}

void KTMenuManager::CloseAll()
{
    while (!m_stack.empty()) {
        const std::vector<KTMenuPage*> closed = m_stack.back();
        for (KTMenuPage* p : closed) m_ui->RemoveWidgets(p);
        m_stack.pop_back();
        for (KTMenuPage* p : closed) Observe(p, false);
    }
    // Set even when the stack was already empty, and not reset afterwards, so a runner can still
    // ask once its loop has returned.
    m_closedAll = 1;
}

void KTMenuManager::Pace(uint32_t& passStart)
{
    platform::Clock& clock = platform::GetClock();
    // The unsigned difference stays right when the tick count wraps. A pass that took 10 ms sleeps
    // 6, one that took 20 does not sleep.
    const uint32_t spent = clock.TickCount() - passStart;
    if (spent < kPassMs) clock.Sleep(kPassMs - spent);
    passStart = clock.TickCount();
}

void KTMenuManager::Run()
{
    // The loop ends on any difference from this count. A nested modal page raises it and lowers it
    // again before control returns here, so the outer loop does not notice.
    const size_t lists = m_stack.size();
    bool redraw = false;
    if (m_input) m_input->Cursor().SetCursor(CursorId::Pointer, true);
    Redraw();
    m_ui->Frame();
    uint32_t passStart = platform::GetClock().TickCount();
    for (bool first = true;; first = false) {
        // Pacing sits at the head so that passes cut short by a continue are held to the same
        // rate.
        if (!first) Pace(passStart);
        if (Hook()) Hook()(*this);
        // A closed window changes no page list of its own: without this the loop would never end.
        if (KTApplication::IsQuitRequested() && !m_stack.empty()) CloseAll();
        if (m_stack.size() != lists) return;
        if (!KTApplication::IsActive()) {
            // The screen is drawn anew once the application is active again.
            redraw = true;
            WaitAndDispatchMessage();
            continue;
        }

        // Routes at least once a pass, with the last known state if nothing is queued, then until
        // the queue is empty: three queued events make three rounds, none makes one.
        for (bool processed = false;;) {
            // A handler has opened or closed a list, so the remaining events are left in the
            // queue. The rest of this pass still runs, on whatever list is now on top; the return
            // comes at the head of the next one.
            if (m_stack.size() != lists) break;
            const uint32_t queued = m_input ? m_input->EventCount() : 0;
            if (queued == 0 && processed) break;
            if (queued > 0) m_input->PopEvent(m_mouse, m_keys);
            if (m_translator && m_translator->TranslateKeys(m_keys, uint8_t(m_mask))) {
                const EndCode code =
                    KTGame::GetCurrent() ? KTGame::GetCurrent()->GetEndCode() : EndCode::None;
                redraw = true;
                // The translator has acted on the keys, so events queued meanwhile are dropped and
                // the pointer is set to where the cursor is now.
                if (m_input) {
                    m_input->ClearEvents();
                    m_ui->SetPointerPosition(m_input->GetCursorPosition());
                    m_ui->SetPointerHotSpot(QFGeoVector2D(m_input->GetHotSpot()));
                }
                // These codes end the mission, so its menus close with it. The routing below still
                // happens, but DispatchMessages finds no list.
                if (code == EndCode::Restart || code == EndCode::QuitToTitle || code == EndCode::Load)
                    CloseAll();
            }
            DispatchMessages(m_ui->RouteEvent(m_mouse, m_keys, 0));
            // Movement and wheel are relative: left in place, they would count again in a round
            // that pops no event. Position, buttons and keys keep their state.
            m_mouse.dx = m_mouse.dy = m_mouse.wheel = 0;
            processed = true;
        }

        FireTimers();
        if (HandleTaskSwitchKeys(m_keys)) {
            redraw = true;
            continue;
        }
        if (redraw) {
            m_ui->RedrawAll(nullptr);
            redraw = false;
        }
        UpdatePages();
        m_ui->Update(m_frame);
        ++m_frame;
        m_ui->Frame();
        PumpMessages();
    }
}

void KTMenuManager::DispatchMessages(QFUIMessage* chain)
{
    if (m_stack.empty() || !chain) return;
    // Pages may open and close pages from OnMessage.
    const std::vector<KTMenuPage*> pages = m_stack.back();
    // A page closed by an earlier handler still gets its records from the copy, so pages must not
    // be deleted during the dispatch.
    for (KTMenuPage* page : pages)
        for (QFUIMessage* m = chain; m; m = m->next) page->OnMessage(*m);
}

void KTMenuManager::UpdatePages()
{
    if (m_stack.empty()) return;
    const std::vector<KTMenuPage*> pages = m_stack.back();
    for (KTMenuPage* page : pages) page->UpdateFrame();
}

void KTMenuManager::FireTimers()
{
    const uint32_t now = platform::GetClock().TickCount();
    std::vector<QFUIMessage> fired;
    fired.reserve(m_timers.size());
    for (KTMenuTimer& timer : m_timers) {
        if (now - timer.lastFiring < timer.period) continue;
        // Counting restarts from now, so missed periods are not made up: with a period of 100 last
        // fired at 100, a pass at 350 fires once and the next firing is due at 450.
        timer.lastFiring = now;
        fired.push_back(QFUIMessage{QFUIMessageCode::MenuTimer, KTMenuTimerSource(timer.id), 0, nullptr});
    }
    // Linked only after the vector has stopped growing, as the links are addresses of its
    // elements. The records die with this call, so a page must not keep pointers to them. Handlers
    // may add or remove timers, since m_timers is no longer being walked.
    for (size_t i = 0; i + 1 < fired.size(); ++i) fired[i].next = &fired[i + 1];
    DispatchMessages(fired.empty() ? nullptr : &fired.front());
}

QFFont* KTMenuManager::GetFont(const std::string& name)
{
    if (auto found = m_fonts.find(name); found != m_fonts.end()) return found->second.get();
    std::unique_ptr<QFFont> font = KTFontManager::Instance().GetFont(name);
    if (!font) return nullptr;
    // Attaching to the shared cache is what lets SetTextSurface redirect all fonts of m_fonts at
    // once. The returned pointer is valid until the manager is destroyed.
    font->Attach(&m_cache, 0);
    QFFont* result = font.get();
    m_fonts.emplace(name, std::move(font));
    return result;
}

void KTMenuManager::ReleaseFonts()
{
    for (auto& [name, font] : m_fonts) {
        font->Detach();
        font.reset();
    }
    m_fonts.clear();
}

int32_t KTMenuManager::SetTextSurface(int32_t surface)
{
    const int32_t previous = m_cache.Target();
    m_cache.SetTarget(surface);
    return previous;
}

void KTMenuManager::Redraw() { m_ui->RedrawAll(&m_frame); }

void KTMenuManager::RedrawRegion(const QFGeoBoundingBox2D& box) { m_ui->RedrawRegion(box); }

uint32_t KTMenuManager::AddTimer(uint32_t period)
{
    // Counting starts now, so the first firing comes a full period later. Ids only go up, so a
    // removed timer's id is not given to the next one.
    m_timers.push_back(KTMenuTimer{m_nextTimerId, period, platform::GetClock().TickCount()});
    return m_nextTimerId++;
}

void KTMenuManager::RemoveTimer(uint32_t id)
{
    auto found =
        std::find_if(m_timers.begin(), m_timers.end(), [&](const KTMenuTimer& t) { return t.id == id; });
    if (found != m_timers.end()) m_timers.erase(found);
}

void KTMenuManager::AttachKeyTranslator(uint32_t mask)
{
    // Fetched once, at this call; Run skips the translation while the pointer is null.
    m_translator = KTGameInputTranslator::GetInstance();
    m_mask = mask;
}
