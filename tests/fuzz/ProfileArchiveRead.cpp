// The player profile archive read from any bytes in a scratch savegame folder: a damaged
// archive ends in warnings and a new default profile (or a refused signature), never a crash,
// and no slot name of the archive reaches a path outside the folder.
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>

#include "FuzzFile.h"
#include "game/data/KTPlayerProfileManager.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    fuzzfile::WriteInput(nullptr, 0);  // the hooks
    static const std::filesystem::path folder =
        std::filesystem::temp_directory_path() / ("marrowgate-fuzz-profiles-" + std::to_string(getpid()));
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    {
        std::ofstream out(folder / "Profiles", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
    }
    try {
        KTPlayerProfileManager profiles(folder.string());
        profiles.Load();
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
