/*
 * Blits 16-bit surfaces in software, in 5-5-5 or 5-6-5, with alpha, translucency, shading or
 * shadows. Each entry point turns its boxes into a Geometry through Place, rejects empty sizes,
 * clips, and then runs one of three kinds of loop: the span routines, the lane loops of the chosen
 * instruction set, or the plain per-pixel walks. The walks define the result for the stretched
 * cases, and the lane loops replace them only where WholeDoubling holds. The chosen routine set
 * and the reference switch are process-wide.
 */
#include "QFLibNG/QFSoftBlit.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFPixelLanes.h"
#include "QFLibNG/QFSoftBlitRoutines.h"
#include "QFLibNG/QFSpanBlit.h"

namespace {

constexpr const char* kSource = "QFDrawManager";
constexpr const char* kFactorWarning =
    "This method is not supported for stretching factors different of 2 or 0.5 !";
constexpr const char* kSizeWarning = "Source surface has a different size from the destination one";
// All five low bits set: full blue in both pixel formats.
constexpr uint16_t kPureBlue = 0x001F;

// Coordinates of boxes beyond any surface are held to a range whose sums stay exact.
int64_t Trunc(float v)
{
    // Only NaN differs from itself. Converting NaN or a value beyond the integer's range would be
    // undefined, hence this test and the clamp.
    if (!(v == v)) return 0;
    return static_cast<int64_t>(std::clamp(v, -1.0e9f, 1.0e9f));
}

// Rounds towards minus infinity, where plain division rounds towards zero: -3 gives -2, not -1.
// The clip functions rely on this for negative origins.
int64_t FloorDiv2(int64_t v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); }

// Where a blit reads and writes: the corners, the destination rectangle's size, the factors.
struct Geometry {
    int64_t sx = 0, sy = 0, dx = 0, dy = 0, w = 0, h = 0;
    float fx = 1.0f, fy = 1.0f;
    bool stretched = false;
};

Geometry Place(const QFViewport& source, const QFBlitBox* sourceBox, const QFViewport& destination,
               const QFBlitBox* destinationBox)
{
    // A missing box means the whole surface from its origin. Sizes are compared after truncation,
    // so a source 10.4 wide and a destination 10 wide count as the same size. The factor is
    // destination over source: 10 to 20 gives 2. A source of zero width gives infinity and a
    // reversed one a negative factor, both of which FactorsUsable turns away.
    Geometry g;
    if (destinationBox) {
        g.w = Trunc(destinationBox->maxX - destinationBox->minX);
        g.h = Trunc(destinationBox->maxY - destinationBox->minY);
        g.dx = Trunc(destinationBox->minX);
        g.dy = Trunc(destinationBox->minY);
    } else {
        g.w = destination.width;
        g.h = destination.height;
    }
    float sw = source.width, sh = source.height;
    if (sourceBox) {
        g.sx = Trunc(sourceBox->minX);
        g.sy = Trunc(sourceBox->minY);
        sw = sourceBox->maxX - sourceBox->minX;
        sh = sourceBox->maxY - sourceBox->minY;
    }
    if (Trunc(sw) != g.w || Trunc(sh) != g.h) {
        g.stretched = true;
        g.fx = static_cast<float>(g.w) / sw;
        g.fy = static_cast<float>(g.h) / sh;
    }
    return g;
}

// A same-size copy clipped to the source area (sw x sh) and the destination surface.
bool ClipSame(Geometry& g, int64_t sw, int64_t sh, const QFViewport& d)
{
    // lead is how far the start lies before either surface, and both sides advance by it so that
    // pixels stay paired. With s = 0, dp = -3, n = 10 and large surfaces, lead is 3: reading
    // starts at 3, writing at 0, and 7 pixels remain.
    auto axis = [](int64_t& s, int64_t& dp, int64_t& n, int64_t sn, int64_t dn) {
        const int64_t lead = std::max({int64_t{0}, -s, -dp});
        s += lead;
        dp += lead;
        n = std::min({n - lead, sn - s, dn - dp});
    };
    axis(g.sx, g.dx, g.w, sw, d.width);
    axis(g.sy, g.dy, g.h, sh, d.height);
    return g.w > 0 && g.h > 0;
}

// x2: whole 2 x 2 blocks only; block i reads source s + i and covers destination d + 2i, d + 2i + 1.
bool ClipDouble(Geometry& g, int64_t sw, int64_t sh, const QFViewport& d)
{
    // lo and hi count blocks, not pixels. With s = 0, dp = -3 and n = 10, block 1 would cover -1
    // and 0 and is dropped as cut, so lo = 2 and hi = 5: reading starts at 2, writing at 1, and n
    // becomes 6.
    auto axis = [](int64_t& s, int64_t& dp, int64_t& n, int64_t sn, int64_t dn) {
        const int64_t lo = std::max({int64_t{0}, -s, -FloorDiv2(dp)});
        const int64_t hi = std::min({n / 2, sn - s, FloorDiv2(dn - dp)});
        s += lo;
        dp += 2 * lo;
        n = 2 * std::max(int64_t{0}, hi - lo);
    };
    axis(g.sx, g.dx, g.w, sw, d.width);
    axis(g.sy, g.dy, g.h, sh, d.height);
    return g.w > 0 && g.h > 0;
}

