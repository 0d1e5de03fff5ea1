/*
 * Runs a window on a thread of its own, which makes all the SDL window and renderer calls. The
 * public methods only store a frame or a request in the shared State under its mutex, then push a
 * wake event; the loop in Run picks the changes up, applies them and draws through Render. Answers
 * go back through the same State and its condition variable, on which Open, WaitPresented and
 * ReadBack wait. Open must succeed before frames are accepted, and Close stops and joins the
 * thread, so neither may be called from an event handler.
 */
#include "platform/PlatformWindow.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <thread>

namespace platform {

// Only the exact value "1" selects a window; unset or anything else means full screen. The other
// options keep their defaults.
WindowOptions WindowOptions::FromEnvironment()
{
    WindowOptions options;
    const char* windowed = std::getenv("MARROWGATE_WINDOWED");
    options.fullscreen = !(windowed && std::string_view(windowed) == "1");
    return options;
}

// Any size that is zero or negative gives an empty rectangle. An 800 x 600 frame on 1920 x 1080
// fits once, so it keeps its size and lies at (560, 240) to (1360, 840).
DisplayRect LetterboxRect(int32_t outWidth, int32_t outHeight, int32_t frameWidth, int32_t frameHeight)
{
    if (outWidth <= 0 || outHeight <= 0 || frameWidth <= 0 || frameHeight <= 0) return {};
    int32_t w, h;
    const int32_t whole = std::min(outWidth / frameWidth, outHeight / frameHeight);
    if (whole >= 1) {
        w = frameWidth * whole;
        // No whole factor fits, so the frame shrinks until the tighter side fills the output. The
        // cross products compare the aspects without division, in 64 bits so they cannot overflow.
        // For 800 x 600 on 640 x 400 the height is tighter: h is 400, w is 533, and the left edge
        // is at 53.
        h = frameHeight * whole;
    } else if (static_cast<int64_t>(outWidth) * frameHeight <= static_cast<int64_t>(outHeight) * frameWidth) {
        w = outWidth;
        h = static_cast<int32_t>(static_cast<int64_t>(frameHeight) * outWidth / frameWidth);
    } else {
        h = outHeight;
        w = static_cast<int32_t>(static_cast<int64_t>(frameWidth) * outHeight / frameHeight);
    }
    const int32_t x = (outWidth - w) / 2, y = (outHeight - h) / 2;
    return {x, y, x + w, y + h};
}

// Shared by the callers and the platform thread. The mutex guards the fields down to the SDL
// pointers, and each "changed" flag marks a request that the loop has yet to apply.
struct DisplayWindow::State {
    mutable std::mutex mutex;
    // Signalled when the window is there, when opening failed and after each drawing; waiters test
    // their own condition.
    mutable std::condition_variable changed;
    std::thread thread;
    // Set by Open before the thread starts and cleared on failure, which is how Open tells a
    // failed start from one still under way.
    bool running = false;
    bool stop = false;
    bool opened = false;
    std::string error;
    // Written before opened is set under the lock, so whoever sees opened under the lock may use
    // it.
    uint32_t wakeEvent = 0;

    std::string title;
    bool titleChanged = false;

    // The newest frame handed over, and whether it was shown yet.
    std::vector<uint16_t> frame;
    uint16_t frameWidth = 0;
    uint16_t frameHeight = 0;
    PixelFormat16 frameFormat = PixelFormat16::Rgb565;
    // There is one frame slot and no queue: a frame handed over before the last was shown replaces
    // it.
    bool frameNew = false;
    // Never set back by Open or Close, so it counts over the object's whole life.
    uint64_t presented = 0;

    // A read-back request and its answer.
    bool readRequested = false;
    bool readDone = false;
    bool readOk = false;
    std::vector<uint32_t> readPixels;
    int32_t readWidth = 0;
    int32_t readHeight = 0;

    std::function<void(const SDL_Event&)> handler;
    std::vector<std::pair<uint64_t, std::function<void(const SDL_Event&)>>> handlers;
    uint64_t nextHandlerToken = 0;

    bool relativeMouse = false;
    // What was asked last, and what the window says it is. A window is minimised only once it
    // reports so: a window manager that does not iconify, or none at all, never does, and the
    // window stays in use. A restore request counts at once.
    bool minimiseRequested = false;
    bool minimiseChanged = false;
    bool minimised = false;
    bool relativeMouseChanged = false;

