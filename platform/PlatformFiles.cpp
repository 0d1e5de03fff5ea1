/*
 * Carries out file operations by passing each name through NativePath right before the system
 * call, so the disk is consulted afresh every time and no resolved path is kept. Failures come
 * back as false or an empty string; MappedFile::Map alone also gives a reason. A MappedFile owns
 * at most one view, released by Unmap, by the next Map or by its destructor.
 */
#include "platform/PlatformFiles.h"

#include <cstdio>

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

namespace platform {

namespace {

// The entry of folder whose name equals component without regard to case; the exact name wins.
bool FindEntry(const std::string& folder, const std::string& component, std::string& found)
{
    struct stat st;
    if (::lstat((folder + "/" + component).c_str(), &st) == 0) {
        found = component;
        return true;
    }
    // A folder that cannot be read counts as having no match, so the caller keeps the name as
    // written.
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return false;
    bool ok = false;
    // When several entries differ only in case and none is exact, the first one readdir returns
    // wins, and that order is not defined.
    while (dirent* entry = ::readdir(dir)) {
        if (::strcasecmp(entry->d_name, component.c_str()) == 0) {
            found = entry->d_name;
            ok = true;
            break;
        }
    }
    ::closedir(dir);
    return ok;
}

}  // namespace

std::string NativePath(const std::string& name)
{
    std::string path = name;
    for (char& c : path)
        if (c == '\\') c = '/';
    if (path.empty()) return path;

    struct stat st;
    // A name already spelled as on disk costs one call and skips the folder scans below.
    if (::stat(path.c_str(), &st) == 0) return path;

    // Walk the components; once one is missing, the rest are kept as written.
    std::string resolved = path[0] == '/' ? "/" : "";
    bool missing = false;
    size_t start = 0;
    while (start < path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string::npos) end = path.size();
        std::string component = path.substr(start, end - start);
        start = end + 1;
        // Leading, doubled and trailing slashes produce empty components, which are dropped:
        // "/a//b/" becomes "/a/b".
        if (component.empty()) continue;
        if (!missing && component != "." && component != "..") {
            std::string actual;
            if (FindEntry(resolved.empty() ? "." : resolved, component, actual))
                component = actual;
            else
                missing = true;
        }
        if (!resolved.empty() && resolved.back() != '/') resolved += '/';
        resolved += component;
    }
    return resolved;
}

bool PathExists(const std::string& name)
{
    struct stat st;
    return ::stat(NativePath(name).c_str(), &st) == 0;
}

// An existing target spelled in another case resolves to its name on disk, so it is replaced
// instead of gaining a second file beside it. rename fails when the two paths lie on different
// file systems.
bool ReplaceFile(const std::string& from, const std::string& to)
{
    return std::rename(NativePath(from).c_str(), NativePath(to).c_str()) == 0;
}

bool IsDirectory(const std::string& name)
{
    struct stat st;
    return ::stat(NativePath(name).c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool RemoveFile(const std::string& name) { return ::unlink(NativePath(name).c_str()) == 0; }

bool MakeDirectory(const std::string& name) { return ::mkdir(NativePath(name).c_str(), 0777) == 0; }

bool MakeDirectories(const std::string& name)
{
    // The search starts at 1 so that a leading separator gives no empty parent. For "a\b\c" the
    // loop handles "a" and "a\b", and the full name follows after it.
    for (size_t end = name.find_first_of("\\/", 1); end != std::string::npos;
         end = name.find_first_of("\\/", end + 1)) {
        const std::string parent = name.substr(0, end);
        // The result is ignored because the final IsDirectory decides; a folder made meanwhile by
        // another process is therefore no failure.
        if (!IsDirectory(parent)) MakeDirectory(parent);
    }
    if (!IsDirectory(name)) MakeDirectory(name);
    return IsDirectory(name);
}

std::string CurrentDirectory()
{
    std::vector<char> buffer(4096);
    if (!::getcwd(buffer.data(), buffer.size())) return std::string();
    return buffer.data();
}

bool GetFileTimes(const std::string& name, FileTimes& times)
{
    struct stat st;
    if (::stat(NativePath(name).c_str(), &st) != 0 || S_ISDIR(st.st_mode)) return false;
    times.creation = st.st_ctime;
    times.access = st.st_atime;
    times.lastWrite = st.st_mtime;
    // 5 s and 250000000 ns give 5250.
    times.lastWriteMilliseconds = int64_t(st.st_mtim.tv_sec) * 1000 + st.st_mtim.tv_nsec / 1000000;
    return true;
}

MappedFile::~MappedFile() { Unmap(); }

bool MappedFile::Map(const std::string& name, std::string& error)
{
    Unmap();
    // The failure is set before each step, so an early return already reports the right one.
    m_failure = Failure::Open;
    const int fd = ::open(NativePath(name).c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        error = std::strerror(errno);
        return false;
    }
    struct stat st;
    const bool isStat = ::fstat(fd, &st) == 0;
    if (!isStat || !S_ISREG(st.st_mode)) {
        // A folder opens here but is no file to map.
        error = std::strerror(!isStat ? errno : S_ISDIR(st.st_mode) ? EISDIR : EINVAL);
        ::close(fd);
        return false;
    }
    m_failure = Failure::View;
    m_size = uint64_t(st.st_size);
    // mmap refuses a length of zero, so an empty file points at a static byte. m_mapping stays
    // null, which keeps Unmap from unmapping that byte.
    if (m_size == 0) {
        static const uint8_t empty = 0;
        m_data = &empty;
        ::close(fd);
        m_failure = Failure::None;
        return true;
    }
    void* view = ::mmap(nullptr, m_size, PROT_READ, MAP_PRIVATE, fd, 0);
    // Saved first because close may change errno. The mapping itself outlives the descriptor.
    const int mapErrno = errno;
    ::close(fd);
    if (view == MAP_FAILED) {
        error = std::strerror(mapErrno);
        m_size = 0;
        return false;
    }
    m_mapping = view;
    m_data = static_cast<const uint8_t*>(view);
    m_failure = Failure::None;
    return true;
}

void MappedFile::Unmap()
{
    if (m_mapping) ::munmap(m_mapping, m_size);
    m_mapping = nullptr;
    m_data = nullptr;
    m_size = 0;
}

}  // namespace platform
