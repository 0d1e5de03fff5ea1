// The settings file is outside input: any bytes in it must be parsed or refused, never crash,
// and a file that parses must survive being written back.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include <unistd.h>

#include "platform/PlatformRegistry.h"

using platform::Registry;

// Overwrites the settings store with the input in a folder private to this process, then reads a
// string and a number from it through the registry calls. If the key can be created, it changes
// one value and aborts when another that was readable has been lost or altered.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static const std::filesystem::path folder = [] {
        std::filesystem::path path =
            std::filesystem::temp_directory_path() / ("marrowgate-fuzz-registry-" + std::to_string(getpid()));
        std::filesystem::create_directories(path);
        setenv("MARROWGATE_CONFIG_DIR", path.c_str(), 1);
        // The handler takes a plain function pointer, so the lambda can capture nothing and gets
        // the folder back from the environment variable.
        std::atexit([] {
            std::error_code ec;
            std::filesystem::remove_all(std::getenv("MARROWGATE_CONFIG_DIR"), ec);
        });
        return path;
    }();
    (void)folder;
    {
        std::FILE* file = std::fopen(Registry::StoreFile().c_str(), "wb");
        if (!file) return 0;
        std::fwrite(data, 1, size, file);
        std::fclose(file);
    }
    const std::string key = "HKEY_LOCAL_MACHINE\\Software";
    std::string text;
    uint32_t number = 0;
    Registry::QueryString(key, "Language", text, 12);
    Registry::QueryDword(key, "Build", number);
    if (Registry::CreateKey(key) == platform::RegistryStatus::Ok) {
        std::string before;
        // A Language that cannot be read here is not compared later, since there is nothing to
        // preserve.
        platform::RegistryStatus had = Registry::QueryString(key, "Language", before, 1 << 20);
        Registry::SetDword(key, "Build", 7);
        std::string after;
        // The second query runs only after a successful first one, and fills the string compared
        // next.
        if (had == platform::RegistryStatus::Ok &&
            (Registry::QueryString(key, "Language", after, 1 << 20) != platform::RegistryStatus::Ok ||
             after != before))
            std::abort();
    }
    return 0;
}
