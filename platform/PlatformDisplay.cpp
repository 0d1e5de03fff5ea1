#include "platform/PlatformDisplay.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#if defined(__x86_64__) || defined(__i386__)
#include <immintrin.h>
#endif

#include "platform/PlatformGdi.h"

namespace platform {

const char* DisplayResultName(DisplayResult result)
{
    switch (result) {
        case DisplayResult::Ok:
            return "DD_OK";
        case DisplayResult::SurfaceLost:
            return "DDERR_SURFACELOST";
        case DisplayResult::WrongMode:
            return "DDERR_WRONGMODE";
        case DisplayResult::OutOfVideoMemory:
            return "DDERR_OUTOFVIDEOMEMORY";
        case DisplayResult::WasStillDrawing:
            return "DDERR_WASSTILLDRAWING";
        case DisplayResult::SurfaceBusy:
            return "DDERR_SURFACEBUSY";
        case DisplayResult::NotLocked:
            return "DDERR_NOTLOCKED";
        case DisplayResult::InvalidRect:
            return "DDERR_INVALIDRECT";
        case DisplayResult::InvalidParams:
            return "DDERR_INVALIDPARAMS";
        case DisplayResult::InvalidMode:
            return "DDERR_INVALIDMODE";
        case DisplayResult::Generic:
            return "DDERR_GENERIC";
    }
    return "DDERR_GENERIC";
}

namespace {

// Rows padded to whole cache lines and one line more, so that code which assumes
// pitch == 2 * width shows up at once.
int32_t PitchFor(uint16_t width) { return ((width * 2 + 63) / 64) * 64 + 64; }

uint16_t* RowOf(uint16_t* pixels, int32_t pitch, int32_t y)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) + static_cast<intptr_t>(y) * pitch);
}

// Which destination cells [first, first + count) a blit writes along one axis and which
// source cell each reads: nearest pixel, sampled at the cell centres.
struct AxisMap {
    int32_t first = 0;
    int32_t count = 0;
    int32_t sourceFirst = 0;
    bool identity = true;
    std::vector<int32_t> source;  // per destination cell, when stretched
};

bool MapAxis(int32_t dLo, int32_t dHi, int32_t dSize, int32_t sLo, int32_t sHi, int32_t sSize, AxisMap& map)
{
    const int64_t dw = dHi - dLo, sw = sHi - sLo;
    const int32_t from = std::max(dLo, 0), to = std::min(dHi, dSize);
    map.identity = dw == sw;
    if (map.identity) {
        const int32_t shift = sLo - dLo;
        map.first = std::max(from, -shift);
        const int32_t last = std::min(to, sSize - shift);
        map.count = std::max(last - map.first, 0);
        map.sourceFirst = map.first + shift;
        return map.count > 0;
    }
    map.source.clear();
    map.first = -1;
    for (int32_t d = from; d < to; ++d) {
        const int32_t s = static_cast<int32_t>(sLo + ((2 * (d - dLo) + 1) * sw) / (2 * dw));
        if (s < 0 || s >= sSize) {
            if (map.first >= 0) break;  // monotonic: nothing further lies inside
            continue;
        }
        if (map.first < 0) map.first = d;
        map.source.push_back(s);
    }
    map.count = static_cast<int32_t>(map.source.size());
    return map.count > 0;
}

// The copy of one row; key-coloured source pixels leave the destination as it was. Written
// as a select so the compiler turns it into vector code (SSE2, which every x86-64 has).
void CopyRowKeyedBase(uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint16_t key)
{
    for (int32_t i = 0; i < n; ++i) {
        const uint16_t v = s[i];
        d[i] = v == key ? d[i] : v;
    }
}

#if defined(__x86_64__) || defined(__i386__)
#define MG_DISPLAY_AVX2 1
// Sixteen pixels a step, always as a select: skipping blocks wholly of the key, or storing
// blocks free of it, takes a branch per block that mispredicts on sprite pictures and costs
// more than the loads it saves.
__attribute__((target("avx2"))) void CopyRowKeyedAvx2(uint16_t* __restrict d, const uint16_t* __restrict s,
                                                      int32_t n, uint16_t key)
{
    const __m256i k = _mm256_set1_epi16(static_cast<short>(key));
    int32_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(s + i));
        const __m256i m = _mm256_cmpeq_epi16(v, k);
        __m256i* out = reinterpret_cast<__m256i*>(d + i);
        _mm256_storeu_si256(out, _mm256_blendv_epi8(v, _mm256_loadu_si256(out), m));
    }
    for (; i < n; ++i)
        if (s[i] != key) d[i] = s[i];
}

