/*
 * Computes the span routines' results pixel by pixel, in plain integer arithmetic. Rect walks a
 * rectangle at one of three scales and asks Apply for each result, which picks the family's rule
 * and may leave the destination alone. Tint walks a single row and writes every pixel it reaches.
 * The pixel functions split a pixel into channels, do the sum and pack it again.
 */
#include "QFLibNG/QFSpanReference.h"

namespace QFSpanReference {
namespace {

struct Channels {
    uint32_t r, g, b;
};

Channels Unpack(bool is565, uint16_t p)
{
    if (is565) return {uint32_t(p) >> 11u, (uint32_t(p) >> 5u) & 63u, p & 31u};
    // Bit 15 is dropped here and Pack leaves it clear, so computed 5-5-5 pixels lose it, while a
    // source pixel that Shade copies keeps it.
    return {(uint32_t(p) >> 10u) & 31u, (uint32_t(p) >> 5u) & 31u, p & 31u};
}

// Masks instead of clamping: a red of 40 becomes 8, without touching the other channels.
uint16_t Pack(bool is565, Channels c)
{
    if (is565) return static_cast<uint16_t>(((c.r & 31u) << 11) | ((c.g & 63u) << 5) | (c.b & 31u));
    return static_cast<uint16_t>(((c.r & 31u) << 10) | ((c.g & 31u) << 5) | (c.b & 31u));
}

// Counts bytes, not pixels, because steps and pitches are given in bytes.
const uint16_t* Advance(const uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<const uint16_t*>(reinterpret_cast<const uint8_t*>(p) + bytes);
}
uint16_t* Advance(uint16_t* p, int64_t bytes)
{
    return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(p) + bytes);
}

// The pixel rule of a family: writes the result to out, or returns false where the destination
// stays as it is.
bool Apply(Family family, bool is565, uint16_t s, uint16_t d, uint16_t m, uint32_t level, uint16_t marker,
           uint16_t& out)
{
    const uint16_t key = SpanKey(is565);
    switch (family) {
        case Family::Shade:
            out = s == marker ? ShadePixel(is565, d, level) : s;
            return true;
        case Family::ShadeKeyed:
            // The key is tested before the marker, so if the two are equal the destination stays
            // unshaded.
            if (s == key) return false;
            out = s == marker ? ShadePixel(is565, d, level) : s;
            return true;
        case Family::AlphaMask:
            if (s == key) return false;
            out = BlendPixel(is565, s, d, AlphaMaskWeight(is565, m));
            return true;
        case Family::DarkenMask:
            if (s == key) return false;
            // Blending towards black with this weight leaves d x (mask blue) / 32: a blue of 16
            // halves d, and 0 gives black.
            out = BlendPixel(is565, 0, d, 64 - 2 * (m & 31u));
            return true;
        case Family::BlendMask:
            if (s == key) return false;
            out = BlendPixel(is565, s, d, 2 * (m & 31u));
            return true;
        case Family::BlendSelf:
            if (s == key) return false;
            // The source's own blue sets its weight: 0 replaces the destination, 31 leaves the
            // source 2 parts in 64.
            out = BlendPixel(is565, s, d, 64 - 2 * (s & 31u));
            return true;
    }
    return false;
}

}  // namespace

uint16_t ShadePixel(bool is565, uint16_t d, uint32_t level)
{
    const Channels c = Unpack(is565, d);
    // Levels may be any 32-bit value, so the product needs 64 bits.
    const uint64_t l = level;
    return Pack(is565, {static_cast<uint32_t>(c.r * l / 256), static_cast<uint32_t>(c.g * l / 256),
                        static_cast<uint32_t>(c.b * l / 256)});
}

uint16_t BlendPixel(bool is565, uint16_t s, uint16_t d, uint32_t a)
{
    const Channels cs = Unpack(is565, s);
    const Channels cd = Unpack(is565, d);
    // a must not exceed 64, or this unsigned difference wraps. With s = 31, d = 10 and a = 16 a
    // channel gives (496 + 480) / 64 = 15.
    const uint32_t b = 64 - a;
    return Pack(is565, {(cs.r * a + cd.r * b) / 64, (cs.g * a + cd.g * b) / 64, (cs.b * a + cd.b * b) / 64});
}

