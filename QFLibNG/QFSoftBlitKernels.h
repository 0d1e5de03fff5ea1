// The software blits' own pixel operations and their table of loops, written against the names
// of a lane set (V, Splat, Equal, Select and the row loops of QFPixelLanesLoops.h). Each
// instruction set's file includes it inside its own unnamed namespace, after QFSpanBlit.h and
// QFSoftBlitRoutines.h, and builds its table with QF_SOFT_BLIT_ROUTINE_SET; it includes nothing
// itself.

// Channels widened to 8 bits and cut back, in lanes; every product (at most 252 x 256) fits.
template <bool F565>
struct Lanes8 {
    static V R(V p) { return F565 ? (p >> 11) << 3 : ((p >> 10) & 31) << 3; }
    static V G(V p) { return F565 ? ((p >> 5) & 63) << 2 : ((p >> 5) & 31) << 3; }
    static V B(V p) { return (p & 31) << 3; }
    static V Cut(V r, V g, V b)
    {
        return F565 ? ((r >> 3) << 11) | ((g >> 2) << 5) | (b >> 3)
                    : ((r >> 3) << 10) | ((g >> 3) << 5) | (b >> 3);
    }
    // Each channel at the top of its lane (the channel's bits shifted up to bit 15): that is
    // the 8-bit value times 256, so the high half of its product with a weight of at most 256
    // is (8-bit value x weight) / 256 rounded down, one unsigned multiply a term.
    static V TopR(V p) { return F565 ? p & 0xF800 : (p & 0x7C00) << 1; }
    static V TopG(V p) { return F565 ? (p & 0x07E0) << 5 : (p & 0x03E0) << 6; }
    static V TopB(V p) { return p << 11; }
    // Cut for sums below 256 (every blend's): the top bits of each 8-bit channel put in place.
    static V CutSmall(V r, V g, V b)
    {
        return F565 ? ((r << 8) & 0xF800) | ((g << 3) & 0x07E0) | (b >> 3)
                    : ((r << 7) & 0x7C00) | ((g << 2) & 0x03E0) | (b >> 3);
    }
    // (s8 x a / 256) + (d8 x (256 - a) / 256) per channel, cut after the sum; the channels come
    // at the top of their lanes.
    static V BlendTop(V sr, V sg, V sb, V dr, V dg, V db, V a)
    {
        const V b = Splat(256) - a;
        return CutSmall(MulHighU(sr, a) + MulHighU(dr, b), MulHighU(sg, a) + MulHighU(dg, b),
                        MulHighU(sb, a) + MulHighU(db, b));
    }
    static V Blend(V s, V d, V a)
    {
        return BlendTop(TopR(s), TopG(s), TopB(s), TopR(d), TopG(d), TopB(d), a);
    }
    // The same with each term cut to the channel's bits before the sum (the stretched loops).
    static V BlendCut(V s, V d, V a)
    {
        const V b = Splat(256) - a, c5 = Splat(0xF8), cg = Splat(F565 ? 0xFC : 0xF8);
        return CutSmall((MulHighU(TopR(s), a) & c5) + (MulHighU(TopR(d), b) & c5),
                        (MulHighU(TopG(s), a) & cg) + (MulHighU(TopG(d), b) & cg),
                        (MulHighU(TopB(s), a) & c5) + (MulHighU(TopB(d), b) & c5));
    }
};

// The stretched translucent rule: the format's key leaves the destination, whatever the flags;
// every other pixel blends with its terms cut.
template <bool F565>
struct TranslucentStretchOp {
    static constexpr bool kMask = false;
    using L = Lanes8<F565>;
    V a;
    V operator()(V s, V d, V, V& keep) const
    {
        keep = Equal(s, Splat(SpanKey(F565)));
        return L::BlendCut(s, d, a);
    }
};

