// The key configuration and the graphic configuration of a player profile, read from any bytes:
// a short or wrong input ends in a warning or a refused signature, never a crash.
#include <cstdint>

#include "FuzzFile.h"
#include "QFLibNG/QFFile.h"
#include "game/app/KTGraphicConfig.h"
#include "game/app/KTKeyConfig.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    static KTKeyConfig keys;  // made once: its preset file is looked up when it is built
    QFFile file;
    if (file.Open(path, QFFile::ModeRead) < 0) return 0;
    keys.Serialize(file);
    KTGraphicConfig graphics;
    try {
        graphics.Serialize(file);
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