uint16_t TintPixel(bool is565, uint16_t s, uint32_t colour, uint32_t level)
{
    const Channels c = Unpack(is565, s);
    const uint64_t t = level;
    const uint64_t kr = (colour >> 16) & 0xFF, kg = (colour >> 8) & 0xFF, kb = colour & 0xFF;
    // Brings an 8-bit colour component to the channel's width. The sum can overflow and then wraps
    // in Pack: red 31 at level 256 plus 255 gives 62, stored as 30.
    const uint64_t greenScale = is565 ? 64 : 32;
    return Pack(is565, {static_cast<uint32_t>((c.r * t + 32 * kr) / 256),
                        static_cast<uint32_t>((c.g * t + greenScale * kg) / 256),
                        static_cast<uint32_t>((c.b * t + 32 * kb) / 256)});
}

uint32_t AlphaMaskWeight(bool is565, uint16_t m)
{
    const uint32_t a = is565 ? m >> 9u : m >> 8u;
    // The limit keeps at least 1/64 of the destination, even under the highest mask values.
    return a < 63 ? a : 63;
}

void Rect(Family family, bool is565, QFSpanScale scale, const uint16_t* source, uint16_t* destination,
          const uint16_t* mask, int32_t width, int32_t height, int32_t sourceArg, int32_t destinationArg,
          int32_t maskArg, uint32_t level, uint16_t marker)
{
    if (width <= 0 || height <= 0) return;
    const bool masked =
        family == Family::AlphaMask || family == Family::DarkenMask || family == Family::BlendMask;
    // Serves the pitch-based scales. Without a mask family it yields 0 and never touches the
    // pointer, which may be null.
    auto maskAt = [&](int64_t row, int64_t col) -> uint16_t {
        return masked ? Advance(mask, row * maskArg)[col] : 0;
    };
    uint16_t out = 0;
    switch (scale) {
        case QFSpanScale::Same:
            for (int32_t y = 0; y < height; ++y) {
                for (int32_t x = 0; x < width; ++x)
                    if (Apply(family, is565, source[x], destination[x], masked ? mask[x] : 0, level, marker,
                              out))
                        destination[x] = out;
                // A same-size step runs from the end of one row to the start of the next, hence
                // the added row width.
                source = Advance(source, 2 * width + sourceArg);
                destination = Advance(destination, 2 * width + destinationArg);
                if (masked) mask = Advance(mask, 2 * width + maskArg);
            }
            return;
        case QFSpanScale::Double:
            // Width and height count destination pixels here, so an odd last row or column stays
            // untouched.
            for (int32_t j = 0; j < height / 2; ++j) {
                uint16_t* top = Advance(destination, int64_t{2} * j * destinationArg);
                uint16_t* bottom = Advance(top, destinationArg);
                const uint16_t* s = Advance(source, int64_t{j} * sourceArg);
                for (int32_t i = 0; i < width / 2; ++i) {
                    // Only the block's top left destination pixel is read; its result fills all
                    // four, or all four stay.
                    if (!Apply(family, is565, s[i], top[2 * i], maskAt(j, i), level, marker, out)) continue;
                    top[2 * i] = top[2 * i + 1] = bottom[2 * i] = bottom[2 * i + 1] = out;
                }
            }
            return;
        case QFSpanScale::Half:
            for (int32_t j = 0; j < height; ++j) {
                uint16_t* d = Advance(destination, int64_t{j} * destinationArg);
                // Sizes are again the destination's; source and mask are sampled at even rows and
                // columns.
                const uint16_t* s = Advance(source, int64_t{2} * j * sourceArg);
                for (int32_t i = 0; i < width; ++i)
                    if (Apply(family, is565, s[2 * i], d[i], maskAt(2 * j, 2 * i), level, marker, out))
                        d[i] = out;
            }
            return;
    }
}

void Tint(bool is565, QFSpanScale scale, const uint16_t* source, uint16_t* destination,
          int32_t destinationPitch, int32_t count, uint32_t colour, uint32_t level)
{
    if (count <= 0) return;
    switch (scale) {
        case QFSpanScale::Same:
            for (int32_t i = 0; i < count; ++i) destination[i] = TintPixel(is565, source[i], colour, level);
            return;
        case QFSpanScale::Double: {
            uint16_t* second = Advance(destination, destinationPitch);
            for (int32_t i = 0; i < count; ++i) {
                const uint16_t v = TintPixel(is565, source[i], colour, level);
                destination[2 * i] = destination[2 * i + 1] = second[2 * i] = second[2 * i + 1] = v;
            }
            return;
        }
        case QFSpanScale::Half:
            // Here count is in source pixels: 5 writes two pixels, from source 0 and 2.
            for (int32_t i = 0; i < count / 2; ++i)
                destination[i] = TintPixel(is565, source[2 * i], colour, level);
            return;
    }
}

}  // namespace QFSpanReference
