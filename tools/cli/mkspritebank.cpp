// Writes Data/Drybarrel.bks and Data/Drybarrel.dic below a folder: the demo's figures (with
// Data/Palette/Demo.pal), or one of the frame holder's test cases by name.
#include <cstdio>
#include <string>

#include "tools/SpriteBankFiles.h"

int main(int argc, char** argv)
{
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: mkspritebank FOLDER [demo");
        for (const std::string& name : fixtures::SpriteBankCaseNames())
            std::fprintf(stderr, "|%s", name.c_str());
        std::fprintf(stderr, "]\n");
        return 2;
    }
    const std::string which = argc == 3 ? argv[2] : "demo";
    std::string error;
    bool written = false;
    if (which == "demo") {
        written = fixtures::WriteDemoSpriteBank(argv[1], error);
    } else {
        fixtures::SpriteBank bank;
        if (!fixtures::SpriteBankCase(which, bank)) {
            std::fprintf(stderr, "mkspritebank: no case named \"%s\"\n", which.c_str());
            return 2;
        }
        written = fixtures::WriteSpriteBank(argv[1], bank, error);
    }
    if (!written) {
        std::fprintf(stderr, "mkspritebank: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
