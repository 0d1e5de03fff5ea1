#pragma once
// What fonts and the interface draw pictures through: entries made once from a picture and its
// mask, drawn by id onto one target, and the target's device context for system text.

#include <cstdint>

#include "QFLibNG/QFGeoBoundingBox2D.h"

class QFPicture;
namespace platform {
class GdiContext;
}

class QFPictureDrawer {
public:
    virtual ~QFPictureDrawer() = default;
    virtual bool Draw(uint32_t id, const QFGeoBoundingBox2D& source,
                      const QFGeoBoundingBox2D& destination) = 0;
    // Null when the target has no device context to give; the target stays locked until the release.
    virtual platform::GdiContext* TargetDC() = 0;
    // 0 when no entry could be made.
    virtual uint32_t Add(QFPicture& picture, QFPicture& mask, uint8_t keyed) = 0;
    virtual void ReleaseTargetDC(platform::GdiContext* dc) = 0;
    virtual void Remove(uint32_t id) = 0;
};
