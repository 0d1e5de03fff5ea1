// The span routines' pixel operations and their drivers, written against the names of a lane set
// (V, Splat, Equal, Select and the row loops of QFPixelLanesLoops.h). Each instruction set's
// routine file includes it inside its own unnamed namespace, after QFSpanBlit.h and
// QFSpanReference.h, and builds its table with QF_SPAN_ROUTINE_SET; it includes nothing itself.
//
// Every product of the rules below fits a 16-bit lane for the documented ranges (a 6-bit channel
// times 256 plus 64 x 255 is 32448), so no lane ever carries or saturates.

template <bool F565>
struct Format {
    static constexpr uint16_t kKey = F565 ? 0x07C0 : 0x03E0;
    static V R(V p) { return F565 ? p >> 11 : (p >> 10) & 31; }
    static V G(V p) { return F565 ? (p >> 5) & 63 : (p >> 5) & 31; }
    static V B(V p) { return p & 31; }
    static V Pack(V r, V g, V b) { return F565 ? (r << 11) | (g << 5) | b : (r << 10) | (g << 5) | b; }
    // (s x a + d x (64 - a)) / 64 per channel, a from 0 to 64, taken as d + (s - d) x a / 64
    // rounded down, which is the same number because 64 x d divides evenly. Each channel's result
    // stays in its range, so the three signed changes, each in its channel's place, add to d with
    // no carry into a neighbour. Blue: a 16-bit product shifted down. Green in place: the high
    // half of (g(s) - g(d)) x 16 times a x 64 is (green difference) x a / 2 in units of the
    // channel's lowest bit, so clearing the five bits below it leaves the change already in
    // place. Red: 5-6-5 as blue, shifted up; 5-5-5 in place, where the high half is the change.
    static V Blend(V s, V d, V a)
    {
        typedef int16_t S __attribute__((vector_size(sizeof(V))));
        const V blue = reinterpret_cast<V>((reinterpret_cast<S>(B(s) - B(d)) * reinterpret_cast<S>(a)) >> 6);
        constexpr uint16_t kGreen = F565 ? 0x07E0 : 0x03E0;
        const V green = MulHigh(((s & kGreen) - (d & kGreen)) << 4, a << 6) & uint16_t(0xFFE0);
        V red;
        if constexpr (F565)
            red = (((s >> 11) - (d >> 11)) * a << 5) & uint16_t(0xF800);
        else
            red = MulHigh((s & 0x7C00) - (d & 0x7C00), a) << 10;
        return (F565 ? d : d & 0x7FFF) + blue + green + red;
    }
};

// Each operation gives the computed pixels and, in keep, the lanes whose destination stays.
template <bool F565, bool Keyed>
struct ShadeOp {
    static constexpr bool kMask = false;
    using F = Format<F565>;
    V level, marker;
    V operator()(V s, V d, V, V& keep) const
    {
        keep = Keyed ? Equal(s, Splat(F::kKey)) : V{};
        const V shaded = F::Pack((F::R(d) * level) >> 8, (F::G(d) * level) >> 8, (F::B(d) * level) >> 8);
        return Select(Equal(s, marker), shaded, s);
    }
};

enum class MaskKind { Alpha, Darken, Blend, Self };

