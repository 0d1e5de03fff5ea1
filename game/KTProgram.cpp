#include "KTProgram.h"

#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTApplication.h"
#include "game/app/KTEngineServices.h"
#include "game/app/KTGameMissionServices.h"
#include "game/app/KTServices.h"
#include "game/app/KTStandIns.h"
#include "game/console/KTCheatConsoleServices.h"
#include "game/data/KTCampaignServices.h"
#include "game/elements/KTElementsFactory.h"
#include "game/elements/KTElementsPlayerControl.h"
#include "game/level/KTScriptable.h"
#include "game/menus/KTLocalizedResources.h"
#include "game/menus/KTMenuScreenServices.h"
#include "game/menus/KTMenuTextDisplays.h"
#include "game/menus/KTMissionPageServices.h"
#include "game/script/KTScript.h"
#include "game/script/KTScriptMachine.h"
#include "game/sound/KTSound.h"
#include "game/sprites/KTFrameHolderServices.h"
#include "game/ui/KTDragDropManager.h"
#include "game/ui/KTGameInterface.h"
#include "game/world/KTWorldServices.h"
#include "platform/PlatformAudio.h"

// The real services answer every operation themselves.
static_assert(kDerivesFromNoStandIn<KTEngineServices>);
static_assert(kDerivesFromNoStandIn<KTGameMissionServices>);
static_assert(kDerivesFromNoStandIn<KTCampaignServices>);
static_assert(kDerivesFromNoStandIn<KTWorldServices>);
static_assert(kDerivesFromNoStandIn<KTFrameHolderServices>);
static_assert(kDerivesFromNoStandIn<KTSound>);
static_assert(kDerivesFromNoStandIn<KTScript>);
static_assert(kDerivesFromNoStandIn<KTCheatConsoleServices>);
static_assert(kDerivesFromNoStandIn<KTMissionPageServices>);
static_assert(kDerivesFromNoStandIn<KTGameInterface>);
static_assert(kDerivesFromNoStandIn<KTMenuScreenServices>);

int32_t KTRunProgram(const std::vector<std::string>& arguments, KTWorldServices& world,
                     const KTProgramParts& parts, std::optional<uint32_t> seed)
{
    KTEngineServices engine;
    engine.FixSeed(seed);
    // Running missions behind the main loop.
    KTGameMissionServices missions;
    // The player profiles, their savegames and the campaign.
    KTCampaignServices data;
    KTServiceSet services;
    services.startup = &engine;
    services.missions = parts.missions ? parts.missions : &missions;
    services.gameData = &data;
    services.world = &world;
    // The frame holder and its sprite bank.
    KTFrameHolderServices sprites;
    services.sprites = &sprites;
    // The sound system over our mixer on SDL's audio device.
    platform::MixerAudioLibrary mixer;
    KTSound sound(mixer);
    services.sound = &sound;
    // The running mission's elements, each made as its class by its class code.
    KTElementsFactory elements;
    KTElementFactory::Set(&elements);
    // The characters' AI, made and started through the elements.
    KTArtificialIntelligenceBase::Register();
    // What the world's pointer, selection and orders ask of the elements.
    KTElementsPlayerControl playerControl;
    // The scripts' host, and their machines with the game's natives.
    KTScript scriptHost;
    KTScriptHost::Set(&scriptHost);
    services.script = &scriptHost;
    KTScriptable::SetMachineFactory(&KTScriptMachine::Make);
    // The developer console of the running missions.
    KTCheatConsoleServices console;
    services.console = &console;
    // The running mission's pages: the loading screen and the mission's and actors' texts, read
    // through the localized resources, which the sound system and the game data read too.
    KTLocalizedResources::GetInstance();
    KTMissionPageServices pages;
    services.pages = &pages;
    // The developer's requests to look through the level's texts run the menus' pages; every
    // world built from here on has them.
    KTMenuTextDisplays texts;
    KTWorldTextDisplays* previousTexts = world.companions.texts;
    world.companions.texts = &texts;
    // The in-game interface, its root made by each mission from the layout files.
    KTGameInterface ui;
    services.ui = &ui;
    // The title menu and its pages; a missing file asks Retry or Cancel with the message box.
    KTMenuScreenServices menus;
    services.menus = parts.menus ? parts.menus : &menus;
    // The drag-and-drop manager, made on the bus's first dispatch: the bus holds back the
    // button edges while it holds a drag.
    KTMessengerDragDrop::SetProvider([] { return KTDragDropManager::GetInstance(); });
    KTServiceScope installed(services);
    const int32_t code = KTApplication::Run(arguments);
    KTMessengerDragDrop::SetProvider(nullptr);
    KTDragDropManager::DeleteInstance();
    KTArtificialIntelligenceBase::Unregister();
    KTElementFactory::Set(nullptr);
    KTScriptable::SetMachineFactory(nullptr);
    KTScriptHost::Set(nullptr);
    KTLocalizedResources::DestroyInstance();
    world.companions.texts = previousTexts;
    return code;
}
