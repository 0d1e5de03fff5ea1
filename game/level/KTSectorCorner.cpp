/*
 * Tracks which corner a player character stands in and builds the grid lines along the corner's
 * polyline. A crossing only triggers the check; the character's position decides the answer.
 */
#include "game/level/KTSectorCorner.h"

#include "game/level/KTElementKind.h"
#include "game/level/KTGridLine.h"
#include "game/level/KTLevelElement.h"

KTSectorCorner::~KTSectorCorner()
{
    // The lines built by BuildCornerLines are freed here, so no other holder may keep them past
    // the corner.
    for (uint32_t i = 0; i < cornerLines.Count(); ++i) delete cornerLines.At(i);
}

void KTSectorCorner::BuildLines(QFVector<KTGridLine*>& lines) { BuildOutlineLines(lines, OutlineLineKind); }

void KTSectorCorner::OnElementCrossed(KTLevelElement* element)
{
    if (!element || !KTElementKind::IsPlayerCharacter(element->KindWord())) return;
    element->SetCurrentCorner(Contains(element) ? this : nullptr);
}

void KTSectorCorner::BuildCornerLines(const QFPointList2D& polyline)
{
    // Writing the test as i + 1 keeps an empty polyline from wrapping the unsigned count. The
    // polyline stays open: 4 points give 3 lines.
    for (uint32_t i = 0; i + 1 < polyline.Count(); ++i) {
        auto* line = new KTGridLine;
        line->Set(polyline.At(i), polyline.At(i + 1), nullptr);
        line->floor = layer;
        line->area = area;
        cornerLines.Add(line);
    }
}

const void* KTSectorCorner::QueryPoint(const QFGeoPoint2D&) const { return nullptr; }
