#pragma once
// The display device the draw manager drives: a 16-bit display mode, a primary surface with one
// back buffer that flips, and off-screen surfaces, all in our own memory. Every failure the game
// reacts to is a DisplayResult, and tests can inject each one so that every recovery path runs.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <new>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/PlatformPixelFormat.h"

namespace platform {

enum class DisplayResult : uint8_t {
    Ok,
    SurfaceLost,       // the application lost the screen; Restore brings the surface back
    WrongMode,         // the display mode is no longer the one that was set
    OutOfVideoMemory,  // a video-memory surface does not fit
    WasStillDrawing,   // the blitter is busy and the call did not ask to wait
    SurfaceBusy,       // the surface is locked
    NotLocked,
    InvalidRect,
    InvalidParams,
    InvalidMode,
    Generic,
};

// The name the messages give a result ("DDERR_SURFACELOST").
const char* DisplayResultName(DisplayResult result);

// Exclusive right and bottom.
struct DisplayRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    int32_t Width() const { return right - left; }
    int32_t Height() const { return bottom - top; }
};

enum class SurfacePlacement : uint8_t { SystemMemory, VideoMemory, NonLocalVideoMemory };

// The calls whose next results tests can set.
enum class DisplayCall : uint8_t {
    SetCooperativeLevel,
    SetDisplayMode,
    CreateFlipChain,
    GetBackBuffer,
    GetPixelFormat,
    CreateSurface,
    RestoreAllSurfaces,
    RestoreSurface,
    Lock,
    Unlock,
    Blit,
    Fill,
    Flip,
    GetDC,
    ReleaseDC,
};

struct DisplayPixelFormat {
    uint32_t bitCount = 16;
    PixelMasks masks{};
};

class Display;
class GdiContext;

// Storage whose first element starts a cache line, as a surface's first pixel does.
template <class T>
struct LineAligned {
    using value_type = T;
    LineAligned() = default;
    template <class U>
    LineAligned(const LineAligned<U>&)
    {
    }
    T* allocate(size_t n) { return static_cast<T*>(::operator new (n * sizeof(T), std::align_val_t{64})); }
    void deallocate(T* p, size_t) { ::operator delete (p, std::align_val_t{64}); }
    bool operator==(const LineAligned&) const = default;
};

// 16-bit pixels in our own memory. Rows are padded to a multiple of 64 bytes plus one cache line,
// so a pitch is always wider than the row: callers address rows by the pitch.
class DisplaySurface {
public:
    uint16_t Width() const { return m_width; }
    uint16_t Height() const { return m_height; }
    int32_t Pitch() const { return m_pitch; }
    SurfacePlacement Placement() const { return m_placement; }

    // Locks the whole surface. The lock nests; Unlock gives one level back.
    DisplayResult Lock(uint16_t*& pixels, int32_t& pitch);
    DisplayResult Unlock();
    bool IsLocked() const;
    bool IsLost() const;
    DisplayResult Restore();

    // A device context for text over the surface; the surface stays locked until ReleaseDC.
    DisplayResult GetDC(std::unique_ptr<GdiContext>& context);
    DisplayResult ReleaseDC(std::unique_ptr<GdiContext>& context);

    // The source colour key of blits that ask for one.
    void SetColorKey(uint16_t key);
    std::optional<uint16_t> ColorKey() const;

    ~DisplaySurface();

    // One stretch of a row of a keyed surface: the columns [begin, end) hold no run of the key
    // long enough to skip (see m_spans below).
    struct KeySpan {
        uint32_t packed;  // where the stretch's pixels start in m_spanPixels
        uint16_t begin, end;
        bool opaque;  // no key inside: a plain copy
    };

private:
    friend class Display;
    DisplaySurface(Display& display, uint16_t width, uint16_t height, SurfacePlacement placement);

    Display* m_display;  // cleared when the display goes first
    uint16_t m_width;
    uint16_t m_height;
    int32_t m_pitch;
    SurfacePlacement m_placement;
    std::unique_ptr<uint16_t[]> m_memory;
    uint16_t* m_pixels = nullptr;
    uint32_t m_lockCount = 0;
    bool m_lost = false;
    std::optional<uint16_t> m_colorKey;

    // Where a keyed blit of this surface must look: per row, the stretches left once the runs of
    // the key at the row's ends and the long ones inside it are taken out, and a copy of their
    // pixels one after the other, so that the blit reads one dense buffer instead of the middle
    // of every row. Built at the second keyed blit after the pixels or the key changed, so that
    // a surface drawn into between every keyed blit never pays for it; a write through Unlock,
    // ReleaseDC, Blit, Fill or Flip throws it away.
    // True when the stretches for this key are there to use (never while the surface is locked,
    // as its pixels may be changing).
    bool UseKeySpans(uint16_t key);
    enum class SpanState : uint8_t { Changed, BlittedOnce, Built };
    void PixelsChanged() { m_spanState = SpanState::Changed; }
    SpanState m_spanState = SpanState::Changed;
    uint16_t m_spanKey = 0;
    std::vector<uint32_t> m_spanRows;  // row y's stretches: m_spans[m_spanRows[y] .. m_spanRows[y + 1])
    std::vector<KeySpan> m_spans;
    std::vector<uint16_t, LineAligned<uint16_t>> m_spanPixels;
};

using DisplaySurfacePtr = std::shared_ptr<DisplaySurface>;

