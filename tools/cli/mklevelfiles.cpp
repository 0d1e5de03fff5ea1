// mklevelfiles FILE [VARIANT]: writes the demo level's two files as one input of the level
// files' fuzz target (a u32 length, the proto-level, the mission file), or one of its variants:
// "bare" (no jump zones, masks, patches or mission chunks beyond empty ones), "scripted" (a
// script sector bound to a class, a two-point sector), "ai" (an unknown AI sub-chunk and two
// WPSP sub-chunks).
#include <cstdio>
#include <fstream>
#include <string>

#include "tools/ByteWriter.h"
#include "tools/LevelZoneFiles.h"

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: mklevelfiles FILE [bare|scripted|ai]\n");
        return 2;
    }
    fixtures::ProtoLevelRecord level = fixtures::DemoLevel();
    fixtures::LevelZonesRecord zones = fixtures::DemoLevelZones();
    fixtures::MissionRecord mission = fixtures::DemoMission();
    const std::string variant = argc > 2 ? argv[2] : "";
    if (variant == "bare") {
        zones = fixtures::LevelZonesRecord{};
        mission = fixtures::MissionRecord{};
    } else if (variant == "scripted") {
        mission.scriptSectors.push_back({{{10, 10}, {40, 10}}, 0, 0, 0, ""});
        mission.scriptSectors.push_back({{{300, 100}, {400, 100}, {400, 200}}, 1, 0, 1, "Zone"});
    } else if (variant == "ai") {
        mission.ai.insert(mission.ai.begin() + 1, {"XXXX", "abc"});
        mission.ai.push_back({"WPSP", fixtures::PlacesBody({{10, 10, 0xFFFF, 0}})});
    } else if (!variant.empty()) {
        std::fprintf(stderr, "mklevelfiles: unknown variant %s\n", variant.c_str());
        return 2;
    }
    const std::string proto = fixtures::FullProtoLevelFile(level, zones);
    fixtures::ByteWriter bytes;
    bytes.U32(static_cast<uint32_t>(proto.size())).Bytes(proto).Bytes(fixtures::MissionFile(mission));
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(bytes.Str().data(), std::streamsize(bytes.Size()));
    if (!out) {
        std::fprintf(stderr, "mklevelfiles: %s cannot be written\n", argv[1]);
        return 1;
    }
    return 0;
}