// Half: destination pixel i reads source s + 2i.
bool ClipHalf(Geometry& g, int64_t sw, int64_t sh, const QFViewport& d)
{
    // lo and hi count destination pixels. With s = -3, pixel 1 would read source -1 and pixel 2
    // reads 1, so lo = 2. The + 1 makes hi exclusive: with sn = 20 the last readable pixel is 11,
    // which reads 19, and hi is at most 12.
    auto axis = [](int64_t& s, int64_t& dp, int64_t& n, int64_t sn, int64_t dn) {
        const int64_t lo = std::max({int64_t{0}, -dp, -FloorDiv2(s)});
        const int64_t hi = std::min({n, dn - dp, FloorDiv2(sn - s - 1) + 1});
        s += 2 * lo;
        dp += lo;
        n = std::max(int64_t{0}, hi - lo);
    };
    axis(g.sx, g.dx, g.w, sw, d.width);
    axis(g.sy, g.dy, g.h, sh, d.height);
    return g.w > 0 && g.h > 0;
}

// x counts pixels from the start of the row. Nothing is checked here, so callers clip first.
uint16_t* At(const QFViewport& v, int64_t x, int64_t y) { return v.Row(static_cast<int32_t>(y)) + x; }

// Channels widened to 8 bits: 5-bit values x 8, the 6-bit green of 5-6-5 x 4.
struct Wide {
    uint32_t r, g, b;
};
Wide Widen(bool is565, uint16_t p)
{
    // The scaling does not reach 255: a full 5-bit channel becomes 248 and a full 6-bit one 252.
    if (is565) return {(p >> 11u) * 8u, ((p >> 5u) & 63u) * 4u, (p & 31u) * 8u};
    return {((p >> 10u) & 31u) * 8u, ((p >> 5u) & 31u) * 8u, (p & 31u) * 8u};
}
// Takes the top bits of each 8-bit channel.
uint16_t Cut(bool is565, Wide c)
{
    if (is565) return static_cast<uint16_t>(((c.r >> 3) << 11) | ((c.g >> 2) << 5) | (c.b >> 3));
    return static_cast<uint16_t>(((c.r >> 3) << 10) | ((c.g >> 3) << 5) | (c.b >> 3));
}

// (s8 x a / 256) + (d8 x (256 - a) / 256) per channel; with cutTerms each term loses its low bits
// before the sum (the stretched loops), else the sum does.
uint16_t Blend8(bool is565, uint16_t s, uint16_t d, uint32_t a, bool cutTerms)
{
    // a runs from 0 to 256; anything larger would wrap b. The place of the cut shows in the
    // result: blending a red of 31 with itself at a = 128 gives 124 + 124 = 248, which is 31
    // again, but with cutTerms 120 + 120 = 240, which is 30.
    const Wide ws = Widen(is565, s), wd = Widen(is565, d);
    const uint32_t b = 256 - a;
    Wide st{ws.r * a / 256, ws.g * a / 256, ws.b * a / 256},
        dt{wd.r * b / 256, wd.g * b / 256, wd.b * b / 256};
    if (cutTerms) {
        const uint32_t gm = is565 ? 0xFC : 0xF8;
        st = {st.r & 0xF8u, st.g & gm, st.b & 0xF8u};
        dt = {dt.r & 0xF8u, dt.g & gm, dt.b & 0xF8u};
    }
    return Cut(is565, {st.r + dt.r, st.g + dt.g, st.b + dt.b});
}

// The nearest-neighbour walk of one axis: source index j lands at destination offset start[j]
// and covers count[j] pixels (0: skipped, the first source pixel on a destination pixel wins).
struct Walk {
    std::vector<int64_t> start, count;
};
Walk MakeWalk(int64_t n, float f)
{
    Walk walk;
    walk.start.resize(n);
    walk.count.resize(n);
    // acc carries the fraction left over from one source pixel to the next. Factor 1.5 gives
    // starts 0, 1, 3 and counts 1, 2, 1. Factor 0.5 gives starts 0, 0, 1, 1 and counts 1, 0, 1, 0,
    // so each second source pixel is skipped.
    float acc = 0.0f;
    int64_t pos = 0, previous = -1;
    for (int64_t j = 0; j < n; ++j) {
        const bool drawn = pos != previous;
        previous = pos;
        walk.start[j] = pos;
        acc += f;
        int64_t moved = 0;
        if (acc >= 1.0f) {
            moved = static_cast<int64_t>(acc);
            acc -= static_cast<float>(moved);
            pos += moved;
        }
        // When shrinking, moved may be 0 although the pixel is drawn; it still covers the one
        // destination pixel it lands on.
        walk.count[j] = drawn ? std::max<int64_t>(moved, 1) : 0;
    }
    return walk;
}

// Source pixels read along an axis: destination size / factor, as a 16-bit count.
int64_t WalkLength(int64_t size, float f)
{
    const float n = static_cast<float>(size) / f;
    // The fraction is dropped: a destination 5 wide at factor 2 reads 2 source pixels and leaves
    // its fifth column untouched. Below one whole pixel nothing is read.
    return n >= 1.0f ? static_cast<int64_t>(std::min(n, 65535.0f)) : 0;
}

