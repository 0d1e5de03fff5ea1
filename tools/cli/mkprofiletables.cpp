// Writes the demo campaign's five CSV profile tables into a folder and, when a second argument
// is given, the profile table archive of the same tables into that file (fuzz seeds, fixtures).
#include <cstdio>
#include <filesystem>
#include <string>

#include "QFLibNG/QFFile.h"
#include "game/data/KTProfileManager.h"
#include "tools/ProfileTables.h"

int main(int argc, char** argv)
{
    if (argc != 2 && argc != 3) {
        std::fprintf(stderr, "usage: mkprofiletables FOLDER [ARCHIVE]\n");
        return 2;
    }
    const std::filesystem::path folder = std::filesystem::absolute(argv[1]);
    std::string error;
    if (!fixtures::DemoProfileTables().Write(folder, error)) {
        std::fprintf(stderr, "mkprofiletables: %s\n", error.c_str());
        return 1;
    }
    if (argc == 3) {
        KTProfileManager manager;
        if (!manager.LoadTables(folder.string())) {
            std::fprintf(stderr, "mkprofiletables: %s", manager.GetErrors().back().c_str());
            return 1;
        }
        QFFile archive;
        if (archive.Open(std::filesystem::absolute(argv[2]).string(), QFFile::ModeWrite) != 0 ||
            !manager.SerializeTables(archive)) {
            std::fprintf(stderr, "mkprofiletables: %s cannot be written\n", argv[2]);
            return 1;
        }
    }
    return 0;
}
