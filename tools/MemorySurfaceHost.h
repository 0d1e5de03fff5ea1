#pragma once
// Surfaces in plain memory behind the draw manager's surface calls, for tests, tools and fuzz
// targets that must run without a display.

#include <cstddef>
#include <cstdint>
#include <map>
#include <vector>

#include "QFLibNG/QFSurfaceHost.h"

namespace fixtures {

class MemorySurfaceHost : public QFSurfaceHost {
public:
    struct Surface {
        uint16_t width = 0;
        uint16_t height = 0;
        uint32_t placement = 0;
        bool locked = false;
        std::vector<uint16_t> pixels;
    };

    explicit MemorySurfaceHost(uint16_t bitDepth = 16) : m_bitDepth(bitDepth) {}

    int32_t CreateSurface(uint16_t width, uint16_t height, uint32_t placement) override;
    bool DeleteSurface(int32_t id) override;
    uint16_t GetSurfaceWidth(int32_t id) override;
    uint16_t GetSurfaceHeight(int32_t id) override;
    bool LockViewport(int32_t id, QFViewport& viewport) override;
    bool Unlock(int32_t id) override;
    uint16_t BitDepth() const override { return m_bitDepth; }

    const Surface* Find(int32_t id) const;
    size_t Count() const { return m_surfaces.size(); }
    // The next creation fails, as when memory runs out.
    void FailNextCreate() { m_failNext = true; }

private:
    uint16_t m_bitDepth;
    int32_t m_nextId = 2;
    bool m_failNext = false;
    std::map<int32_t, Surface> m_surfaces;
};

}  // namespace fixtures
