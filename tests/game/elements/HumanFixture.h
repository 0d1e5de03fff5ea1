#pragma once
// A human of the tests: the abstract operations answer neutrally, a switch makes it an NPC that
// sleeps unconscious from the start, and its character record belongs to it.

#include <memory>

#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"

namespace humantest {

class TestHuman : public KTElementActorHuman {
public:
    explicit TestHuman(uint32_t kind = KTElementKind::Civilian, const KTCharacterProfile* profile = nullptr)
        : KTElementActorHuman(kind, true), record(std::make_unique<KTStateHuman>(profile))
    {
        character = record.get();
        SetPosture(KTHumanPosture::Standing);
    }
    void Display() override {}
    int32_t GetSide() const override { return 0; }
    void OnSightGained(KTDetectable&) override {}
    void OnSightLost(KTDetectable&) override {}
    void OnNoiseStart(KTDetectable&) override {}
    void OnNoiseEnd(KTDetectable&) override {}
    bool MatchesClassMask(uint32_t) const override { return false; }
    bool IsSleepingFromStart() const override { return sleepingFromStart; }

    // Stands at the 3-D point, facing the direction.
    void PlaceAt(const QFVector3& at, int32_t direction = 0)
    {
        m_placement.worldPosition = at;
        m_placement.placementFlags = KTPlacementValid::World;
        m_placement.Update();
        m_placement.previousWorldPosition = at;
        m_placement.direction = m_placement.targetDirection = direction;
    }
    KTPositionInterface& Where() { return m_placement; }

    std::unique_ptr<KTStateHuman> record;
    bool sleepingFromStart = false;
};

}  // namespace humantest