// Thirty-two pixels a step, stored under the mask of those that are not the key: the
// destination is never read, and the row's end is one masked step, not a pixel loop.
inline __attribute__((target("avx512f,avx512bw"), always_inline)) void CopyRowKeyedAvx512(
    uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n, uint16_t key)
{
    const __m512i k = _mm512_set1_epi16(static_cast<short>(key));
    int32_t i = 0;
    for (; i + 32 <= n; i += 32) {
        const __m512i v = _mm512_loadu_si512(s + i);
        _mm512_mask_storeu_epi16(d + i, _mm512_cmpneq_epi16_mask(v, k), v);
    }
    if (i < n) {
        const __mmask32 rest = static_cast<__mmask32>((uint64_t{1} << (n - i)) - 1);
        const __m512i v = _mm512_maskz_loadu_epi16(rest, s + i);
        _mm512_mask_storeu_epi16(d + i, _mm512_mask_cmpneq_epi16_mask(rest, v, k), v);
    }
}

// The copy of a stretch with no key inside it: a masked step up to the destination's next
// cache line, then whole lines, then one masked step for the rest, with no pixel loop at either
// end. The stretches' dense copies start at the same place within a line as the destination
// columns they are blitted to, so the loads fall on whole lines as well. Up to fifteen lines
// go through a chain of tests in place of a loop: a sprite's stretches change length from row
// to row, and the exit of a loop would mispredict at each change, while each test of the chain
// mostly goes the way it went in the row before.
inline __attribute__((target("avx512f,avx512bw"), always_inline)) void CopyRowOpaqueAvx512(
    uint16_t* __restrict d, const uint16_t* __restrict s, int32_t n)
{
    const int32_t lead = static_cast<int32_t>(((64 - (reinterpret_cast<uintptr_t>(d) & 63)) & 63) / 2);
    int32_t i = std::min(lead, n);
    if (i > 0) {
        const __mmask32 first = static_cast<__mmask32>((uint64_t{1} << i) - 1);
        _mm512_mask_storeu_epi16(d, first, _mm512_maskz_loadu_epi16(first, s));
    }
    for (; n - i >= 512; i += 512) {
#pragma GCC unroll 16
        for (int32_t k = 0; k < 16; ++k)
            _mm512_storeu_si512(d + i + 32 * k, _mm512_loadu_si512(s + i + 32 * k));
    }
#pragma GCC unroll 16
    for (int32_t k = 0; k < 15; ++k) {
        if (n - i < 32) break;
        _mm512_storeu_si512(d + i, _mm512_loadu_si512(s + i));
        i += 32;
    }
    if (i < n) {
        const __mmask32 rest = static_cast<__mmask32>((uint64_t{1} << (n - i)) - 1);
        _mm512_mask_storeu_epi16(d + i, rest, _mm512_maskz_loadu_epi16(rest, s + i));
    }
}

#endif

void CopyRowOpaqueBase(uint16_t* d, const uint16_t* s, int32_t n)
{
    std::memcpy(d, s, static_cast<size_t>(n) * 2);
}

using CopyRowKeyedFn = void (*)(uint16_t*, const uint16_t*, int32_t, uint16_t);
using CopyRowOpaqueFn = void (*)(uint16_t*, const uint16_t*, int32_t);

bool HasAvx2()
{
#ifdef MG_DISPLAY_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2");
#else
    return false;
#endif
}

bool HasAvx512()
{
#ifdef MG_DISPLAY_AVX2
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw");
#else
    return false;
#endif
}

// Chosen once, by what the processor has.
CopyRowKeyedFn KeyedCopy()
{
#ifdef MG_DISPLAY_AVX2
    static const CopyRowKeyedFn chosen = HasAvx512() ? CopyRowKeyedAvx512
                                         : HasAvx2() ? CopyRowKeyedAvx2
                                                     : CopyRowKeyedBase;
#else
    static const CopyRowKeyedFn chosen = CopyRowKeyedBase;
#endif
    return chosen;
}

