#pragma once
// The view of a locked surface: every software drawing goes through one. LockViewport fills
// every field; rows are pitch bytes apart, which may be more than twice the width.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

struct QFViewport {
    int32_t surfaceId = -1;
    uint16_t width = 0;
    uint16_t height = 0;
    int32_t pitch = 0;       // bytes from one row to the next
    uint16_t bitDepth = 16;  // 16 for 5-6-5, 15 for 5-5-5
    uint16_t colourKey = 0;
    uint16_t* pixels = nullptr;
    uint8_t locked = 0;

    uint16_t* Row(int32_t y) const
    {
        return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(pixels) +
                                           static_cast<intptr_t>(y) * pitch);
    }
    // The pixel at the point, its coordinates truncated toward zero.
    uint16_t* PixelAddress(const QFGeoPoint2D& p) const
    {
        return pixels + static_cast<intptr_t>(static_cast<int32_t>(p.x)) +
               static_cast<intptr_t>(static_cast<int32_t>(p.y)) * (pitch / 2);
    }
    uint16_t PixelAt(uint16_t x, uint16_t y) const
    {
        return pixels[x + static_cast<intptr_t>(y) * (pitch / 2)];
    }
};
