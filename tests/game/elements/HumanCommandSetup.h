#pragma once
// A human and the objects it holds, in a loaded world with a sequence manager of its own, for
// the tests of the human's command preparation and execution. The human notes its cries and
// answers the crouched-fire question as told; objects are plain elements with a profile.

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "HumanFixture.h"
#include "RecordingAI.h"
#include "game/data/KTObjectProfile.h"
#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorHuman.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceElement.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/PathWorld.h"
#include "support/TestSupport.h"
#include "tools/SilentInterface.h"

namespace humantest {

// What a human can hold: nothing, or an object of a type and subtype.
struct Held {
    KTObjectType type = KTObjectType::Nix;
    KTObjectSubtype subtype = KTObjectSubtype::Nix;
    bool Any() const { return type != KTObjectType::Nix; }
};
constexpr Held kNothing{};
constexpr Held kRevolver{KTObjectType::Gun, KTObjectSubtype::Revolver};
constexpr Held kShotgun{KTObjectType::Gun, KTObjectSubtype::Shotgun};
constexpr Held kMachineGun{KTObjectType::Gun, KTObjectSubtype::MachineGun};
constexpr Held kRifle{KTObjectType::Gun, KTObjectSubtype::Rifle};
constexpr Held kKnuckle{KTObjectType::Club, KTObjectSubtype::Knuckle};
constexpr Held kKnife{KTObjectType::Club, KTObjectSubtype::Knife};
constexpr Held kBat{KTObjectType::Club, KTObjectSubtype::Bat};
constexpr Held kBlackjack{KTObjectType::Club, KTObjectSubtype::Blackjack};
constexpr Held kThrowKnife{KTObjectType::Throwable, KTObjectSubtype::ThrowKnife};
constexpr Held kGrenade{KTObjectType::Throwable, KTObjectSubtype::Grenade};
constexpr Held kDocument{KTObjectType::Stuff, KTObjectSubtype::Document};
constexpr Held kRope{KTObjectType::Stuff, KTObjectSubtype::Rope};
constexpr Held kKey{KTObjectType::Key, KTObjectSubtype::KeyA};

// An object element: what a human holds, carries or is told to take.
class TestObject : public KTElement {
public:
    explicit TestObject(const Held& held) : KTElement(KTElementKind::Object, false)
    {
        profile.type = held.type;
        profile.subtype = held.subtype;
        profile.mafiaSide = 1;
        profile.policeSide = 1;
    }
    const KTObjectProfile* GetObjectProfile() const override { return &profile; }
    KTObjectProfile profile;
};

// The tests' human placed on the world's area; it notes its cries, answers the crouched-fire
// question as told and takes the side it is given.
class CommandHuman : public TestHuman {
public:
    CommandHuman(uint32_t kind, KTSector* area, const QFGeoPoint2D& at) : TestHuman(kind)
    {
        m_placement.footprintBox = QFGeoBoundingBox2D(-12, -10, 12, 10);
        m_placement.sizeClass = 0;
        m_placement.layer = 0;
        m_placement.sector = area;
        SetMapPoint(at);
        m_placement.Update();
    }
    int32_t GetSide() const override { return side; }
    void CryOut() override { ++cries; }
    int32_t CanFireCrouchedAt(int32_t, const QFGeoPoint2D&) override { return crouchedFire; }
    void SetSector(KTSector* sector) { m_placement.sector = sector; }
    KTStateHuman& State() { return *record; }

    int32_t side = 0;
    int32_t cries = 0;
    int32_t crouchedFire = 2;
};

// The actions of a command's orders, in order.
// The orders a command holds of the planned actions: an action that plays nothing (600) adds no
// order.
inline std::vector<uint32_t> Planned(const std::vector<uint32_t>& actions)
{
    std::vector<uint32_t> kept;
    for (uint32_t a : actions)
        if (a != KTOrder::NoAnimation) kept.push_back(a);
    return kept;
}

inline std::vector<uint32_t> Orders(KTSequenceElement& command)
{
    std::vector<uint32_t> actions;
    for (uint32_t i = 0; i < command.OrderCount(); ++i) actions.push_back(command.OrderAt(i).animation);
    return actions;
}

class HumanCommandTest : public ::testing::Test {
protected:
    fixtures::SilentInterfaceScope silentInterface;

    HumanCommandTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              return dynamic_cast<KTElementActor*>(level.world->FindById(id));
          })
    {
        KTSequenceManager::SetCurrent(&manager);
    }
    ~HumanCommandTest() override { KTSequenceManager::SetCurrent(nullptr); }

    CommandHuman& AddHuman(uint32_t kind = KTElementKind::Civilian, uint16_t posture = 1)
    {
        auto* human = new CommandHuman(kind, level.Area(), QFGeoPoint2D(150, 150));
        level.world->AddElement(human, false, true, -1);
        if (posture != 1) human->SetPosture(posture);
        return *human;
    }
    TestObject& AddObject(const Held& held)
    {
        auto* object = new TestObject(held);
        level.world->AddElement(object, false, true, -1);
        return *object;
    }
    // Puts the object in the human's hands (and inventory); nothing for kNothing.
    void GiveHeld(CommandHuman& human, const Held& held)
    {
        human.heldObjectId = -1;
        if (!held.Any()) return;
        TestObject& object = AddObject(held);
        human.State().AddItem(object.Id());
        human.heldObjectId = object.Id();
    }
    // A generic command of the human, not handed over.
    std::unique_ptr<KTSequenceElementGeneric> Command(const CommandHuman& human, int32_t code,
                                                      uint32_t posture = 1, int32_t stance = 0)
    {
        auto command = std::make_unique<KTSequenceElementGeneric>(1, code, human.Id());
        command->postureAtReception = posture;
        command->stanceAtReception = stance;
        return command;
    }
    // Handed over as the manager does; the command stays alive in its sequence.
    KTSequenceElement& Hand(std::unique_ptr<KTSequenceElement> command)
    {
        KTSequenceElement& kept = *command;
        manager.CreateSequence(std::move(command));
        manager.RunQueue();
        return kept;
    }

    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    elementstest::RecordingAIScope recordingAI;
    KTSequenceManager manager;
    worldtest::PathWorld level{pathtest::BlocksPlan()};
};

}  // namespace humantest