void CopyRowKeyed(uint16_t* d, const uint16_t* s, int32_t n, uint16_t key) { KeyedCopy()(d, s, n, key); }

// A keyed blit by the source's stretches: the destination's first row and pitch, the rows
// blitted and the source row of each, the source's row tables and the columns [from, to) of
// the source that are blitted, each moved by shift.
struct SpanBlit {
    uint16_t* firstRow;
    int32_t pitch;
    int32_t rows;
    int32_t sourceFirst;
    const int32_t* sourceRows;  // per row blitted when the blit stretches vertically, else null
    const DisplaySurface::KeySpan* spans;
    const uint32_t* rowSpans;
    const uint16_t* packed;
    int32_t from, to, shift;
    uint16_t key;
};

// The loop round the copies, with the copies given: a sprite's rows are short, and what each
// row and each stretch costs beside its copy counts. Stretched: the rows blitted repeat or skip
// source rows.
template <bool Stretched, class Opaque, class Keyed>
inline __attribute__((always_inline)) void BlitSpansWith(const SpanBlit& blit, Opaque opaque, Keyed keyed)
{
    const DisplaySurface::KeySpan* const spans = blit.spans;
    const uint32_t* const rowSpans = blit.rowSpans;
    const uint16_t* const packed = blit.packed;
    const int32_t from = blit.from, to = blit.to, rows = blit.rows, pitch = blit.pitch, shift = blit.shift;
    const int32_t* const sourceRows = blit.sourceRows;
    const uint16_t key = blit.key;
    const uint32_t* const firstRowSpans = rowSpans + blit.sourceFirst;
    uint16_t* row = blit.firstRow;
    for (int32_t i = 0; i < rows; ++i, row = RowOf(row, pitch, 1)) {
        const uint32_t* const sourceRow = Stretched ? rowSpans + sourceRows[i] : firstRowSpans + i;
        const DisplaySurface::KeySpan* const end = spans + sourceRow[1];
        for (const DisplaySurface::KeySpan* span = spans + sourceRow[0]; span != end; ++span) {
            const int32_t b = std::max<int32_t>(span->begin, from), e = std::min<int32_t>(span->end, to);
            if (b >= e) continue;
            const uint16_t* in = packed + span->packed + (b - span->begin);
            if (span->opaque) [[likely]]
                opaque(row + (shift + b), in, e - b);
            else
                keyed(row + (shift + b), in, e - b, key);
        }
    }
}

template <class Opaque, class Keyed>
inline __attribute__((always_inline)) void BlitSpansWith(const SpanBlit& blit, Opaque opaque, Keyed keyed)
{
    if (blit.sourceRows)
        BlitSpansWith<true>(blit, opaque, keyed);
    else
        BlitSpansWith<false>(blit, opaque, keyed);
}

void BlitSpansBase(const SpanBlit& blit) { BlitSpansWith(blit, CopyRowOpaqueBase, CopyRowKeyedBase); }

#ifdef MG_DISPLAY_AVX2
__attribute__((target("avx2"))) void BlitSpansAvx2(const SpanBlit& blit)
{
    BlitSpansWith(blit, CopyRowOpaqueBase, CopyRowKeyedAvx2);
}

// The copies go into the loop itself: a call per stretch, with the clearing of the vector
// registers' upper halves the compiler puts before each, cost a sprite's short rows more than
// their copies' ends.
__attribute__((target("avx512f,avx512bw"), flatten)) void BlitSpansAvx512(const SpanBlit& blit)
{
    struct Opaque {
        __attribute__((target("avx512f,avx512bw"))) void operator()(uint16_t* d, const uint16_t* s,
                                                                    int32_t n) const
        {
            CopyRowOpaqueAvx512(d, s, n);
        }
    };
    struct Keyed {
        __attribute__((target("avx512f,avx512bw"))) void operator()(uint16_t* d, const uint16_t* s, int32_t n,
                                                                    uint16_t key) const
        {
            CopyRowKeyedAvx512(d, s, n, key);
        }
    };
    BlitSpansWith(blit, Opaque{}, Keyed{});
}
#endif

using BlitSpansFn = void (*)(const SpanBlit&);

struct SpansBlitWay {
    const char* name;
    BlitSpansFn blit;
};

