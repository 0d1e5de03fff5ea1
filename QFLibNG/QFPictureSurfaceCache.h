#pragma once
// Pictures turned into draw-manager surfaces once and drawn many times by a small id onto one
// target surface, which can be changed between draws. Ids start at 1 and are never reused. The
// surfaces belong to the cache; the pictures handed to Add stay the caller's.

#include <cstdint>
#include <map>
#include <utility>

#include "QFLibNG/QFPictureDrawer.h"

class QFDrawManager;

class QFPictureSurfaceCache : public QFPictureDrawer {
public:
    // Over the process-wide draw manager, which must exist.
    explicit QFPictureSurfaceCache(int32_t target);
    ~QFPictureSurfaceCache() override;
    QFPictureSurfaceCache(const QFPictureSurfaceCache&) = delete;
    QFPictureSurfaceCache& operator=(const QFPictureSurfaceCache&) = delete;

    // A rectangle of the entry onto the target, both boxes clipped to the screen together; the
    // picture's key colour (or its mask) leaves the target as it was. True when the destination
    // lies wholly off the screen; false for an id the cache does not hold.
    bool Draw(uint32_t id, const QFGeoBoundingBox2D& source, const QFGeoBoundingBox2D& destination) override;
    platform::GdiContext* TargetDC() override;
    // Keyed: the mask is burnt into the picture as the key colour (where the mask is 0) and not
    // kept. 0, with nothing added, when a surface cannot be made.
    uint32_t Add(QFPicture& picture, QFPicture& mask, uint8_t keyed) override;
    void ReleaseTargetDC(platform::GdiContext* dc) override;
    void Remove(uint32_t id) override;

    int32_t Target() const { return m_target; }
    // Later draws go to this surface (0: the back buffer); the entries stay.
    void SetTarget(int32_t target) { m_target = target; }
    size_t EntryCount() const { return m_entries.size(); }
    // The picture and mask surfaces of an entry ((-1, -1) when the cache does not hold it).
    std::pair<int32_t, int32_t> SurfacesOf(uint32_t id) const;

private:
    QFDrawManager* m_drawManager;
    int32_t m_target;
    std::map<uint32_t, std::pair<int32_t, int32_t>> m_entries;
    uint32_t m_lastId = 0;
};
