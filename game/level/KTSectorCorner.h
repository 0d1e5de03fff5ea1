#pragma once
// A corner sector: its outline lines tell it when a player character steps in or out, and its
// polyline marks the corner's edge for the character standing in it.

#include "QFLibNG/QFPointList2D.h"
#include "game/level/KTSector.h"

class KTSectorCorner : public KTSector {
public:
    static constexpr uint32_t Kind = KTSectorKind::Corner | KTSectorKind::Lined;  // 0x10080
    static constexpr uint32_t OutlineLineKind = 520;

    // Lines of the corner's polyline; nothing else refers to them, so the corner owns them.
    QFVector<KTGridLine*> cornerLines;

    KTSectorCorner() : KTSector(Kind) {}
    ~KTSectorCorner() override;

    // One line of kind 520 per outline edge, owned by the corner.
    void BuildLines(QFVector<KTGridLine*>& lines) override;
    void OnElementCrossed(KTLevelElement* element) override;
    // One line of kind 0 per consecutive pair of the polyline, on the corner's floor and area.
    void BuildCornerLines(const QFPointList2D& polyline);
    // No point of a corner answers anything.
    const void* QueryPoint(const QFGeoPoint2D& point) const;
};
