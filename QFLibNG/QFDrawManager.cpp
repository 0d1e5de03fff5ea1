/*
 * Owns the window, the 16-bit display and a table of numbered surfaces, and locks, fills, blits,
 * draws on and flips them. Init has to follow construction, because it creates the display; it
 * enters the flip chain as ids 0 (primary) and 1 (back buffer), and CreateSurface counts from 2.
 * Locking and drawing take id 0 for the back buffer, and Fill and Blit reach the primary only with
 * a flag. m_lock guards the table, while each record's own lock decides which thread may work on
 * its pixels.
 */
#include "QFLibNG/QFDrawManager.h"

#include <algorithm>
#include <cmath>
#include <mutex>
#include <optional>

#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformClock.h"

using platform::DisplayResult;
using platform::DisplayResultName;

// Init fills the mask of the format it finds, 5-5-5 or 5-6-5, and leaves the other as it was.
uint64_t g_QFPixelMask555 = 0;
uint64_t g_QFPixelMask565 = 0;
QFDrawManager* g_pQFDrawManager = nullptr;

namespace {

const char* const kSource = "QFDrawManager";
// The display's cooperative level: full screen, exclusive, reboot allowed, multithreaded.
constexpr uint32_t kCooperativeLevel = 0x413;
// Restore sets the mode again after a lost mode; past this many rounds it gives up.
constexpr int kRestoreRounds = 8;

// The setting lives outside the manager, so it can be made before one exists. Init reads it once,
// when it builds the display; a later change has no effect until the next Init.
std::mutex g_settingMutex;
std::optional<platform::PixelFormat16> g_pixelFormatSetting;

platform::PixelFormat16 ConfiguredFormat()
{
    std::lock_guard guard(g_settingMutex);
    return g_pixelFormatSetting ? *g_pixelFormatSetting : platform::Display::FormatFromEnvironment();
}

// A box as a rectangle, each coordinate truncated toward zero.
platform::DisplayRect ToRect(const QFGeoBoundingBox2D& box)
{
    // Both -0.5 and 0.5 become 0. A box from 5.2 to 5.9 becomes 5 to 5, an empty rectangle, which
    // Fill and Blit turn away.
    return {static_cast<int32_t>(box.min.x), static_cast<int32_t>(box.min.y), static_cast<int32_t>(box.max.x),
            static_cast<int32_t>(box.max.y)};
}

void PutPixel(const QFViewport& v, int64_t x, int64_t y, uint16_t colour)
{
    // The test is made on the 64-bit values, before y is narrowed for Row, so a point far outside
    // cannot wrap back onto the surface.
    if (x < 0 || y < 0 || x >= v.width || y >= v.height) return;
    v.Row(static_cast<int32_t>(y))[x] = colour;
}

}  // namespace

// ---------------------------------------------------------------------------------------------

void QFDrawManager::SurfaceLock::Take()
{
    // depth changes only while the mutex is held, so it counts the nested viewport and DC locks of
    // the thread that owns it.
    mutex.lock();
    ++depth;
}

bool QFDrawManager::SurfaceLock::GiveBack()
{
    // The mutex must be recursive: try_lock succeeds for the thread that already holds it, and
    // also when nobody does. The depth tells these two cases apart.
    if (!mutex.try_lock()) return false;  // another thread holds it
    if (depth == 0) {
        mutex.unlock();
        return false;
    }
    --depth;
    // One unlock undoes the try_lock above, the other undoes the Take.
    mutex.unlock();
    mutex.unlock();
    return true;
}

void QFDrawManager::SetPixelFormatSetting(platform::PixelFormat16 format)
{
    std::lock_guard guard(g_settingMutex);
    g_pixelFormatSetting = format;
}

void QFDrawManager::ClearPixelFormatSetting()
{
    std::lock_guard guard(g_settingMutex);
    g_pixelFormatSetting.reset();
}