// The stretched loops: each source pixel is computed once, from the destination pixel at the
// top-left of what it covers, and written into all of it; rows are repeated. Pixels the rule
// leaves (key pixels) stay in every covered row. Clipped to the source area (sw x sh), the
// destination rectangle and the destination surface.
template <class Rule>
void StretchWalk(const QFViewport& source, const QFViewport* alpha, const QFViewport& destination,
                 const Geometry& g, int64_t sw, int64_t sh, Rule rule)
{
    const int64_t columns = WalkLength(g.w, g.fx), rows = WalkLength(g.h, g.fy);
    if (columns == 0 || rows == 0) return;
    const Walk cw = MakeWalk(columns, g.fx), rw = MakeWalk(rows, g.fy);
    // x0 to x1 and y0 to y1 bound the writing, ends excluded: the destination rectangle cut to the
    // surface. Source positions outside the source area are skipped one by one below, which keeps
    // the walk's phase when the source box starts off the surface.
    const int64_t x0 = std::max<int64_t>(0, g.dx), x1 = std::min<int64_t>(destination.width, g.dx + g.w);
    const int64_t y0 = std::max<int64_t>(0, g.dy), y1 = std::min<int64_t>(destination.height, g.dy + g.h);
    if (x0 >= x1 || y0 >= y1) return;
    // One mark per visible column, cleared for each source row: which pixels of the band's top row
    // were written and are to be repeated below it.
    std::vector<uint8_t> wrote(static_cast<size_t>(x1 - x0));
    for (int64_t j = 0; j < rows; ++j) {
        const int64_t sy = g.sy + j;
        if (rw.count[j] == 0 || sy < 0 || sy >= sh) continue;
        // The destination rows this source row covers, cut to the visible part. The blend is
        // worked out in the first of them.
        const int64_t top = std::max(y0, g.dy + rw.start[j]),
                      bottom = std::min(y1, g.dy + rw.start[j] + rw.count[j]);
        if (top >= bottom) continue;
        std::fill(wrote.begin(), wrote.end(), 0);
        uint16_t* base = At(destination, 0, top);
        const uint16_t* s = At(source, 0, sy);
        const uint16_t* a = alpha ? At(*alpha, 0, sy) : nullptr;
        for (int64_t i = 0; i < columns; ++i) {
            const int64_t sx = g.sx + i;
            if (cw.count[i] == 0 || sx < 0 || sx >= sw) continue;
            const int64_t left = std::max(x0, g.dx + cw.start[i]),
                          right = std::min(x1, g.dx + cw.start[i] + cw.count[i]);
            if (left >= right) continue;
            uint16_t out;
            // The destination is sampled before the loop below overwrites it. The single result
            // replaces all covered pixels, so the background under the others does not enter the
            // blend.
            if (!rule(s[sx], a ? a[sx] : 0, base[left], out)) continue;
            for (int64_t x = left; x < right; ++x) {
                base[x] = out;
                wrote[x - x0] = 1;
            }
        }
        for (int64_t y = top + 1; y < bottom; ++y) {
            uint16_t* row = At(destination, 0, y);
            // Unmarked columns are left alone, so behind key pixels each row keeps its own
            // background instead of a copy of the top row's.
            for (int64_t x = x0; x < x1; ++x)
                if (wrote[x - x0]) row[x] = base[x];
        }
    }
}

template <class Rule>
void SameSize(const QFViewport& source, const QFViewport* alpha, const QFViewport& destination,
              const Geometry& g, Rule rule)
{
    // Expects a Geometry already cut by ClipSame. The rule gets the destination's present value
    // and returns false to leave it as it is.
    for (int64_t y = 0; y < g.h; ++y) {
        const uint16_t* s = At(source, g.sx, g.sy + y);
        const uint16_t* a = alpha ? At(*alpha, g.sx, g.sy + y) : nullptr;
        uint16_t* d = At(destination, g.dx, g.dy + y);
        uint16_t out;
        for (int64_t x = 0; x < g.w; ++x)
            if (rule(s[x], a ? a[x] : 0, d[x], out)) d[x] = out;
    }
}

// The bytes from the end of a drawn row to the start of the next, at 2 bytes a pixel: a pitch of
// 1280 and 100 pixels give 1080.
int32_t Step(const QFViewport& v, const Geometry& g) { return v.pitch - 2 * static_cast<int32_t>(g.w); }

// ---- alpha blit variants ----

enum class Kind : uint8_t { Own, Span, Refused };
using OwnAlpha = QFOwnAlpha;
enum class SpanKind : uint8_t { AlphaMask, BlendMask, BlendSelf, DarkenMask };

struct Variant {
    uint32_t key;
    Kind kind;
    OwnAlpha alpha;    // own loops
    SpanKind span;     // span routines
    const char* name;  // refused combinations
};

