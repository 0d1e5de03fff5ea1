// The AI starts with the mission: a game's world starts its NPCs' AI once, and a savegame read
// into a fresh world finds that world started already.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/world/DemoMissionGame.h"
#include "game/world/KTWorldServices.h"

namespace {

// What the NPCs' AI was asked, in order: "start", "write" or "read".
std::vector<std::string> g_told;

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
    bool SerializeLocalAI(QFFile& file) override
    {
        g_told.push_back(file.IsReading() ? "read" : "write");
        return true;
    }
};

std::unique_ptr<KTArtificialIntelligence> MakeRecorder(KTAIClass, KTElementActorNPC& owner)
{
    return std::make_unique<StartRecorder>(owner);
}

class AIMissionStart : public DemoMissionGame<> {
protected:
    void SetUp() override
    {
        g_told.clear();
        KTArtificialIntelligence::SetFactory(&MakeRecorder, &KTArtificialIntelligenceBase::StartShared);
        DemoMissionGame::SetUp();
    }
    void TearDown() override
    {
        DemoMissionGame::TearDown();
        KTArtificialIntelligence::SetFactory(nullptr, nullptr);
    }
    size_t Npcs() { return services.World()->Npcs().size(); }
    std::vector<std::string> Told(size_t count, const std::string& what) { return {count, what}; }
};

TEST_F(AIMissionStart, ALoadedWorldIsStartedBeforeTheReadOnly)
{
    const size_t npcs = Npcs();
    ASSERT_GT(npcs, 0u) << "the demo mission has its NPCs";
    // The game started the mission: each NPC once.
    EXPECT_EQ(g_told, Told(npcs, "start"));
    KTArtificialIntelligenceBase::eventDepth = 5;
    g_told.clear();
    ASSERT_TRUE(Save());
    EXPECT_EQ(g_told, Told(npcs, "write"));

    g_told.clear();
    ASSERT_TRUE(Load());
    std::vector<std::string> expected = Told(npcs, "start");
    for (size_t i = 0; i < npcs; ++i) expected.push_back("read");
    EXPECT_EQ(g_told, expected);
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);
}

}  // namespace