QFDrawManager::QFDrawManager(uint8_t fullScreen)
    : m_fullScreen(fullScreen), m_window(std::make_unique<platform::DisplayWindow>())
{
    platform::WindowOptions options = platform::WindowOptions::FromEnvironment();
    options.title = "QFDrawManager Window";
    // Full screen needs both the environment's option and the constructor's argument; either one
    // alone can refuse it.
    options.fullscreen = options.fullscreen && fullScreen;
    std::string error;
    if (!m_window->Open(options, error))
        ReportError(false, kSource, __LINE__, "Unable to open the window: %s", error.c_str());
    g_pQFDrawManager = this;
    m_driverList.push_back("Marrowgate 16-bit display");
}

QFDrawManager::~QFDrawManager()
{
    {
        std::lock_guard guard(m_lock);
        m_surfaces.clear();
    }
    // The surfaces went first, before the display that created them. The sink is cleared next,
    // because Init's lambda holds a bare pointer to the window, which must not be called once the
    // window is gone.
    if (m_display) m_display->SetPresentSink(nullptr);
    m_display.reset();
    m_window.reset();
    // A manager built later may have taken over the global pointer, which then stays as it is.
    if (g_pQFDrawManager == this) g_pQFDrawManager = nullptr;
}

QFDrawManager::RecordPtr QFDrawManager::Find(int32_t id)
{
    // The input thread looks surfaces up while the main thread creates and deletes them.
    std::lock_guard guard(m_lock);
    // The shared pointer returned here keeps the record alive after m_lock is released, even if
    // another thread deletes the id in the meantime.
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : it->second;
}

// The key is green in both layouts: 0x07C0 sets the upper five of the six green bits in 5-6-5, and
// 0x03E0 sets all five in 5-5-5. A depth that Init did not recognise gets the 5-5-5 key.
uint16_t QFDrawManager::DefaultColorKey() const { return m_bitDepth == 16 ? 0x07C0 : 0x03E0; }

void QFDrawManager::EnterChain(int32_t id, const platform::DisplaySurfacePtr& surface)
{
    auto record = std::make_shared<SurfaceRecord>();
    record->surface = surface;
    record->width = m_width;
    record->height = m_height;
    std::lock_guard guard(m_lock);
    // Replaces whatever record the id had; a thread still holding the old one keeps it until it
    // lets go.
    m_surfaces[id] = record;
}

bool QFDrawManager::Init(uint16_t width, uint16_t height, uint32_t flags)
{
    m_width = width;
    m_height = height;
    m_displayFlags = flags;
    m_display = std::make_unique<platform::Display>(ConfiguredFormat());
    // Stays 0xFFFF, meaning unknown, unless one of the two green masks below is recognised.
    m_bitDepth = 0xFFFF;
    platform::DisplayWindow* window = m_window.get();
    m_display->SetPresentSink(
        [window](const uint16_t* pixels, int32_t pitch, uint16_t w, uint16_t h,
                 platform::PixelFormat16 format) { window->Present(pixels, pitch, w, h, format); });

    // From here on a failing step is reported and the next one is still tried. Init returns true
    // all the same, so a surface that could not be made shows up later as a failed lookup.
    DisplayResult r = m_display->SetCooperativeLevel(kCooperativeLevel);
    if (r != DisplayResult::Ok)
        ReportError(false, kSource, __LINE__, "Unable to set cooperative level: %s\n", DisplayResultName(r));
    r = m_display->SetDisplayMode(width, height, 16);
    if (r != DisplayResult::Ok)
        ReportError(false, kSource, __LINE__, "Unable to set the display mode: %s\n", DisplayResultName(r));

    platform::DisplaySurfacePtr primary, back;
    if (m_display->CreateFlipChain(primary) == DisplayResult::Ok) EnterChain(0, primary);
    r = m_display->GetBackBuffer(back);
    if (r != DisplayResult::Ok)
        ReportError(false, kSource, __LINE__, "Unable to get the back surface: %s\n", DisplayResultName(r));
    else
        EnterChain(1, back);
    // Ids 0 and 1 stay set aside for the flip chain, even when creating it failed.
    m_nextId = 2;

    // The green mask alone tells the layouts apart: 0x03E0 has five bits, for 5-5-5, and 0x07E0
    // has six, for 5-6-5.
    platform::DisplayPixelFormat format;
    r = m_display->GetPixelFormat(format);
    if (r != DisplayResult::Ok) {
        ReportError(false, kSource, __LINE__, "Unable to get the pixel format: %s\n", DisplayResultName(r));
    } else if (format.masks.green == 0x03E0) {
        m_bitDepth = 15;
        m_pixelFormatCode = 0x10000;
        g_QFPixelMask555 = 0x1F001F001F001F00ull;
    } else if (format.masks.green == 0x07E0) {
        m_bitDepth = 16;
        m_pixelFormatCode = 0x20000;
        g_QFPixelMask565 = 0x1F001F001F801F00ull;
    }
    m_initialised = 1;
    return true;
}

