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
        const V green = MulHigh(((s & kGreen) - (d & kGreen)) << 4, a << 6) & uint16_t(0xFFE0);
        V red;
        if constexpr (F565)
            red = (((s >> 11) - (d >> 11)) * a << 5) & uint16_t(0xF800);
        else
            red = MulHigh((s & 0x7C00) - (d & 0x7C00), a) << 10;
        return (F565 ? d : d & 0x7FFF) + blue + green + red;
    }
    // base + (other - base) x b / 32 per channel, rounded down, b from 0 to 31: the blends whose
    // weight is twice a 5-bit channel, (s x 2b + d x (64 - 2b)) / 64, taken over 32, where no
    // weight needs doubling and shifted copies of b serve all three channels. 5-6-5 only. Blue:
    // a 16-bit product shifted down. Green: the difference in place, shifted up by 4, times
    // b x 128, high half, is (green difference) x b in units of the channel's lowest bit, so
    // clearing the five bits below it leaves the change rounded down and in place. Red: the
    // difference times b x 64 is the change in place once the bits below it are cleared; bits
    // above it drop out as the wrap within the channel.
    static V Blend32(V base, V other, V b) requires(F565)
    {
        typedef int16_t S __attribute__((vector_size(sizeof(V))));
        const V blue =
            reinterpret_cast<V>((reinterpret_cast<S>(B(other) - B(base)) * reinterpret_cast<S>(b)) >> 5);
        const V green = MulHigh(((other & kGreen) - (base & kGreen)) << 4, b << 7) & uint16_t(0xFFE0);
        const V red = (((other >> 11) - (base >> 11)) * (b << 6)) & uint16_t(0xF800);
        return base + blue + green + red;
    }
    static constexpr uint16_t kRed = F565 ? 0xF800 : 0x7C00;
    static constexpr uint16_t kGreen = F565 ? 0x07E0 : 0x03E0;
    static constexpr uint16_t kRedBlue = kRed | 31;
    // c x level / 256 per channel, rounded down, for a level below 256 given as level x 256. A
    // channel in place times level x 256, high half, is its product with the level shifted down
    // by 8 from the channel's place: rounded down within the channel's bits once the bits below
    // them are cleared (red and green), and exact for blue, which starts at bit 0. The three
    // channels take a multiply each: the red remainder would reach into blue's bits.
    static V Scaled(V p, V level8)
    {
        return (MulHighU(p & kRed, level8) & kRed) | (MulHighU(p & kGreen, level8) & kGreen) |
               MulHighU(p & 31, level8);
    }
};

// Each operation gives the computed pixels and, in keep, the lanes whose destination stays.
// Full: the level is 256, which leaves the destination's channels as they are under the marker.
template <bool F565, bool Keyed, bool Full>
struct ShadeOp {
    static constexpr bool kMask = false;
    static constexpr bool kKeyed = Keyed;
    using F = Format<F565>;
    V level8, marker;
    V operator()(V s, V d, V, V& keep) const
    {
        keep = Keyed ? Equal(s, Splat(F::kKey)) : V{};
        return Select(Equal(s, marker), Full ? (F565 ? d : d & 0x7FFF) : F::Scaled(d, level8), s);
    }
};

enum class MaskKind { Alpha, Darken, Blend, Self };

