// The AI starts with the mission: a game's world starts its NPCs' AI once, and a savegame read
// into a fresh world finds that world started already.

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTGame.h"
#include "game/app/KTLaunchSettings.h"
#include "game/app/KTMessenger.h"
#include "game/app/KTServices.h"
#include "game/app/SaveSlotFiles.h"
#include "game/data/KTMission.h"
#include "game/data/KTMissionProfile.h"
#include "game/elements/KTElementsFactory.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTElementFactory.h"
#include "game/world/KTWorldServices.h"
#include "support/DemoTreeCopy.h"
#include "support/SilentSound.h"
#include "support/TestSupport.h"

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

class AIMissionStart : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_told.clear();
        KTArtificialIntelligence::SetFactory(&MakeRecorder, &KTArtificialIntelligenceBase::StartShared);
        std::string error;
        ASSERT_TRUE(testsupport::CopyDemoTree(dir.Path(), error)) << error;
        effectSprites.emplace(dir.Path());
        saved = g_launchSettings;
        g_launchSettings.levelsFolder = (dir.Path() / "Data" / "Levels").string();
        g_launchSettings.scriptsOn = false;
        KTElementFactory::Set(&factory);
        set.world = &services;
        set.gameData = &slots;
        set.sprites = &sprites;
        set.sound = &sound;
        installed.emplace(set);
        profile.protoLevelName = "demo";
        profile.missionFileName = "demo";
        game = std::make_unique<KTGame>(&entry, nullptr, nullptr);
        slot = slots.GetOrCreateSlot(u"", "QuickSave");
        ASSERT_NE(services.World(), nullptr);
    }
    void TearDown() override
    {
        game.reset();
        installed.reset();
        KTMessenger::DeleteInstance();
        KTElementFactory::Set(nullptr);
        KTArtificialIntelligence::SetFactory(nullptr, nullptr);
        g_launchSettings = saved;
    }
    size_t Npcs() { return services.World()->Npcs().size(); }
    std::vector<std::string> Told(size_t count, const std::string& what) { return {count, what}; }

    testsupport::ScratchDir dir;
    testsupport::FatalThrows fatal;
    std::optional<testsupport::DemoEffectSprites> effectSprites;
    KTLaunchSettings saved;
    KTElementsFactory factory;
    KTWorldServices services;
    apptest::Slots slots;
    KTFrameHolderServices sprites;
    testsupport::SilentSound sound;
    KTServiceSet set;
    std::optional<KTServiceScope> installed;
    KTMissionProfile profile;
    KTMission entry{&profile};
    std::unique_ptr<KTGame> game;
    KTSaveGame* slot = nullptr;
};

TEST_F(AIMissionStart, ALoadedWorldIsStartedBeforeTheReadOnly)
{
    const size_t npcs = Npcs();
    ASSERT_GT(npcs, 0u) << "the demo mission has its NPCs";
    // The game started the mission: each NPC once.
    EXPECT_EQ(g_told, Told(npcs, "start"));
    KTArtificialIntelligenceBase::eventDepth = 5;
    g_told.clear();
    ASSERT_TRUE(game->SerializeGame(12, slots.stamp, slot, true));
    EXPECT_EQ(g_told, Told(npcs, "write"));

    g_told.clear();
    ASSERT_TRUE(game->SerializeGame(12, slots.stamp, slot, false));
    std::vector<std::string> expected = Told(npcs, "start");
    for (size_t i = 0; i < npcs; ++i) expected.push_back("read");
    EXPECT_EQ(g_told, expected);
    EXPECT_EQ(KTArtificialIntelligenceBase::eventDepth, 0);
}

}  // namespace