bool QFDrawManager::SetResolution(uint16_t width, uint16_t height, uint16_t bitsPerPixel)
{
    // False means that nothing was changed. Only the size is compared, so a different bitsPerPixel
    // alone does not lead to a mode change.
    if (width == m_width && height == m_height) return false;
    m_width = width;
    m_height = height;
    if (!m_display) return true;
    m_display->ReleaseFlipChain();
    m_display->SetDisplayMode(width, height, bitsPerPixel);
    {
        // The old entries go before new ones are made. If creating the chain fails, ids 0 and 1
        // are then missing from the table instead of leading to surfaces of the old size.
        std::lock_guard guard(m_lock);
        m_surfaces.erase(0);
        m_surfaces.erase(1);
    }
    platform::DisplaySurfacePtr primary, back;
    if (m_display->CreateFlipChain(primary) == DisplayResult::Ok) {
        // Colour 0 is black in both layouts, so neither chain surface shows leftover pixels before
        // the first frame is drawn.
        m_display->Fill(*primary, nullptr, 0, platform::BlitWait);
        EnterChain(0, primary);
    }
    const DisplayResult r = m_display->GetBackBuffer(back);
    if (r != DisplayResult::Ok) {
        ReportError(false, kSource, __LINE__, "Unable to get the back surface: %s\n", DisplayResultName(r));
    } else {
        m_display->Fill(*back, nullptr, 0, platform::BlitWait);
        EnterChain(1, back);
    }
    m_display->RestoreAllSurfaces();
    return true;
}

bool QFDrawManager::Restore()
{
    for (int round = 0; round < kRestoreRounds; ++round) {
        if (!m_display) return false;
        // Only WrongMode leads to another round: the cooperative level and the mode are set again,
        // and the next call here shows whether that helped. Success and every other failure end
        // the loop at once.
        DisplayResult r = m_display->RestoreAllSurfaces();
        if (r == DisplayResult::Ok) return true;
        if (r != DisplayResult::WrongMode) {
            ReportError(false, kSource, __LINE__, "Unable to restore the primary surface DxERR=%s",
                        DisplayResultName(r));
            return false;
        }
        r = m_display->SetCooperativeLevel(kCooperativeLevel);
        if (r != DisplayResult::Ok)
            ReportError(false, kSource, __LINE__, "Unable to switch back to exclusive mode DxERR=%s",
                        DisplayResultName(r));
        r = m_display->SetDisplayMode(m_width, m_height, 16);
        if (r != DisplayResult::Ok)
            ReportError(true, kSource, __LINE__,
                        "Unable to set the display resolution DxERR=%s resolution( %d, %d )",
                        DisplayResultName(r), m_width, m_height);
    }
    // Reached only when every round ended in WrongMode, which is why that result is named here
    // directly.
    ReportError(false, kSource, __LINE__, "Unable to restore the primary surface DxERR=%s",
                DisplayResultName(DisplayResult::WrongMode));
    return false;
}

bool QFDrawManager::SetWindowTitle(const std::string& title)
{
    if (!m_window->IsOpen()) return false;
    m_window->SetTitle(title);
    return true;
}

// ---------------------------------------------------------------------------------------------

int32_t QFDrawManager::CreateSurface(uint16_t width, uint16_t height, uint32_t placement)
{
    // Held over the whole creation, so that two threads cannot be given the same id.
    // CreateSurfaceWithId takes m_lock again, so it must be recursive. The id advances only on
    // success, so a failed creation uses up no number.
    std::lock_guard guard(m_lock);
    if (!CreateSurfaceWithId(m_nextId, width, height, placement)) return -1;
    return m_nextId++;
}

