/*
 * Builds the lines around a patch's sector and turns crossings of them into opening and closing.
 * The patch's occupant list carries the state between calls: it decides when the last character
 * has left.
 */
#include "game/level/KTPatchSector.h"

#include "game/app/KTCodes.h"
#include "game/level/KTDoor.h"
#include "game/level/KTLevelActor.h"
#include "game/level/KTLevelWorld.h"
#include "game/level/KTPatch.h"

void KTPatchSector::BuildLines(QFVector<KTGridLine*>& lines)
{
    const uint32_t n = outline.PointCount();
    if (n == 0) return;
    // Starting from the last point closes the outline: four points give the edges 3-0, 0-1, 1-2
    // and 2-3.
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
    if (!element || !patch || !KTElementKind::IsPlayerCharacter(element->KindWord())) return;
    auto* actor = dynamic_cast<KTLevelActor*>(element);
    if (!actor) return;
    // Entering and leaving both arrive here; the element's position tells them apart.
    if (patch->autoOpen && Contains(element)) {
        patch->AddOccupant(actor->ElementId());
        if (patch->currentState == 0) patch->PlayAnimation(1, true);
    } else {
        patch->RemoveOccupant(actor->ElementId());
        // A negative first occupant means the list is empty, so the patch stays open while another
        // character remains inside.
        if (patch->currentState != 0 && patch->GetFirstOccupant() < 0) patch->PlayAnimation(0, true);
    }
}

void KTPatchSector::OnElementInside(KTLevelElement* element)
{
    if (patch && patch->triggerSector == this) OnElementCrossed(element);
}

void KTPatchSector::SetPointerCursor(int32_t, const QFVector<KTLevelElement*>& selected)
{
    if (patch && patch->doors.Count() > 0 && patch->doors.At(0) &&
        patch->doors.At(0)->kind == KTGateKind::Door) {
        static_cast<const KTDoor*>(patch->doors.At(0))->SetPointerCursor(selected);
        return;
    }
    if (KTLevelWorld* world = KTLevelWorld::Current()) world->SetPointerCursor(CursorId::Pointer);
}