// Keyed variants carry 0x0001; stretched ones 0x8000; 0x10000 is 5-5-5, 0x20000 5-6-5. The
// unkeyed red and green of 5-5-5 take the widened channel like their 5-6-5 twins.
constexpr Variant kVariants[] = {
    {0x10100, Kind::Own, OwnAlpha::Red5x8, {}, nullptr},
    {0x10101, Kind::Span, {}, SpanKind::AlphaMask, nullptr},
    {0x10200, Kind::Own, OwnAlpha::Green5x8, {}, nullptr},
    {0x10201, Kind::Own, OwnAlpha::Green5x16, {}, nullptr},
    {0x10401, Kind::Span, {}, SpanKind::BlendMask, nullptr},
    {0x11401, Kind::Span, {}, SpanKind::BlendSelf, nullptr},
    {0x12401, Kind::Span, {}, SpanKind::DarkenMask, nullptr},
    {0x18100, Kind::Own, OwnAlpha::Red5x8, {}, nullptr},
    {0x18101, Kind::Span, {}, SpanKind::AlphaMask, nullptr},
    {0x18200, Kind::Own, OwnAlpha::Green5x8, {}, nullptr},
    {0x18201, Kind::Own, OwnAlpha::Green5x16, {}, nullptr},
    {0x18401, Kind::Span, {}, SpanKind::BlendMask, nullptr},
    {0x19401, Kind::Span, {}, SpanKind::BlendSelf, nullptr},
    {0x1A401, Kind::Span, {}, SpanKind::DarkenMask, nullptr},
    {0x20100, Kind::Own, OwnAlpha::Red5x8, {}, nullptr},
    {0x20101, Kind::Span, {}, SpanKind::AlphaMask, nullptr},
    {0x20200, Kind::Own, OwnAlpha::Green6x4, {}, nullptr},
    {0x20201, Kind::Own, OwnAlpha::Green6x4, {}, nullptr},
    {0x20401, Kind::Span, {}, SpanKind::BlendMask, nullptr},
    {0x21401, Kind::Span, {}, SpanKind::BlendSelf, nullptr},
    {0x22401, Kind::Span, {}, SpanKind::DarkenMask, nullptr},
    {0x28100, Kind::Own, OwnAlpha::Red5x8, {}, nullptr},
    {0x28101, Kind::Span, {}, SpanKind::AlphaMask, nullptr},
    {0x28200, Kind::Own, OwnAlpha::Green6Half8, {}, nullptr},
    {0x28201, Kind::Own, OwnAlpha::Green6Half16, {}, nullptr},
    {0x28401, Kind::Span, {}, SpanKind::BlendMask, nullptr},
    {0x29401, Kind::Span, {}, SpanKind::BlendSelf, nullptr},
    {0x2A401, Kind::Span, {}, SpanKind::DarkenMask, nullptr},
    // Named combinations without arithmetic of their own: refused.
    {0x10400, Kind::Refused, {}, {}, "BlitBlueAlpha15"},
    {0x11101, Kind::Refused, {}, {}, "BlitRedAlphaInvTransparent15"},
    {0x11201, Kind::Refused, {}, {}, "BlitGreenAlphaInvTransparent15"},
    {0x18400, Kind::Refused, {}, {}, "BlitBlueAlphaStretching15"},
    {0x19101, Kind::Refused, {}, {}, "BlitRedAlphaInvTransparentStretching15"},
    {0x19201, Kind::Refused, {}, {}, "BlitGreenAlphaInvTransparentStretching15"},
    {0x20400, Kind::Refused, {}, {}, "BlitBlueAlpha16"},
    {0x21101, Kind::Refused, {}, {}, "BlitRedAlphaInvTransparent16"},
    {0x21201, Kind::Refused, {}, {}, "BlitGreenAlphaInvTransparent16"},
    {0x28400, Kind::Refused, {}, {}, "BlitBlueAlphaStretching16"},
    {0x29101, Kind::Refused, {}, {}, "BlitRedAlphaInvTransparentStretching16"},
    {0x29201, Kind::Refused, {}, {}, "BlitGreenAlphaInvTransparentStretching16"},
};

uint32_t OwnAlphaOf(OwnAlpha kind, bool is565, uint16_t p)
{
    // In 5-5-5 the mask removes the unused top bit; in 5-6-5 red already ends at bit 15 and the
    // shift alone is enough.
    const uint32_t red5 = is565 ? p >> 11u : (p >> 10u) & 31u;
    const uint32_t green = is565 ? (p >> 5u) & 63u : (p >> 5u) & 31u;
    switch (kind) {
        case OwnAlpha::Red5x8:
            return red5 * 8;
        case OwnAlpha::Green5x8:
            return green * 8;
        case OwnAlpha::Green5x16:
            // The doubled scale reaches the top at half the channel: 8 gives 128, while 16 would
            // give 256 and is held at 255.
            return std::min(green * 16, 255u);
        case OwnAlpha::Green6x4:
            return green * 4;
        case OwnAlpha::Green6Half8:
            return (green / 2) * 8;
        case OwnAlpha::Green6Half16:
            // Dropping the lowest of the six green bits first gives the steps of a 5-bit channel:
            // 32 and 33 both become 16 x 16 = 256, held at 255.
            return std::min((green / 2) * 16, 255u);
    }
    return 0;
}

