// Mutated demo savegames read into a fresh demo world: the golden savegame of the demo mission
// (written once by our own world) with the input's edits applied, each edit three bytes (a
// 16-bit offset scaled over the file, then the new byte); input beyond the edits is appended.
// Every fault ends in a false answer or a warning: a crash, and a fatal report (the program's
// end, for a bad savegame), are findings.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "FuzzFile.h"
#include "game/world/KTEngine.h"
#include "tools/DemoSaveGames.h"

namespace {

struct Demo {
    Demo()
    {
        SetWarningCallback([](const std::string&) {});
        SetFatalHook([](const char*, int32_t, const char*) { throw fuzzfile::Fatal(); });
        worlds = std::make_unique<demo::DemoSaveWorlds>(root, true, true);
        std::string error;
        const std::string path = (root / "golden").string();
        if (demo::WriteDemoSaveGame(*worlds, path, 120, error)) {
            std::ifstream in(path, std::ios::binary);
            golden.assign(std::istreambuf_iterator<char>(in), {});
        }
    }
    std::filesystem::path root = "/tmp/marrowgate-fuzz-worldsave-" + std::to_string(getpid());
    std::unique_ptr<demo::DemoSaveWorlds> worlds;
    std::string golden;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static Demo demo;
    if (demo.golden.empty()) return 0;
    std::string bytes = demo.golden;
    size_t at = 0;
    for (; at + 3 <= size && at < 3 * 64; at += 3) {
        const size_t offset = (size_t(data[at]) | size_t(data[at + 1]) << 8) * bytes.size() / 65536;
        bytes[offset] = char(data[at + 2]);
    }
    bytes.append(reinterpret_cast<const char*>(data + at), size - at);
    const std::string& path =
        fuzzfile::WriteInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    SetFatalHook([](const char* source, int32_t line, const char* format) {
        std::fprintf(stderr, "fatal report while reading a savegame: %s:%d %s\n", source, line, format);
        std::abort();
    });
    std::string error;
    std::unique_ptr<KTEngine> world = demo.worlds->NewWorld(error);
    if (!world) return 0;
    demo::ReadWorldSaveGame(*world, path, error);
    demo.worlds->EndWorld(world);
    return 0;
}
