#include "support/DemoProgram.h"

#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTMessengerDragDrop.h"
#include "game/app/KTServices.h"
#include "game/console/KTCheatConsoleServices.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTScriptable.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptMachine.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTGameInterface.h"
#include "game/world/KTElementFactory.h"
#include "platform/PlatformAudio.h"

namespace testsupport {

KTTitleChoice DemoPlayOnce::RunTitleMenu()
{
    ++titleRuns;
    return KTTitleChoice{titleRuns == 1 ? TitleResult::Play : TitleResult::Quit, nullptr};
}

MapResult DemoPlayOnce::RunCampaignMap(KTPendingRequest&)
{
    if (++mapRuns > 1) return MapResult::BackToTitle;
    KTGameDataServices& data = KTGameDataServices::Get();
    data.StartNewCampaign();
    data.SelectMission(kDemoFirstMission);
    return MapResult::Play;
}

KTMissionEnd DemoEndedMissions::RunFrameLoop()
{
    KTMissionEnd end = KTGameMissionServices::RunFrameLoop();
    codes.push_back(end.code);
    return end;
}

EndCode DemoPlayedWorld::UpdateWorld()
{
    const EndCode code = KTWorldServices::UpdateWorld();
    ++steps;
    if (code != EndCode::None) ends.push_back(code);
    if (code == EndCode::None && player && World()) player(*World(), steps);
    return code;
}

int32_t RunDemoProgram(KTMenuServices& menus, KTGameMissionServices& missions, KTWorldServices& world,
                       KTCampaignServices*& campaign)
{
    KTEngineServices engine;
    KTCampaignServices data;
    KTServiceSet services;
    services.startup = &engine;
    services.missions = &missions;
    services.gameData = &data;
    services.world = &world;
    KTFrameHolderServices sprites;
    services.sprites = &sprites;
    platform::MixerAudioLibrary mixer;
    KTSound sound(mixer);
    services.sound = &sound;
    KTElementsFactory elements;
    KTElementFactory::Set(&elements);
    KTArtificialIntelligenceBase::Register();
    KTElementsPlayerControl playerControl;
    KTScript scriptHost;
    KTScriptHost::Set(&scriptHost);
    services.script = &scriptHost;
    KTScriptable::SetMachineFactory(&KTScriptMachine::Make);
    KTCheatConsoleServices console;
    services.console = &console;
    KTLocalizedResources::GetInstance();
    KTMissionPageServices pages;
    services.pages = &pages;
    KTGameInterface ui;
    services.ui = &ui;
    services.menus = &menus;
    KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
    campaign = &data;
    int32_t code = -1;
    {
        KTServiceScope installed(services);
        code = KTApplication::Run({});
    }
    campaign = nullptr;
    KTMessengerDragDrop::SetProvider(nullptr);
    KTDragDropManager::DeleteInstance();
    KTArtificialIntelligenceBase::Unregister();
    KTElementFactory::Set(nullptr);
    KTScriptable::SetMachineFactory(nullptr);
    KTScriptHost::Set(nullptr);
    KTLocalizedResources::DestroyInstance();
    return code;
}

}  // namespace testsupport
