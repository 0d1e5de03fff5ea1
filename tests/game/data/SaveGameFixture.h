#pragma once
// A scratch game folder with an empty "Data\Savegame" as the current directory, and helpers to
// read and place the files of its profiles.

#include <chrono>
#include <filesystem>
#include <string>

#include "support/TestSupport.h"

namespace savetest {

struct SaveFolder {
    testsupport::ScratchDir dir;
    testsupport::CurrentDirIn here{dir.Path()};
    std::filesystem::path root = dir.Path() / "Data" / "Savegame";
    static constexpr const char* kFolder = "Data\\Savegame";

    SaveFolder() { std::filesystem::create_directories(root); }
    std::filesystem::path Profile(int number) const
    {
        char name[32];
        std::snprintf(name, sizeof name, "Profile_%03d", number);
        return root / name;
    }
    std::string Archive() const { return testsupport::ReadFile(root / "Profiles"); }
    void WriteArchive(const std::string& bytes) const { testsupport::WriteFile(root / "Profiles", bytes); }
};

// Sets a file's last-write time to a whole number of seconds after a fixed day.
inline void SetWriteTime(const std::filesystem::path& file, int seconds)
{
    // One whole second for the whole run: slot times keep milliseconds.
    static const auto base = std::chrono::floor<std::chrono::seconds>(
        std::filesystem::file_time_type::clock::now() - std::chrono::hours(24 * 30));
    std::filesystem::last_write_time(file, base + std::chrono::seconds(seconds));
}

inline uint32_t U32At(const std::string& bytes, size_t offset)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i) v = v << 8 | uint8_t(bytes.at(offset + size_t(i)));
    return v;
}

}  // namespace savetest
