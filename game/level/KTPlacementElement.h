#pragma once
// What the anticollision step needs of a world element. The element classes implement it; the
// step keeps no element beyond the call it was handed in, and names them by id.

#include <cstdint>

#include "game/level/KTGridList.h"

class KTPositionInterface;
class KTRepulsivePoint;
class KTSectorLine;

class KTPlacementElement {
public:
    virtual ~KTPlacementElement() = default;

    virtual int32_t ElementId() const = 0;
    // Low bits: & 3 the category (0 human, 3 object), & 7 == 4 a non-player character.
    virtual uint32_t KindWord() const = 0;
    // The element takes part in anticollision when it is not 0.
    virtual uint8_t AnticollisionByte() const = 0;
    // Its sprite's placement.
    virtual KTPositionInterface& Placement() = 0;
    // Humans: ignored by the anticollision step while set.
    virtual bool IsExcludedFromAnticollision() const { return false; }
    // Non-player characters: the id of the human they are linked to, -1 for none.
    virtual int32_t LinkedHumanId() const { return -1; }
    // Appends the element's repulsion shapes for the mover's step.
    virtual void CollectShape(KTGridList<KTRepulsivePoint>& points, KTGridList<KTSectorLine>& lines,
                              const KTPlacementElement& mover) = 0;
};
