#pragma once
// A zone in front of a door patch from which player characters look through the door: while
// the door is open they count as occupants of the grey zone of the zone's motion area, which
// reveals the room behind. Each crossing of its lines toggles the PC in or out.

#include <cstdint>

#include "QFLibNG/QFList.h"
#include "game/level/KTSector.h"

class KTSectorLookZone : public KTSector {
public:
    static constexpr uint32_t Kind = KTSectorKind::Lined;  // 0x80
    static constexpr uint32_t LineKind = 8;

    QFList<int32_t> watching;  // element ids, while the door is open
    QFList<int32_t> waiting;   // element ids, while the door is closed
    KTSectorMotionArea* lookArea = nullptr;
    uint8_t open = 0;

    KTSectorLookZone() : KTSector(Kind) {}

    void SetArea(KTSectorMotionArea* a) { lookArea = a; }
    void SetOpen(bool flag);
    bool IsWatched(int32_t element);
    void BuildLines(QFVector<KTGridLine*>& lines) override;
    void OnElementCrossed(KTLevelElement* element) override;
    bool Serialize(QFFile& file) override;

private:
    // The area's grey zone counts a PC in or out; an area without a grey zone has nothing to
    // reveal.
    void Count(bool in);
};
