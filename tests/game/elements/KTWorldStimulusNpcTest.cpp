// What the world's detection lists and stimuli hand a non-player character arrive where the NPC
// keeps them: a heard stimulus at its AI as a heard event, the marker's countdown on the NPC.
#include <gtest/gtest.h>

#include "game/elements/KTElementActorNPC.h"
#include "game/world/KTEngine.h"

#include "RecordingAI.h"

namespace {

class Civilian : public KTElementActorNPC {
public:
    Civilian() : KTElementActorNPC(KTElementKind::Civilian, true, KTAIClass::Bonhomie) {}
    int32_t GetSide() const override { return 1; }
    bool MatchesClassMask(uint32_t mask) const override { return (mask & 0x02) != 0; }
};

TEST(KTWorldStimulusNpc, TheWorldsCallsReachTheNpcsAIAndItsMarker)
{
    elementstest::RecordingAIScope recording;
    KTEngine world(nullptr, 800, 600);
    auto* npc = new Civilian;
    world.AddElement(npc, true, true, -1);
    KTWorldElement& element = *npc;

    KTPerception cry;
    cry.kind = KTStimulusKind::Cry;
    cry.range = 100;
    cry.sourceId = 7;
    cry.position = KTMapPosition(10, 20, 0);
    EXPECT_TRUE(element.SendPerceptionStimulus(KTEngine::HearEvent, cry));
    const auto& ai = elementstest::RecordingAI::Of(*npc);
    ASSERT_EQ(ai.events.size(), 1u);
    EXPECT_EQ(ai.events[0].event, 2);
    EXPECT_EQ(ai.events[0].sourceKind, KTStimulusSource::Perception);
    EXPECT_EQ(ai.events[0].noise.kind, KTStimulusKind::Cry);
    EXPECT_EQ(ai.events[0].noise.sourceId, 7);
    EXPECT_EQ(ai.events[0].noise.range, 100);

    element.InitMarkCountdown();
    EXPECT_EQ(npc->markCountdown, KTElementActorNPC::MarkCountdownStart);
    // The world's pairing reads and sets the human's own flags.
    element.SetPaired(true);
    EXPECT_EQ(npc->paired, 1);
    EXPECT_TRUE(element.IsPaired());
    npc->gateFlag = 1;
    element.ClearGateFlag();
    EXPECT_EQ(npc->gateFlag, 0);
    element.SetIntroduced();
    EXPECT_EQ(npc->introduced, 1);
    // The queries find it at its body point.
    QFVector3 body, point;
    npc->GetPosition3D(body);
    ASSERT_TRUE(element.GetQueryPoint3D(point));
    EXPECT_EQ(point.z, body.z);
}

}  // namespace
