#pragma once
// The AI tests' world: the NPCs of the elements' tests in a path world, each given a test class
// on the AI base through the factory, which records what it is told and lets a test add what a
// handler does.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "QFLibNG/QFFile.h"
#include "game/ai/KTAIScriptFilter.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/data/KTObjectProfile.h"
#include "game/elements/NpcFixture.h"

namespace aitest {

class TestMind : public KTArtificialIntelligenceBase {
public:
    explicit TestMind(KTElementActorNPC& npc) : KTArtificialIntelligenceBase(npc) {}

    void SetState(int32_t newState, int32_t newSubstate) override
    {
        AddLogEntry(KTAILogKind::StateChange, newSubstate);
        state = newState;
        substate = newSubstate;
    }
    void Start() override
    {
        ++starts;
        if (startOrder) startOrder->push_back(owner->Id());
    }
    void ResumeDuty(uint16_t) override { ++dutyResumed; }
    void RefreshGoalPoint() override {}
    void OnRemarkFinished(uint16_t flags) override { remarksFinished.push_back(flags); }
    void RunMacro(bool) override {}
    // Where Start writes its owner's id, a read of the record writes its negative.
    bool SerializeDerived(QFFile& file) override
    {
        if (startOrder && file.IsReading()) startOrder->push_back(-owner->Id());
        return true;
    }

    // The events the class was handed, and what its handler does with one.
    std::vector<int32_t> dispatched;
    std::function<void(TestMind&, KTStimulus&)> onEvent;
    // The class's handler takes every event it is handed.
    bool takesEvents = false;
    // The flags of each remark refused or ended.
    std::vector<uint16_t> remarksFinished;
    uint32_t starts = 0;
    uint32_t dutyResumed = 0;
    // Where Start writes its owner's id (and a read its negative), when set.
    std::vector<int32_t>* startOrder = nullptr;

protected:
    bool DispatchEvent(KTStimulus& stimulus) override
    {
        dispatched.push_back(stimulus.event);
        if (onEvent) onEvent(*this, stimulus);
        return KTArtificialIntelligenceBase::DispatchEvent(stimulus) || takesEvents;
    }
};

// A soldier that answers a call while its AI is in a calm state, as the soldiers' own element
// does.
class GuardNpc : public npctest::TestNpc {
public:
    GuardNpc() : TestNpc(KTElementKind::Soldier) {}
    bool IsOffGuard() const override
    {
        return !IsDead() && (AI().state == KTAIState::Default || AI().state == KTAIState::Wondering);
    }
};

// An object in a character's hand: only its profile.
class HeldObject : public KTElement {
public:
    explicit HeldObject(KTObjectType type) : KTElement(KTElementKind::Object, true) { profile.type = type; }
    const KTObjectProfile* GetObjectProfile() const override { return &profile; }
    KTObjectProfile profile;
};

inline std::unique_ptr<KTArtificialIntelligence> MakeTestMind(KTAIClass, KTElementActorNPC& owner)
{
    return std::make_unique<TestMind>(owner);
}

// The factory is registered before the world's first NPC is made and the shared state is that
// of a fresh mission.
struct TestMindRegistration {
    TestMindRegistration()
    {
        KTArtificialIntelligence::SetFactory(&MakeTestMind, &KTArtificialIntelligenceBase::StartShared);
        KTArtificialIntelligenceBase::eventDepth = 0;
        KTArtificialIntelligenceBase::enemiesFrozen = 0;
        KTArtificialIntelligence::ResetAlertCounters();
    }
    ~TestMindRegistration()
    {
        KTArtificialIntelligence::SetFactory(nullptr, nullptr);
        KTArtificialIntelligence::ResetAlertCounters();
        KTArtificialIntelligenceBase::recentRemarks.clear();
        KTArtificialIntelligenceBase::remarkSilences.clear();
        KTArtificialIntelligenceBase::remarkVariantCounter = 0;
        KTArtificialIntelligence::showRemarkTexts = 0;
    }
};

class AITest : public ::testing::Test {
public:
    TestMind& Add(uint32_t kind = KTElementKind::Soldier)
    {
        npctest::TestNpc& npc = world.Add(kind);
        return dynamic_cast<TestMind&>(npc.AI());
    }
    // A soldier of the kind CallForHelp reaches, at the map point.
    TestMind& AddGuard(const QFGeoPoint2D& at)
    {
        auto* npc = new GuardNpc();
        npc->Where().sector = world.level.Area();
        npc->Where().layer = 0;
        npc->SetMapPoint(at);
        World().AddElement(npc, false, true, -1);
        return dynamic_cast<TestMind&>(npc->AI());
    }
    // Puts an object of that type in the character's hand.
    void Arm(KTElementActorHuman& human, KTObjectType type = KTObjectType::Gun)
    {
        auto* object = new HeldObject(type);
        World().AddElement(object, false, true, -1);
        human.heldObjectId = object->Id();
    }
    npctest::TestNpc& Npc(TestMind& mind) { return static_cast<npctest::TestNpc&>(*mind.owner); }
    KTEngine& World() { return *world.level.world; }
    // The log entries of a kind, by value.
    static std::vector<int32_t> Logged(const TestMind& mind, int32_t kind)
    {
        std::vector<int32_t> values;
        for (const KTAILogEntry& entry : mind.log)
            if (entry.kind == kind) values.push_back(entry.value);
        return values;
    }
    bool Send(TestMind& mind, int32_t event) { return mind.SendEvent(event); }

protected:
    TestMindRegistration registration;
    struct NpcWorld : npctest::NpcTest {
        void TestBody() override {}
        using NpcTest::Add;
        using NpcTest::AddHuman;
        using NpcTest::level;
        using NpcTest::manager;
        using NpcTest::Step;
        using NpcTest::warnings;
    } world;
};

}  // namespace aitest
