#pragma once
// Picture look-ups shared by the game's renderers: a state's surface of a picture resource,
// range-checked, and a surface's size. A missing state is surface 0, which the renderers take
// for "draw nothing" rather than reading past the resource's states.

#include <cstdint>

#include "QFLibNG/QFDrawManager.h"
#include "QFLibNG/QFGeoBoundingBox2D.h"
#include "QFLibNG/QFResourceManager.h"

namespace ktui {

// 0 when the resource is unknown, the state beyond its states or without a picture.
inline int32_t StatePicture(int32_t resource, int32_t state)
{
    QFResourceManager* resources = QFResourceManager::GetInstance();
    int32_t surface = 0;
    if (!resources || resource < 0 || state < 0 ||
        !resources->GetStateSurface(static_cast<uint32_t>(resource), static_cast<uint32_t>(state), surface))
        return 0;
    return surface;
}

// Width and height of a surface; (0, 0) for surface 0 or without a draw manager.
inline QFGeoVector2D PictureSize(int32_t surface)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (surface == 0 || !draw) return QFGeoVector2D(0, 0);
    return draw->GetSurfaceSize(surface);
}

// The picture's box with its top-left corner at the point.
inline QFGeoBoundingBox2D BoxAt(const QFGeoPoint2D& topLeft, const QFGeoVector2D& size)
{
    return QFGeoBoundingBox2D(topLeft.x, topLeft.y, topLeft.x + size.x, topLeft.y + size.y);
}

}  // namespace ktui
