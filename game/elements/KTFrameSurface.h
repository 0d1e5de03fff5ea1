#pragma once
// The surface an element renders its sprite's current frame into before the scene takes it: kept
// between frames, made again only when the frame outgrows it.

#include <cstdint>

class KTSprite;

// The surface in `surface` (-1 for none yet) fitted to the sprite's frame, keyed with the colour
// key; -1 without a draw manager or with an empty frame.
int32_t FitFrameSurface(const KTSprite& sprite, int32_t& surface, uint16_t colourKey);
