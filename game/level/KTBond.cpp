/*
 * Reads a bond record, moves an element that crosses the bond to the area on the other side, and
 * draws the bond with a short flash afterwards. OnCrossed picks the new area from the element's
 * present one; if that is neither of the bond's two, it searches the grid around the element. It
 * also sets the flash colour and count, which Draw uses up.
 */
#include "game/level/KTBond.h"

#include "QFLibNG/QFErrorReporter.h"
#include "QFLibNG/QFFile.h"
#include "game/level/KTFastFindGrid.h"
#include "game/level/KTLevelElement.h"
#include "game/level/KTSectorSightArea.h"
#include "game/level/KTSightObstacle.h"

int32_t KTBond::Read(QFFile& file, const QFVector<KTSightObstacle*>& obstacles)
{
    int16_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    uint16_t a = 0, b = 0;
    if (file.ReadWriteValue(x1) < 0 || file.ReadWriteValue(y1) < 0 || file.ReadWriteValue(x2) < 0 ||
        file.ReadWriteValue(y2) < 0 || file.ReadWriteValue(a) < 0 || file.ReadWriteValue(b) < 0) {
        ReportError(false, "KTBond", __LINE__, "Serialize failed reason is %s", file.ErrorText().c_str());
        return -1;
    }
    // Both indexes are checked before the first field is set, so a bad one cannot leave the bond
    // half filled; 0xFFFF passes and becomes a null area.
    for (uint16_t index : {a, b}) {
        if (index != 0xFFFF && index >= obstacles.Count()) {
            ReportError(false, "KTBond", __LINE__,
                        "VERBOTEN : Bond (%d,%d) - (%d,%d) names sight obstacle %u of %u !", x1, y1, x2, y2,
                        index, obstacles.Count());
            return -1;
        }
    }
    segment.start = QFGeoPoint2D(x1, y1);
    segment.end = QFGeoPoint2D(x2, y2);
    areaA = a == 0xFFFF ? nullptr : obstacles.At(a);
    areaB = b == 0xFFFF ? nullptr : obstacles.At(b);
    return RecordSize;
}

namespace {

// The projection area of the first sight area at the point whose area lies on the layer.
KTSightObstacle* FindAreaAt(const QFGeoPoint2D& point, uint16_t layer)
{
    KTFastFindGrid* grid = KTFastFindGrid::GetInstance();
    if (!grid) return nullptr;
    KTGridList<KTSector> sectors;
    grid->CollectSectorsAt(sectors, 0, point, KTSectorKind::SightArea);
    for (KTSector* sector : sectors) {
        // The cast relies on the grid having collected only the sight-area kind asked for.
        KTSightObstacle* area = static_cast<KTSectorSightArea*>(sector)->obstacle;
        if (area && static_cast<uint16_t>(area->layer) == layer) return area;
    }
    return nullptr;
}

}  // namespace

void KTBond::OnCrossed(KTLevelElement* element)
{
    if (!element) return;
    // Chosen before the count is reset: a crossing while the flash still runs gets 4000, one after
    // it has ended 64000.
    flashColour = flashFrames ? 4000 : 64000;
    flashFrames = 10;

    const double x1 = P1().x, y1 = P1().y, x2 = P2().x, y2 = P2().y;
    KTSightObstacle* current = element->ProjectionArea();
    KTSightObstacle* next = nullptr;
    // A null next is a proper result when the bond has no area on that side, so failure is kept in
    // found.
    bool found = true;
    if (current == areaB) {
        next = areaA;
    } else if (current == areaA) {
        next = areaB;
    } else {
        ReportError(false, "KTBond", __LINE__, "VERBOTEN : Illegal bond crossing : (%f,%f) - (%f,%f) !\n", x1,
                    y1, x2, y2);
        const KTMapPosition position = element->MapPosition();
        next = FindAreaAt(position, position.layer);
        if (!next) {
            ReportError(
                false, "KTBond", __LINE__,
                "STRENG VERBOTEN !: No projection area was found for this bond : (%f,%f) - (%f,%f) !\n", x1,
                y1, x2, y2);
            // Looks two motion steps ahead: from (100,50) with motion (3,0) it asks at (106,50).
            const QFGeoVector2D motion = element->MotionVector();
            next = FindAreaAt(position + 2.0f * motion, position.layer);
        }
        found = next != nullptr;
    }
    if (!found) {
        ReportError(
            false, "KTBond", __LINE__,
            "ABSOLUT VERBOTEN !: No projection area was found for this bond at second try : (%f,%f) - "
            "(%f,%f) !\n",
            x1, y1, x2, y2);
        return;
    }
    element->ChangeProjectionArea(next);
    element->UpdatePlacement();
}

void KTBond::Draw(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t colour)
{
    if (flashFrames == 0) {
        KTGridLine::Draw(draw, view, colour);
        return;
    }
    // Counted by draws, not time: a crossing sets 10, so ten calls flash and the eleventh draws
    // the plain line.
    --flashFrames;
    for (float dy : {1.0f, -1.0f}) {
        const QFGeoVector2D shift(0.0f, dy);
        DrawClipped(draw, view, QFGeoSegment2D(P1() + shift, P2() + shift), flashColour);
    }
}
