#pragma once
// The settings store in the registry's place: keys named by backslash paths, holding string
// and 32-bit values, kept in one text file of the user's configuration folder. Names compare
// without regard to letter case, as the registry's do; a missing key or value is an error.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

namespace platform {

// MARROWGATE_CONFIG_DIR when set, else $XDG_CONFIG_HOME/marrowgate, else ~/.config/marrowgate.
std::filesystem::path ConfigFolder();

enum class RegistryStatus : int32_t {
    Ok = 0,
    NotFound,   // no such key or value
    MoreData,   // the value does not fit the caller's buffer
    WrongType,  // the value exists with the other type
    BadName,    // an empty or over-long name, or a too large value
    Failed,     // the store cannot be read or written
};

class Registry {
public:
    // The registry's own limits.
    static constexpr size_t kMaxKeyNameLength = 255;  // one component of a key path
    static constexpr size_t kMaxValueNameLength = 16383;
    static constexpr size_t kMaxValueBytes = 1024 * 1024;  // string data with its terminator

    // Creates the key and every missing key above it; Ok when it already exists.
    static RegistryStatus CreateKey(const std::string& key);
    static RegistryStatus OpenKey(const std::string& key);  // Ok when the key exists

    // Writing needs an existing key.
    static RegistryStatus SetString(const std::string& key, const std::string& name,
                                    const std::string& value);
    static RegistryStatus SetDword(const std::string& key, const std::string& name, uint32_t value);

    // bufferBytes is the room of the caller's buffer including the terminating zero: a string
    // that needs more gives MoreData and leaves value unchanged.
    static RegistryStatus QueryString(const std::string& key, const std::string& name, std::string& value,
                                      size_t bufferBytes);
    static RegistryStatus QueryDword(const std::string& key, const std::string& name, uint32_t& value);

    // The file the store lives in (below ConfigFolder()).
    static std::filesystem::path StoreFile();
};

}  // namespace platform