bool QFDrawManager::CreateSurfaceWithId(int32_t id, uint16_t width, uint16_t height, uint32_t placement)
{
    if (!m_display) {
        ReportError(false, kSource, __LINE__, "Unable to create a directX surface %s",
                    DisplayResultName(DisplayResult::Generic));
        return false;
    }
    if (placement == 0) placement = QFSURFACE_SYSTEMMEMORY;
    // When several bits are set, system memory wins over video memory, and video memory over AGP.
    // A nonzero placement with none of the three bits gives video memory.
    platform::SurfacePlacement where = platform::SurfacePlacement::VideoMemory;
    if (placement & QFSURFACE_SYSTEMMEMORY)
        where = platform::SurfacePlacement::SystemMemory;
    else if (placement & QFSURFACE_VIDEOMEMORY)
        where = platform::SurfacePlacement::VideoMemory;
    else if (placement & QFSURFACE_AGPMEMORY)
        where = platform::SurfacePlacement::NonLocalVideoMemory;

    auto record = std::make_shared<SurfaceRecord>();
    record->width = width;
    record->height = height;
    record->colorKeyLow = record->colorKeyHigh = DefaultColorKey();
    const DisplayResult r = m_display->CreateSurface(width, height, where, record->surface);
    // Out of video memory: the same surface in system memory (only once, so a failing system
    // memory cannot loop).
    if (r == DisplayResult::OutOfVideoMemory && where != platform::SurfacePlacement::SystemMemory)
        return CreateSurfaceWithId(id, width, height, QFSURFACE_SYSTEMMEMORY);
    if (r != DisplayResult::Ok) {
        ReportError(false, kSource, __LINE__, "Unable to create a directX surface %s", DisplayResultName(r));
        return false;
    }
    // The key is kept twice: in the record, for GetColorKey and viewports, and on the surface
    // itself. SetColorKey updates both, and a change here has to do the same.
    record->surface->SetColorKey(static_cast<uint16_t>(record->colorKeyLow));
    std::lock_guard guard(m_lock);
    // The record enters the table only once its surface exists, so whoever finds the id can use
    // the surface without testing it.
    m_surfaces[id] = record;
    return true;
}

bool QFDrawManager::DeleteSurface(int32_t id)
{
    std::lock_guard guard(m_lock);
    // The primary can never be deleted. The back buffer is protected only when the manager was
    // constructed for full screen.
    if (id == 0 || (id == 1 && m_fullScreen)) {
        ReportError(true, kSource, __LINE__, "You tried to delete the main surface and this is WRONG !");
        return false;
    }
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end()) {
        ReportError(false, kSource, __LINE__, "The surface you try to delete does not exist (%d)!", id);
        return false;
    }
    // This drops the table's reference only. A thread that has already looked the record up, for
    // example inside a blit, keeps the surface until it is done.
    m_surfaces.erase(it);
    return true;
}

QFDrawManager::RecordPtr QFDrawManager::FindSized(int32_t id)
{
    // Width, height and size queries share this lookup and its report, and answer 0 for an unknown
    // id.
    RecordPtr r = Find(id == 0 ? 1 : id);
    if (!r) ReportError(false, kSource, __LINE__, "Trying to access an inexisting surface");
    return r;
}

uint16_t QFDrawManager::GetSurfaceWidth(int32_t id)
{
    const RecordPtr r = FindSized(id);
    return r ? r->width : 0;
}

uint16_t QFDrawManager::GetSurfaceHeight(int32_t id)
{
    const RecordPtr r = FindSized(id);
    return r ? r->height : 0;
}

QFGeoVector2D QFDrawManager::GetSurfaceSize(int32_t id)
{
    const RecordPtr r = FindSized(id);
    return r ? QFGeoVector2D(static_cast<float>(r->width), static_cast<float>(r->height))
             : QFGeoVector2D(0.0f, 0.0f);
}

platform::DisplaySurface* QFDrawManager::GetSurface(int32_t id)
{
    const RecordPtr r = Find(id == 0 ? 1 : id);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Trying to get a viewport on an inexisting surface");
        return nullptr;
    }
    // The bare pointer does not keep the surface alive. It must not be used after the id has been
    // deleted, or, for the back buffer, after SetResolution has replaced the chain.
    return r->surface.get();
}

