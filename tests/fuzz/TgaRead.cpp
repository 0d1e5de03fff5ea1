// TGA files from outside: any header and any length is read or refused without an overrun.
#include <cstddef>
#include <cstdint>
#include <memory>

#include "FuzzFile.h"
#include "QFLibNG/QFPictureTGA.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    try {
        QFPictureTGA picture;
        if (picture.Load(path) && picture.HasData()) {
            // Work on what was read: every operation must stay inside the block.
            std::unique_ptr<QFPicture> cut(picture.Crop({1, 1}, {2, 2}));
            picture.ConvertTo(QFPicture::Format565);
            picture.MedianFilter(3, 3);
            picture.Resize({7, 5}, 1);
        }
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
