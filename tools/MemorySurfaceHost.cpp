/*
 * Keeps each surface as a vector of 16-bit pixels in a map keyed by id, and hands out a raw
 * pointer to the pixels while the surface is locked. Ids rise by one with each creation and are
 * not reused, so the id of a deleted surface is simply not found.
 */
#include "tools/MemorySurfaceHost.h"

namespace fixtures {

int32_t MemorySurfaceHost::CreateSurface(uint16_t width, uint16_t height, uint32_t placement)
{
    // The request to fail covers one call and uses up no id.
    if (m_failNext) {
        m_failNext = false;
        return -1;
    }
    Surface s{width, height, placement, false, std::vector<uint16_t>(static_cast<size_t>(width) * height)};
    m_surfaces.emplace(m_nextId, std::move(s));
    return m_nextId++;
}

bool MemorySurfaceHost::DeleteSurface(int32_t id) { return m_surfaces.erase(id) != 0; }

const MemorySurfaceHost::Surface* MemorySurfaceHost::Find(int32_t id) const
{
    auto it = m_surfaces.find(id);
    return it == m_surfaces.end() ? nullptr : &it->second;
}

uint16_t MemorySurfaceHost::GetSurfaceWidth(int32_t id)
{
    const Surface* s = Find(id);
    return s ? s->width : 0;
}

uint16_t MemorySurfaceHost::GetSurfaceHeight(int32_t id)
{
    const Surface* s = Find(id);
    return s ? s->height : 0;
}

bool MemorySurfaceHost::LockViewport(int32_t id, QFViewport& viewport)
{
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end() || it->second.locked) return false;
    Surface& s = it->second;
    s.locked = true;
    viewport.surfaceId = id;
    viewport.width = s.width;
    viewport.height = s.height;
    // The pitch is in bytes, two a pixel: a width of 640 gives 1280.
    viewport.pitch = s.width * 2;
    viewport.bitDepth = m_bitDepth;
    viewport.colourKey = m_bitDepth == 16 ? 0x07C0 : 0x03E0;
    // std::map does not move its elements, so this pointer outlasts other creations and deletions,
    // until this surface itself is deleted.
    viewport.pixels = s.pixels.data();
    viewport.locked = 1;
    return true;
}

bool MemorySurfaceHost::Unlock(int32_t id)
{
    auto it = m_surfaces.find(id);
    if (it == m_surfaces.end() || !it->second.locked) return false;
    it->second.locked = false;
    return true;
}

}  // namespace fixtures
