// mkprotolevel FILE [VARIANT]: writes the demo proto-level, or one of its variants (the fuzz
// seeds): "nofloors", "loose" (a loose corner in room A), "part" (the building as a building
// part), "liftall" (a lift for everybody).
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/ProtoLevelFiles.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mkprotolevel FILE [nofloors|loose|part|liftall]\n");
        return 2;
    }
    fixtures::ProtoLevelRecord level = fixtures::DemoLevel();
    const std::string variant = argc > 2 ? argv[2] : "";
    if (variant == "nofloors") {
        level = fixtures::ProtoLevelRecord{};
    } else if (variant == "loose") {
        level.corners[1].area = 0;
    } else if (variant == "part") {
        level.buildings[1].kind = 2;
    } else if (variant == "liftall") {
        level.lifts[0].type = 1;
    } else if (!variant.empty()) {
        std::fprintf(stderr, "mkprotolevel: unknown variant %s\n", variant.c_str());
        return 2;
    }
    const std::string bytes = fixtures::ProtoLevelFile(level);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (!out) {
        std::fprintf(stderr, "mkprotolevel: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
