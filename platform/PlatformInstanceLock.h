#pragma once
// One running copy per user: an exclusive lock on a file in the configuration folder. The
// lock belongs to the open file, so it goes away with the process however that ends.

#include <string>

namespace platform {

class InstanceLock {
public:
    enum class Result { Acquired, HeldElsewhere, Failed };

    InstanceLock() = default;
    ~InstanceLock();
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;

    // Takes the lock named name (a file name.lock in ConfigFolder()). Failed when the folder or
    // the file cannot be made; a caller then cannot tell whether another copy runs.
    Result Acquire(const std::string& name);
    void Release();
    bool IsHeld() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};

}  // namespace platform
