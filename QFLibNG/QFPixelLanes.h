#pragma once
// Eight 16-bit pixels in one vector register (SSE2 on x86-64, NEON elsewhere) and the row loop
// that runs a pixel operation over them; the span routines and the software blits share them.
// Rows end with the same vector code run on a zero-padded copy of their last pixels, so a row's
// tail gives the bits of its body.
//
// An operation is a type with `static constexpr bool kMask` (whether it reads a third surface)
// and `V8 operator()(V8 source, V8 destination, V8 mask, V8& keep) const`, which gives the
// computed pixels and sets keep to all ones in the lanes whose destination stays.

#include <cstdint>
#include <cstring>

namespace qfpixel {

typedef uint16_t V8 __attribute__((vector_size(16)));

constexpr int kLanes = 8;

inline V8 Load(const uint16_t* p)
{
    V8 v;
    std::memcpy(&v, p, sizeof v);
    return v;
}
inline void Store(uint16_t* p, V8 v) { std::memcpy(p, &v, sizeof v); }
inline V8 Splat(uint32_t x) { return V8{} + static_cast<uint16_t>(x); }
inline V8 Equal(V8 a, V8 b) { return reinterpret_cast<V8>(a == b); }
inline V8 Select(V8 mask, V8 yes, V8 no) { return (yes & mask) | (no & ~mask); }
inline V8 EvenLanes(V8 a, V8 b) { return __builtin_shufflevector(a, b, 0, 2, 4, 6, 8, 10, 12, 14); }
inline V8 DoubleLow(V8 a) { return __builtin_shufflevector(a, a, 0, 0, 1, 1, 2, 2, 3, 3); }
inline V8 DoubleHigh(V8 a) { return __builtin_shufflevector(a, a, 4, 4, 5, 5, 6, 6, 7, 7); }

inline const uint16_t* Advance(const uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(p) + bytes);
}
inline uint16_t* Advance(uint16_t* p, int64_t bytes) { return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes); }

// The last n (< 8) pixels of a row through the same vector code.
template <class Op>
V8 Partial(const Op& op, const uint16_t* s, const uint16_t* d, const uint16_t* m, int n, V8& keep)
{
    uint16_t sb[kLanes] = {}, db[kLanes] = {}, mb[kLanes] = {};
    std::memcpy(sb, s, 2 * n);
    std::memcpy(db, d, 2 * n);
    if (Op::kMask) std::memcpy(mb, m, 2 * n);
    return op(Load(sb), Load(db), Load(mb), keep);
}

template <class Op>
void RunSame(const Op& op, const uint16_t* s, uint16_t* d, const uint16_t* m, int32_t width, int32_t height,
             int32_t sourceStep, int32_t destinationStep, int32_t maskStep)
{
    for (int32_t y = 0; y < height; ++y) {
        int32_t x = 0;
        V8 keep;
        for (; x + kLanes <= width; x += kLanes) {
            const V8 dv = Load(d + x);
            const V8 r = op(Load(s + x), dv, Op::kMask ? Load(m + x) : V8{}, keep);
            Store(d + x, Select(keep, dv, r));
        }
        if (x < width) {
            const int n = width - x;
            const V8 r = Partial(op, s + x, d + x, Op::kMask ? m + x : nullptr, n, keep);
            for (int i = 0; i < n; ++i)
                if (!keep[i]) d[x + i] = r[i];
        }
        s = Advance(s, 2 * int64_t{width} + sourceStep);
        d = Advance(d, 2 * int64_t{width} + destinationStep);
        if (Op::kMask) m = Advance(m, 2 * int64_t{width} + maskStep);
    }
}

}  // namespace qfpixel
