/*
 * Reads and writes files through a C stream and maps whole files into memory. Open tries the name
 * as passed and then under each search path, and a failed read open may be retried through the
 * callback. It also sets the size and position that ReadWrite, Seek and ReadLine build on, so it
 * must come first. Search paths and callback are shared by the whole process and have no lock, so
 * change them only while no other thread uses them.
 */
#include "QFLibNG/QFFile.h"

#include <algorithm>
#include <ctime>
#include <vector>

#include "QFLibNG/QFErrorReporter.h"
#include "platform/PlatformFiles.h"

namespace {

std::vector<std::string> g_searchPaths;
QFFileNotFoundCallback g_fileNotFound;

std::FILE* OpenNative(const std::string& name, const char* how)
{
    const std::string path = platform::NativePath(name);
    // A folder opens for reading here, unlike on the system the data was made for; every read of
    // it would then fail. It is no file.
    if (how[0] == 'r' && platform::IsDirectory(path)) return nullptr;
    return std::fopen(path.c_str(), how);
}

// The name as passed, then each search path in order of addition.
std::FILE* OpenWithSearchPaths(const std::string& name, const char* how)
{
    // For the writing modes fopen creates a missing file, so the first place that accepts it gets
    // the file.
    if (std::FILE* f = OpenNative(name, how)) return f;
    for (const std::string& folder : g_searchPaths)
        if (std::FILE* f = OpenNative(folder + "\\" + name, how)) return f;
    return nullptr;
}

}  // namespace

QFFile::QFFile() = default;

QFFile::~QFFile() { Close(); }

// Returns ErrNone or ErrNotFound, the latter also for an unknown mode. The object can be reused,
// as each attempt first closes the stream it had.
int32_t QFFile::Open(const std::string& name, int32_t mode)
{
    // The callback may ask for any number of retries; each one runs the whole open again.
    for (;;) {
        Close();
        platform::FileTimes times;
        // Taken before the open, so that a writing mode notes the times the file had before it was
        // touched.
        if (platform::GetFileTimes(name, times)) {
            m_creationTime = times.creation;
            m_accessTime = times.access;
            m_lastWriteTime = times.lastWrite;
        }

        const char* how = nullptr;
        switch (mode) {
            case ModeRead:
                how = "rb";
                break;
            case ModeWrite:
            case ModeWriteAlt:
                how = "wb";
                break;
            case ModeAppend:
                how = "ab";
                break;
            default:
                m_error = ErrNotFound;
                return ErrNotFound;
        }
        m_stream = OpenWithSearchPaths(name, how);
        if (!m_stream) {
            m_error = ErrNotFound;
            if (mode != ModeRead) return ErrNotFound;
            // The archive directory of mounted archives is always empty here: no member to find.
            ReportError(false, "QFFile", __LINE__, "Unable to find the file '%s'", name.c_str());
            // The retry uses the same name, so the callback must have made the file reachable, for
            // instance by adding a search path, before it returns true. A callback that keeps
            // returning true without doing so keeps this loop running.
            if (g_fileNotFound && g_fileNotFound(name)) continue;
            return ErrNotFound;
        }
        break;
    }
    m_reading = mode == ModeRead ? 1 : 0;
    m_position = 0;
    std::fseek(m_stream, 0, SEEK_END);
    const long end = std::ftell(m_stream);
    // A failed ftell gives -1, which counts as size 0.
    m_size = end > 0 ? uint32_t(end) : 0;
    std::fseek(m_stream, 0, SEEK_SET);
    m_error = ErrNone;
    return ErrNone;
}

// Leaves the mapping, the error and the position as they are; a second call does nothing.
void QFFile::Close()
{
    if (m_stream) std::fclose(m_stream);
    m_stream = nullptr;
}

// The mode given to Open decides the direction. A transfer is all or nothing: asking for 20 bytes
// at position 100 of a 110-byte file gives ErrRead and stays at 100, though the buffer may already
// hold the last 10 bytes.
int32_t QFFile::ReadWrite(void* data, uint32_t count)
{
    if (!m_stream) return m_error = ErrNotOpened;
    const size_t moved =
        m_reading ? std::fread(data, 1, count, m_stream) : std::fwrite(data, 1, count, m_stream);
    if (moved != count) {
        // The position stays where the transfer began, and so does the stream, so a caller can
        // go on from a known place.
        std::clearerr(m_stream);
        std::fseek(m_stream, long(m_position), SEEK_SET);
        return m_error = m_reading ? ErrRead : ErrWrite;
    }
    m_position += count;
    return m_error = ErrNone;
}

int32_t QFFile::Seek(int32_t offset, int32_t origin)
{
    if (!m_stream) return m_error = ErrNotOpened;
    // Any origin other than 0, 1 or 2 becomes -1 and ends in ErrSeek, with the position unchanged.
    const int whence = origin == 0 ? SEEK_SET : origin == 1 ? SEEK_CUR : origin == 2 ? SEEK_END : -1;
    if (whence < 0 || std::fseek(m_stream, offset, whence) != 0) return m_error = ErrSeek;
    // Asked of the stream, because an offset from the current place or the end is not itself a
    // position.
    m_position = uint32_t(std::ftell(m_stream));
    return m_error = ErrNone;
}

