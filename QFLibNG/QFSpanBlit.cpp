#include "QFLibNG/QFSpanBlit.h"

#include "QFLibNG/QFPixelLanes.h"
#include "QFLibNG/QFSpanReference.h"

// Every product of the rules below fits a 16-bit lane for the documented ranges (a 6-bit channel
// times 256 plus 64 x 255 is 32448), so no lane ever carries or saturates.

namespace {

using namespace qfpixel;

// Lanes 0, 2, 4, 6 of a and 1, 3, 5, 7 of b, b loaded one pixel before the second half.
inline V8 LastEvenLanes(V8 a, V8 b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6, 9, 11, 13, 15); }

template <bool F565>
struct Format {
    static constexpr uint16_t kKey = SpanKey(F565);
    static V8 R(V8 p) { return F565 ? p >> 11 : (p >> 10) & 31; }
    static V8 G(V8 p) { return F565 ? (p >> 5) & 63 : (p >> 5) & 31; }
    static V8 B(V8 p) { return p & 31; }
    static V8 Pack(V8 r, V8 g, V8 b) { return F565 ? (r << 11) | (g << 5) | b : (r << 10) | (g << 5) | b; }
    // (s x a + d x (64 - a)) / 64 per channel, a from 0 to 64.
    static V8 Blend(V8 s, V8 d, V8 a)
    {
        const V8 b = Splat(64) - a;
        return Pack((R(s) * a + R(d) * b) >> 6, (G(s) * a + G(d) * b) >> 6, (B(s) * a + B(d) * b) >> 6);
    }
};

// Each operation gives the computed pixels and, in keep, the lanes whose destination stays.
template <bool F565, bool Keyed>
struct ShadeOp {
    static constexpr bool kMask = false;
    using F = Format<F565>;
    V8 level, marker;
    V8 operator()(V8 s, V8 d, V8, V8& keep) const
    {
        keep = Keyed ? Equal(s, Splat(F::kKey)) : V8{};
        const V8 shaded = F::Pack((F::R(d) * level) >> 8, (F::G(d) * level) >> 8, (F::B(d) * level) >> 8);
        return Select(Equal(s, marker), shaded, s);
    }
};

enum class MaskKind { Alpha, Darken, Blend, Self };

template <bool F565, MaskKind K>
struct MaskOp {
    static constexpr bool kMask = K != MaskKind::Self;
    using F = Format<F565>;
    V8 operator()(V8 s, V8 d, V8 m, V8& keep) const
    {
        keep = Equal(s, Splat(F::kKey));
        switch (K) {
        case MaskKind::Alpha: {
            const V8 a = F565 ? m >> 9 : m >> 8;
            return F::Blend(s, d, Select(reinterpret_cast<V8>(a > 63), Splat(63), a));
        }
        case MaskKind::Darken: {
            const V8 a = (m & 31) << 1;
            return F::Pack((F::R(d) * a) >> 6, (F::G(d) * a) >> 6, (F::B(d) * a) >> 6);
        }
        case MaskKind::Blend:
            return F::Blend(s, d, (m & 31) << 1);
        case MaskKind::Self:
            return F::Blend(s, d, Splat(64) - ((s & 31) << 1));
        }
        return d;
    }
};

template <bool F565>
struct TintOp {
    static constexpr bool kMask = false;
    using F = Format<F565>;
    V8 level, addR, addG, addB;
    TintOp(uint32_t colour, uint32_t t)
        : level(Splat(t)),
          addR(Splat(32 * ((colour >> 16) & 0xFF))),
          addG(Splat((F565 ? 64 : 32) * ((colour >> 8) & 0xFF))),
          addB(Splat(32 * (colour & 0xFF)))
    {
    }
    V8 operator()(V8 s, V8, V8, V8& keep) const
    {
        keep = V8{};
        return F::Pack(((F::R(s) * level + addR) >> 8) & 31, ((F::G(s) * level + addG) >> 8) & (F565 ? 63 : 31),
                       ((F::B(s) * level + addB) >> 8) & 31);
    }
};

