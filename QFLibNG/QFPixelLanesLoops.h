// The row loops of the pixel lanes, written against the names of the lane set that includes
// this file inside its namespace: V, kLanes, Load, Store, EvenLanes, LastEvenLanes, DoubleLow,
// DoubleHigh and Select. QFPixelLanes.h includes it for eight lanes; the AVX2 and AVX-512 span
// routines include it for sixteen and thirty-two, each in a namespace of its own. It includes
// nothing itself.

// A row pointer moved by a step in bytes (steps need not be whole pixels).
inline const uint16_t* Advance(const uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(p) + bytes);
}
inline uint16_t* Advance(uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// The last n (< kLanes) pixels of a row through the same vector code.
template <class Op>
V Partial(const Op& op, const uint16_t* s, const uint16_t* d, const uint16_t* m, int n, V& keep)
{
    uint16_t sb[kLanes] = {}, db[kLanes] = {}, mb[kLanes] = {};
    __builtin_memcpy(sb, s, 2 * n);
    __builtin_memcpy(db, d, 2 * n);
    if (Op::kMask) __builtin_memcpy(mb, m, 2 * n);
    return op(Load(sb), Load(db), Load(mb), keep);
}

// Same size: steps in bytes added after each row.
template <class Op>
void RunSame(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width, int32_t height,
             int32_t sourceStep, int32_t destinationStep, int32_t maskStep)
{
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        V keep;
        for (; x + kLanes <= width; x += kLanes) {
            const V dv = Load(d + x);
            const V r = op(Load(s + x), dv, Op::kMask ? Load(m + x) : V{}, keep);
            Store(d + x, Select(keep, dv, r));
        }
        if (x < width) {
            const int n = width - x;
            const V r = Partial(op, s + x, d + x, Op::kMask ? m + x : nullptr, n, keep);
            for (int i = 0; i < n; ++i)
                if (!keep[i]) d[x + i] = r[i];
        }
        s = Advance(s, 2 * int64_t{width} + sourceStep);
        d = Advance(d, 2 * int64_t{width} + destinationStep);
        if (Op::kMask) m = Advance(m, 2 * int64_t{width} + maskStep);
    }
}

// x2: width and height of the destination, pitches in bytes; each source (and mask) pixel gives
// the 2 x 2 block computed from the block's top-left destination pixel; an odd last column or
// row stays unwritten.
template <class Op>
void RunDouble(const Op& op, const uint16_t* source, uint16_t* destination, const uint16_t* mask,
               int32_t width, int32_t height, int32_t sourcePitch, int32_t destinationPitch,
               int32_t maskPitch)
{
    const int32_t blocks = width / 2;
    for (int32_t j = 0; j < height / 2; ++j) {
        const uint16_t* s = Advance(source, int64_t{j} * sourcePitch);
        const uint16_t* m = Op::kMask ? Advance(mask, int64_t{j} * maskPitch) : nullptr;
        uint16_t* top = Advance(destination, int64_t{2} * j * destinationPitch);
        uint16_t* bottom = Advance(top, destinationPitch);
        int32_t i = 0;
        V keep;
        for (; i + kLanes <= blocks; i += kLanes) {
            const V t0 = Load(top + 2 * i), t1 = Load(top + 2 * i + kLanes);
            const V r = op(Load(s + i), EvenLanes(t0, t1), Op::kMask ? Load(m + i) : V{}, keep);
            const V rl = DoubleLow(r), rh = DoubleHigh(r), kl = DoubleLow(keep), kh = DoubleHigh(keep);
            Store(top + 2 * i, Select(kl, t0, rl));
            Store(top + 2 * i + kLanes, Select(kh, t1, rh));
            Store(bottom + 2 * i, Select(kl, Load(bottom + 2 * i), rl));
            Store(bottom + 2 * i + kLanes, Select(kh, Load(bottom + 2 * i + kLanes), rh));
        }
        if (i < blocks) {
            const int n = blocks - i;
            uint16_t db[kLanes] = {};
            for (int k = 0; k < n; ++k) db[k] = top[2 * (i + k)];
            const V r = Partial(op, s + i, db, Op::kMask ? m + i : nullptr, n, keep);
            for (int k = 0; k < n; ++k) {
                if (keep[k]) continue;
                const int32_t x = 2 * (i + k);
                top[x] = top[x + 1] = bottom[x] = bottom[x + 1] = r[k];
            }
        }
    }
}

