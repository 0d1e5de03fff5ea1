#pragma once
// Files named the way the game's data names them: Windows paths ("Data\Levels\A.LWP"), any
// letter case. Each name is turned into a path of this system, resolving every component
// without regard to case against what is on disk.

#include <cstdint>
#include <string>

namespace platform {

// "\" becomes "/"; each existing component is matched case-insensitively. Components that do not
// exist (a file about to be created) are kept as written.
std::string NativePath(const std::string& name);

bool PathExists(const std::string& name);  // a file or a folder
bool IsDirectory(const std::string& name);
bool RemoveFile(const std::string& name);
// Puts the file from in the place of to in one step: to is either the old file or the new one.
bool ReplaceFile(const std::string& from, const std::string& to);
bool MakeDirectory(const std::string& name);  // one folder, no parents
// The folder and every missing folder above it; true when the folder exists afterwards.
bool MakeDirectories(const std::string& name);
std::string CurrentDirectory();

// Seconds since 1970 (UTC) of a file's creation (its status change), last access and last write.
struct FileTimes {
    int64_t creation = 0;
    int64_t access = 0;
    int64_t lastWrite = 0;
    // The last write to the millisecond: two writes within one second still tell their order.
    int64_t lastWriteMilliseconds = 0;
};
bool GetFileTimes(const std::string& name, FileTimes& times);

// A whole file mapped read-only. Empty files map to a valid empty view.
class MappedFile {
public:
    MappedFile() = default;
    ~MappedFile();
    MappedFile(const MappedFile&) = delete;
    MappedFile& operator=(const MappedFile&) = delete;

    // Which step failed: opening the file, or mapping its view.
    enum class Failure { None, Open, View };

    // False with the system's reason in error.
    bool Map(const std::string& name, std::string& error);
    Failure LastFailure() const { return m_failure; }
    void Unmap();
    const uint8_t* Data() const { return m_data; }
    uint64_t Size() const { return m_size; }

private:
    const uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
    void* m_mapping = nullptr;
    Failure m_failure = Failure::None;
};

}  // namespace platform
