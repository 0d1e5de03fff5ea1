/*
 * Lets everyone through a plain link and reads two area properties by run-time cast, so a null
 * sector or one of another class yields false or 0.
 */
#include "game/level/KTSectorLink.h"

#include "game/level/KTSectorLift.h"
#include "game/level/KTSectorMotionArea.h"

bool KTSectorLink::CanPass(uint8_t, const KTLevelActor*, uint8_t) const { return true; }

bool HasCornerFlag(const KTSector* sector)
{
    const auto* area = dynamic_cast<const KTSectorMotionArea*>(sector);
    return area && area->hasLooseCornerLines != 0;
}

int32_t LiftStateOf(const KTSector* sector)
{
    const auto* lift = dynamic_cast<const KTSectorLift*>(sector);
    return lift ? lift->liftLevel : 0;
}
