#include "tools/DemoTree.h"

#include <system_error>

#include "tools/DemoResources.h"
#include "tools/ScriptAssembler.h"

namespace demo {

namespace {
// The eleven data folders the game expects beside it.
const char* const kFolders[] = {
    "Data/Levels",    "Data/Sounds",        "Data/Musics",   "Data/Characters",
    "Data/Animations", "Data/Configuration", "Data/Savegame", "Data/Interface",
    "Data/Text",      "Data/Cinematics",    "Data/Palette",
};

// The demo mission's compiled script: the mission world binds "StartUp" and runs "Initialize".
const char* const kDemoScript =
    "class StartUp demo\n"
    "member int Started 0\n"
    "function Initialize\n"
    " beginfunction 4, 0\n"
    " assignconsti S0, 1\n"
    " assign H0, S0\n"
    " assignconsti S0, 7\n"
    " returnvalue S0\n";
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
    if (!scriptasm::AssembleToFile(kDemoScript, (root / "Data/Levels/demo.scb").string(), error)) return false;
    if (!WriteDemoResources(root, error)) return false;
    return true;
}

}  // namespace demo