// The baseline first, the one chosen last.
std::vector<SpansBlitWay> SpansBlitWays()
{
    std::vector<SpansBlitWay> ways{{"base", BlitSpansBase}};
#ifdef MG_DISPLAY_AVX2
    if (HasAvx2()) ways.push_back({"avx2", BlitSpansAvx2});
    if (HasAvx512()) ways.push_back({"avx512", BlitSpansAvx512});
#endif
    return ways;
}

// Chosen once, by what the processor has; tests may set another.
std::atomic<BlitSpansFn>& SpansBlit()
{
    static std::atomic<BlitSpansFn> chosen{SpansBlitWays().back().blit};
    return chosen;
}

}  // namespace

std::vector<KeyedRowCopy> KeyedRowCopies()
{
    std::vector<KeyedRowCopy> copies{{"base", CopyRowKeyedBase}};
#ifdef MG_DISPLAY_AVX2
    if (HasAvx2()) copies.push_back({"avx2", CopyRowKeyedAvx2});
    if (HasAvx512()) copies.push_back({"avx512", CopyRowKeyedAvx512});
#endif
    return copies;
}

std::vector<const char*> KeyedSpanBlits()
{
    std::vector<const char*> names;
    for (const SpansBlitWay& way : SpansBlitWays()) names.push_back(way.name);
    return names;
}

bool UseKeyedSpanBlit(std::string_view name)
{
    for (const SpansBlitWay& way : SpansBlitWays())
        if (name == way.name) {
            SpansBlit().store(way.blit, std::memory_order_relaxed);
            return true;
        }
    return false;
}

std::vector<OpaqueRowCopy> OpaqueRowCopies()
{
    std::vector<OpaqueRowCopy> copies{{"base", CopyRowOpaqueBase}};
#ifdef MG_DISPLAY_AVX2
    if (HasAvx512()) copies.push_back({"avx512", CopyRowOpaqueAvx512});
#endif
    return copies;
}

// ---------------------------------------------------------------------------------------------

DisplaySurface::DisplaySurface(Display& display, uint16_t width, uint16_t height, SurfacePlacement placement)
    : m_display(&display), m_width(width), m_height(height), m_pitch(PitchFor(width)), m_placement(placement)
{
    const size_t words = static_cast<size_t>(m_pitch / 2) * height + 32;
    m_memory = std::make_unique<uint16_t[]>(words);
    // 64-byte alignment of the first pixel.
    const uintptr_t at = reinterpret_cast<uintptr_t>(m_memory.get());
    m_pixels = m_memory.get() + ((64 - (at & 63)) & 63) / 2;
}

DisplaySurface::~DisplaySurface()
{
    if (m_display) m_display->Forget(this);
}

DisplayResult DisplaySurface::Lock(uint16_t*& pixels, int32_t& pitch)
{
    if (!m_display) return DisplayResult::Generic;
    std::lock_guard guard(m_display->m_mutex);
    DisplayResult r;
    if (m_display->TakeFault(DisplayCall::Lock, r)) return r;
    if (m_lost) return DisplayResult::SurfaceLost;
    ++m_lockCount;
    pixels = m_pixels;
    pitch = m_pitch;
    return DisplayResult::Ok;
}

DisplayResult DisplaySurface::Unlock()
{
    if (!m_display) return DisplayResult::Generic;
    std::lock_guard guard(m_display->m_mutex);
    DisplayResult r;
    if (m_display->TakeFault(DisplayCall::Unlock, r)) return r;
    if (m_lockCount == 0) return DisplayResult::NotLocked;
    if (--m_lockCount == 0) m_display->ShownChanged(this);
    return DisplayResult::Ok;
}

bool DisplaySurface::IsLocked() const
{
    if (!m_display) return false;
    std::lock_guard guard(m_display->m_mutex);
    return m_lockCount > 0;
}

bool DisplaySurface::IsLost() const
{
    if (!m_display) return true;
    std::lock_guard guard(m_display->m_mutex);
    return m_lost;
}

