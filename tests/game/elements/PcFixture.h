#pragma once
// A player character of the tests in a loaded room, with its own character record, the voice
// lines it asks for noted, and objects it holds or carries: each object keeps its profile and
// its count (rounds in a gun, the count value of a key). Every order the character registers
// stays with the sequence manager.

#include <memory>
#include <vector>

#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorPC.h"
#include "game/sequences/KTSequence.h"

#include "NpcFixture.h"

namespace pctest {

class Item : public KTElement {
public:
    explicit Item(const KTObjectProfile& p) : KTElement(KTElementKind::Object, true), profile(p) {}
    const KTObjectProfile* GetObjectProfile() const override { return &profile; }
    int32_t GetObjectCount() const override { return count; }
    void SetObjectCount(int32_t value) override { count = value; }
    KTObjectProfile profile;
    int32_t count = 6;
};

class TestPC : public KTElementActorPC {
public:
    TestPC() : record(std::make_unique<KTStateHuman>(nullptr))
    {
        character = record.get();
        SetPosture(KTHumanPosture::Standing);
    }
    struct Voice {
        int32_t kind;
        uint32_t flags;
        int32_t index;
        bool operator==(const Voice&) const = default;
    };
    void PlayVoiceLine(int32_t kind, uint32_t flags, int32_t index) override
    {
        voices.push_back({kind, flags, index});
    }
    // Stands at the 3-D point on the area, facing the direction.
    void PlaceAt(KTSector* area, const QFVector3& at, int32_t direction = 4)
    {
        m_placement.sector = area;
        m_placement.layer = 0;
        m_placement.worldPosition = at;
        m_placement.placementFlags = KTPlacementValid::World;
        m_placement.Update();
        m_placement.previousWorldPosition = at;
        m_placement.direction = m_placement.targetDirection = direction;
    }
    KTPositionInterface& Where() { return m_placement; }
    std::unique_ptr<KTStateHuman> record;
    std::vector<Voice> voices;
};

inline KTObjectProfile Profile(KTObjectType type, KTObjectSubtype subtype)
{
    KTObjectProfile p;
    p.type = type;
    p.subtype = subtype;
    p.skill = KTSkill::Shooting;
    p.range = 500.0f;
    return p;
}

class PcTest : public npctest::NpcTest {
protected:
    PcTest() : pc(*new TestPC)
    {
        pc.PlaceAt(level.Area(), QFVector3(100, 80, 0));
        level.world->AddElement(&pc, true, true, -1);
    }
    using npctest::NpcTest::Add;
    // An object in the world; held, or carried in the record.
    Item& Add(const KTObjectProfile& profile, bool held, bool carried = false)
    {
        auto* item = new Item(profile);
        item->Placement().worldPosition = pc.Where().worldPosition;
        item->Placement().placementFlags = KTPlacementValid::World;
        item->Placement().Update();
        level.world->AddElement(item, false, true, -1);
        if (held) pc.heldObjectId = item->Id();
        if (carried) pc.record->AddItem(item->Id());
        return *item;
    }
    // The first element of each sequence the manager was handed since the mark.
    std::vector<KTSequenceElement*> Registered(uint32_t from = 0)
    {
        std::vector<KTSequenceElement*> out;
        for (uint32_t i = from; i < manager.SequenceCount(); ++i)
            if (manager.SequenceAt(i).ElementCount() > 0) out.push_back(&manager.SequenceAt(i).ElementAt(0));
        return out;
    }

    TestPC& pc;
};

}  // namespace pctest