template <bool F565, MaskKind K>
struct MaskOp {
    static constexpr bool kMask = K != MaskKind::Self;
    static constexpr bool kKeyed = true;
    using F = Format<F565>;
    V operator()(V s, V d, V m, V& keep) const
    {
        keep = Equal(s, Splat(F::kKey));
        switch (K) {
            case MaskKind::Alpha:
                return F::Blend(s, d, MinSmall(F565 ? m >> 9 : m >> 8, Splat(63)));
            case MaskKind::Darken: {
                // d x (mask blue) / 32 per channel. The mask's blue times 2^11 (the shift drops
                // the rest of the mask) multiplies red and blue in one lane: the high half gives
                // red's product shifted up by 6 (5 in 5-5-5), whose 5 bits of remainder stay
                // clear of blue's product shifted down by 5 below them.
                const V w = m << 11;
                return (MulHighU(d & F::kRedBlue, w) & F::kRedBlue) |
                       (MulHighU(d & F::kGreen, w) & F::kGreen);
            }
            case MaskKind::Blend:
                if constexpr (F565) return F::Blend32(d, s, m & 31);
                return F::Blend(s, d, (m & 31) << 1);
            case MaskKind::Self:
                // The source's weight is 64 - 2 x its blue: the destination's, over 32, is its blue.
                if constexpr (F565) return F::Blend32(s, d, s & 31);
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

// Full: the level is 256. A channel in place times level x 256, high half, is 8 (5-6-5 red and
// the blues: blue is taken shifted up to bit 11) or 4 (5-5-5 red) times its product with the level,
// or that product / 8 rounded down (green), so the colour's term, scaled alike, adds in before the
// bits below the channel's result are cleared; bits above it drop out as the wrap within the
// channel. At level 256 the product is the channel in place itself.
template <bool F565, bool Full>
struct TintOp {
    static constexpr bool kMask = false;
    static constexpr bool kKeyed = false;
    using F = Format<F565>;
    V level8, addR, addG, addB;
    TintOp(uint32_t colour, uint32_t t)
        : level8(Splat(t << 8)),
          addR(Splat((F565 ? 256 : 128) * ((colour >> 16) & 0xFF))),
          addG(Splat((F565 ? 8 : 4) * ((colour >> 8) & 0xFF))),
          addB(Splat(256 * (colour & 0xFF)))
    {
    }
    V Times(V x) const { return Full ? x : MulHighU(x, level8); }
    V operator()(V s, V, V, V& keep) const
    {
        keep = V{};
        return ((Times(s & F::kRed) + addR) & F::kRed) | ((Times(s & F::kGreen) + addG) & F::kGreen) |
               ((Times(s << 11) + addB) >> 11);
    }
};

#ifndef QF_SPAN_STORE_KEYED
// Stores r where the source is not the key, leaving the destination's pixel elsewhere. A lane
// set with mask registers defines its own (and QF_SPAN_STORE_KEYED) before including this file.
inline void StoreKeyed(uint16_t* p, V s, V d, V r, V key) { Store(p, Select(Equal(s, key), d, r)); }
#endif

// Same size, as RunSame, asking for every row it reads (and the destination's, for writing) a
// fixed distance ahead of the pixels worked on, counted on into the next row at a row's end.
// The rows of a frame-sized rectangle come from beyond the level-2 cache and a row is too short
// for the processor's own prefetching to run ahead of the loop; fetched this way, the loads of
// the blends overlap their arithmetic. One request per cache line of each stream.
template <class Op>
void RunSameAhead(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width,
                  int32_t height, int32_t sourceStep, int32_t destinationStep, int32_t maskStep)
{
    constexpr int32_t kAhead = 384;  // pixels: 768 bytes, twelve cache lines
    const int64_t sp = 2 * int64_t{width} + sourceStep, dp = 2 * int64_t{width} + destinationStep,
                  mp = 2 * int64_t{width} + maskStep;
    for (int32_t y = 0; y < height; ++y) {
        // The last row asks again for the start of its own, which keeps the branch out of the loop.
        const int64_t rows = y + 1 < height ? 1 : 0;
        int32_t x = 0;
        V keep;
        for (; x + kLanes <= width; x += kLanes) {
            if (kLanes >= 32 || x % 32 == 0) {
                const int32_t o = x + kAhead;
                const bool next = o >= width;
                const int64_t at = 2 * int64_t{next ? o - width : o};
                const auto* sb = reinterpret_cast<const char*>(s);
                const auto* db = reinterpret_cast<const char*>(d);
                __builtin_prefetch(sb + at + (next ? rows * sp : 0));
                __builtin_prefetch(db + at + (next ? rows * dp : 0), 1);
                if (Op::kMask)
                    __builtin_prefetch(reinterpret_cast<const char*>(m) + at + (next ? rows * mp : 0));
            }
            const V sv = Load(s + x), dv = Load(d + x);
            const V r = op(sv, dv, Op::kMask ? Load(m + x) : V{}, keep);
            if constexpr (Op::kKeyed)
                StoreKeyed(d + x, sv, dv, r, Splat(Op::F::kKey));
            else
                Store(d + x, r);
        }
        if (x < width) {
            const int n = width - x;
#ifdef QF_SPAN_MASKED_TAIL
            const V sv = LoadFirst(s + x, n);
            const V r = op(sv, LoadFirst(d + x, n), Op::kMask ? LoadFirst(m + x, n) : V{}, keep);
            StoreFirst<Op::kKeyed>(d + x, sv, r, Splat(Op::F::kKey), n);
#else
            const V r = Partial(op, s + x, d + x, Op::kMask ? m + x : nullptr, n, keep);
            for (int i = 0; i < n; ++i)
                if (!keep[i]) d[x + i] = r[i];
#endif
        }
        s = Advance(s, sp);
        d = Advance(d, dp);
        if (Op::kMask) m = Advance(m, mp);
    }
}

template <QFSpanScale S, class Op>
void Run(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width, int32_t height,
         int32_t sa, int32_t da, int32_t ma)
{
    if (width <= 0 || height <= 0) return;
    if constexpr (S == QFSpanScale::Same) RunSameAhead(op, s, d, m, width, height, sa, da, ma);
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
    if (level == 256)
        Run<S>(ShadeOp<F565, Keyed, true>{V{}, Splat(marker)}, source, destination, nullptr, width, height,
               sourceStep, destinationStep, 0);
    else
        Run<S>(ShadeOp<F565, Keyed, false>{Splat(level << 8), Splat(marker)}, source, destination, nullptr,
               width, height, sourceStep, destinationStep, 0);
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

template <QFSpanScale S, class Op>
void TintRow(const Op& op, const uint16_t* source, uint16_t* destination, int32_t destinationPitch,
             int32_t count)
{
    if constexpr (S == QFSpanScale::Same) RunSameAhead(op, source, destination, nullptr, count, 1, 0, 0, 0);
    if constexpr (S == QFSpanScale::Double)
        RunDouble(op, source, destination, nullptr, 2 * count, 2, 0, destinationPitch, 0);
    if constexpr (S == QFSpanScale::Half) RunHalf(op, source, destination, nullptr, count / 2, 1, 0, 0, 0);
}

template <bool F565, QFSpanScale S>
void Tint(QF_SPAN_TINT_ARGS)
{
    if (count <= 0) return;
    if (level > 256) {
        QFSpanReference::Tint(F565, S, source, destination, destinationPitch, count, colour, level);
        return;
    }
    if (level == 256)
        TintRow<S>(TintOp<F565, true>(colour, level), source, destination, destinationPitch, count);
    else
        TintRow<S>(TintOp<F565, false>(colour, level), source, destination, destinationPitch, count);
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
