#pragma once
// Runs menu pages: every screen outside the mission view is a page or a stack of pages in the
// manager's modal loop (input, messages, timers, page updates, drawing, flip). A runner makes a
// manager on its stack, builds its page, opens it modally, reads the page's result when the
// loop returns and destroys the page, then the manager; a page opened from a page gets a
// manager of its own, so managers nest as the runners' calls do.
//
// The manager keeps a stack of page lists: the pages of the top list are shown and live, the
// ones below are hidden until the lists above them close. It makes the picture behind every
// page (a copy of the screen, possibly tinted, or a picture), caches the fonts pages ask for by
// name and offers millisecond timers that arrive as MenuTimer records. While it exists the
// input thread does not draw the cursor on its own: the interface's frame draws it. It never
// deletes a page. Main thread only.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFPictureSurfaceCache.h"
#include "QFLibNG/QFThreadedInput.h"
#include "QFLibNG/QFUIMessage.h"

class KTGameInputTranslator;
class KTMenuPage;
class QFFont;
class QFUserInterface;

struct KTMenuTimer {
    uint32_t id = 0;
    uint32_t period = 0;      // milliseconds
    uint32_t lastFiring = 0;  // the platform tick count
};

// The source of a timer's record: the timer id, not an address.
inline void* KTMenuTimerSource(uint32_t id) { return reinterpret_cast<void*>(static_cast<uintptr_t>(id)); }
inline uint32_t KTMenuTimerId(const QFUIMessage& message)
{
    return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(message.source));
}

class KTMenuManager {
public:
    // The interface's tooltip delay while menus run, in routed events (one a frame at least).
    static constexpr uint32_t kTooltipDelay = 25;
    // The tint of a captured mission screen.
    static constexpr uint16_t kTintHue = 150;
    static constexpr float kTintFactor = 0.2f;
    static constexpr const char* kTooltipFont = "Tooltips";
    // The pace of the loop, whose flip does not wait for the screen everywhere: about 60 passes
    // a second.
    static constexpr uint32_t kPassMs = 16;

    // The menu over the current screen: a copy of the source surface (tinted, with the mission's
    // view drawn into the back buffer first when asked). A null interface: the manager makes
    // its own.
    KTMenuManager(int32_t target, int32_t source, uint8_t tint, uint8_t redrawView, QFUserInterface* owner,
                  QFUserInterface* ui);
    // The menu over a picture, centred in the fill colour (a screen pixel).
    KTMenuManager(int32_t target, int32_t picture, uint16_t fill, QFUserInterface* owner,
                  QFUserInterface* ui);
    // The pages still on the stack are not touched. A borrowed interface gets its background
    // and its tooltip font back; the owner gets the cursor's position and hot spot.
    ~KTMenuManager();
    KTMenuManager(const KTMenuManager&) = delete;
    KTMenuManager& operator=(const KTMenuManager&) = delete;

    // Pushes the page (new list when modal), centres it when asked, and with modal runs the
    // loop until the page's list is gone.
    void OpenPage(KTMenuPage* page, uint8_t modal, uint8_t centre);
    // A new list hides the pages of the top one. Without one the page joins the top list
    // (once); with no list on the stack nothing happens.
    void PushPage(KTMenuPage* page, uint8_t newList);
    // The first page of the top list closes the list and shows the one below; another page
    // leaves only that page. Nothing on an empty stack.
    void ClosePage(KTMenuPage* page);
    // Every list goes; the lists below are not shown again.
    void CloseAll();
    uint8_t WasClosedAll() const { return m_closedAll; }
    // The modal loop: returns when the number of page lists changed.
    void Run();

    QFUserInterface* GetUIRoot() const { return m_ui; }
    // One font object per name, owned by the manager; null (not kept) for an unknown name.
    QFFont* GetFont(const std::string& name);
    // The surface the cached fonts draw on; the previous one.
    int32_t SetTextSurface(int32_t surface);
    void Redraw();
    void RedrawRegion(const QFGeoBoundingBox2D& box);
    // The first timer has id 0; a timer fires at most once a pass.
    uint32_t AddTimer(uint32_t period);
    void RemoveTimer(uint32_t id);
    // The running mission's translator from now on, with the key groups of the mask.
    void AttachKeyTranslator(uint32_t mask);

    int32_t Background() const { return m_background; }
    size_t ListCount() const { return m_stack.size(); }
    const std::vector<KTMenuPage*>* TopList() const { return m_stack.empty() ? nullptr : &m_stack.back(); }
    const std::vector<KTMenuTimer>& Timers() const { return m_timers; }
    uint32_t FrameCounter() const { return m_frame; }

    // Called at the head of every pass of every loop; tests set it to script input and to stop a
    // loop that would not end. Null: none.
    using PassHook = std::function<void(KTMenuManager&)>;
    static void SetPassHook(PassHook hook);
    // Told of every page a manager takes onto its stack (opened true) and lets go of (false),
    // with the page's window name in Name(); tests follow the program's road by it. Null: none.
    using PageObserver = std::function<void(const KTMenuPage& page, bool opened)>;
    static void SetPageObserver(PageObserver observer);

    // The tint of every pixel of the surface (5-6-5 at depth 16, else 5-5-5): red x 2 x factor,
    // green and blue x factor, then the hue replaced. False, with nothing changed, when the
    // surface cannot be locked.
    static bool TintSurface(int32_t surface, uint16_t hue, float factor);

private:
    KTMenuManager(QFUserInterface* owner, QFUserInterface* ui, int32_t target);
    void Initialize(int32_t target);
    int32_t CaptureBackground(int32_t source, uint8_t tint, uint8_t redrawView);
    int32_t LoadBackground(int32_t picture, uint16_t fill);
    void CenterPage(KTMenuPage* page);
    void HidePage(KTMenuPage* page);
    void ShowPage(KTMenuPage* page);
    void DispatchMessages(QFUIMessage* chain);
    void UpdatePages();
    void FireTimers();
    void ReleaseFonts();
    static void Observe(const KTMenuPage* page, bool opened);
    // Sleeps what is left of the pass that began at passStart.
    void Pace(uint32_t& passStart);

    QFUserInterface* m_owner = nullptr;
    KTGameInputTranslator* m_translator = nullptr;
    uint32_t m_mask = 0;
    int32_t m_background = -1;
    QFUserInterface* m_ui = nullptr;
    uint8_t m_ownsInterface = 0;
    QFMouseRecord m_mouse;
    uint8_t m_keys[256] = {};
    uint32_t m_frame = 0;
    QFThreadedInput* m_input = nullptr;
    std::deque<std::vector<KTMenuPage*>> m_stack;
    QFPictureSurfaceCache m_cache;
    std::map<std::string, std::unique_ptr<QFFont>> m_fonts;
    uint8_t m_closedAll = 0;
    uint8_t m_savedThreadDrawing = 1;
    uint8_t m_savedSoftwareCursor = 1;
    std::vector<KTMenuTimer> m_timers;
    uint32_t m_nextTimerId = 0;
    // The tooltip font is the manager's; a borrowed interface gets back what it had.
    std::unique_ptr<QFFont> m_tooltipFont;
    QFFont* m_previousTooltipFont = nullptr;
    int32_t m_previousBackground = 0;
};
