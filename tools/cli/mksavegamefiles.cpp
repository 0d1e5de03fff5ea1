// mksavegamefiles FOLDER: writes a profile archive of two profiles with slots ("Profiles") and a
// savegame of a header and an empty campaign block ("savegame") into FOLDER.
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/SaveGameFiles.h"

// Builds both files in memory from fixed demo values, then writes them one after the other and
// stops with exit code 1 at the first that fails.
int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mksavegamefiles FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    fixtures::ProfileArchive archive;
    // One above the highest number given out here, the 2 of the second profile.
    archive.nextNumber = 3;
    archive.profiles.resize(2);
    archive.profiles[0].slots = {{"Continue", "", u"Continue"}, {"Savegame_000", "", u"first"}};
    archive.profiles[0].runningSlotNumber = 1;
    archive.profiles[1].number = 2;
    archive.profiles[1].name = u"Second";
    archive.current = 1;
    const std::string savegame = fixtures::SaveGameHeaderBytes("GSTK", 18, 0x314D, 1234, 18) +
                                 fixtures::EmptyCampaignBlockBytes(0, 50, 1234);
    for (const auto& [name, bytes] : {std::pair<std::string, std::string>{"Profiles", archive.Build()},
                                      std::pair<std::string, std::string>{"savegame", savegame}}) {
        // The stream creates the file but no folders, so FOLDER must already exist; a failed open
        // also shows up in the check after the write.
        std::ofstream out(folder + "/" + name, std::ios::binary);
        out.write(bytes.data(), std::streamsize(bytes.size()));
        if (!out) {
            std::fprintf(stderr, "mksavegamefiles: cannot write %s/%s\n", folder.c_str(), name.c_str());
            return 1;
        }
    }
    return 0;
}