bool QFDrawManager::SetColorKey(int32_t id, uint16_t colour)
{
    const RecordPtr r = Find(id == 0 ? 1 : id);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Setting the color key of an unexisting surface");
        return false;
    }
    r->colorKeyLow = r->colorKeyHigh = colour;
    r->surface->SetColorKey(colour);
    return true;
}

uint16_t QFDrawManager::GetColorKey(int32_t id)
{
    // Here id 0 is not turned into 1: it answers with the default key, whatever key was set on the
    // back buffer.
    if (id == 0) return DefaultColorKey();
    const RecordPtr r = Find(id);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Getting the color key of an unexisting surface");
        return 0;
    }
    return static_cast<uint16_t>(r->colorKeyLow);
}

bool QFDrawManager::GetDC(int32_t id, platform::GdiContext*& dc)
{
    const RecordPtr r = Find(id == 0 ? 1 : id);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Trying to get a DC on an inexisting surface");
        return false;
    }
    // The lock stays with this thread until ReleaseDC, so every successful GetDC needs its
    // ReleaseDC on the same thread. The failing path below gives the lock back itself.
    r->lock.Take();
    std::unique_ptr<platform::GdiContext> context;
    const DisplayResult result = r->surface->GetDC(context);
    if (result != DisplayResult::Ok) {
        ReportError(false, kSource, __LINE__, "Unable to get a surface DC DxErr=%s",
                    DisplayResultName(result));
        r->lock.GiveBack();
        return false;
    }
    // The record owns the context and the caller gets a bare pointer, by which ReleaseDC
    // recognises it.
    dc = context.get();
    r->dc = std::move(context);
    return true;
}

bool QFDrawManager::ReleaseDC(int32_t id, platform::GdiContext* dc)
{
    const RecordPtr r = Find(id == 0 ? 1 : id);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Trying to release the DC of an inexistant surface");
        return false;
    }
    // This result stands when the caller hands in a context other than the one the record holds,
    // or when the record holds none.
    DisplayResult result = DisplayResult::InvalidParams;
    if (r->dc && r->dc.get() == dc) result = r->surface->ReleaseDC(r->dc);
    if (result != DisplayResult::Ok)
        ReportError(false, kSource, __LINE__, "Unable to release the gdi compatible DC of a surface DxErr=%s",
                    DisplayResultName(result));
    // Given back whatever the result was. On a thread that does not hold the lock, GiveBack
    // changes nothing.
    r->lock.GiveBack();
    return result == DisplayResult::Ok;
}

bool QFDrawManager::LockViewport(int32_t id, QFViewport& viewport)
{
    const int32_t target = id == 0 ? 1 : id;
    const RecordPtr r = Find(target);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Trying to get a viewport on an inexisting surface");
        return false;
    }
    // Waits while another thread has the surface locked or holds its DC. After success the lock is
    // kept until Unlock; both failing paths give it back, or the surface would stay closed to
    // other threads.
    r->lock.Take();
    uint16_t* pixels = nullptr;
    int32_t pitch = 0;
    const DisplayResult result = r->surface->Lock(pixels, pitch);
    // A lost surface is restored for the next attempt, but this call still fails. It does so
    // without a report, so callers simply skip the drawing.
    if (result == DisplayResult::SurfaceLost) {
        r->surface->Restore();
        r->lock.GiveBack();
        return false;
    }
    if (result != DisplayResult::Ok) {
        r->lock.GiveBack();
        ReportError(false, kSource, __LINE__, "Unable to lock a surface DxErr=%s", DisplayResultName(result));
        return false;
    }
    r->locked = 1;
    // Stores the id actually locked, 1 where the caller passed 0, so that UnlockViewport returns
    // to the same record.
    viewport.surfaceId = target;
    viewport.width = r->surface->Width();
    viewport.height = r->surface->Height();
    viewport.pitch = pitch;
    // This is 15 or 16 once Init has recognised the format. It names the green layout and not the
    // storage size, as pixels take 16 bits in both cases.
    viewport.bitDepth = m_bitDepth;
    viewport.colourKey = static_cast<uint16_t>(r->colorKeyLow);
    viewport.pixels = pixels;
    viewport.locked = 1;
    return true;
}