template <class Op>
void RunDouble(const Op& op, const uint16_t* source, uint16_t* destination, const uint16_t* mask, int32_t width,
               int32_t height, int32_t sourcePitch, int32_t destinationPitch, int32_t maskPitch)
{
    const int32_t blocks = width / 2;
    for (int32_t j = 0; j < height / 2; ++j) {
        const uint16_t* s = Advance(source, int64_t{j} * sourcePitch);
        const uint16_t* m = Op::kMask ? Advance(mask, int64_t{j} * maskPitch) : nullptr;
        uint16_t* top = Advance(destination, int64_t{2} * j * destinationPitch);
        uint16_t* bottom = Advance(top, destinationPitch);
        int32_t i = 0;
        V8 keep;
        for (; i + kLanes <= blocks; i += kLanes) {
            const V8 t0 = Load(top + 2 * i), t1 = Load(top + 2 * i + kLanes);
            const V8 r = op(Load(s + i), EvenLanes(t0, t1), Op::kMask ? Load(m + i) : V8{}, keep);
            const V8 rl = DoubleLow(r), rh = DoubleHigh(r), kl = DoubleLow(keep), kh = DoubleHigh(keep);
            Store(top + 2 * i, Select(kl, t0, rl));
            Store(top + 2 * i + kLanes, Select(kh, t1, rh));
            Store(bottom + 2 * i, Select(kl, Load(bottom + 2 * i), rl));
            Store(bottom + 2 * i + kLanes, Select(kh, Load(bottom + 2 * i + kLanes), rh));
        }
        if (i < blocks) {
            const int n = blocks - i;
            uint16_t db[kLanes] = {};
            for (int k = 0; k < n; ++k) db[k] = top[2 * (i + k)];
            const V8 r = Partial(op, s + i, db, Op::kMask ? m + i : nullptr, n, keep);
            for (int k = 0; k < n; ++k) {
                if (keep[k]) continue;
                const int32_t x = 2 * (i + k);
                top[x] = top[x + 1] = bottom[x] = bottom[x + 1] = r[k];
            }
        }
    }
}

template <class Op>
void RunHalf(const Op& op, const uint16_t* source, uint16_t* destination, const uint16_t* mask, int32_t width,
             int32_t height, int32_t sourcePitch, int32_t destinationPitch, int32_t maskPitch)
{
    for (int32_t j = 0; j < height; ++j) {
        const uint16_t* s = Advance(source, int64_t{2} * j * sourcePitch);
        const uint16_t* m = Op::kMask ? Advance(mask, int64_t{2} * j * maskPitch) : nullptr;
        uint16_t* d = Advance(destination, int64_t{j} * destinationPitch);
        int32_t i = 0;
        V8 keep;
        // The pair loads reach one pixel past the last one read, so the last full group loads
        // its second half one pixel early and takes the odd lanes.
        for (; i + kLanes <= width; i += kLanes) {
            const bool last = i + kLanes == width;
            auto pick = [last](const uint16_t* p) {
                return last ? LastEvenLanes(Load(p), Load(p + kLanes - 1)) : EvenLanes(Load(p), Load(p + kLanes));
            };
            const V8 sv = pick(s + 2 * i);
            const V8 mv = Op::kMask ? pick(m + 2 * i) : V8{};
            const V8 dv = Load(d + i);
            const V8 r = op(sv, dv, mv, keep);
            Store(d + i, Select(keep, dv, r));
        }
        if (i < width) {
            const int n = width - i;
            uint16_t sb[kLanes] = {}, mb[kLanes] = {};
            for (int k = 0; k < n; ++k) {
                sb[k] = s[2 * (i + k)];
                if (Op::kMask) mb[k] = m[2 * (i + k)];
            }
            const V8 r = Partial(op, sb, d + i, mb, n, keep);
            for (int k = 0; k < n; ++k)
                if (!keep[k]) d[i + k] = r[k];
        }
    }
}

template <QFSpanScale S, class Op>
void Run(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width, int32_t height, int32_t sa,
         int32_t da, int32_t ma)
{
    if (width <= 0 || height <= 0) return;
    if constexpr (S == QFSpanScale::Same) RunSame(op, s, d, m, width, height, sa, da, ma);
    if constexpr (S == QFSpanScale::Double) RunDouble(op, s, d, m, width, height, sa, da, ma);
    if constexpr (S == QFSpanScale::Half) RunHalf(op, s, d, m, width, height, sa, da, ma);
}

template <bool F565, bool Keyed, QFSpanScale S>
void Shade(QF_SPAN_SHADE_ARGS)
{
    if (level > 256) {
        QFSpanReference::Rect(Keyed ? QFSpanReference::Family::ShadeKeyed : QFSpanReference::Family::Shade, F565, S,
                              source, destination, nullptr, width, height, sourceStep, destinationStep, 0, level,
                              marker);
        return;
    }
    Run<S>(ShadeOp<F565, Keyed>{Splat(level), Splat(marker)}, source, destination, nullptr, width, height,
           sourceStep, destinationStep, 0);
}

template <bool F565, MaskKind K, QFSpanScale S>
void Mask(QF_SPAN_MASK_ARGS)
{
    Run<S>(MaskOp<F565, K>{}, source, destination, mask, width, height, sourceStep, destinationStep, maskStep);
}

template <bool F565, QFSpanScale S>
void Self(QF_SPAN_SELF_ARGS)
{
    Run<S>(MaskOp<F565, MaskKind::Self>{}, source, destination, nullptr, width, height, sourceStep,
           destinationStep, 0);
}

