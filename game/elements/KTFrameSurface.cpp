/*
 * Keeps a caller's surface big enough for a sprite's frame; an early -1 leaves the caller's handle
 * untouched.
 */
#include "game/elements/KTFrameSurface.h"

#include "QFLibNG/QFDrawManager.h"
#include "game/sprites/KTSprite.h"

int32_t FitFrameSurface(const KTSprite& sprite, int32_t& surface, uint16_t colourKey)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw) return -1;
    const uint16_t w = sprite.GetAlignedWidth(), h = sprite.GetHeight();
    if (w == 0 || h == 0) return -1;
    // Either side being too small is enough: 40 by 30 serves a 32 by 30 frame, not 32 by 31.
    if (surface >= 0 && (draw->GetSurfaceWidth(surface) < w || draw->GetSurfaceHeight(surface) < h)) {
        draw->DeleteSurface(surface);
        surface = -1;
    }
    if (surface < 0) {
        surface = draw->CreateSurface(w, h, QFSURFACE_SYSTEMMEMORY);
        if (surface >= 0) draw->SetColorKey(surface, colourKey);
    }
    return surface;
}
