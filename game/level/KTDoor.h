#pragma once
// A door: a gate with a floor area of its own, a type that sets its crossing cost and who may
// cross, restrictions by kind of character, a lock and a key.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTGateBase.h"

class KTFastFindGrid;
class KTLevelElement;
class KTObjectProfile;
class KTPatch;
class KTSectorDoor;

namespace KTDoorRefuse {
constexpr int32_t PlayerCharacters = 1;
constexpr int32_t Civilians = 2;
constexpr int32_t Soldiers = 4;
}  // namespace KTDoorRefuse

class KTDoor : public KTGateBase {
public:
    static constexpr int32_t TypeCount = 11;
    static constexpr int32_t ReinforcementType = 10;

    int32_t type = 0;
    int32_t restrictions = 0;
    int32_t otherRestrictions = 0;
    QFGeoPoint2D doorPoint;
    KTSectorDoor* doorSector = nullptr;  // owned by the grid's sector table
    KTPatch* patch = nullptr;            // not owned
    uint8_t locked = 0;
    const KTObjectProfile* key = nullptr;

    KTDoor();

    // Reads a door record. With a building given, end A lies in that building on the grid's
    // highest floor. Every sector index is checked against the grid's table: an index that
    // names no walkable area stops loading with a report naming the chunk.
    bool Load(QFFile& file, KTFastFindGrid& grid, KTSector* building, const char* chunk);

    bool CanPass(uint8_t side, const KTLevelActor* actor, uint8_t allowReinforcement) const override;
    // Class signature, restrictions, locked flag.
    bool Serialize(QFFile& file) override;
    void SwapSides();
    // Closed while its patch rests in its first state; a door without a patch stands open.
    bool IsClosed() const;
    // The pointer's cursor over the door for the selected characters, set through the world.
    void SetPointerCursor(const QFVector<KTLevelElement*>& selected) const;
    uint16_t ChoosePointerCursor(const QFVector<KTLevelElement*>& selected) const;

private:
    // End A moved further from the door point, and the crossing cost, by the type.
    void ApplyType();
};
