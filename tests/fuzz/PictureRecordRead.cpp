// Picture records from outside files: a bad record is refused, never read past its data.
#include <cstddef>
#include <cstdint>

#include "FuzzFile.h"
#include "QFLibNG/QFPicturePacked.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    fuzzfile::AllowLargePictureBlocks(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string& path = fuzzfile::WriteInput(data, size);
    try {
        QFPicturePacked picture;
        if (picture.Load(path) && picture.HasData()) {
            if (picture.DataSize() != uint32_t(picture.Width()) * picture.Height() * 2) __builtin_trap();
            picture.ConvertTo(QFPicture::Format555);
        }
    } catch (const fuzzfile::Fatal&) {
    }
    return 0;
}
