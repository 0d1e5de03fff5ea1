#include "tools/DemoTree.h"

#include <system_error>

#include "tools/DemoCardPages.h"
#include "tools/DemoDebriefing.h"
#include "tools/DemoDialogue.h"
#include "tools/DemoInterface.h"
#include "tools/DemoMissionPrep.h"
#include "tools/DemoMissionTexts.h"
#include "tools/DemoResources.h"
#include "tools/DemoResultPages.h"
#include "tools/DemoScript.h"
#include "tools/DemoSlideShows.h"
#include "tools/DemoTitleMenu.h"
#include "tools/FxBankFiles.h"
#include "tools/KeySetFiles.h"
#include "tools/LevelZoneFiles.h"
#include "tools/MissionFiles.h"
#include "tools/MusicFiles.h"
#include "tools/ProfileTables.h"
#include "tools/ProtoLevelFiles.h"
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
    // The demo mission's compiled script, from its one commented source (tools/DemoScript.sasm).
    if (!WriteDemoScript(root / "Data/Levels/demo.scb", error)) return false;
    if (!WriteDemoResources(root, error)) return false;
    if (!WriteDemoInterface(root, error)) return false;
    if (!WriteDemoCardPages(root, error)) return false;
    // The missions' localized resources, the characters' lines and the loading screen.
    if (!WriteDemoMissionTexts(root, error)) return false;
    // The voices of the demo mission's dialogue.
    if (!WriteDemoDialogueVoices(root, error)) return false;
    // The effects and menu banks with their samples, and the exclamations' samples.
    if (!fixtures::WriteDemoSoundFiles(root.string(), error)) return false;
    // The music, by side and alert level, and the jingles.
    if (!fixtures::WriteDemoMusicFiles(root.string(), error)) return false;
    // Each mission's spoken newspaper line.
    if (!WriteNewspaperVoices(root, error)) return false;
    if (!WriteBriefingVoices(root, error)) return false;
    // Each mission's spoken debriefing.
    if (!WriteDebriefingVoices(root, error)) return false;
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
