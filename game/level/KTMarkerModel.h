#pragma once
// The preparation both markers share: a two-row animation table, row 0 filled from a frame
// resource, a drawing surface of the frame's size and a footprint centred on the map position.

#include <cstdint>

class KTLevelCanvas;
class KTLevelFrames;
class KTLevelSprite;

// Returns the drawing surface's id; an old surface (not -1) is deleted first.
int32_t KTPrepareMarkerModel(KTLevelSprite& sprite, KTLevelCanvas& canvas, KTLevelFrames& frames, uint32_t resource,
                             uint16_t frameCount, int32_t oldSurface);
