#pragma once
// The floor area of a door: the polygon the player points at to use it.

#include "game/level/KTSector.h"

class KTDoor;

class KTSectorDoor : public KTSector {
public:
    static constexpr uint32_t Kind = KTSectorKind::Door | KTSectorKind::Zone;  // 0x1040

    KTDoor* door = nullptr;  // not owned

    KTSectorDoor() : KTSector(Kind) {}

    // The active flag, after the class signature.
    bool Serialize(QFFile& file) override;
    // The door chooses the cursor for the selected characters.
    void SetPointerCursor(int32_t mode, const QFVector<KTLevelElement*>& selected) override;
};
