/*
 * Drives the main loop with scripted services and checks where each outcome leads. A test queues
 * title choices, map results and mission ends, then calls Step for a single stage or Run for a
 * whole session. Afterwards it compares the next stage, the current mission and the pending
 * request, or the ordered log of service calls. The quit request and g_launchSettings are reached
 * without going through a World, so they are state beside the objects a row owns.
 */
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
    // Ties each slot to a mission number, so the slot the loop picked shows in the mission it
    // selected: kContinue gives 11, kRestart 12, kChosen 13.
    World() { services.slotMissions = {{kContinue, 11}, {kRestart, 12}, {kChosen, 13}}; }
    // Chosen is offered in every case, so the row with neither Continue nor Restart also proves
    // that the loop does not fall back on it: no mission, no pending request.
    void OfferSlots(bool withContinue, bool withRestart)
    {
        if (withContinue) services.slots["Continue"] = kContinue;
        if (withRestart) services.slots["Restart"] = kRestart;
        services.slots["Chosen"] = kChosen;
    }
    // Declared before the loop, so it is built first and destroyed last.
    RecordingServices services;
    KTMainLoop loop;
};

// Gives a failed comparison a readable name. A value outside the three cases yields "?", which no
// row expects.
const char* StageName(KTLoopStage stage)
{
    switch (stage) {
        case KTLoopStage::TitleMenu:
            return "title menu";
        case KTLoopStage::MissionTurn:
            return "mission turn";
        case KTLoopStage::ShutDown:
            return "shut-down";
    }
    return "?";
}