bool QFDrawManager::Unlock(int32_t id)
{
    const RecordPtr r = Find(id == 0 ? 1 : id);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Trying to release an inexisting surface");
        return false;
    }
    // Only the thread that locked may unlock: another thread's unlock reaches nothing.
    if (!r->lock.mutex.try_lock()) {
        ReportError(false, kSource, __LINE__, "Unable to unlock surface %d DxErr=%s", id,
                    DisplayResultName(DisplayResult::NotLocked));
        return false;
    }
    // try_lock also succeeds on a surface that nobody has locked, so the depth shows whether there
    // is a lock to end. The surface is unlocked while this thread still holds its Take; giving
    // that back first would let another thread in too early.
    const bool held = r->lock.depth > 0;
    r->lock.mutex.unlock();
    const DisplayResult result = held ? r->surface->Unlock() : DisplayResult::NotLocked;
    if (result == DisplayResult::Ok) {
        r->locked = 0;
        r->lock.GiveBack();
        return true;
    }
    ReportError(false, kSource, __LINE__, "Unable to unlock surface %d DxErr=%s", id,
                DisplayResultName(result));
    // The surface refused the unlock although this thread holds the lock. The lock is given back
    // anyway, so that the failure does not keep other threads out for good.
    if (r->locked && held) {
        r->locked = 0;
        r->lock.GiveBack();
    }
    return false;
}

bool QFDrawManager::UnlockViewport(QFViewport& viewport)
{
    viewport.locked = 0;
    return Unlock(viewport.surfaceId);
}

// ---------------------------------------------------------------------------------------------

bool QFDrawManager::Fill(int32_t id, const QFGeoBoundingBox2D* box, uint16_t colour, uint32_t flags)
{
    if (id == 0 && !(flags & QFBLIT_DESTPRIMARY)) id = 1;
    const RecordPtr r = Find(id);
    if (!r) {
        ReportError(false, kSource, __LINE__, "Invalid surface for the fill");
        return false;
    }
    platform::DisplayRect rect;
    if (box) {
        rect = ToRect(*box);
        // Coordinates are compared after truncation. An empty rectangle is refused without a
        // report, since it is no error but leaves nothing to fill.
        if (rect.left == rect.right || rect.top == rect.bottom) return false;
    }
    // m_display needs no test here: records enter the table only while a display exists, and the
    // destructor clears the table before it drops the display.
    const DisplayResult result =
        m_display->Fill(*r->surface, box ? &rect : nullptr, colour, platform::BlitWait);
    if (result != DisplayResult::Ok) {
        ReportError(false, kSource, __LINE__, "Error during the fill DxErr = %s", DisplayResultName(result));
        return false;
    }
    return true;
}

bool QFDrawManager::Blit(int32_t sourceId, const QFGeoBoundingBox2D* sourceBox, int32_t destinationId,
                         const QFGeoBoundingBox2D* destinationBox, uint32_t flags)
{
    // Only the colour key request is passed on to the display; the two primary flags serve just to
    // choose the ids below.
    const uint32_t displayFlags =
        (flags & QFBLIT_COLORKEY) ? static_cast<uint32_t>(platform::BlitKeySource) : 0u;
    if (sourceId == 0 && !(flags & QFBLIT_SOURCEPRIMARY)) sourceId = 1;
    if (destinationId == 0 && !(flags & QFBLIT_DESTPRIMARY)) destinationId = 1;
    const RecordPtr source = Find(sourceId);
    if (!source) {
        ReportError(false, kSource, __LINE__, "Invalid surface for the blit (Source)");
        return false;
    }
    const RecordPtr destination = Find(destinationId);
    if (!destination) {
        ReportError(false, kSource, __LINE__, "Invalid surface for the blit (Destination)");
        return false;
    }
    platform::DisplayRect s, d;
    if (sourceBox) {
        s = ToRect(*sourceBox);
        if (s.left == s.right || s.top == s.bottom) return false;
    }
    if (destinationBox) {
        d = ToRect(*destinationBox);
        if (d.left == d.right || d.top == d.bottom) return false;
    }
    DisplayResult result;
    {
        // Waits while another thread has the destination locked or holds its DC. The mutex is
        // taken without Take, so depth goes on counting viewport and DC locks only. The source is
        // not locked.
        std::lock_guard guard(destination->lock.mutex);
        result = m_display->Blit(*destination->surface, destinationBox ? &d : nullptr, *source->surface,
                                 sourceBox ? &s : nullptr, displayFlags);
    }
    if (result == DisplayResult::Ok) return true;
    if (result == DisplayResult::SurfaceLost) {
        // Either end may be the lost one; both are drawn again by their owners.
        destination->surface->Restore();
        if (source->surface->IsLost()) source->surface->Restore();
        return false;
    }
    ReportError(false, kSource, __LINE__, "Error during the blit DxErr = %s", DisplayResultName(result));
    return false;
}

