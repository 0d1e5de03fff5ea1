#pragma once
// The inner loops of the software effects: rectangles (or rows) of 16-bit pixels in locked
// memory, combined pixel by pixel with a source, a mask or a colour. Every effect exists for
// 5-6-5 and 5-5-5 and in three scales:
//   same size: width and height in pixels, steps in bytes added after each row (pitch - 2 x width);
//   x2:        width and height of the destination, pitches in bytes; each source pixel becomes a
//              2 x 2 block computed from the block's top-left destination pixel (an odd last
//              column or row stays unwritten);
//   Half:      width and height of the destination, pitches in bytes; reads the source (and
//              mask) pixel at twice the destination's column and row.
// A width or height of 0 or less draws nothing. Keyed routines leave the destination where the
// source is pure green of the format (0x07C0, 0x03E0). The arithmetic per channel, results
// rounded down (c a 5- or 6-bit channel):
//   SpanShade, SpanShadeKeyed: source == marker: d x level / 256 (level 0..256); else copy.
//   SpanAlphaMask: a = min(mask >> 9, 63) in 5-6-5, min(mask >> 8, 63) in 5-5-5;
//                  (s x a + d x (64 - a)) / 64.
//   SpanDarkenMask: a = 2 x mask blue; d x a / 64.
//   SpanBlendMask:  a = 2 x mask blue; (s x a + d x (64 - a)) / 64.
//   SpanBlendSelf:  a = 2 x source blue; (s x (64 - a) + d x a) / 64.
//   SpanTint:       (c x level + 32 x k) / 256 for 5-bit channels, (g x level + 64 x k) / 256 for
//                   the 6-bit green, k the colour's 8-bit channel (blue 0-7, green 8-15, red 16-23).
// Results that leave a channel's range wrap within the channel. The computed pixels of 5-5-5
// have bit 15 clear; copied pixels keep theirs.

#include <cstdint>

// Source, destination, width, height, source step, destination step, shade level, marker.
#define QF_SPAN_SHADE_ARGS                                                                            \
    const uint16_t *source, uint16_t *destination, int32_t width, int32_t height, int32_t sourceStep, \
        int32_t destinationStep, uint32_t level, uint16_t marker
// Source, destination, mask, width, height, source, destination and mask steps.
#define QF_SPAN_MASK_ARGS                                                                               \
    const uint16_t *source, uint16_t *destination, const uint16_t *mask, int32_t width, int32_t height, \
        int32_t sourceStep, int32_t destinationStep, int32_t maskStep
#define QF_SPAN_SELF_ARGS                                                                             \
    const uint16_t *source, uint16_t *destination, int32_t width, int32_t height, int32_t sourceStep, \
        int32_t destinationStep
// One row: count source pixels; x2 writes the second row at destination + destinationPitch.
#define QF_SPAN_TINT_ARGS                                                                                    \
    const uint16_t *source, uint16_t *destination, int32_t destinationPitch, int32_t count, uint32_t colour, \
        uint32_t level

#define QF_SPAN_FAMILY(name, args) \
    void name##565(args);          \
    void name##565x2(args);        \
    void name##565Half(args);      \
    void name##555(args);          \
    void name##555x2(args);        \
    void name##555Half(args);

QF_SPAN_FAMILY(SpanShade, QF_SPAN_SHADE_ARGS)
QF_SPAN_FAMILY(SpanShadeKeyed, QF_SPAN_SHADE_ARGS)
QF_SPAN_FAMILY(SpanAlphaMask, QF_SPAN_MASK_ARGS)
QF_SPAN_FAMILY(SpanDarkenMask, QF_SPAN_MASK_ARGS)
QF_SPAN_FAMILY(SpanBlendMask, QF_SPAN_MASK_ARGS)
QF_SPAN_FAMILY(SpanBlendSelf, QF_SPAN_SELF_ARGS)
QF_SPAN_FAMILY(SpanTint, QF_SPAN_TINT_ARGS)

#undef QF_SPAN_FAMILY

using QFSpanShadeRoutine = void (*)(QF_SPAN_SHADE_ARGS);
using QFSpanMaskRoutine = void (*)(QF_SPAN_MASK_ARGS);
using QFSpanSelfRoutine = void (*)(QF_SPAN_SELF_ARGS);
using QFSpanTintRoutine = void (*)(QF_SPAN_TINT_ARGS);

// The three scales, in the order of the routine tables below.
enum class QFSpanScale : uint8_t { Same, Double, Half };

// The six routines of a family, indexed [5-6-5 ? 0 : 1][scale].
struct QFSpanTables {
    static const QFSpanShadeRoutine shade[2][3];
    static const QFSpanShadeRoutine shadeKeyed[2][3];
    static const QFSpanMaskRoutine alphaMask[2][3];
    static const QFSpanMaskRoutine darkenMask[2][3];
    static const QFSpanMaskRoutine blendMask[2][3];
    static const QFSpanSelfRoutine blendSelf[2][3];
    static const QFSpanTintRoutine tint[2][3];
};

// One complete set of the routines, built for one instruction set, in the tables' order.
struct QFSpanRoutines {
    const char* name;
    QFSpanShadeRoutine shade[2][3];
    QFSpanShadeRoutine shadeKeyed[2][3];
    QFSpanMaskRoutine alphaMask[2][3];
    QFSpanMaskRoutine darkenMask[2][3];
    QFSpanMaskRoutine blendMask[2][3];
    QFSpanSelfRoutine blendSelf[2][3];
    QFSpanTintRoutine tint[2][3];
};

// The sets this processor can run, the baseline (SSE2 on x86-64) first. The named routines and
// the tables above run the last of them, chosen once at the first call; tests run each.
const QFSpanRoutines* const* QFSpanRoutineSets(int& count);

// The colour key of a format: pure green.
constexpr uint16_t SpanKey(bool is565) { return is565 ? 0x07C0 : 0x03E0; }
