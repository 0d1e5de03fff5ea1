#pragma once
// A zone of one ground material (0 to 9): actors that step in take its material; actors that
// step out take the material of the surface they stand on, or the level's default.

#include <cstdint>

#include "game/level/KTGroundMaterialSource.h"
#include "game/level/KTSector.h"

class KTMaterialZone : public KTSector, public KTGroundMaterialSource {
public:
    static constexpr uint32_t Kind = KTSectorKind::MaterialZone | KTSectorKind::Lined;  // 0x90
    static constexpr uint32_t LineKind = 40;  // material zone line, reports crossings
    static constexpr int32_t MaterialCount = 10;

    int32_t material = 0;

    KTMaterialZone() : KTSector(Kind) {}

    int32_t GroundMaterial() const override;
    void BuildLines(QFVector<KTGridLine*>& lines) override;
    void OnElementCrossed(KTLevelElement* element) override;
};
