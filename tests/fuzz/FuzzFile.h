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

}  // namespace fuzzfile
