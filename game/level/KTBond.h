#pragma once
// A bond joins two projection areas (raised surfaces): an element crossing it is moved from the
// one to the other.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTGridLine.h"

class KTSightObstacle;
class QFFile;

class KTBond : public KTGridLine {
public:
    static constexpr uint32_t Kind = KTLineKind::Bond | KTLineKind::ReportsCrossing;  // 12
    static constexpr int32_t RecordSize = 12;

    uint32_t flashFrames = 0;
    uint16_t flashColour = 0;
    KTSightObstacle* areaA = nullptr;  // not owned
    KTSightObstacle* areaB = nullptr;

    KTBond() { kind = Kind; }

    // The 12-byte level record: x1, y1, x2, y2 (signed 16-bit), area A, area B (unsigned 16-bit
    // indexes into the obstacles in file order, 0xFFFF for none). Returns the bytes read, or -1
    // for a short record or an index outside the table (reported; the bond is left unchanged).
    int32_t Read(QFFile& file, const QFVector<KTSightObstacle*>& obstacles);

    void OnCrossed(KTLevelElement* element) override;
    // Flashing after a crossing: twice in the flash colour, one unit below and above.
    void Draw(QFDrawManager& draw, const QFGeoBoundingBox2D& view, uint16_t colour) override;
};