DisplayResult DisplaySurface::Restore()
{
    if (!m_display) return DisplayResult::Generic;
    std::lock_guard guard(m_display->m_mutex);
    DisplayResult r;
    if (m_display->TakeFault(DisplayCall::RestoreSurface, r)) return r;
    if (m_display->m_modeLost) return DisplayResult::WrongMode;
    m_lost = false;
    // The primary surface brings its flip chain back with it.
    if (this == m_display->m_primary.get() && m_display->m_back) m_display->m_back->m_lost = false;
    return DisplayResult::Ok;
}

void DisplaySurface::SetColorKey(uint16_t key)
{
    if (!m_display) return;
    std::lock_guard guard(m_display->m_mutex);
    m_colorKey = key;
}

std::optional<uint16_t> DisplaySurface::ColorKey() const
{
    if (!m_display) return std::nullopt;
    std::lock_guard guard(m_display->m_mutex);
    return m_colorKey;
}

bool DisplaySurface::UseKeySpans(uint16_t key)
{
    if (m_lockCount > 0) return false;
    if (m_spanState == SpanState::Built && m_spanKey == key) return true;
    if (m_spanState == SpanState::Changed || m_spanKey != key) {
        m_spanState = SpanState::BlittedOnce;
        m_spanKey = key;
        return false;
    }
    // A run of the key inside a row is skipped from this length on; a shorter one costs less
    // through the keyed copy than a stretch of its own, whose ends the copy does pixel by pixel.
    constexpr int32_t kSkippedRun = 256;
    m_spanRows.assign(size_t{m_height} + 1, 0);
    m_spans.clear();
    m_spanPixels.clear();
    for (int32_t y = 0; y < m_height; ++y) {
        const uint16_t* row = RowOf(m_pixels, m_pitch, y);
        int32_t begin = -1, last = -1;
        bool opaque = true;
        // Each stretch's copy starts at the same place within a cache line as its pixels in the
        // row, so a blit to the same column reads and writes whole lines together.
        const auto add = [&] {
            m_spanPixels.resize(m_spanPixels.size() + ((size_t(begin) - m_spanPixels.size()) & 31));
            m_spans.push_back({uint32_t(m_spanPixels.size()), uint16_t(begin), uint16_t(last + 1), opaque});
            m_spanPixels.insert(m_spanPixels.end(), row + begin, row + last + 1);
        };
        for (int32_t x = 0; x < m_width; ++x) {
            if (row[x] == key) continue;
            if (begin < 0) {
                begin = x;
            } else if (x - last - 1 >= kSkippedRun) {
                add();
                begin = x;
                opaque = true;
            } else if (x - last > 1) {
                opaque = false;
            }
            last = x;
        }
        if (begin >= 0) add();
        m_spanRows[size_t(y) + 1] = uint32_t(m_spans.size());
    }
    m_spanState = SpanState::Built;
    return true;
}

DisplayResult DisplaySurface::GetDC(std::unique_ptr<GdiContext>& context)
{
    if (!m_display) return DisplayResult::Generic;
    std::lock_guard guard(m_display->m_mutex);
    DisplayResult r;
    if (m_display->TakeFault(DisplayCall::GetDC, r)) return r;
    if (m_lost) return DisplayResult::SurfaceLost;
    ++m_lockCount;
    context = std::make_unique<GdiContext>(m_pixels, m_pitch, m_width, m_height, m_display->m_format);
    return DisplayResult::Ok;
}

DisplayResult DisplaySurface::ReleaseDC(std::unique_ptr<GdiContext>& context)
{
    if (!m_display) return DisplayResult::Generic;
    std::lock_guard guard(m_display->m_mutex);
    if (!context) return DisplayResult::InvalidParams;
    context.reset();
    if (m_lockCount > 0 && --m_lockCount == 0) m_display->ShownChanged(this);
    DisplayResult r;
    if (m_display->TakeFault(DisplayCall::ReleaseDC, r)) return r;
    return DisplayResult::Ok;
}

// ---------------------------------------------------------------------------------------------

Display::Display(PixelFormat16 format) : m_format(format) {}

Display::~Display()
{
    std::lock_guard guard(m_mutex);
    m_primary.reset();
    m_back.reset();
    for (DisplaySurface* s : m_surfaces) s->m_display = nullptr;
    m_surfaces.clear();
}

PixelFormat16 Display::FormatFromEnvironment()
{
    const char* v = std::getenv("MARROWGATE_PIXEL_FORMAT");
    return v && std::string_view(v) == "555" ? PixelFormat16::Rgb555 : PixelFormat16::Rgb565;
}

