// The AI starts with the mission: a game's world starts its NPCs' AI once, and a savegame read
// into a fresh world finds that world started already.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/elements/KTElementActorNPC.h"
#include "game/world/DemoMissionGame.h"
#include "game/world/KTWorldServices.h"

namespace {

// What the NPCs' AI was asked, in order: "start", "write" or "read".
std::vector<std::string> g_told;

// Stands in for the NPCs' AI and notes only the calls whose order matters here. The other
// overrides do nothing, so the mission runs without any behaviour getting into the list.
class StartRecorder : public KTArtificialIntelligenceBase {
public:
    using KTArtificialIntelligenceBase::KTArtificialIntelligenceBase;
    void SetState(int32_t newState, int32_t newSubstate) override
    {
        state = newState;
        substate = newSubstate;
    }
    void Start() override { g_told.push_back("start"); }
    void RefreshGoalPoint() override {}
    void PlayRemark(int32_t, uint16_t, int32_t) override {}
    void RunMacro(bool) override {}
    // Writes and reads no bytes at all. That is consistent as long as both directions do the same:
    // the reader finds the following data where the writer left it.
    bool SerializeLocalAI(QFFile& file) override
    {
        g_told.push_back(file.IsReading() ? "read" : "write");
        return true;
    }
};

// The class asked for is ignored, so soldiers and civilians alike get the recorder and the counts
// can be compared with the number of NPCs.
std::unique_ptr<KTArtificialIntelligence> MakeRecorder(KTAIClass, KTElementActorNPC& owner)
{
    return std::make_unique<StartRecorder>(owner);
}

class AIMissionStart : public DemoMissionGame<> {
protected:
    void SetUp() override
    {
        g_told.clear();
        // The factory must be in place before the base SetUp, which starts the mission and with it
        // the NPCs' AI. In TearDown the order is reversed: the game goes first, then the factory.
        KTArtificialIntelligence::SetFactory(&MakeRecorder, &KTArtificialIntelligenceBase::StartShared);
        DemoMissionGame::SetUp();
    }
    void TearDown() override
    {
        DemoMissionGame::TearDown();
        KTArtificialIntelligence::SetFactory(nullptr, nullptr);
    }
    size_t Npcs() { return services.World()->Npcs().size(); }
    // The braces pick the vector's constructor of count and value, since a size_t cannot become a
    // string: Told(3, "read") is three times "read".
    std::vector<std::string> Told(size_t count, const std::string& what) { return {count, what}; }
};

TEST_F(AIMissionStart, ALoadedWorldIsStartedBeforeTheReadOnly)
{
    const size_t npcs = Npcs();
    ASSERT_GT(npcs, 0u) << "the demo mission has its NPCs";
    // The game started the mission: each NPC once.
    EXPECT_EQ(g_told, Told(npcs, "start"));
    // The depth is static and so outlives the world. The odd value shows that loading sets it back
    // to 0 and does not carry it into the new world.
    KTArtificialIntelligenceBase::eventDepth = 5;
    g_told.clear();
    ASSERT_TRUE(Save());
    EXPECT_EQ(g_told, Told(npcs, "write"));

    g_told.clear();
    ASSERT_TRUE(Load());
    // All starts come before the first read: two NPCs would give start, start, read, read. If a
    // start came after its read, it would overwrite what was loaded.
    std::vector<std::string> expected = Told(npcs, "start");
    for (size_t i = 0; i < npcs; ++i) expected.push_back("read");
    EXPECT_EQ(g_told, expected);
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);
}

// A mind that runs the panic and the hiding as the duty handler serves them, and saves the AI's
// whole record.
class PanicRunner : public KTArtificialIntelligenceBase {
public:
    using KTArtificialIntelligenceBase::KTArtificialIntelligenceBase;
    // Logs each change, so the sequence of substates with its ticks becomes part of the text that
    // Trace compares.
    void SetState(int32_t newState, int32_t newSubstate) override
    {
        AddLogEntry(KTAILogKind::StateChange, newSubstate);
        state = newState;
        substate = newSubstate;
    }
    void RefreshGoalPoint() override {}
    void RunMacro(bool) override {}

protected:
    // The panic gets the event first, and only what it leaves goes on to the base class.
    bool DispatchEvent(KTStimulus& stimulus) override
    {
        return HandlePanicEvent(stimulus) || KTArtificialIntelligenceBase::DispatchEvent(stimulus);
    }
};

