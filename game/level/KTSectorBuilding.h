#pragma once
// A building: a motion area without an outline of its own, reached only through its doors. The
// characters inside (its tenants) are hidden; while a player character is inside, the dead or
// unconscious tenants nobody carries are shown. A building part lets characters through one
// requested door at a time, switching to another requested door after a delay.

#include <cstdint>

#include "game/level/KTSectorMotionArea.h"

class KTSectorBuilding : public KTSectorMotionArea {
public:
    static constexpr uint32_t Kind = KTSectorKind::Building | KTSectorMotionArea::Kind;  // 0x2003

    uint32_t capacity = 0xFFFFFFFFu;
    QFVector<int32_t> tenants;  // element ids, in the order they came in
    uint8_t notify = 0;         // while set and active, players coming and going are announced

    KTSectorBuilding() { kind = Kind; }

    // The building record: its doors, each with end A inside this building on the highest floor.
    bool Load(QFFile& file, KTFastFindGrid& grid, bool clamp) override;
    // The tenants, by element id (-1 for none); reading replaces the list and drops, with a
    // warning, an id that names no actor of the running mission.
    bool Serialize(QFFile& file) override;

    bool CanEnter(const KTLevelActor* actor, uint8_t reserved, uint8_t restricted) override;
    bool CanProceed(const KTLevelActor* actor, const KTGateBase* gate) override;
    void OnEnter(KTLevelActor* actor, KTGateBase* gate) override;
    void OnLeave(KTLevelActor* actor, KTGateBase* gate) override;

    // A tenant placed by the mission file: hidden, on the highest floor, at the strap point
    // inside the building of its first link.
    void AddTenant(KTLevelActor* actor);
    // 0 with the soldier count when a soldier lives, else 1 with the count of the other living
    // NPCs when there is one, else 2 (the count untouched when there are no tenants).
    int32_t CountLivingNPCs(int32_t& count) const;

private:
    // Hides or shows every tenant that is down and carried by nobody.
    void ShowDownedTenants() const;
};

class KTSectorBuildingPart : public KTSectorBuilding {
public:
    static constexpr uint32_t Kind = KTSectorKind::BuildingPart | KTSectorBuilding::Kind;  // 0x22003
    static constexpr int32_t SwitchTicks = 30;

    KTGateBase* requestedDoor = nullptr;
    int32_t switchTimer = SwitchTicks;

    KTSectorBuildingPart() { kind = Kind; }

    void Tick() override;
    // The building's part, then the requested door (by its place in the gate table) and the timer.
    bool Serialize(QFFile& file) override;
    bool IsBuildingPart() const override;
    bool CanEnter(const KTLevelActor* actor, uint8_t reserved, uint8_t restricted) override;
    bool CanProceed(const KTLevelActor* actor, const KTGateBase* gate) override;
    void OnLeave(KTLevelActor* actor, KTGateBase* gate) override;

    // Ignored while tenants are inside or when the door is already the requested one.
    void RequestDoor(KTGateBase* door);
    // The requested door once the switch delay ran out, else null.
    KTGateBase* GetPassableDoor() const;
};