bool RunSpan(SpanKind kind, bool is565, QFSpanScale scale, const QFViewport& source,
             const QFViewport& destination, const QFViewport& alpha, Geometry g)
{
    // The self blend reads no mask, so the alpha surface's size must not narrow it. The other
    // kinds read source and mask at the same coordinates and are held to the smaller of the two.
    const bool masked = kind != SpanKind::BlendSelf;
    const int64_t sw = masked ? std::min(source.width, alpha.width) : source.width;
    const int64_t sh = masked ? std::min(source.height, alpha.height) : source.height;
    const bool visible = scale == QFSpanScale::Same     ? ClipSame(g, sw, sh, destination)
                         : scale == QFSpanScale::Double ? ClipDouble(g, sw, sh, destination)
                                                        : ClipHalf(g, sw, sh, destination);
    // A blit that lies wholly outside is no error; there is simply nothing to draw.
    if (!visible) return true;
    const bool same = scale == QFSpanScale::Same;
    const uint16_t* s = At(source, g.sx, g.sy);
    const uint16_t* m = masked ? At(alpha, g.sx, g.sy) : nullptr;
    uint16_t* d = At(destination, g.dx, g.dy);
    const int32_t w = static_cast<int32_t>(g.w), h = static_cast<int32_t>(g.h);
    // The same-size routines take the bytes left after a row, the scaled ones the full pitch.
    // Mixing the two conventions would shear the picture and run off the surface.
    const int32_t sa = same ? source.pitch - 2 * w : source.pitch;
    const int32_t da = same ? destination.pitch - 2 * w : destination.pitch;
    const int32_t ma = masked ? (same ? alpha.pitch - 2 * w : alpha.pitch) : 0;
    // The tables are indexed by format, 5-6-5 first, and then by the numeric value of QFSpanScale,
    // so the order of that enum is tied to the order of the tables.
    const int f = is565 ? 0 : 1, sc = static_cast<int>(scale);
    switch (kind) {
        case SpanKind::AlphaMask:
            QFSpanTables::alphaMask[f][sc](s, d, m, w, h, sa, da, ma);
            break;
        case SpanKind::BlendMask:
            QFSpanTables::blendMask[f][sc](s, d, m, w, h, sa, da, ma);
            break;
        case SpanKind::DarkenMask:
            QFSpanTables::darkenMask[f][sc](s, d, m, w, h, sa, da, ma);
            break;
        case SpanKind::BlendSelf:
            QFSpanTables::blendSelf[f][sc](s, d, w, h, sa, da);
            break;
    }
    return true;
}

// The scale of a span routine for the factors, or false after the factor warning.
bool SpanScaleOf(const Geometry& g, QFSpanScale& scale)
{
    if (!g.stretched) {
        scale = QFSpanScale::Same;
        return true;
    }
    // The comparison is exact: 10 to 20 pixels gives 2.0 and passes, while 10 to 21 gives 2.1 and
    // is refused. Both axes must have the same factor.
    if (g.fx == 2.0f && g.fy == 2.0f) {
        scale = QFSpanScale::Double;
        return true;
    }
    if (g.fx == 0.5f && g.fy == 0.5f) {
        scale = QFSpanScale::Half;
        return true;
    }
    return ReportError(false, kSource, __LINE__, "%s", kFactorWarning);
}

// A source box must have a size to stretch from.
bool FactorsUsable(const Geometry& g)
{
    return !g.stretched || (std::isfinite(g.fx) && std::isfinite(g.fy) && g.fx > 0.0f && g.fy > 0.0f);
}

// ---- the lane loops, eight or sixteen pixels at a time ----

bool g_referenceLoops = false;

// The loops in the baseline's lanes.
namespace baseline {
using namespace qfpixel;
#include "QFLibNG/QFSoftBlitKernels.h"
const QFSoftBlitRoutines kSet = QF_SOFT_BLIT_ROUTINE_SET("sse2");
}  // namespace baseline

struct RoutineSets {
    const QFSoftBlitRoutines* list[3];
    int count = 0;
    RoutineSets()
    {
        // The baseline set comes first and needs no test, so the list is never empty. Wider sets
        // follow in rising order, which Loops relies on when it takes the last one.
        list[count++] = &baseline::kSet;
#if defined(__x86_64__) || defined(__i386__)
        // Needed before the feature tests in case this runs during static initialisation. A wider
        // set is listed only if it was built in, shown by a non-null pointer, and the processor
        // supports it.
        __builtin_cpu_init();
        if (QFSoftBlitRoutinesAvx2() && __builtin_cpu_supports("avx2"))
            list[count++] = QFSoftBlitRoutinesAvx2();
        if (QFSoftBlitRoutinesAvx512() && __builtin_cpu_supports("avx512f") &&
            __builtin_cpu_supports("avx512bw"))
            list[count++] = QFSoftBlitRoutinesAvx512();
#endif
    }
};

const RoutineSets& TheRoutineSets()
{
    static const RoutineSets sets;
    return sets;
}

// The set the blits run: the widest, unless a test chose another.
const QFSoftBlitRoutines* g_chosen = nullptr;
const QFSoftBlitRoutines& Loops()
{
    // Resolved at the first blit and then kept until ChooseLoops changes it.
    if (!g_chosen) g_chosen = TheRoutineSets().list[TheRoutineSets().count - 1];
    return *g_chosen;
}

bool Overlap(const QFViewport& a, const QFViewport& b)
{
    const uint8_t* a0 = reinterpret_cast<const uint8_t*>(a.pixels);
    const uint8_t* b0 = reinterpret_cast<const uint8_t*>(b.pixels);
    // Compares whole byte ranges, pitch times height. Two viewports side by side in one surface
    // therefore count as overlapping although they share no pixel, which merely sends the blit to
    // the slower walk.
    const int64_t an = int64_t{a.pitch} * a.height, bn = int64_t{b.pitch} * b.height;
    return a0 < b0 + bn && b0 < a0 + an;
}