// A row covers one step only, so a Load request is still pending when it is checked: the title
// step selects the mission and leaves code and slot for the mission turn that follows.
TEST(MainLoop, EveryResultLeadsToItsNextStage)
{
    using Setup = std::function<void(World&)>;
    auto title = [](TitleResult result, KTSaveGame* slot = nullptr) {
        // Captures by value because the setup runs after this call has returned, when references
        // to result and slot would dangle.
        return [=](World& t) { t.services.titleChoices = {KTTitleChoice{result, slot}}; };
    };
    // With both slots offered, newer decides: kContinue leads to mission 11, while null, the "same
    // time" row, lets Restart win with mission 12.
    auto slots = [](bool withContinue, bool withRestart, KTSaveGame* newer,
                    TitleResult result = TitleResult::Play) {
        return [=](World& t) {
            t.OfferSlots(withContinue, withRestart);
            t.services.newerSlot = newer;
            // The choice carries no slot, so the loop has to find one among those offered.
            t.services.titleChoices = {KTTitleChoice{result, nullptr}};
        };
    };
    auto map = [](MapResult result, KTMissionEntry* mission = nullptr) {
        return [=](World& t) {
            t.services.mapResults = {result};
            if (mission) t.services.missionAfterMap = mission;
        };
    };
    auto mission = [](EndCode endCode, KTSaveGame* slot = nullptr) {
        return [=](World& t) {
            // A current mission makes the mission turn run that mission; without one the turn
            // shows the campaign map instead.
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
        EndCode pendingCode;
        KTSaveGame* pendingSlot;
    } rows[] = {
        {"title quit", KTLoopStage::TitleMenu, title(TitleResult::Quit), KTLoopStage::ShutDown, "null",
         EndCode::None, nullptr},
        {"title play, no slot", KTLoopStage::TitleMenu, slots(false, false, nullptr),
         KTLoopStage::MissionTurn, "null", EndCode::None, nullptr},
        {"title play, Continue only", KTLoopStage::TitleMenu, slots(true, false, nullptr),
         KTLoopStage::MissionTurn, "11", EndCode::Load, kContinue},
        {"title play, Restart only", KTLoopStage::TitleMenu, slots(false, true, nullptr),
         KTLoopStage::MissionTurn, "12", EndCode::Load, kRestart},
        {"title play, Continue newer", KTLoopStage::TitleMenu, slots(true, true, kContinue),
         KTLoopStage::MissionTurn, "11", EndCode::Load, kContinue},
        {"title play, same time", KTLoopStage::TitleMenu, slots(true, true, nullptr),
         KTLoopStage::MissionTurn, "12", EndCode::Load, kRestart},
        {"title load", KTLoopStage::TitleMenu, title(TitleResult::Load, kChosen), KTLoopStage::MissionTurn,
         "13", EndCode::Load, kChosen},
        {"title again", KTLoopStage::TitleMenu, title(TitleResult::ShowAgain), KTLoopStage::TitleMenu, "null",
         EndCode::None, nullptr},
        {"title, another value", KTLoopStage::TitleMenu, title(static_cast<TitleResult>(9)),
         KTLoopStage::MissionTurn, "null", EndCode::None, nullptr},
        {"map back to the title", KTLoopStage::MissionTurn, map(MapResult::BackToTitle),
         KTLoopStage::TitleMenu, "null", EndCode::None, nullptr},
        {"map quit", KTLoopStage::MissionTurn, map(MapResult::Quit), KTLoopStage::ShutDown, "null",
         EndCode::None, nullptr},
        {"map goes on without mission", KTLoopStage::MissionTurn, map(static_cast<MapResult>(0)),
         KTLoopStage::MissionTurn, "null", EndCode::None, nullptr},
        {"map chose a mission", KTLoopStage::MissionTurn, map(MapResult::Play, FakeMission(8)),
         KTLoopStage::MissionTurn, "8", EndCode::None, nullptr},
        {"map back, mission kept", KTLoopStage::MissionTurn, map(MapResult::BackToTitle, FakeMission(8)),
         KTLoopStage::TitleMenu, "8", EndCode::None, nullptr},
        {"mission accomplished", KTLoopStage::MissionTurn, mission(EndCode::Accomplished),
         KTLoopStage::MissionTurn, "null", EndCode::None, nullptr},
        {"mission failed to the map", KTLoopStage::MissionTurn, mission(EndCode::FailedToMap),
         KTLoopStage::MissionTurn, "null", EndCode::None, nullptr},
        {"mission to the map", KTLoopStage::MissionTurn, mission(EndCode::ToCampaignMap),
         KTLoopStage::MissionTurn, "null", EndCode::None, nullptr},
        {"mission failed", KTLoopStage::MissionTurn, mission(EndCode::FailedToTitle),
         KTLoopStage::MissionTurn, "null", EndCode::None, nullptr},
        {"mission to the title", KTLoopStage::MissionTurn, mission(EndCode::QuitToTitle),
         KTLoopStage::TitleMenu, "null", EndCode::None, nullptr},
        {"mission loads another", KTLoopStage::MissionTurn, mission(EndCode::Load, kChosen),
         KTLoopStage::MissionTurn, "13", EndCode::Load, kChosen},
        {"window closed", KTLoopStage::TitleMenu, [](World&) { KTApplication::RequestQuit(); },
         KTLoopStage::ShutDown, "null", EndCode::None, nullptr},
        {"window closed before a mission turn", KTLoopStage::MissionTurn,
         [](World& t) {
             // The quit request is already there when the step begins, so mission 5 is not run and
             // stays current. A close during the mission ends it, and that row expects "null".
             t.loop.CurrentMission() = FakeMission(5);
             KTApplication::RequestQuit();
         },
         KTLoopStage::ShutDown, "5", EndCode::None, nullptr},
        // The frame loop ends with QuitToTitle when the quit flag is set.
        {"window closed during a mission", KTLoopStage::MissionTurn,
         [](World& t) {
             t.loop.CurrentMission() = FakeMission(5);
             // Raises the request while the frame loop runs. The step must then answer ShutDown,
             // although QuitToTitle on its own leads to the title menu.
             t.services.duringFrameLoop = [] { KTApplication::RequestQuit(); };
         },
         KTLoopStage::ShutDown, "null", EndCode::None, nullptr},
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
        // The std::string makes this compare text, not pointers. Quitting from the map or closing
        // the window also ends in ShutDown but must leave the request unset.
        EXPECT_EQ(g_launchSettings.leaveRequest, row.what == std::string("title quit"));
    }
}

TEST(MainLoop, ALoadedSavegameOfAnotherMissionIsLoadedAfterItsRestartSave)
{
    World world;
    RecordingServices& s = world.services;
    world.OfferSlots(true, false);
    // One choice is used per visit to the menu: Play on the first, Quit on the second.
    s.titleChoices = {KTTitleChoice{TitleResult::Play, nullptr}, KTTitleChoice{TitleResult::Quit, nullptr}};
    // Mission 11 asks to load a savegame of mission 13; mission 13 ends accomplished, the map
    // goes back to the title, and the player quits.
    s.missionEnds = {KTMissionEnd{EndCode::Load, kChosen}, KTMissionEnd{EndCode::Accomplished, nullptr}};
    s.mapResults = {MapResult::BackToTitle};
    // With the cursor on beforehand, the restoring call of each pair logs SetCursorOn(1).
    s.cursorOn = true;
    world.loop.Run();
    // The full order is compared. Mission 13 is selected before the game of mission 11 is deleted,
    // and in both missions CreateGame and the automatic save come before the savegame is loaded.
    const std::vector<std::string> expected = {
        "RunTitleMenu",
        "SelectMission(11)",
        "SetCursorOn(0)",
        "SetCursorOn(1)",
        "LoadCampaignFromSaveGame(Continue)",
        "CreateGame(11)",
        "AutoSaveAtStart(1)",
        "LoadSaveGame(Continue)",
        "ClearTranslatorKeys",
        "RunFrameLoop",
        "SelectMission(13)",
        "DeleteGame",
        "SetCursorOn(0)",
        "SetCursorOn(1)",
        "LoadCampaignFromSaveGame(Chosen)",
        "CreateGame(13)",
        "AutoSaveAtStart(1)",
        "LoadSaveGame(Chosen)",
        "ClearTranslatorKeys",
        "RunFrameLoop",
        "SetCursorOn(0)",
        "SetCursorOn(1)",
        "DeleteGame",
        "SetCursorOn(0)",
        "SetCursorOn(1)",
        "RunCampaignMap",
        "RunTitleMenu",
    };
    EXPECT_EQ(s.log, expected);
    // Both Load requests, for Continue and for Chosen, have been used up by the turns that
    // followed them.
    EXPECT_EQ(world.loop.PendingRequest().code, EndCode::None);
    EXPECT_TRUE(g_launchSettings.leaveRequest);
}

TEST(MainLoop, TheCursorReturnsToTheStateItHadBeforeATurn)
{
    World world;
    world.services.cursorOn = false;
    // No mission is current, so this turn goes to the map. The first SetCursorOn(0) switches the
    // cursor off and the second puts back the earlier state, which was off as well.
    world.loop.Step(KTLoopStage::MissionTurn);
    EXPECT_EQ(world.services.log,
              (std::vector<std::string>{"SetCursorOn(0)", "SetCursorOn(0)", "RunCampaignMap"}));
}

}  // namespace
