#include "game/level/KTMaterialZone.h"

#include "game/level/KTFastFindGrid.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTSightObstacle.h"

void KTMaterialZone::BuildLines(QFVector<KTGridLine*>& lines)
{
    const uint32_t n = outline.PointCount();
    if (n == 0) return;
    QFGeoPoint2D previous = outline.Point(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        auto* line = new KTGridLine;
        line->kind = LineKind;
        line->Set(previous, outline.Point(i), this);
        lines.Add(line);
        previous = outline.Point(i);
    }
}

int32_t KTMaterialZone::GroundMaterial() const { return material; }

void KTMaterialZone::OnElementCrossed(KTLevelElement* element)
{
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    if (!actor) return;
    if (Contains(element)) {
        actor->SetGroundMaterial(material);
    } else if (const KTSightObstacle* area = element->ProjectionArea()) {
        actor->SetGroundMaterial(area->material);
    } else {
        const KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
        actor->SetGroundMaterial(grid ? static_cast<int32_t>(grid->defaultGroundMaterial) : 0);
    }
}