bool Display::TakeFault(DisplayCall call, DisplayResult& result)
{
    auto it = m_faults.find(call);
    if (it == m_faults.end()) return false;
    result = it->second.first;
    if (--it->second.second == 0) m_faults.erase(it);
    return true;
}

void Display::Forget(DisplaySurface* surface)
{
    std::lock_guard guard(m_mutex);
    m_surfaces.erase(std::remove(m_surfaces.begin(), m_surfaces.end(), surface), m_surfaces.end());
    if (surface->m_placement != SurfacePlacement::SystemMemory)
        m_videoMemoryUsed -= static_cast<uint64_t>(surface->m_pitch) * surface->m_height;
}

DisplayResult Display::SetCooperativeLevel(uint32_t)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::SetCooperativeLevel, r)) return r;
    return DisplayResult::Ok;
}

DisplayResult Display::SetDisplayMode(uint16_t width, uint16_t height, uint16_t bitsPerPixel)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::SetDisplayMode, r)) return r;
    if (bitsPerPixel != 16 || width == 0 || height == 0) return DisplayResult::InvalidMode;
    m_width = width;
    m_height = height;
    m_modeLost = false;
    // A mode change loses every surface made before it.
    for (DisplaySurface* s : m_surfaces) s->m_lost = true;
    return DisplayResult::Ok;
}

uint16_t Display::ModeWidth() const
{
    std::lock_guard guard(m_mutex);
    return m_width;
}

uint16_t Display::ModeHeight() const
{
    std::lock_guard guard(m_mutex);
    return m_height;
}

DisplayResult Display::GetPixelFormat(DisplayPixelFormat& format)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::GetPixelFormat, r)) return r;
    format.bitCount = 16;
    format.masks = MasksOf(m_format);
    return DisplayResult::Ok;
}

DisplayResult Display::CreateFlipChain(DisplaySurfacePtr& primary)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::CreateFlipChain, r)) return r;
    if (m_width == 0) return DisplayResult::InvalidMode;
    m_primary.reset();
    m_back.reset();
    m_primary.reset(new DisplaySurface(*this, m_width, m_height, SurfacePlacement::VideoMemory));
    m_back.reset(new DisplaySurface(*this, m_width, m_height, SurfacePlacement::VideoMemory));
    m_surfaces.push_back(m_primary.get());
    m_surfaces.push_back(m_back.get());
    // The chain always gets its memory; it counts against what is left for other surfaces.
    m_videoMemoryUsed += 2ull * m_primary->m_pitch * m_height;
    primary = m_primary;
    return DisplayResult::Ok;
}

DisplayResult Display::GetBackBuffer(DisplaySurfacePtr& back)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::GetBackBuffer, r)) return r;
    if (!m_back) return DisplayResult::InvalidParams;
    back = m_back;
    return DisplayResult::Ok;
}

void Display::ReleaseFlipChain()
{
    std::lock_guard guard(m_mutex);
    m_primary.reset();
    m_back.reset();
}

DisplayResult Display::CreateSurface(uint16_t width, uint16_t height, SurfacePlacement placement,
                                     DisplaySurfacePtr& surface)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::CreateSurface, r)) return r;
    if (width == 0 || height == 0) return DisplayResult::InvalidParams;
    const uint64_t bytes = static_cast<uint64_t>(PitchFor(width)) * height;
    if (placement != SurfacePlacement::SystemMemory) {
        if (m_videoMemoryUsed + bytes > m_videoMemory) return DisplayResult::OutOfVideoMemory;
        m_videoMemoryUsed += bytes;
    }
    surface.reset(new DisplaySurface(*this, width, height, placement));
    m_surfaces.push_back(surface.get());
    return DisplayResult::Ok;
}

DisplayResult Display::RestoreAllSurfaces()
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::RestoreAllSurfaces, r)) return r;
    if (m_modeLost) return DisplayResult::WrongMode;
    for (DisplaySurface* s : m_surfaces) s->m_lost = false;
    return DisplayResult::Ok;
}

