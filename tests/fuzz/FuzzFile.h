#pragma once
// Shared by the fuzz targets that read through the file layer: the input goes to a scratch file
// of this process, and refused inputs end in warnings or a thrown fatal report, never a crash.

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

#include "QFLibNG/QFErrorReporter.h"

namespace fuzzfile {

struct Fatal : std::runtime_error {
    Fatal() : std::runtime_error("fatal report") {}
};

inline const std::string& WriteInput(const uint8_t* data, size_t size)
{
    static const std::string path = "/tmp/marrowgate-fuzz-" + std::to_string(getpid()) + ".bin";
    static bool hooked = false;
    if (!hooked) {
        hooked = true;
        SetWarningCallback([](const std::string&) {});
        SetFatalHook([](const char*, int32_t, const char*) { throw Fatal(); });
    }
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (f) {
        if (size) std::fwrite(data, 1, size, f);
        std::fclose(f);
    }
    return path;
}

// A picture record may declare up to 65535 x 65535 pixels, whose block is allocated before the
// data is decoded into it; the memory is only touched as far as the data really goes.
inline void AllowLargePictureBlocks(int* argc, char*** argv)
{
    static std::string flag = "-malloc_limit_mb=9000";
    static char* args[256];
    int n = 0;
    for (; n < *argc && n < 254; ++n) args[n] = (*argv)[n];
    args[n++] = flag.data();
    args[n] = nullptr;
    *argc = n;
    *argv = args;
}

}  // namespace fuzzfile