std::unique_ptr<KTArtificialIntelligence> MakeRunner(KTAIClass, KTElementActorNPC& owner)
{
    return std::make_unique<PanicRunner>(owner);
}

class AISaveRun : public DemoMissionGame<> {
protected:
    void SetUp() override
    {
        // Unlike the fixture above, this one also passes the function for the AI's global record,
        // so the shared part is saved along with each NPC's own.
        KTArtificialIntelligence::SetFactory(&MakeRunner, &KTArtificialIntelligenceBase::StartShared,
                                             &KTArtificialIntelligenceBase::SerializeGlobal);
        DemoMissionGame::SetUp();
    }
    void TearDown() override
    {
        DemoMissionGame::TearDown();
        KTArtificialIntelligence::SetFactory(nullptr, nullptr);
    }
    // Looks the NPC up by its id on each call. Loading builds the world anew, so a reference taken
    // before it must not be used afterwards.
    PanicRunner& Mind(int32_t id)
    {
        auto* npc = dynamic_cast<KTElementActorNPC*>(services.World()->FindById(id));
        EXPECT_NE(npc, nullptr);
        return dynamic_cast<PanicRunner&>(npc->AI());
    }
    // What the NPC's AI is and holds.
    std::string Trace(int32_t id)
    {
        // Puts the fields into one line of text so that a mismatch shows at a glance which value
        // differs. Of the queued stimuli only the number goes in.
        const PanicRunner& mind = Mind(id);
        std::string line = std::to_string(mind.state) + " " + std::to_string(mind.substate) + " " +
                           std::to_string(mind.panicLevel) + " " + std::to_string(mind.panicSeen) + " " +
                           std::to_string(mind.eventTimerOn) + " " + std::to_string(mind.eventTimerEnd) +
                           " " + std::to_string(mind.alertLevel) + " " + std::to_string(mind.moveGoal.x) +
                           " " + std::to_string(mind.moveGoal.y) + " " + std::to_string(mind.dangerPoint.x) +
                           " " + std::to_string(mind.queuedStimuli.size()) + " log";
        for (const KTAILogEntry& logged : mind.log)
            line += " " + std::to_string(logged.kind) + ":" + std::to_string(logged.value) + "@" +
                    std::to_string(logged.tick);
        return line;
    }
};

TEST_F(AISaveRun, APanickedNpcSavedAndLoadedHoldsItsAIAsSaved)
{
    // The soldier, whose panic runs have room about it (the civilian walks along a wall).
    ASSERT_FALSE(services.World()->Soldiers().empty());
    const int32_t id = services.World()->Soldiers().front();
    PanicRunner& mind = Mind(id);
    const QFGeoPoint2D here = mind.owner->MapPosition();
    mind.PanicAt(QFGeoPoint2D(here.x + 30.0f, here.y), 4, 2);
    ASSERT_EQ(mind.substate, KTAISubstate::FleeingPanic);
    KTStimulus seen;
    seen.event = KTAIEvent::View;
    seen.sourceKind = KTStimulusSource::Element;
    seen.element3 = id;
    // The same stimulus twice: both must come back, since equal entries are not merged.
    mind.queuedStimuli.push_back(seen);
    mind.queuedStimuli.push_back(seen);
    mind.LaunchTimer(200);
    // Lets the panic get under way first, so that the save catches it in the middle of a run with
    // the timer going.
    for (int i = 0; i < 20; ++i) services.World()->Update();
    const std::string before = Trace(id);
    ASSERT_TRUE(Save());
    // Moves the live state on after the save. Without this, a Load that restored nothing could
    // still pass.
    for (int i = 0; i < 100; ++i) services.World()->Update();
    ASSERT_TRUE(Load());
    EXPECT_EQ(Trace(id), before);
    EXPECT_EQ(Mind(id).queuedStimuli.size(), 2u);
    EXPECT_EQ(Mind(id).eventTimerOn, 1);
}

}  // namespace
