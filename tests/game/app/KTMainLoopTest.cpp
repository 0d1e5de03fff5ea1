#include "game/app/KTMainLoop.h"

#include <gtest/gtest.h>

#include <functional>

#include "RecordingServices.h"

using apptest::FakeMission;
using apptest::FakeSlot;
using apptest::RecordingServices;

namespace {

KTSaveGame* const kContinue = FakeSlot(1);
KTSaveGame* const kRestart = FakeSlot(2);
KTSaveGame* const kChosen = FakeSlot(3);

// Every table row starts from fresh services and a fresh loop.
struct World {
    World() { services.slotMissions = {{kContinue, 11}, {kRestart, 12}, {kChosen, 13}}; }
    void OfferSlots(bool withContinue, bool withRestart)
    {
        if (withContinue) services.slots["Continue"] = kContinue;
        if (withRestart) services.slots["Restart"] = kRestart;
        services.slots["Chosen"] = kChosen;
    }
    RecordingServices services;
    KTMainLoop loop;
};

const char* StageName(KTLoopStage stage)
{
    switch (stage) {
    case KTLoopStage::TitleMenu: return "title menu";
    case KTLoopStage::MissionTurn: return "mission turn";
    case KTLoopStage::ShutDown: return "shut-down";
    }
    return "?";
}

TEST(MainLoop, EveryResultLeadsToItsNextStage)
{
    using Setup = std::function<void(World&)>;
    auto title = [](int32_t result, KTSaveGame* slot = nullptr) {
        return [=](World& t) { t.services.titleChoices = {KTTitleChoice{result, slot}}; };
    };
    auto slots = [](bool withContinue, bool withRestart, KTSaveGame* newer, int32_t result = 2) {
        return [=](World& t) {
            t.OfferSlots(withContinue, withRestart);
            t.services.newerSlot = newer;
            t.services.titleChoices = {KTTitleChoice{result, nullptr}};
        };
    };
    auto map = [](int32_t result, KTMissionEntry* mission = nullptr) {
        return [=](World& t) {
            t.services.mapResults = {result};
            if (mission) t.services.missionAfterMap = mission;
        };
    };
    auto mission = [](int32_t endCode, KTSaveGame* slot = nullptr) {
        return [=](World& t) {
            t.loop.CurrentMission() = FakeMission(5);
            t.services.missionEnds = {KTMissionEnd{endCode, slot}};
        };
    };
    struct Row {
        const char* what;
        KTLoopStage from;
        Setup setup;
        KTLoopStage next;
        std::string currentMission;  // after the step
        int32_t pendingCode;
        KTSaveGame* pendingSlot;
    } rows[] = {
        {"title quit", KTLoopStage::TitleMenu, title(1), KTLoopStage::ShutDown, "null", 0, nullptr},
        {"title play, no slot", KTLoopStage::TitleMenu, slots(false, false, nullptr), KTLoopStage::MissionTurn,
         "null", 0, nullptr},
        {"title play, Continue only", KTLoopStage::TitleMenu, slots(true, false, nullptr), KTLoopStage::MissionTurn,
         "11", 7, kContinue},
        {"title play, Restart only", KTLoopStage::TitleMenu, slots(false, true, nullptr), KTLoopStage::MissionTurn,
         "12", 7, kRestart},
        {"title play, Continue newer", KTLoopStage::TitleMenu, slots(true, true, kContinue),
         KTLoopStage::MissionTurn, "11", 7, kContinue},
        {"title play, same time", KTLoopStage::TitleMenu, slots(true, true, nullptr), KTLoopStage::MissionTurn,
         "12", 7, kRestart},
        {"title load", KTLoopStage::TitleMenu, title(3, kChosen), KTLoopStage::MissionTurn, "13", 7, kChosen},
        {"title again", KTLoopStage::TitleMenu, title(4), KTLoopStage::TitleMenu, "null", 0, nullptr},
        {"title, another value", KTLoopStage::TitleMenu, title(9), KTLoopStage::MissionTurn, "null", 0, nullptr},
        {"map back to the title", KTLoopStage::MissionTurn, map(1), KTLoopStage::TitleMenu, "null", 0, nullptr},
        {"map quit", KTLoopStage::MissionTurn, map(2), KTLoopStage::ShutDown, "null", 0, nullptr},
        {"map goes on without mission", KTLoopStage::MissionTurn, map(0), KTLoopStage::MissionTurn, "null", 0,
         nullptr},
        {"map chose a mission", KTLoopStage::MissionTurn, map(3, FakeMission(8)), KTLoopStage::MissionTurn, "8", 0,
         nullptr},
        {"map back, mission kept", KTLoopStage::MissionTurn, map(1, FakeMission(8)), KTLoopStage::TitleMenu, "8", 0,
         nullptr},
        {"mission accomplished", KTLoopStage::MissionTurn, mission(2), KTLoopStage::MissionTurn, "null", 0, nullptr},
        {"mission failed to the map", KTLoopStage::MissionTurn, mission(3), KTLoopStage::MissionTurn, "null", 0,
         nullptr},
        {"mission to the map", KTLoopStage::MissionTurn, mission(4), KTLoopStage::MissionTurn, "null", 0, nullptr},
        {"mission failed", KTLoopStage::MissionTurn, mission(1), KTLoopStage::MissionTurn, "null", 0, nullptr},
        {"mission to the title", KTLoopStage::MissionTurn, mission(6), KTLoopStage::TitleMenu, "null", 0, nullptr},
        {"mission loads another", KTLoopStage::MissionTurn, mission(7, kChosen), KTLoopStage::MissionTurn, "13", 7,
         kChosen},
        {"window closed", KTLoopStage::TitleMenu, [](World&) { KTApplication::RequestQuit(); },
         KTLoopStage::ShutDown, "null", 0, nullptr},
        {"window closed before a mission turn", KTLoopStage::MissionTurn,
         [](World& t) {
             t.loop.CurrentMission() = FakeMission(5);
             KTApplication::RequestQuit();
         },
         KTLoopStage::ShutDown, "5", 0, nullptr},
        // The frame loop ends with 6 when the quit flag is set.
        {"window closed during a mission", KTLoopStage::MissionTurn,
         [](World& t) {
             t.loop.CurrentMission() = FakeMission(5);
             t.services.duringFrameLoop = [] { KTApplication::RequestQuit(); };
         },
         KTLoopStage::ShutDown, "null", 0, nullptr},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        World world;
        row.setup(world);
        KTLoopStage next = world.loop.Step(row.from);
        EXPECT_STREQ(StageName(next), StageName(row.next));
        EXPECT_EQ(RecordingServices::MissionName(world.loop.CurrentMission()), row.currentMission);
        EXPECT_EQ(world.loop.PendingRequest().code, row.pendingCode);
        EXPECT_EQ(world.loop.PendingRequest().slot, row.pendingSlot);
        EXPECT_EQ(g_launchSettings.leaveRequest, row.what == std::string("title quit"));
    }
}

TEST(MainLoop, ALoadedSavegameOfAnotherMissionIsLoadedAfterItsRestartSave)
{
    World world;
    RecordingServices& s = world.services;
    world.OfferSlots(true, false);
    s.titleChoices = {KTTitleChoice{2, nullptr}, KTTitleChoice{1, nullptr}};
    // Mission 11 asks to load a savegame of mission 13; mission 13 ends accomplished, the map
    // goes back to the title, and the player quits.
    s.missionEnds = {KTMissionEnd{7, kChosen}, KTMissionEnd{2, nullptr}};
    s.mapResults = {1};
    s.cursorOn = true;
    world.loop.Run();
    const std::vector<std::string> expected = {
        "RunTitleMenu", "SelectMission(11)",
        "SetCursorOn(0)", "SetCursorOn(1)",
        "LoadCampaignFromSaveGame(Continue)", "CreateGame(11)", "AutoSaveAtStart(1)", "LoadSaveGame(Continue)",
        "ClearTranslatorKeys", "RunFrameLoop", "SelectMission(13)", "DeleteGame",
        "SetCursorOn(0)", "SetCursorOn(1)",
        "LoadCampaignFromSaveGame(Chosen)", "CreateGame(13)", "AutoSaveAtStart(1)", "LoadSaveGame(Chosen)",
        "ClearTranslatorKeys", "RunFrameLoop", "SetCursorOn(0)", "SetCursorOn(1)", "DeleteGame",
        "SetCursorOn(0)", "SetCursorOn(1)", "RunCampaignMap",
        "RunTitleMenu",
    };
    EXPECT_EQ(s.log, expected);
    EXPECT_EQ(world.loop.PendingRequest().code, 0);
    EXPECT_TRUE(g_launchSettings.leaveRequest);
}

TEST(MainLoop, TheCursorReturnsToTheStateItHadBeforeATurn)
{
    World world;
    world.services.cursorOn = false;
    world.loop.Step(KTLoopStage::MissionTurn);
    EXPECT_EQ(world.services.log, (std::vector<std::string>{"SetCursorOn(0)", "SetCursorOn(0)", "RunCampaignMap"}));
}

}  // namespace
