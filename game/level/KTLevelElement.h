#pragma once
// What the level's geometry needs of a world element. The element classes implement it; the
// level code never keeps an element beyond the call it was handed in.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"
#include "game/level/KTMapPosition.h"

class KTSectorCorner;
class KTSightObstacle;

class KTLevelElement {
public:
    virtual ~KTLevelElement() = default;

    // Low bits: & 3 the category (2 mobile), & 0xF == 12 a player character.
    virtual uint32_t KindWord() const = 0;
    // Point, floor and sector of the element's placement.
    virtual KTMapPosition MapPosition() const = 0;
    // The raised surface the element stands on, or none.
    virtual KTSightObstacle* ProjectionArea() const = 0;
    virtual QFGeoVector2D MotionVector() const = 0;
    // Moves the element onto another surface and brings its placement up to date.
    virtual void ChangeProjectionArea(KTSightObstacle* area) = 0;
    virtual void UpdatePlacement() = 0;
    // Player characters only: the corner sector they stand in, or none.
    virtual void SetCurrentCorner(KTSectorCorner* /*corner*/) {}
    // Objects keep a map position of their own besides their placement's.
    virtual bool KeptMapPosition(KTMapPosition& /*out*/) const { return false; }
};