template <bool F565, MaskKind K>
struct MaskOp {
    static constexpr bool kMask = K != MaskKind::Self;
    using F = Format<F565>;
    V operator()(V s, V d, V m, V& keep) const
    {
        keep = Equal(s, Splat(F::kKey));
        switch (K) {
            case MaskKind::Alpha:
                return F::Blend(s, d, MinSmall(F565 ? m >> 9 : m >> 8, Splat(63)));
            case MaskKind::Darken: {
                const V a = (m & 31) << 1;
                return F::Pack((F::R(d) * a) >> 6, (F::G(d) * a) >> 6, (F::B(d) * a) >> 6);
            }
            case MaskKind::Blend:
                return F::Blend(s, d, (m & 31) << 1);
            case MaskKind::Self:
                return F::Blend(s, d, Splat(64) - ((s & 31) << 1));
        }
        return d;
    }
    // AlphaMask's weight is also min(mask, 0x7FFF) >> 9 in 5-6-5 and min(2 x mask, 0x7FFF) >> 9 in
    // 5-5-5, which the half scale takes from a saturating pack of the mask's pixel pairs, so the
    // limit of 63 costs nothing there. The loop uses this in place of the call above when present.
    static V HalfWeight(V m0, V m1) requires(K == MaskKind::Alpha)
    {
        return EvenLanesSaturated < F565 ? 0 : 1 > (m0, m1) >> 9;
    }
    V Weighted(V s, V d, V a, V& keep) const requires(K == MaskKind::Alpha)
    {
        keep = Equal(s, Splat(F::kKey));
        return F::Blend(s, d, a);
    }
};

template <bool F565>
struct TintOp {
    static constexpr bool kMask = false;
    using F = Format<F565>;
    V level, addR, addG, addB;
    TintOp(uint32_t colour, uint32_t t)
        : level(Splat(t)),
          addR(Splat(32 * ((colour >> 16) & 0xFF))),
          addG(Splat((F565 ? 64 : 32) * ((colour >> 8) & 0xFF))),
          addB(Splat(32 * (colour & 0xFF)))
    {
    }
    V operator()(V s, V, V, V& keep) const
    {
        keep = V{};
        return F::Pack(((F::R(s) * level + addR) >> 8) & 31,
                       ((F::G(s) * level + addG) >> 8) & (F565 ? 63 : 31),
                       ((F::B(s) * level + addB) >> 8) & 31);
    }
};

template <QFSpanScale S, class Op>
void Run(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width, int32_t height,
         int32_t sa, int32_t da, int32_t ma)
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
        QFSpanReference::Rect(Keyed ? QFSpanReference::Family::ShadeKeyed : QFSpanReference::Family::Shade,
                              F565, S, source, destination, nullptr, width, height, sourceStep,
                              destinationStep, 0, level, marker);
        return;
    }
    Run<S>(ShadeOp<F565, Keyed>{Splat(level), Splat(marker)}, source, destination, nullptr, width, height,
           sourceStep, destinationStep, 0);
}

template <bool F565, MaskKind K, QFSpanScale S>
void Mask(QF_SPAN_MASK_ARGS)
{
    Run<S>(MaskOp<F565, K>{}, source, destination, mask, width, height, sourceStep, destinationStep,
           maskStep);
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

// The six routines of a family in the order of the tables, [5-6-5 ? 0 : 1][scale].
#define QF_SPAN_SIX(fn, ...)                                               \
    {                                                                      \
        {fn<true __VA_OPT__(, ) __VA_ARGS__, QFSpanScale::Same>,           \
         fn<true __VA_OPT__(, ) __VA_ARGS__, QFSpanScale::Double>,         \
         fn<true __VA_OPT__(, ) __VA_ARGS__, QFSpanScale::Half>},          \
        {                                                                  \
            fn<false __VA_OPT__(, ) __VA_ARGS__, QFSpanScale::Same>,       \
                fn<false __VA_OPT__(, ) __VA_ARGS__, QFSpanScale::Double>, \
                fn<false __VA_OPT__(, ) __VA_ARGS__, QFSpanScale::Half>    \
        }                                                                  \
    }

#define QF_SPAN_ROUTINE_SET(setName)                                                                      \
    {                                                                                                     \
        setName, QF_SPAN_SIX(Shade, false), QF_SPAN_SIX(Shade, true), QF_SPAN_SIX(Mask, MaskKind::Alpha), \
            QF_SPAN_SIX(Mask, MaskKind::Darken), QF_SPAN_SIX(Mask, MaskKind::Blend), QF_SPAN_SIX(Self),   \
            QF_SPAN_SIX(Tint)                                                                             \
    }