    // Platform thread only.
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    uint16_t textureWidth = 0;
    uint16_t textureHeight = 0;
    PixelFormat16 textureFormat = PixelFormat16::Rgb565;

    // Wakes the platform thread's loop while it runs. Once the thread is told to stop it tears
    // SDL's event queue down, and a push from another thread then would lock a freed mutex.
    void Wake()
    {
        std::lock_guard guard(mutex);
        if (opened && !stop) PushWake();
    }
    // With the lock held.
    void PushWake()
    {
        // SDL lets any thread push events. This one carries no data; it only ends the loop's wait
        // early.
        SDL_Event e{};
        e.type = wakeEvent;
        SDL_PushEvent(&e);
    }
    void Run(WindowOptions options);
    void Render(std::unique_lock<std::mutex>& lock);
};

// The platform thread's whole life: set up SDL, report success or failure to Open, loop until
// stop, tear down.
void DisplayWindow::State::Run(WindowOptions options)
{
    // Takes the lock itself, so it must be called without it. It also has to come before the
    // clean-up calls, which could replace SDL's error text.
    auto fail = [&](const std::string& what) {
        std::lock_guard guard(mutex);
        error = what + ": " + SDL_GetError();
        running = false;
        changed.notify_all();
    };
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return fail("SDL video");
    // Selects nearest-pixel scaling. SDL reads the hint when a texture is created, so it is set
    // before any exists.
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    const Uint32 flags = options.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : SDL_WINDOW_RESIZABLE;
    // Full screen, the window is made as large as the desktop from the start: an X server
    // without a window manager never resizes it, while the renderer takes the desktop's size.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = options.width,
        height = options.height;
    SDL_DisplayMode desktop;
    if (options.fullscreen && SDL_GetDesktopDisplayMode(0, &desktop) == 0 && desktop.w > 0 && desktop.h > 0) {
        x = y = 0;
        width = desktop.w;
        height = desktop.h;
    }
    window = SDL_CreateWindow(options.title.c_str(), x, y, width, height, flags);
    if (!window) {
        fail("window");
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    // Takes the first driver that works, and falls back to drawing in software when none does.
    renderer = SDL_CreateRenderer(window, -1, 0);
    if (!renderer) renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    if (!renderer) {
        fail("renderer");
        SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
        return;
    }
    wakeEvent = SDL_RegisterEvents(1);
    {
        std::lock_guard guard(mutex);
        opened = true;
        changed.notify_all();
    }
    // The lock is held while stop is tested and requests are applied, and released while waiting
    // for events and calling handlers.
    std::unique_lock lock(mutex);
    while (!stop) {
        lock.unlock();
        SDL_Event e;
        bool exposed = false;
        // The timeout means that a request is seen within about 50 ms even if its wake event was
        // not queued. The inner loop empties the queue first, so several frames arriving together
        // lead to one drawing.
        if (SDL_WaitEventTimeout(&e, 50)) {
            do {
                if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_EXPOSED ||
                                                  e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED))
                    exposed = true;
                if (e.type == SDL_WINDOWEVENT && (e.window.event == SDL_WINDOWEVENT_MINIMIZED ||
                                                  e.window.event == SDL_WINDOWEVENT_RESTORED)) {
                    std::lock_guard guard(mutex);
                    minimised = e.window.event == SDL_WINDOWEVENT_MINIMIZED;
                }
                if (e.type != wakeEvent) {
                    std::function<void(const SDL_Event&)> h;
                    std::vector<std::pair<uint64_t, std::function<void(const SDL_Event&)>>> more;
                    {
                        // The handlers are copied and called without the lock, so they may call
                        // methods such as SetTitle or RemoveEventHandler without deadlock. In
                        // return, a handler removed during an event may still be called for that
                        // event.
                        std::lock_guard guard(mutex);
                        h = handler;
                        more = handlers;
                    }
                    if (h) h(e);
                    for (auto& [token, f] : more) f(e);
                }
            } while (SDL_PollEvent(&e));
        }
        lock.lock();
        if (titleChanged) {
            titleChanged = false;
            SDL_SetWindowTitle(window, title.c_str());
        }
        if (minimiseChanged) {
            minimiseChanged = false;
            if (minimiseRequested)
                SDL_MinimizeWindow(window);
            else
                SDL_RestoreWindow(window);
        }
        // Only the latest state counts: on and off again between two passes result in a single
        // call, with off.
        if (relativeMouseChanged) {
            relativeMouseChanged = false;
            SDL_SetRelativeMouseMode(relativeMouse ? SDL_TRUE : SDL_FALSE);
        }
        // A read-back is drawn even when no frame has ever come, and then gives a black output. An
        // exposed window repaints the last frame, as its content may be lost.
        if (frameNew || readRequested || (exposed && !frame.empty())) Render(lock);
    }
    // Released first, so that callers of the other methods are not held up while SDL closes down.
    lock.unlock();
    if (texture) SDL_DestroyTexture(texture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    SDL_TLSCleanup();  // SDL keeps per-thread state for threads it did not start
}

// Called with the lock held; uploads the newest frame and shows it.
void DisplayWindow::State::Render(std::unique_lock<std::mutex>& lock)
{
    (void)lock;
    // Repaints and read-backs draw the old frame again and must not raise the count that
    // WaitPresented watches.
    const bool wasNew = frameNew;
    frameNew = false;
    if (!frame.empty()) {
        // A streaming texture has a fixed size and format, so a display mode change needs a new
        // one.
        if (!texture || textureWidth != frameWidth || textureHeight != frameHeight ||
            textureFormat != frameFormat) {
            if (texture) SDL_DestroyTexture(texture);
            const Uint32 format =
                frameFormat == PixelFormat16::Rgb565 ? SDL_PIXELFORMAT_RGB565 : SDL_PIXELFORMAT_RGB555;
            texture =
                SDL_CreateTexture(renderer, format, SDL_TEXTUREACCESS_STREAMING, frameWidth, frameHeight);
            textureWidth = frameWidth;
            textureHeight = frameHeight;
            textureFormat = frameFormat;
        }
        if (texture) SDL_UpdateTexture(texture, nullptr, frame.data(), frameWidth * 2);
    }
    int outW = 0, outH = 0;
    SDL_GetRendererOutputSize(renderer, &outW, &outH);
    // The frame may not cover the output, so the black clear is what makes the bars around it.
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    if (texture) {
        const DisplayRect r = LetterboxRect(outW, outH, frameWidth, frameHeight);
        const SDL_Rect dst{r.left, r.top, r.Width(), r.Height()};
        SDL_RenderCopy(renderer, texture, nullptr, &dst);
    }
    // Read before the present, since the back buffer's content is undefined after it. The pitch is
    // four bytes a pixel: 3200 for an output 800 wide.
    if (readRequested) {
        readRequested = false;
        readPixels.assign(static_cast<size_t>(outW) * outH, 0);
        readOk = outW > 0 && SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ARGB8888,
                                                  readPixels.data(), outW * 4) == 0;
        readWidth = outW;
        readHeight = outH;
        readDone = true;
    }
    SDL_RenderPresent(renderer);
    if (wasNew) ++presented;
    changed.notify_all();
}

