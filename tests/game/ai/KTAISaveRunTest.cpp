// A running game's AI through its savegame: an NPC in a panic run saved by the game, loaded into
// a fresh world, holds what it held and goes on as the game that was not loaded goes on.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/sequences/KTSequenceManager.h"
#include "game/world/DemoMissionGame.h"
#include "game/world/KTWorldGlobals.h"
#include "game/world/KTWorldServices.h"

namespace {

// A mind that runs the panic and the hiding as the duty handler serves them, and saves the AI's
// whole record.
class PanicRunner : public KTArtificialIntelligenceBase {
public:
    using KTArtificialIntelligenceBase::KTArtificialIntelligenceBase;
    void SetState(int32_t newState, int32_t newSubstate) override
    {
        AddLogEntry(KTAILogKind::StateChange, newSubstate);
        state = newState;
        substate = newSubstate;
    }
    void RefreshGoalPoint() override {}
    void RunMacro(bool) override {}

protected:
    bool DispatchEvent(KTStimulus& stimulus) override
    {
        return HandlePanicEvent(stimulus) || KTArtificialIntelligenceBase::DispatchEvent(stimulus);
    }
};

std::unique_ptr<KTArtificialIntelligence> MakeRunner(KTAIClass, KTElementActorNPC& owner)
{
    return std::make_unique<PanicRunner>(owner);
}

// The world's part can be made to fail once the whole of it was read.
struct FailingWorldServices : KTWorldServices {
    bool SerializeWorldPart(KTEngine& world, QFFile& file) override
    {
        return KTWorldServices::SerializeWorldPart(world, file) && !(file.IsReading() && failRead);
    }
    bool failRead = false;
};

class AISaveRun : public DemoMissionGame<FailingWorldServices> {
protected:
    void SetUp() override
    {
        KTArtificialIntelligence::SetFactory(&MakeRunner, &KTArtificialIntelligenceBase::StartShared,
                                             &KTArtificialIntelligenceBase::SerializeGlobal);
        KTWorldGlobals::SetUpperStateTaker(&KTArtificialIntelligenceBase::TakeSharedState);
        DemoMissionGame::SetUp();
    }
    void TearDown() override
    {
        DemoMissionGame::TearDown();
        KTWorldGlobals::SetUpperStateTaker(nullptr);
        KTArtificialIntelligence::SetFactory(nullptr, nullptr);
        KTArtificialIntelligenceBase::remarkSilences.clear();
        KTArtificialIntelligenceBase::soldierFlag = 0;
        KTArtificialIntelligenceBase::searchCounter = 0;
    }
    KTElementActorNPC& Npc(int32_t id)
    {
        auto* npc = dynamic_cast<KTElementActorNPC*>(services.World()->FindById(id));
        EXPECT_NE(npc, nullptr);
        return *npc;
    }
    PanicRunner& Mind(int32_t id) { return dynamic_cast<PanicRunner&>(Npc(id).AI()); }
    // What every NPC's AI is and holds, and where the NPC stands.
    std::string Trace()
    {
        std::string line = "t" + std::to_string(services.World()->WorldTime());
        for (int32_t id : services.World()->Npcs()) {
            const PanicRunner& mind = Mind(id);
            const QFGeoPoint2D at = Npc(id).MapPosition();
            line += " | " + std::to_string(id) + ": " + std::to_string(mind.state) + " " +
                    std::to_string(mind.substate) + " " + std::to_string(mind.panicLevel) + " " +
                    std::to_string(mind.eventTimerOn) + " " + std::to_string(mind.eventTimerEnd) + " " +
                    std::to_string(mind.alertLevel) + " " + std::to_string(mind.moveGoal.x) + " " +
                    std::to_string(mind.moveGoal.y) + " " + std::to_string(mind.moveResultFlags) + " " +
                    std::to_string(mind.queuedStimuli.size()) + " at " + std::to_string(at.x) + " " +
                    std::to_string(at.y) + " log";
            for (const KTAILogEntry& logged : mind.log)
                line += " " + std::to_string(logged.kind) + ":" + std::to_string(logged.value) + "@" +
                        std::to_string(logged.tick);
        }
        return line;
    }
    std::vector<std::string> Run(int ticks)
    {
        std::vector<std::string> trace;
        for (int i = 0; i < ticks; ++i) {
            services.World()->Update();
            trace.push_back(Trace());
        }
        return trace;
    }
};

TEST_F(AISaveRun, APanickedNpcGoesOnAfterALoadAsTheGameThatWasNotLoaded)
{
    ASSERT_FALSE(services.World()->Npcs().empty());
    // Without the mission's script the player's characters wait for it to let them act, and a
    // mission whose characters are all out is lost before its elements update.
    for (int32_t pcId : services.World()->PlayerCharacters())
        services.World()->FindById(pcId)->SetActivated(true);
    // The soldier, whose panic runs have room about it (the civilian walks along a wall).
    ASSERT_FALSE(services.World()->Soldiers().empty());
    const int32_t id = services.World()->Soldiers().front();
    PanicRunner& mind = Mind(id);
    const QFGeoPoint2D here = mind.owner->MapPosition();
    mind.PanicAt(QFGeoPoint2D(here.x + 30.0f, here.y), 4, 2);
    ASSERT_EQ(mind.substate, KTAISubstate::FleeingPanic);
    // The run's first walk waits in the sequence manager's queue.
    ASSERT_TRUE(services.World()->SequenceManager().HasQueuedElementFor(id, 0));
    KTStimulus seen;
    seen.event = KTAIEvent::View;
    seen.sourceKind = KTStimulusSource::Element;
    seen.element3 = id;
    mind.queuedStimuli.push_back(seen);
    mind.queuedStimuli.push_back(seen);
    mind.LaunchTimer(200);
    const uint32_t savedAt = services.World()->WorldTime();
    const std::string before = Trace();
    ASSERT_TRUE(Save());
    const std::vector<std::string> goingOn = Run(500);
    ASSERT_TRUE(Load());
    EXPECT_EQ(Trace(), before);
    EXPECT_EQ(Mind(id).queuedStimuli.size(), 2u);
    EXPECT_EQ(Mind(id).eventTimerOn, 1);
    const std::vector<std::string> loaded = Run(500);
    EXPECT_EQ(loaded, goingOn);
    // The AI ran meanwhile: the queued stimuli were handled, the run walked and the timer fired.
    const PanicRunner& after = Mind(id);
    EXPECT_TRUE(after.queuedStimuli.empty());
    EXPECT_EQ(after.eventTimerOn, 0);
    EXPECT_NE(after.owner->MapPosition().x, here.x);
    ASSERT_FALSE(after.log.empty());
    EXPECT_GT(after.log.back().tick, savedAt);
}

TEST_F(AISaveRun, ALoadThatFailsLeavesTheRunningGamesSharedAIValues)
{
    using Base = KTArtificialIntelligenceBase;
    Base::soldierFlag = 1;
    Base::searchCounter = 6;
    Base::savedValueA = 0xAAAA;
    Base::savedValueB = 0xBBBB;
    ASSERT_TRUE(Save());
    // The running game's, different from the saved ones.
    Base::soldierFlag = 0;
    Base::searchCounter = 2;
    Base::savedValueA = 5;
    Base::savedValueB = 7;
    Base::randomSeed = 11;
    KTRemarkSilence silence;
    silence.remark = 3;
    Base::remarkSilences.assign(1, silence);
    // The fresh world's start and the whole AI record read; then the read fails.
    services.failRead = true;
    EXPECT_FALSE(Load());
    EXPECT_EQ(Base::soldierFlag, 0);
    EXPECT_EQ(Base::searchCounter, 2);
    EXPECT_EQ(Base::savedValueA, 5u);
    EXPECT_EQ(Base::savedValueB, 7u);
    EXPECT_EQ(Base::randomSeed, 11u);
    ASSERT_EQ(Base::remarkSilences.size(), 1u);
    EXPECT_EQ(Base::remarkSilences.front().remark, 3u);
    // A read that goes through takes the saved ones.
    services.failRead = false;
    ASSERT_TRUE(Load());
    EXPECT_EQ(Base::soldierFlag, 1);
    EXPECT_EQ(Base::searchCounter, 6);
    EXPECT_EQ(Base::savedValueA, 0xAAAAu);
    EXPECT_TRUE(Base::remarkSilences.empty());
}

}  // namespace
