/*
 * Keeps an actor's ground material in step with the zone as it crosses the outline, whose lines
 * are of the kind that reports crossings. Each report looks at where the actor is now, not at the
 * direction it moved, so one handler serves both entering and leaving.
 */
#include "game/level/KTMaterialZone.h"

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTSightObstacle.h"

void KTMaterialZone::BuildLines(QFVector<KTGridLine*>& lines) { BuildOutlineLines(lines, LineKind); }

int32_t KTMaterialZone::GroundMaterial() const { return material; }

void KTMaterialZone::OnElementCrossed(KTLevelElement* element)
{
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    if (!actor) return;
    if (Contains(element)) {
        actor->SetGroundMaterial(material);
    } else if (const KTSightObstacle* projection = element->ProjectionArea()) {
        actor->SetGroundMaterial(static_cast<int32_t>(projection->groundMaterial));
    } else {
        // Without a grid there is no level default to ask for, and material 0 is used.
        const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        actor->SetGroundMaterial(grid ? static_cast<int32_t>(grid->defaultGroundMaterial) : 0);
    }
}
