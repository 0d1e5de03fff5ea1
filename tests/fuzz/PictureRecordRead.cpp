// Picture records from outside files: a bad record is refused, never read past its data, and no
// record makes a block beyond the picture size limit (so the default memory limit holds).
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "QFLibNG/QFPicturePacked.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    try {
        QFPicturePacked picture;
        if (picture.Load(path) && picture.HasData()) {
            // What loads is within the size limit, and its block holds exactly its pixels.
            const auto bytes = QFPicturePacked::PixelBytesWithin(picture.Width(), picture.Height());
            if (!bytes || picture.DataSize() != *bytes) __builtin_trap();
            picture.ConvertTo(QFPicture::Format555);
        }
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