DisplayResult Display::Blit(DisplaySurface& destination, const DisplayRect* destinationRect,
                            DisplaySurface& source, const DisplayRect* sourceRect, uint32_t flags)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::Blit, r) && !(r == DisplayResult::WasStillDrawing && (flags & BlitWait)))
        return r;
    if (destination.m_lost || source.m_lost) return DisplayResult::SurfaceLost;
    const DisplayRect d =
        destinationRect ? *destinationRect : DisplayRect{0, 0, destination.m_width, destination.m_height};
    const DisplayRect s = sourceRect ? *sourceRect : DisplayRect{0, 0, source.m_width, source.m_height};
    if (d.Width() < 0 || d.Height() < 0 || s.Width() < 0 || s.Height() < 0) return DisplayResult::InvalidRect;
    if (d.Width() == 0 || d.Height() == 0 || s.Width() == 0 || s.Height() == 0) return DisplayResult::Ok;

    AxisMap mx, my;
    if (!MapAxis(d.left, d.right, destination.m_width, s.left, s.right, source.m_width, mx) ||
        !MapAxis(d.top, d.bottom, destination.m_height, s.top, s.bottom, source.m_height, my))
        return DisplayResult::InvalidRect;  // nothing of it lies on both surfaces

    const bool keyed = (flags & BlitKeySource) && source.m_colorKey.has_value();
    const uint16_t key = keyed ? *source.m_colorKey : 0;
    const bool spans = keyed && mx.identity && source.UseKeySpans(key);

    // A blit within one surface reads what the source rectangle held before it. The keyed
    // stretches are a copy of their own; otherwise, when what is read and what is written
    // overlap, the columns read of the rows read are copied first (at the surface's pitch, so
    // that a row's columns keep their places).
    const uint16_t* srcPixels = source.m_pixels;
    int32_t srcFirstRow = 0;
    std::unique_ptr<uint16_t[]> copy;
    if (&source == &destination && !spans) {
        const int32_t r0 = my.identity ? my.sourceFirst : my.source.front();
        const int32_t r1 = my.identity ? my.sourceFirst + my.count : my.source.back() + 1;
        const int32_t c0 = mx.identity ? mx.sourceFirst : mx.source.front();
        const int32_t c1 = mx.identity ? mx.sourceFirst + mx.count : mx.source.back() + 1;
        const bool overlap =
            r0 < my.first + my.count && my.first < r1 && c0 < mx.first + mx.count && mx.first < c1;
        if (overlap) {
            const size_t rowWords = static_cast<size_t>(source.m_pitch / 2);
            copy.reset(new uint16_t[rowWords * static_cast<size_t>(r1 - r0)]);
            for (int32_t y = r0; y < r1; ++y)
                std::memcpy(copy.get() + rowWords * static_cast<size_t>(y - r0) + c0,
                            RowOf(source.m_pixels, source.m_pitch, y) + c0, static_cast<size_t>(c1 - c0) * 2);
            srcPixels = copy.get();
            srcFirstRow = r0;
        }
    }
    auto srcRow = [&, srcPitch = source.m_pitch](int32_t y) {
        return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(srcPixels) +
                                                 static_cast<intptr_t>(y - srcFirstRow) * srcPitch);
    };
    if (spans) {
        const SpanBlit blit{RowOf(destination.m_pixels, destination.m_pitch, my.first),
                            destination.m_pitch,
                            my.count,
                            my.sourceFirst,
                            my.identity ? nullptr : my.source.data(),
                            source.m_spans.data(),
                            source.m_spanRows.data(),
                            source.m_spanPixels.data(),
                            mx.sourceFirst,
                            mx.sourceFirst + mx.count,
                            mx.first - mx.sourceFirst,
                            key};
        SpansBlit().load(std::memory_order_relaxed)(blit);
        ShownChanged(&destination);
        return DisplayResult::Ok;
    }
    const int32_t* columns = mx.source.data();
    const uint16_t* previous = nullptr;  // the last unkeyed stretched row written, and its source row
    int32_t previousSy = -1;
    for (int32_t i = 0; i < my.count; ++i) {
        const int32_t sy = my.identity ? my.sourceFirst + i : my.source[i];
        uint16_t* out = RowOf(destination.m_pixels, destination.m_pitch, my.first + i) + mx.first;
        if (mx.identity) {
            const uint16_t* in = srcRow(sy) + mx.sourceFirst;
            if (keyed)
                CopyRowKeyed(out, in, mx.count, key);
            else
                std::memcpy(out, in, static_cast<size_t>(mx.count) * 2);
            continue;
        }
        const uint16_t* in = srcRow(sy);
        if (keyed) {
            for (int32_t x = 0; x < mx.count; ++x) {
                const uint16_t v = in[columns[x]];
                if (v != key) out[x] = v;
            }
        } else if (sy == previousSy) {
            // A row that repeats its source row (a stretch taller than the source) repeats the
            // destination row already written from it.
            std::memcpy(out, previous, static_cast<size_t>(mx.count) * 2);
        } else {
            for (int32_t x = 0; x < mx.count; ++x) out[x] = in[columns[x]];
            previous = out;
            previousSy = sy;
        }
    }
    ShownChanged(&destination);
    return DisplayResult::Ok;
}

