#include "game/level/KTSectorDoor.h"

#include "game/level/KTDoor.h"

void KTSectorDoor::SetPointerCursor(int32_t, const QFVector<KTLevelElement*>& selected)
{
    if (door) door->SetPointerCursor(selected);
}