// Whether a stretch of exactly 2 is one that the lane loops of x2 draw bit for bit as the
// stretched walk would: whole 2 x 2 blocks, every one inside the source area (sw x sh) and the
// destination, and no surface sharing memory with the destination (the walk reads and writes
// pixel by pixel, the lanes eight at a time).
bool WholeDoubling(const Geometry& g, int64_t sw, int64_t sh, const QFViewport& source,
                   const QFViewport* alpha, const QFViewport& destination)
{
    if (!g.stretched || g.fx != 2.0f || g.fy != 2.0f) return false;
    const int64_t columns = WalkLength(g.w, g.fx), rows = WalkLength(g.h, g.fy);
    // The walk's length is capped at 65535, so a larger doubling fails here: 140000 / 2 is 70000.
    // An odd width passes, because both ways leave the last column undrawn.
    if (columns == 0 || rows == 0 || columns != g.w / 2 || rows != g.h / 2) return false;
    // A partly clipped stretch stays with the walk, which can draw half of a 2 x 2 block at an
    // edge.
    if (g.sx < 0 || g.sy < 0 || g.sx + columns > sw || g.sy + rows > sh) return false;
    if (g.dx < 0 || g.dy < 0 || g.dx + 2 * columns > destination.width ||
        g.dy + 2 * rows > destination.height)
        return false;
    return !Overlap(source, destination) && !(alpha && Overlap(*alpha, destination));
}

void RunOwnAlpha(bool doubled, bool is565, OwnAlpha kind, bool keyed, uint16_t key, const QFViewport& source,
                 const QFViewport& alpha, const QFViewport& destination, const Geometry& g)
{
    // g must be fully inside the surfaces already. The doubled loops get an even size, so 5
    // becomes 4, and full pitches; the same-size loops get the rest of each row from Step.
    const auto& table = doubled ? Loops().ownAlphaDouble : Loops().ownAlpha;
    const uint16_t* s = At(source, g.sx, g.sy);
    const uint16_t* m = At(alpha, g.sx, g.sy);
    uint16_t* d = At(destination, g.dx, g.dy);
    const QFSoftBlitRoutines::OwnAlpha run = table[is565 ? 0 : 1][static_cast<int>(kind)];
    if (doubled)
        run(s, d, m, static_cast<int32_t>(2 * (g.w / 2)), static_cast<int32_t>(2 * (g.h / 2)), source.pitch,
            destination.pitch, alpha.pitch, keyed, key);
    else
        run(s, d, m, static_cast<int32_t>(g.w), static_cast<int32_t>(g.h), Step(source, g),
            Step(destination, g), Step(alpha, g), keyed, key);
}

// Percent to a weight in 256ths, rounded down: 33 gives 84, 50 gives 128 and 100 gives 256. Larger
// values count as 100, which keeps Blend8's second weight from wrapping.
uint32_t Weight256(uint16_t percent) { return std::min<uint32_t>(percent, 100) * 256 / 100; }

}  // namespace

// Affects the own-alpha variants, Translucent and Shadowed; the blits that go to the span tables
// run the same routines either way.
void QFSoftBlit::SetReferenceLoops(bool on) { g_referenceLoops = on; }

// Null returns to the widest set at the next blit.
void QFSoftBlit::ChooseLoops(const QFSoftBlitRoutines* set) { g_chosen = set; }

const QFSoftBlitRoutines* const* QFSoftBlitRoutineSets(int& count)
{
    count = TheRoutineSets().count;
    return TheRoutineSets().list;
}

uint32_t QFSoftBlit::AlphaVariantKey(uint32_t flags, uint16_t bitDepth)
{
    // Fills in what the caller left open: blue when no channel is named, and the destination's
    // format when none is given, where any depth but 15 counts as 5-6-5. The two primary-surface
    // flags are removed because no variant differs by them.
    if (!(flags & (QFALPHA_RED | QFALPHA_GREEN | QFALPHA_BLUE | QFALPHA_UNUSEDCHANNEL)))
        flags |= QFALPHA_BLUE;
    if (!(flags & (QFALPHA_FORMAT555 | QFALPHA_FORMAT565)))
        flags |= bitDepth == 15 ? QFALPHA_FORMAT555 : QFALPHA_FORMAT565;
    return flags & ~uint32_t{QFALPHA_DESTPRIMARY | QFALPHA_SOURCEPRIMARY};
}

