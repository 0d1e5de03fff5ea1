#pragma once
// A zone of a walkable area from whose edges characters can jump, typically down to a lower
// floor. Each jumpable edge carries a jump line, paired with a line of another zone.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTSector.h"

class KTJumpLine;
class KTLevelActor;

class KTJumpZone : public KTSector {
public:
    static constexpr uint32_t Kind = KTSectorKind::JumpZone | KTSectorKind::Zone;  // 0x8040
    // A line starting more than this above its partner can be jumped down from.
    static constexpr float JumpDownHeight = -40.0f;

    QFVector<KTJumpLine*> jumpLines;  // not owned: the grid's line table owns them
    QFVector<float> heightDifferences;
    uint8_t jumpFlag = 0;

    KTJumpZone() : KTSector(Kind) {}

    // The zone record: the outline, the index of the walkable area it lies in, its floor and its
    // jump flag. An index naming no walkable area of the grid is reported and answers false.
    bool Load(QFFile& file, KTFastFindGrid& grid, bool clamp) override;
    // Per line, the partner's start height less the line's; a line far enough above its partner
    // becomes usable when either zone has the jump flag. Usable lines stay usable.
    void ComputeHeights();
    float HeightDifferenceOf(const KTJumpLine* line) const;
    // The line standing in the element's sector whose gate lets the element pass, with the
    // cheapest jump from `from` to `to`; the first of equal costs. Null when none qualifies.
    KTJumpLine* FindJumpLine(const KTLevelActor* actor, const QFGeoPoint2D& from, const QFGeoPoint2D& to,
                             uint8_t flag) const;
    bool IsLineEligible(const KTJumpLine* line, const KTLevelActor* actor, uint8_t flag) const;
};
