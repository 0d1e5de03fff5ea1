#pragma once
// The sectors a patch reads with its record: three per state, switched with the states, and,
// for a patch that is not a real door, its trigger sector, whose lines let player characters
// open and close the patch by walking in and out, and a second sector nothing uses.

#include <cstdint>

#include "game/level/KTGridLine.h"
#include "game/level/KTSector.h"

class KTPatch;

namespace KTPatchSectorKind {
constexpr uint32_t StateOuter = KTSectorKind::Zone | KTSectorKind::PatchSector;  // 0x44
constexpr uint32_t StateMiddle = KTSectorKind::Zone | KTSectorKind::ZoneFamily;  // 0x42
constexpr uint32_t Trigger =
    KTSectorKind::PatchTrigger | KTSectorKind::Lined | KTSectorKind::PatchSector;  // 0x184
constexpr uint32_t Second = KTSectorKind::Lined | KTSectorKind::PatchSector;       // 0x84
}  // namespace KTPatchSectorKind

class KTPatchLine : public KTGridLine {
public:
    static constexpr uint32_t Kind = KTLineKind::ReportsCrossing | KTLineKind::Patch;  // 72
    KTPatchLine() { kind = Kind; }
};

class KTPatchSector : public KTSector {
public:
    KTPatch* patch = nullptr;  // not owned

    KTPatchSector() : KTSector(KTSectorKind::PatchSector) {}

    // One patch line per outline edge, in edge order, active as the sector is. The lines have
    // the sector as their owner, so that crossing them reaches the patch.
    void BuildLines(QFVector<KTGridLine*>& lines) override;
    // A player character stepping in opens an auto-opening patch; the last one out closes it.
    void OnElementCrossed(KTLevelElement* element) override;
    // A player character that starts in the trigger sector counts as having stepped in.
    void OnElementInside(KTLevelElement* element) override;
    // The cursor of the patch's first door; the plain pointer for a patch without doors.
    void SetPointerCursor(int32_t mode, const QFVector<KTLevelElement*>& selected) override;
};