bool QFSoftBlit::AlphaBlit(const QFViewport& source, const QFBlitBox* sourceBox,
                           const QFViewport& destination, const QFBlitBox* destinationBox,
                           const QFViewport& alpha, uint32_t flags)
{
    Geometry g = Place(source, sourceBox, destination, destinationBox);
    if (g.w <= 0 || g.h <= 0) return false;
    if (!FactorsUsable(g))
        return ReportError(false, kSource, __LINE__, "The source rectangle of the blit is empty");
    // Decided by the width alone and applied to both axes. Shrinking 100 columns to 30 reads 30 /
    // 0.5 = 60 of them, so the right part of the source is cut off rather than squeezed in.
    if (g.stretched && g.fx < 1.0f) g.fx = g.fy = 0.5f;  // shrinking is only ever by half
    uint32_t key = AlphaVariantKey(flags, destination.bitDepth);
    if (g.stretched) key |= QFALPHA_STRETCHING;
    const Variant* variant = nullptr;
    // The whole key has to match, so a flag bit that no variant lists makes the blit fail instead
    // of being ignored.
    for (const Variant& v : kVariants)
        if (v.key == key) variant = &v;
    if (!variant) return ReportError(false, kSource, __LINE__, "Incompatible flag in the blit");
    if (variant->kind == Kind::Refused)
        return ReportError(false, kSource, __LINE__, "%s: this combination of flags has no blit",
                           variant->name);

    const bool is565 = (key & QFALPHA_FORMAT565) != 0;
    if (variant->kind == Kind::Span) {
        // The 5-6-5 self blend reads no alpha surface but insists on being given the source as one.
        if (variant->span == SpanKind::BlendSelf && is565 && alpha.surfaceId != source.surfaceId)
            return ReportError(false, kSource, __LINE__,
                               "This method does not support different alpha & source pointer");
        QFSpanScale scale = QFSpanScale::Same;
        if (!SpanScaleOf(g, scale)) return false;
        return RunSpan(variant->span, is565, scale, source, destination, alpha, g);
    }

    const bool keyed = (key & QFALPHA_TRANSPARENT) != 0;
    const uint16_t colourKey = source.colourKey;
    const OwnAlpha kind = variant->alpha;
    // The two ways of rounding go with the two kinds of loop: terms are cut before the sum when
    // stretching, and the sum is cut otherwise.
    const bool cutTerms = g.stretched;
    auto rule = [=](uint16_t s, uint16_t a, uint16_t d, uint16_t& out) {
        if (keyed && s == colourKey) return false;
        out = Blend8(is565, s, d, OwnAlphaOf(kind, is565, a), cutTerms);
        return true;
    };
    // Source and alpha are read at the same coordinates, so the smaller of the two bounds the
    // reading.
    const int64_t sw = std::min(source.width, alpha.width), sh = std::min(source.height, alpha.height);
    if (g.stretched) {
        if (g_referenceLoops || !WholeDoubling(g, sw, sh, source, &alpha, destination))
            StretchWalk(source, &alpha, destination, g, sw, sh, rule);
        else
            RunOwnAlpha(true, is565, kind, keyed, colourKey, source, alpha, destination, g);
    } else if (ClipSame(g, sw, sh, destination)) {
        if (g_referenceLoops)
            SameSize(source, &alpha, destination, g, rule);
        else
            RunOwnAlpha(false, is565, kind, keyed, colourKey, source, alpha, destination, g);
    }
    return true;
}

bool QFSoftBlit::Translucent(const QFViewport& source, const QFBlitBox* sourceBox,
                             const QFViewport& destination, const QFBlitBox* destinationBox, uint16_t percent,
                             uint32_t flags)
{
    Geometry g = Place(source, sourceBox, destination, destinationBox);
    if (g.w <= 0 || g.h <= 0) return false;
    // Without a source box, differing sizes are taken as a mistake, not as a wish to stretch.
    if (g.stretched && !sourceBox) return ReportError(false, kSource, __LINE__, "%s", kSizeWarning);
    if (!FactorsUsable(g))
        return ReportError(false, kSource, __LINE__, "The source rectangle of the blit is empty");
    const bool is565 = destination.bitDepth != 15;
    const uint32_t a = Weight256(percent);
    if (g.stretched) {
        if (!g_referenceLoops &&
            WholeDoubling(g, source.width, source.height, source, nullptr, destination)) {
            Loops().translucentDouble[is565 ? 0 : 1](
                At(source, g.sx, g.sy), At(destination, g.dx, g.dy), static_cast<int32_t>(2 * (g.w / 2)),
                static_cast<int32_t>(2 * (g.h / 2)), source.pitch, destination.pitch, a);
            return true;
        }
        // The stretched blit skips the format's SpanKey colour whatever the flags say; the
        // same-size blit below skips the source's own colour key, and only with the transparent
        // flag.
        const uint16_t key = SpanKey(is565);
        StretchWalk(source, nullptr, destination, g, source.width, source.height,
                    [=](uint16_t s, uint16_t, uint16_t d, uint16_t& out) {
                        if (s == key) return false;
                        out = Blend8(is565, s, d, a, true);
                        return true;
                    });
        return true;
    }
    const bool keyed = (flags & QFALPHA_TRANSPARENT) != 0;
    const uint16_t colourKey = source.colourKey;
    if (!ClipSame(g, source.width, source.height, destination)) return true;
    if (!g_referenceLoops) {
        Loops().translucent[is565 ? 0 : 1](At(source, g.sx, g.sy), At(destination, g.dx, g.dy),
                                           static_cast<int32_t>(g.w), static_cast<int32_t>(g.h),
                                           Step(source, g), Step(destination, g), keyed, colourKey, a);
        return true;
    }
    SameSize(source, nullptr, destination, g, [=](uint16_t s, uint16_t, uint16_t d, uint16_t& out) {
        // Equal pixels are left alone, which also avoids rounding loss: a red of 31 blended with
        // itself at weight 84 gives 81 + 166 = 247, which would come back as 30. The key is tested
        // before pure blue, so a pure blue key is skipped, not darkened.
        if (s == d || (keyed && s == colourKey)) return false;
        if (keyed && s == kPureBlue) {
            // Half the destination blended with itself: about half of it at any percent.
            const Wide wd = Widen(is565, d);
            const Wide half{wd.r / 2, wd.g / 2, wd.b / 2};
            const uint32_t b = 256 - a;
            // A destination red of 31 widens to 248 and halves to 124; at a = 128 the terms are 62
            // + 62 = 124, stored as 15.
            out = Cut(is565, {half.r * a / 256 + half.r * b / 256, half.g * a / 256 + half.g * b / 256,
                              half.b * a / 256 + half.b * b / 256});
            return true;
        }
        out = Blend8(is565, s, d, a, false);
        return true;
    });
    return true;
}

