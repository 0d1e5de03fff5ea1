// Resource files from outside: attaching any file and asking for its ids never crashes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "FuzzFile.h"
#include "QFLibNG/QFResourceManager.h"
#include "tools/MemorySurfaceHost.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    try {
        fixtures::MemorySurfaceHost host;
        QFResourceManager manager(host);
        manager.AddResourceFile(path);
        // The ids of the first chunks, asked for through every getter (on-demand ones load here).
        for (size_t at = 16; at + 4 <= size && at < 16 + 64; at += 4) {
            const uint32_t id =
                data[at] | (data[at + 1] << 8) | (data[at + 2] << 16) | (uint32_t(data[at + 3]) << 24);
            int32_t surface = 0;
            QFGeoPoint2D vec;
            std::u16string text;
            std::string name;
            manager.GetStateCount(id);
            manager.GetStateSurface(id, 0, surface);
            manager.GetResourceSize(id, vec);
            manager.GetCursorStyle(id);
            manager.GetText(id, 0, text);
            manager.GetSoundName(id, 0, name);
            manager.Release(id);
            manager.GetStateSurface(id, 1, surface);
        }
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
