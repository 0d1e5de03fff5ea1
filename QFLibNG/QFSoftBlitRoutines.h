#pragma once
// The software blits' own lane loops (the translucent, alpha-channel and shadowed ones, unscaled
// and doubled) as a table per instruction set, as the span routines have them; the blits run
// the last set this processor can run, chosen once, and tests run each.

#include <cstdint>

// The alpha channel of the blits' own alpha loops: which channel of the alpha surface, widened
// how to 8 bits.
enum class QFOwnAlpha : uint8_t { Red5x8, Green5x8, Green5x16, Green6x4, Green6Half8, Green6Half16 };
constexpr int kQFOwnAlphaKinds = 6;

// Tables indexed [5-6-5 ? 0 : 1] (and [channel]). The shadowed loop takes a weight of 0 to 256 and
// the tint's widened channels as the blit makes them from 256 - weight. Same size: steps in bytes added after
// each row; x2: the destination's width and height, pitches in bytes (QFSpanBlit.h's scales).
struct QFSoftBlitRoutines {
    using Translucent = void (*)(const uint16_t* source, uint16_t* destination, int32_t width, int32_t height,
                                 int32_t sourceStep, int32_t destinationStep, bool keyed, uint16_t key,
                                 uint32_t weight);
    using TranslucentDouble = void (*)(const uint16_t* source, uint16_t* destination, int32_t width,
                                       int32_t height, int32_t sourcePitch, int32_t destinationPitch,
                                       uint32_t weight);
    using Shadowed = void (*)(const uint16_t* source, uint16_t* destination, int32_t width, int32_t height,
                              int32_t sourceStep, int32_t destinationStep, uint16_t marker, uint32_t weight,
                              uint32_t tintRed, uint32_t tintGreen, uint32_t tintBlue);
    using OwnAlpha = void (*)(const uint16_t* source, uint16_t* destination, const uint16_t* alpha,
                              int32_t width, int32_t height, int32_t sourceStep, int32_t destinationStep,
                              int32_t alphaStep, bool keyed, uint16_t key);

    const char* name;
    Translucent translucent[2];
    TranslucentDouble translucentDouble[2];
    Shadowed shadowed[2];
    OwnAlpha ownAlpha[2][kQFOwnAlphaKinds];
    OwnAlpha ownAlphaDouble[2][kQFOwnAlphaKinds];
};

// The sets this processor can run, the baseline (SSE2 on x86-64) first.
const QFSoftBlitRoutines* const* QFSoftBlitRoutineSets(int& count);
// The AVX2 set, built in the AVX2 span routines' file; null where the build has none.
const QFSoftBlitRoutines* QFSoftBlitRoutinesAvx2();
// The AVX-512 (F and BW) set, built in the AVX-512 span routines' file; null where the build has
// none.
const QFSoftBlitRoutines* QFSoftBlitRoutinesAvx512();
