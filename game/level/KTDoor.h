#pragma once
// A door: a gate with a floor area of its own, a type that sets its crossing cost and who may
// cross, restrictions by kind of character, a lock and a key.

#include <cstdint>

#include "QFLibNG/QFVector.h"
#include "game/level/KTSectorLink.h"

class KTFastFindGrid;
class KTLevelElement;
class KTObjectProfile;
class KTPatch;
class KTSectorDoor;

// The door record's type: who may cross, the crossing cost and where end A lies. "Admitting":
// end A's sector must admit the actor; "set back": end A moved further from the door point.
enum class KTDoorType : int32_t {
    Default = 0,  // civilians kept from areas with loose corner lines
    // A building's entrance: a non-player character coming from end B needs end A's admission.
    Entrance = 1,
    EntranceSetBack = 2,  // as an entrance, set back 60
    Gate = 3,             // as the default
    // Admitting; a lift counts these doors apart; set back 60 at a lift of type 3.
    Lift = 4,
    Admitting = 5,
    LiftSetBack = 6,    // admitting, set back 65 at a lift of type 3
    SecondGate = 7,     // as the default
    AdmittingFar = 8,   // admitting, crossing cost 500
    AdmittingNear = 9,  // admitting, crossing cost 200
    // Made by the reinforcement chunk only: as the default, while reinforcements may enter.
    Reinforcement = 10,
};

namespace KTDoorRefuse {
constexpr int32_t PlayerCharacters = 1;
constexpr int32_t Civilians = 2;
constexpr int32_t Soldiers = 4;
}  // namespace KTDoorRefuse

class KTDoor : public KTSectorLink {
public:
    KTDoorType type = KTDoorType::Default;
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
    // As a link: the crossing walks through the door point, by the door's type.
    QFGeoPoint2D MiddlePoint() const override { return doorPoint; }
    int32_t LinkKind() const override { return static_cast<int32_t>(type); }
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
