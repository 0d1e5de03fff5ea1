#pragma once
// The builders' one way to put a file on disk: its folders made, the file replaced whole, and a
// failure named with the file.

#include <filesystem>
#include <string>

namespace fixtures {

// False, with error naming the file, when it cannot be written.
bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes, std::string& error);

}  // namespace fixtures
