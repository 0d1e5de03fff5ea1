// Font files from outside: a bad file is refused, never read past its end; what loads measures.
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "QFLibNG/QFBitmapFont.h"
#include "QFLibNG/QFGdiFont.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    try {
        QFBitmapFont bitmap(path);
        if (bitmap.IsLoaded()) bitmap.TextExtent(u"Az \x00e9");
        QFGdiFont gdi;
        gdi.Load(path);
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
