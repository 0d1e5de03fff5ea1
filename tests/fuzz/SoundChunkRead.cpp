// The level's sound chunk from outside: any bytes read as "SND " end in its fatal report or in
// sources that save and read back; counts and point lists never read past the chunk. The
// first byte chooses whether the rest is the whole file or a body behind a true header.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTChunks.h"
#include "game/sound/KTSound.h"
#include "platform/PlatformAudioFake.h"
#include "tools/ChunkFileBuilder.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0) return 0;
    static platform::FakeAudioLibrary library;
    std::string bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] & 1) bytes = fixtures::ChunkFileBuilder().Begin("SND ", 1).Bytes(bytes).End().Str();
    const std::string& path =
        fuzzfile::WriteInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    KTSound sound(library);
    sound.libraryUp = true;
    try {
        QFFile file;
        if (file.Open(path, QFFile::ModeRead) != 0) return 0;
        sound.ReadLevelSounds(file);
    } catch (const fuzzfile::Fatal&) {
        ClearOpenChunks();
        return 0;
    }
    // What was read saves and reads back.
    const std::string saved = path + ".sources";
    {
        QFFile out;
        if (out.Open(saved, QFFile::ModeWrite) != 0) return 0;
        sound.Sources().Serialize(out);
    }
    {
        QFFile in;
        if (in.Open(saved, QFFile::ModeRead) == 0 && !sound.Sources().Serialize(in)) __builtin_trap();
    }
    std::remove(saved.c_str());
    return 0;
}
