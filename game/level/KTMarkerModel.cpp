#include "game/level/KTMarkerModel.h"

#include "game/level/KTLevelSprite.h"

int32_t KTPrepareMarkerModel(KTLevelSprite& sprite, KTLevelCanvas& canvas, KTLevelFrames& frames, uint32_t resource,
                             uint16_t frameCount, int32_t oldSurface)
{
    sprite.CreateAnimationTable(2);
    sprite.AttachFrames(0, frames.GetSurfaceFromResource(resource), frameCount, 2);
    const uint16_t w = sprite.GetFrameWidth(), h = sprite.GetFrameHeight();
    if (oldSurface != -1) canvas.DeleteSurface(oldSurface);
    const int32_t surface = canvas.CreateSurface(w, h);
    sprite.SetFootprint(QFGeoBoundingBox2D(-w / 2.0f, -h / 2.0f, w / 2.0f, h / 2.0f));
    sprite.SetAnchor(QFGeoPoint2D(w / 2.0f, h / 2.0f));
    return surface;
}
