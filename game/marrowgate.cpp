// The program's entry: everything it does is started from the application shell.
#include <cstdlib>
#include <string>
#include <vector>

#include "game/app/KTApplication.h"
#include "game/app/KTDemoRoad.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTServices.h"
#include "game/data/KTCampaignServices.h"
#include "game/elements/KTPlainElementFactory.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/world/KTWorldServices.h"

int main(int argc, char** argv)
{
    const std::vector<std::string> arguments(argv + (argc > 0 ? 1 : 0), argv + argc);
    KTEngineServices engine;
    // Running missions behind the main loop.
    KTGameMissionServices missions;
    KTServiceSet services;
    services.startup = &engine;
    services.missions = &missions;
    // The player profiles, their savegames and the campaign.
    KTCampaignServices data;
    services.gameData = &data;
    // The frame holder and its sprite bank.
    KTFrameHolderServices sprites;
    services.sprites = &sprites;
    // The running mission's world; its elements are plain ones of their kind until their
    // classes land.
    KTPlainElementFactory elements;
    KTElementFactory::Set(&elements);
    KTWorldServices world;
    services.game = &world;
    // Until the menus exist, scripts/play asks for the demo mission; without it the title
    // menu's stand-in quits at once.
    KTDemoRoad demo;
    const char* demoMission = std::getenv("MARROWGATE_DEMO_MISSION");
    if (demoMission && std::string(demoMission) == "1") services.menus = &demo;
    KTServiceScope installed(services);
    const int32_t code = KTApplication::Run(arguments);
    KTElementFactory::Set(nullptr);
    return code;
}