enum BlitFlag : uint32_t {
    BlitKeySource = 0x01,  // pixels of the source's colour key are not copied
    BlitWait = 0x02,       // wait for a busy blitter instead of failing
};

// One way of the keyed row copy of Blit: n pixels from s to d, leaving d where s is the key.
struct KeyedRowCopy {
    const char* name;
    void (*copy)(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key);
};
// The keyed row copies this processor can run, the baseline (SSE2 on x86-64) first; Blit uses
// the last. Tests hold each to the one-pixel rule.
std::vector<KeyedRowCopy> KeyedRowCopies();
// One way of the copy of a keyed blit's stretches that hold no key: n pixels from s to d.
struct OpaqueRowCopy {
    const char* name;
    void (*copy)(uint16_t* d, const uint16_t* s, int32_t n);
};
// The opaque row copies this processor can run, memcpy first; Blit uses the last.
std::vector<OpaqueRowCopy> OpaqueRowCopies();

// The ways of the loop of a keyed blit by the source's stretches this processor can run, the
// baseline first; Blit uses the last unless UseKeyedSpanBlit chose another (tests run the
// keyed blits through each). UseKeyedSpanBlit is false for a name not in the list.
std::vector<const char*> KeyedSpanBlits();
bool UseKeyedSpanBlit(std::string_view name);

// Called with the front surface's pixels after each flip and on Present; the pixels are valid
// only during the call.
using PresentSink = std::function<void(const uint16_t* pixels, int32_t pitch, uint16_t width, uint16_t height,
                                       PixelFormat16 format)>;

class Display {
public:
    explicit Display(PixelFormat16 format = PixelFormat16::Rgb565);
    ~Display();
    Display(const Display&) = delete;
    Display& operator=(const Display&) = delete;

    // The format the setting MARROWGATE_PIXEL_FORMAT=555 chooses; 5-6-5 otherwise.
    static PixelFormat16 FormatFromEnvironment();

    DisplayResult SetCooperativeLevel(uint32_t flags);
    DisplayResult SetDisplayMode(uint16_t width, uint16_t height, uint16_t bitsPerPixel);
    uint16_t ModeWidth() const;
    uint16_t ModeHeight() const;
    DisplayResult GetPixelFormat(DisplayPixelFormat& format);
    PixelFormat16 Format() const { return m_format; }

    // The primary surface of the mode's size with one back buffer. Creating a new chain, or
    // ReleaseFlipChain, drops the former one.
    DisplayResult CreateFlipChain(DisplaySurfacePtr& primary);
    DisplayResult GetBackBuffer(DisplaySurfacePtr& back);
    void ReleaseFlipChain();

    DisplayResult CreateSurface(uint16_t width, uint16_t height, SurfacePlacement placement,
                                DisplaySurfacePtr& surface);
    DisplayResult RestoreAllSurfaces();

    // Copies the source rectangle to the destination rectangle, stretching by nearest pixel
    // when their sizes differ. Rectangles are clipped to their surfaces; what is cut from one
    // is cut from the other in proportion, so no pixel outside either surface is touched.
    // A null rectangle is the whole surface. An inverted rectangle, or one with nothing on the
    // surfaces, is InvalidRect; an empty one does nothing.
    DisplayResult Blit(DisplaySurface& destination, const DisplayRect* destinationRect,
                       DisplaySurface& source, const DisplayRect* sourceRect, uint32_t flags);
    DisplayResult Fill(DisplaySurface& destination, const DisplayRect* rect, uint16_t colour, uint32_t flags);

    // Exchanges the pixels of the primary surface and its back buffer, then presents. Blits,
    // fills and unlocks of the primary surface present too: it is the screen.
    DisplayResult Flip();
    // Presents the front surface as it is (after something drew straight onto it).
    void Present();
    void SetPresentSink(PresentSink sink);

    // Fault injection. The next `times` calls of `call` give `result` (for Blit and Fill a
    // WasStillDrawing is waited out by a call that asks to wait).
    void InjectFault(DisplayCall call, DisplayResult result, uint32_t times = 1);
    // Every surface is lost, as when another application takes the screen.
    void LoseSurfaces();
    // The display mode was changed behind our back: surfaces restore only after SetDisplayMode.
    void LoseMode();
    // The bytes of video memory surfaces may take; beyond them creation fails.
    void SetVideoMemory(uint64_t bytes);
    uint64_t VideoMemoryUsed() const;

private:
    friend class DisplaySurface;
    bool TakeFault(DisplayCall call, DisplayResult& result);
    void Forget(DisplaySurface* surface);
    void PresentLocked();
    // The surface's pixels were written: its keyed stretches are out of date, and the screen
    // shows what went into the primary surface.
    void ShownChanged(DisplaySurface* surface);

    const PixelFormat16 m_format;
    mutable std::recursive_mutex m_mutex;
    uint16_t m_width = 0;
    uint16_t m_height = 0;
    bool m_modeLost = false;
    uint64_t m_videoMemory = 64ull << 20;
    uint64_t m_videoMemoryUsed = 0;
    std::vector<DisplaySurface*> m_surfaces;
    DisplaySurfacePtr m_primary;
    DisplaySurfacePtr m_back;
    PresentSink m_sink;
    std::map<DisplayCall, std::pair<DisplayResult, uint32_t>> m_faults;
};

}  // namespace platform
