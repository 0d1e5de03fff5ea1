// Sound banks from outside: reading any bytes as the effects bank or the menu bank never reads
// past the end and never crashes; a bad bank ends in its fatal report.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "game/sound/KTSoundCache.h"
#include "platform/PlatformAudioFake.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const bool hooked = [] {
        SetWarningCallback([](const std::string&) {});
        SetFatalHook([](const char*, int32_t, const char*) { throw fuzzfile::Fatal(); });
        return true;
    }();
    (void)hooked;
    static platform::FakeAudioLibrary library;
    const std::string bytes(reinterpret_cast<const char*>(data), size);
    for (bool menu : {false, true}) {
        try {
            KTSoundCache cache(library);
            if (menu)
                cache.ReadMenuBank(bytes, "menu.fxg");
            else
                cache.ReadFxBank(bytes, "drybarrel.fxg");
            cache.GetFxSound(false, 1, 0);
        } catch (const fuzzfile::Fatal&) {
        }
    }
    return 0;
}
