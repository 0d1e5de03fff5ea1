// The dragged picture of a drag and drop, drawn every frame once the view and its extras are.
#include "game/world/KTEngine.h"

void KTEngine::UpdateDragDrop()
{
    KTInterfaceServices& ui = KTInterfaceServices::Get();
    int32_t surface = 0;
    if (!ui.CurrentOverlaySurface(surface)) surface = ui.RootSurface();
    ui.DrawDragDrop(surface);
}
