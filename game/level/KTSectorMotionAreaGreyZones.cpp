#include "game/level/KTGreyZone.h"
#include "game/level/KTSectorMotionArea.h"

void KTSectorMotionArea::AddGreyZone(KTGreyZone* zone) { doorGreyZones.Add(zone); }

void KTSectorMotionArea::NotifyGreyZones()
{
    if (!greyZone) return;
    const bool empty = greyZone->occupants == 0;
    for (uint32_t i = 0; i < doorGreyZones.Count(); ++i) doorGreyZones.At(i)->OnAreaChanged(this, empty);
}

bool KTSectorMotionArea::HasEmptyGreyZone() const { return greyZone && greyZone->occupants == 0; }