template <bool F565, QFSpanScale S>
void Tint(QF_SPAN_TINT_ARGS)
{
    if (count <= 0) return;
    if (level > 256) {
        QFSpanReference::Tint(F565, S, source, destination, destinationPitch, count, colour, level);
        return;
    }
    const TintOp<F565> op(colour, level);
    if constexpr (S == QFSpanScale::Same) RunSame(op, source, destination, nullptr, count, 1, 0, 0, 0);
    if constexpr (S == QFSpanScale::Double)
        RunDouble(op, source, destination, nullptr, 2 * count, 2, 0, destinationPitch, 0);
    if constexpr (S == QFSpanScale::Half) RunHalf(op, source, destination, nullptr, count / 2, 1, 0, 0, 0);
}

}  // namespace

#define QF_SPAN_DEFINE(name, args, call565, call555) \
    void name##565(args) { call565(QFSpanScale::Same); }      \
    void name##565x2(args) { call565(QFSpanScale::Double); }  \
    void name##565Half(args) { call565(QFSpanScale::Half); }  \
    void name##555(args) { call555(QFSpanScale::Same); }      \
    void name##555x2(args) { call555(QFSpanScale::Double); }  \
    void name##555Half(args) { call555(QFSpanScale::Half); }

#define QF_CALL_SHADE565(S) Shade<true, false, S>(source, destination, width, height, sourceStep, destinationStep, level, marker)
#define QF_CALL_SHADE555(S) Shade<false, false, S>(source, destination, width, height, sourceStep, destinationStep, level, marker)
#define QF_CALL_SHADEK565(S) Shade<true, true, S>(source, destination, width, height, sourceStep, destinationStep, level, marker)
#define QF_CALL_SHADEK555(S) Shade<false, true, S>(source, destination, width, height, sourceStep, destinationStep, level, marker)
#define QF_CALL_MASK(F, K, S) Mask<F, MaskKind::K, S>(source, destination, mask, width, height, sourceStep, destinationStep, maskStep)
#define QF_CALL_ALPHA565(S) QF_CALL_MASK(true, Alpha, S)
#define QF_CALL_ALPHA555(S) QF_CALL_MASK(false, Alpha, S)
#define QF_CALL_DARKEN565(S) QF_CALL_MASK(true, Darken, S)
#define QF_CALL_DARKEN555(S) QF_CALL_MASK(false, Darken, S)
#define QF_CALL_BLEND565(S) QF_CALL_MASK(true, Blend, S)
#define QF_CALL_BLEND555(S) QF_CALL_MASK(false, Blend, S)
#define QF_CALL_SELF565(S) Self<true, S>(source, destination, width, height, sourceStep, destinationStep)
#define QF_CALL_SELF555(S) Self<false, S>(source, destination, width, height, sourceStep, destinationStep)
#define QF_CALL_TINT565(S) Tint<true, S>(source, destination, destinationPitch, count, colour, level)
#define QF_CALL_TINT555(S) Tint<false, S>(source, destination, destinationPitch, count, colour, level)

QF_SPAN_DEFINE(SpanShade, QF_SPAN_SHADE_ARGS, QF_CALL_SHADE565, QF_CALL_SHADE555)
QF_SPAN_DEFINE(SpanShadeKeyed, QF_SPAN_SHADE_ARGS, QF_CALL_SHADEK565, QF_CALL_SHADEK555)
QF_SPAN_DEFINE(SpanAlphaMask, QF_SPAN_MASK_ARGS, QF_CALL_ALPHA565, QF_CALL_ALPHA555)
QF_SPAN_DEFINE(SpanDarkenMask, QF_SPAN_MASK_ARGS, QF_CALL_DARKEN565, QF_CALL_DARKEN555)
QF_SPAN_DEFINE(SpanBlendMask, QF_SPAN_MASK_ARGS, QF_CALL_BLEND565, QF_CALL_BLEND555)
QF_SPAN_DEFINE(SpanBlendSelf, QF_SPAN_SELF_ARGS, QF_CALL_SELF565, QF_CALL_SELF555)
QF_SPAN_DEFINE(SpanTint, QF_SPAN_TINT_ARGS, QF_CALL_TINT565, QF_CALL_TINT555)

#define QF_SPAN_TABLE(name) {{name##565, name##565x2, name##565Half}, {name##555, name##555x2, name##555Half}}

const QFSpanShadeRoutine QFSpanTables::shade[2][3] = QF_SPAN_TABLE(SpanShade);
const QFSpanShadeRoutine QFSpanTables::shadeKeyed[2][3] = QF_SPAN_TABLE(SpanShadeKeyed);
const QFSpanMaskRoutine QFSpanTables::alphaMask[2][3] = QF_SPAN_TABLE(SpanAlphaMask);
const QFSpanMaskRoutine QFSpanTables::darkenMask[2][3] = QF_SPAN_TABLE(SpanDarkenMask);
const QFSpanMaskRoutine QFSpanTables::blendMask[2][3] = QF_SPAN_TABLE(SpanBlendMask);
const QFSpanSelfRoutine QFSpanTables::blendSelf[2][3] = QF_SPAN_TABLE(SpanBlendSelf);
const QFSpanTintRoutine QFSpanTables::tint[2][3] = QF_SPAN_TABLE(SpanTint);