bool QFSoftBlit::Software(const QFViewport& source, const QFBlitBox* sourceBox, const QFViewport& destination,
                          const QFBlitBox* destinationBox, uint16_t marker, uint16_t percent, uint32_t flags)
{
    Geometry g = Place(source, sourceBox, destination, destinationBox);
    if (g.w <= 0 || g.h <= 0) return false;
    if (!FactorsUsable(g))
        return ReportError(false, kSource, __LINE__, "The source rectangle of the blit is empty");
    if (g.stretched && g.fx < 1.0f) g.fx = g.fy = 0.5f;
    QFSpanScale scale = QFSpanScale::Same;
    if (!SpanScaleOf(g, scale)) return false;
    const bool is565 = destination.bitDepth != 15;
    const bool keyed = (flags & QFALPHA_TRANSPARENT) != 0;
    // The level runs against the percentage: 0 gives 256, 30 gives 179, and 100 or more gives 0.
    const uint32_t level = (100 - std::min<uint32_t>(percent, 100)) * 256 / 100;
    const bool visible = scale == QFSpanScale::Same ? ClipSame(g, source.width, source.height, destination)
                         : scale == QFSpanScale::Double
                             ? ClipDouble(g, source.width, source.height, destination)
                             : ClipHalf(g, source.width, source.height, destination);
    if (!visible) return true;
    const int32_t w = static_cast<int32_t>(g.w), h = static_cast<int32_t>(g.h);
    const bool same = scale == QFSpanScale::Same;
    // The transparent flag chooses the keyed table; the marker colour and the level go to the
    // routine in both cases.
    const auto& table = keyed ? QFSpanTables::shadeKeyed : QFSpanTables::shade;
    table[is565 ? 0 : 1][static_cast<int>(scale)](
        At(source, g.sx, g.sy), At(destination, g.dx, g.dy), w, h, same ? Step(source, g) : source.pitch,
        same ? Step(destination, g) : destination.pitch, level, marker);
    return true;
}

bool QFSoftBlit::Shadowed(const QFViewport& source, const QFBlitBox* sourceBox, const QFViewport& destination,
                          const QFBlitBox* destinationBox, uint16_t marker, uint16_t percent, uint16_t tint,
                          uint32_t)
{
    Geometry g = Place(source, sourceBox, destination, destinationBox);
    if (g.w <= 0 || g.h <= 0) return false;
    // Sizes that differ draw the part both rectangles hold, and the blit reports the mismatch.
    const bool sizesAgree = !g.stretched;
    if (!sizesAgree) {
        ReportError(false, kSource, __LINE__, "%s", kSizeWarning);
        // This blit does not stretch. With no source box g holds the destination's size, and
        // ClipSame below cuts it to the source surface.
        if (sourceBox) {
            g.w = std::min(g.w, Trunc(sourceBox->maxX - sourceBox->minX));
            g.h = std::min(g.h, Trunc(sourceBox->maxY - sourceBox->minY));
        }
    }
    const bool is565 = destination.bitDepth != 15;
    // w weighs the destination and c the tint, together 256: 40 percent gives w = 153 and c = 103.
    const uint32_t w = (100 - std::min<uint32_t>(percent, 100)) * 256 / 100, c = 256 - w;
    const Wide k = Widen(is565, tint);
    // The tint's share is the same for all pixels, so it is worked out once. Its low bits are cut
    // here, before it is added to the destination's share.
    const Wide t{(k.r * c / 256) & 0xF8u, (k.g * c / 256) & (is565 ? 0xFCu : 0xF8u), (k.b * c / 256) & 0xF8u};
    const uint16_t key = SpanKey(is565);
    if (!ClipSame(g, source.width, source.height, destination)) return sizesAgree;
    if (!g_referenceLoops) {
        Loops().shadowed[is565 ? 0 : 1](At(source, g.sx, g.sy), At(destination, g.dx, g.dy),
                                        static_cast<int32_t>(g.w), static_cast<int32_t>(g.h), Step(source, g),
                                        Step(destination, g), marker, w, t.r, t.g, t.b);
        return sizesAgree;
    }
    // Three cases: key pixels leave the destination, marker pixels mix it with the tint, and the
    // rest are copied unchanged. At 40 percent with a black tint, a destination red of 31 becomes
    // 248 x 153 / 256 = 148, stored as 18.
    SameSize(source, nullptr, destination, g, [=](uint16_t s, uint16_t, uint16_t d, uint16_t& out) {
        if (s == key) return false;
        if (s != marker) {
            out = s;
            return true;
        }
        const Wide wd = Widen(is565, d);
        out = Cut(is565, {wd.r * w / 256 + t.r, wd.g * w / 256 + t.g, wd.b * w / 256 + t.b});
        return true;
    });
    return sizesAgree;
}
