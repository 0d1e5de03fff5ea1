#pragma once
// A non-player character of the tests in a loaded world: a civilian or a soldier by its kind
// word, with its own character record and the recording AI, which keeps what it is told.

#include <gtest/gtest.h>

#include <memory>

#include "game/data/KTStateHuman.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/navigation/PathTestSetup.h"
#include "game/sequences/KTSequence.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/PathWorld.h"
#include "support/TestSupport.h"

#include "HumanFixture.h"
#include "RecordingAI.h"
#include "tools/SilentInterface.h"

namespace npctest {

class TestNpc : public KTElementActorNPC {
public:
    explicit TestNpc(uint32_t kind)
        : KTElementActorNPC(kind, true,
                            KTElementKind::IsSoldier(kind) ? KTAIClass::Malignity : KTAIClass::Bonhomie),
          record(std::make_unique<KTStateHuman>(nullptr))
    {
        character = record.get();
        SetPosture(KTHumanPosture::Standing);
    }
    int32_t GetSide() const override { return 0; }
    bool MatchesClassMask(uint32_t) const override { return false; }
    elementstest::RecordingAI& Mind() { return elementstest::RecordingAI::Of(*this); }
    KTPositionInterface& Where() { return m_placement; }
    // The layers Display hands to the drawing, with their intensities and mode.
    struct Drawn {
        uint32_t layer;
        uint8_t intensity;
        uint32_t mode;
    };
    std::vector<Drawn> drawn;

protected:
    void DrawLayer(uint32_t layer, uint8_t intensity, uint32_t mode) override
    {
        drawn.push_back({layer, intensity, mode});
    }

public:
    std::unique_ptr<KTStateHuman> record;
};

class NpcTest : public ::testing::Test {
protected:
    fixtures::SilentInterfaceScope silentInterface;

    NpcTest()
        : manager([this](int32_t id) -> KTSequenceActor* {
              return dynamic_cast<KTElementActor*>(level.world->FindById(id));
          })
    {
        KTSequenceManager::SetCurrent(&manager);
        // A character of the group in action: without one the mission is lost at once.
        level.world->AddElement(new KTElement(KTElementKind::PlayerCharacter, true), true, true, -1);
        warnings.Clear();
    }
    ~NpcTest() override { KTSequenceManager::SetCurrent(nullptr); }

    TestNpc& Add(uint32_t kind = KTElementKind::Soldier)
    {
        auto* npc = new TestNpc(kind);
        npc->Where().sector = level.Area();
        npc->Where().layer = 0;
        npc->SetMapPoint(QFGeoPoint2D(150, 150));
        level.world->AddElement(npc, false, true, -1);
        return *npc;
    }
    humantest::TestHuman& AddHuman(uint32_t kind)
    {
        auto* human = new humantest::TestHuman(kind);
        human->Where().sector = level.Area();
        human->PlaceAt(QFVector3(200, 150, 0));
        level.world->AddElement(human, false, true, -1);
        return *human;
    }
    void Step(int count = 1)
    {
        for (int i = 0; i < count; ++i) level.world->Update();
    }
    uint32_t Now() const { return level.world->WorldTime(); }

    testsupport::FatalThrows fatal;
    testsupport::CollectWarnings warnings;
    elementstest::RecordingAIScope recordingAI;
    KTSequenceManager manager;
    worldtest::PathWorld level{pathtest::BlocksPlan()};
};

}  // namespace npctest
