// The demo level and mission with one of the two files replaced by the input: a fresh world
// loads them, and every fault ends in a report, never in a crash. The input's first byte says
// which file it replaces (even: the proto-level, odd: the mission); the rest is that file. The
// tree's profile tables and sprites are loaded, so that its civilians and soldiers are made.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzFile.h"
#include "game/ai/KTArtificialIntelligenceBase.h"
#include "game/app/KTChunks.h"
#include "game/elements/KTElementsFactory.h"
#include "game/world/KTEngine.h"
#include "game/world/KTLevelLoad.h"
#include "tools/DemoMissionLoad.h"
#include "tools/DemoTree.h"
#include "tools/SilentInterface.h"

namespace {

struct Demo {
    Demo()
    {
        std::string error;
        demo::WriteDemoTree(root, error);
        levels = (root / "Data" / "Levels").string();
        // The mission's civilians and soldiers are made from the tree's tables and humans.
        sprites = std::make_unique<demo::DemoTreeSprites>(root);
        KTElementFactory::Set(&factory);
        // Their AI, as the program registers it: an NPC made without one is a fatal fault.
        KTArtificialIntelligenceBase::Register();
        SetWarningCallback([](const std::string&) {});
        SetFatalHook([](const char*, int32_t, const char*) { throw fuzzfile::Fatal(); });
    }
    ~Demo()
    {
        sprites.reset();
        std::filesystem::remove_all(root);
    }
    std::filesystem::path root = "/tmp/marrowgate-fuzz-level-" + std::to_string(getpid());
    std::string levels;
    KTElementsFactory factory;
    std::unique_ptr<demo::DemoTreeSprites> sprites;
    // The characters' records bind their portraits through it.
    fixtures::SilentInterfaceScope ui;
};

void Write(const std::string& path, const uint8_t* data, size_t size)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), std::streamsize(size));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Demo demo;
    if (size == 0) return 0;
    const bool mission = data[0] & 1;
    // Put both files back, then replace the one the input names.
    static std::string proto, missionFile;
    if (proto.empty()) {
        std::ifstream p(demo.levels + "/demo.lwp", std::ios::binary),
            m(demo.levels + "/demo.lwm", std::ios::binary);
        proto.assign(std::istreambuf_iterator<char>(p), {});
        missionFile.assign(std::istreambuf_iterator<char>(m), {});
    }
    Write(demo.levels + "/demo.lwp", reinterpret_cast<const uint8_t*>(proto.data()), proto.size());
    Write(demo.levels + "/demo.lwm", reinterpret_cast<const uint8_t*>(missionFile.data()),
          missionFile.size());
    Write(demo.levels + (mission ? "/demo.lwm" : "/demo.lwp"), data + 1, size - 1);

    KTLevelLoadSettings settings;
    settings.folder = demo.levels;
    settings.protoLevelName = "demo";
    settings.missionFileName = "demo";
    settings.scriptsOn = false;
    try {
        KTEngine world(nullptr, 800, 600);
        KTLevelLoad load(world, nullptr, settings, {});
        if (load.Run())
            for (int i = 0; i < 3; ++i) world.Update();
    } catch (const fuzzfile::Fatal&) {
    }
    ClearOpenChunks();
    return 0;
}
