// The software blits' own pixel operations and their table of loops, written against the names
// of a lane set (V, Splat, Equal, Select and the row loops of QFPixelLanesLoops.h). Each
// instruction set's file includes it inside its own unnamed namespace, after QFSpanBlit.h and
// QFSoftBlitRoutines.h, and builds its table with QF_SOFT_BLIT_ROUTINE_SET; it includes nothing
// itself. Built for AVX-512 (F and BW), it also takes the intrinsics and the span rules
// (QFSpanBlitKernels.h) that file includes before it.

// (a & b) | c, one ternary logic step in AVX-512 registers (the compiler, left to itself, spends
// an and, a ternary step and an or on two of them).
template <class W>
W AndOr(W a, W b, W c)
{
#if defined(__AVX512F__)
    if constexpr (sizeof(W) == 64)
        return reinterpret_cast<W>(_mm512_ternarylogic_epi32(
            reinterpret_cast<__m512i>(a), reinterpret_cast<__m512i>(b), reinterpret_cast<__m512i>(c), 0xEA));
#endif
    return (a & b) | c;
}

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
        return F565 ? AndOr(g << 3, Splat(0x07E0), AndOr(r << 8, Splat(0xF800), b >> 3))
                    : AndOr(g << 2, Splat(0x03E0), AndOr(r << 7, Splat(0x7C00), b >> 3));
    }
    // (s8 x a / 256) + (d8 x (256 - a) / 256) per channel, cut after the sum; the channels come
    // at the top of their lanes.
    static V BlendTop(V sr, V sg, V sb, V dr, V dg, V db, V a)
    {
        return BlendTop(sr, sg, sb, dr, dg, db, a, Splat(256) - a);
    }
    static V BlendTop(V sr, V sg, V sb, V dr, V dg, V db, V a, V b)
    {
        return CutSmall(MulHighU(sr, a) + MulHighU(dr, b), MulHighU(sg, a) + MulHighU(dg, b),
                        MulHighU(sb, a) + MulHighU(db, b));
    }
    // Green in place, with its weights shifted up by the channel's place: the high half of the
    // product is the same (8-bit green x weight) / 256, and a weight of the translucent blit, one
    // for every pixel, is shifted once for the whole blit, not each pixel's green.
    static constexpr int kGreenShift = F565 ? 5 : 6;
    static V InG(V p) { return p & uint16_t(F565 ? 0x07E0 : 0x03E0); }
    static V BlendTop(V sr, V sg, V sb, V dr, V dg, V db, V a, V b, V ag, V bg)
    {
        return CutSmall(MulHighU(sr, a) + MulHighU(dr, b), MulHighU(sg, ag) + MulHighU(dg, bg),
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

// The lane choices of a rule (which lanes keep the destination, which take another operand),
// made as the lane set makes them: vectors of all-ones lanes.
struct VectorMasks {
    using Mask = V;
    static Mask Same(V a, V b) { return Equal(a, b); }
    static Mask Either(Mask a, Mask b) { return a | b; }
    static Mask None() { return V{}; }
    static V Pick(Mask k, V yes, V no) { return Select(k, yes, no); }
    static Mask Differ(V a, V b) { return ~Equal(a, b); }
    template <int N>
    static V ShiftLeftWhere(Mask k, V v)
    {
        return (v << N) & k;
    }
};

#if defined(__AVX512F__) && defined(__AVX512BW__)
// In thirty-two lanes a choice is a bit of a mask register: a compare gives it and a blend picks
// by it, where vector masks cost a move and a ternary logic step each. (A template, so that only
// thirty-two lanes of 16 bits instantiate it.)
template <class W>
struct RegisterMasks {
    using Mask = __mmask32;
    static __m512i Raw(W v) { return reinterpret_cast<__m512i>(v); }
    static Mask Same(W a, W b) { return _mm512_cmpeq_epi16_mask(Raw(a), Raw(b)); }
    static Mask Either(Mask a, Mask b) { return a | b; }
    static Mask None() { return 0; }
    static W Pick(Mask k, W yes, W no)
    {
        return reinterpret_cast<W>(_mm512_mask_blend_epi16(k, Raw(no), Raw(yes)));
    }
    static Mask Differ(W a, W b) { return _mm512_cmpneq_epi16_mask(Raw(a), Raw(b)); }
    template <int N>
    static W ShiftLeftWhere(Mask k, W v)
    {
        return reinterpret_cast<W>(_mm512_maskz_slli_epi16(k, Raw(v), N));
    }
    static W Load(Mask k, const uint16_t* p) { return reinterpret_cast<W>(_mm512_maskz_loadu_epi16(k, p)); }
    static void Store(uint16_t* p, Mask k, W v) { _mm512_mask_storeu_epi16(p, k, Raw(v)); }
    static void Hold(W& v) { asm("" : "+v"(v)); }
};

// The same-size loop over a rule with register masks, two groups a step where the row has them.
// Whole groups blend the kept lanes back and store all of them (a masked store of 64 bytes measured slower);
// the last pixels of a row are loaded and stored through a mask of their lanes. Each pixel is loaded once and
// held in a register: left to itself the compiler folds the loads into every step that reads them, and the
// loads, not the arithmetic, then bound the loop.
template <class Op>
void RunSameRegisterMasks(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width,
                          int32_t height, int32_t sourceStep, int32_t destinationStep, int32_t maskStep)
{
    using M = RegisterMasks<V>;
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        typename M::Mask keep;
        for (; x + 2 * kLanes <= width; x += 2 * kLanes) {
            V dv = Load(d + x), sv = Load(s + x), mv = Op::kMask ? Load(m + x) : V{};
            V dv2 = Load(d + x + kLanes), sv2 = Load(s + x + kLanes),
              mv2 = Op::kMask ? Load(m + x + kLanes) : V{};
            M::Hold(dv);
            M::Hold(sv);
            if (Op::kMask) M::Hold(mv);
            M::Hold(dv2);
            M::Hold(sv2);
            if (Op::kMask) M::Hold(mv2);
            typename M::Mask keep2;
            const V r = op.template Rule<M>(sv, dv, mv, keep);
            const V r2 = op.template Rule<M>(sv2, dv2, mv2, keep2);
            Store(d + x, M::Pick(keep, dv, r));
            Store(d + x + kLanes, M::Pick(keep2, dv2, r2));
        }
        for (; x + kLanes <= width; x += kLanes) {
            V dv = Load(d + x), sv = Load(s + x), mv = Op::kMask ? Load(m + x) : V{};
            M::Hold(dv);
            M::Hold(sv);
            if (Op::kMask) M::Hold(mv);
            const V r = op.template Rule<M>(sv, dv, mv, keep);
            Store(d + x, M::Pick(keep, dv, r));
        }
        if (x < width) {
            const auto part = static_cast<typename M::Mask>((uint32_t{1} << (width - x)) - 1);
            const V r = op.template Rule<M>(M::Load(part, s + x), M::Load(part, d + x),
                                            Op::kMask ? M::Load(part, m + x) : V{}, keep);
            M::Store(d + x, static_cast<typename M::Mask>(part & ~keep), r);
        }
        s = Advance(s, 2 * int64_t{width} + sourceStep);
        d = Advance(d, 2 * int64_t{width} + destinationStep);
        if (Op::kMask) m = Advance(m, 2 * int64_t{width} + maskStep);
    }
}

#endif

// The same-size loop of a rule, in the lane set's widest form of choices.
template <class Op>
void RunRule(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width, int32_t height,
             int32_t sourceStep, int32_t destinationStep, int32_t maskStep)
{
#if defined(__AVX512F__) && defined(__AVX512BW__)
    if constexpr (kLanes == 32) {
        RunSameRegisterMasks(op, s, d, m, width, height, sourceStep, destinationStep, maskStep);
        return;
    }
#endif
    RunSame(op, s, d, m, width, height, sourceStep, destinationStep, maskStep);
}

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
    V operator()(V s, V d, V m, V& keep) const { return Rule<VectorMasks>(s, d, m, keep); }
    template <class M>
    V Rule(V s, V d, V m, typename M::Mask& keep) const
    {
        keep = Keyed ? M::Same(s, key) : M::None();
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
// Pure blue blends half the destination with itself, h x a / 256 + h x (256 - a) / 256 per channel
// with h the destination's 8-bit value halved. That needs no operand of its own, only weights of
// its own. For an odd a it is h - 1 (h if h is 0), which is the destination's channel times
// 127 / 256 with no source term: pure blue has no red or green, and its blue is dropped where the
// source's blue is shifted into place, so only the destination's weight is selected. For an even
// a it is the destination's channel times a / 2 and times (256 - a) / 2: the destination is taken
// as the source and both weights are selected.
template <bool F565, bool Keyed, bool OddWeight = false>
struct TranslucentOp {
    static constexpr bool kMask = false;
    using L = Lanes8<F565>;
    V key, a, b, ag, bg, blueA, blueB, blueBG;
    TranslucentOp(uint16_t colourKey, uint32_t weight)
        : key(Splat(colourKey)),
          a(Splat(weight)),
          b(Splat(256 - weight)),
          ag(Splat(weight << L::kGreenShift)),
          bg(Splat((256 - weight) << L::kGreenShift)),
          blueA(Splat(weight % 2 ? 0 : weight / 2)),
          blueB(Splat(weight % 2 ? 127 : (256 - weight) / 2)),
          blueBG(Splat((weight % 2 ? 127 : (256 - weight) / 2) << L::kGreenShift))
    {
    }
    V operator()(V s, V d, V m, V& keep) const { return Rule<VectorMasks>(s, d, m, keep); }
    template <class M>
    V Rule(V s, V d, V, typename M::Mask& keep) const
    {
        if constexpr (!Keyed) {
            keep = M::Same(s, d);
            return L::BlendTop(L::TopR(s), L::InG(s), L::TopB(s), L::TopR(d), L::InG(d), L::TopB(d), a, b, ag,
                               bg);
        }
        keep = M::Either(M::Same(s, d), M::Same(s, key));
        if constexpr (OddWeight) {
            const typename M::Mask other = M::Differ(s, Splat(0x001F));
            return L::BlendTop(L::TopR(s), L::InG(s), M::template ShiftLeftWhere<11>(other, s), L::TopR(d),
                               L::InG(d), L::TopB(d), a, M::Pick(other, b, blueB), ag,
                               M::Pick(other, bg, blueBG));
        }
        const typename M::Mask blue = M::Same(s, Splat(0x001F));
        const V from = M::Pick(blue, d, s), wa = M::Pick(blue, blueA, a), wb = M::Pick(blue, blueB, b);
        return L::BlendTop(L::TopR(from), L::TopG(from), L::TopB(from), L::TopR(d), L::TopG(d), L::TopB(d),
                           wa, wb);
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
    V operator()(V s, V d, V m, V& keep) const { return Rule<VectorMasks>(s, d, m, keep); }
    template <class M>
    V Rule(V s, V d, V, typename M::Mask& keep) const
    {
        keep = M::Same(s, Splat(SpanKey(F565)));
        const V scaled = Full ? (F565 ? d : d & 0x7FFF)
                              : (MulHighU(d & kRed, w8) & kRed) | (MulHighU(d & kGreen, w8) & kGreen) |
                                    MulHighU(d & 31, w8);
        return M::Pick(M::Same(s, marker), scaled + tint, s);
    }
};

template <bool F565>
void TranslucentSame(const uint16_t* s, uint16_t* d, int32_t w, int32_t h, int32_t ss, int32_t ds, bool keyed,
                     uint16_t key, uint32_t a)
{
    if (keyed && a % 2)
        RunRule(TranslucentOp<F565, true, true>(key, a), s, d, nullptr, w, h, ss, ds, 0);
    else if (keyed)
        RunRule(TranslucentOp<F565, true>(key, a), s, d, nullptr, w, h, ss, ds, 0);
    else
        RunRule(TranslucentOp<F565, false>(key, a), s, d, nullptr, w, h, ss, ds, 0);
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
        RunRule(ShadowedOp<F565, true>{Splat(marker), V{}, Splat(tint)}, s, d, nullptr, w, h, ss, ds, 0);
    else
        RunRule(ShadowedOp<F565, false>{Splat(marker), Splat(weight << 8), Splat(tint)}, s, d, nullptr, w, h,
                ss, ds, 0);
}

template <bool F565, QFOwnAlpha K>
void OwnAlphaSame(const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t w, int32_t h, int32_t ss,
                  int32_t ds, int32_t ms, bool keyed, uint16_t key)
{
    if (keyed)
        RunRule(OwnAlphaOp<F565, K, true>{Splat(key)}, s, d, m, w, h, ss, ds, ms);
    else
        RunRule(OwnAlphaOp<F565, K, false>{Splat(key)}, s, d, m, w, h, ss, ds, ms);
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
