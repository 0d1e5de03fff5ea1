#pragma once
// A lift: a motion area with doors of its own that lets only some kinds of character in.

#include <cstdint>

#include "game/level/KTSectorMotionArea.h"

class KTDoor;

namespace KTLiftType {
constexpr int32_t Everybody = 1;
constexpr int32_t PlayersAndSoldiers = 2;
constexpr int32_t PlayersOnly = 3;
}  // namespace KTLiftType

class KTSectorLift : public KTSectorMotionArea {
public:
    static constexpr uint32_t Kind = KTSectorKind::Lift | KTSectorMotionArea::Kind;  // 0x203

    int32_t liftType = KTLiftType::Everybody;
    int32_t occupantCount = 0;
    int32_t pcCount = 0;
    uint8_t typeFourDoorFlag = 0;
    uint8_t otherDoorFlag = 0;
    int32_t liftLevel = 0;
    int32_t waitingTimer = 0;
    KTDoor* doorOfLargestY = nullptr;  // of the lift's doors, by their end B; not owned
    KTDoor* doorOfSmallestY = nullptr;

    KTSectorLift() { kind = Kind; }

    // The lift record: type, doors (appended to the grid's gate table), level value. The
    // outline came earlier, with the motion chunk.
    bool Load(QFFile& file, KTFastFindGrid& grid, bool clamp) override;
    // Counts, flags and the waiting timer.
    bool Serialize(QFFile& file) override;

    bool CanEnter(const KTLevelActor* actor, uint8_t reserved, uint8_t restricted) override;
    bool CanProceed(const KTLevelActor* actor, const KTGateBase* gate) override;
    void OnEnter(KTLevelActor* actor, KTGateBase* gate) override;
};