DisplayResult Display::Fill(DisplaySurface& destination, const DisplayRect* rect, uint16_t colour,
                            uint32_t flags)
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::Fill, r) && !(r == DisplayResult::WasStillDrawing && (flags & BlitWait)))
        return r;
    if (destination.m_lost) return DisplayResult::SurfaceLost;
    const DisplayRect d = rect ? *rect : DisplayRect{0, 0, destination.m_width, destination.m_height};
    if (d.Width() < 0 || d.Height() < 0) return DisplayResult::InvalidRect;
    const int32_t x0 = std::max(d.left, 0), x1 = std::min<int32_t>(d.right, destination.m_width);
    const int32_t y0 = std::max(d.top, 0), y1 = std::min<int32_t>(d.bottom, destination.m_height);
    if (x0 >= x1 || y0 >= y1) return DisplayResult::InvalidRect;  // wholly off the surface
    for (int32_t y = y0; y < y1; ++y) {
        uint16_t* row = RowOf(destination.m_pixels, destination.m_pitch, y);
        std::fill(row + x0, row + x1, colour);
    }
    ShownChanged(&destination);
    return DisplayResult::Ok;
}

DisplayResult Display::Flip()
{
    std::lock_guard guard(m_mutex);
    DisplayResult r;
    if (TakeFault(DisplayCall::Flip, r)) return r;
    if (!m_primary || !m_back) return DisplayResult::InvalidParams;
    if (m_primary->m_lost || m_back->m_lost) return DisplayResult::SurfaceLost;
    if (m_primary->m_lockCount || m_back->m_lockCount) return DisplayResult::SurfaceBusy;
    std::swap(m_primary->m_memory, m_back->m_memory);
    std::swap(m_primary->m_pixels, m_back->m_pixels);
    m_primary->PixelsChanged();
    m_back->PixelsChanged();
    PresentLocked();
    return DisplayResult::Ok;
}

void Display::Present()
{
    std::lock_guard guard(m_mutex);
    PresentLocked();
}

void Display::ShownChanged(DisplaySurface* surface)
{
    surface->PixelsChanged();
    // The primary surface is the screen: what is written into it shows at once.
    if (surface == m_primary.get()) PresentLocked();
}

void Display::PresentLocked()
{
    if (m_sink && m_primary)
        m_sink(m_primary->m_pixels, m_primary->m_pitch, m_primary->m_width, m_primary->m_height, m_format);
}

void Display::SetPresentSink(PresentSink sink)
{
    std::lock_guard guard(m_mutex);
    m_sink = std::move(sink);
}

void Display::InjectFault(DisplayCall call, DisplayResult result, uint32_t times)
{
    std::lock_guard guard(m_mutex);
    if (times == 0)
        m_faults.erase(call);
    else
        m_faults[call] = {result, times};
}

void Display::LoseSurfaces()
{
    std::lock_guard guard(m_mutex);
    for (DisplaySurface* s : m_surfaces) s->m_lost = true;
}

void Display::LoseMode()
{
    std::lock_guard guard(m_mutex);
    m_modeLost = true;
    for (DisplaySurface* s : m_surfaces) s->m_lost = true;
}

void Display::SetVideoMemory(uint64_t bytes)
{
    std::lock_guard guard(m_mutex);
    m_videoMemory = bytes;
}

uint64_t Display::VideoMemoryUsed() const
{
    std::lock_guard guard(m_mutex);
    return m_videoMemoryUsed;
}

}  // namespace platform
