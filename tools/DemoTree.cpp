#include "tools/DemoTree.h"

#include <system_error>

#include "tools/DemoInterface.h"
#include "tools/DemoMissionTexts.h"
#include "tools/DemoResources.h"
#include "tools/DemoSlideShows.h"
#include "tools/DemoTitleMenu.h"
#include "tools/FxBankFiles.h"
#include "tools/KeySetFiles.h"
#include "tools/LevelZoneFiles.h"
#include "tools/MissionFiles.h"
#include "tools/MusicFiles.h"
#include "tools/ProfileTables.h"
#include "tools/ProtoLevelFiles.h"
#include "tools/ScriptAssembler.h"
#include "tools/SoundSourceFiles.h"
#include "tools/SpriteBankFiles.h"
#include "tools/SpriteScriptFiles.h"
#include "tools/TargetFiles.h"

namespace demo {

namespace {
// The eleven data folders the game expects beside it.
const char* const kFolders[] = {
    "Data/Levels",
    "Data/Sounds",
    "Data/Musics",
    "Data/Characters",
    "Data/Animations",
    "Data/Configuration",
    "Data/Savegame",
    "Data/Interface",
    "Data/Text",
    "Data/Cinematics",
    "Data/Palette",
    // The language folder (a Windows language id) that start-up adds as a search path.
    "1033",
};
// The demo mission's "StartUp": "Initialize" keeps its argument in "Started", sets script
// global 1 up for the seconds, locks the door between the rooms, records the opening (the view
// on the soldier's room B, 50 steps later back on the group), selects the group (the bus adds
// every character that can be selected, so not the mission's deactivated prisoner) and returns
// 7, the first goal given; "Hourglass" keeps the seconds in global 1; "CheckVictoryCondition" takes the two
// characters of the group (player characters 1 and 2, after the mission's prisoner), loses the mission (2)
// once both are dead, wins it (1, after a fade) once both stand in the way out (location 3), loses it once
// 300 seconds have passed, and otherwise lets it go on (0).
constexpr const char* kDemoStartUpScript =
    "class StartUp\n"
    "member int Started 0\n"
    "function Initialize frame 4\n"
    " beginfunction 8, 0\n"
    " getparam S0, 0\n"
    " assign H0, S0\n"
    " assignconsti S0, 1\n"
    " assignconsti S4, 0\n"
    " nativeparam S0\n"
    " nativeparam S4\n"
    " nativecall InitScriptGlobal\n"
    // The door between the rooms (the level's patch 0) stays shut until the lever is worked.
    " assignconsti S0, 0\n"
    " nativeparam S0\n"
    " nativecall GetPatch\n"
    " nativegetreturn S0\n"
    " nativeparam S0\n"
    " assignconsti S4, 1\n"
    " nativeparam S4\n"
    " nativecall LockRealDoor\n"
    // The opening: the view shows the soldier's room (script id 4) for 50 steps, then the
    // group's first character.
    " nativecall Start\n"
    " assignconsti S0, 4\n"
    " nativeparam S0\n"
    " nativecall GetActor\n"
    " nativegetreturn S0\n"
    " nativeparam S0\n"
    " nativecall GetActorLocation\n"
    " nativegetreturn S0\n"
    " nativeparam S0\n"
    " nativecall RecordJumpCameraTo\n"
    " assignconsti S0, 50\n"
    " nativeparam S0\n"
    " nativecall RecordTimer\n"
    " nativecall IncrementSequenceLevel\n"
    " assignconsti S0, 11\n"
    " nativeparam S0\n"
    " nativecall GetActor\n"
    " nativegetreturn S0\n"
    " nativeparam S0\n"
    " nativecall GetActorLocation\n"
    " nativegetreturn S0\n"
    " nativeparam S0\n"
    " nativecall RecordJumpCameraTo\n"
    " nativecall Thanx\n"
    // The first goal, active: reach the way out.
    " assignconsti S0, 1\n"
    " nativeparam S0\n"
    " nativeparam S0\n"
    " nativecall AddShortBriefing\n"
    // The player starts with the whole group in hand.
    " assignconsti S0, 31\n"
    " nativeparam S0\n"
    " nativecall Select\n"
    " assignconsti S0, 7\n"
    " returnvalue S0\n"
    "function Hourglass frame 4\n"
    " beginfunction 8, 0\n"
    " getparam S4, 0\n"
    " assignconsti S0, 1\n"
    " nativeparam S0\n"
    " nativeparam S4\n"
    " nativecall SetScriptGlobal\n"
    " return\n"
    "function CheckVictoryCondition frame 4\n"
    " beginfunction 16, 4\n"
    " assignconsti S0, 1\n"
    " nativeparam S0\n"
    " nativecall GetPCByIndex\n"
    " nativegetreturn S8\n"
    " assignconsti S0, 2\n"
    " nativeparam S0\n"
    " nativecall GetPCByIndex\n"
    " nativegetreturn S12\n"
    " nativeparam S8\n"
    " nativecall IsActorDead\n"
    " nativegetreturn S4\n"
    " ifzero S4, @alive\n"
    " nativeparam S12\n"
    " nativecall IsActorDead\n"
    " nativegetreturn S4\n"
    " ifzero S4, @alive\n"
    " assignconsti S4, 2\n"
    " returnvalue S4\n"
    "alive:\n"
    " assignconsti S0, 3\n"
    " nativeparam S0\n"
    " nativecall GetLocation\n"
    " nativegetreturn S0\n"
    " nativeparam S8\n"
    " nativeparam S0\n"
    " nativecall IsCharacterInside\n"
    " nativegetreturn S4\n"
    " ifzero S4, @clock\n"
    " nativeparam S12\n"
    " nativeparam S0\n"
    " nativecall IsCharacterInside\n"
    " nativegetreturn S4\n"
    " ifzero S4, @clock\n"
    // Won: the picture fades to dark and back before the mission ends.
    " assignconsti S0, 8\n"
    " nativeparam S0\n"
    " nativecall FadeOutIn\n"
    " assignconsti S4, 1\n"
    " returnvalue S4\n"
    "clock:\n"
    " assignconsti S0, 1\n"
    " nativeparam S0\n"
    " nativecall GetScriptGlobal\n"
    " nativegetreturn S0\n"
    " assignconsti S4, 300\n"
    " gei T0, S0, S4\n"
    " assignconsti S4, 0\n"
    " ifzero T0, @going\n"
    " assignconsti S4, 2\n"
    "going:\n"
    " returnvalue S4\n";

// The way out: the zone counts who walks in and out itself; a player character walking in asks
// for the victory test at the next whole second rather than at the next third.
constexpr const char* kDemoExitScript =
    "class Exit\n"
    "function Initialize\n"
    " beginfunction 0, 0\n"
    " return\n"
    "function EnterZone frame 4\n"
    " beginfunction 4, 0\n"
    " nativecall GetSelf\n"
    " nativegetreturn S0\n"
    " nativeparam S0\n"
    " nativecall IsActorPC\n"
    " nativegetreturn S0\n"
    " ifzero S0, @other\n"
    " nativecall RequestVictoryCheck\n"
    "other:\n"
    " return\n"
    "function ExitZone frame 4\n"
    " beginfunction 0, 0\n"
    " return\n";

// The demo way's point class: told of its start and of whoever reaches it, it does nothing.
constexpr const char* kDemoGuardScript =
    "class Guard\n"
    "function Initialize\n"
    " beginfunction 0, 0\n"
    " return\n"
    "function ReachPoint frame 4\n"
    " beginfunction 0, 0\n"
    " return\n";

}  // namespace

bool WriteDemoTree(const std::filesystem::path& root, std::string& error)
{
    std::error_code ec;
    for (const char* folder : kFolders) {
        std::filesystem::create_directories(root / folder, ec);
        if (ec) {
            error = (root / folder).string() + ": " + ec.message();
            return false;
        }
    }
    // The demo mission's compiled script: the mission world binds "StartUp", the mission
    // start runs its "Initialize"; the demo way's script point binds "Guard"; the lever in
    // room A binds "Lever", which counts how often it is worked and unlocks and opens or shuts
    // the door between the rooms.
    const std::string script =
        std::string(kDemoStartUpScript) + kDemoGuardScript + kDemoExitScript + fixtures::kDemoTargetScript;
    if (!scriptasm::AssembleToFile(script, (root / "Data/Levels/demo.scb").string(), error)) return false;
    if (!WriteDemoResources(root, error)) return false;
    if (!WriteDemoInterface(root, error)) return false;
    // The missions' localized resources, the characters' lines and the loading screen.
    if (!WriteDemoMissionTexts(root, error)) return false;
    // The effects and menu banks with their samples, and the exclamations' samples.
    if (!fixtures::WriteDemoSoundFiles(root.string(), error)) return false;
    // The music, by side and alert level, and the jingles.
    if (!fixtures::WriteDemoMusicFiles(root.string(), error)) return false;
    // The demo level's sound sources' samples.
    if (!fixtures::WriteDemoLevelSamples(root, error)) return false;
    if (!fixtures::WriteDemoKeySets(root, error)) return false;
    if (!WriteDemoSlideShows(root, error)) return false;
    // The campaign's videos, played from the menus.
    if (!WriteTitleMenuClips(root, error)) return false;
    // The campaign's profile tables: missions, soldiers, civilians, objects and map places.
    if (!fixtures::WriteDemoProfileTables(root, error)) return false;
    // The demo mission's level geometry (two rooms joined by a door, a lift, a building, jump
    // zones and masks), its mission file's ways and AI points, its arrival points and its
    // pictures, painted from that geometry, with the masks of what the picture shows standing
    // in front.
    if (!fixtures::WriteDemoMissionFiles(root, error)) return false;
    // The sprite bank: the figures of each kind (gangster, police, man, woman, reporter) in 16
    // directions, standing, breathing and walking, and crouching still and walking.
    if (!fixtures::WriteDemoSpriteBank(root, error)) return false;
    // The humans' sprite profiles over those figures: the rows a move plays (standing, idling,
    // turning, the starts and stops of walks and runs, walking and running, crouching, walking
    // crouched and standing up).
    if (!fixtures::WriteDemoHumans(root, error)) return false;
    if (!fixtures::WriteDemoTitbits(root, error)) return false;
    // The objects' sprites: lying, flying and in each figure's hand.
    if (!fixtures::WriteDemoObjects(root, error)) return false;
    // The ground glow's, the cart's and the patches' sprite profiles over the bank's effect
    // frames.
    if (!fixtures::WriteDemoEffects(root, error)) return false;
    return true;
}

}  // namespace demo
