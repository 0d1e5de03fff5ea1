#pragma once
// The draw manager's surface calls that pictures and resources use: create, delete, size, lock
// and unlock by surface id, and the screen's 16-bit layout. The draw manager implements it; tests
// and tools use an in-memory one (tools/MemorySurfaceHost.h).

#include <cstdint>

#include "QFLibNG/QFViewport.h"

class QFSurfaceHost {
public:
    virtual ~QFSurfaceHost() = default;

    // Placement 0 or 1 system memory, 2 video memory, 8 AGP; -1 on failure.
    virtual int32_t CreateSurface(uint16_t width, uint16_t height, uint32_t placement) = 0;
    virtual bool DeleteSurface(int32_t id) = 0;
    virtual uint16_t GetSurfaceWidth(int32_t id) = 0;
    virtual uint16_t GetSurfaceHeight(int32_t id) = 0;
    virtual bool LockViewport(int32_t id, QFViewport& viewport) = 0;
    virtual bool Unlock(int32_t id) = 0;
    // 16 for a 5-6-5 screen, 15 for 5-5-5.
    virtual uint16_t BitDepth() const = 0;
};