// Half: width and height of the destination, pitches in bytes; reads the source (and mask)
// pixel at twice the destination's column and row.
template <class Op>
void RunHalf(const Op& op, const uint16_t* source, uint16_t* destination, const uint16_t* mask, int32_t width,
             int32_t height, int32_t sourcePitch, int32_t destinationPitch, int32_t maskPitch)
{
    for (int32_t j = 0; j < height; ++j) {
        const uint16_t* s = Advance(source, int64_t{2} * j * sourcePitch);
        const uint16_t* m = Op::kMask ? Advance(mask, int64_t{2} * j * maskPitch) : nullptr;
        uint16_t* d = Advance(destination, int64_t{j} * destinationPitch);
        int32_t i = 0;
        V keep;
        // The pair loads reach one pixel past the last one read, so the last full group loads
        // its second half one pixel early and takes the odd lanes. Every other row is skipped,
        // which the processor's own prefetching follows badly: the source and mask rows two
        // reads ahead are asked for while this one is worked on.
        // The destination row two ahead is asked for as well, for writing, once every 32 pixels
        // (a cache line).
        // The last two rows ask for their own, which keeps the branch out of the loop.
        const int64_t ahead = j + 2 < height ? 4 : 0;
        const uint16_t* sNext = Advance(s, ahead * sourcePitch);
        const uint16_t* mNext = Op::kMask ? Advance(m, ahead * maskPitch) : nullptr;
        uint16_t* dNext = Advance(d, ahead / 2 * destinationPitch);
        for (; i + kLanes < width; i += kLanes) {
            __builtin_prefetch(sNext + 2 * i);
            if (Op::kMask) __builtin_prefetch(mNext + 2 * i);
            if (i % 32 == 0) __builtin_prefetch(dNext + i, 1);
            const V sv = EvenLanes(Load(s + 2 * i), Load(s + 2 * i + kLanes));
            const V dv = Load(d + i);
            V r;
            if constexpr (requires { Op::HalfWeight(sv, dv); })
                r = op.Weighted(sv, dv, Op::HalfWeight(Load(m + 2 * i), Load(m + 2 * i + kLanes)), keep);
            else
                r = op(sv, dv, Op::kMask ? EvenLanes(Load(m + 2 * i), Load(m + 2 * i + kLanes)) : V{}, keep);
            Store(d + i, Select(keep, dv, r));
        }
        if (i + kLanes == width) {
            const V sv = LastEvenLanes(Load(s + 2 * i), Load(s + 2 * i + kLanes - 1));
            const V mv = Op::kMask ? LastEvenLanes(Load(m + 2 * i), Load(m + 2 * i + kLanes - 1)) : V{};
            const V dv = Load(d + i);
            const V r = op(sv, dv, mv, keep);
            Store(d + i, Select(keep, dv, r));
            i += kLanes;
        }
        if (i < width) {
            const int n = width - i;
            uint16_t sb[kLanes] = {}, mb[kLanes] = {};
            for (int k = 0; k < n; ++k) {
                sb[k] = s[2 * (i + k)];
                if (Op::kMask) mb[k] = m[2 * (i + k)];
            }
            const V r = Partial(op, sb, d + i, mb, n, keep);
            for (int k = 0; k < n; ++k)
                if (!keep[k]) d[i + k] = r[k];
        }
    }
}
