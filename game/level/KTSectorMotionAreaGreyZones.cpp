#include "game/level/KTGreyZone.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTSectorMotionArea.h"

void KTSectorMotionArea::AddGreyZone(KTGreyZone* zone) { doorGreyZones.Add(zone); }

void KTSectorMotionArea::NotifyGreyZones()
{
    if (!greyZone) return;
    const bool empty = greyZone->occupants == 0;
    for (uint32_t i = 0; i < doorGreyZones.Count(); ++i) doorGreyZones.At(i)->OnAreaChanged(this, empty);
}

bool KTSectorMotionArea::HasEmptyGreyZone() const { return greyZone && greyZone->occupants == 0; }

// Only player characters reveal what a grey zone hides; the door zones hanging on this area's
// doors follow its occupancy.
void KTSectorMotionArea::OnEnter(KTLevelActor* actor, KTGateBase*)
{
    if (!greyZone || !actor || !KTElementKind::IsPlayerCharacter(actor->KindWord())) return;
    greyZone->Enter();
    NotifyGreyZones();
}

void KTSectorMotionArea::OnLeave(KTLevelActor* actor, KTGateBase*)
{
    if (!greyZone || !actor || !KTElementKind::IsPlayerCharacter(actor->KindWord())) return;
    greyZone->Leave();
    NotifyGreyZones();
}
