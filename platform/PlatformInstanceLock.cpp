/*
 * Holds an exclusive flock on a file for as long as its descriptor stays open. Acquire gives up
 * any lock held before, creates the folder and file when missing and tries the lock without
 * waiting; a descriptor of -1 means nothing is held.
 */
#include "platform/PlatformInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

#include "platform/PlatformRegistry.h"

namespace platform {

InstanceLock::~InstanceLock() { Release(); }

InstanceLock::Result InstanceLock::Acquire(const std::string& name)
{
    Release();
    std::filesystem::path folder = ConfigFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    std::string path = (folder / (name + ".lock")).string();
    int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) return Result::Failed;
    int rc;
    do {
        rc = ::flock(fd, LOCK_EX | LOCK_NB);
    } while (rc != 0 && errno == EINTR);
    if (rc != 0) {
        // Read errno before close, which may overwrite it.
        bool held = errno == EWOULDBLOCK;
        ::close(fd);
        return held ? Result::HeldElsewhere : Result::Failed;
    }
    m_fd = fd;
    return Result::Acquired;
}

void InstanceLock::Release()
{
    if (m_fd < 0) return;
    ::close(m_fd);  // closing the only descriptor drops the lock
    m_fd = -1;
}

}  // namespace platform