// Keyed and unkeyed are loops of their own: the unkeyed one keeps no pixel and selects nothing.
template <bool F565, QFOwnAlpha K, bool Keyed, bool CutTerms = false>
struct OwnAlphaOp {
    static constexpr bool kMask = true;
    using L = Lanes8<F565>;
    V key;
    V operator()(V s, V d, V m, V& keep) const
    {
        keep = Keyed ? Equal(s, key) : V{};
        // The channel widened as the kind says, taken with one shift and one mask: the shift
        // puts the channel's lowest bit (or, halved, the one above it) where the widening puts it.
        constexpr uint16_t kGreen = F565 ? 63 : 31;
        V a{};
        switch (K) {
            case QFOwnAlpha::Red5x8:
                a = (m >> (F565 ? 8 : 7)) & 0xF8;
                break;
            case QFOwnAlpha::Green5x8:
                a = (m >> 2) & uint16_t(kGreen << 3);
                break;
            case QFOwnAlpha::Green5x16:
                a = (m >> 1) & uint16_t(kGreen << 4);
                break;
            case QFOwnAlpha::Green6x4:
                a = (m >> 3) & uint16_t(kGreen << 2);
                break;
            case QFOwnAlpha::Green6Half8:
                a = (m >> 3) & uint16_t((kGreen >> 1) << 3);
                break;
            case QFOwnAlpha::Green6Half16:
                a = (m >> 2) & uint16_t((kGreen >> 1) << 4);
                break;
        }
        // Only a 6-bit green times 8 or 16, or a 5-bit one times 16, reaches past 255; at most
        // 63 x 16, so the limit is one minimum (a compare and a select cost three steps).
        constexpr bool kMayPass = K == QFOwnAlpha::Green5x16 ||
                                  (F565 && (K == QFOwnAlpha::Green5x8 || K == QFOwnAlpha::Green6Half16));
        if constexpr (kMayPass) a = MinSmall(a, Splat(255));
        return CutTerms ? L::BlendCut(s, d, a) : L::Blend(s, d, a);
    }
};

// Keyed and unkeyed are loops of their own: the unkeyed rule has no pure blue to blend apart.
template <bool F565, bool Keyed>
struct TranslucentOp {
    static constexpr bool kMask = false;
    using L = Lanes8<F565>;
    V key, a;
    V operator()(V s, V d, V, V& keep) const
    {
        if constexpr (!Keyed) {
            keep = Equal(s, d);
            return L::Blend(s, d, a);
        }
        keep = Equal(s, d) | Equal(s, key);
        // Pure blue blends half the destination with itself. A channel's 8-bit value is even,
        // so its half at the top of the lane is the top form shifted down by one.
        const V blue = Equal(s, Splat(0x001F));
        const V dr = L::TopR(d), dg = L::TopG(d), db = L::TopB(d);
        const V hr = dr >> 1, hg = dg >> 1, hb = db >> 1;
        return L::BlendTop(Select(blue, hr, L::TopR(s)), Select(blue, hg, L::TopG(s)),
                           Select(blue, hb, L::TopB(s)), Select(blue, hr, dr), Select(blue, hg, dg),
                           Select(blue, hb, db), a);
    }
};

// The shadow under the marker: d8 x w / 256 + t per channel, cut. The tint's channels are whole
// multiples of the channel's lowest widened bit and, added to the scaled destination, stay in the
// channel (the blit makes them from 256 - w), so this is the destination's channels x w / 256 in
// 5 or 6 bits (one unsigned high multiply each, as the span shade takes them) plus the tint cut
// to a pixel, with no carry between channels. Full: w is 256, which leaves the channels.
template <bool F565, bool Full>
struct ShadowedOp {
    static constexpr bool kMask = false;
    static constexpr uint16_t kRed = F565 ? 0xF800 : 0x7C00, kGreen = F565 ? 0x07E0 : 0x03E0;
    V marker, w8, tint;
    V operator()(V s, V d, V, V& keep) const
    {
        keep = Equal(s, Splat(SpanKey(F565)));
        const V scaled = Full ? (F565 ? d : d & 0x7FFF)
                              : (MulHighU(d & kRed, w8) & kRed) | (MulHighU(d & kGreen, w8) & kGreen) |
                                    MulHighU(d & 31, w8);
        return Select(Equal(s, marker), scaled + tint, s);
    }
};