DisplayWindow::DisplayWindow() : m(std::make_unique<State>()) {}

DisplayWindow::~DisplayWindow() { Close(); }

bool DisplayWindow::Open(const WindowOptions& options, std::string& error)
{
    // Opening again replaces the window; joining the old thread first keeps two from sharing one
    // State.
    Close();
    {
        std::lock_guard guard(m->mutex);
        m->stop = false;
        m->opened = false;
        m->running = true;
        m->error.clear();
        m->title = options.title;
    }
    // The options are captured by value, so the thread does not depend on the caller's object.
    m->thread = std::thread([this, options] { m->Run(options); });
    std::unique_lock lock(m->mutex);
    m->changed.wait(lock, [&] { return m->opened || !m->running; });
    if (!m->opened) {
        error = m->error;
        lock.unlock();
        m->thread.join();
        return false;
    }
    return true;
}

void DisplayWindow::Close()
{
    // Nothing was started or it is already closed, so repeated calls and the destructor's are
    // harmless.
    if (!m->thread.joinable()) return;
    {
        std::lock_guard guard(m->mutex);
        // The wake goes out before stop is set, both under one lock. The loop tests stop with the
        // lock held, so it cannot begin tearing down SDL's queue during the push.
        if (m->opened) m->PushWake();
        m->stop = true;
    }
    m->thread.join();
    std::lock_guard guard(m->mutex);
    m->opened = false;
    m->running = false;
    // The thread has destroyed the texture. Without this, Render after a second Open would take
    // the old pointer for a usable texture of the same size.
    m->texture = nullptr;
}

bool DisplayWindow::IsOpen() const
{
    std::lock_guard guard(m->mutex);
    return m->opened;
}

