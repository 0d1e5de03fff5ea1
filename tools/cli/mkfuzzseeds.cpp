// mkfuzzseeds DIR: writes the seeds of the fuzz targets whose inputs no other builder writes,
// one folder per target (DIR/ChunkRead, DIR/RegistryFile, DIR/SoftBlitBoxes, DIR/SpanRowsDecode,
// DIR/SpriteScriptRead).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "game/app/KTArchive.h"
#include "platform/PlatformRegistry.h"
#include "tools/ChunkFileBuilder.h"
#include "tools/ProtoLevelFiles.h"
#include "tools/SpanRows.h"
#include "tools/SpriteScriptFiles.h"

namespace {

bool Write(const std::filesystem::path& path, const std::string& bytes)
{
    std::filesystem::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), std::streamsize(bytes.size()));
    if (out) return true;
    std::fprintf(stderr, "mkfuzzseeds: %s cannot be written\n", path.c_str());
    return false;
}

// The chunk walker reads a body by the version's low bits: 0 a string, 1 a wide string, 2 nested
// chunks, 3 a class signature.
std::string Chunks()
{
    fixtures::ChunkFileBuilder b;
    const std::string text = "Initialize";
    b.Begin("TEXT", 0).U16(uint16_t(text.size())).Bytes(text).End();
    const std::u16string wide = u"Marrowgate";
    b.Begin("WIDE", 1).U16(uint16_t(wide.size()));
    for (char16_t c : wide) b.U16(uint16_t(c));
    b.End();
    b.Begin("NEST", 2).Begin("TEXT", 4).U16(2).Bytes("ok").End().Begin("SIGN", 3);
    const QFMd5 signature = ComputeClassSignature("KTMessenger");
    b.Bytes(std::string(reinterpret_cast<const char*>(signature.Digest()), 16)).End().End();
    return b.Str();
}

// Blit records: six surface sizes, then per record two boxes of four coordinates and the
// selector, percentage and flag bytes (see the target).
std::string BlitBoxes(uint8_t first)
{
    std::string s = {char(1), char(32), char(24), char(40), char(30), char(16), char(16)};
    for (uint8_t which = first; which < first + 6; ++which) {
        const uint8_t box[] = {64, 1, 64, 1, 96, 1, 90, 1, 60, 2, 70, 1, 100, 1, 100, 3};
        s.append(reinterpret_cast<const char*>(box), sizeof box);
        s += char(which);
        s += char(50);
        s += char(0x11);
        s += char(1);
        s += char(40);
        s += char(3);
    }
    return s;
}

// Span rows: the width and height bytes the target reads, then rows as the frames store them.
std::string Spans()
{
    std::vector<spanrows::Row> rows(6);
    rows[0] = {2, {0x1111, 0x07C0, 0x2222}};
    rows[2] = {0, {0xF800}};
    rows[3] = {10, std::vector<uint16_t>(6, 0x001F)};
    rows[5] = {15, {0x07C0}};
    const std::vector<uint8_t> bytes = spanrows::Build(rows);
    return std::string{char(16), char(6)} + std::string(bytes.begin(), bytes.end());
}

// The settings store as its own writer leaves it, with the values the target reads.
std::string Settings(const std::filesystem::path& scratch)
{
    const std::filesystem::path folder = scratch / "store";
    std::filesystem::create_directories(folder);
    setenv("MARROWGATE_CONFIG_DIR", folder.c_str(), 1);
    const std::string key = "HKEY_LOCAL_MACHINE\\Software";
    platform::Registry::CreateKey(key);
    platform::Registry::SetString(key, "Language", "1033");
    platform::Registry::SetDword(key, "Build", 7);
    std::ifstream in(platform::Registry::StoreFile(), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::filesystem::remove_all(folder);
    return bytes;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: mkfuzzseeds DIR\n");
        return 2;
    }
    const std::filesystem::path dir = argv[1];
    bool ok = Write(dir / "ChunkRead" / "chunks", Chunks()) &&
              Write(dir / "ChunkRead" / "proto-level", fixtures::ProtoLevelFile(fixtures::DemoLevel())) &&
              Write(dir / "SoftBlitBoxes" / "blits", BlitBoxes(0)) &&
              Write(dir / "SoftBlitBoxes" / "blits-whole", BlitBoxes(0x30)) &&
              Write(dir / "SpanRowsDecode" / "rows", Spans());
    ok = ok && Write(dir / "RegistryFile" / "settings", Settings(dir / "RegistryFile"));
    // The sprite scriptor's cases and the demo's humans.
    for (const std::string& name : fixtures::SpriteScriptCaseNames()) {
        fixtures::SpriteScript script;
        ok = ok && fixtures::SpriteScriptCase(name, script) &&
             Write(dir / "SpriteScriptRead" / (name + ".lws"), script.Bytes());
    }
    ok = ok && Write(dir / "SpriteScriptRead" / "humans.lws", fixtures::DemoHumansScript().Bytes());
    return ok ? 0 : 1;
}