bool QFDrawManager::ClipToScreen(QFGeoBoundingBox2D& destination, QFGeoBoundingBox2D& source)
{
    const float w = m_width, h = m_height;
    // Whatever is cut from the destination is cut from the source by the same amount, so both
    // boxes must have the same scale. A destination from -10 to 50 with a source from 0 to 60
    // becomes 0 to 50 and 10 to 60.
    const float left = destination.min.x < 0 ? -destination.min.x : 0.0f;
    const float top = destination.min.y < 0 ? -destination.min.y : 0.0f;
    destination.min.x += left;
    destination.min.y += top;
    source.min.x += left;
    source.min.y += top;
    // Zero or negative, as it is added to both maxima: on a screen 800 wide, a destination ending
    // at 820 gives -20.
    const float right = destination.max.x > w ? w - destination.max.x : 0.0f;
    const float bottom = destination.max.y > h ? h - destination.max.y : 0.0f;
    destination.max.x += right;
    destination.max.y += bottom;
    source.max.x += right;
    source.max.y += bottom;
    destination.valid = true;
    source.valid = true;
    return true;
}

bool QFDrawManager::DrawLine(int32_t id, const QFGeoPoint2D& start, const QFGeoPoint2D& end, uint16_t colour)
{
    QFViewport v;
    if (!LockViewport(id, v)) return false;
    // Signed coordinates, so that an end point off the surface gives the true line with its
    // outside pixels skipped (as 16-bit values a negative end would wrap to the far side).
    int64_t x0 = static_cast<int32_t>(start.x);
    int64_t y0 = static_cast<int32_t>(start.y);
    int64_t x1 = static_cast<int32_t>(end.x);
    int64_t y1 = static_cast<int32_t>(end.y);
    const int64_t dx = x1 > x0 ? x1 - x0 : x0 - x1;
    const int64_t dy = y1 > y0 ? y1 - y0 : y0 - y1;
    // The longer axis advances one pixel at a time, so the line has no gaps; the other coordinate
    // follows in 16.16 fixed point. The ends are swapped where needed, because the loops only
    // count upwards.
    if (dx >= dy) {
        if (x0 > x1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        // From (0,0) to (7,3) the step is 4 * 65536 / 8 = 32768, half a row for each column, which
        // gives rows 0, 0, 1, 1, 2, 2, 3, 3. The added 1 in the divisor also keeps a single point
        // from dividing by zero.
        const int64_t step = ((y1 - y0 + 1) * 65536) / (dx + 1);
        int64_t y = y0 * 65536;
        for (int64_t x = x0; x <= x1; ++x, y += step) PutPixel(v, x, y / 65536, colour);
    } else {
        if (y0 > y1) {
            std::swap(x0, x1);
            std::swap(y0, y1);
        }
        const int64_t step = ((x1 - x0) * 65536) / (dy + 1);
        int64_t x = x0 * 65536;
        for (int64_t y = y0; y <= y1; ++y, x += step) PutPixel(v, x / 65536, y, colour);
    }
    UnlockViewport(v);
    return true;
}

bool QFDrawManager::DrawFrame(int32_t id, const QFGeoBoundingBox2D& box, uint16_t colour, uint32_t)
{
    const float w = m_width, h = m_height;
    // A box that only touches the screen still counts.
    if (!QFGeoBoundingBox2D(0.0f, 0.0f, w, h).Intersects(box)) return false;
    QFViewport v;
    if (!LockViewport(id, v)) {
        ReportError(false, kSource, __LINE__, "Cannot get source surface viewport");
        return false;
    }
    // The clamped whole numbers are compared with the box again below. A box starting at x = -5
    // gives left = 0, which differs from -5, so its left edge is not drawn. A fractional
    // coordinate such as 10.5 also compares unequal, so an edge needs a whole-number coordinate.
    const int32_t left = static_cast<int32_t>(std::max(box.min.x, 0.0f));
    const int32_t right = static_cast<int32_t>(std::min(box.max.x, w));
    const int32_t top = static_cast<int32_t>(std::max(box.min.y, 0.0f));
    const int32_t bottom = static_cast<int32_t>(std::min(box.max.y, h));
    // Edges run only where the box was not cut; PutPixel keeps them on the surface, which may
    // be smaller than the screen.
    if (static_cast<float>(top) == box.min.y)
        for (int32_t x = left; x < right; ++x) PutPixel(v, x, top, colour);
    // The lower edge lies on max.y itself, so a frame from 10 to 20 spans 11 rows. That row can
    // fall just below the surface, hence the extra test.
    if (static_cast<float>(bottom) == box.max.y && bottom < v.height)
        for (int32_t x = left; x < right; ++x) PutPixel(v, x, bottom, colour);
    if (static_cast<float>(left) == box.min.x)
        for (int32_t y = top; y < bottom; ++y) PutPixel(v, left, y, colour);
    if (static_cast<float>(right) == box.max.x && right < v.width)
        for (int32_t y = top; y < bottom; ++y) PutPixel(v, right, y, colour);
    UnlockViewport(v);
    return true;
}

// ---------------------------------------------------------------------------------------------

bool QFDrawManager::Flip()
{
    const RecordPtr primary = Find(0);
    const RecordPtr back = Find(1);
    if (!primary) {
        ReportError(true, kSource, __LINE__, "Unable to use the frame buffer");
        return true;
    }
    // The console surface is copied over the whole back buffer without a colour key. This has to
    // come right before the flip, after the frame is drawn, or the frame would cover it.
    if (m_consoleShown && back) {
        // Without a console surface there is nothing to lay over the frame.
        if (const RecordPtr console = Find(m_consoleSurfaceId)) {
            const DisplayResult r =
                m_display->Blit(*back->surface, nullptr, *console->surface, nullptr, platform::BlitWait);
            if (r != DisplayResult::Ok) {
                ReportError(false, kSource, __LINE__, "Flip Error (console screen): %s",
                            DisplayResultName(r));
                primary->surface->Restore();
            }
        }
    }
    // A failed flip is reported and the primary restored, but the result is still true: the frame
    // is dropped and the caller's loop goes on to the next.
    const DisplayResult r = m_display->Flip();
    if (r != DisplayResult::Ok) {
        ReportError(false, kSource, __LINE__, "Flip Error : %s", DisplayResultName(r));
        primary->surface->Restore();
    }
    return true;
}

bool QFDrawManager::OpenConsole(const QFGeoBoundingBox2D& area)
{
    // A console is opened once; a second call returns before the one-second wait and leaves the
    // surface and area as they are.
    if (m_consoleOpen) return false;
    platform::GetClock().Sleep(1000);
    // Placement 0 asks for system memory. The size is that of the screen at this moment and does
    // not follow a later SetResolution. If creation fails the id is -1, and Flip then finds
    // nothing to lay over the frame.
    m_consoleSurfaceId = CreateSurface(m_width, m_height, 0);
    m_consoleArea = area;
    m_consoleFonts[0] = platform::GetStockFont(platform::StockFont::OemFixed);
    m_consoleFonts[1] = platform::GetStockFont(platform::StockFont::AnsiVar);
    m_consoleLineHeight = 12;
    m_consoleOpen = 1;
    return true;
}

bool QFDrawManager::ShowConsole(bool shown)
{
    // Showing is separate from opening: this flag only tells Flip to look for the console surface,
    // so it may be set before OpenConsole.
    m_consoleShown = shown ? 1 : 0;
    return true;
}
