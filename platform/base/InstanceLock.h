#pragma once

#include <filesystem>

#include "platform/base/Result.h"

namespace plat {

// An exclusive hold on a lock file, across processes: while one object holds it, taking it
// again fails, in this process and in any other. The hold is the kernel's and ends with its
// holder's open file: a holder that is killed leaves nothing stuck behind, and the file itself
// may stay where it is.
class InstanceLock {
public:
    // Creates the file when missing and takes the hold without waiting. EWOULDBLOCK when
    // another holder has it; the errno of open otherwise.
    [[nodiscard]] static Result<InstanceLock> Acquire(const std::filesystem::path& file);

    InstanceLock(InstanceLock&& other) noexcept;
    InstanceLock& operator=(InstanceLock&& other) noexcept;
    InstanceLock(const InstanceLock&) = delete;
    InstanceLock& operator=(const InstanceLock&) = delete;
    ~InstanceLock();

private:
    explicit InstanceLock(int fd) : m_fd(fd) {}

    int m_fd = -1;
};

}  // namespace plat
