#pragma once
// The demo mission played on the program's own services: the window and its devices on SDL's
// dummy drivers, the campaign, the mission world with its pathfinder, the elements and their AI,
// the script host with the game's script machines, the pages and the in-game interface, each as
// the program installs it; only the menus, the missions' frame loop and the world are the
// caller's (the title menu plays once, the campaign map starts a new campaign in its first
// mission). The world gives the player a turn after each of its steps, on the world's own
// thread.

#include <cstdint>
#include <functional>
#include <vector>

#include "game/app/KTGameMissionServices.h"
#include "game/app/KTMenuServices.h"
#include "game/data/KTCampaignServices.h"
#include "game/world/KTWorldServices.h"

namespace testsupport {

// "M1", the demo campaign's first mission.
inline constexpr uint32_t kDemoFirstMission = uint32_t('M') | uint32_t('1') << 8;

// The title menu plays once and then quits; the campaign map starts a new campaign in its first
// mission, and the second time goes back to the title.
class DemoPlayOnce : public KTMenuServices {
public:
    KTTitleChoice RunTitleMenu() override;
    MapResult RunCampaignMap(KTPendingRequest&) override;
    void LoadExclamations() override {}
    void DestroyLocalizedResources() override {}
    bool AskRetryInGame(const std::string&) override { return false; }

    int32_t titleRuns = 0, mapRuns = 0;
};

// The running missions, what each one's frame loop gave the main loop kept.
class DemoEndedMissions : public KTGameMissionServices {
public:
    KTMissionEnd RunFrameLoop() override;
    std::vector<EndCode> codes;
};

// The program's mission world; after each of its steps the player has its turn. The step that
// ends the mission keeps its end code.
class DemoPlayedWorld : public KTWorldServices {
public:
    EndCode UpdateWorld() override;
    std::function<void(KTEngine&, int32_t)> player;
    int32_t steps = 0;
    std::vector<EndCode> ends;
};

// KTApplication::Run with no arguments over the program's services and the caller's menus,
// missions and world in the current folder (a copy of the demo tree); campaign points at the
// program's game data while it runs.
int32_t RunDemoProgram(KTMenuServices& menus, KTGameMissionServices& missions, KTWorldServices& world,
                       KTCampaignServices*& campaign);

}  // namespace testsupport
