#pragma once
// The draw manager's software blits over locked viewports: alpha blits through a third surface,
// translucent, shaded and shadowed blits. The draw manager locks the surfaces by id and calls
// these; they need nothing but the viewports.
//
// Every blit is clipped to its source, its destination (and the alpha surface): nothing is read
// or written outside a viewport, whatever the boxes say. A blit whose visible part is empty
// draws nothing and still succeeds; refused requests (an empty destination rectangle, a flag
// combination or stretch without a routine) warn and give false.

#include <cstdint>

#include "QFLibNG/QFViewport.h"

struct QFSoftBlitRoutines;

// A rectangle of a surface in pixels, max corner exclusive (the fields of a 2-D bounding box).
struct QFBlitBox {
    float minX = 0, minY = 0, maxX = 0, maxY = 0;
};

// Flag bits of the alpha blit.
enum : uint32_t {
    QFALPHA_TRANSPARENT = 0x0001,
    QFALPHA_DESTPRIMARY = 0x0008,    // accepted; every lock names id 0 as the back buffer
    QFALPHA_SOURCEPRIMARY = 0x0010,  // likewise
    QFALPHA_RED = 0x0100,
    QFALPHA_GREEN = 0x0200,
    QFALPHA_BLUE = 0x0400,  // the default channel
    QFALPHA_INVERSE = 0x1000,
    QFALPHA_SHADOW = 0x2000,
    QFALPHA_UNUSEDCHANNEL = 0x4000,
    QFALPHA_STRETCHING = 0x8000,
    QFALPHA_FORMAT555 = 0x10000,
    QFALPHA_FORMAT565 = 0x20000,
};

class QFSoftBlit {
public:
    // The unscaled loops, and the stretches of exactly 2 that draw whole blocks, run eight (SSE2),
    // sixteen (AVX2) or thirty-two (AVX-512) pixels at a time; tests switch on the one-pixel loops
    // (the stretched walk) they are held to.
    static void SetReferenceLoops(bool on);
    // The lane loops' instruction set (one of QFSoftBlitRoutineSets), null for the widest the
    // processor runs, which is the default; for tests.
    static void ChooseLoops(const QFSoftBlitRoutines* set);

    // The variant key of an alpha blit: the channel default and the format code (of the
    // destination's bit depth when the flags carry none) added, the primary bits removed.
    static uint32_t AlphaVariantKey(uint32_t flags, uint16_t bitDepth);

    // Weights each pixel by a channel of the alpha surface, read at the source's coordinates.
    // False for an empty destination rectangle, a flag combination without a routine, or a
    // stretch other than 2 or 0.5 where only those exist.
    static bool AlphaBlit(const QFViewport& source, const QFBlitBox* sourceBox, const QFViewport& destination,
                          const QFBlitBox* destinationBox, const QFViewport& alpha, uint32_t flags);

    // Blends the source over the destination at percent (0 to 100); with flag 0x0001 key pixels
    // are left out and pure blue darkens the destination to half.
    static bool Translucent(const QFViewport& source, const QFBlitBox* sourceBox,
                            const QFViewport& destination, const QFBlitBox* destinationBox, uint16_t percent,
                            uint32_t flags);

    // Copies the source (with flag 0x0001 leaving out the key) and darkens the destination by
    // percent where the source is the marker; stretches of 2 and 0.5 only.
    static bool Software(const QFViewport& source, const QFBlitBox* sourceBox, const QFViewport& destination,
                         const QFBlitBox* destinationBox, uint16_t marker, uint16_t percent, uint32_t flags);

    // Copies the source leaving out the key, and tints the destination toward tint by percent
    // where the source is the marker. Unscaled: a source of another size than the destination
    // rectangle warns, draws the part both hold and gives false.
    static bool Shadowed(const QFViewport& source, const QFBlitBox* sourceBox, const QFViewport& destination,
                         const QFBlitBox* destinationBox, uint16_t marker, uint16_t percent, uint16_t tint,
                         uint32_t flags);
};
