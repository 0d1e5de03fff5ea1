#include "game/level/KTPatchSector.h"

#include "game/level/KTLevelActor.h"
#include "game/level/KTPatch.h"

void KTPatchSector::BuildLines(QFVector<KTGridLine*>& lines)
{
    const uint32_t n = outline.PointCount();
    if (n == 0) return;
    QFGeoPoint2D previous = outline.Point(n - 1);
    for (uint32_t i = 0; i < n; ++i) {
        auto* line = new KTPatchLine;
        line->Set(previous, outline.Point(i), this);
        line->SetActive(active);
        lines.Add(line);
        previous = outline.Point(i);
    }
}

void KTPatchSector::OnElementCrossed(KTLevelElement* element)
{
    if (!element || !patch || !KTActorKind::IsPlayer(element->KindWord())) return;
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    if (!actor) return;
    if (patch->autoOpen && Contains(element)) {
        patch->AddOccupant(actor->ElementId());
        if (patch->currentState == 0) patch->PlayAnimation(1, true);
    } else {
        patch->RemoveOccupant(actor->ElementId());
        if (patch->currentState != 0 && patch->GetFirstOccupant() < 0) patch->PlayAnimation(0, true);
    }
}
