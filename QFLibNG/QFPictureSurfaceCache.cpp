/*
 * Keeps pictures as draw manager surfaces and draws them by id onto one target surface. Add turns
 * a picture and its mask into an entry of two surface ids; a mask id of 0 means the mask was
 * burned into the picture as a colour key. Draw picks a colour-key or an alpha blit by that 0, and
 * Remove and the destructor skip it when deleting. The draw manager must still exist when the
 * cache is destroyed.
 */
#include "QFLibNG/QFPictureSurfaceCache.h"

#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFPicture.h"
#include "QFLibNG/QFSoftBlit.h"
#include "platform/PlatformPixelFormat.h"

QFPictureSurfaceCache::QFPictureSurfaceCache(int32_t target)
    : m_drawManager(QFDrawManager::GetInstance()), m_target(target)
{
}

QFPictureSurfaceCache::~QFPictureSurfaceCache()
{
    for (const auto& [id, surfaces] : m_entries) {
        if (surfaces.first != 0) m_drawManager->DeleteSurface(surfaces.first);
        if (surfaces.second != 0) m_drawManager->DeleteSurface(surfaces.second);
    }
    m_entries.clear();
}

// Unknown ids give -1 twice, which stays distinct from the mask id 0 of a keyed entry.
std::pair<int32_t, int32_t> QFPictureSurfaceCache::SurfacesOf(uint32_t id) const
{
    const auto it = m_entries.find(id);
    return it == m_entries.end() ? std::pair<int32_t, int32_t>(-1, -1) : it->second;
}

// Both pictures may be converted in place to the screen format by their blits. Ids come from a
// counter that only goes up, so Remove does not free an id for the next entry.
uint32_t QFPictureSurfaceCache::Add(QFPicture& picture, QFPicture& mask, uint8_t keyed)
{
    QFDrawManager& dm = *m_drawManager;
    const int32_t surface = dm.CreateSurface(picture.Width(), picture.Height(), 0);
    if (surface < 0) return 0;
    const int32_t maskSurface = dm.CreateSurface(mask.Width(), mask.Height(), 0);
    if (maskSurface < 0) {
        dm.DeleteSurface(surface);
        return 0;
    }
    picture.BlitToSurface(dm, surface);
    mask.BlitToSurface(dm, maskSurface);
    int32_t keptMask = maskSurface;
    if (keyed == 1) {
        const platform::PixelFormat16 format =
            dm.GetBitDepth() == 16 ? platform::PixelFormat16::Rgb565 : platform::PixelFormat16::Rgb555;
        const uint16_t key = platform::PackPixel(format, 0, 255, 0);
        QFViewport p, m;
        if (dm.LockViewport(surface, p)) {
            if (dm.LockViewport(maskSurface, m)) {
                // Picture and mask may differ in size; only the area they share is keyed.
                const uint16_t w = std::min(p.width, m.width), h = std::min(p.height, m.height);
                for (uint16_t y = 0; y < h; ++y) {
                    uint16_t* out = p.Row(y);
                    const uint16_t* in = m.Row(y);
                    for (uint16_t x = 0; x < w; ++x)
                        if (in[x] == 0) out[x] = key;
                }
                dm.UnlockViewport(m);
            }
            dm.UnlockViewport(p);
        }
        dm.SetColorKey(surface, key);
        dm.DeleteSurface(maskSurface);
        keptMask = 0;
    }
    ++m_lastId;
    m_entries[m_lastId] = {surface, keptMask};
    return m_lastId;
}

// A destination off the screen counts as drawn, even for an unknown id, because visibility is
// tested before the lookup.
bool QFPictureSurfaceCache::Draw(uint32_t id, const QFGeoBoundingBox2D& source,
                                 const QFGeoBoundingBox2D& destination)
{
    QFDrawManager& dm = *m_drawManager;
    if (!dm.IsVisible(destination)) return true;
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) return false;
    // Clipping changes both rectangles together, so it works on copies of the caller's.
    QFGeoBoundingBox2D s = source, d = destination;
    dm.ClipToScreen(d, s);
    const auto [surface, maskSurface] = it->second;
    if (maskSurface == 0) return dm.Blit(surface, &s, m_target, &d, QFBLIT_COLORKEY);
    return dm.AlphaBlit(surface, &s, m_target, &d, maskSurface, QFALPHA_TRANSPARENT);
}

platform::GdiContext* QFPictureSurfaceCache::TargetDC()
{
    platform::GdiContext* dc = nullptr;
    return m_drawManager->GetDC(m_target, dc) ? dc : nullptr;
}

void QFPictureSurfaceCache::ReleaseTargetDC(platform::GdiContext* dc)
{
    // Null is accepted, so the result of TargetDC can be passed back untested.
    if (dc) m_drawManager->ReleaseDC(m_target, dc);
}

// An unknown id is ignored, so removing an entry twice does no harm.
void QFPictureSurfaceCache::Remove(uint32_t id)
{
    const auto it = m_entries.find(id);
    if (it == m_entries.end()) return;
    m_drawManager->DeleteSurface(it->second.first);
    if (it->second.second != 0) m_drawManager->DeleteSurface(it->second.second);
    m_entries.erase(it);
}
