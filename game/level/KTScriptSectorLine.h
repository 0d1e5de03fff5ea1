#pragma once
// One outline edge of a script sector, owned by it: crossing it tells the sector.

#include <cstdint>

#include "game/level/KTGridLine.h"

class KTScriptSectorLine : public KTGridLine {
public:
    static constexpr uint32_t Kind = KTLineKind::ReportsCrossing | KTLineKind::ScriptSector;  // 24

    // A data block the line may own, with its count; nothing sets them beyond these values.
    uint8_t* data = nullptr;
    uint32_t count = 1;
    uint8_t ownsData = 0;

    KTScriptSectorLine() { kind = Kind; }
    ~KTScriptSectorLine() override
    {
        if (ownsData) delete[] data;
    }
};
