#pragma once
// A place on the level: a map point, the floor (layer) of the grid it is on and the sector it
// lies in. Saved as the point, the layer and the sector's id, never as an address.

#include <cstdint>

#include "QFLibNG/QFGeoPoint2D.h"

class KTSector;

class KTMapPosition : public QFGeoPoint2D {
public:
    uint16_t layer = 0;
    KTSector* sector = nullptr;  // not owned

    KTMapPosition() = default;
    KTMapPosition(float px, float py, uint16_t layer_ = 0, KTSector* sector_ = nullptr)
        : QFGeoPoint2D(px, py), layer(layer_), sector(sector_)
    {
    }

    // x, y (4 bytes each), layer (2), sector id (4, -1 for none) through the current grid.
    bool Serialize(QFFile& archive) override;
};