// Gives 0 without a stream too, so 0 does not prove that a file is open.
int32_t QFFile::Tell() const { return m_stream ? int32_t(std::ftell(m_stream)) : 0; }

// The reference points to a member that the next call overwrites; copy the text to keep it.
const std::string& QFFile::ErrorText()
{
    switch (m_error) {
        case ErrNone:
            m_errorText = "No error reported";
            break;
        case ErrNotFound:
            m_errorText = "file not found";
            break;
        case ErrNotArchive:
            m_errorText = "the file is not an archive file";
            break;
        case ErrIncoherentArchive:
            m_errorText = "incoherent archive structure";
            break;
        case ErrNotOpened:
            m_errorText = "no file actually opened";
            break;
        case ErrRead:
            m_errorText = "read error";
            break;
        case ErrWrite:
            m_errorText = "write error";
            break;
        case ErrSeek:
            m_errorText = "seek error";
            break;
        case ErrNoMemory:
            m_errorText = "not enough memory to perform the operation";
            break;
        default:
            m_errorText = "unknown error";
            break;
    }
    return m_errorText;
}

// The result says whether more data follows, not whether a line was read. For "a\nb" the first
// call gives "a" and true, the second "b" and false, so use the line before testing the result. A
// read error also gives false. Carriage returns are dropped wherever they stand.
bool QFFile::ReadLine(std::string& line)
{
    line.clear();
    char c = 0;
    while (c != '\n' && m_position < m_size) {
        if (ReadWrite(&c, 1) != ErrNone) return false;
        if (c != '\n' && c != '\r') line += c;
    }
    return m_position < m_size;
}

// Gives the last write time noted by Open, in UTC and in whole seconds.
bool QFFile::GetFileTime(QFSystemTime& time) const
{
    const std::time_t seconds = std::time_t(m_lastWriteTime);
    std::tm utc{};
    gmtime_r(&seconds, &utc);
    // The C library counts years from 1900 and months from 0, so 100 and 0 become 2000 and 1.
    time.year = uint16_t(utc.tm_year + 1900);
    time.month = uint16_t(utc.tm_mon + 1);
    time.dayOfWeek = uint16_t(utc.tm_wday);
    time.day = uint16_t(utc.tm_mday);
    time.hour = uint16_t(utc.tm_hour);
    time.minute = uint16_t(utc.tm_min);
    time.second = uint16_t(utc.tm_sec);
    time.milliseconds = 0;
    return true;
}

// Maps the name as passed, without the search paths. The pointer belongs to this object and ends
// with the next MapFile call, even one that fails, or with the object. Returns null on failure.
const uint8_t* QFFile::MapFile(const std::string& name, int32_t access)
{
    (void)access;  // read-only is the only access there is
    Close();
    m_mapping.reset();
    auto mapping = std::make_unique<platform::MappedFile>();
    std::string error;
    if (!mapping->Map(name, error)) {
        if (mapping->LastFailure() == platform::MappedFile::Failure::Open)
            ReportError(false, "QFFile", __LINE__, "Unable to perform create file, %s", error.c_str());
        else
            ReportError(false, "QFFile", __LINE__, "Unable to map the view (%s)", error.c_str());
        return nullptr;
    }
    m_mapping = std::move(mapping);
    return m_mapping->Data();
}

uint64_t QFFile::MappedSize() const { return m_mapping ? m_mapping->Size() : 0; }

int32_t AddSearchPath(const std::string& folder)
{
    // Compares the exact text, so two spellings of one folder count as two. The first addition
    // keeps its place in the search order, and a repeat gives -10.
    if (std::find(g_searchPaths.begin(), g_searchPaths.end(), folder) != g_searchPaths.end()) return -10;
    g_searchPaths.push_back(folder);
    return 0;
}

void ClearSearchPaths() { g_searchPaths.clear(); }

// Returns a copy; changing it does not affect the search.
std::vector<std::string> GetSearchPaths() { return g_searchPaths; }

bool SetFileNotFoundCallback(QFFileNotFoundCallback callback)
{
    // An empty callback turns the retries off.
    g_fileNotFound = std::move(callback);
    return true;
}

bool FileExists(const std::string& name) { return !name.empty() && platform::PathExists(name); }

// On success the name becomes the path that was found: "a.txt" found under "data" becomes
// "data\a.txt". On -1 it is unchanged.
int32_t FindInSearchPaths(std::string& name, bool askCallback)
{
    for (;;) {
        if (FileExists(name)) return 0;
        for (const std::string& folder : g_searchPaths) {
            const std::string candidate = folder + "\\" + name;
            if (FileExists(candidate)) {
                name = candidate;
                return 0;
            }
        }
        // As in Open, a true answer searches again for the same name.
        if (!(askCallback && g_fileNotFound && g_fileNotFound(name))) return -1;
    }
}

bool DeleteFileByName(const std::string& name) { return platform::RemoveFile(name); }

bool CreateDirectoryByName(const std::string& name) { return platform::MakeDirectory(name); }

// No archive is held open here, so there is nothing to close and the result is always 0.
int32_t CloseAllArchives() { return 0; }
