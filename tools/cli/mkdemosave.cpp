// mkdemosave FILE [STEPS]: the golden savegame of the demo mission after STEPS world steps (500
// by default), written by our own world at the current archive version.
// mkdemosave --convert FROM TO VERSION: FROM read into a fresh demo world and written again as TO
// at the archive version (10 to the current one).
#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "tools/DemoSaveGames.h"

int main(int argc, char** argv)
{
    const bool convert = argc == 5 && std::string(argv[1]) == "--convert";
    if (!convert && (argc < 2 || argc > 3)) {
        std::fprintf(stderr, "usage: mkdemosave FILE [STEPS] | mkdemosave --convert FROM TO VERSION\n");
        return 2;
    }
    const std::filesystem::path root =
        std::filesystem::temp_directory_path() / ("marrowgate-demosave-" + std::to_string(getpid()));
    std::string error;
    bool done = false;
    {
        demo::DemoSaveWorlds worlds(root, true, true);
        if (convert)
            done = demo::ConvertDemoSaveGame(
                worlds, argv[2], argv[3], static_cast<uint32_t>(std::strtoul(argv[4], nullptr, 10)), error);
        else
            done = demo::WriteDemoSaveGame(
                worlds, argv[1], argc == 3 ? static_cast<uint32_t>(std::strtoul(argv[2], nullptr, 10)) : 500,
                error);
    }
    if (!done) {
        std::fprintf(stderr, "mkdemosave: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
