#pragma once
// The map point the scripts use as a location. It carries a script record that the grid lists
// among its script objects when the point comes from the mission's script chunk; what the
// record means belongs to the scripts.

#include <cstdint>

#include "game/level/KTMapPoint.h"

struct KTScriptRecord {
    uint8_t flag = 0;
    uint32_t word = 0;
    uint32_t extra = 0;
};

class KTMapPointRef : public KTMapPoint {
public:
    static constexpr uint32_t Kind = 64;

    KTScriptRecord script;

    KTMapPointRef() { kind = Kind; }

    // Level data: x, y (signed 16-bit), sector index (unsigned 16-bit, 0xFFFF for none), layer.
    // An index beyond the grid's sector table is fatal, as for every sector reference.
    bool Load(QFFile& file) override;
};
