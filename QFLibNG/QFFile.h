#pragma once
// The engine's file object and serialisation archive at once: one stdio stream that is either
// read or written, and one transfer call that moves raw little-endian bytes by that direction.

#include <bit>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <type_traits>
#include <vector>

namespace platform {
class MappedFile;
}

// Calendar time of a file, in UTC.
struct QFSystemTime {
    uint16_t year = 0, month = 0, dayOfWeek = 0, day = 0;
    uint16_t hour = 0, minute = 0, second = 0, milliseconds = 0;
};

class QFFile {
public:
    enum Mode : int32_t { ModeRead = 1, ModeWrite = 2, ModeAppend = 4, ModeWriteAlt = 8 };
    enum Error : int32_t {
        ErrNone = 0,
        ErrNotFound = -1,
        ErrNotArchive = -2,
        ErrIncoherentArchive = -3,
        ErrNotOpened = -4,
        ErrRead = -5,
        ErrWrite = -6,
        ErrSeek = -7,
        ErrNoMemory = -8,
    };

    QFFile();
    ~QFFile();
    QFFile(const QFFile&) = delete;
    QFFile& operator=(const QFFile&) = delete;

    int32_t Open(const std::string& name, int32_t mode);
    void Close();
    int32_t ReadWrite(void* data, uint32_t count);
    // One fixed-width scalar, as it lies in memory: the stored formats are little-endian, as is
    // every machine this builds for.
    template <class T>
    int32_t ReadWriteValue(T& value)
    {
        static_assert(std::is_arithmetic_v<T> || std::is_enum_v<T>, "fixed-width scalars only");
        static_assert(std::endian::native == std::endian::little, "stored formats are little-endian");
        return ReadWrite(&value, sizeof value);
    }
    int32_t Seek(int32_t offset, int32_t origin);
    int32_t Tell() const;
    const std::string& ErrorText();
    bool ReadLine(std::string& line);
    bool GetFileTime(QFSystemTime& time) const;
    // Maps the whole file read-only; the view lives until the file object is destroyed.
    const uint8_t* MapFile(const std::string& name, int32_t access);

    bool IsOpen() const { return m_stream != nullptr; }
    bool IsReading() const { return m_reading != 0; }
    uint32_t Size() const { return m_size; }
    uint32_t Position() const { return m_position; }
    uint32_t Version() const { return m_version; }
    void SetVersion(uint32_t version) { m_version = version; }
    int32_t LastError() const { return m_error; }
    uint64_t MappedSize() const;

private:
    std::FILE* m_stream = nullptr;
    uint8_t m_reading = 0;
    uint32_t m_size = 0;
    uint32_t m_position = 0;
    uint32_t m_version = 0;
    int32_t m_error = 0;
    std::string m_errorText;
    std::unique_ptr<platform::MappedFile> m_mapping;
    int64_t m_creationTime = 0, m_accessTime = 0, m_lastWriteTime = 0;
};

using QFFileNotFoundCallback = std::function<bool(const std::string& name)>;

int32_t AddSearchPath(const std::string& folder);
void ClearSearchPaths();  // tests start from an empty list
// The search paths in the order they were added.
std::vector<std::string> GetSearchPaths();
bool SetFileNotFoundCallback(QFFileNotFoundCallback callback);
bool FileExists(const std::string& name);
int32_t FindInSearchPaths(std::string& name, bool askCallback);
bool DeleteFileByName(const std::string& name);
bool CreateDirectoryByName(const std::string& name);
int32_t CloseAllArchives();