// Like the other setters, it leaves the inner block before calling Wake, which takes the same
// non-recursive mutex. A title set while closed is replaced by the one in Open's options.
void DisplayWindow::SetTitle(const std::string& title)
{
    {
        std::lock_guard guard(m->mutex);
        m->title = title;
        m->titleChanged = true;
        if (!m->opened) return;
    }
    m->Wake();
}

void DisplayWindow::SetMinimised(bool minimised)
{
    {
        std::lock_guard guard(m->mutex);
        m->minimiseRequested = minimised;
        // Restoring counts from the request on, whereas minimised waits for the window's own event
        // in Run.
        if (!minimised) m->minimised = false;
        m->minimiseChanged = true;
        if (!m->opened) return;
    }
    m->Wake();
}

bool DisplayWindow::IsMinimised() const
{
    std::lock_guard guard(m->mutex);
    return m->minimised;
}

std::string DisplayWindow::Title() const
{
    std::lock_guard guard(m->mutex);
    return m->title;
}

// Does nothing while the window is closed. The pixels are copied, so the caller may reuse its
// buffer on return.
void DisplayWindow::Present(const uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height,
                            PixelFormat16 format)
{
    {
        std::lock_guard guard(m->mutex);
        if (!m->opened) return;
        m->frame.resize(static_cast<size_t>(width) * height);
        // Drops the padding at the end of the rows: with width 800 and pitch 1664, row 1 is read
        // from byte 1664 and stored at pixel 800.
        for (uint16_t y = 0; y < height; ++y)
            std::memcpy(m->frame.data() + static_cast<size_t>(y) * width,
                        reinterpret_cast<const uint8_t*>(pixels) + static_cast<intptr_t>(y) * pitch,
                        width * 2u);
        m->frameWidth = width;
        m->frameHeight = height;
        m->frameFormat = format;
        m->frameNew = true;
    }
    m->Wake();
}

uint64_t DisplayWindow::PresentedCount() const
{
    std::lock_guard guard(m->mutex);
    return m->presented;
}

// Returns at once when the count is already reached, and false on a timeout. With 7 frames shown
// and none waiting, Present is followed by WaitPresented(8).
bool DisplayWindow::WaitPresented(uint64_t count, uint32_t timeoutMs) const
{
    std::unique_lock lock(m->mutex);
    return m->changed.wait_for(lock, std::chrono::milliseconds(timeoutMs),
                               [&] { return m->presented >= count; });
}

// Posts a request and waits up to five seconds for Render to answer. A handler must not call it,
// as the platform thread would be waiting for itself. There is one answer slot, so callers must
// take turns.
bool DisplayWindow::ReadBack(std::vector<uint32_t>& pixels, int32_t& width, int32_t& height)
{
    {
        std::lock_guard guard(m->mutex);
        if (!m->opened) return false;
        m->readRequested = true;
        m->readDone = false;
    }
    m->Wake();
    std::unique_lock lock(m->mutex);
    if (!m->changed.wait_for(lock, std::chrono::seconds(5), [&] { return m->readDone; })) return false;
    // Moved out without a copy; Render sizes the buffer afresh for each request.
    pixels = std::move(m->readPixels);
    width = m->readWidth;
    height = m->readHeight;
    return m->readOk;
}

// Replaces the main handler; an empty function turns it off.
void DisplayWindow::SetEventHandler(std::function<void(const SDL_Event&)> handler)
{
    std::lock_guard guard(m->mutex);
    m->handler = std::move(handler);
}

uint64_t DisplayWindow::AddEventHandler(std::function<void(const SDL_Event&)> handler)
{
    std::lock_guard guard(m->mutex);
    // Counts up from 1 and is not reused after a removal, so an old token cannot remove a newer
    // handler.
    const uint64_t token = ++m->nextHandlerToken;
    m->handlers.emplace_back(token, std::move(handler));
    return token;
}

// A token that is unknown or already removed changes nothing.
void DisplayWindow::RemoveEventHandler(uint64_t token)
{
    std::lock_guard guard(m->mutex);
    std::erase_if(m->handlers, [token](const auto& entry) { return entry.first == token; });
}

void DisplayWindow::SetRelativeMouse(bool on)
{
    {
        std::lock_guard guard(m->mutex);
        // An unchanged state needs no wake and no call into SDL.
        if (m->relativeMouse == on) return;
        m->relativeMouse = on;
        m->relativeMouseChanged = true;
        if (!m->opened) return;
    }
    m->Wake();
}

}  // namespace platform
