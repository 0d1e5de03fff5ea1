/*
 * Replaces a file's whole content, making its folders first, and reports success only once the
 * stream has flushed.
 */
#include "tools/FileWriting.h"

#include <fstream>
#include <system_error>

namespace fixtures {

bool WriteFileBytes(const std::filesystem::path& path, const std::string& bytes, std::string& error)
{
    std::error_code ec;
    // A failure here is not reported by itself: without the folder the open fails, and the flush
    // below with it.
    if (path.has_parent_path()) std::filesystem::create_directories(path.parent_path(), ec);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (out.flush()) return true;
    error = path.string() + ": cannot be written";
    return false;
}

}  // namespace fixtures
