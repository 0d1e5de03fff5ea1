// What the shadow viewer asks of the world: the level's map picture, and the effects lying on the
// ground drawn into it again before the viewer reads it.
#include "game/level/KTElementKind.h"
#include "game/world/KTEngine.h"

void KTEngine::RedrawGroundEffects(const QFGeoBoundingBox2D& box)
{
    if (mapSurface < 0 || !box.IsValid()) return;
    for (KTWorldElement* element : m_elements)
        if (element && element->ClassCode() == KTElementClassCode::Effect)
            element->DrawOnGroundInto(mapSurface, box);
}
