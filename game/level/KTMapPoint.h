#pragma once
// A map position that can be registered in the grid: it adds a kind word (the grid's point
// collections take only points holding every requested bit) and an active flag.

#include <cstdint>

#include "game/level/KTMapPosition.h"

class KTMapPoint : public KTMapPosition {
public:
    uint32_t kind = 0;
    uint8_t active = 1;

    KTMapPoint() = default;
    virtual ~KTMapPoint() = default;

    // Level data: x and y as signed 16-bit integers. Layer and sector are the loader's.
    // A short record is reported and leaves the point as it was.
    virtual bool Load(QFFile& file);
};