template <bool F565>
void TranslucentSame(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t ss, int32_t ds, bool keyed,
                     uint16_t key, uint32_t a)
{
    if (keyed)
        RunSame(TranslucentOp<F565, true>{Splat(key), Splat(a)}, s, d, nullptr, w, h, ss, ds, 0);
    else
        RunSame(TranslucentOp<F565, false>{Splat(key), Splat(a)}, s, d, nullptr, w, h, ss, ds, 0);
}

template <bool F565>
void TranslucentDoubled(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t sp, int32_t dp,
                        uint32_t a)
{
    RunDouble(TranslucentStretchOp<F565>{Splat(a)}, s, d, nullptr, w, h, sp, dp, 0);
}

template <bool F565>
void ShadowedSame(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t ss, int32_t ds,
                  uint16_t marker, uint32_t weight, uint32_t tr, uint32_t tg, uint32_t tb)
{
    const uint32_t tint = F565 ? ((tr >> 3) << 11) | ((tg >> 2) << 5) | (tb >> 3)
                               : ((tr >> 3) << 10) | ((tg >> 3) << 5) | (tb >> 3);
    if (weight == 256)
        RunSame(ShadowedOp<F565, true>{Splat(marker), V{}, Splat(tint)}, s, d, nullptr, w, h, ss, ds, 0);
    else
        RunSame(ShadowedOp<F565, false>{Splat(marker), Splat(weight << 8), Splat(tint)}, s, d, nullptr, w, h,
                ss, ds, 0);
}

template <bool F565, QFOwnAlpha K>
void OwnAlphaSame(const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t w, int32_t h, int32_t ss,
                  int32_t ds, int32_t ms, bool keyed, uint16_t key)
{
    if (keyed)
        RunSame(OwnAlphaOp<F565, K, true>{Splat(key)}, s, d, m, w, h, ss, ds, ms);
    else
        RunSame(OwnAlphaOp<F565, K, false>{Splat(key)}, s, d, m, w, h, ss, ds, ms);
}

template <bool F565, QFOwnAlpha K>
void OwnAlphaDoubled(const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t w, int32_t h, int32_t sp,
                     int32_t dp, int32_t mp, bool keyed, uint16_t key)
{
    if (keyed)
        RunDouble(OwnAlphaOp<F565, K, true, true>{Splat(key)}, s, d, m, w, h, sp, dp, mp);
    else
        RunDouble(OwnAlphaOp<F565, K, false, true>{Splat(key)}, s, d, m, w, h, sp, dp, mp);
}

#define QF_OWN_ALPHA_SIX(fn, f565)                                                                     \
    {                                                                                                  \
        fn<f565, QFOwnAlpha::Red5x8>, fn<f565, QFOwnAlpha::Green5x8>, fn<f565, QFOwnAlpha::Green5x16>, \
            fn<f565, QFOwnAlpha::Green6x4>, fn<f565, QFOwnAlpha::Green6Half8>,                         \
            fn<f565, QFOwnAlpha::Green6Half16>                                                         \
    }

#define QF_SOFT_BLIT_ROUTINE_SET(setName)                                                     \
    {                                                                                         \
        setName, {TranslucentSame<true>, TranslucentSame<false>},                             \
            {TranslucentDoubled<true>, TranslucentDoubled<false>},                            \
            {ShadowedSame<true>, ShadowedSame<false>},                                        \
            {QF_OWN_ALPHA_SIX(OwnAlphaSame, true), QF_OWN_ALPHA_SIX(OwnAlphaSame, false)},    \
        {                                                                                     \
            QF_OWN_ALPHA_SIX(OwnAlphaDoubled, true), QF_OWN_ALPHA_SIX(OwnAlphaDoubled, false) \
        }                                                                                     \
    }
