// The program's entry: everything it does is started from the application shell.
#include <cstdlib>
#include <string>

#include "game/app/KTApplication.h"
#include "game/app/KTDemoRoad.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGameDataServices.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTMenuServices.h"
#include "game/app/KTMissionServices.h"
#include "game/data/KTCampaignServices.h"

int main(int argc, char** argv)
{
    // The shell reads one command line of blank-separated arguments after the program's name.
    std::string commandLine;
    for (int i = 1; i < argc; ++i) {
        if (i > 1) commandLine += ' ';
        commandLine += argv[i];
    }
    KTEngineServices engine;
    engine.Install();
    // Running missions behind the main loop.
    KTGameMissionServices missions;
    KTMissionServices::Set(&missions);
    // The campaign; the player profiles and their savegames answer as a new default profile.
    KTGameDataStandIn profiles;
    KTCampaignServices data(profiles);
    data.Install();
    // Until the menus exist, scripts/play asks for the demo mission; without it the title
    // menu's stand-in quits at once.
    KTDemoRoad demo;
    const char* demoMission = std::getenv("MARROWGATE_DEMO_MISSION");
    if (demoMission && std::string(demoMission) == "1") KTMenuServices::Set(&demo);
    const int32_t code = KTApplication::Run(commandLine);
    data.Uninstall();
    KTMenuServices::Set(nullptr);
    KTMissionServices::Set(nullptr);
    return code;
}
