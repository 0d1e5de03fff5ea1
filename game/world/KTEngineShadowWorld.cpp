// What the shadow viewer asks of the world: the level's map picture, and the effects lying on the
// ground drawn into it again before the viewer reads it.
#include <algorithm>

#include "QFLibNG/QFDrawManager.h"
#include "game/level/KTElementKind.h"
#include "game/sprites/KTFrameHolder.h"
#include "game/sprites/KTSprite.h"
#include "game/world/KTEngine.h"

void KTEngine::RedrawGroundEffects(const QFGeoBoundingBox2D& box)
{
    QFDrawManager* draw = QFDrawManager::GetInstance();
    if (!draw || mapSurface < 0 || !box.IsValid()) return;
    // One scratch surface, grown to the largest frame, takes each frame before it goes into the
    // picture through the colour key.
    int32_t scratch = -1;
    uint16_t scratchWidth = 0, scratchHeight = 0;
    const KTFrameHolder* frames = KTFrameHolder::Instance();
    const uint16_t key = frames ? frames->GetColourKey() : 0;
    for (KTWorldElement* element : m_elements) {
        if (!element || element->ClassCode() != KTElementClassCode::Effect) continue;
        KTSprite* sprite = element->GetSprite();
        if (!sprite || sprite->placement.worldPosition.z != 0.0f || !sprite->IsInView(box)) continue;
        const uint16_t w = sprite->GetAlignedWidth(), h = sprite->GetHeight();
        if (w == 0 || h == 0) continue;
        if (scratch < 0 || w > scratchWidth || h > scratchHeight) {
            if (scratch >= 0) draw->DeleteSurface(scratch);
            scratchWidth = std::max(w, scratchWidth);
            scratchHeight = std::max(h, scratchHeight);
            scratch = draw->CreateSurface(scratchWidth, scratchHeight, QFSURFACE_SYSTEMMEMORY);
            if (scratch < 0) return;
            draw->SetColorKey(scratch, key);
        }
        draw->Fill(scratch, nullptr, key, 0);
        KTRenderParams params;
        params.surface = static_cast<uint32_t>(scratch);
        if (!sprite->Draw(params)) continue;
        // The picture holds the level in map coordinates.
        QFGeoBoundingBox2D source, destination;
        if (sprite->ClipToView(box, source, destination, box.min))
            draw->Blit(scratch, &source, mapSurface, &destination, QFBLIT_COLORKEY);
    }
    if (scratch >= 0) draw->DeleteSurface(scratch);
}
